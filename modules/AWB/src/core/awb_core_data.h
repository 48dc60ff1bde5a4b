// The core context of one sensor, composed here from its owners' types-only headers (the
// platform's records, the tuning, the assists' contexts, the statistic adaptor's). It is allocated
// zeroed at create and freed at destroy; the estimation core, the statistic adaptor and the
// assist sub-modules keep their working records inside it for its whole life.
#ifndef AWB_CORE_DATA_H
#define AWB_CORE_DATA_H

#include <cstddef>
#include <cstdint>

#include "assists/aimap/awb_aimap_types.h"
#include "assists/colorsensor/awb_colorsensor_types.h"
#include "assists/face/awb_face_types.h"
#include "assists/paneldamping/awb_paneldamping_types.h"
#include "assists/pwb/awb_pwb_types.h"
#include "assists/sunsky/awb_sunsky_types.h"
#include "base/awb_slot.h"
#include "base/awb_stat_buf.h"
#include "core/awb_core_types.h"
#include "core/awb_estimate_types.h"
#include "core/awb_platform_types.h"
#include "core/awb_submodule_types.h"
#include "hw_adapt/awb_hw_adapt_types.h"
#include "tindle.h"

// What the estimation core and the assists share: everything of the core context but its first
// eight bytes. It opens with the working tuning, whose head is the AWB NVRAM layout.
struct awb_submodule_area {
    awb_working_tuning tuning;
    awb_core_state core;
    awb_hw_adapt_ctx hw_adapt;
    face_ast_data face;
    sunast_data sunast;
    moonast_data moonast;
    cs_ast_data cs;
    awb_pdamp_ctx pdamp;
    awb_pwb_ctx pwb;
    awb_debug_control debug_control;
};

// Beside each statistic buffer: the copy of the host's AAO bytes its parse kept and the walk that
// waits to fill its HLS planes, valid until the buffer is filled again or freed. A frame that
// reads no HLS image converts from the walk's runs; the planes are written only for a reader.
struct awb_stat_raw {
    void* store;  // as large as the buffer; null when it could not be had (the parse then walks)
    int32_t capacity;
    awb_hls_pending pending;
};

struct awb_core_data {
    int32_t sensor;      // the sensor index
    int32_t log_enable;  // first argument of every leveled log call
    awb_submodule_area sub;

    // Host callbacks. The current log is the host log or the host logi log (log type 1); the
    // error log prints without a level. Never null once the core is created.
    awb_log_flag_func log;
    awb_log_func err_log;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    awb_log_flag_func host_log;
    awb_log_flag_func host_logi;
    int32_t log_sensor;  // the sensor index the log lines print

    awb_debug_props props;

    // Modes.
    int32_t awb_mode;      // 0 disabled, 1 automatic, 2..10 manual (10: manual light area)
    int32_t hdr_mode;
    int32_t mode_changed;  // 1 after a mode was set; the per-frame main restarts its smoothing
    int32_t init_words[3];  // three words of the init record, copied into the debug information
    int32_t hdr_bypass;     // 1: the estimation skips its HDR white-balance steps

    // Gains and results (Q9).
    awb_gain_triple post_gain[3];
    awb_gain_triple cur_gain;     // the gain the per-frame main starts from
    awb_gain_triple out_gain;     // the gain it last put out
    awb_gain_triple unit_gain;    // the D65 gain of the tuning
    awb_gain_triple raw_pregain[3];  // high, middle and low colour temperature
    awb_xy_point ref_xy[5];       // the five spatial reference points; [2] is the default white point
    int32_t cct[4];               // colour-temperature block; cct[3] is what GET_CCT reports
    // The frame's LV (1/10 EV) and LV + 40 (the index of the tables that start at LV -4), as the
    // frame input step took them: the one copy every reader of the scene LV uses.
    int32_t scene_lv[2];
    int32_t cust_lv[2];           // preview and capture light values of the customer gain
    int32_t rgbw_ratio;           // 1024 = 1.0
    int32_t main_words[2];        // bookkeeping of the per-frame main
    int32_t unset_words[4];       // -1 until set
    int16_t weight_tables[24][160];
    awb_flash_record flash;       // the last flash calculation
    uint16_t post_gain_mask[3];   // by bit number, the ISP modules behind each post gain
    awb_gain_triple last_out[2];  // the last frame's result gains, as the per-frame main keeps them

    awb_db_state db;
    int32_t tuning_status;  // cleared by every parameter set-up
    awb_pregain_state pregain;
    awb_param_set12 param_set12;
    awb_param_set14 param_set14;
    awb_sensor_setup sensor_setup;
    awb_common_var common;
    awb_assist_info assist_info;
    awb_stat_setup stat;
    awb_stat_buf_set stat_bufs;
    awb_stat_raw stat_raw[AWB_STAT_BUF_COUNT];

    awb_main_state main;  // the per-frame main's state

    awb_dbg_info dbg_info;
    awb_dbg_info2 dbg_info2;
    awb_estimate_records estimate;
    awb_submodule_registry registry;
    awb_submodule_shared_info shared_info;
    awb_face_pref_result face_pref;
    // Face preference of the estimation: its active word, the GM-disable word, the face state
    // (a value of the estimation, passed on truncated) and the second gain pair the GM disable
    // resets.
    int32_t face_pref_active;
    int32_t gm_disable;
    float face_state;
    int32_t gm_pair2[2];
    awb_api_dump_context* api_dump;
    // The block pass's cells for the colour sensor, handed over once a frame; kept here rather
    // than on the pass's stack for their size. Only the pass writes and reads them.
    cs_block_cell cs_cells[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
};
static_assert(offsetof(awb_core_data, sub) == 8, "the sub-module area starts eight bytes in");

// The sub-module area inside the core context, or null where awb_get_core_data gives null.
inline awb_submodule_area* awb_get_submodule_data(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    return core != nullptr ? &core->sub : nullptr;
}

#endif  // AWB_CORE_DATA_H
