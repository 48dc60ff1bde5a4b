// One frame of hybrid work: the PD thresholds of the frame, the input stages, the laser-or-PD
// choice and its result, the threshold set in use, and the target history.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Level 1 at or below weak, 2 below strong, else 3.
int32_t confLevel(int32_t conf, int32_t weak, int32_t strong) {
    // Both bounds are inclusive on the outer levels: with weak 40 and strong 70, 40 gives 1, 41 to
    // 69 give 2 and 70 gives 3. With both thresholds 0, a confidence of 0 is level 1 and a
    // positive one is level 3.
    if (conf <= weak) return 1;
    return conf < strong ? 2 : 3;
}

// k-th newest history entry (0 the newest).
int32_t newest(const af_Hybrid_Data* d, int32_t k) { return (d->history_pos + 19 - k + 20 * 2) % 20; }

void logEntries(const af_Hybrid_Data* d, int32_t n) {
    // Leaves before the loop, so a silent log level costs no walk through the ring.
    if (g_af_log.level <= 0) return;
    af_log_print("[HBAF History] ");
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = newest(d, k);
        af_log_print("%d(%d), ", d->history_target[i], d->history_conf[i]);
    }
}

}  // namespace

// Derives the frame's PD thresholds in three steps whose order matters: the weak threshold, then
// the TAF strong threshold by saturation, then the low-light override, which may replace both
// strong values. Hybrid_ProcessFrame runs it before the PD input stage.
void UpdatePdCfg(af_Hybrid_Data* data) {
    if (!data) return;
    af_HybridParam& p = data->param;
    const af_HybridFrameInput& in = data->frame_in;
    af_PdThresholdSet& s = p.pd_set;
    // An all-zero view replaces missing PD tuning, so the LV curve, the packed CAF value and the
    // saturation rule switch themselves off without further null checks.
    const af_pd_View zero = {};
    const af_pd_View* r = p.pd ? p.pd : &zero;
    bool logged = false;
    int32_t weak = s.caf_weak;
    const int32_t lv1 = r->weak_lv_points[0], lv2 = r->weak_lv_points[1], lv3 = r->weak_lv_points[2];
    if (lv1 != 0 && lv2 != 0 && lv3 != 0) {
        // The LV is held within lv3..lv1, which expects the points in descending order. With
        // points 100, 60, 20, an LV of 80 uses the segment 60..100 between c2 and c1, while an LV
        // of 5 becomes 20 and uses the lower segment.
        int32_t l = in.lv < lv3 ? lv3 : in.lv;
        if (l > lv1) l = lv1;
        const int32_t c1 = r->conf_def_weak[0], c2 = r->conf_def_weak[1], c3 = r->conf_def_weak[2];
        weak = l > lv2 ? af_Interpolate(l, lv2, lv1, c2, c1) : af_Interpolate(l, lv3, lv2, c3, c2);
        AF_LOG("[UpdatePdCfg] weak thr:%d by LV:%d(%d).", weak, l, in.lv);
        logged = true;
    } else if (in.moving_track) {
        // The thousands of this field carry the weak threshold for a moving track: 45030 gives 45.
        // Below 1000 there is none, and the threshold already in the set stays.
        if (r->caf_weak >= 1000) weak = r->caf_weak / 1000;
        AF_LOG("[UpdatePdCfg] special weak thr:%d at mov track.", weak);
        logged = true;
    }
    s.caf_weak = weak;
    // Hybrid_FullPdCheck raises this field by 5 while a corner is in use. Assigning it again on
    // each PD frame keeps those raises from adding up.
    p.centre_conf_thr = weak;
    // The thousands of the tuned value are the count limit here: 200070 raises the threshold only
    // when the count exceeds 200.
    if (in.taf_flag == 1 && r->taf_strong >= 1000 && r->taf_strong / 1000 < in.sat_count) {
        s.taf_strong = 140;  // beyond any confidence on the 0..100 scale
        AF_LOG("[UpdatePdCfg] TAF strong thr:%d by S cnt %lld(%d)", 140, static_cast<long long>(in.sat_count),
               r->taf_strong / 1000);
        logged = true;
    }
    // Runs after the saturation rule, so a positive PL value replaces the 140 set there. Values of
    // 0 or less leave the threshold as it is.
    if (in.pl_lv_limit > 0 && in.lv < in.pl_lv_limit && in.pl_count_thr < in.stat7) {
        if (in.pl_caf_strong > 0) s.caf_strong = in.pl_caf_strong;
        if (in.pl_taf_strong > 0) s.taf_strong = in.pl_taf_strong;
        // The 64-bit count is logged as its high and low 32-bit halves; going through unsigned
        // keeps the shift and the mask well defined for negative values.
        const uint64_t v = static_cast<uint64_t>(in.stat7);
        AF_LOG("[UpdatePdCfg] PLTrackLV (TAF/CAF) conf:(%d/%d) LV %d(%d) S cnt  {%d<<%d}(%d).", s.taf_strong,
               s.caf_strong, in.lv, in.pl_lv_limit, static_cast<int32_t>(v >> 32), static_cast<int32_t>(v & 0xffffffffu),
               in.pl_count_thr);
        logged = true;
    }
    if (logged) AF_LOG("\n");
}

