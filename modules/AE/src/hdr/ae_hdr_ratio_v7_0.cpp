// The HDR ratio of a staggered-HDR frame: the range by BV, de-flicker and device, the target from
// the SE histogram's over-exposure, temporal smoothing and the stability hold.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ae_ev_comp_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_exp_setting_v7_0.h"
#include "ae_gain_arith.h"
#include "ae_hdr_seam.h"
#include "ae_hdr_steps_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_ratio_v7_0.h"
#include "ae_stat_layout.h"

namespace {

// The histogram loop tests this bit itself, so that its text is built only when the trace is on.
constexpr uint32_t kLogHdr = 0x200u;
constexpr uint32_t kRatioMin = AE_HDR_RATIO_UNITY;
constexpr uint32_t kRatioMax = 64000u;
// Stands in for a step word of 0, so 0 cannot be tuned to mean no movement.
constexpr int32_t kStepDefault = 414;      // largest ratio step per frame, x1024 of the previous
constexpr int32_t kSlowStepDefault = 50;

// A tuned count is held to 0..8, which keeps the loop over logs inside its array.
uint32_t table_n(const ae_hdr_table_Param& t) { return t.cnt < 0 ? 0u : t.cnt > 8 ? 8u : static_cast<uint32_t>(t.cnt); }
int32_t table_at(const ae_hdr_table_Param& t, int32_t x) { return hdr_table_at(t, x); }

// A ratio of the BV table, interpolated in log2: 2^(v / 1000), at least 1000, 64000 from 64000 on.
uint32_t ratio_by_bv(const ae_hdr_table_Param& t, int32_t bv, const int32_t* log2_table) {
    int32_t logs[8];
    const uint32_t n = table_n(t);
    for (uint32_t i = 0; i < n; ++i) logs[i] = ae_log2_at(log2_table, t.y[i]);
    // The logs are log2 x1000, hence the division by 1000 before exp2: 12000 stands for a ratio of
    // 4096.
    const int32_t v = interpo_multi_seg_lin(t.x, logs, bv, n);
    const double r = exp2(static_cast<double>(v) / 1000.0);
    // Tested before the cast, since a double past the uint32 range has no defined conversion.
    if (r >= kRatioMax) return kRatioMax;
    const uint32_t u = static_cast<uint32_t>(r);
    return u < kRatioMin ? kRatioMin : u;
}

// Exposure time x gain of an entry. A missing entry gives 0, and hdr_recalc_ratio skips the words
// whose divisor is 0.
uint64_t product(const ae_exp_entry* e) { return e ? e->exp * e->afe : 0; }

// Serves ratios and EVs alike. w is the share of b: with w 512, a 10000 and b 12000 it gives
// 11000. The result is unsigned, so a negative blend comes back as 0.
uint32_t blend_1024(int64_t w, int64_t a, int64_t b) {  // ((1024 - w) a + w b + 512) >> 10
    const int64_t v = ((1024 - w) * a + w * b + 512) >> 10;
    return v < 0 ? 0u : v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

// The lower bound is tested first, so a value below lo returns lo even where hi is smaller.
uint32_t clamp_u32(uint32_t v, uint32_t lo, uint32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A tuned threshold below 1 counts as not set and takes the policy's default.
int32_t oe0_threshold(const ae_hdr_Param& t, const ae_hdr_ratio_policy& pol) {
    return t.oe0_thd < 1 ? pol.oe0_default : t.oe0_thd;
}

int32_t oe1_target(const ae_hdr_Param& t, int32_t bv) { return hdr_oe1_target(t, bv); }

// The flicker uses and states the de-flicker step reads.
struct FlickerUse {
    // Each detector has an enable from the tuning and a state; it reports flicker only with the
    // enable set and the state at 1.
    int32_t als_en;
    int32_t als_state;
    int32_t img_en;
    int32_t img_state;
};

// A tuned value up to 1000 counts as unity, so the ratio asked for on a seamless switch is never
// below it.
uint32_t div_ratio(const ae_hdr_Param& t) {
    return t.iso_recfg_div_rt < 1001 ? kRatioMin : static_cast<uint32_t>(t.iso_recfg_div_rt);
}

}  // namespace

// v7_0: oe0 threshold 2 per mille by default, ISP gains x4096, reach-bound bands 979 and 1069.
const ae_hdr_ratio_policy kHdrRatioPolicyV7_0 = {2,    4096u, 979u, 1069u, true, "ae_vhdr_cal_bin_ratio",
                                                 "[dbg_hdr_rtsm_recalc_rt] err: divide 0\n"};

// The two modes that give 1 are the ones get_hdr_ratio_v7_0 turns away.
int32_t is_mvhdr_mode_v7_0(int32_t target_mode) { return target_mode == 2 || target_mode == 6 ? 1 : 0; }

// Each ratio word is tied to the NE it was formed with. When the NE changes from p to c and the SE
// stays, the ratio changes by c / p: 4000 becomes 2000 when the NE halves. The real word has its
// own base, q.
void hdr_recalc_ratio(uint32_t* r, uint64_t p, uint64_t c, uint64_t q, const ae_hdr_ratio_policy& pol) {
    const uint32_t o[4] = {r[0], r[1], r[2], r[3]};
    // value x C / D in 64 bits; a zero divisor leaves the values it would divide.
    const auto rescale = [c](uint32_t& v, uint64_t d) {
        const uint64_t x = static_cast<uint64_t>(v) * c / d;
        // A result past 32 bits is held at the top instead of wrapping to a small ratio.
        v = x > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(x);
    };
    // The ratio words are NE-to-SE products; a new NE moves them by the same factor.
    if (p == 0) {
        AE_LOG("%s", pol.divide_zero);
    } else {
        rescale(r[AE_HDR_RATIO_TARGET], p);
        rescale(r[AE_HDR_RATIO_CURRENT], p);
        rescale(r[AE_HDR_RATIO_PREVIOUS], p);
    }
    if (q == 0) {
        AE_LOG("%s", pol.divide_zero);
    } else {
        rescale(r[AE_HDR_RATIO_REAL], q);
    }
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] ori_rt_tgt/cur/pre/real:%d/%d/%d/%d, new_rt_tgt/cur/pre/real:%d/%d/%d/%d\n", o[0],
              o[1], o[2], o[3], r[0], r[1], r[2], r[3]);
}

