// The sync's debug properties, read at every init and frame.
#include "ae_sync.h"

#include "ae_ext_func.h"
#include "ae_sync_log.h"

namespace {

// Indexed by aesync_prop_id, so the order here must match that enum, or values land in the wrong
// props entry.
constexpr const char* kPropNames[AESYNC_PROP_COUNT] = {
    "vendor.debug.ae.sync.perf.enable", "vendor.debug.ae.sync.manual", "vendor.debug.ae.sync.evofst"};

}  // namespace

void update_sync_property_info(aesync_state* state) {
    for (uint32_t i = 0; i < AESYNC_PROP_COUNT; ++i) {
        aesync_prop_pair& p = state->props[i];
        const int32_t v = ae_get_prop_int(kPropNames[i], p.def);
        if (v != p.value) {
            // Prints new/previous/default, so it must precede the store that overwrites the
            // previous value: a change from 0 to 1 with default 0 logs 1/0/0.
            AESYNC_LOG("[update_property_info] %s:%d/%d/%d\n", kPropNames[i], v, p.value, p.def);
            p.value = v;
        }
    }
}
