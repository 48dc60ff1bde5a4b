// The MF module: manual focus and full scan.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_MF_Tuning {
    const af_common_View* common;
};

// The working buffer (37,144 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_MF_Data {
    uint8_t reserved_0[37144];
};
static_assert(sizeof(af_MF_Data) == 37144, "af_MF_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_MF_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_MF_FrameOut {
    int32_t active;  // 1: a manual move or a scan runs
    int32_t target_pos;  // lens target, DAC
};

int32_t AF_Create_MF(uint32_t device);
int32_t AF_Delete_MF(uint32_t device);
af_MF_Data* AF_GetBuf_MF(uint32_t device);
int32_t AF_GetState_MF(uint32_t device);

// One frame of the module.
void MF_RunFrame(af_MF_Data* data, const af_MF_FrameIn* in, af_MF_FrameOut* out);

// AF_SET_MF_POS: the lens target of manual focus, DAC.
void MF_SetTargetPos(af_MF_Data* data, int32_t target);

// ---- initialisation ----

// The manual-focus state at the initial lens position.
void MF_InitState(af_MF_Data* data, int32_t initial_pos);
void MF_SetMaxDac(af_MF_Data* data, int32_t max_dac);
void MF_SetDebugHook(af_MF_Data* data, af_DebugHook hook);