void dbg_hdr_rtsm_recalc_rt(ae_algo_data* instance, const ae_exp_entry* prev_ne, const ae_exp_entry* cur,
                            const ae_exp_entry* real) {
    // The previous NE is the base of three words and the real entry that of the fourth. After this
    // call the words refer to cur, as the range does that they are later clamped to.
    hdr_recalc_ratio(v7_0_state(instance)->common.hdr_ratio, product(prev_ne), product(cur), product(real),
                     kHdrRatioPolicyV7_0);
}

// Narrows the range in three passes: the BV tables, the de-flicker bounds, then what the device
// can expose at this NE. On the way it stores the de-flicker words, the flicker state and the
// exposure limits in the instance.
ae_hdr_range get_hdr_ratio_range_v7_0(ae_algo_data* instance, uint32_t dcg_mode, const ae_exp_entry* cur,
                                      int32_t target_ev, int32_t flicker_ev, uint32_t calc_exp_num) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param* g = ae_tuning_group_v7_0(instance);
    const ae_hdr_Param& t = g->hdr;
    ae_v7_0_hdr_link& h = s.nb.hdr;
    const int32_t bv_sm = s.metering.bv.sm_x1000;
    // The range follows the smoothed BV, while the bin ratio, the smoothing and the stability step
    // read the real one.
    uint32_t max = ratio_by_bv(t.max_rt, bv_sm, instance->log2_table);
    uint32_t min = ratio_by_bv(t.min_rt, bv_sm, instance->log2_table);

    const int32_t cur_ev = s.common.evc.cur.ev_ext;
    const int32_t real_ev = s.common.evc.real.ev_ext;
    // Once the exposure is stable the real EV replaces the target, so the distance to the flicker
    // EV is that of the exposure in use.
    const int32_t tgt_ev = s.common.stable.is_stable ? real_ev : target_ev;
    const int32_t lut_ev = tgt_ev - flicker_ev;
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] v1.1 flick_ev:%d, cur_ev:%d, real_ev:%d, tgt_ev:%d, lut_ev:%d\n", flicker_ev,
              cur_ev, real_ev, tgt_ev, lut_ev);
    const ae_device_info* dev = s.links.device;
    h.deflk_range = 0;
    h.in_area = 0;
    s.hdr.flk_state = 0;
    if (t.deflk_en == 0 || !dev) {
        // With de-flicker off or no device, the BV range goes on unchanged and both stored bounds
        // show its maximum.
        h.deflk_rt[0] = h.deflk_rt[1] = max;
        AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] deflk_se:%d, rt_range:%d/%d\n", t.deflk_en, max, min);
    } else {
        const int32_t x1 = t.flk_ramp_x[0];
        const int32_t x2 = t.flk_ramp_x[1];
        // Zone of the target against the flicker EV: 1 at or below it, 2 above it by less than x1,
        // 0 beyond. It is set from lut_ev, before the prediction changes the distance.
        h.deflk_range = lut_ev <= 0 ? 1u : lut_ev < x1 ? 2u : 0u;
        int32_t blended = tgt_ev;
        int32_t ne_flk2tgt = lut_ev;
        if (t.pred_en != 0) {
            const int32_t rate = interpo_one_seg_lin(t.pred_x[0], t.pred_x[1], t.pred_rate[0], t.pred_rate[1],
                                                     abs(target_ev - real_ev));
            // The rate is the target's weight in 1024ths, chosen by the distance between target
            // and real EV: 0 stays at the current EV and 1024 goes to the target.
            blended = static_cast<int32_t>(blend_1024(rate, cur_ev, target_ev));
            ne_flk2tgt = blended - flicker_ev;
        }
        // Area 3 is the stretch just above the flicker EV, both ends excluded. Area 2 is set
        // further down, when the flicker bound really cuts the maximum.
        h.in_area = ne_flk2tgt > 0 && ne_flk2tgt < x1 ? 3u : 0u;
        const ae_pline_info& pl = s.flow.body.pline;
        int32_t ev = blended;
        if (ev < pl.ev_min) ev = pl.ev_min;
        if (ev > pl.ev_max) ev = pl.ev_max;
        // The prediction works on a copy, so the caller's entry keeps its exposure; without one it
        // starts from zeros.
        ae_exp_entry pred = cur ? *cur : ae_exp_entry{};
        get_exp_setting_v7_0(&pred, &pl, dev, s.links.gains, ev, s.flow.inputs.flicker_hz, s.flow.inputs.iris);
        const FlickerUse flk = {t.als_flk_en, s.nb.target.own.flk.als_flk_state,
                                          g->flowft.img_flk_en, s.nb.target.own.flk.img_flk_state};
        // With both detectors disabled nothing can rule flicker out, so it is taken as present.
        const bool env_flk = (flk.als_en != 0 && flk.als_state == 1) || (flk.img_en != 0 && flk.img_state == 1) ||
                             (flk.als_en == 0 && flk.img_en == 0);
        const uint32_t old_max = max;
        const uint32_t old_min = min;
        uint32_t new_max = max;
        uint32_t new_min = min;
        // Used without flicker only, as the weight of the plain BV bounds: 1024 lifts the
        // de-flicker bound fully, 0 keeps it fully.
        const int32_t release = t.release_rt;
        const uint32_t hz = s.flow.inputs.flicker_hz;
        if (ne_flk2tgt < 0) {
            // Half a period of the flicker frequency in nanoseconds, 10000000 at 50 Hz. d is then
            // the ratio that leaves the SE this time at minimum gain: a predicted NE of 40000000
            // ns at minimum gain gives 4000. A frequency of 0 uses 1, which avoids the division by
            // zero.
            const uint64_t half = hz == 0 ? 1 : 1000000000ull / (2ull * hz);
            const uint64_t div = half * dev->min_gain;
            const uint64_t d64 = div == 0 ? 0 : product(&pred) * 1000 / div;
            const uint32_t d = d64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(d64);
            if (env_flk) {
                // Under flicker d is a hard cap, and the area is marked only when the cap takes
                // effect.
                if (new_max > d) {
                    new_max = d;
                    h.in_area = 2;
                }
            } else {
                new_max = blend_1024(release, d, new_max);
            }
            const uint64_t pp = product(&pred);
            if (pp == 0) {
                AE_LOG("[dbg_hdr_rtsm_recalc_rt] err: divide 0\n");
            } else {
                // The bound was formed for the predicted NE, but the range is for cur. Scaling by
                // the two products keeps the same SE: 4000 becomes 8000 when cur is twice the
                // prediction.
                const uint64_t v = static_cast<uint64_t>(new_max) * product(cur) / pp;
                new_max = v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
            }
            AE_LOG_IF(kLogHdr,
                      "[dbg_hdr_rt] als_flk_en:%d, als_flk_state:%d, img_flk_en:%d, img_flk_state:%d, diffev_en:%d, "
                      "ne_flk2tgt_ev:%d < 0, min_rto_o/n:%d/%d, max_rto_o/n:%d/%d, tmp_rto max/min:%d/%d, usable_rto:%d \n",
                      flk.als_en, flk.als_state, flk.img_en, flk.img_state, t.flk_ramp_en, ne_flk2tgt, old_min, new_min,
                      old_max, new_max, new_max, new_min, d);
        } else {
            const int32_t* lt = instance->log2_table;
            const int32_t raise = g->flowft.flk_raise_se_en;
            if (t.flk_ramp_en != 0) {
                // The bounds run from the BV range at x1 to unity at x2, passed in that reversed
                // order of x and interpolated over the log2 table.
                new_max = interpo_one_seg_lin2log(x2, x1, 1000, static_cast<int32_t>(max), ne_flk2tgt, lt);
                new_min = interpo_one_seg_lin2log(x2, x1, 1000, static_cast<int32_t>(min), ne_flk2tgt, lt);
            } else if (raise != 0) {
                // Both ends are 1000, so the range closes on unity and the SE gets as much
                // exposure as the NE.
                new_max = new_min = interpo_one_seg_lin2log(x2, x1, 1000, 1000, ne_flk2tgt, lt);
            } else {
                // Without a ramp the bounds open from unity at the flicker EV to the BV range at a
                // distance of 1000. This uses lut_ev, not the predicted distance.
                new_max = interpo_one_seg_lin2log(0, 1000, 1000, static_cast<int32_t>(max), lut_ev, lt);
                new_min = interpo_one_seg_lin2log(0, 1000, 1000, static_cast<int32_t>(min), lut_ev, lt);
            }
            if (!env_flk) {
                new_max = blend_1024(release, new_max, old_max);
                new_min = blend_1024(release, new_min, old_min);
            }
            AE_LOG_IF(kLogHdr,
                      "[dbg_hdr_rt] als_flk_en:%d, als_flk_state:%d, img_flk_en:%d, flk_raise_se_en:%d, "
                      "img_flk_state:%d, diffev_en:%d, ne_flk2tgt_ev:%d >= 0, min_rto_o/n:%d/%d, max_rto_o/n:%d/%d, "
                      "tmp_rto max/min:%d/%d \n",
                      flk.als_en, flk.als_state, flk.img_en, raise, flk.img_state, t.flk_ramp_en, ne_flk2tgt, old_min,
                      new_min, old_max, new_max, new_max, new_min);
        }
        // Word 0 keeps the de-flicker maximum as computed, word 1 below the one left after the
        // merge.
        h.deflk_rt[0] = new_max;
        // De-flicker may lower the maximum but not raise it. If it falls below the minimum, the
        // minimum follows: 3000 against 4000 gives 3000..3000, and 800 against 1000 gives unity
        // for both.
        max = new_max < old_max ? new_max : old_max;
        min = new_min;
        if (max < min) {
            if (max >= kRatioMin) {
                min = max;
            } else {
                max = min = kRatioMin;
            }
        }
        h.deflk_rt[1] = max;
        // The area is passed on as the flicker state only while flicker is present; otherwise the
        // state is 0.
        const int32_t trig = env_flk && (h.in_area == 2 || h.in_area == 3) ? static_cast<int32_t>(h.in_area) : 0;
        s.hdr.flk_state = trig;
        AE_LOG_IF(kLogHdr,
                  "[dbg_hdr_rt] is_env_flk:%d, trig_se_deflk:%d, als_flk_en:%d, als_flk_state:%d, img_flk_en:%d, "
                  "img_flk_state:%d, deflick_range:%d, in_area:%d, target-exp/afe:%d/%d, curr-exp/afe:%d/%d, "
                  "min_gain:%d, min_rto_o/n:%d/%d, max_rto_o/n:%d/%d\n",
                  env_flk ? 1 : 0, trig, flk.als_en, flk.als_state, flk.img_en, flk.img_state, h.deflk_range,
                  h.in_area, ae_lo32(pred.exp), pred.afe, cur ? ae_lo32(cur->exp) : 0, cur ? cur->afe : 0,
                  dev->min_gain, old_min, min, old_max, max);
    }

    // Device limit: what the sensor's exposures and gains can give at this NE.
    uint32_t dev_min = kRatioMin;
    // Without a device, a current NE or an exposure count of 2 or 3, this stays at unity. The cap
    // below then closes the range on its minimum.
    uint32_t dev_max = kRatioMin;
    if (dev && cur && (calc_exp_num == 2 || calc_exp_num == 3)) {
        const ae_hdr_split_in in = hdr_frame_split_in_v7_0(instance, cur->exp, s.common.target_mode,
                                                           static_cast<uint32_t>(s.hdr.stg_type), calc_exp_num, dcg_mode);
        int64_t me = 0, se = 0;
        vhdr_get_me_se_max_exp_v7_0(in, static_cast<int64_t>(cur->exp), &me, &se);
        // The limit concerns the exposure at the far end of the ratio: the SE with three
        // exposures, the ME with two.
        const int which = calc_exp_num == 3 ? AE_STG_DCG_SE : AE_STG_DCG_ME;
        const uint32_t g_ne = s.ctrl.stg_hdr.dcg_gain[AE_STG_DCG_NE];
        const uint32_t g_o = s.ctrl.stg_hdr.dcg_gain[which];
        const uint64_t longest = static_cast<uint64_t>(calc_exp_num == 3 ? se : me);
        // The smallest ratio comes from the longest short exposure at full gain, the largest from
        // the shortest time at minimum gain.
        dev_min = cal_rto_from_exp_afe_v7_0(cur->exp, cur->afe, g_ne, longest, dev->max_gain, g_o);
        dev_max = cal_rto_from_exp_afe_v7_0(cur->exp, cur->afe, g_ne, dev->min_time_ns, dev->min_gain, g_o);
        s.hdr.vhdr_max_exp[0] = static_cast<uint32_t>(me);
        s.hdr.vhdr_max_exp[1] = static_cast<uint32_t>(se);
        s.hdr.vhdr_max_exp[2] = static_cast<uint32_t>(in.max_total_ns);
    }
    ae_hdr_range out;
    out.min = min > dev_min ? min : dev_min;
    const uint32_t capped = max < dev_max ? max : dev_max;
    // The lower bound wins a conflict: a minimum of 4000 with a device maximum of 2000 gives
    // 4000..4000, so max is not below min for the clamps that follow.
    out.max = capped > out.min ? capped : out.min;
    // The limit of the DCG mode is compared and logged here; the returned range is not changed by
    // it.
    const uint32_t hard = dcg_mode == 11 ? 4000u : dcg_mode == 12 ? 16000u : kRatioMax;
    if (out.max > hard) {
        AE_LOG("[get_hdr_ratio_v7_0] device limit:%d/%d and hard ratio(or DCG limit):%d/%d conflict\n", dev_max,
               dev_min, hard, kRatioMin);
    }
    AE_LOG_IF(kLogHdr,
              "[ae_vhdr_get_hdr_ratio_dev] ratio_range_by_bv(or mod by deflk):%d/%d, "
              "ratio_range_by_device_limit:%d/%d, final_ratio_range:%d/%d\n",
              max, min, dev_max, dev_min, out.max, out.min);
    return out;
}

