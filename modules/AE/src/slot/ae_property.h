// Debug properties of an auto-exposure instance (read through the host callbacks, ae_ext_func.h).
//
// An instance keeps 34 property pairs {default, current}. They go back to their defaults at every
// platform selection and at the default platform install of the first init (init_property_info),
// and are re-read on every main call and every AE_EXT_CTRL_SET_FUNC (update_property_info). A
// property that is not set reads as its default, not as the last value read.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// The pairs, in the order they are re-read. Names and defaults: ae_property_table.
enum ae_prop_id : int32_t {
    AE_PROP_LOG_ENABLE = 0,     // "vendor.debug.ae.log.enable"
    AE_PROP_LOG_LEVEL,          // "vendor.debug.ae.log.level": the mask itself while log.enable is set
    AE_PROP_PERF_ENABLE,        // "vendor.debug.ae.perf.enable"
    AE_PROP_ONESHOT_ENABLE,     // "vendor.debug.ae.oneshot.enable"
    AE_PROP_LOCK,               // "vendor.debug.ae.lock"
    AE_PROP_EV_COMP,            // "vendor.debug.ae.ev_comp"
    AE_PROP_IRIS,               // "vendor.debug.ae.iris"
    AE_PROP_FREEZE,             // "vendor.debug.ae.freeze"
    AE_PROP_AIHDR_SE_RTO,       // "vendor.debug.ae.aihdr.se_rto"
    AE_PROP_AUTOTESTTOOL,       // "vendor.autotesttool.enable"
    AE_PROP_POST_FREEZE,        // "vendor.debug.ae.post_freeze"
    AE_PROP_ALG_LOG_LEVEL,      // "vendor.debug.ae_alg.log.level"
    AE_PROP_DUMP_ENABLE,        // "vendor.debug.ae.dump.enable"
    AE_PROP_SUB_SAMPLE,         // "vendor.debug.ae.sub_sample"
    AE_PROP_CACHE_ENABLE,       // "vendor.debug.ae.cache.enable"
    AE_PROP_PLATFORM,           // "vendor.debug.ae.platform": platform override, 0 = none
    AE_PROP_CNTRL_VER,          // "vendor.debug.ae.cntrlVer"
    AE_PROP_MAX_DGN,            // "vendor.debug.ae.max_dgn"
    AE_PROP_RCFG_EV_THD_H,      // "vendor.debug.ae.rcfg_ev_thd_h"
    AE_PROP_RCFG_EV_THD_L,      // "vendor.debug.ae.rcfg_ev_thd_l"
    AE_PROP_DARK_TONE_TH,       // "vendor.debug.ae.dark_tone_th"
    AE_PROP_MID_TONE_TH,        // "vendor.debug.ae.mid_tone_th"
    AE_PROP_BRIGHT_TONE_TH,     // "vendor.debug.ae.bright_tone_th"
    AE_PROP_FACE_TH,            // "vendor.debug.ae.face_th"
    AE_PROP_MAX_TNC,            // "vendor.debug.ae.max_tnc"
    AE_PROP_MAX_LTM,            // "vendor.debug.ae.max_ltm"
    AE_PROP_GAIN_MODE,          // "vendor.debug.ae.gain_mode"
    AE_PROP_PROCESS_MIN,        // "vendor.debug.ae.process_min"
    AE_PROP_PURE_MIN,           // "vendor.debug.ae.pure_min"
    AE_PROP_METER_SWITCH,       // "vendor.debug.ae.meter_switch"
    AE_PROP_CUST_ENABLE,        // "vendor.debug.ae.cust_enable"
    AE_PROP_LTMS_DISABLE,       // "vendor.debug.ae.ltms_disable"
    AE_PROP_FACE_FRAME_CNT,     // "vendor.debug.ae.face_frame_cnt"
    AE_PROP_BT_LE_HIST,         // "vendor.debug.ae.bt_le_hist"
    AE_PROP_COUNT
};

struct ae_prop_pair {
    int32_t default_value;
    int32_t current;
};

struct ae_prop_def {
    const char* name;
    int32_t default_value;
};

// Names and defaults of the pairs, by ae_prop_id.
extern const ae_prop_def ae_property_table[AE_PROP_COUNT];

// Every pair back to its default, then update_property_info.
void init_property_info(ae_algo_data* instance);

// Re-reads the 34 properties in table order; a changed value is logged (info) and stored.
void update_property_info(ae_algo_data* instance);

// The log-mask rule for the instance's current values, stored with ae_set_log_mask:
// log.enable set: log.level; else the host log switch set: every bit; else ae_alg.log.level 1
// gives 0x1, 2 every bit, anything else 0.
void update_log_mask(const ae_algo_data* instance);
