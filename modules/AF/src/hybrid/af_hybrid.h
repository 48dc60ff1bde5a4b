// The Hybrid module: hybrid auto focus: phase detection, laser and contrast combined.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_Hybrid_Tuning {
    const af_hb_View* hb;
    const af_pd_View* pd;
    const af_ld_View* ld;
};

// The working buffer (15,216 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_Hybrid_Data {
    int32_t device;
    uint8_t reserved_4[15212];
};
static_assert(sizeof(af_Hybrid_Data) == 15216, "af_Hybrid_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_Hybrid_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_Hybrid_FrameOut {
    int32_t enabled;
    int32_t target_pos;  // hybrid focus target, DAC
    int32_t confidence;
};

int32_t AF_Create_Hybrid(uint32_t device);
int32_t AF_Delete_Hybrid(uint32_t device);
af_Hybrid_Data* AF_GetBuf_Hybrid(uint32_t device);
int32_t AF_GetState_Hybrid(uint32_t device);

// One frame of the module.
void Hybrid_RunFrame(af_Hybrid_Data* data, const af_Hybrid_FrameIn* in, af_Hybrid_FrameOut* out);

// 1 while hybrid AF (phase detection and laser) is in use for the device, else 0.
int32_t Hybrid_IsEnabled(const af_Hybrid_Data* data);
