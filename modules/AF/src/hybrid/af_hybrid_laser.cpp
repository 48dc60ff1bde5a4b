// The hybrid input stage's laser part: the laser target of the frame's AF input with the lens
// compensation, its confidence after the tuning's gates, the PD-agreement demotion and the
// infinity guard.
#include <stdint.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

// Writes the frame's laser result to both the reception block and frame_out.ld. The steps run in a
// fixed order: base confidence, scene gates, PD agreement, infinity guard. Each later step may
// overwrite the confidence left by the earlier ones. Only null data gives -999; a frame without a
// laser target still returns 100.
int32_t Hybrid_LaserInput(af_Hybrid_Data* data, int32_t pd_target, int32_t pd_confidence) {
    if (!data) return -999;
    af_PdReception& rx = data->reception;
    const af_HybridFrameInput& in = data->frame_in;
    const af_ld_View zero = {};
    const af_ld_View& ld = data->param.ld ? *data->param.ld : zero;
    const int32_t weak = data->param.ld_set.weak_in_use;
    // The AF input's laser words: the target before compensation (0: none), its confidence, the distance.
    const int32_t l = in.handle ? in.handle->laser_dist : 0;
    const int32_t l_conf = in.handle ? in.handle->laser_conf : 0;
    const int32_t l_dist = in.handle ? in.handle->laser_status : 0;
    const int64_t target = static_cast<int64_t>(in.lens_comp) + l;
    rx.ld_dac = -1;
    rx.ld_conf = 0;
    rx.ld_dist = 0;
    // For these ROI kinds the target and distance are kept but the base confidence stays 0, and
    // the wait count is not touched.
    if (in.roi_kind >= 1 && in.roi_kind <= 3) {
        rx.ld_dac = af_ClampBetween(target, in.inf, in.mac);
        rx.ld_dist = l_dist;
    } else if (l != 0) {
        rx.wait_cen = 0;
        rx.ld_dac = af_ClampBetween(target, in.inf, in.mac);
        rx.ld_conf = l_conf;
        rx.ld_dist = l_dist;
        rx.ld_conf49 = l_conf == 49 ? 1 : 0;
    } else {
        if (rx.wait_cen < INT32_MAX) ++rx.wait_cen;
        AF_LOG("[HB] DafIO in LD:Input source invalid, skip update %d", rx.wait_cen);
    }
    // With all three gates at 0, or no laser record at all, cus holds and the confidence passes.
    // Otherwise one satisfied gate is enough: ISO above its limit, LV below its limit, or a flat
    // scene.
    const bool cus = ld.iso_gate == 0 && ld.lv_gate == 0 && ld.flat_gate == 0;
    const bool iso = ld.iso_gate > 0 && ld.iso_gate < in.iso;
    const bool lv = ld.lv_gate > 0 && ld.lv_gate > in.lv;
    const bool flat = ld.flat_gate != 0 && in.flat_scene == 1;
    if (!cus && !iso && !lv && !flat) rx.ld_conf = weak - 2;
    if (ld.pd_agree_dist > 0 && pd_confidence > 0) {
        const int64_t span = static_cast<int64_t>(in.mac) - in.inf;
        const int64_t diff = static_cast<int64_t>(pd_target) - rx.ld_dac;
        // The disagreement as a percentage of the focus span: inf 100, mac 500, PD 300 and laser
        // 200 give 100 * 100 / 400 = 25. A zero span yields 0, which never demotes.
        const int64_t v = span == 0 ? 0 : (diff < 0 ? -diff : diff) * 100 / (span < 0 ? -span : span);
        if (pd_confidence > ld.pd_agree_conf && v > ld.pd_agree_dist) rx.ld_conf = weak - 3;
    }
    AF_LOG("[HB][DafIO] LD: dac %d conf %d(%d) Laser dist %d postComp %d. cus check %d iso %d lv %d flat %d\n",
           rx.ld_dac, rx.ld_conf, l_conf, rx.ld_dist, in.lens_comp, cus ? 1 : 0, iso ? 1 : 0, lv ? 1 : 0, flat ? 1 : 0);
    rx.ld_inf = 0;
    // Tests the confidence after the gates and the demotion, so a value replaced above normally no
    // longer matches 20.
    if (ld.inf_guard > 0 && rx.ld_conf == 20 && ld.inf_guard < in.lens_pos) {
        rx.ld_conf = weak + 1;
        rx.ld_dac = af_ClampBetween(target, in.inf, in.mac);
        rx.ld_inf = 1;
        AF_LOG("[HB] LaserInf dafdac %d dafconf %d dist %d\n", rx.ld_dac, rx.ld_conf, rx.ld_dist);
    }
    data->frame_out.ld = {rx.ld_dac, rx.ld_dist, rx.ld_conf, 4};
    return 100;
}
