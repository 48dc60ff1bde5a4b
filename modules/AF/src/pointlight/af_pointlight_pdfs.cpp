// The PointLight module's PD-assisted fine search: the next step of a point-light scan with the
// help of the samples' PD targets, and the choice of the peak once the scan has passed it.
#include "af_log.h"
#include "af_pointlight_decide.h"
#include "af_pointlight_search.h"
#include "af_pointlight_tuning.h"
#include "af_pointlight_parts.h"

namespace {

// v within [lo, hi]; where the bounds cross, hi wins (base's af_ClampI64 would answer lo below lo).
int32_t limitTo(int64_t v, int32_t lo, int32_t hi) {
    // The lower bound goes first so that the upper one has the last word: 5 with lo 10 and hi 3
    // becomes 10, then 3. The result always fits 32 bits, as at the end it lies at a bound or
    // between them.
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return af_SatI32(v);
}

// The current sample of the scan held inside the sample tables (and below `limit` when given).
int32_t currentIndex(const af_PointLight_State& s, int32_t limit) {
    // A limit of 0 or less means no limit. With limit 5 the highest index is 4, so a sample_index
    // of 7 gives 4; a negative one gives 0. The result can index the sample tables without another
    // check.
    int32_t top = kAfPlSamples - 1;
    if (limit > 0 && limit - 1 < top) top = limit - 1;
    const int32_t i = s.in.sample_index;
    return i < 0 ? 0 : (i > top ? top : i);
}

// The curves the peak choice reads, in the order of its logs.
enum Curve : int32_t { kFv, kScnt, kWarea, kPlfv, kGsum, kCurves };
// Marks the curves whose best focus is their lowest value: a light in focus is small, so its
// count, area and sum dip while the focus values rise. The table is indexed by Curve, so a new
// curve needs an entry here, in curveValue, in the value formats and in the fit order.
constexpr bool kMinimumCurve[kCurves] = {false, true, true, false, true};

int64_t curveValue(const af_PointLight_Samples& sm, int32_t curve, int32_t k) {
    switch (curve) {
        case kFv: return sm.fv[k];
        case kScnt: return sm.scnt[k];
        case kWarea: return sm.weight_area[k];
        case kPlfv: return sm.plfv[k] / 2;  // stored doubled
        default: return sm.gsum[k];
    }
}

// One pass over samples first..last: each curve's maximum and minimum sample (the earlier one on ties).
struct Pass {
    // Both ends belong to the pass. The two passes of PDAF_pl_peak share the sample where the scan
    // turned.
    int32_t first, last;
    // Sample indexes, not lens positions; peak below holds positions.
    int32_t max_index[kCurves], min_index[kCurves];
    int32_t peak[kCurves];  // the fitted position around the curve's extreme, 0 when the fit failed
};

// Starts from the first sample and replaces it only on a strict improvement, which keeps the
// earlier one on ties. A pass of one sample gives that sample as both maximum and minimum.
void findExtremes(const af_PointLight_Samples& sm, Pass& pass) {
    for (int32_t c = 0; c < kCurves; ++c) {
        pass.max_index[c] = pass.min_index[c] = pass.first;
        for (int32_t k = pass.first + 1; k <= pass.last; ++k) {
            if (curveValue(sm, c, k) > curveValue(sm, c, pass.max_index[c])) pass.max_index[c] = k;
            if (curveValue(sm, c, k) < curveValue(sm, c, pass.min_index[c])) pass.min_index[c] = k;
        }
    }
}

void logExtremes(const Pass& pass, const char* suffix, int32_t cur) {
    // This call and the next two make up one log line; the newline comes with the last.
    AF_LOG("[PDAF_pl_peak]  fv%s=(%d, %d), Scnt%s=(%d, %d)", suffix, pass.max_index[kFv], pass.min_index[kFv],
           suffix, pass.max_index[kScnt], pass.min_index[kScnt]);
    AF_LOG(", warea%s=(%d, %d), PLFV%s=(%d, %d)", suffix, pass.max_index[kWarea], pass.min_index[kWarea], suffix,
           pass.max_index[kPlfv], pass.min_index[kPlfv]);
    AF_LOG(", Gsum%s=(%d, %d), curIdx=%d \n", suffix, pass.max_index[kGsum], pass.min_index[kGsum], cur);
}

// The three-point fit around the curve's extreme: no left neighbour at the start of the pass (a
// zero position, so the fit fails), the sample itself as the right one at its end.
void fitAround(const af_PointLight_Samples& sm, int32_t curve, int32_t eq_flag, Pass& pass) {
    const int32_t k = kMinimumCurve[curve] ? pass.min_index[curve] : pass.max_index[curve];
    const bool has_left = k > pass.first;
    // At the end of the pass the sample is its own right neighbour, so an extreme at the last
    // sample is fitted with a repeated point and the fit never reads beyond the pass.
    const int32_t r = k < pass.last ? k + 1 : k;
    int32_t pos[3] = {has_left ? sm.pos[k - 1] : 0, sm.pos[k], sm.pos[r]};
    int32_t eq[3] = {has_left ? sm.eq_pos[k - 1] : 0, sm.eq_pos[k], sm.eq_pos[r]};
    int64_t v[3] = {has_left ? curveValue(sm, curve, k - 1) : 0, curveValue(sm, curve, k), curveValue(sm, curve, r)};
    static const char* const kValueFormat[kCurves] = {", FV=(%d %d %d)\n", ", Scnt=(%d %d %d)\n",
                                                      ", warea=(%d %d %d)\n", ", PLFV=(%d %d %d)\n",
                                                      ", Gsum=(%d %d %d)\n"};
    AF_LOG("[PDAF_pl_peak]  pos=(%d, %d, %d)", pos[0], pos[1], pos[2]);
    AF_LOG(", eqPos=(%d, %d, %d)", eq[0], eq[1], eq[2]);
    AF_LOG(kValueFormat[curve], af_SatI32(v[0]), af_SatI32(v[1]), af_SatI32(v[2]));
    // A minimum is sought as the maximum of the negated curve (values are held to +-10^15).
    if (kMinimumCurve[curve]) {
        // Done after the logging, so the log shows the true values. The cap comes before the sign
        // change, since the lowest 64-bit value has no positive counterpart.
        for (int64_t& e : v) e = -af_PlCap(e);
    }
    pass.peak[curve] = Fitting_error(pos, eq, v, eq_flag);
}

// 100 minus the smaller of the two passes' minimum x 100 / (maximum + 1) of a curve.
int64_t spreadPercent(const af_PointLight_Samples& sm, int32_t curve, const Pass& a, const Pass& b) {
    // Minimum 20 and maximum 99 in one pass give 2000 / 100 = 20; with 50 from the other pass the
    // smaller is 20 and the result 80. PDAF_pl_peak uses the figure for its log alone.
    const Pass* passes[2] = {&a, &b};
    int64_t smallest = INT64_MAX;
    for (const Pass* p : passes) {
        const int64_t mx = af_PlCap(curveValue(sm, curve, p->max_index[curve]));
        const int64_t mn = af_PlCap(curveValue(sm, curve, p->min_index[curve]));
        // The cap keeps mn * 100 within 64 bits, and the added 1 keeps the divisor from being 0
        // when the maximum is 0.
        const int64_t r = af_DivOr1(mn * 100, mx + 1);
        if (r < smallest) smallest = r;
    }
    return 100 - smallest;
}

// A pass's fitted positions as one debug value: the second pass + the first pass x 10,000.
uint32_t debugPair(int32_t first, int32_t second) {
    // 300 and 450 give 3000450. The sum is formed in 64 bits and cut to its low 32; the two parts
    // can be read back as long as the second lies in 0..9999.
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(second) + static_cast<int64_t>(first) * 10000));
}

}  // namespace