// Measures how much of the SE histogram is over-exposed and sets the ratio that corrects it,
// starting from the real ratio. It leaves the result in the target and current words and the three
// shares in oe_out, which the stability step needs later in the frame.
void hdr_bin_ratio(const ae_hdr_bin_in& in, const ae_hdr_ratio_policy& pol, uint32_t* r, int32_t oe_out[3]) {
    const ae_hdr_Param& t = *in.t;
    // Gains below unity count as unity, so a bin's step is at most 16384. At 8192, twice the v7_0
    // unity of 4096, it is 8192 and bin 100 falls on level 800.
    const uint32_t dgn = in.isp > pol.isp_unity ? in.isp : pol.isp_unity;
    // 16384 per bin at 1x of the digital gain (x1024 of the level scale).
    const uint32_t step = t.hist_dgn_en != 0 ? static_cast<uint32_t>(uint64_t{16384} * pol.isp_unity / dgn) : 16384u;
    uint64_t cnt[3] = {0, 0, 0};
    uint64_t total = 0;
    char line[AE_LOG_LINE_SIZE];
    size_t len = 0;
    int in_line = 0;
    // A null histogram skips the loop and ends in the zero-total case.
    for (uint32_t j = 0; in.hist && j < in.bins; ++j) {
        const uint32_t c = in.hist[j];
        if (c == 0) continue;
        const uint32_t sv = j * step;
        uint32_t level = j == 0 ? 0u : (sv + 512) >> 10;
        bool oe0 = false;
        // Levels are sv / 1024 rounded to nearest. 1047040 is 1022.5 x 1024, so everything from
        // there on is held at 1023; 1046016 is 1021.5 x 1024, where 1022 begins. Bins on these two
        // levels make up the oe0 count.
        if (sv >= 1047040u) {
            level = 1023;
            oe0 = true;
        } else if (sv >= 1046016u) {
            level = 1022;
            oe0 = true;
        }
        if (oe0) cnt[0] += c;
        // The bands include both ends and are tested independently, so one bin can count in all
        // three shares.
        if (static_cast<int32_t>(level) >= t.oe1_band[0] && static_cast<int32_t>(level) <= t.oe1_band[1]) cnt[1] += c;
        if (static_cast<int32_t>(level) >= t.oe2_band[0] && static_cast<int32_t>(level) <= t.oe2_band[1]) cnt[2] += c;
        total += c;
        if ((ae_log_mask & kLogHdr) != 0) {
            const int n = snprintf(line + len, sizeof line - len, "(%u,%u,%u)", j, level, c);
            // snprintf returns the length it wanted. On truncation len stops at the last byte, so
            // the remaining size stays at least 1 and does not wrap.
            if (n > 0) len += static_cast<size_t>(n) < sizeof line - len ? static_cast<size_t>(n) : sizeof line - len - 1;
            if (++in_line == 10) {
                AE_LOG_IF(kLogHdr, "[%s] %s\n", pol.bin_head, line);
                len = 0;
                in_line = 0;
            }
        }
    }
    if (in_line > 0) AE_LOG_IF(kLogHdr, "[%s] %s\n", pol.bin_head, line);
    if (total == 0) {
        AE_LOG("[dbg_hdr_rt] error, hist_y_se total count:%d\n", 0);
        // All counts are 0 here, so dividing by 1 gives three shares of 0.
        total = 1;
    }
    uint32_t oe[3];
    // Per mille, rounded to nearest: 5 of 2000 pixels give (5000 + 1000) / 2000 = 3.
    for (int i = 0; i < 3; ++i) oe[i] = static_cast<uint32_t>((cnt[i] * 1000 + total / 2) / total);

    const int32_t bv = in.bv;
    const int32_t target = oe1_target(t, bv);
    const int64_t inc = table_at(t.inc, static_cast<int32_t>(oe[1]));
    const int64_t dec = table_at(t.dec, static_cast<int32_t>(oe[2]));
    const int64_t w = table_at(t.oe_wt, abs(static_cast<int32_t>(oe[1]) - target));
    // The distance from the target scales the cut, with 1024 as the full dec value.
    const int64_t k = dec * w / 1024;
    const int64_t j = r[AE_HDR_RATIO_REAL];
    int64_t result;
    if (static_cast<int32_t>(oe[0]) > oe0_threshold(t, pol) || static_cast<int32_t>(oe[1]) >= target) {
        // inc is in per mille of the real ratio: 120 takes 5000 to 5600.
        result = j + inc * j / 1000;
    } else {
        const int64_t m = llabs(k) * j / 1000;
        if (m < j) {
            result = j - m;
        } else {
            AE_LOG("[dbg_hdr_rt] error, negative ratio cur:%d, dec:%d\n", r[AE_HDR_RATIO_CURRENT], static_cast<int32_t>(dec));
            // A cut that would reach 0 is refused and the current word kept; a real ratio of 0
            // also comes here.
            result = r[AE_HDR_RATIO_CURRENT];
        }
    }
    // A negative inc can take the result below 0, which the unsigned cast would turn into a huge
    // ratio.
    if (result < 0) result = 0;
    const ae_hdr_range range = in.range;
    const uint32_t v = clamp_u32(result > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(result), range.min, range.max);
    // dbg_hdr_rtsm takes the target from here and writes its own current word over this one.
    r[AE_HDR_RATIO_TARGET] = r[AE_HDR_RATIO_CURRENT] = v;
    for (int i = 0; i < 3; ++i) oe_out[i] = static_cast<int32_t>(oe[i]);
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] bv:%d, rt_range:%d/%d, bin_rt_0/1/2:%d/%d/%d, vhdr_ratio:%d\n", bv, range.max,
              range.min, oe[0], oe[1], oe[2], v);
}

