// The HDR ratio of a staggered-HDR frame: the range by BV, de-flicker and device, the target from
// the SE histogram's over-exposure, temporal smoothing and the stability hold.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ae_ev_comp_v7_0.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_gain_arith.h"
#include "ae_hdr_v7_0.h"
#include "ae_hdr_steps_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_ratio.h"
#include "ae_stat_layout.h"
#include "ae_wide_arith.h"

namespace {

// Works out the NE to short-exposure ratio of one frame and passes it on to be split into
// exposures. Control enters at get_hdr_ratio_v7_0, which bounds the ratio by BV, flicker and
// device, then picks a target from the SE histogram, a seamless switch or an AE lock. The ratio
// words in common.hdr_ratio are shared by the steps and carried between frames, so the order
// matters: the previous result is recalculated first, then smoothed and held, and dbg_hdr_ev_set
// finally replaces it with the ratio really reached. Ratios are x1000.
constexpr uint32_t kLogHdr = 0x200u;
constexpr uint32_t kRatioMin = AE_HDR_RATIO_UNITY;
constexpr uint32_t kRatioMax = 64000u;
// Exposure (ns, the host's 64-bit word) x AFE gain, held at the u64 top rather than wrapped.
uint64_t product(const ae_exp_entry* e) { return e ? ae_sat_mul_u64(e->exp, e->afe) : 0; }

// The weight is in 1/1024 steps: 0 gives a, 1024 gives b, and the 512 rounds to nearest. With w =
// 256, a = 1000 and b = 2000 the sum is 1,280,512, which shifts down to 1250. A weight outside
// 0..1024 extrapolates, so a negative result is held at 0.
uint32_t blend_1024(int64_t w, int64_t a, int64_t b) {  // ((1024 - w) a + w b + 512) >> 10
    // The weight is a tuning word: at the int32 bottom (1024 - w) x ratio passes 64 bits, held.
    const int64_t v = ae_sat_add_i64(ae_sat_add_i64(ae_sat_mul_i64(1024 - w, a), ae_sat_mul_i64(w, b)), 512) >> 10;
    return v < 0 ? 0u : v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

// The flicker uses and states the de-flicker step reads.
struct FlickerUse {
    int32_t als_en;
    int32_t als_state;
    int32_t img_en;
    int32_t img_state;
};

// a - b held to the int32 range (EVs come from the host and the tuning and may sit at its ends).
int32_t ev_diff(int32_t a, int32_t b) {
    // Subtracting in 64 bits avoids signed overflow. The lower end is -INT32_MAX rather than
    // INT32_MIN, so that abs() of the result stays defined.
    const int64_t d = static_cast<int64_t>(a) - b;
    return d < -INT32_MAX ? -INT32_MAX : d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

// Words up to 1000, negative ones included, become unity before the cast to unsigned could turn
// them into huge ratios.
uint32_t div_ratio(const ae_hdr_Param& t) {
    return t.iso_recfg_div_rt < 1001 ? kRatioMin : static_cast<uint32_t>(t.iso_recfg_div_rt);
}

}  // namespace

// v7_0: oe0 threshold 2 per mille by default, ISP gains x4096, reach-bound bands 979 and 1069.
const ae_hdr_ratio_policy kHdrRatioPolicyV7_0 = {2,    4096u, 979u, 1069u, true, "ae_vhdr_cal_bin_ratio",
                                                 "[dbg_hdr_rtsm_recalc_rt] err: divide 0\n"};

int32_t is_mvhdr_mode_v7_0(int32_t target_mode) { return target_mode == 2 || target_mode == 6 ? 1 : 0; }

// Hands over the exposure x gain of the previous NE, the current and the real entry, so that the
// stored ratio can follow a change of NE. A null entry counts as a product of 0. The ratio words
// are passed as the instance's own array.
void dbg_hdr_rtsm_recalc_rt(ae_algo_data* instance, const ae_exp_entry* prev_ne, const ae_exp_entry* cur,
                            const ae_exp_entry* real) {
    hdr_recalc_ratio({product(prev_ne), product(cur), product(real), &kHdrRatioPolicyV7_0},
                     v7_0_state(instance)->common.hdr_ratio);
}

// Narrows the range in three stages: the BV curves, the flicker limits, then what the device can
// reach. It also leaves deflk_range, in_area, deflk_rt, flk_state and vhdr_max_exp in the
// instance, so a call has effects beyond its result.
ae_hdr_range get_hdr_ratio_range_v7_0(ae_algo_data* instance, uint32_t dcg_mode, const ae_exp_entry* cur,
                                      int32_t target_ev, int32_t flicker_ev, uint32_t calc_exp_num) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const config::ae_group_Param* g = ae_tuning_group_v7_0(instance);
    const ae_hdr_Param& t = g->hdr;
    ae_v7_0_hdr_link& h = s.nb.hdr;
    const int32_t bv_sm = s.metering.bv.sm_x1000;
    uint32_t max = hdr_ratio_by_bv(t.max_rt, bv_sm, instance->log2_table);
    uint32_t min = hdr_ratio_by_bv(t.min_rt, bv_sm, instance->log2_table);

    const int32_t cur_ev = s.common.evc.cur.ev_ext;
    const int32_t real_ev = s.common.evc.real.ev_ext;
    // Once AE is stable the distance to the flicker EV is measured from the real EV, so target_ev
    // no longer moves it.
    const int32_t tgt_ev = s.common.stable.is_stable ? real_ev : target_ev;
    const int32_t lut_ev = ev_diff(tgt_ev, flicker_ev);
    AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] v1.1 flick_ev:%d, cur_ev:%d, real_ev:%d, tgt_ev:%d, lut_ev:%d\n", flicker_ev,
              cur_ev, real_ev, tgt_ev, lut_ev);
    const ae_device_info* dev = s.links.device;
    // Cleared before the branch, so that a frame without de-flicker does not keep the areas of the
    // frame before.
    h.deflk_range = 0;
    h.in_area = 0;
    s.hdr.flk_state = 0;
    if (t.deflk_en == 0 || !dev) {
        h.deflk_rt[0] = h.deflk_rt[1] = max;
        AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] deflk_se:%d, rt_range:%d/%d\n", t.deflk_en, max, min);
    } else {
        const int32_t x1 = t.flk_ramp_x[0];
        const int32_t x2 = t.flk_ramp_x[1];
        // 1 means at or below the flicker EV, 2 less than x1 above it, 0 further away. With x1 =
        // 1000, a lut_ev of -200 gives 1, 400 gives 2 and 1500 gives 0.
        h.deflk_range = lut_ev <= 0 ? 1u : lut_ev < x1 ? 2u : 0u;
        int32_t blended = tgt_ev;
        int32_t ne_flk2tgt = lut_ev;
        // Prediction places the EV between the current and the target one. The weight follows the
        // distance from real to target EV: a rate of 0 stays at cur_ev, 1024 goes all the way to
        // target_ev.
        if (t.pred_en != 0) {
            const int32_t rate = interpo_one_seg_lin(t.pred_x[0], t.pred_x[1], t.pred_rate[0], t.pred_rate[1],
                                                     abs(ev_diff(target_ev, real_ev)));
            blended = static_cast<int32_t>(blend_1024(rate, cur_ev, target_ev));
            ne_flk2tgt = ev_diff(blended, flicker_ev);
        }
        h.in_area = ne_flk2tgt > 0 && ne_flk2tgt < x1 ? 3u : 0u;
        const ae_pline_info& pl = s.flow.body.pline;
        // The EV is brought inside the program line's own ends before the exposure is looked up
        // there.
        int32_t ev = blended;
        if (ev < pl.ev_min) ev = pl.ev_min;
        if (ev > pl.ev_max) ev = pl.ev_max;
        ae_exp_entry pred = cur ? *cur : ae_exp_entry{};
        get_exp_setting_v7_0(&pred, &pl, dev, s.links.gains, ev, s.flow.inputs.flicker_hz, s.flow.inputs.iris);
        const FlickerUse flk = {t.als_flk_en, s.nb.target.own.flk.als_flk_state,
                                          g->flowft.img_flk_en, s.nb.target.own.flk.img_flk_state};
        // Flicker counts as present when an enabled detector reports state 1, and also when both
        // detectors are disabled. One enabled detector in another state, with the other off, is
        // enough to make this false.
        const bool env_flk = (flk.als_en != 0 && flk.als_state == 1) || (flk.img_en != 0 && flk.img_state == 1) ||
                             (flk.als_en == 0 && flk.img_en == 0);
        const uint32_t old_max = max;
        const uint32_t old_min = min;
        uint32_t new_max = max;
        uint32_t new_min = min;
        const int32_t release = t.release_rt;
        const uint32_t hz = s.flow.inputs.flicker_hz;
        if (ne_flk2tgt < 0) {
            // At 50 Hz the half period is 10,000,000 ns. Without a flicker frequency it is 1,
            // which keeps the division below defined.
            const uint64_t half = hz == 0 ? 1 : 1000000000ull / (2ull * hz);
            const uint64_t div = half * dev->min_gain;
            // The largest ratio at which the shorter exposure still lasts a flicker half period at
            // minimum gain. A predicted 20 ms at minimum gain and 50 Hz gives 20 / 10 x 1000 =
            // 2000.
            const uint64_t d64 = ae_mul_div_u64(product(&pred), 1000, div);
            const uint32_t d = d64 > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(d64);
            if (env_flk) {
                // Area 2 is recorded only when the flicker cap really lowers the maximum.
                if (new_max > d) {
                    new_max = d;
                    h.in_area = 2;
                }
            } else {
                // Without flicker the cap is loosened: release_rt 0 keeps d, 1024 returns to the
                // BV maximum.
                new_max = blend_1024(release, d, new_max);
            }
            const uint64_t pp = product(&pred);
            if (pp == 0) {
                AE_LOG("[dbg_hdr_rtsm_recalc_rt] err: divide 0\n");
            } else {
                // The cap was found for the predicted NE, while the ratio applies to the current
                // one. Scaling by current over predicted product keeps the shorter exposure in
                // place: a cap of 2000 becomes 4000 when the current NE is twice the predicted.
                // With a zero prediction the cap stays unscaled.
                const uint64_t v = ae_mul_div_u64(new_max, product(cur), pp);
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
            // The limits move on a log scale from 1000 at x2 to their BV values at x1, so the
            // range opens gradually as the EV leaves the flicker point.
            if (t.flk_ramp_en != 0) {
                new_max = interpo_one_seg_lin2log(x2, x1, 1000, static_cast<int32_t>(max), ne_flk2tgt, lt);
                new_min = interpo_one_seg_lin2log(x2, x1, 1000, static_cast<int32_t>(min), ne_flk2tgt, lt);
            } else if (raise != 0) {
                // Both ends of the segment are 1000, so minimum and maximum meet there and the BV
                // range has no say.
                new_max = new_min = interpo_one_seg_lin2log(x2, x1, 1000, 1000, ne_flk2tgt, lt);
            } else {
                // This default ramp has fixed ends, 0 and 1000, and reads lut_ev, so the EV
                // prediction does not influence it.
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
        // Slot 0 keeps the flicker maximum before the merge, slot 1 the maximum after it.
        h.deflk_rt[0] = new_max;
        // Only the BV maximum goes into the merge; the BV minimum lives on just through new_min.
        const ae_hdr_range merged = hdr_deflicker_merge(old_max, new_max, new_min);
        max = merged.max;
        min = merged.min;
        h.deflk_rt[1] = max;
        // The trigger is reported only under flicker: 2 when the cap was hit, 3 inside the ramp,
        // otherwise 0.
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
    // Unity on both sides is the fallback without a device, a current exposure or two or three
    // exposures to compute. The range then closes on its minimum: 1500 to 8000 becomes 1500 to
    // 1500.
    uint32_t dev_max = kRatioMin;
    if (dev && cur && (calc_exp_num == 2 || calc_exp_num == 3)) {
        const ae_hdr_split_in in = hdr_frame_split_in_v7_0(instance, cur->exp, s.common.target_mode,
                                                           static_cast<uint32_t>(s.hdr.stg_type), calc_exp_num, dcg_mode);
        int64_t me = 0, se = 0;
        vhdr_get_me_se_max_exp_v7_0(in, static_cast<int64_t>(cur->exp), &me, &se);
        // The ratio runs from NE to the shortest computed exposure, which is SE with three
        // exposures and ME with two.
        const int which = calc_exp_num == 3 ? AE_STG_DCG_SE : AE_STG_DCG_ME;
        const uint32_t g_ne = s.ctrl.stg_hdr.dcg_gain[AE_STG_DCG_NE];
        const uint32_t g_o = s.ctrl.stg_hdr.dcg_gain[which];
        const uint64_t longest = static_cast<uint64_t>(calc_exp_num == 3 ? se : me);
        // The smallest ratio comes from the longest short exposure at maximum gain, the largest
        // from the shortest time at minimum gain.
        dev_min = cal_rto_from_exp_afe_v7_0(cur->exp, cur->afe, g_ne, longest, dev->max_gain, g_o);
        dev_max = cal_rto_from_exp_afe_v7_0(cur->exp, cur->afe, g_ne, dev->min_time_ns, dev->min_gain, g_o);
        s.hdr.vhdr_max_exp[0] = static_cast<uint32_t>(me);
        s.hdr.vhdr_max_exp[1] = static_cast<uint32_t>(se);
        s.hdr.vhdr_max_exp[2] = static_cast<uint32_t>(in.max_total_ns);
    }
    ae_hdr_range out;
    out.min = min > dev_min ? min : dev_min;
    const uint32_t capped = max < dev_max ? max : dev_max;
    // The minimum wins a conflict, so max is never below min. For a BV range of 1000 to 8000 and a
    // device range of 9000 to 16000, both ends become 9000.
    out.max = capped > out.min ? capped : out.min;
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

// Derives the ratio from the SE histogram within the range. se_hist may be null when there are no
// statistics, and a null real entry gives an ISP gain of 0.
void ae_vhdr_cal_bin_ratio(ae_algo_data* instance, const ae_exp_entry* real, const uint32_t* se_hist, ae_hdr_range range) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_hdr_bin_in in = {&kHdrRatioPolicyV7_0, se_hist, AE_HIST_BINS, real ? real->isp : 0u,
                              s.metering.bv.real_x1000, range};
    const ae_hdr_bin_out out = hdr_bin_ratio(in, s.common.hdr_ratio, ae_tuning_group_v7_0(instance)->hdr);
    // dbg_hdr_rtsm_stb reads the first two of these later in the same frame, so this step has to
    // run before it.
    for (int i = 0; i < 3; ++i) s.hdr.vhdr_oe_rto[i] = out.oe[i];
}

// Smooths the ratio words over time. The bounds are the wide tuning ones from get_hdr_ratio_v7_0,
// not the range of this frame.
void dbg_hdr_rtsm(ae_algo_data* instance, ae_hdr_range smooth_range) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_hdr_rtsm_in in = {s.smooth.delta, s.common.stable.is_stable, s.metering.bv.real_x1000,
                               static_cast<int32_t>(s.nb.target.cwr), static_cast<int32_t>(s.metering.stat.cwv_y),
                               smooth_range};
    hdr_rtsm(in, s.common.hdr_ratio, ae_tuning_group_v7_0(instance)->hdr);
}

void dbg_hdr_rtsm_stb(ae_algo_data* instance, ae_hdr_range range, ae_hdr_range smooth_range) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_hdr_link& h = s.nb.hdr;
    const ae_hdr_stb_in in = {&kHdrRatioPolicyV7_0, range, smooth_range, s.hdr.vhdr_oe_rto[0], s.hdr.vhdr_oe_rto[1],
                              s.metering.bv.real_x1000};
    // The state, the counter and the bound are pointers into the instance, so the hold carries
    // over from frame to frame.
    ae_hdr_stb_words w = {s.common.hdr_ratio, &h.stb_state, &s.hdr.ratio_stb_cnt, &h.reach_bound};
    const ae_hdr_stb_out out = hdr_rtsm_stb(in, w, ae_tuning_group_v7_0(instance)->hdr);
    memcpy(h.stb_copies, out.copies, sizeof out.copies);
    // The indices cross over: copy 1 is the oe0 threshold, copy 0 the oe1 target.
    s.hdr.oe0_thd = out.copies[1];
    s.hdr.oe1_tgt = out.copies[0];
}

// Results come back through exp, ratio and the instance's ratio words. The return value is 0 on
// each path, including the refused modes, which leave exp and ratio untouched.
int32_t get_hdr_ratio_v7_0(ae_algo_data* instance, uint32_t dcg_mode, ae_exp_setting_info* exp,
                           ae_exp_ratio_info* ratio, const ae_exp_entry* real, const ae_exp_setting_info* prev,
                           const ae_exp_entry* cur, int32_t target_ev, int32_t flicker_ev, uint32_t calc_exp_num) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_hdr_Param& t = ae_tuning_group_v7_0(instance)->hdr;
    ae_v7_0_hdr_link& h = s.nb.hdr;
    uint32_t* r = s.common.hdr_ratio;
    // A tuned maximum below 1 means no limit of its own, and the general 64000 applies.
    const ae_hdr_range smooth = {t.rtsm_max < 1 ? kRatioMax : static_cast<uint32_t>(t.rtsm_max), kRatioMin};
    h.iso_recfg_div_rt = div_ratio(t);
    const int32_t mode = s.common.target_mode;
    const uint32_t valid = static_cast<uint32_t>(s.hdr.stg_valid_exp);
    const uint32_t stg_type = static_cast<uint32_t>(s.hdr.stg_type);
    if (mode == 2) {
        AE_LOG("[get_hdr_ratio_v7_0] MVHDR(%d) is not supported\n", mode);
        return 0;
    }
    if (mode == 6) {
        AE_LOG("[get_hdr_ratio_v7_0] 4CELL_MVHDR(%d) is not supported\n", mode);
        return 0;
    }
    // With a single exposure there is nothing to spread, so the ratio is unity and the histogram,
    // smoothing and hold are skipped. The split still runs, to fill the entries and the ratio
    // record.
    if (mode == 8 || ((mode == 9 || mode == 10) && valid == 1)) {
        if (mode != 8) AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] stg iso reconfig\n");
        r[AE_HDR_RATIO_TARGET] = r[AE_HDR_RATIO_CURRENT] = kRatioMin;
        h.stb_state = 1;
        dbg_hdr_ev_set(instance, exp, prev, ratio, kRatioMin, mode, valid, stg_type, calc_exp_num, dcg_mode);
    } else {
        // Has to come before the branches below, because they smooth, hold or copy the ratio words
        // it works on.
        dbg_hdr_rtsm_recalc_rt(instance, prev ? &prev->entry[AE_EXP_IDX_NE].exp : nullptr, cur, real);
        ae_hdr_range range = get_hdr_ratio_range_v7_0(instance, dcg_mode, cur, target_ev, flicker_ev, calc_exp_num);
        // A seamless switch takes the tuned divider as its target and skips the histogram. Raising
        // range.min here only affects the recorded limits: with a divider of 4000, a minimum of
        // 1500 is recorded as 4000.
        if (s.ctrl.seamless_trig == 1) {
            const uint32_t d = h.iso_recfg_div_rt;
            if (range.min < d) range.min = d;
            r[AE_HDR_RATIO_TARGET] = d;
            dbg_hdr_rtsm(instance, smooth);
            h.stb_state = 0;
        } else if (t.lock_keep_en != 0 && s.hdr.ae_lock != 0) {
            // Under an AE lock the ratio asked of the split before is asked again, so the scene
            // cannot move it.
            r[AE_HDR_RATIO_TARGET] = r[AE_HDR_RATIO_CURRENT] = r[AE_HDR_RATIO_PREVIOUS];
            h.stb_state = 1;
        } else {
            // The host's statistics buffer need not be aligned for 32-bit reads.
            uint32_t se_hist[AE_HIST_BINS];
            const uint8_t* aaho = s.links.aaho_stat;
            // The histograms lie one after another as 32-bit words, which gives the byte offset of
            // the SE window. Without a buffer the local copy stays unset, and null is passed
            // instead.
            if (aaho) memcpy(se_hist, aaho + 4u * AE_HIST_BINS * AE_HIST_WIN_SE, sizeof se_hist);
            ae_vhdr_cal_bin_ratio(instance, real, aaho ? se_hist : nullptr, range);
            dbg_hdr_rtsm(instance, smooth);
            dbg_hdr_rtsm_stb(instance, range, smooth);
        }
        // The ratio passed in is the wished one. On return CURRENT holds what the quantised
        // exposures reach, and the log below prints that value.
        dbg_hdr_ev_set(instance, exp, prev, ratio, r[AE_HDR_RATIO_CURRENT], mode, valid, stg_type, calc_exp_num,
                       dcg_mode);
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
