// Scene probabilities of a frame (platform v7_0 core): HDR-detection measures, dynamic range,
// night scene and flatness, colour saturation. Everything is recomputed every frame.
#include <string.h>

#include "ae_bv_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_table2d.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

// Colour detection over the binned statistics.
void cal_color_probs(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_bin_stat& bin = s.metering.bin;
    const ae_color_blocks in = {bin.r, bin.g, bin.b, bin.map.bin_w, bin.map.bin_h, s.metering.bv.real_x1000,
                                s.metering.stat.cwv_y};
    color_measure(ae_tuning_group_v7_0(instance)->meter, in, &s.color, &s.color_marks);
}

// The caller chooses the histogram: cal_target_probs passes Y under EV-compensation restore and
// rgb otherwise. The result goes to hdrdt, apart from the info record the other two measures
// share.
void cal_hdr_detect_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist) {
    ae_v7_0_state& s = *v7_0_state(instance);
    hdr_detect_measure(*ae_tuning_group_v7_0(instance), s.metering.bv.real_x1000, hist, false,
                       &s.nb.target.own.hdrdt);
}

// Restore overrides the tuning: Y then serves as both histograms, even with y_hist_tones at 0.
// Without restore, y_hist_tones moves only the tones to Y, and the second histogram stays rgb.
void cal_dr(ae_algo_data* instance, ae_hist_ref y_role, ae_hist_ref rgb_role, ae_hist_ref se_y) {
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    const bool restore = check_evc_restore_v7_0(instance) != 0;
    const ae_hist_ref tones = restore || m.y_hist_tones != 0 ? y_role : rgb_role;
    dr_measure(m, &v7_0_state(instance)->nb.target.own.info, tones, restore ? y_role : rgb_role, &se_y, true);
}

// Works in two stages: only when ns_measure returns true does update_real_bv turn cdf_y into a
// brightness value for ns_cdf_weight. The same histogram fills both of ns_measure's histogram
// arguments.
void cal_ns_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist) {
    const ae_meter_Param& m = ae_tuning_group_v7_0(instance)->meter;
    ae_target_info* info = &v7_0_state(instance)->nb.target.own.info;
    if (ns_measure(m, info, hist, hist, v7_0_state(instance)->metering.bv.real_x1000)) {
        ns_cdf_weight(m, info, update_real_bv(instance, static_cast<uint32_t>(info->cdf_y)));
    }
}

// Loads the histograms once, so the three measures work on the same roles.
void cal_target_probs(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_target_info& ti = s.nb.target.own.info;
    ae_scene_hists h;
    load_scene_hists(instance, &h);

    cal_hdr_detect_prob_v7_0(instance, h.restore ? h.y_role() : h.rgb_role());
    cal_dr(instance, h.y_role(), h.rgb_role(), h.se_role());
    cal_ns_prob_v7_0(instance, h.y_role());

    // These copies must follow the measures, which work on the same info record; hs_diff, hs_diff2
    // and the target's dr all end up equal to dr_b2d.
    ti.hs_dr_y[0] = ti.dt_y;
    ti.hs_dr_y[1] = ti.bt_y;
    ti.hs_diff = ti.hs_diff2 = ti.dr_b2d;
    s.nb.target.dr = ti.dr_b2d;
    AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] HS_DR_Y:%d/%d, HS_Diff:%d", ti.hs_dr_y[0], ti.hs_dr_y[1], ti.hs_diff);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] BV:NS/CDF:%d/%d, Prob:BV/CDF/Final:%d/%d/%d, NS_DR_Y:%d/%d, NS_DR:%d, "
              "Flat_Prob:%d\n",
              ti.ns_bv, ti.cdf_bv, ti.ns_bv_prob, ti.cdf_prob, ti.wet_ns, ti.ns_bright_y, ti.ns_dark_y, ti.ns_dr,
              ti.flat_prob);
    // Uses the binned statistics instead of the histograms, so those must be filled before this
    // point.
    cal_color_probs(instance);
}
