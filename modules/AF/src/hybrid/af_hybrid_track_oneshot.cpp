// The one-shot step of a hybrid move: where the lens goes next toward the frame's target, and
// whether the move is done, converged for a fine search, or has to give up (low confidence, a lost
// source, a stable timeout, hunting).
#include "af_hybrid.h"
#include "af_hybrid_track_steps.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// The frame's target after the changes a scene asks for: the weighted history target of a centre
// source without list B (1), the far position of a flat-sky touch (2) or a far CAF scene (3), and
// the clamp to [far, mac] (4, HB flag bit 1). `*change` the last change made (0 none).
void frameTarget(const af_Hybrid_Data* d, int32_t* target, int32_t* conf, int32_t* change) {
    const af_HybridTrackInput& in = d->track_in;
    const af_HybridTrackState& st = d->track;
    const int32_t weak = Hybrid_TrackThr(d).weak_in_use;
    *target = st.multi.target;
    *conf = st.multi.confidence;
    *change = 0;
    if (in.roi_kind == 4 && (st.source_id == 0 || st.source_id == kPdSourceA)) {
        *target = st.weighted_target;
        *change = 1;
    }
    const bool far_touch = in.roi_kind == 1 && in.ap_target && in.flat_sky;
    const bool far_caf = in.roi_kind == 4 && in.caf_far[0] && in.caf_far[1];
    if (far_touch || far_caf) {
        *target = in.far_pos;
        const int32_t floor = af_ClampI32(af_SatI32(static_cast<int64_t>(weak) + 1), INT32_MIN, 100);
        *conf = af_ClampI32(*conf < floor ? floor : *conf, INT32_MIN, 100);
        *change = far_touch ? 2 : 3;
    }
    if (Hybrid_TrackHb(d).flags & 2) {
        *target = af_ClampI32(*target, in.far_pos, in.mac);
        *change = 4;
    }
}

// The confidence c on [PD weak, PD strong] onto a count of frames [lo, hi].
int32_t delayFrames(const af_Hybrid_Data* d, int32_t c, int32_t lo, int32_t hi) {
    const af_PdThresholdSet& pd = d->param.pd_set;
    return af_Interpolate(af_ClampI32(c, pd.weak_in_use, pd.strong_in_use), pd.weak_in_use, pd.strong_in_use, lo, hi);
}

// A count of frames a fresh list holds a converged, confident target: 0 when it does not.
void holdCount(int32_t* count, bool holds, int32_t age) {
    if (!holds) {
        *count = 0;
    } else if (age == 0) {
        Hybrid_Count(count);
    }
}

}  // namespace

