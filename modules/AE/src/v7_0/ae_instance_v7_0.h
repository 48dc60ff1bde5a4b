// A v7_0 instance: the slot's platform storage (ae_algo_data.h) seen as the v7_0 state. Every
// step of the platform reaches its state through v7_0_state.
#pragma once

#include "ae_algo_data.h"
#include "ae_state_v7_0.h"

static_assert(sizeof(ae_v7_0_state) <= AE_PLATFORM_STATE_BYTES, "the v7_0 state fits the slot's platform storage");
static_assert(alignof(ae_v7_0_state) <= AE_PLATFORM_STATE_ALIGN, "the slot's platform storage is aligned for it");

// The block is zeroed memory that only the v7_0 code reads or writes while v7_0 is installed, and
// only as this type.
inline ae_v7_0_state* v7_0_state(ae_algo_data* instance) {
    return reinterpret_cast<ae_v7_0_state*>(instance->platform_state);
}
inline const ae_v7_0_state* v7_0_state(const ae_algo_data* instance) {
    return reinterpret_cast<const ae_v7_0_state*>(instance->platform_state);
}