// Scores the active sources by confidence level first and tuned priority second, and leaves the
// winner in `selected` for the threshold and result steps that follow.
void Hybrid_ChooseSource(af_Hybrid_Data* data) {
    if (!data) return;
    const af_HybridParam& p = data->param;
    const af_HybridFrameResult& out = data->frame_out;
    // A mode word of 2 or 4 fixes the source and bypasses the scoring.
    if (data->mode_word == 4 || data->mode_word == 2) {
        data->selected = data->mode_word;
        return;
    }
    const af_ld_View zero_ld = {};
    const af_pd_View zero_pd = {};
    const af_ld_View* ld = p.ld ? p.ld : &zero_ld;
    const af_pd_View* pd = p.pd ? p.pd : &zero_pd;
    // An inactive source keeps -1 for both, so its score is -1 + 32 * -1 = -33 and it fails the
    // tests against 0 below.
    int32_t ld_level = -1, ld_prio = -1, pd_level = -1, pd_prio = -1;
    // Priorities by level: High is row 0, Low row 2.
    if (data->ld_active) {
        ld_level = confLevel(out.ld.confidence, ld->source_weak, ld->source_strong);
        ld_prio = p.multi_prio[3 - ld_level][0];
    }
    if (data->pd_active) {
        pd_level = confLevel(out.pd.confidence, pd->source_weak, pd->source_strong);
        pd_prio = p.multi_prio[3 - pd_level][2];
    }
    // The factor 32 lets the level outweigh the priority as long as priorities stay within 0..31:
    // laser level 2 with priority 5 scores 69, PD level 3 with priority 0 scores 96, so PD wins.
    const int32_t ld_score = ld_prio + 32 * ld_level, pd_score = pd_prio + 32 * pd_level;
    // A tie goes to the laser. With both sources inactive neither branch is taken and `selected`
    // keeps its earlier value.
    if (ld_score >= 0 && ld_score >= pd_score) {
        data->selected = 4;
    } else if (pd_score >= (ld_score > 0 ? ld_score : 0)) {
        data->selected = 2;
    }
    AF_LOG("[HB][Multi] (LD,PD) tar(%d,%d) priority(%d,%d) conf(%d,%d)\n", data->ld_active ? out.ld.target : -1,
           data->pd_active ? out.pd.target : -1, ld_prio, pd_prio, out.ld.confidence, out.pd.confidence);
    AF_LOG("[HB][Multi] merge:%d, week,strong (%d,%d)(%d,%d) conf Lv(%d,%d)\n", data->selected, ld->source_weak,
           ld->source_strong, pd->source_weak, pd->source_strong, ld_level, pd_level);
}