int32_t OneShot(af_Hybrid_Data* data) {
    if (!data) return kTrackLowConf;
    const af_HybridTrackInput& in = data->track_in;
    af_HybridTrackState& st = data->track;
    const af_hb_View& hb = Hybrid_TrackHb(data);
    const af_PdThresholdSet& t = Hybrid_TrackThr(data);
    const int32_t p = in.lens_pos, comp = in.lens_comp, weak = t.weak_in_use;
    // The target, the table steps, the position and FV history.
    int32_t target, conf, change;
    frameTarget(data, &target, &conf, &change);
    int32_t tbl_cur = 0, tbl_tar = 0;
    const int32_t step_cur = Hybrid_TableStep(data, p, comp, &tbl_cur);
    const int32_t step_tar = Hybrid_TableStep(data, target, comp, &tbl_tar);
    const int32_t h = af_ClampI32(st.hist_index, 0, kHybridTrackHistory - 1);
    st.hist_pos[h] = p;
    st.hist_fv[h] = in.fv;
    // A weak target is replaced by the last confident one, kept relative to the compensation.
    if (conf < weak) {
        Hybrid_Count(&st.low_conf_count);
        target = af_SatI32(static_cast<int64_t>(st.conf_offset) + comp);
    } else {
        st.conf_offset = af_SatI32(static_cast<int64_t>(target) - comp);
        st.low_conf_count = hb.flags & 1 ? 0 : st.low_conf_count - 1;
    }
    st.low_conf_count = af_ClampI32(st.low_conf_count, 0, af_SatI32(static_cast<int64_t>(hb.mov_low_conf_count) + 1));
    // The step plan and the next position.
    af_HybridStepPlan plan = {};
    Hybrid_StepPlan(data, target, conf, step_cur, step_tar, &plan);
    if (st.source_timeout) plan.speed = 0;
    const int64_t dist = af_AbsDiffI64(p, target);
    const int64_t sd = static_cast<int64_t>(plan.speed) * plan.distance;
    int64_t step = sd < -99 ? 0 : sd / 100;
    if (step > dist) step = dist;
    int32_t next = af_ClampBetween(static_cast<int64_t>(p) + plan.direction * step, in.inf, in.mac);
    // The fine-search check and the convergence threshold.
    int32_t abnormal_ok = 1;
    const int32_t r = Hybrid_FineSearchCheck(data, conf, &abnormal_ok);
    st.one_shot_result = r;
    const bool need_fs = r == 101 && in.fs_veto == 0;
    const int32_t f = Hybrid_ConvThreshold(data, conf, need_fs ? 1 : 0);
    // Stability by ROI kind, convergence now and after this step.
    bool stb1, stb0;
    switch (in.roi_kind) {
        case 1: stb1 = in.stb[5]; stb0 = in.stb[2]; break;
        case 3: stb1 = stb0 = in.stb[4]; break;
        case 2: stb1 = stb0 = in.stb[7]; break;
        default: stb1 = in.stb[0]; stb0 = in.stb[2]; break;
    }
    const bool conv = dist < f;
    const bool next_conv = af_AbsDiffI64(target, next) < f;
    const bool confident = conf >= weak;
    // List B's result must hold still for a confidence-dependent number of frames.
    const af_pd_View& pd = Hybrid_TrackPd(data);
    int32_t src2_need = 0;
    bool ok2 = true;
    if (pd.source2_delay[0] > 0 && pd.source2_delay[1] > 0) {
        src2_need = delayFrames(data, conf, pd.source2_delay[0], pd.source2_delay[1]);
        holdCount(&st.source2_count, conv && confident, st.age_b);
        if (Hybrid_IsSourceB(st.source_id)) ok2 = st.source2_count >= src2_need;
    }
    // List A's result likewise, and longer at high ISO: one frame more per halving of ISO down
    // to the first statistics ISO (a first ISO below 1 counts as 1, so the halving ends).
    bool ok_iso = false, ok0 = true;
    int32_t halvings = 0, src0_need = 0;
    if (hb.source2_iso_limit > 0 && hb.source2_iso_limit < in.iso) {
        const int64_t first = in.stat_iso_first < 1 ? 1 : in.stat_iso_first;
        for (int64_t v = in.iso; v / 2 >= first; v /= 2) ++halvings;
        ++halvings;
        holdCount(&st.iso_count, conv && confident, st.age_a);
        ok_iso = st.iso_count > halvings;
    }
    if (hb.source0_delay[0] > 0 && hb.source0_delay[1] > 0) {
        src0_need = delayFrames(data, conf, hb.source0_delay[0], hb.source0_delay[1]);
        holdCount(&st.source0_count, conv && confident, st.age_a);
        if (st.source_id == kPdSourceA) ok0 = st.source0_count >= src0_need || ok_iso;
    }
    const bool steady = ok2 && !st.dyn_pending;
    // A fine search may start; the low-confidence frames reached their limit.
    const bool can_fs = next_conv && confident && stb1 && ok0 && steady;
    const bool lc_limit = st.low_conf_count >= hb.mov_low_conf_count;
    // The history spreads against the variance limits.
    const int32_t v = t.tracking_var;
    const int32_t lim = in.flash ? hb.flash_var : (in.var_override_on && in.var_override > 0 ? in.var_override : v);
    const int64_t g2 = 2 * static_cast<int64_t>(v), glo = lim, ghi = 2 * static_cast<int64_t>(lim);
    const int64_t lim_short = g2 < glo ? glo : (g2 > ghi ? ghi : g2);
    const bool long_ok = st.spread_n >= 0 && st.spread_n < lim;
    const bool short_ok = st.spread_half >= 0 && st.spread_half < lim_short;
    // Done by tracking (converged and steady over n frames) or by a short one-shot.
    bool can_trk = false, can_one = false;
    if (conv) {
        can_trk = long_ok && stb1 && st.frame_counter >= st.conv_count && confident && steady;
        can_one = in.one_shot_enable && short_ok && in.stb[1] && confident && steady;
    }
    AF_LOG("OneShot: Can(%d)Flag(%d)Conv(%d)Stb(%d)Var(%d)Source2(%d)\n", can_one ? 1 : 0, in.one_shot_enable,
           conv ? 1 : 0, in.stb[1], short_ok ? 1 : 0, ok2 ? 1 : 0);
    // The move code of a converged lens (and of a fine search's approach).
    int32_t code = plan.mode;
    const int64_t since_move = static_cast<int64_t>(in.frame_number) - st.last_move_frame;
    if (conv) {
        const int32_t dir = p < target ? 1 : -1;
        int32_t speed;
        if (need_fs) {
            code = 205, speed = 0;
        } else if (long_ok) {
            code = 201, speed = 100;
        } else if (can_one) {
            code = 207, speed = 100;
        } else if (in.fs_veto) {
            code = 206, speed = 100;
        } else if (in.pl_flag && dir > 0 && since_move > 1) {
            code = 211, speed = 100;
        } else if (short_ok && since_move > 1) {
            code = 202, speed = 75;
        } else if (since_move <= 1) {
            code = 204, speed = 0;
        } else {
            code = 203, speed = 50;
        }
        if (code != 204 && code != 205) st.last_move_frame = in.frame_number;
        const int64_t s = speed * dist / 100;
        next = af_ClampBetween(static_cast<int64_t>(p) + dir * (s < dist ? s : dist), in.inf, in.mac);
    } else if (need_fs) {
        // On the way to a fine search the lens stops just inside the threshold, short of the target.
        const int64_t before = next;
        const int64_t edge = target > p ? static_cast<int64_t>(target) - f + 2 : static_cast<int64_t>(target) + f - 2;
        const int64_t lo = target > p ? p : edge, hi = target > p ? edge : p;
        next = static_cast<int32_t>(next < lo ? lo : (next > hi ? hi : next));
        if (next != before) code = 220;
    }
    // Frames the lens has sat converged on a steady scene.
    if (conv && in.stb[3]) {
        Hybrid_Count(&st.wait_stable_count);
    } else {
        st.wait_stable_count = 0;
    }
    // A weak target holds the lens.
    if (!confident && ((in.roi_kind >= 1 && in.roi_kind <= 3) || (in.roi_kind == 4 && st.low_conf_count > 2))) {
        next = p;
        code = 210;
    }
    // Hunting; the history advances.
    const int32_t hunting = Hybrid_MoveHunt(data, target, conf);
    st.hist_index = (h + 1) % kHybridTrackHistory;
    // 21.
    AF_LOG("HBTrackM3_%d stb(%d %d %d) conv(%d %d) var(%d %d) varValue(%d %d) varThd(%d %d) ", st.frame_counter,
           stb0 ? 1 : 0, stb1 ? 1 : 0, in.stb[3], conv ? 1 : 0, next_conv ? 1 : 0, long_ok ? 1 : 0, short_ok ? 1 : 0,
           st.spread_n, st.spread_half, lim, af_SatI32(lim_short));
    AF_LOG("dyMS(%d) canFs(%d) needFs(%d) canTrk(%d) canCAF(%d,%d) canOneShot(%d) waitStbCnt(%d) ", st.dyn_pending,
           can_fs ? 1 : 0, need_fs ? 1 : 0, can_trk ? 1 : 0, lc_limit ? 1 : 0, st.source_timeout, can_one ? 1 : 0,
           st.wait_stable_count);
    AF_LOG("lc %d(%d,%d) source2 %d(%d) source1 %d(%d) source0 %d(%d)\n", st.low_conf_count, hb.mov_low_conf_count,
           st.conf_offset, st.source2_count, src2_need, st.iso_count, halvings, st.source0_count, src0_need);
    AF_LOG("HBTrackM3_%d mode(%d) [%d -> %d] ", st.frame_counter, code, p, next);
    AF_LOG("step %d = Dir %d x Size %d x Speed %d. ", static_cast<int32_t>(step), plan.direction, plan.distance,
           plan.speed);
    AF_LOG("thr %d tbl sz (%d,%d)(cur,tar). last mov %d, tarChg %d, isFlash %d\n", f, step_cur, step_tar,
           st.last_move_frame, change, in.flash);
    // The move state; the first that holds wins.
    int32_t state = kTrackKeepMoving;
    const int32_t n = st.frame_counter;
    if (stb0 && st.source_timeout) {
        state = kTrackSourceTimeout;
        AF_LOG("HBTrackM2_%d [mov_sour] source invalid timeout and stable. do CAF\n", n);
    } else if (can_trk && !need_fs) {
        state = kTrackDone;
        AF_LOG("HBTrackM2_%d [trk_done] tracking done.\n", n);
    } else if (can_one && !need_fs) {
        state = kTrackDone;
        AF_LOG("HBTrackM2_%d [trk_done] [one shot] short tracking done.\n", n);
    } else if (stb0 && lc_limit) {
        state = kTrackLowConf;
        AF_LOG("HBTrackM2_%d [mov_lc__] low conf (%d >= %d)\n", n, st.low_conf_count, hb.mov_low_conf_count);
    } else if (can_fs && need_fs) {
        state = kTrackStepConverged;
        AF_LOG("HBTrackM2_%d [mov_done] step converge (%d < %d) \n", n, af_SatI32(af_AbsDiffI64(target, next)), f);
    } else if (hunting) {
        state = kTrackHunting;
        AF_LOG("HBTrackM2_%d [mov_hunt] timeout\n", n);
    } else if (hb.mov_stable_timeout > 0 && hb.mov_stable_timeout < st.wait_stable_count) {
        state = kTrackStableTimeout;
        AF_LOG("HBTrackM2_%d [mov_to__] timeout (%d > %d)\n", n, st.wait_stable_count, hb.mov_stable_timeout);
    }
    // 23.
    data->track_out.conv_thr = f;
    data->track_out.abort = !abnormal_ok || hunting ? 1 : 0;
    data->track_out.can_fs = can_fs ? 1 : 0;
    st.one_shot = af_HybridSourceResult{target, st.multi.value, conf, st.multi.source};
    st.next_pos = next;
    return state;
}
