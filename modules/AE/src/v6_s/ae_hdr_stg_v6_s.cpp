// The staggered-HDR ratio of platform v6_s: the shared ratio steps over the v6_s state (its NE
// history in the EV-setting queue, the full luminance histogram of the HDR statistics, the CW values
// of the frame) with the v6_s policy.
#include <stdlib.h>

#include "ae_hdr_twins_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"

using namespace hdr_v6_s;

const ae_hdr_ratio_policy kHdrRatioPolicyV6_s = {1000, 1024u, 999u, 1049u, false, "bin_rto",
                                                 "[vhdr_recalc_rt_by_ne_diff]: err: divide 0\n"};

namespace {

uint64_t product(const ae_hdr_exp_v6_s& e) { return uint64_t{e.exp} * e.afe_gain; }

// ((1024 - w) x a + w x b + 512) >> 10, held to 0..UINT32_MAX.
uint32_t blend(int64_t w, int64_t a, int64_t b) {
    // The weight is a tuning word: at the int32 bottom (1024 - w) x ratio passes 64 bits, held.
    const int64_t v = ae_sat_add_i64(ae_sat_add_i64(ae_sat_mul_i64(1024 - w, a), ae_sat_mul_i64(w, b)), 512) >> 10;
    return v < 0 ? 0u : sat32(static_cast<uint64_t>(v));
}

}  // namespace

void vhdr_recalc_rt_by_ne_diff(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const ae_hdr_ev_setting_v6_s* q = a.hdr.queue.slot;
    // The statistics were taken under the setting two frames back; the previous NE is last frame's LE.
    hdr_recalc_ratio({product(q[0].e[AE_HDR_EXP_LE]), uint64_t{a.cur.exp} * a.cur.afe_gain,
                      product(q[AE_HDR_QUEUE_SLOTS - 1].e[AE_HDR_EXP_LE]), &kHdrRatioPolicyV6_s},
                     a.hdr.ratio);
}