void Hybrid_SourceResult(af_Hybrid_Data* data) {
    if (!data) return;
    af_HybridFrameResult& out = data->frame_out;
    const af_HybridFrameInput& in = data->frame_in;
    // The table's ends may come in either order, so they are sorted before the clamp.
    const int32_t lo = in.inf < in.mac ? in.inf : in.mac, hi = in.inf < in.mac ? in.mac : in.inf;
    af_HybridSourceResult* src = data->selected == 4 ? &out.ld : (data->selected == 2 ? &out.pd : nullptr);
    if (src) {
        // Clamps in place through the pointer, so out.ld or out.pd itself changes and the frame
        // words filled later carry the limited target.
        src->target = af_ClampI32(src->target, lo, hi);
        data->multi_result[0] = src->target;
        data->multi_result[1] = src->value;
        data->multi_result[2] = src->confidence;
        data->multi_result[3] = data->selected;
    } else {
        // Without a source the lens position stands in as the target. Its confidence of 0 gives
        // the entry no weight in the averages of Hybrid_UpdateHistory.
        data->multi_result[0] = in.lens_pos;
        data->multi_result[1] = 0;
        data->multi_result[2] = 0;
        data->multi_result[3] = data->selected;
    }
}

// Copies the weak and strong pair of the ROI kind into the chosen source's set and points
// thr_in_use at that set. It relies on `selected`, so it must follow Hybrid_ChooseSource.
void Hybrid_ChooseThresholds(af_Hybrid_Data* data) {
    if (!data) return;
    af_HybridParam& p = data->param;
    af_PdThresholdSet* s;
    if (data->selected == 4) {
        s = &p.ld_set;
        AF_LOG("HBTrackS3 source config to LD.");
    } else {
        s = &p.pd_set;
        if (data->selected == 2) {
            AF_LOG("HBTrackS3 source config to PD.");
        } else {
            AF_LOG("HBTrackS3 no source mode. default PD.");
        }
    }
    switch (data->frame_in.roi_kind) {
        case 3: s->weak_in_use = s->fd_weak; s->strong_in_use = s->fd_strong; break;
        case 2: s->weak_in_use = s->ot_weak; s->strong_in_use = s->ot_strong; break;
        case 1: s->weak_in_use = s->taf_weak; s->strong_in_use = s->taf_strong; break;
        // The centre kind and unknown kinds share the CAF pair.
        default: s->weak_in_use = s->caf_weak; s->strong_in_use = s->caf_strong; break;
    }
    AF_LOG(" res weak %d strong %d TAF %d\n", s->weak_in_use, s->strong_in_use, data->frame_in.taf_flag);
    // The pointer leads into data->param and owns nothing; it is valid only as long as the
    // module's buffer.
    data->thr_in_use = s;
}

// Runs the frame's stages in dependency order: inputs, source, thresholds, result, frame words,
// history. Returns 100, or -999 without data; the active flags, not the enables, decide which
// inputs run.
int32_t Hybrid_ProcessFrame(af_Hybrid_Data* data) {
    if (!data) return -999;
    af_HybridFrameResult& out = data->frame_out;
    if (data->pd_active) {
        UpdatePdCfg(data);
        Hybrid_DafIOInput(data);
    }
    if (data->ld_active) {
        // The laser stage takes the PD result, so PD must run first. With PD inactive it gets
        // zeros instead of whatever out.pd still holds.
        Hybrid_LaserInput(data, data->pd_active ? out.pd.target : 0, data->pd_active ? out.pd.confidence : 0);
    }
    const int32_t before = data->selected;
    Hybrid_ChooseSource(data);
    if (data->selected != before) AF_LOG("HBTrackS4 multi-source mode change %d->%d\n", before, data->selected);
    Hybrid_ChooseThresholds(data);
    Hybrid_SourceResult(data);
    out.multi = {data->multi_result[0], data->multi_result[1], data->multi_result[2], data->multi_result[3]};
    out.thr = data->thr_in_use;
    out.ld_active = data->ld_active;
    out.selected = data->selected;
    // Must follow the threshold and result steps, since it reads thr_in_use and the clamped PD
    // target.
    Hybrid_FillFrameWords(data);
    const af_HybridHistoryEntry e = {data->multi_result[0], 0, data->multi_result[2]};
    Hybrid_UpdateHistory(data, kHybridHistPush, &e, 0, 0, nullptr);
    return 100;
}