void ae_vhdr_cal_bin_ratio(ae_algo_data* instance, const ae_exp_entry* real, const uint32_t* se_hist, ae_hdr_range range) {
    ae_v7_0_state& s = *v7_0_state(instance);
    // A missing real entry gives a gain of 0, which the step raises to unity. The shares go to
    // vhdr_oe_rto, so this must run before dbg_hdr_rtsm_stb in the same frame.
    const ae_hdr_bin_in in = {&ae_tuning_group_v7_0(instance)->hdr, se_hist, AE_HIST_BINS, real ? real->isp : 0u,
                              s.metering.bv.real_x1000, range};
    hdr_bin_ratio(in, kHdrRatioPolicyV7_0, s.common.hdr_ratio, s.hdr.vhdr_oe_rto);
}

// Takes the target in one step when it is close to the previous ratio or smoothing is off;
// otherwise blends the two and caps the change. Only the current word is written, so the target
// stays readable as it was set.
void hdr_rtsm(const ae_hdr_rtsm_in& in, uint32_t* r) {
    const ae_hdr_Param& t = *in.t;
    const ae_hdr_range smooth_range = in.smooth;
    uint32_t tgt = r[AE_HDR_RATIO_TARGET];
    const uint32_t pre = r[AE_HDR_RATIO_PREVIOUS];
    const int64_t diff = llabs(static_cast<int64_t>(tgt) - pre);
    // The dead band is 5/1024 of the target: for 8000 it is 39, so from a previous 7970 the target
    // is taken directly.
    const int64_t thd = (5 * static_cast<int64_t>(tgt) + 512) >> 10;
    if (t.rtsm_en != 0 && diff >= thd) {
        const int32_t dev = in.ev_change;
        // w is the target's share of the blend; when stable, the first table entry is used without
        // looking at the EV change.
        const int32_t w = in.stable ? t.rtsm_wt.y[0] : table_at(t.rtsm_wt, dev);
        int32_t up = t.step_up == 0 ? kStepDefault : t.step_up;
        int32_t dn = t.step_dn == 0 ? kStepDefault : t.step_dn;
        const int32_t bv = in.bv;
        // Inside this BV span, ends included, the slow limits replace both step limits.
        if (t.slow_en != 0 && bv >= t.slow_bv[0] && bv <= t.slow_bv[1]) {
            up = t.slow_up == 0 ? kSlowStepDefault : t.slow_up;
            dn = t.slow_dn == 0 ? kSlowStepDefault : t.slow_dn;
        }
        int64_t sm = blend_1024(w, pre, tgt);
        const int64_t p = pre;
        // A previous ratio of 0 gives no base for a relative step and would divide by zero, so the
        // blend stays uncapped.
        if (p != 0) {
            // A fall from 8000 to 4000 is 500 per mille. With the default 414 it is cut to 8000 -
            // 3234 = 4766.
            if (sm < p && (p - sm) * 1000 / p > dn) sm = p - p * dn / 1024;
            if (sm >= p && (sm - p) * 1000 / p > up) sm = p + p * up / 1024;
        }
        AE_LOG_IF(kLogHdr,
                  "[dbg_hdr_rtsm] deltaEV smooth, rt_sm/pre/tgt:%d/%d/%d, deltaEVx1000:%d, sm_wt:%d, cwr:%d, cwv:%d, "
                  "delta_rt_diff/thd_u/d:%d/%d/%d, slow_rt_sm_by_bv_en/start/end:%d/%d/%d\n",
                  static_cast<int32_t>(sm), pre, tgt, dev, w, in.cwr, in.cwv,
                  static_cast<int32_t>(diff), up, dn, t.slow_en, t.slow_bv[0], t.slow_bv[1]);
        tgt = sm < 0 ? 0u : sm > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sm);
    } else {
        AE_LOG_IF(kLogHdr, "[dbg_hdr_rtsm] deltaEV smooth one step, rt_sm/pre/tgt:%d/%d/%d\n", tgt, pre, tgt);
    }
    // The upper bound first: a tuned bound below the lower one leaves the lower.
    uint32_t c = tgt > smooth_range.max ? smooth_range.max : tgt;
    if (c < smooth_range.min) c = smooth_range.min;
    r[AE_HDR_RATIO_CURRENT] = c;
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rtsm] ratio_cur/pre:%d/%d\n", c, pre);
}

