// The PointLight module's focus search: the point-light judgement of the fine search, the
// three-point fit, the refinement and choice of the best position, the ISO step level.
#include "af_log.h"
#include "af_pointlight_decide.h"
#include "af_pointlight_search.h"
#include "af_pointlight_parts.h"

namespace {

// Piecewise-linear lookup over n ascending points: the end values outside, truncating division.
int64_t lookup(int64_t x, const int32_t* pt, const int32_t* val, int32_t n) {
    // A position at or below the first point takes the first value, so inside the loop x is always
    // above pt[0]. With points 0 and 100 and values 100 and 50, x = 50 gives 100 + 50 * -50 / 100
    // = 75.
    if (x <= pt[0]) return val[0];
    for (int32_t k = 0; k + 1 < n; ++k) {
        // The first upper point above x picks the segment; the earlier rounds have already shown
        // that x is not below pt[k]. This needs the points in ascending order.
        if (x < pt[k + 1]) {
            const int64_t span = static_cast<int64_t>(pt[k + 1]) - pt[k];
            return val[k] + (x - pt[k]) * (static_cast<int64_t>(val[k + 1]) - val[k]) / (span <= 0 ? 1 : span);
        }
    }
    return val[n - 1];
}

int64_t permille(int64_t diff, int64_t deno) { return af_DivOr1(af_PlCap(diff) * 1000, deno); }

// An abnormal jump of both GSum and SCnt between the last two samples restarts their
// extremes at the earlier one; true when it did (the judgement answers 0).
bool abnormalJump(af_PointLight_State& s, const char* tag) {
    const af_PointLight_Param& p = s.param;
    af_PointLight_Scan& c = s.scan;
    const af_PointLight_Samples& sm = s.samples;
    const int32_t i = s.in.sample_index;
    // The jump is measured between samples i-1 and i-2, so two earlier samples must exist and i-1
    // must lie inside the arrays. Sample i itself is not looked at.
    if (i <= 1 || i >= kAfPlSamples) return false;
    const int64_t gd = permille(af_AbsI64(sm.gsum[i - 1] - sm.gsum[i - 2]), c.gsum_max);
    const int64_t sd = permille(af_AbsI64(static_cast<int64_t>(sm.scnt[i - 1]) - sm.scnt[i - 2]), c.scnt_max64);
    // Both changes must exceed their thresholds; one at or below its threshold is enough to leave
    // the extremes alone.
    if (gd <= p.abnormal_gsum_th || sd <= p.abnormal_scnt_th) return false;
    AF_LOG("%s: abnormal GSum(%d, %d) (%d/%d)", tag, af_SatI32(sm.gsum[i - 1]), af_SatI32(sm.gsum[i - 2]),
           af_SatI32(gd), p.abnormal_gsum_th);
    AF_LOG("  abnormal Scnt(%d, %d) (%d/%d) \n", sm.scnt[i - 1], sm.scnt[i - 2], af_SatI32(sd), p.abnormal_scnt_th);
    // Maximum and minimum collapse to one value, so the spread that thresholds() measures starts
    // again from zero and grows only with later samples. The indices of the extremes and the
    // sample count are left as they are.
    c.gsum_max = c.gsum_min = sm.gsum[i - 1];
    c.scnt_max64 = c.scnt_min64 = sm.scnt[i - 1];
    return true;
}

// The thresholds from the curves and the span, and the judgement itself.
int32_t thresholds(af_PointLight_State& s, const char* tag, int64_t g0) {
    const af_PointLight_Param& p = s.param;
    const af_PointLight_Scan& c = s.scan;
    // Both base thresholds are scaled by a percentage looked up at the scan's minimum: a base of
    // 200 with a looked-up 50 becomes 100. g0 arrives already reduced for short scans by
    // gsumThreshold.
    int64_t sth = p.scnt_th * lookup(c.scnt_min64, p.scnt_pt, p.scnt_val, 4) / 100;
    int64_t gth = g0 * lookup(c.gsum_min, p.gsum_pt, p.gsum_val, 4) / 100;
    AF_LOG("%s: ScntTH_t(%d) GsumTH_t(%d)", tag, af_SatI32(sth), af_SatI32(gth));
    // 100 is the neutral factor; it stays when the scan has covered no positive span of positions,
    // so the thresholds are then not changed below.
    int64_t f = 100;
    const int64_t span = static_cast<int64_t>(c.pos_max) - c.pos_min;
    if (span >= 1) f = lookup(span, p.span_pt, p.span_val, 2);
    // The span factor counts only from small_pos_iso upwards. At a lower ISO, f is computed but
    // has no effect.
    if (s.in.iso >= p.small_pos_iso) {
        sth = sth * f / 100;
        gth = gth * f / 100;
        AF_LOG("%s: small Pos reduce TH (%d)", tag, af_SatI32(f));
    }
    AF_LOG("%s: ScntTH(%d) GsumTH(%d)", tag, af_SatI32(sth), af_SatI32(gth));
    // The spreads are relative to the maximum, in thousandths: a maximum of 800 and a minimum of
    // 600 give 200 * 1000 / 800 = 250. The thresholds are therefore in thousandths too.
    const int64_t gdiff = permille(c.gsum_max - c.gsum_min, c.gsum_max);
    const int64_t sdiff = permille(c.scnt_max64 - c.scnt_min64, c.scnt_max64);
    // Either curve alone is enough for a yes, and a spread equal to its threshold is not.
    const int32_t res = gdiff > gth ? 1 : (sdiff > sth ? 1 : 0);
    AF_LOG("%s: %d GSum (%d/%d), TH %d", tag, s.in.sample_index, af_SatI32(gdiff), af_SatI32(c.gsum_max),
           af_SatI32(gth));
    AF_LOG(", SCnt (%d/%d) TH %d, res %d \n", af_SatI32(sdiff), af_SatI32(c.scnt_max64), af_SatI32(sth), res);
    return res;
}

int64_t gsumThreshold(const af_PointLight_State& s) {
    const af_PointLight_Param& p = s.param;
    // A scan with few samples has had less chance to spread, so its threshold ramps up with the
    // count: 2 samples of a configured 4 and a gsum_th of 100 give 50. A sample setting of 0 or
    // less turns the ramp off.
    if (p.sample > 0 && s.scan.sample_count < p.sample) {
        return static_cast<int64_t>(s.scan.sample_count) * p.gsum_th / p.sample;
    }
    return p.gsum_th;
}

// The PD gate's NonSat threshold at confidence conf: linear between the two gate points.
int32_t gateThreshold(const af_PointLight_Param& p, int32_t conf) {
    // Between the gate points the threshold follows conf: for confidences 20 and 60 with
    // thresholds 100 and 200, conf 40 gives 100 + 20 * 100 / 40 = 150.
    if (conf <= p.pd_gate_conf[0]) return p.pd_gate_nonsat[0];
    if (conf > p.pd_gate_conf[1]) return p.pd_gate_nonsat[1];
    const int64_t span = static_cast<int64_t>(p.pd_gate_conf[1]) - p.pd_gate_conf[0];
    return af_SatI32(p.pd_gate_nonsat[0] + (static_cast<int64_t>(conf) - p.pd_gate_conf[0]) *
                                                (static_cast<int64_t>(p.pd_gate_nonsat[1]) - p.pd_gate_nonsat[0]) /
                                                (span == 0 ? 1 : span));
}

// Refines an extremum by fitting a parabola through sample k and its two neighbours. A position is
// returned even when the fit is refused, so the caller must read fit_rejected, which each call
// overwrites, before using the result.
int32_t modifyPos(af_PointLight_Data* data, int32_t k, const int64_t* v, int32_t inf, int32_t b, int32_t c,
                  bool minimum) {
    af_PointLight_State& s = data->s;
    const af_PointLight_Samples& sm = s.samples;
    const int32_t cur = s.in.sample_index;
    int32_t rejected = 0;
    int32_t ret = 0;
    // An index past the current sample names a position this scan has not measured yet. It is
    // refused, and the stored position is returned only if the index at least lies inside the
    // array.
    if (k < 0 || k >= kAfPlSamples || k > cur) {
        rejected = 1;
        ret = k >= 0 && k < kAfPlSamples ? sm.pos[k] : inf;
    } else if (k == 0 || k == cur) {
        ret = sm.pos[k];
        // The first and the current sample lack a neighbour on one side, so no parabola is
        // possible. The raw position is kept unless it equals an end of the search range, where
        // the true extremum could lie beyond.
        rejected = ret == b || ret == c ? 1 : 0;
    } else if (minimum ? (v[k] > v[k - 1] || v[k] > v[k + 1]) : (v[k] < v[k - 1] || v[k] < v[k + 1])) {
        // Sample k is not a local extremum. The comparisons are strict, so a neighbour with an
        // equal value does not cause a refusal.
        rejected = 1;
        ret = sm.pos[k];
    } else {
        const int32_t x[3] = {sm.pos[k - 1], sm.pos[k], sm.pos[k + 1]};
        if (x[0] == x[1] || x[1] == x[2] || x[0] == x[2]) {
            // The lens did not move between two of the samples: no parabola through them.
            rejected = 1;
            ret = sm.pos[k];
        } else {
            int64_t y[3] = {v[k - 1], v[k], v[k + 1]};
            if (minimum) {
                // A minimum is mirrored into a maximum so that both directions share one fit.
                // Values 50, 20, 40 have top 50 and become 50, 80, 60; the mirroring leaves the
                // lens position of the vertex where it was.
                const int64_t top = y[0] > y[2] ? y[0] : y[2];
                for (int64_t& e : y) e = af_PlCap(2 * top - e);
            }
            ret = af_PolyFit(3, x, y);
            AF_LOG(minimum ? "[AFing][A]%d [B]%d [C]%d [min]%d [ret] %d " : "[AFing][A]%d [B]%d [C]%d [max]%d [ret] %d ",
                   x[0], x[1], x[2], af_SatI32(v[k]), ret);
            // The fit may land outside the three samples' useful range; the infinity position is
            // its lower bound. The upper end is checked later, in accepted().
            if (ret < inf) {
                ret = inf;
                AF_LOG("[AFing]modifyPos to [ret] %d ", ret);
            }
        }
    }
    s.fit_rejected = rejected;
    AF_LOG("[PLF] %d ret %d\n", rejected, ret);
    return ret;
}

// Whether a refined position is kept: not rejected, inside the position fractions of the range
// (only up to version level 6), within the extension rule and not beyond range end C.
bool accepted(const af_PointLight_State& s, int32_t f, int32_t b, int32_t c) {
    const af_PointLight_Param& p = s.param;
    if (s.fit_rejected) return false;
    if (p.version_level <= 6) {
        // Each bound lies one part in pos_frac of the way from b to c: b = 100, c = 200 and a
        // fraction of 4 give (200 + 300) / 4 = 125. A larger number means nearer to b. Both
        // settings are divisors and must not be 0.
        const int64_t lo = (c + static_cast<int64_t>(b) * (p.pos_frac_low - 1)) / p.pos_frac_low;
        const int64_t hi = (c + static_cast<int64_t>(b) * (p.pos_frac_high - 1)) / p.pos_frac_high;
        if (f < lo || f > hi) return false;
    }
    if (p.ext_enable) {
        const int64_t x = s.ext_words[0];
        const int64_t y = s.ext_words[1];
        // The first word may exceed the second by at most ext_check_pct percent: with 20 percent
        // and y = 1000, x = 1200 passes and x = 1250 is refused.
        if (p.ext_check_pct * y / 100 < x - y) return false;
    }
    if (b < c && f > c) return false;
    return true;
}

}  // namespace