void Hybrid_FillFrameWords(af_Hybrid_Data* data) {
    if (!data) return;
    const af_PdReception& rx = data->reception;
    af_HybridFrameResult& out = data->frame_out;
    af_HybridFrameWords& w = out.words;
    // Clearing first leaves the window values past the list, and the limits when no threshold set
    // is in use, at 0.
    w = af_HybridFrameWords{};
    w.face_target = rx.face_result.dac;
    w.face_conf = rx.face_result.confidence;
    w.centre_target = rx.cen_dac;
    w.centre_conf = rx.cen_conf;
    w.ap_target = rx.ap.dac;
    w.ap_conf = rx.ap.confidence;
    w.object_target = rx.ot.dac;
    w.object_conf = rx.ot.confidence;
    w.abnormal = rx.abnormal_count;
    w.scan[0] = out.pd.value;
    w.scan[1] = out.pd.confidence;
    w.scan[2] = out.pd.target;
    // The count is held to both the source list and the destination array; a negative count copies
    // nothing.
    const int32_t n = af_ClampI32(rx.cen_count, 0, kHybridWinPdMax < kHbPdListMax ? kHybridWinPdMax : kHbPdListMax);
    for (int32_t i = 0; i < n; ++i) w.win_pd[i] = rx.cen[i].pd_value;
    if (data->thr_in_use) {
        w.conf_limits[0] = data->thr_in_use->weak_in_use;
        w.conf_limits[1] = data->thr_in_use->strong_in_use;
    }
    w.conf_limits[2] = out.pd.confidence;
    w.pd_words[0] = out.pd.target;
    w.pd_words[1] = out.pd.confidence;
}