void dbg_hdr_rtsm(ae_algo_data* instance, ae_hdr_range smooth_range) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_hdr_rtsm_in in = {&ae_tuning_group_v7_0(instance)->hdr, s.smooth.delta, s.common.stable.is_stable,
                               s.metering.bv.real_x1000, static_cast<int32_t>(s.nb.target.cwr),
                               static_cast<int32_t>(s.metering.stat.cwv_y), smooth_range};
    hdr_rtsm(in, s.common.hdr_ratio);
}

// Keeps the ratio from wandering while the over-exposure is near its target. It first flags
// whether the ratio sits at an end of its range, then puts the previous ratio back in the current
// word as long as the shares stay in the band. It needs the shares and the smoothed ratio of the
// same frame.
void hdr_rtsm_stb(const ae_hdr_stb_in& in, const ae_hdr_ratio_policy& pol, uint32_t* r, ae_hdr_stb_words& w) {
    const ae_hdr_Param& t = *in.t;
    const ae_hdr_range range = in.range;
    const ae_hdr_range smooth_range = in.smooth;
    uint32_t& reach_bound = *w.reach_bound;
    const uint32_t c = r[AE_HDR_RATIO_CURRENT];
    const uint32_t p = r[AE_HDR_RATIO_PREVIOUS];
    const uint32_t lo = range.min;
    const uint32_t hi = range.max;
    // For v7_0 and a range up to 16000 the close band of the previous ratio starts at 15296 (16000
    // x 979 / 1024). A current ratio at or past the maximum sets the flag alone.
    if ((pol.bound_outside && c >= hi) || (uint64_t{hi} * pol.near_max / 1024 <= p && p <= hi && c >= p)) {
        reach_bound = 1;
    } else if (lo <= p && uint64_t{p} <= uint64_t{lo} * pol.near_min / 1024 && p >= c) {
        reach_bound = 2;
    } else {
        // With bound_outside a current ratio at or below the minimum still counts as the lower
        // end.
        reach_bound = !pol.bound_outside || c > lo ? 0u : 2u;
    }
    if (reach_bound != 0) {
        AE_LOG_IF(kLogHdr, "[check_is_ratio_reach_boundary] reach_bound, pre/cur_ratio:%d/%d, ratio_min/max:%d/%d\n", p,
                  c, lo, hi);
    } else {
        AE_LOG_IF(kLogHdr, "[check_is_ratio_reach_boundary] reach_bound:0, pre/cur_ratio:%d/%d, ratio_min/max:%d/%d\n",
                  p, c, lo, hi);
    }
    const int32_t target = oe1_target(t, in.bv);
    const int32_t oe0_thd = oe0_threshold(t, pol);
    // For a target of 60 and a threshold of 2 this is 58, a floor for both lower widths, so shares
    // from 2 up stay in the band.
    const int32_t widen = target - oe0_thd;  // the band below the target reaches down to the oe0 threshold
    const int32_t in_up = t.stb_in_up;
    const int32_t in_dn = t.stb_in_dn > widen ? t.stb_in_dn : widen;
    const int32_t out_up = t.stb_out_up;
    const int32_t out_dn = t.stb_out_dn > widen ? t.stb_out_dn : widen;
    const bool cur_in = lo <= c && c <= hi;
    const bool pre_in = smooth_range.min <= p && p <= smooth_range.max;
    const int32_t oe0 = in.oe0;
    const int32_t oe1 = in.oe1;
    int32_t& cnt = *w.cnt;
    int32_t& state = *w.state;
    bool in_band = false;
    if (state == 0 || state == 1) {
        // The band to enter the hold and the band to stay in it are tuned separately, which gives
        // the state its hysteresis.
        const int32_t up = state == 0 ? in_up : out_up;
        const int32_t dn = state == 0 ? in_dn : out_dn;
        in_band = oe1 >= target - dn && oe1 <= target + up && oe0 <= oe0_thd;
        if (in_band && cur_in && pre_in) {
            // Replaces the smoothed ratio from the first frame in the band on, also while still
            // counting. The clamp is needed because the previous ratio was checked against the
            // smoothing range only.
            r[AE_HDR_RATIO_CURRENT] = clamp_u32(p, lo, hi);
            if (state == 0) {
                cnt += 1;
                // State 1 follows after stb_frm frames in a row; with 1 or less the first one is
                // enough.
                if (cnt >= t.stb_frm) state = 1;
            }
        } else {
            // A single miss restarts the count, and the smoothed ratio stands for this frame.
            cnt = 0;
            state = 0;
        }
    } else {
        AE_LOG("[dbg_hdr_rtsm_stb] error, UNKNOWN HDR STATE:%d\n", state);
        // An unknown state falls back to unity and is left as it is, together with its count.
        r[AE_HDR_RATIO_CURRENT] = kRatioMin;
    }
    // The order matters: dbg_hdr_rtsm_stb takes the target from index 0 and the oe0 threshold from
    // index 1.
    const int32_t copies[6] = {target, oe0_thd, out_up, out_dn, in_up, in_dn};
    memcpy(w.copies, copies, sizeof copies);
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_rtsm_stb] stb_state:%d, stb_cnt:%d, in_stb_range:%d, cur/pre_in_range:%d/%d, reach_bound:%d, "
              "cur/pre_rt:%d/%d, oe0_thd:%d, oe0_bin_rt:%d, oe1_tgt:%d, oe1_bin_rt:%d, stb_range_out_up/dn:%d/%d, "
              "stb_range_in_up/dn:%d/%d\n",
              state, cnt, in_band ? 1 : 0, cur_in ? 1 : 0, pre_in ? 1 : 0, reach_bound, r[AE_HDR_RATIO_CURRENT], p,
              oe0_thd, oe0, target, oe1, out_up, out_dn, in_up, in_dn);
}

