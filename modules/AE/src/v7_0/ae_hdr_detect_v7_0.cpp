// Automatic HDR detection on a v7_0 instance: the detection core (hdr_frame.h) on the measures of
// the scene probabilities, with the detection state the neighbour HDR state keeps. On its own so
// that a test's stand-in for it links beside the platform.
#include "ae_default_tuning_v7_0.h"
#include "ae_hdr_v7_0.h"
#include "ae_instance_v7_0.h"

void auto_hdr_detect_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param& t = *ae_tuning_group_v7_0(instance);
    const ae_hdr_detect_info& m = s.nb.target.own.hdrdt;
    auto_hdr_detect({s.metering.bv.real_x1000, m.evd, m.hlpcnt, &ae_policy_v7_0}, s.nb.hdr.detect, {&t.hdr, &t.rsv});
}
