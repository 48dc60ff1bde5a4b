// The 20 instance slots of the white-balance library, indexed by sensor index, and the
// accessors through which every layer finds a sensor's core context. The slot holds the
// context by pointer only: the context is composed above the base, in the core.
#ifndef AWB_SLOT_H
#define AWB_SLOT_H

#include <cstdint>

#include "tindle.h"

struct awb_core_data;
struct awb_algo_slot;

constexpr int32_t AWB_SLOT_COUNT = 20;

// Slot states.
constexpr int32_t AWB_SLOT_EMPTY = 0;
constexpr int32_t AWB_SLOT_CREATED = 1;
constexpr int32_t AWB_SLOT_INITIALISED = 2;
constexpr int32_t AWB_SLOT_PROCESSING = 3;
constexpr int32_t AWB_SLOT_ESTIMATE_DONE = 4;

// The functions of a platform, in this order. Sizes are the host's, in bytes.
struct awb_platform_func_table {
    int32_t (*create)(awb_algo_slot* slot, const void* in, uint32_t in_size);
    int32_t (*destroy)(awb_algo_slot* slot, const void* in, uint32_t in_size);
    int32_t (*init)(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size);
    int32_t (*main)(awb_algo_slot* slot, const void* in, uint32_t in_size, void* out, uint32_t out_size);
    int32_t (*ctrl)(awb_algo_slot* slot, uint32_t command, void* in, uint32_t in_size, void* out,
                    uint32_t out_size);
};

struct awb_algo_slot {
    int32_t sensor;    // the index the slot was created for; -1 after destroy
    int32_t state;     // AWB_SLOT_*
    int32_t platform;  // ISP platform id chosen at create
    awb_platform_func_table functions;
    awb_ext_func funcs;  // the dispatch layer's host callbacks
    awb_core_data* core;
};

// Process-wide and unguarded: the host must not call one sensor index from two threads at once.
extern awb_algo_slot awb_algo_slot_table[AWB_SLOT_COUNT];

// The slot of a sensor index, or null for an index of 20 or more (taken as unsigned).
awb_algo_slot* awb_get_slot(int32_t sensor);
// The slot's core context, or null for a bad index or a slot without one.
awb_core_data* awb_get_core_data(int32_t sensor);

#endif  // AWB_SLOT_H
