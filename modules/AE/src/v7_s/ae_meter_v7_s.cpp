/*
 * Binds the shared v7 metering and convergence routines to this platform. Each function forwards
 * its arguments unchanged and adds what the shared code needs to tell platforms apart: a policy
 * record, a log head or a fixed flag. Nothing is remembered here between calls, so whatever must
 * persist sits in the instance or in the records the caller passes in.
 */
#include "ae_meter_v7_s.h"

#include "ae_converge_v7_0.h"
#include "ae_log.h"
#include "ae_platform_policy.h"

namespace {

// Goes to both the threshold and the converged test, so the two follow one rule within a frame.
// The members are positional, and the conversions in each string have to match the arguments the
// shared code logs with it.
const ae_converge_policy kConverge = {
    false,
    "[get_converge_thd_v7_s] de-flicker case, stable: %d, stable_thd: %d \n",
    "[get_converge_thd_v7_s] en:%d, SF_thd:%d/%d sf_stable:%d/%d \n",
    "[get_converge_thd_v7_s] soft stable disable en:%d, SF_thd:%d/%d sf_stable:%d/%d \n",
    "[get_converge_thd_v7_s] soft_stb4flk_en:%d,in_thd:%d,out_thd:%d,soft_flk_stable:%d,soft_flk_stable_thd:%d\n",
    "[get_converge_thd_v7_s] evc enabled, stable_thd:%d/%d, diff:%d/%d\n",
    "[is_converged_v7_s] app:%d, is_converged:%d, cwr:%d, cwv:%d, diff_ev:%d, diff_ev_fd:%d, stable_thd:%d, "
    "en_fd_stb_purcwr:%d, disFD\n",
};

}  // namespace

int32_t get_converge_case_v7_s(const ae_algo_data* instance) { return get_converge_case_v7_0(instance); }

int32_t get_converge_thd_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    return get_converge_thd_v7(instance, cwv, cwr, &kConverge);
}

int32_t is_converged_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    return is_converged_v7(instance, cwv, cwr, &kConverge);
}

// Takes the decision as an argument instead of testing again: the smoothing chose the frame's step
// on that same result, and a second test could disagree with the step already applied.
int32_t update_stable_state_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, int32_t converged) {
    return update_stable_state_from(instance, cwv, cwr, converged);
}

int32_t is_ev_idx_at_bound_v7_s(const ae_algo_data* instance) { return is_pline_idx_at_bound_v7_0(instance); }

void get_weighting_table_v7_s(ae_weighting_table* table, const ae_meter_window* window, const uint8_t* aao) {
    get_weighting_table_v7(table, window, aao, ae_policy_v7_s, true);
}

void calc_binning_map_idx_v7_s(ae_binning_map* map, const uint8_t* aao) { calc_binning_map_idx(map, aao); }

void get_aai_table_v7_s(const ae_algo_data* instance, uint8_t* table, uint32_t aao_w, uint32_t aao_h) {
    get_aai_table_v7(instance, table, aao_w, aao_h, ae_policy_v7_s);
}

// The closing 1 is the luminance a black frame reports; the smoothing takes the logarithm of the
// CWV, and zero has none.
void get_stat_calc_v7_s(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                        const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio) {
    get_stat_calc_v7(result, window, weights, aao, map, hdr_ratio, 1);
}

void get_bin_calc_v7_s(ae_bin_stat* bin, const uint8_t* aao, const uint32_t* awb_gain) {
    get_bin_calc_v7(bin, aao, awb_gain, ae_policy_v7_s);
}

int32_t is_stat_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_stat_ready_v7(instance, stat, "is_stat_ready_v7_s");
}

int32_t is_main_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_main_ready_v7(instance, stat, "is_main_ready_v7_s");
}

int32_t is_face_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_face_ready_v7(instance, stat, "is_face_ready_v7_s");
}

// The log level is passed for the two AI checks only; the statistics, main and face checks leave
// it to the shared code.
int32_t is_aifa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_aifa_ready_v7(instance, stat, "is_aifa_ready_v7_s", AE_LOG_INFO);
}

int32_t is_aisa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_aisa_ready_v7(instance, stat, "is_aisa_ready_v7_s", AE_LOG_INFO);
}
