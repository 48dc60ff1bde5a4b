// The PointLight module's working buffer and the tuning it reads: the parameters loaded from the
// tuning, one scan's samples, the core's per-frame inputs, the scan's extremes and the state.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_PointLight_Tuning {
    const af_pl_View* pl;
};

// The parameters loaded from af_pl_View by PointLight_SetParam (fallbacks and clamps applied).
// Words named core_* are kept for the core's point-light states, which alone read them.
struct af_PointLight_Param {
    int32_t v40;            // version mod 10 non-zero
    int32_t version_level;  // version / 10, or 7
    int32_t rtop, sa, sr, ba, br, blimit, qa, qr;
    int32_t amin, rmin, amax, rmax, spare;
    int32_t infpd_check, infpd_dif_th, infpd_conf_th;
    int32_t ctrl_bit;       // pl_caf_control_bit
    int32_t core_pct[2];    // bits 0..3 and 4..7, x 100
    int32_t ext_enable;     // bit 8
    int32_t inf_enable;     // bit 9
    int32_t core_bit10;
    int32_t max_enable;     // bit 11
    int32_t boost;          // bits 12..15: tenths added to 10
    int32_t scene_limit;    // bits 16..19 x -10
    int32_t scene_cen_check, scene_ap_check, scene_checkparam_enable, scene_check_enable, core_bit24;
    int32_t abnormal_warea_th, abnormal_tarea_th, abnormal_ratio_th;
    int32_t pos_frac_low, pos_frac_high, ext_check_pct;
    int32_t core_56, core_60, core_64, core_72, core_100, core_104, core_132, core_252, core_256, core_280;
    int32_t iso_high, iso_low, area_high, area_low, outlier_cnt;
    int32_t search_range_pd, search_range_inf, pd_conf_th, pd_cnt_th, lv_th, pd_win;
    int32_t fs_step_rto, timeout, p, fs_range_mode, step_mod, size, range_div;
    int32_t scnt_val[4], scnt_pt[4], gsum_val[4], gsum_pt[4];
    int32_t span_val[2], span_pt[2];  // low, high
    int32_t target_mode, small_pos_iso;
    int32_t step_iso[8];
    int32_t taf_nonsat_th, caf_nonsat_th;
    int32_t pd_gate_conf[2];    // lower, upper confidence
    int32_t pd_gate_nonsat[2];  // NonSat threshold at the lower, at the upper confidence
    int32_t sat_scene_nonsat, huge_sat_pct;
    int32_t pl_fs, pl_caf;
    int32_t gsum_th, scnt_th, scnt_min, sat_hw_th, abnormal_gsum_th, abnormal_scnt_th, sample;
    int32_t track_lv, conf_caf, conf_taf;
    int32_t wrong_peak_enable, wrong_peak_dist;
    int32_t conf_th[6];  // pl_conf_th1..6, percent
    int32_t scene_conf_th, scene_cap_iso, scene_video_iso;
    int32_t lv_scene_scnt_th;
    int32_t plfv_ratio_th[2], plfv_peak_ratio_th[2], plfv_peak_th;
};

// The samples of one scan (30 at most; written only through the sample accessors).
inline constexpr int32_t kAfPlSamples = 30;
struct af_PointLight_Samples {
    int32_t pos[kAfPlSamples];
    int32_t eq_pos[kAfPlSamples];
    int64_t fv[kAfPlSamples];
    int64_t spot_plfv[kAfPlSamples];  // from pl_stats
    int64_t gsum[kAfPlSamples];
    int32_t scnt[kAfPlSamples];
    int64_t total_area[kAfPlSamples];
    int64_t weight_area[kAfPlSamples];
    int64_t weight_ratio[kAfPlSamples];
    int64_t plfv[kAfPlSamples];
    int32_t pd_target[kAfPlSamples];
    int32_t pd_conf[kAfPlSamples];
};

// The core's per-frame inputs.
struct af_PointLight_Input {
    int32_t xs, ys, xe, ye, xnum, ynum, total;  // window geometry, block counts
    int32_t hist[32];                            // green histogram of the window
    int32_t scnt;                                // saturated count
    int32_t gpixel;                              // green-pixel count
    int64_t gsum;                                // green sum
    int32_t scnt_ref;                            // the reference saturated count
    int32_t sat_pct;                             // saturated percent
    int64_t spot_plfv;
    int32_t cur_pos;
    int32_t reset_pos[2];  // the focus range of the run (PointLight_StartRun): min, max
    int64_t host_word;  // bytes 80..87 of the handle input
    int32_t iso, lv, af_type;  // af_type 1 touch, 4 continuous
    int32_t scene_value;       // the entry check's scene brightness; no record gives it: 0
    int32_t sample_index;
    int32_t frame;
};

// The running extremes of one scan; indices count the samples of the scan.
struct af_PointLight_Scan {
    int32_t sample_count;
    int64_t warea_ratio;  // pl_stats' output
    int64_t cur_warea;
    int64_t gsum_max, gsum_min;
    int32_t gsum_max_index, gsum_min_index;
    int32_t scnt_max, scnt_min;  // the confidence's trackers (with lens positions)
    int32_t scnt_max_pos, scnt_min_pos;
    int64_t scnt_max64, scnt_min64;  // the scan's trackers
    int32_t scnt_max_index, scnt_min_index;
    int64_t warea_max, warea_min;
    int32_t weight_area_max_index, weight_area_min_index;
    int64_t ratio_max;
    int64_t tarea_max, tarea_min;
    int32_t total_area_max_index, total_area_min_index;
    int64_t plfv_max, plfv_min;
    int32_t plfv_max_index, plfv_min_index;
    int32_t pos_max, pos_min;
    int32_t left_plfvratio, left_plfvpeakratio, right_plfvpeakratio;
    int64_t last_warea_min, last_ratio;  // kept across a reset
};

struct af_PointLight_State {
    int32_t max_dac;
    int32_t param_size[2];
    int64_t hist_weight[32];
    af_PointLight_Input in;
    af_PointLight_Samples samples;
    af_PointLight_Scan scan;
    int32_t state;            // 2, 3: a point-light scene
    int32_t bright_bins;
    int32_t fit_rejected;
    int32_t fallback_inf;
    int32_t plfv_valid;
    int32_t dir;
    int32_t peak_found, peak_index;
    int32_t target_pos;
    int32_t inf_target;
    int32_t abnormal_scene;
    int32_t confidence;
    int32_t core_word;  // 5 after PointLight_Init
    int32_t ext_words[2];  // the search end's extension check; no record gives them: 0
    int32_t scene_iso;
    int32_t prepare_kind;
    int32_t stat_words[2];
    int32_t pd_gate_nonsat_th;  // the PD gate's NonSat threshold at the last sample's confidence
    uint32_t device;
    af_DebugHook debug_hook;
    af_PointLight_Param param;
    int32_t has_record;
    af_pl_View record;  // the record the parameters were loaded from
};

// The working buffer (4,216 bytes, allocated zeroed at af_Init).
struct af_PointLight_Data {
    af_PointLight_State s;
    uint8_t reserved[4216 - sizeof(af_PointLight_State)];
};
static_assert(sizeof(af_PointLight_Data) == 4216, "af_PointLight_Data size");