namespace {

int32_t clamp_i32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The de-flicker of the range on pline (finer) indexes: where the exposure is heading against the
// index from which it would stay below one flicker base.
ae_hdr_range deflicker_by_index(ae_algo_data* instance, ae_hdr_range r) {
    ae_v6_s_state& st = *v6_s_state(instance);
    ae_v6_s_algo& a = st.algo;
    const config::ae_group_Param& g = tuning(instance);
    const ae_hdr_Param& t = g.hdr;
    const ae_smooth_work& w = a.smooth.work;
    // The applied deltas the statistics have not seen yet (eighths of an index), the full wanted
    // change of the frame; the state keeps no smoothing mode, so all three count.
    // The indexes and deltas come from the host's tables and the smoothing: their sums and
    // differences are formed in 64 bits and held to int32.
    const int32_t next = a.pline.idx_f;
    const int32_t pre[3] = {w.hist[0] / 8, w.hist[1] / 8, w.hist[2] / 8};
    const int32_t eft = ae_sat_i32(static_cast<int64_t>(next) - pre[0] - pre[1] - pre[2]);
    const int32_t full = w.raw / 8;
    const int32_t tgt = ae_sat_i32(static_cast<int64_t>(eft) + (a.flow.ae_stable != 0 ? 0 : full));
    const int32_t deflk = a.target.in.flk_idx;
    const int32_t diff = ae_sat_i32(static_cast<int64_t>(tgt) - deflk);
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_rt] v1.1 de-flk-idxf:%d, next-idxf:%d, pre-delta-idxf 0/1/2:%d/%d/%d, eft-idxf:%d, "
              "full-delta-idxf:%d ,tgt-idxf:%d, lut_idxf:%d, cyc_cnt:%d\n",
              deflk, next, pre[0], pre[1], pre[2], eft, full, tgt, diff, a.flow.cycle_cnt);
    const int32_t x1 = t.flk_ramp_x[0];
    const int32_t x2 = t.flk_ramp_x[1];
    const uint32_t range_code = diff >= 0 ? 1u : x1 < diff ? 2u : 0u;
    int32_t blended = tgt;
    int32_t f = diff;
    if (t.pred_en != 0) {
        const int32_t rate = interpo_one_seg_lin(t.pred_x[0], t.pred_x[1], t.pred_rate[0], t.pred_rate[1], abs(full));
        blended = ae_sat_i32(ae_sat_add_i64((1024 - int64_t{rate}) * next, int64_t{rate} * tgt + 512) >> 10);
        f = ae_sat_i32(static_cast<int64_t>(blended) - deflk);
    }
    uint32_t in_area = x1 < f && f < 0 ? 3u : 0u;
    // The setting the exposure heads for: the finer table's row at that index, within the rows the
    // host's limits give (exposure and sensor gain are read).
    ae_ev_setting_v6_s pred = a.cur;
    const int32_t lo = a.pline.idx_f_min > 0 ? a.pline.idx_f_min : 0;
    const int32_t idx = clamp_i32(blended, lo, a.pline.idx_f_max > lo ? a.pline.idx_f_max : lo);
    if (st.res.finer_table) pred = st.res.finer_table[idx];
    const int32_t als_en = t.als_flk_en;
    const int32_t als_state = a.hdr.run.flk_state;
    const int32_t img_en = g.flowft.img_flk_en;
    const int32_t img_state = a.target.flk.img_flk_state;
    const bool env_flk = (als_en != 0 && als_state == 1) || (img_en != 0 && img_state == 1) || (als_en == 0 && img_en == 0);
    const bool release = (als_en != 0 && als_state == 0) || (img_en != 0 && img_state == 0);
    const int32_t rel = t.release_rt;
    const ae_hdr_range old = r;
    uint32_t new_max = r.max;
    uint32_t new_min = r.min;
    const int32_t* lt = instance->log2_table;
    if (f <= 0) {
        if (t.flk_ramp_en != 0) {
            new_max = interpo_one_seg_lin2log(x1, x2, static_cast<int32_t>(old.max), 1000, f, lt);
            new_min = interpo_one_seg_lin2log(x1, x2, static_cast<int32_t>(old.min), 1000, f, lt);
        } else {
            new_max = interpo_one_seg_lin2log(-100, 0, static_cast<int32_t>(old.max), 1000, diff, lt);
            new_min = interpo_one_seg_lin2log(-100, 0, static_cast<int32_t>(old.min), 1000, diff, lt);
        }
        if (release) {
            new_max = blend(rel, new_max, old.max);
            new_min = blend(rel, new_min, old.min);
        }
    } else {
        // The ratio that keeps the SE at one flicker base, from the heading setting, then moved to
        // the current NE.
        const uint64_t base_us = flicker_60hz(a.flow) ? 8333u : 10000u;
        const uint64_t bin = a.host.bin_ratio <= 0 ? kRatioUnity : static_cast<uint64_t>(a.host.bin_ratio);
        const uint64_t gmin = a.device.min_gain;
        // The host's bin ratio, gains and exposures take these products past 64 bits: the
        // quotients are formed exactly while they fit and held past it.
        const uint64_t p = uint64_t{pred.exp} * pred.afe_gain;
        const uint64_t div = a.host.bin_on == 1 ? gmin * base_us : ae_sat_mul_u64(base_us * bin, gmin);
        uint32_t d = sat32(ae_mul_div_u64(p, a.host.bin_on == 1 ? 1000u : 1000000u, div));
        if (p == 0) {
            AE_LOG("[vhdr_recalc_rt_by_ne_diff]: err: divide 0\n");
        } else {
            d = sat32(ae_mul_div_u64(d, uint64_t{a.cur.exp} * a.cur.afe_gain, p));
        }
        if (env_flk) {
            if (new_max > d) {
                new_max = d;
                in_area = 2;
            }
        } else if (release) {
            new_max = blend(rel, d, new_max);
        }
    }
    const ae_hdr_range out = hdr_deflicker_merge(old.max, new_max, new_min);
    const int32_t trig = env_flk && (in_area == 2 || in_area == 3) ? static_cast<int32_t>(in_area) : 0;
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_rt] is_env_flk:%d, trig_se_deflk:%d, als_flk_en:%d, als_flk_state:%d, img_flk_en:%d, "
              "img_flk_state:%d, deflick_range:%d, in_area:%d, target-exp/afe:%d/%d, curr-exp/afe:%d/%d, "
              "min_gain:%d, min_rto_o/n:%d/%d, max_rto_o/n:%d/%d\n",
              env_flk ? 1 : 0, trig, als_en, als_state, img_en, img_state, range_code, in_area, pred.exp,
              pred.afe_gain, a.cur.exp, a.cur.afe_gain, a.device.min_gain, old.min, out.min, old.max, out.max);
    return out;
}

}  // namespace

