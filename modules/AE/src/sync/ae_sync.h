// The multi-camera exposure sync's state and the shape of a platform's four operations. The
// implementations are the AE platforms' (each reads its own instances); the layer above owns the
// one state of the process, installs the platforms' rows and the AE library's extension entry
// (aesync_wiring), and serves the Platform control that chooses a row and the four entry points
// that run it. Not guarded: the host calls the sync and the AE entry points of the cameras it
// serves from one thread at a time.
#pragma once

#include <stdint.h>

#include "ae_sync_items.h"
#include "sync_frame.h"

struct aesync_state;

// The four operations of a platform, in this order.
struct aesync_func_table {
    int32_t (*init)(aesync_state* state, const void* in, uint32_t in_size);
    int32_t (*main)(aesync_state* state, const void* in, uint32_t in_size, void* out, uint32_t out_size);
    int32_t (*ctrl)(aesync_state* state, uint32_t id, const void* in, uint32_t in_size, void* out, uint32_t out_size);
    int32_t (*reset)(aesync_state* state);
};

// A debug property: the default handed to the read (always 0) and the value last read.
struct aesync_prop_pair {
    int32_t def;
    int32_t value;
};

#define AESYNC_PLATFORM_COUNT 3

// What the owner of the state gives it: each synchronisation platform's operations (by
// AESYNC_PLATFORM_V6_S, _V7_0, _V7_S; null for one that is not built) and the AE library's
// extension entry (ae_algo_ext), as a host calls it, through which an implementation prepares a
// camera's AE instance.
struct aesync_wiring {
    const aesync_func_table* rows[AESYNC_PLATFORM_COUNT];
    int (*ext)(uint32_t ext_id, uint32_t sensor_id, const void* in, uint32_t in_size, void* out, uint32_t out_size);
};

enum aesync_prop_id { AESYNC_PROP_PERF = 0, AESYNC_PROP_MANUAL = 1, AESYNC_PROP_EVOFST = 2, AESYNC_PROP_COUNT = 3 };

struct aesync_state {
    const aesync_wiring* env;  // installed by the owner before any call
    uint32_t platform;   // 0 v6_s, 1 v7_0, 2 v7_s
    uint32_t perf_flag;  // "vendor.debug.ae.sync.perf.enable" was non-zero at the last init
    aesync_func_table func;  // empty until a Platform control installs a row
    aesync_prop_pair props[AESYNC_PROP_COUNT];
};

// Reads the three properties; a changed value is logged (mask 0x400) and stored.
void update_sync_property_info(aesync_state* state);