// The tests run from veto to shortcut to curve judgement, and the first that decides returns. The
// call is not a pure query: it can restart the extremes and it stores the PD gate's threshold.
int32_t FsOnPL(af_PointLight_Data* data) {
    if (!data) return 0;
    af_PointLight_State& s = data->s;
    const af_PointLight_Param& p = s.param;
    const int32_t i = s.in.sample_index;
    const int64_t g0 = gsumThreshold(s);
    if (abnormalJump(s, "[FsOnPL]")) return 0;
    // The smallest count of the whole scan is tested, so a single low sample keeps the answer at 0
    // until the extremes restart.
    if (s.scan.scnt_min64 < p.scnt_min) {
        AF_LOG("[FsOnPL]: %d SCnt %d \n", i, af_SatI32(s.scan.scnt_min64));
        return 0;
    }
    // An index outside the arrays counts as no PD confidence.
    const int32_t conf = i >= 0 && i < kAfPlSamples ? s.samples.pd_conf[i] : 0;
    s.pd_gate_nonsat_th = gateThreshold(p, conf);
    const int64_t nonsat = PointLight_CalcNonSatGMean(data);
    // A confident PD reading vetoes the point light only together with a high NonSat value; the
    // threshold for that value moves with the confidence.
    if (conf >= p.pd_gate_conf[0] && nonsat >= s.pd_gate_nonsat_th) {
        AF_LOG("[FsOnPL]Not PL PD:%d PD_TH:%d NonSat:%lld NonSat_TH: %d \n", conf, p.pd_gate_conf[0],
               static_cast<long long>(nonsat), s.pd_gate_nonsat_th);
        return 0;
    }
    // For these two AF types a low NonSat value settles the matter at once, without the GSum and
    // SCnt spreads.
    if (s.in.af_type == 1 && nonsat < p.taf_nonsat_th) {
        AF_LOG("[FsOnPL]Is TAF PL NonSat:%lld NonSat_TH: %d ", static_cast<long long>(nonsat), p.taf_nonsat_th);
        return 1;
    }
    if (s.in.af_type == 4 && nonsat < p.caf_nonsat_th) {
        AF_LOG("[FsOnPL]Is CAF PL NonSat:%lld NonSat_TH: %d", static_cast<long long>(nonsat), p.caf_nonsat_th);
        return 1;
    }
    return thresholds(s, "[FsOnPL]", g0);
}

