// The AISEG module: AI segmentation: the sky and scene classes of the host's AI map.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_AISEG_Tuning {
    const af_coefs_View* coefs;
};

// The working buffer (198,056 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_AISEG_Data {
    uint8_t reserved_0[198056];
};
static_assert(sizeof(af_AISEG_Data) == 198056, "af_AISEG_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_AISEG_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_AISEG_FrameOut {
    int32_t enabled;
    int32_t sky_ratio_pct;  // share of the window that is sky
};

int32_t AF_Create_AISEG(uint32_t device);
int32_t AF_Delete_AISEG(uint32_t device);
af_AISEG_Data* AF_GetBuf_AISEG(uint32_t device);
int32_t AF_GetState_AISEG(uint32_t device);

// One frame of the module.
void AISEG_RunFrame(af_AISEG_Data* data, const af_AISEG_FrameIn* in, af_AISEG_FrameOut* out);

// The AI scene table of the focus region and of the full view: 22 classes of {word, word,
// probability, area}.
void AISEG_GetSceneEntries(const af_AISEG_Data* data, int32_t roi[22][4], int32_t full[22][4]);
