/*
 * Keeps an instance's debug properties in step with the host and derives the log mask from them.
 * The table's defaults seed the instance's pairs, and a refresh reads the host's values over those
 * defaults and stores what changed. The mask comes from the stored values, so a changed property
 * affects it only after a refresh and then a call of update_log_mask.
 */
#include "ae_property.h"

#include "ae_algo_data.h"
#include "ae_ext_func.h"
#include "ae_log.h"

// Rows match ae_prop_id by position alone: one moved or inserted here without the same change
// there reads a name into another property's pair.
const ae_prop_def ae_property_table[AE_PROP_COUNT] = {
    {"vendor.debug.ae.log.enable", 0},
    {"vendor.debug.ae.log.level", -3},  // every category but 0x2
    {"vendor.debug.ae.perf.enable", 0},
    {"vendor.debug.ae.oneshot.enable", 0},
    {"vendor.debug.ae.lock", 0},
    {"vendor.debug.ae.ev_comp", 0},
    {"vendor.debug.ae.iris", 0},
    {"vendor.debug.ae.freeze", 0},
    {"vendor.debug.ae.aihdr.se_rto", 0},
    {"vendor.autotesttool.enable", 0},
    {"vendor.debug.ae.post_freeze", 0},
    {"vendor.debug.ae_alg.log.level", 1},  // parameter lines only
    {"vendor.debug.ae.dump.enable", 0},
    {"vendor.debug.ae.sub_sample", 0},
    {"vendor.debug.ae.cache.enable", 1},
    {"vendor.debug.ae.platform", 0},
    {"vendor.debug.ae.cntrlVer", 1},
    {"vendor.debug.ae.max_dgn", 0},
    {"vendor.debug.ae.rcfg_ev_thd_h", 1280000},
    {"vendor.debug.ae.rcfg_ev_thd_l", 896000},
    {"vendor.debug.ae.dark_tone_th", 0},
    {"vendor.debug.ae.mid_tone_th", 0},
    {"vendor.debug.ae.bright_tone_th", 0},
    {"vendor.debug.ae.face_th", 0},
    {"vendor.debug.ae.max_tnc", 0},
    {"vendor.debug.ae.max_ltm", 0},
    {"vendor.debug.ae.gain_mode", 0},
    {"vendor.debug.ae.process_min", 0},
    {"vendor.debug.ae.pure_min", 0},
    {"vendor.debug.ae.meter_switch", 0},
    {"vendor.debug.ae.cust_enable", 0},
    {"vendor.debug.ae.ltms_disable", 0},
    {"vendor.debug.ae.face_frame_cnt", 105},
    {"vendor.debug.ae.bt_le_hist", 0},
};

void init_property_info(ae_algo_data* instance) {
    for (int32_t i = 0; i < AE_PROP_COUNT; ++i) {
        instance->props[i].default_value = ae_property_table[i].default_value;
        // Starting from the default makes the refresh below log just the properties whose value
        // differs from it.
        instance->props[i].current = ae_property_table[i].default_value;
    }
    update_property_info(instance);
}

void update_property_info(ae_algo_data* instance) {
    const char* names[AE_PROP_COUNT];
    int32_t values[AE_PROP_COUNT];
    for (int32_t i = 0; i < AE_PROP_COUNT; ++i) {
        names[i] = ae_property_table[i].name;
        // Seeded with the default, not the current value, so an unset property falls back:
        // face_frame_cnt read as 50 and then unset returns to 105.
        values[i] = instance->props[i].default_value;
    }
    ae_get_prop_ints(AE_PROP_COUNT, names, values, values);
    for (int32_t i = 0; i < AE_PROP_COUNT; ++i) {
        ae_prop_pair& pair = instance->props[i];
        const int32_t value = values[i];
        if (value == pair.current) continue;
        // Logged before the store, while the pair still holds the old value: new/old/default.
        AE_LOGI("[update_property_info] %s:%d/%d/%d\n", ae_property_table[i].name, value, pair.current,
                pair.default_value);
        pair.current = value;
    }
}

void update_log_mask(const ae_algo_data* instance) {
    int32_t mask;
    // This branch wins even with a level of 0, which gives an empty mask although the host switch
    // is set.
    if (instance->props[AE_PROP_LOG_ENABLE].current != 0) {
        mask = instance->props[AE_PROP_LOG_LEVEL].current;
    } else if (instance->host_log_switch != 0) {
        mask = -1;
    } else {
        switch (instance->props[AE_PROP_ALG_LOG_LEVEL].current) {
            case 1: mask = static_cast<int32_t>(AE_LOG_PARAM); break;
            case 2: mask = -1; break;
            default: mask = 0; break;
        }
    }
    ae_set_log_mask(mask);
}
