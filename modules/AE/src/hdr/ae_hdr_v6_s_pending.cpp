// Interim bodies of the v6_s HDR steps that are still to come: each leaves its outputs as they are.
#include "ae_hdr_v6_s.h"

void update_hdr_ev_setting_queue_v6_s(ae_algo_data*, ae_hdr_ev_setting_v6_s*) {}
uint32_t get_hdr_real_iso_value_v6_s(ae_algo_data*, const ae_hdr_ev_setting_v6_s*, uint32_t*) { return 0; }
uint32_t seamless_get_hdr_real_iso_v6_s(ae_algo_data*, const ae_hdr_ev_setting_v6_s*, uint32_t*) { return 0; }
void binning_trans_v6_s(ae_ev_setting_v6_s* out, const ae_ev_setting_v6_s* in, const ae_device_block_v6_s*,
                        const ae_gain_table*, uint32_t, uint32_t, int32_t) {
    *out = *in;
}
void update_mhdr_statistic_v6_s(ae_algo_data*, const ae_mhdr_stat_v6_s*) {}
void update_hdr_stat_info_v6_s(ae_algo_data*) {}
void update_hdr_bv_v6_s(ae_algo_data*) {}
void get_hdr_target_v6_s(ae_algo_data*) {}
void get_hdr_contrast_link_cwr_v6_s(ae_algo_data*) {}
void load_hdr_param_v6_s(ae_algo_data*) {}
void update_hdr_ratio_v6_s(ae_algo_data*) {}
void aihdr_ev_select_v6_s(ae_algo_data*) {}
void get_recfg_ev_setting_v6_s(ae_algo_data*) {}
void recfg_smooth_ctrl_v6_s(ae_algo_data*) {}
void vhdr_update_seamless_result_v6_s(ae_algo_data*) {}
void dbg_hdr_ev_set_v6_s(ae_algo_data*, const ae_ev_setting_v6_s*, uint32_t, uint32_t, uint32_t,
                         ae_hdr_ev_setting_v6_s*) {}
int32_t vhdr_get_init_ev_v6_s(const ae_hdr_init_ev_req_v6_s*) { return 0; }