ae_hdr_range get_hdr_ratio_range_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const int32_t bv = a.meter.bv_sm;
    ae_hdr_range r;
    r.min = hdr_ratio_by_bv(t.min_rt, bv, instance->log2_table);
    AE_LOG_IF(kLogHdr, "[ae_vhdr_get_min_hdr_ratio] bv:%d, min_ratio:%d\n", bv, r.min);
    const int32_t bound = a.face.face_case == 43 || a.face.face_case == 45 ? t.rtsm_max : t.rtsm_max_v6_s;
    const uint32_t by_bv = hdr_ratio_by_bv(t.max_rt, bv, instance->log2_table);
    const uint32_t b = bound < 1 ? kRatioMax : static_cast<uint32_t>(bound);
    r.max = by_bv < b ? by_bv : b;
    if (r.max < r.min) r.max = r.min;
    if (t.deflk_en == 0) {
        AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] deflk_se:%d, rt_range:%d/%d\n", t.deflk_en, r.max, r.min);
        return r;
    }
    return deflicker_by_index(instance, r);
}

void ae_vhdr_cal_bin_ratio_v6_s(ae_algo_data* instance, ae_hdr_range range) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_bin_in in = {&kHdrRatioPolicyV6_s, h.full_hist, AE_HDR_HIST_BINS_V6_S, h.isp_gain, a.meter.real_bv,
                              range};
    const ae_hdr_bin_out out = hdr_bin_ratio(in, a.hdr.ratio, tuning(instance).hdr);
    h.oe0_rt = out.oe[0];
    h.oe1_rt = out.oe[1];
    h.oe2_rt = out.oe[2];
}

void dbg_hdr_rtsm_v6_s(ae_algo_data* instance, ae_hdr_range smooth) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const uint32_t* r = a.hdr.ratio;
    if (t.dlt_rt_en != 0) {
        // The weight by the ratio change is only shown; the smoothing below decides.
        const int32_t d = ae_sat_i32(llabs(int64_t{r[AE_V6_S_HDR_PREVIOUS]} - r[AE_V6_S_HDR_TARGET]));
        const int32_t w = table_at(t.dlt_rt_wt, d);
        AE_LOG_IF(kLogHdr, "[dbg_hdr_rtsm] smooth ratio, rt_sm/pre/tgt:%d/%d/%d, delta_ratio:%d, sm_wt:%d\n",
                  blend(w, r[AE_V6_S_HDR_PREVIOUS], r[AE_V6_S_HDR_TARGET]), r[AE_V6_S_HDR_PREVIOUS],
                  r[AE_V6_S_HDR_TARGET], d, w);
    }
    const int32_t* lt = instance->log2_table;
    const int32_t ev_change = abs(ae_log2_at(lt, h.cwv) - ae_log2_at(lt, h.cwv_prev));
    const ae_hdr_rtsm_in in = {ev_change, a.flow.ae_stable, a.meter.real_bv, h.cwr, h.cwv, smooth};
    hdr_rtsm(in, a.hdr.ratio, t);
}

void dbg_hdr_rtsm_stb_v6_s(ae_algo_data* instance, ae_hdr_range range, ae_hdr_range smooth) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_stb_in in = {&kHdrRatioPolicyV6_s, range, smooth, h.oe0_rt, h.oe1_rt, a.meter.real_bv};
    ae_hdr_stb_words w = {a.hdr.ratio, &h.stb_state, &h.stb_cnt, &h.reach_bound};
    const ae_hdr_stb_out out = hdr_rtsm_stb(in, w, tuning(instance).hdr);
    for (int i = 0; i < 6; ++i) h.stb_copies[i] = out.copies[i];
    h.oe1_tgt = out.copies[0];
}
