/*
 * Replaces the metering-target, smoothing, flicker, face, touch and HDR functions with link-time
 * doubles that log their names to one shared recorder instead of computing anything. Code under
 * test calls them as usual, and a test then compares the order of the strings in the log. Two v7_0
 * doubles also feed values back into the instance: the target and the exposure step, both read
 * from the recorder at the time of the call, so a test sets them beforehand. Some of the v6_s
 * doubles return a value without logging.
 */
#include "ae_adapter_recorder.h"

#include <stdio.h>

#include "ae_cntrl_meter_v7_s.h"
#include "ae_face_input.h"
#include "ae_face_y_v6_s.h"
#include "ae_hdr_v6_s.h"
#include "hdr_frame.h"
#include "ae_hdr_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_smooth_v7_0.h"
#include "ae_targets_v7_0.h"
#include "ae_targets_v6_s.h"
#include "ae_smooth_v6_s.h"

// The recorder is built on first use and lives until the program ends, so its log and preset
// values carry over from one test to the next unless they are reset.
AdapterRecorder& adapter_recorder() {
    static AdapterRecorder recorder;
    return recorder;
}

namespace {

// The text is copied into a std::string, so callers may pass a local buffer.
void note(const char* name) { adapter_recorder().calls.push_back(name); }

}  // namespace

void cal_target_probs(ae_algo_data*) { note("cal_target_probs"); }

void get_ae_target_v7_0(ae_algo_data* instance) {
    note("get_ae_target_v7_0");
    v7_0_state(instance)->nb.target.cwr = adapter_recorder().target_cwr;
}

void als_flk_detect_ctrl_v7_0(ae_algo_data*) { note("als_flk_detect_ctrl_v7_0"); }

// Arguments become part of the entry: 1, 2 and 0 give "img_flk_detect_ctrl_v7_0(1,2,0)". Three
// ten-digit values still fit in the 96 bytes.
void img_flk_detect_ctrl_v7_0(ae_algo_data*, uint32_t a, uint32_t b, uint32_t active) {
    char text[96];
    snprintf(text, sizeof text, "img_flk_detect_ctrl_v7_0(%u,%u,%u)", a, b, active);
    note(text);
}

void set_touch_area_v7_0(ae_algo_data*, ae_touch_info*, int32_t) { note("set_touch_area_v7_0"); }
int32_t set_fd_area_v7_0(ae_algo_data*, ae_fd_info*, int32_t) {
    note("set_fd_area_v7_0");
    return 1;
}
void cal_fd_y_v7_0(ae_algo_data*) { note("cal_fd_y_v7_0"); }
// The v7_s pipe information reaches the customer AE values; the v7_s core stands in here too.
void cal_cust_ae_info(ae_algo_data*) { note("cal_cust_ae_info"); }

int32_t cal_face_tnc_data(ae_algo_data*) {
    note("cal_face_tnc_data");
    return 1;
}

int32_t cal_touch_y_v7_0(ae_algo_data*) {
    note("cal_touch_y_v7_0");
    return 1;
}

void check_rcfg_ev(ae_algo_data*, const ae_exp_entry*, uint32_t, uint32_t, int32_t) { note("check_rcfg_ev"); }

// The output structures stay as the caller left them; only the 0 comes back.
int32_t get_hdr_ratio_v7_0(ae_algo_data*, uint32_t, ae_exp_setting_info*, ae_exp_ratio_info*, const ae_exp_entry*,
                           const ae_exp_setting_info*, const ae_exp_entry*, int32_t, int32_t, uint32_t) {
    note("get_hdr_ratio_v7_0");
    return 0;
}

void dbg_hdr_ev_set(ae_algo_data*, ae_exp_setting_info*, const ae_exp_setting_info*, ae_exp_ratio_info*, uint32_t,
                    int32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    note("dbg_hdr_ev_set");
}

void auto_hdr_detect_v7_0(ae_algo_data*) { note("auto_hdr_detect_v7_0"); }

void vhdr_get_init_ev_v7_0(ae_exp_setting_info*, ae_exp_ratio_info*, uint32_t*, const ae_device_info*,
                           const ae_gain_table*, uint32_t, uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                           const ae_stg_hdr_info*) {
    note("vhdr_get_init_ev_v7_0");
}

void vhdr_update_seamless_result_v7_0(ae_algo_data*) { note("vhdr_update_seamless_result_v7_0"); }
void get_recfg_ev_setting_v7_0(ae_algo_data*) { note("get_recfg_ev_setting_v7_0"); }
void cal_gyro_v7_0(ae_algo_data*) { note("cal_gyro_v7_0"); }

// Both pointers are read for the log entry, so neither may be null. The step is added to the
// current index, not assigned: from 8000 with a step of 5, two calls end at 8010.
void get_ae_smooth_idx_v7_0(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n) {
    char text[96];
    snprintf(text, sizeof text, "get_ae_smooth_idx_v7_0(%u,%u,%d)", *cwv, *cwr, n);
    note(text);
    v7_0_state(instance)->common.evc.cur.ev_idx += adapter_recorder().smooth_step;
}

void process_mshot_v7_0(ae_exp_setting_info*, void*, uint32_t, const ae_hdr_Param*, const ae_mshot_Param*,
                        const int32_t*, const ae_device_pair*, const uint32_t*, const uint8_t*,
                        const ae_exp_setting_info*, const ae_mshot_limit_input*, const ae_pline_anchor_table*) {
    note("process_mshot_v7_0");
}

// Platform v6_s is in the program through the platform table; its metering steps stand in here too.
int32_t set_fd_area(const ae_face_input_ctx*, ae_fd_face*, uint32_t, int32_t, int32_t) { return 1; }
void cal_target_probs_v6_s(ae_algo_data*) { note("cal_target_probs_v6_s"); }
// Returns 1 without an entry, so a test cannot see this call in the log.
int32_t cal_touch_y_v6_s(ae_algo_data*) { return 1; }
void set_touch_area_v6_s(ae_algo_data*, const ae_touch_info_v6_s*) {}
int32_t cal_fd_y_v6_s(ae_algo_data*) { return 1; }
void calculate_ltm_oe(ae_algo_data*, const ae_ltm_stat_v6_s*) { note("calculate_ltm_oe"); }
// Unlike its v7_0 counterpart, this writes no target; the instance keeps its earlier value.
void get_ae_target_v6_s(ae_algo_data*) { note("get_ae_target_v6_s"); }
void get_ae_smooth_idx_v6_s(ae_algo_data*, const uint32_t*, const uint32_t*, int32_t) { note("get_ae_smooth_idx_v6_s"); }
int32_t cal_gyro_v6_s(ae_gyro_state*, const int32_t[3], const int32_t[3]) { return 0; }
void set_limitor_enable_v6_s(ae_algo_data*, int32_t) { note("set_limitor_enable_v6_s"); }
void auto_hdr_detect_v6_s(ae_algo_data*) { note("auto_hdr_detect_v6_s"); }
void get_ev_comp_cwr_v6_s(ae_algo_data*) { note("get_ev_comp_cwr_v6_s"); }
// Hands the incoming CWR back unchanged, so faces and touch never shift the target here.
int32_t cal_face_touch_target_v6_s(ae_algo_data*, int32_t cwr, int32_t) { return cwr; }