int32_t CafOnPL(af_PointLight_Data* data) {
    if (!data) return 0;
    af_PointLight_State& s = data->s;
    const int64_t g0 = gsumThreshold(s);
    if (abnormalJump(s, "[CafOnPL]")) return 0;
    return thresholds(s, "[CafOnPL]", g0);
}

int32_t Fitting_error(const int32_t pos[3], const int32_t eq_pos[3], const int64_t values[3], int32_t eq_flag) {
    const int32_t* x = eq_flag ? eq_pos : pos;
    if (x[0] == x[1] || x[1] == x[2] || x[0] == x[2]) {
        AF_LOG("[Fitting_error]  Same lens position \n");
        return 0;
    }
    // The positions must run strictly one way, up or down, so that the middle value really lies
    // between its neighbours.
    const bool between = (x[0] < x[1] && x[1] < x[2]) || (x[0] > x[1] && x[1] > x[2]);
    if (!between) {
        AF_LOG("[Fitting_error]  Abnormal lens position \n");
        return 0;
    }
    if (x[0] == 0 || x[1] == 0 || x[2] == 0) return 0;
    // The middle value must be strictly the highest. A tie gives 0 here, whereas modifyPos lets a
    // tie through.
    if (!(values[1] > values[0] && values[1] > values[2])) return 0;
    return af_PolyFit(3, x, values);
}

