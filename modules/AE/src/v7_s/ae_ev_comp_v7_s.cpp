/*
 * Gives the v7_s platform its EV-compensation entry points on top of the shared routines. The
 * restore, reverse, calculation and gain calls all pass the same constant policy, while the
 * restore check and the configuration go straight through without it. Nothing is kept here between
 * calls; what changes lives in the instance.
 */
#include "ae_ev_comp_v7_s.h"

#include "ae_ev_comp_v7_0.h"

namespace {

// Entries match the policy's fields by position, so a format has to keep both its place and its
// conversions in step with the arguments the shared routine logs.
constexpr ae_evc_policy kPolicy = {
    "[rev_ev_comp_v7_s] ev_idx:%d/%d, ev_ext:%d/%d, ev_comp:%d\n",
    "[cal_ev_comp_v7_s] ev_idx:%d/%d, ev_ext:%d/%d, ev_comp:%d\n",
    "[get_ev_comp_gain_v7_s] ev_gain:%d, isp_gain:%d/%d\n",
    "[restore_ev_stat_v7_s] skip ev comp, en=%d\n",
    "[restore_ev_stat_v7_s] skip restore ev stat, ev=%d\n",
    "[restore_ev_stat_v7_s] original AE raw\n",
    "[restore_ev_stat_v7_s] LE:Y[%d] %d %d %d %d | %d %d %d %d | %d %d %d %d\n",
    "[restore_ev_stat_v7_s] SE:Y[%d] %d %d %d %d | %d %d %d %d | %d %d %d %d\n",
    1,
};

}  // namespace

int32_t check_evc_restore_v7_s(const ae_algo_data* instance) { return check_evc_restore_v7_0(instance); }

// The configuration is written into the tuning the instance runs on, the v7_s built-in one when it
// has no database (ae_default_tuning_v7_0.h).
int32_t get_ev_cfg_v7_s(ae_algo_data* instance) { return get_ev_cfg(instance); }

int32_t restore_ev_stat_v7_s(ae_algo_data* instance) { return restore_ev_stat_v7(instance, &kPolicy); }
int32_t rev_ev_comp_v7_s(ae_algo_data* instance) { return rev_ev_comp_v7(instance, &kPolicy); }
int32_t cal_ev_comp_v7_s(ae_algo_data* instance) { return cal_ev_comp_v7(instance, &kPolicy); }
int32_t get_ev_comp_gain_v7_s(const ae_algo_data* instance, uint32_t* isp_gain) {
    return get_ev_comp_gain_v7(instance, isp_gain, &kPolicy);
}
