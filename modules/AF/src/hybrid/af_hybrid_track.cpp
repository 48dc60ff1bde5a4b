// One frame of a hybrid move: the frame's view of the sources (history target, tracking count,
// spreads, source timeout), the move itself (a one-shot step, or a step of a move spread over
// several frames) and the result the state machine acts on.
#include <string.h>

#include "af_hybrid.h"
#include "af_hybrid_track_steps.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// The result of a move state, logged as the state machine will act on it.
int32_t resultOf(const af_Hybrid_Data* d, int32_t state) {
    switch (state) {
        case kTrackKeepMoving:
        case kTrackSpreadRun:
            return kTrackResultMove;
        case kTrackDone:
            AF_LOG("HBTrackM2 [trk_to__] PDAF tracking done %d\n", d->track.frame_counter);
            return kTrackResultStop;
        default:
            break;
    }
    if (d->track_in.hw_not_ready) {
        AF_LOG("HBTrackM2 [mov_hw__] setting update not ready, keep moving.\n");
        return kTrackResultMove;
    }
    switch (state) {
        case kTrackLowConf:
            AF_LOG("HBTrackM2 [mov_low_] PDAF target invalid, start contrast search\n");
            return kTrackResultContrast;
        case kTrackStableTimeout:
            if (Hybrid_TrackHb(d).flags & 0x80) {
                AF_LOG("HBTrackM2 [mov_to__] PDAF moving wait stable timeout, start fine search\n");
                return kTrackResultFineSearch;
            }
            AF_LOG("HBTrackM2 [mov_to__] PDAF moving wait stable timeout, stop\n");
            return kTrackResultStop;
        case kTrackSourceTimeout:
            AF_LOG("HBTrackM2 [mov_sour] source invalid timeout, start contrast search\n");
            return kTrackResultContrast;
        case kTrackHunting:
            AF_LOG("HBTrackM2 [mov_hunt] PDAF moving timeout, to CAF\n");
            return kTrackResultContrast;
        case kTrackStepConverged:
            AF_LOG("HBTrackM2 [mov_fs__] moving done, start fine search\n");
            return kTrackResultFineSearch;
        default:
            AF_LOG("HBTrackM2 [mov_err_] error state, start contrast search\n");
            return kTrackResultContrast;
    }
}

// The move (HBTrack): a step of a spread run, or a one-shot step that may start one.
void move(af_Hybrid_Data* d) {
    const af_HybridTrackInput& in = d->track_in;
    af_HybridTrackState& st = d->track;
    const int32_t p = in.lens_pos;
    Hybrid_Count(&st.frame_counter);
    int32_t next;
    if (st.move_state == kTrackSpreadRun) {
        const int32_t s = st.spread_step, t = st.spread_target;
        // A step of 0 went to the target at once: the run ends. Run on until the lens reports the
        // target exactly, it would send a lens that settled a code off the target where it stands,
        // and never end.
        if (s != 0 && af_AbsDiffI64(s, 0) < af_AbsDiffI64(p, t)) {
            next = af_ClampBetween(static_cast<int64_t>(p) + s, in.inf, in.mac);
        } else {
            next = t;
            st.move_state = st.return_state;
        }
        AF_LOG("HBTrackM1_%d inter_r_ step %d target %d", st.frame_counter, s, t);
        AF_LOG("Pos(%d -> %d)\n", p, next);
    } else {
        const int32_t m = OneShot(d);
        next = st.next_pos;
        st.move_state = m;
        const int32_t frames = Hybrid_TrackHb(d).frame_ctrl_mov;
        if (frames >= 1 && (m == kTrackKeepMoving || m == kTrackStepConverged)) {
            const int32_t t = st.next_pos;
            const int32_t s = af_SatI32((static_cast<int64_t>(t) - p) / (frames < 2 ? 1 : frames));
            next = s == 0 ? t : af_ClampBetween(static_cast<int64_t>(p) + s, in.inf, in.mac);
            st.spread_target = t;
            st.spread_step = s;
            st.return_state = m;
            st.move_state = kTrackSpreadRun;
            AF_LOG("HBTrackM2 inter_c_ config inter-step run tar %d step %d frame %d new des %d\n", t, s, frames, next);
        }
    }
    AF_LOG("HBTrackM1_%d moving__ pd %d(%d)(%d), ", st.frame_counter, st.multi.target, st.multi.value,
           st.multi.confidence);
    AF_LOG("Pos(%d -> %d), ", p, next);
    AF_LOG("FV %ld ", static_cast<long>(in.fv));
    AF_LOG("s%d,hw%d\n", st.move_state, in.hw_not_ready);
    const int32_t result = resultOf(d, st.move_state);
    if (result == kTrackResultFineSearch || result == kTrackResultContrast) {
        memset(st.hist_pos, 0, sizeof st.hist_pos);
        memset(st.hist_fv, 0, sizeof st.hist_fv);
        st.hist_index = 0;
    }
    af_HybridTrackOutput& out = d->track_out;
    out.frame_counter = st.frame_counter;
    out.next_pos = next;
    out.result = result;
    out.move_state = st.move_state;
}