// One entry point for the target ring: `op` picks the action, and the other arguments matter only
// to the operations that read them. `result` may be null. An unknown operation changes nothing and
// still returns 100.
int32_t Hybrid_UpdateHistory(af_Hybrid_Data* data, int32_t op, const af_HybridHistoryEntry* entry, int32_t count,
                             int32_t min_conf, int32_t* result) {
    if (!data) return -999;
    af_Hybrid_Data* d = data;
    const af_HybridHistoryEntry none = {};
    const af_HybridHistoryEntry& e = entry ? *entry : none;
    switch (op) {
        case kHybridHistReset:
            Hybrid_ResetHistory(d);
            break;
        case kHybridHistCheck: {
            const int32_t weak = d->thr_in_use ? d->thr_in_use->weak_in_use : 0;
            // Only a new target of sufficient confidence may discard the history, and an empty
            // ring has nothing to compare with.
            if (e.confidence >= weak && d->history_pos > 0) {
                const int32_t i = newest(d, 0);
                const int64_t jump = static_cast<int64_t>(d->history_target[i]) - e.target;
                // With a newest entry of 400 at confidence 60, a target of 600 at 70 resets the
                // ring, while 600 at 50 does not. A jump of exactly 150 is kept.
                if ((jump > 150 || jump < -150) && e.confidence >= d->history_conf[i]) {
                    const int32_t old = d->history_target[i];
                    Hybrid_ResetHistory(d);
                    AF_LOG("[HBAF History] reset (%d,%d).\n", old, e.target);
                }
            }
            break;
        }
        case kHybridHistPush: {
            // The position is left one past the written slot, so 0 means empty and the modulo
            // wraps a full ring to slot 0. newest() counts modulo 20, so kHybridHistoryMax must
            // agree with it.
            const int32_t i = d->history_pos % kHybridHistoryMax;
            d->history_target[i] = e.target;
            d->history_conf[i] = e.confidence;
            d->history_pos = i + 1;
            break;
        }
        case kHybridHistWeighted: {
            // A count of 0 falls back to the ring position. Entries (400,60), (410,30), (430,10)
            // give 40600 / 100 = 406; when the confidences sum to 0, `*result` keeps the caller's
            // value.
            const int32_t n = af_ClampI32(count != 0 ? count : d->history_pos, 1, kHybridHistoryMax);
            double sum = 0, wsum = 0;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = newest(d, k);
                sum += static_cast<double>(d->history_target[i]) * d->history_conf[i];
                wsum += d->history_conf[i];
            }
            // Weighted sums in double: exact for lens positions and confidences, and no overflow
            // for hostile host values.
            if (wsum != 0 && result) *result = af_TruncI32(trunc(sum / wsum));
            logEntries(d, n);
            AF_LOG("wTarget %d\n", result ? *result : 0);
            break;
        }
        case kHybridHistSpread: {
            // Host DACs reach 65,535 and beyond: the squared differences are summed wider than 32 bits
            // (in double, exact up to 2^53).
            const int32_t n = af_ClampI32(count, 1, kHybridHistoryMax);
            int64_t sum = 0;
            // Starts one above the 0..100 scale, so the first entry on that scale replaces it.
            int32_t m = 101;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t i = newest(d, k);
                sum += d->history_target[i];
                if (d->history_conf[i] < m) m = d->history_conf[i];
            }
            const int64_t avg = sum / n;
            const int64_t span = llabs(static_cast<int64_t>(d->frame_in.mac) - d->frame_in.inf);
            // Reports -2 when an entry lies below min_conf. Unfilled slots have confidence 0, so a
            // positive min_conf also rejects a ring with too few entries.
            int64_t s = -2;
            if (m >= min_conf) {
                double sq = 0;
                for (int32_t k = 0; k < n; ++k) {
                    const double diff = static_cast<double>(d->history_target[newest(d, k)] - avg);
                    sq += diff * diff;
                }
                // Targets 400, 410, 420 have squares summing to 200, a floored mean of 66 and a
                // deviation of 8; over a span of 800 that becomes 10 per mille. With a span of 0
                // the value stays in DAC units.
                s = static_cast<int64_t>(sqrt(floor(sq / n)));
                if (span != 0) s = s * 1000 / span;
            }
            logEntries(d, n);
            AF_LOG("avg tar %d, num %d, afTblsz %d, std %d\n", static_cast<int32_t>(avg), n, static_cast<int32_t>(span),
                   static_cast<int32_t>(s));
            if (result) *result = static_cast<int32_t>(s);
            break;
        }
        case kHybridHistTable: {
            // Finds the newest slot from the position; an empty ring gives -1, which the next line
            // turns into slot 0.
            const int32_t at = (d->history_pos < kHybridHistoryMax ? d->history_pos : kHybridHistoryMax) - 1;
            const int32_t c = d->history_conf[at < 1 ? 0 : at];
            // The newest confidence picks the table row in steps of 20: 65 gives row 3, and 80 or
            // more gives row 4.
            const int32_t r = c < 0 ? 0 : (c / 20 < 4 ? c / 20 : 4);
            double sum = 0, wsum = 0;
            if (g_af_log.level > 0) af_log_print("[HBAF History] ");
            for (int32_t k = 0; k < 5; ++k) {
                const int32_t i = newest(d, k);
                // The weight joins the tuned factor for the entry's age with its own confidence,
                // so unfilled slots add nothing.
                const double w = static_cast<double>(d->param.wtable[r][k]) * d->history_conf[i];
                sum += w * d->history_target[i];
                wsum += w;
                AF_LOG("%d(%dx%dx%d), ", af_TruncI32(w * d->history_target[i]), d->history_target[i], d->history_conf[i],
                       d->param.wtable[r][k]);
            }
            if (wsum != 0 && result) *result = af_TruncI32(trunc(sum / wsum));
            AF_LOG("wTarget %d(%d/%d)\n", result ? *result : 0, af_TruncI32(sum), af_TruncI32(wsum));
            break;
        }
        default:
            break;
    }
    return 100;
}

void Hybrid_StartFineSearch(af_Hybrid_Data* data, int32_t position, af_Hybrid_FineStart* out) {
    if (!out) return;
    *out = af_Hybrid_FineStart{};
    // Set before the data check and before the average, so the caller's position remains the
    // target when there is no data or the three newest entries carry no weight.
    out->weighted_target = position;
    if (!data) return;
    Hybrid_UpdateHistory(data, kHybridHistWeighted, nullptr, 3, 0, &out->weighted_target);
    Hybrid_GetActiveThresholds(data, &out->conf_threshold, &out->wait_max);
}
