// Interim bodies of the v6_s HDR steps that are still to come: each leaves its outputs as they are.
#include "ae_hdr_v6_s.h"

void binning_trans_v6_s(ae_ev_setting_v6_s* out, const ae_ev_setting_v6_s* in, const ae_device_block_v6_s*,
                        const ae_gain_table*, uint32_t, uint32_t, int32_t) {
    *out = *in;
}
void get_recfg_ev_setting_v6_s(ae_algo_data*) {}
int32_t vhdr_get_init_ev_v6_s(const ae_hdr_init_ev_req_v6_s*) { return 0; }