// Splits the samples at the turning point into the way there and the way back, fits each curve in
// both, and takes the first curve in order of trust that gives a position. Without a usable fit
// the answer is inf_pos, unless p.p is 2, when raw samples decide.
int32_t PDAF_pl_peak(af_PointLight_Data* data, int32_t inf_pos, int32_t eq_flag, int32_t sample_limit) {
    if (!data) return inf_pos;
    af_PointLight_State& s = data->s;
    const af_PointLight_Param& p = s.param;
    const af_PointLight_Samples& sm = s.samples;
    const int32_t cur = currentIndex(s, sample_limit);
    // Holding the turning point within 0..cur gives both passes at least one sample.
    const int32_t peak = s.peak_index < 0 ? 0 : (s.peak_index > cur ? cur : s.peak_index);

    Pass one{};
    one.first = 0;
    one.last = peak;
    Pass two{};
    two.first = peak;
    two.last = cur;
    findExtremes(sm, one);
    logExtremes(one, "", cur);
    findExtremes(sm, two);
    logExtremes(two, "_2", cur);
    // Each fit is stored under its own curve, so this order shapes the log and not the result.
    constexpr int32_t kFitOrder[kCurves] = {kScnt, kWarea, kFv, kPlfv, kGsum};
    for (int32_t c : kFitOrder) fitAround(sm, c, eq_flag, one);
    for (int32_t c : kFitOrder) fitAround(sm, c, eq_flag, two);
    AF_LOG("[PDAF_pl_peak]  plData->pl_pd_win=%d, curIdx=%d", p.pd_win, cur);
    const uint64_t fv = static_cast<uint64_t>(sm.fv[cur]);
    AF_LOG(",  Fv=%d%d   \n", static_cast<int32_t>(fv >> 32), static_cast<int32_t>(fv & 0xFFFFFFFFu));
    AF_LOG("[PDAF_pl_peak]  i8_GSumRatio=%d, i8_SCntRatio=%d", af_SatI32(spreadPercent(sm, kGsum, one, two)),
           af_SatI32(spreadPercent(sm, kScnt, one, two)));

    // Mostly saturated light follows its size first; otherwise the focus value leads.
    const bool saturated = PointLight_CalcNonSatGMean(data) <= p.sat_scene_nonsat;
    // The Gsum curve is in neither order: its fit is logged and reported, but does not choose the
    // peak.
    constexpr int32_t kSaturatedOrder[4] = {kScnt, kWarea, kFv, kPlfv};
    constexpr int32_t kOtherOrder[4] = {kFv, kScnt, kPlfv, kWarea};
    const int32_t* order = saturated ? kSaturatedOrder : kOtherOrder;
    bool found = false;
    int32_t result = inf_pos;
    // The first curve with a fit in either pass settles it. With 0 and 0 for Scnt and 310 and 290
    // for the weighted area, the result is 290 and later curves are not looked at. Since 0 marks a
    // failed fit, one zero leaves the other pass's value.
    for (int32_t n = 0; n < 4 && !found; ++n) {
        const int32_t a = one.peak[order[n]];
        const int32_t b = two.peak[order[n]];
        if (a != 0 && b != 0) {
            result = a < b ? a : b;
            found = true;
        } else if (a != 0 || b != 0) {
            result = a != 0 ? a : b;
            found = true;
        }
    }
    // Last resort in this mode: the position of the best raw sample of each pass, by smallest area
    // in a saturated scene and by highest focus value otherwise, and again the smaller of the two.
    if (!found && p.p == 2) {
        const int32_t a = saturated ? sm.eq_pos[one.min_index[kWarea]] : sm.eq_pos[one.max_index[kFv]];
        const int32_t b = saturated ? sm.eq_pos[two.min_index[kWarea]] : sm.eq_pos[two.max_index[kFv]];
        result = a < b ? a : b;
    }
    // Rejects a peak that lies too far below infinity: inf_pos 400, result 340 and distance 50
    // give 60 > 50. A result above inf_pos passes, as the difference is negative. This return also
    // skips the debug entries below.
    if (saturated && p.wrong_peak_enable && static_cast<int64_t>(inf_pos) - result > p.wrong_peak_dist) {
        AF_LOG("[PDAF_pl_peak] Wrong peak detected in Huge PL scene");
        return inf_pos;
    }
    AF_LOG("[PDAF_pl_peak]  i4FV_peak= %d, i4Scnt_peak= %d , i4warea_peak= %d", one.peak[kFv], one.peak[kScnt],
           one.peak[kWarea]);
    AF_LOG(",  i4PLFV_peak= %d, i4Gsum_peak= %d,  i4Pl_final_peak= %d\n", one.peak[kPlfv], one.peak[kGsum], result);
    AF_LOG("[PDAF_pl_peak]  i4FV_peak_2= %d, i4Scnt_peak_2= %d , i4warea_peak_2= %d", two.peak[kFv],
           two.peak[kScnt], two.peak[kWarea]);
    AF_LOG(",  i4PLFV_peak_2= %d, i4Gsum_peak_2= %d,  i4Pl_final_peak= %d\n", two.peak[kPlfv], two.peak[kGsum],
           result);
    PointLight_AddDebugInfo(data, 77, debugPair(one.peak[kFv], two.peak[kFv]), 1);
    // Shares id 77 with the entry before it, so the order of the two calls is what tells them
    // apart.
    PointLight_AddDebugInfo(data, 77, debugPair(one.peak[kPlfv], two.peak[kPlfv]), 1);
    PointLight_AddDebugInfo(data, 78, debugPair(one.peak[kScnt], two.peak[kScnt]), 1);
    PointLight_AddDebugInfo(data, 79, debugPair(one.peak[kWarea], two.peak[kWarea]), 1);
    PointLight_AddDebugInfo(data, 81, debugPair(one.peak[kGsum], two.peak[kGsum]), 1);
    return result;
}

