#include "ae_meter_v7_s.h"

#include "ae_converge_v7_0.h"
#include "ae_log.h"

namespace {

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

int32_t get_converge_thd_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    return get_converge_thd_v7(instance, cwv, cwr, &kConverge);
}

int32_t is_converged_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    return is_converged_v7(instance, cwv, cwr, &kConverge);
}

int32_t update_stable_state_v7_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, int32_t converged) {
    return update_stable_state_from(instance, cwv, cwr, converged);
}

void get_stat_calc_v7_s(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                        const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio) {
    get_stat_calc_v7(result, window, weights, aao, map, hdr_ratio, 1);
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

int32_t is_aifa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_aifa_ready_v7(instance, stat, "is_aifa_ready_v7_s", AE_LOG_INFO);
}

int32_t is_aisa_ready_v7_s(ae_algo_data* instance, const ae_stat_desc* stat) {
    return is_aisa_ready_v7(instance, stat, "is_aisa_ready_v7_s", AE_LOG_INFO);
}