int32_t PointLight_ModifyPosMax(af_PointLight_Data* data, int32_t k, const int64_t* curve, int32_t inf_pos,
                                int32_t range_b, int32_t range_c) {
    if (!data || !curve) return inf_pos;
    return modifyPos(data, k, curve, inf_pos, range_b, range_c, false);
}

int32_t PointLight_ModifyPosMin(af_PointLight_Data* data, int32_t k, const int64_t* curve, int32_t inf_pos,
                                int32_t range_b, int32_t range_c) {
    if (!data || !curve) return inf_pos;
    return modifyPos(data, k, curve, inf_pos, range_b, range_c, true);
}

int32_t PointLight_SelectPos(af_PointLight_Data* data, int32_t inf_pos, int32_t* curve_out, int32_t range_b,
                             int32_t range_c) {
    if (!data) return inf_pos;
    af_PointLight_State& s = data->s;
    const af_PointLight_Param& p = s.param;
    const af_PointLight_Scan& c = s.scan;
    int32_t curve = 0;
    int32_t f = 0;
    int32_t best = inf_pos;
    if (s.plfv_valid) {
        AF_LOG("[PLAF] Select plfv info.\n");
        // fallback_inf is sticky in this branch: once an earlier refusal has set it, the
        // refinement is skipped and the infinity position stands.
        if (p.inf_enable || s.fallback_inf) {
            s.fallback_inf = 1;
        } else {
            f = PointLight_ModifyPosMax(data, c.plfv_max_index, s.samples.spot_plfv, inf_pos, range_b, range_c);
            if (accepted(s, f, range_b, range_c)) {
                best = f;
            } else {
                s.fallback_inf = 1;
            }
        }
        AF_LOG("[PLAF] ret=%d, BestPos=%d InfPos=%d PLPos=%d", s.state, best, inf_pos, f);
        AF_LOG("enable(inf/ext/max)=(%d/%d/%d)", p.inf_enable, p.ext_enable, p.max_enable);
    } else {
        const int32_t w = c.weight_area_min_index;
        const int32_t t = c.total_area_min_index;
        const int32_t cur = s.in.sample_index;
        // The area minimum at the smaller lens position is preferred, but not when it is the
        // current sample, because the curve may still be falling there. With w at position 200, t
        // at 240 and neither current, the weighted curve is used; if t is current, it is used
        // whatever the positions.
        const bool use_weighted = (s.samples.pos[w] < s.samples.pos[t] && w != cur) || t == cur;
        const int32_t k = use_weighted ? w : t;
        curve = use_weighted ? 4 : 5;
        f = PointLight_ModifyPosMin(data, k, use_weighted ? s.samples.weight_area : s.samples.total_area, inf_pos,
                                    range_b, range_c);
        if (accepted(s, f, range_b, range_c)) {
            best = f;
        } else {
            s.fallback_inf = 1;
        }
        AF_LOG("[PLAF] ret=%d, BestPos=%d InfPos=%d PLPos=%d", s.state, best, inf_pos, f);
        AF_LOG("enable(inf/ext/max)=(%d/%d/%d)", p.inf_enable, p.ext_enable, p.max_enable);
        AF_LOG("idx=%d(%d/%d)\n", k, t, w);
    }
    if (curve_out) *curve_out = curve;
    return best;
}

int32_t PointLight_GetLevel(const af_PointLight_Data* data, const int32_t iso_axis[8]) {
    if (!data || !iso_axis) return 0;
    const int32_t iso = data->s.in.iso;
    // Segment 0 is the default, for an ISO below iso_axis[1]. With an axis starting 100, 200, 400,
    // an ISO of 300 selects segment 1.
    int32_t j = 0;
    // Segment 6 is the last that has an upper point, iso_axis[7], so every higher ISO uses it as
    // well.
    if (iso >= iso_axis[6]) {
        j = 6;
    } else {
        for (int32_t k = 1; k <= 5; ++k) {
            if (iso >= iso_axis[k] && iso < iso_axis[k + 1]) j = k;
        }
    }
    const int32_t* step = data->s.param.step_iso;
    return af_Interpolate(iso, iso_axis[j], iso_axis[j + 1], step[j], step[j + 1]);
}
