// The parts of a one-shot step that each answer one question: how the lens steps toward the
// target (the step plan of the move mode), whether a fine search must follow, how close counts as
// converged, and whether the lens is hunting.
#include "af_hybrid.h"
#include "af_hybrid_track_steps.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// x limited to [lo, hi] (lo when hi < lo) and interpolated from (lo, y0) to (hi, y1).
int32_t ramp(int64_t x, int32_t lo, int32_t hi, int32_t y0, int32_t y1) {
    // Saturating before the clamp keeps a 64-bit distance beyond the int32 range at the hi end
    // instead of wrapping.
    return af_Interpolate(af_ClampI32(af_SatI32(x), lo, hi), lo, hi, y0, y1);
}

}  // namespace

// Works out speed (percent), distance and direction. OneShot moves the lens by speed * distance /
// 100 and caps that at the distance left, so modes planning with a table step cannot overshoot.
// Call it once per frame, as each call advances move_frames.
void Hybrid_StepPlan(af_Hybrid_Data* data, int32_t target, int32_t conf, int32_t step_cur, int32_t step_tar,
                     af_HybridStepPlan* out) {
    if (!data || !out) return;
    const af_HybridTrackInput& in = data->track_in;
    af_HybridTrackState& st = data->track;
    const af_PdThresholdSet& t = Hybrid_TrackThr(data);
    const int64_t p = in.lens_pos;
    const bool to_mac = p < target;
    int64_t speed = in.taf_flag ? (to_mac ? t.taf_move_speed_mac : t.taf_move_speed_inf)
                                : (to_mac ? t.move_speed_mac : t.move_speed_inf);
    // A target at or above the tracking confidence takes mode 101. Below it, the set names a mode
    // for each direction.
    const int32_t mode = conf < t.tracking_conf ? (to_mac ? t.mode_mac : t.mode_inf) : 101;
    const int32_t ext = to_mac ? t.ext_mac : t.ext_inf;
    const int64_t d = af_AbsDiffI64(target, p);
    const int64_t span = af_AbsDiffI64(in.mac, in.inf);
    int64_t distance = d;
    switch (mode) {
        // The whole distance at the set's speed gives a shrinking approach: 200 away at speed 50
        // moves 100, then 50.
        case 1:
            break;
        case 2:
            distance = step_cur;
            break;
        case 3:
        case 4:
            // The AE target difference slows the lens while the exposure settles (not in touch AF).
            if (!in.taf_flag && in.speed_divisor != 0) speed /= llabs(static_cast<int64_t>(in.speed_divisor));
            // The zero test above guards the division, and the sign of the difference is dropped:
            // speed 80 with -4 gives 20. A difference larger than the speed gives 0, which plans
            // no movement.
            if (mode == 4) distance = step_cur;
            break;
        case 5: {
            // The target moves toward the lens by a share of its table step, never past the lens.
            const int64_t pull = static_cast<int64_t>(ext) * step_tar / 100;
            // With the lens at 100, target 300, ext 50 and step_tar 40, the pull is 20 and the
            // distance becomes 180.
            const int64_t moved = to_mac ? target - pull : target + pull;
            const int64_t nt = to_mac ? (moved < p ? p : moved) : (moved > p ? p : moved);
            // Confidence at or above the set's speed replaces it, capped at 100.
            if (conf >= speed) speed = conf < 100 ? conf : 100;
            distance = af_AbsDiffI64(nt, p);
            break;
        }
        case 6: {
            // The speed counts frames: the distance is split over the frames left of the move.
            const int64_t k = speed - st.move_frames;
            if (k > 0) {
                // Speed 5, 2 frames done and 90 to go: 3 frames remain, so this one moves 30. With
                // 60 left, the next divides by 2 and moves 30 again.
                distance = d / af_ClampI64(k, 1, speed);
                speed = 100;
            } else {
                // The frames are used up, so each further frame covers a quarter of what is left.
                speed = 25;
            }
            break;
        }
        case 7:
        case 8:
            if (in.ext_speed_switch == 0) speed = ext;
            if (mode == 8) distance = step_cur;
            break;
        case 9: {
            // Here ext2_mac and ext2_inf are the near and far ends of a distance ramp, in percent
            // of the span, whatever the direction. At lo the speed is ext, at hi the set's speed.
            const int32_t lo = af_SatI32(static_cast<int64_t>(t.ext2_mac) * span / 100);
            const int32_t hi = af_SatI32(static_cast<int64_t>(t.ext2_inf) * span / 100);
            const int64_t r = ramp(d, lo, hi, ext, af_SatI32(speed));
            // conf_w is the percent weight of the confidence: conf_w 30, conf 90 and r 50 give
            // (2700 + 3500) / 100 = 62.
            speed = af_ClampI64(
                (static_cast<int64_t>(t.conf_w) * conf + (100 - static_cast<int64_t>(t.conf_w)) * r) / 100, 0, 100);
            break;
        }
        case 101: {
            speed = 100;
            const int64_t track = static_cast<int64_t>(t.track_speed) * span / 100;
            // A confident target is followed in full up to a cap per frame: track_speed 5 on a
            // span of 1000 allows 50.
            distance = track < d ? track : d;
            break;
        }
        default:
            distance = step_cur;
            break;
    }
    out->mode = mode;
    out->speed = af_SatI32(speed);
    out->distance = af_SatI32(distance);
    out->direction = to_mac ? 1 : -1;
    // Counted after the plan, so the first frame of a mode 6 move still divides by the full frame
    // count.
    Hybrid_Count(&st.move_frames);
}

