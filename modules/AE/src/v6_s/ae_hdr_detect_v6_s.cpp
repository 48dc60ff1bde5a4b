// Automatic HDR detection on a v6_s instance: the detection core (hdr_frame.h) on the measures of
// the v6_s scene step, with the detection state the HDR state keeps. On its own so that a test's
// stand-in for it links beside the platform.
#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"

void auto_hdr_detect_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const config::ae_group_Param& t = hdr_v6_s::tuning(instance);
    const ae_hdr_detect_info& m = a.target.hdrdt;
    auto_hdr_detect({a.meter.real_bv, m.evd, m.hlpcnt, &ae_policy_v6_s}, a.hdr.scene.detect, {&t.hdr, &t.rsv});
}