// The tracking convergence count n: the flash's own count, else from the ISO on a log scale
// between the counts at the first and the last statistics ISO.
int32_t convCount(const af_Hybrid_Data* d) {
    const af_HybridTrackInput& in = d->track_in;
    if (in.flash) return Hybrid_TrackHb(d).flash_track_num;
    const af_PdThresholdSet& t = Hybrid_TrackThr(d);
    const int32_t lo = Hybrid_Log2(in.stat_iso_first), hi = Hybrid_Log2(in.stat_iso_last);
    return af_Interpolate(af_ClampI32(Hybrid_Log2(in.iso), lo, hi), lo, hi, t.tracking_conv_count_first,
                          t.tracking_conv_count_last);
}

}  // namespace

int32_t Hybrid_RunTracking(af_Hybrid_Data* data) {
    if (!data) return -999;
    af_HybridTrackState& st = data->track;
    const af_HybridTrackInput& in = data->track_in;
    // 5 first for the threshold set: the steps below read the set of this frame.
    st.thr = data->thr_in_use ? data->thr_in_use : &data->param.pd_set;
    const af_PdThresholdSet& t = *st.thr;
    // 1-4.
    Hybrid_UpdateHistory(data, kHybridHistTable, nullptr, 0, 0, &st.weighted_target);
    const int32_t n = convCount(data);
    Hybrid_UpdateHistory(data, kHybridHistSpread, nullptr, n, t.weak_in_use, &st.spread_n);
    Hybrid_UpdateHistory(data, kHybridHistSpread, nullptr, n / 2, t.weak_in_use, &st.spread_half);
    st.source_timeout = in.roi_kind >= 1 && in.roi_kind <= 4 ? Hybrid_CheckTypeLimit(data, in.roi_kind, t.wait_max) : 0;
    // The frame's sources.
    const af_HybridFrameResult& fr = data->frame_out;
    st.multi = af_HybridSourceResult{data->multi_result[0], data->multi_result[1], data->multi_result[2],
                                     data->multi_result[3]};
    st.dyn_pending = Hybrid_IsDynamicSwitchPending(data, in.roi_kind);
    st.source_id = fr.pd_source_id;
    st.dafio_mode = fr.dafio_mode;
    st.pd_window_count = data->frame_in.pd_window_count;
    st.abnormal_count = data->reception.abnormal_count;
    st.age_b = data->reception.age[1];
    st.age_a = data->reception.age[0];
    st.conv_count = n;
    // 6-8.
    move(data);
    const af_HybridHistoryEntry e = {st.one_shot.target, 0, st.one_shot.confidence};
    Hybrid_UpdateHistory(data, kHybridHistCheck, &e, 0, 0, nullptr);
    data->track_out.sub_index = fr.sub_index;
    data->track_out.conf_threshold = data->thr_in_use ? data->thr_in_use->weak_in_use : 0;
    return 100;
}
