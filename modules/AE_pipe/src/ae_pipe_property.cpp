/*
 * Tracks debug properties as pairs in the instance, so that a poll logs only what changed. Reset
 * fills the pairs from the table and update polls into `last`. The mask is computed from `last`
 * alone, so a new setting takes effect only after an update and then an apply.
 */
#include "ae_pipe_property.h"

#include "ae_ext_func.h"
#include "ae_log.h"
#include "ae_pipe_data.h"

namespace {

struct PropDef {
    const char* name;
    int32_t default_value;
};

// Row order must match the AE_PIPE_PROP_* indexes, which pick the pairs in `props`.
const PropDef kProps[AE_PIPE_PROP_COUNT] = {
    {"vendor.debug.ae.pipe.log.enable", 0},
    {"vendor.debug.ae.pipe.log.level", -1},
    {"vendor.debug.ae.pipe.perf.enable", 0},
    {"vendor.debug.ae.pipe.platform", 0},
};

}  // namespace

void reset_pipe_property_pairs(ae_pipe_data* instance) {
    for (int32_t i = 0; i < AE_PIPE_PROP_COUNT; ++i) {
        instance->props[i] = {kProps[i].default_value, kProps[i].default_value};
    }
}

void update_pipe_property_info(ae_pipe_data* instance) {
    for (int32_t i = 0; i < AE_PIPE_PROP_COUNT; ++i) {
        ae_pipe_prop_pair& pair = instance->props[i];
        const int32_t value = ae_get_prop_int(kProps[i].name, pair.default_value);
        if (value == pair.last) continue;
        AE_LOG_IF(AE_PIPE_LOG, "[%s] %s:%d/%d/%d\n", "update_property_info", kProps[i].name, value, pair.last,
                  pair.default_value);
        pair.last = value;
    }
}

void apply_pipe_log_mask(const ae_pipe_data* instance) {
    int32_t mask = 0;
    if (instance->props[AE_PIPE_PROP_LOG_ENABLE].last != 0) {
        // The default level of -1 sets every bit, so enabling alone opens all log groups.
        mask = instance->props[AE_PIPE_PROP_LOG_LEVEL].last;
    } else if (instance->log_flag) {
        mask = -1;
    }
    ae_set_log_mask(mask);
}