// Picks a target and range from the PD samples, moves the scan one step, and ends it once the
// range is covered, time is up or infinity is chosen. The return value is 0 in every case: results
// go through step_out and fit_out, either of which may be null, and through the state. fit_out is
// written only when the scan ends.
int32_t PDAF_pl_FS(af_PointLight_Data* data, int32_t cur_pos, int32_t next_pos, int32_t fs_step, int32_t inf_pos,
                   int32_t table_start, int32_t table_end, int32_t* step_out, int32_t* fit_out, int32_t eq_flag,
                   int32_t sample_limit, int32_t pd_min_init) {
    if (!data) return 0;
    af_PointLight_State& s = data->s;
    const af_PointLight_Param& p = s.param;
    const af_PointLight_Samples& sm = s.samples;
    const int32_t i = currentIndex(s, 0);
    const int64_t x = cur_pos;
    const int64_t a = next_pos;
    AF_LOG("[PDAF_pl_FS] tableS(%d), tableE(%d)\n", table_start, table_end);

    // The PD targets of the confident samples: the one closest to its own sample, and the smallest.
    int32_t sorted[kAfPlSamples];
    int32_t confident = 0;
    int32_t closest = -1;
    int64_t closest_diff = INT64_MAX;
    int32_t pd_min = pd_min_init;
    for (int32_t k = 0; k <= i; ++k) {
        // Filled before the confidence test, because the sort below needs every sample's position,
        // also those whose PD is ignored. Sorting this copy leaves the samples in scan order for
        // PDAF_pl_peak.
        sorted[k] = sm.eq_pos[k];
        if (sm.pd_conf[k] < p.pd_conf_th) continue;
        ++confident;
        const int64_t diff = af_AbsI64(static_cast<int64_t>(sm.pd_target[k]) - sm.eq_pos[k]);
        if (diff < closest_diff) {
            closest_diff = diff;
            closest = k;
        }
        if (sm.pd_target[k] < pd_min) pd_min = sm.pd_target[k];
    }
    int64_t r = p.search_range_pd;
    int64_t u = 0;
    // Too few confident samples: the infinity position becomes the candidate target with its own
    // range. The inf_target flag is not cleared again here; PointLight_Init does that.
    if (confident < p.pd_cnt_th) {
        r = p.search_range_inf;
        u = inf_pos;
        s.inf_target = 1;
    } else if (closest >= 0) {
        u = sm.pd_target[closest];
    }
    // In mode 1 the smallest PD target is used, or pd_min_init if none is lower, even where
    // infinity was picked above; then that choice affects only the range.
    const int64_t w = p.target_mode == 1 ? pd_min : u;
    s.target_pos = af_SatI32(w);
    AF_LOG("[PDAF_pl_FS]  i4InfPos = %d,  i4PDdiff_minIdx = %d, i4PL_tar = %d, i4Pl_range = %d", inf_pos, closest,
           s.target_pos, af_SatI32(r));
    AF_LOG(", i4PD_sort_ind = %d, Pltar_Inf = %d", confident, s.inf_target);

    int64_t d_size = fs_step;
    // Mode 1 takes a fixed size and mode 0 scales the step in tenths, so 20 with a ratio of 15
    // gives 30. Any other mode keeps fs_step.
    if (p.step_mod == 1) d_size = p.size;
    else if (p.step_mod == 0) d_size = static_cast<int64_t>(fs_step) * p.fs_step_rto / 10;
    AF_LOG("[PDAF_pl_FS]  fsStepSize = %d,  PLFsStepRto = %d, Pl_fsStepSize = %d", fs_step, p.fs_step_rto,
           af_SatI32(d_size));

    int64_t e = w + r;
    // Sets the far end of the range; the near end is always w - r. With w 200, r 40 and range_div
    // 2, mode 1 ends at 220 and the plain case at 240. Mode 2 ends at the target itself, so the
    // scan turns as soon as the next position is beyond it.
    if (p.fs_range_mode == 2) e = w < a ? w : a;
    else if (p.fs_range_mode == 1) e = w + r / (p.range_div == 0 ? 1 : p.range_div);

    // The scan's direction: -1 towards infinity, 1 towards macro (anything else counts as 1).
    int32_t dir = s.dir < 0 ? -1 : 1;
    int64_t step = 0;
    // Only the first turning point counts; later calls change nothing until peak_found is cleared,
    // as PointLight_Init does.
    auto peakAt = [&s](int32_t k) {
        if (s.peak_found) return;
        s.peak_found = 1;
        s.peak_index = k;
    };
    // The next position is beyond the far end. A scan going up turns here, and its current sample
    // becomes the split between the passes. One already going down marks the split only if its
    // last move still went up.
    if (e < a || table_end < a) {
        step = -d_size;
        if (dir == 1) {
            dir = -1;
            peakAt(i);
        } else if (i > 0 && sm.eq_pos[i - 1] < sm.eq_pos[i]) {
            peakAt(i);
        }
    } else if (a >= w - r && a >= table_start) {
        step = d_size * dir;
    } else if (dir == -1) {
        // The next position is below the near end, so a falling scan turns upwards: with w 200 and
        // r 40 this happens below 160.
        dir = 1;
        step = d_size;
        peakAt(i);
    } else {
        step = d_size;
        if (i > 0 && sm.eq_pos[i] < sm.eq_pos[i - 1]) peakAt(i);
    }
    s.dir = dir;
    AF_LOG("[PDAF_pl_FS]  fStep = %d,  a_fsStepSize= %d, cData->m_i4HbFineSearchDir = %d\n", af_SatI32(step),
           af_SatI32(d_size), dir);
    // The step for a scan that goes on; the two endings below overwrite it.
    if (step_out) *step_out = af_SatI32(step);

    af_SortInt32(sorted, i + 1);
    int32_t target = 0;
    const int32_t conf_i = sm.pd_conf[i];
    const int64_t inf_dif = af_AbsI64(static_cast<int64_t>(inf_pos) - w);
    // Ends at infinity when the control word asks for it, or when PD points there: with the
    // default limits of 30 and 70, a target 20 away from inf_pos seen at confidence 75 is enough.
    if (p.inf_enable || (p.infpd_check == 1 && inf_dif <= p.infpd_dif_th && conf_i >= p.infpd_conf_th)) {
        target = limitTo(inf_pos, table_start, table_end);
        if (step_out) *step_out = af_SatI32(static_cast<int64_t>(target) - x);
        if (fit_out) *fit_out = 4;
        AF_LOG("[PDAF_pl_FS]  Inf_flag(%d), InfPD_check(%d), InfPD_dif(%d)", p.inf_enable, p.infpd_check,
               af_SatI32(inf_dif));
        AF_LOG(", InfPD_difTH(%d), conf %d (%d)", p.infpd_dif_th, conf_i, p.infpd_conf_th);
    } else if (((sorted[0] < w - r || sorted[0] < table_start) && (sorted[i] > e || sorted[i] > table_end)) ||
               (p.p > 0 && s.scan.sample_count > p.timeout)) {
        // Reached when the lowest and highest samples lie outside both ends of the range, or when
        // p.p is above 0 and the count has passed the timeout. The peak is held inside the table,
        // since a fit or inf_pos may lie beyond it.
        target = limitTo(PDAF_pl_peak(data, inf_pos, eq_flag, sample_limit), table_start, table_end);
        // Measured from the current position, not from next_pos, so the step leads straight to the
        // target.
        if (step_out) *step_out = af_SatI32(static_cast<int64_t>(target) - x);
        if (fit_out) *fit_out = 4;
    }
    AF_LOG("[PDAF_pl_FS]  %d, %d, %d\n", p.p, s.scan.sample_count, p.timeout);
    AF_LOG("[PDAF_pl_FS]  i4Pos_sort[0] = %d,  i4Pos_sort[curIdx]= %d, i4EstiPeak = %d, curIdx = %d", sorted[0],
           sorted[i], target, i);
    AF_LOG(", InfPos = %d, pl_Inf = %d, Fit=%d", inf_pos, p.inf_enable, fit_out ? *fit_out : 0);
    for (int32_t k = 0; k <= i; ++k) AF_LOG("[PDAF_pl_FS]  i=%d, i4Pos_sort[i] = %d ", k, sorted[k]);
    return 0;
}