// Returns 102 when a fine search can be skipped, else 101. OneShot stores the result in
// one_shot_result, which the next call reads for its hysteresis; the 104 set by
// Hybrid_ResetTracking keeps the first frame of a move free of it.
int32_t Hybrid_FineSearchCheck(af_Hybrid_Data* data, int32_t conf, int32_t* abnormal_ok) {
    if (!data) return 101;
    const af_HybridTrackInput& in = data->track_in;
    const af_HybridTrackState& st = data->track;
    const af_hb_View& hb = Hybrid_TrackHb(data);
    const af_PdThresholdSet& t = Hybrid_TrackThr(data);
    const int64_t p = in.lens_pos;
    // The confidence that makes a fine search needless rises with ISO toward 100 (101: never).
    int32_t need = t.strong_in_use;
    if (hb.no_fs_iso[0] > 0 && hb.no_fs_iso[1] > 0) {
        // With strong 80 and an ISO range of 100 to 500, ISO 300 asks for 90. The test below is
        // strict, so confidence must exceed this value.
        need = af_ClampI32(af_Interpolate(in.iso, hb.no_fs_iso[0], hb.no_fs_iso[1], t.strong_in_use, 100),
                           t.strong_in_use, 101);
    }
    int32_t sat_limit = hb.no_fs_sat;
    if (st.one_shot_result == 102) {
        // Hysteresis: once a move ended without a fine search, the next one skips it more easily.
        need = af_SatI32(static_cast<int64_t>(need) - 5);
        sat_limit = af_SatI32(static_cast<int64_t>(sat_limit) - 3);
    }
    const int32_t kind = in.roi_kind;
    const bool sat_ok = (kind != 4 && kind != 1) || hb.no_fs_sat <= 0 || af_ClampI32(sat_limit, 0, 1000) >= in.sat_ratio;
    const int64_t span = af_AbsDiffI64(in.mac, in.inf);
    // Both sides are scaled by 100 to avoid rounding: no_fs_mac 10 on a span of 1000 requires the
    // lens to be at least 100 from mac.
    const bool mac_ok = hb.no_fs_mac < 1 || af_AbsDiffI64(p, in.mac) * 100 >= static_cast<int64_t>(hb.no_fs_mac) * span;
    bool ap_flat = false, fd_ok = true, corner = false, abnormal = true, far = false, ot_flat = false;
    if (kind == 1 && in.ap_target) {
        ap_flat = in.flat_sky != 0;
    } else if (kind == 3) {
        fd_ok = hb.fd_rop_thr >= llabs(static_cast<int64_t>(in.face_roll));
    } else if (kind == 4) {
        corner = st.dafio_mode == 4 && (st.pd_window_count == 0 || hb.corner_roi_type % 100 == 1);
        // True means the check passed. Only ROI kind 4 can fail it, and a failure makes OneShot
        // set the abort output.
        abnormal = st.abnormal_count < 2 || hb.spot_pd <= 0 || in.spot_forced != 0;
        far = in.caf_far[0] != 0 && in.caf_far[1] != 0;
        if (st.source_id == 512 && in.flat) ot_flat = st.pd_window_count == 0;
    }
    const bool confident = need < conf;
    // The mask clears bits 0, 1 and 3 to 9, which are rebuilt here; bit 2 and those above 9 keep
    // their values.
    uint32_t bits = data->track_out.check_bits & ~0x3FBu;
    bits |= (abnormal ? 1u : 0u) | (fd_ok ? 2u : 0u) | (mac_ok ? 8u : 0u) | (sat_ok ? 16u : 0u) | (confident ? 32u : 0u) |
            (ot_flat ? 64u : 0u) | (far ? 128u : 0u) | (ap_flat ? 256u : 0u) | (corner ? 512u : 0u);
    data->track_out.check_bits = bits;
    // Any one of the four scene flags skips the search alone, whatever the confidence; otherwise
    // all five conditions must hold.
    const bool skip = far || corner || ot_flat || ap_flat || (sat_ok && confident && mac_ok && fd_ok && abnormal);
    const int32_t r = skip ? 102 : 101;
    AF_LOG("HBTrackM4 movConv conf %d(%d). Spct %d(%d) mac %d(%d) ", conf, need, af_SatI32(in.sat_ratio), sat_limit,
           in.lens_pos, hb.no_fs_mac);
    AF_LOG("fdROP %d(%d) abConf %d corPd %d pd sourceID %d(%d,%d) check_flag (%u) need fs? %d\n", in.face_roll,
           hb.fd_rop_thr, st.abnormal_count, corner ? 1 : 0, st.source_id, in.flat, st.pd_window_count, bits, r);
    if (abnormal_ok) *abnormal_ok = abnormal ? 1 : 0;
    return r;
}

