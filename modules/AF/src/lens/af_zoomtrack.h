// The ZoomTrack module: zoom tracking: the focus lens following the zoom lens.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_ZoomTrack_Tuning {
    const af_opticalzoom_View* opticalzoom;
};

// The working buffer (132 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_ZoomTrack_Data {
    uint8_t reserved_0[132];
};
static_assert(sizeof(af_ZoomTrack_Data) == 132, "af_ZoomTrack_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_ZoomTrack_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_ZoomTrack_FrameOut {
    int32_t done;  // 1: the focus follows the zoom
    int32_t target_pos;  // focus target, DAC
};

int32_t AF_Create_ZoomTrack(uint32_t device);
int32_t AF_Delete_ZoomTrack(uint32_t device);
af_ZoomTrack_Data* AF_GetBuf_ZoomTrack(uint32_t device);
int32_t AF_GetState_ZoomTrack(uint32_t device);

// One frame of the module.
void ZoomTrack_RunFrame(af_ZoomTrack_Data* data, const af_ZoomTrack_FrameIn* in, af_ZoomTrack_FrameOut* out);