// Hands the step the instance's own state, count and boundary flag by pointer, so the hold carries
// over from frame to frame.
void dbg_hdr_rtsm_stb(ae_algo_data* instance, ae_hdr_range range, ae_hdr_range smooth_range) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_hdr_link& h = s.nb.hdr;
    const ae_hdr_stb_in in = {&ae_tuning_group_v7_0(instance)->hdr, range, smooth_range, s.hdr.vhdr_oe_rto[0],
                              s.hdr.vhdr_oe_rto[1], s.metering.bv.real_x1000};
    ae_hdr_stb_words w = {&h.stb_state, &s.hdr.ratio_stb_cnt, &h.reach_bound, {}};
    hdr_rtsm_stb(in, kHdrRatioPolicyV7_0, s.common.hdr_ratio, w);
    memcpy(h.stb_copies, w.copies, sizeof w.copies);
    s.hdr.oe0_thd = w.copies[1];
    s.hdr.oe1_tgt = w.copies[0];
}

// Sets the frame's ratio and passes it to dbg_hdr_ev_set. In the normal path the words are first
// moved to the new NE, then the range, bin ratio, smoothing and stability steps run in that order,
// each on the words left by the one before. It returns 0 on every path.
int32_t get_hdr_ratio_v7_0(ae_algo_data* instance, uint32_t dcg_mode, ae_exp_setting_info* exp,
                           ae_exp_ratio_info* ratio, const ae_exp_entry* real, const ae_exp_setting_info* prev,
                           const ae_exp_entry* cur, int32_t target_ev, int32_t flicker_ev, uint32_t calc_exp_num) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_hdr_Param& t = ae_tuning_group_v7_0(instance)->hdr;
    ae_v7_0_hdr_link& h = s.nb.hdr;
    uint32_t* r = s.common.hdr_ratio;
    // The maximum comes first in this struct. A tuned value below 1 means no extra limit.
    const ae_hdr_range smooth = {t.rtsm_max < 1 ? kRatioMax : static_cast<uint32_t>(t.rtsm_max), kRatioMin};
    h.iso_recfg_div_rt = div_ratio(t);
    const int32_t mode = s.common.target_mode;
    const uint32_t valid = static_cast<uint32_t>(s.hdr.stg_valid_exp);
    const uint32_t stg_type = static_cast<uint32_t>(s.hdr.stg_type);
    // Both refused modes return before the ratio words, exp or ratio are touched.
    if (mode == 2) {
        AE_LOG("[get_hdr_ratio_v7_0] MVHDR(%d) is not supported\n", mode);
        return 0;
    }
    if (mode == 6) {
        AE_LOG("[get_hdr_ratio_v7_0] 4CELL_MVHDR(%d) is not supported\n", mode);
        return 0;
    }
    // One exposure needs no ratio, so it is set to unity as settled. The range is not computed,
    // and rt_limit keeps its earlier values.
    if (mode == 8 || ((mode == 9 || mode == 10) && valid == 1)) {
        if (mode != 8) AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] stg iso reconfig\n");
        r[AE_HDR_RATIO_TARGET] = r[AE_HDR_RATIO_CURRENT] = kRatioMin;
        h.stb_state = 1;
        dbg_hdr_ev_set(instance, exp, prev, ratio, kRatioMin, mode, valid, stg_type, calc_exp_num, dcg_mode);
    } else {
        // Must come before the range and the smoothing, which compare the words with values for
        // the new NE. Without a previous setting the divisor is 0 and three words stay as they
        // are.
        dbg_hdr_rtsm_recalc_rt(instance, prev ? &prev->entry[AE_EXP_IDX_NE].exp : nullptr, cur, real);
        ae_hdr_range range = get_hdr_ratio_range_v7_0(instance, dcg_mode, cur, target_ev, flicker_ev, calc_exp_num);
        if (s.ctrl.seamless_trig == 1) {
            const uint32_t d = h.iso_recfg_div_rt;
            if (range.min < d) range.min = d;
            // A seamless switch ignores the histogram and heads for the divider ratio, still under
            // the smoothing's step limits. Setting the state to 0 makes the hold qualify again.
            r[AE_HDR_RATIO_TARGET] = d;
            dbg_hdr_rtsm(instance, smooth);
            h.stb_state = 0;
        } else if (t.lock_keep_en != 0 && s.hdr.ae_lock != 0) {
            // The previous word has already been moved to the new NE, so a locked AE keeps the
            // same SE even if the NE changed.
            r[AE_HDR_RATIO_TARGET] = r[AE_HDR_RATIO_CURRENT] = r[AE_HDR_RATIO_PREVIOUS];
            h.stb_state = 1;
        } else {
            // The host's statistics buffer need not be aligned for 32-bit reads.
            uint32_t se_hist[AE_HIST_BINS];
            const uint8_t* aaho = s.links.aaho_stat;
            // The SE window is found by skipping the windows before it, each AE_HIST_BINS words of
            // 4 bytes.
            if (aaho) memcpy(se_hist, aaho + 4u * AE_HIST_BINS * AE_HIST_WIN_SE, sizeof se_hist);
            // This order is needed: the bin step sets the target and the shares, the smoothing
            // turns the target into the current word, and the stability step may replace that with
            // the previous one.
            ae_vhdr_cal_bin_ratio(instance, real, aaho ? se_hist : nullptr, range);
            dbg_hdr_rtsm(instance, smooth);
            dbg_hdr_rtsm_stb(instance, range, smooth);
        }
        dbg_hdr_ev_set(instance, exp, prev, ratio, r[AE_HDR_RATIO_CURRENT], mode, valid, stg_type, calc_exp_num,
                       dcg_mode);
        // The maximum is stored first; after a seamless switch the minimum includes the divider
        // ratio.
        s.hdr.rt_limit[0] = static_cast<int32_t>(range.max);
        s.hdr.rt_limit[1] = static_cast<int32_t>(range.min);
    }
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_rt] HDRMode:%d, calc_exp_num:%d, cur_hdr_ratio:%d, bv_real_bf_ne_stb:%d, "
              "bv_real_1000_tmp_sm:%d evc_lock_ratio_en:%d\n",
              mode, calc_exp_num, r[AE_HDR_RATIO_CURRENT], s.metering.bv.real_x1000, s.metering.bv.sm_x1000,
              t.lock_keep_en);
    return 0;
}