// Chooses a threshold for each end of the range, then scales the pair at the lens position.
// OneShot treats a distance strictly below the result as converged and also uses it to stop short
// of the target before a fine search.
int32_t Hybrid_ConvThreshold(const af_Hybrid_Data* data, int32_t conf, int32_t need_fs) {
    if (!data) return 0;
    const af_HybridTrackInput& in = data->track_in;
    const af_PdThresholdSet& t = Hybrid_TrackThr(data);
    int32_t at_inf, at_mac;
    // Custom thresholds win over both the tracking and the fine-search values.
    if (in.custom_thr_flag) {
        at_inf = in.custom_thr[0];
        at_mac = in.custom_thr[1];
    } else if (!need_fs) {
        at_inf = at_mac = t.tracking_dac;
    } else if (!Hybrid_IsSourceB(data->track.source_id)) {
        const int32_t lo = in.stat_iso_first, hi = in.stat_iso_last;
        // At or below the first statistics ISO the normal threshold applies, from the last one on
        // the high-ISO one: halfway between, 10 and 20 give 15.
        at_inf = ramp(in.iso, lo, hi, t.conv_thr_inf, t.hiso_conv_thr_inf);
        at_mac = ramp(in.iso, lo, hi, t.conv_thr_mac, t.hiso_conv_thr_mac);
    } else {
        const af_pd_View& pd = Hybrid_TrackPd(data);
        // The two fields are the ends of a confidence ramp here, not lens directions: the first
        // applies at weak, the second at strong, and both range ends get the same value.
        at_inf = at_mac = ramp(conf, t.weak_in_use, t.strong_in_use, pd.source2_conv_thr_inf, pd.source2_conv_thr_mac);
    }
    return Hybrid_TableStepScaled(data, in.lens_pos, in.lens_comp, at_inf, at_mac, data->param.hb_table_count);
}

// Writes one ring entry and advances the index on each call, so it must run once per frame for the
// window to count frames.
int32_t Hybrid_MoveHunt(af_Hybrid_Data* data, int32_t target, int32_t conf) {
    if (!data) return 0;
    const af_HybridTrackInput& in = data->track_in;
    af_HybridTrackState& st = data->track;
    const af_hb_View& hb = Hybrid_TrackHb(data);
    const af_PdThresholdSet& t = Hybrid_TrackThr(data);
    const int64_t delta = static_cast<int64_t>(hb.hunt_delta) * af_AbsDiffI64(in.mac, in.inf) / 100;
    const int32_t dir = in.lens_pos < target ? 1 : -1;
    const int32_t at = af_ClampI32(st.hunt_index, 0, kHybridHuntRing - 1);
    // A reversal: the scene is steady yet a confident target far from the lens lies the other way.
    if (in.stb[3] && conf > t.weak_in_use && af_AbsDiffI64(in.lens_pos, target) > delta && dir != st.hunt_dir) {
        // The direction changes only with a recorded reversal, so a lens heading steadily one way
        // adds one entry and then zeros.
        st.hunt_dir = dir;
        st.hunt_ring[at] = dir;
    } else {
        st.hunt_ring[at] = 0;
    }
    AF_LOG("move hunt. cur [%d-%d] dir %d thr %d :(", in.lens_pos, target, dir, af_SatI32(delta));
    // The ring holds 60 frames: a longer window reads it once.
    const int32_t n = af_ClampI32(hb.hunt_itv < st.frame_counter ? hb.hunt_itv : st.frame_counter, 0, kHybridHuntRing);
    int32_t count = 0;
    for (int32_t k = 0; k < n; ++k) {
        // Walks back from the newest entry. Adding the ring size keeps the index from going
        // negative: at 2 with k 5 reads entry 57.
        const int32_t e = st.hunt_ring[(at - k + kHybridHuntRing) % kHybridHuntRing];
        AF_LOG("%d,", e);
        if (e != 0) ++count;
    }
    st.hunt_index = (at + 1) % kHybridHuntRing;
    // A hunt_count of 0 or less turns the detection off.
    const int32_t hunting = hb.hunt_count > 0 && count >= hb.hunt_count ? 1 : 0;
    AF_LOG(") count %d(%d) res %d\n", count, hb.hunt_count, hunting);
    return hunting;
}
