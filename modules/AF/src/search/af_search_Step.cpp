// The search step: one frame of the contrast search. It collects (position, FV) points, fits a
// local quadratic over the equivalent positions near the current point (near the best one once
// the peak is found) and a global line over all positions, decides from the FV drop on each side
// whether the peak is bracketed, and proposes the next lens position; it ends at the fitted peak,
// or at the fail position when the curve does not qualify.
#include <algorithm>
#include <cstdlib>

#include "af_numeric.h"
#include "af_search_Fit.h"
#include "af_search_Move.h"
#include "af_search_Progress.h"
#include "af_search_Step.h"

namespace {

// A percent value as a fraction, formed in single precision.
double fraction(int32_t percent) { return static_cast<float>(percent) / 100.0f; }

int32_t signOf(double v) { return v > 0.0 ? 1 : v < 0.0 ? -1 : 0; }

bool troughMode(const af_search_Handle* h) { return (h->config.modeFlag & af_search_kModeTrough) != 0; }

// The local quadratic at x.
double localFv(const af_search_FitResult& fit, int64_t x) { return af_search_polyEval(fit.local, 3, static_cast<double>(x)); }

// Where the local fit takes its points: around the current point, or the best one once the peak
// is found, reaching 2 units towards the second-best point and 1 unit the other way, shifted
// rather than cut where it meets the end of the visited range.
void placeWindow(af_search_Handle* h, const af_search_StepSizes& steps) {
    af_search_State& st = h->state;
    af_search_Progress& pr = st.progress;
    const af_search_PointList& pts = st.points;
    const bool trough = troughMode(h);
    const af_search_Rank* ranks = trough ? pts.lowest : pts.highest;
    const int64_t c = pr.peakFound ? ranks[0].position : st.input.dacCurr;
    const int64_t u = steps.unit;
    const bool secondBeyond = trough ? ranks[1].position < ranks[0].position : ranks[1].position > ranks[0].position;
    int64_t high = secondBeyond ? c + 2 * u : c + u;
    int64_t low = secondBeyond ? c - u : c - 2 * u;
    if (high > pr.visitedMax) low -= high - pr.visitedMax;
    high = std::min<int64_t>(high, pr.visitedMax);
    if (low < pr.visitedMin) {
        high = std::min<int64_t>(high + (pr.visitedMin - low), pr.visitedMax);
        low = pr.visitedMin;
    }
    pr.windowLow = static_cast<int32_t>(low);
    pr.windowHigh = static_cast<int32_t>(high);
}

// The local quadratic at the ends of the points it used (inside the valid range): the higher end
// is the peak, the other the trough, unless the vertex lies between them.
void evaluateSharp(af_search_Handle* h) {
    af_search_State& st = h->state;
    const af_search_SearchParam& sp = st.searchParam;
    const af_search_FitResult& fit = st.fit;
    af_search_Evaluation& e = st.sharp;
    e.left = static_cast<int32_t>(af_ClampI64(fit.localEqMin, sp.dacValidMin, sp.dacValidMax));
    e.right = static_cast<int32_t>(af_ClampI64(fit.localEqMax, sp.dacValidMin, sp.dacValidMax));
    e.fvLeft = localFv(fit, e.left);
    e.fvRight = localFv(fit, e.right);
    const bool leftHigher = e.fvLeft >= e.fvRight;
    e.peak = leftHigher ? e.left : e.right;
    e.fvPeak = leftHigher ? e.fvLeft : e.fvRight;
    e.trough = leftHigher ? e.right : e.left;
    e.fvTrough = leftHigher ? e.fvRight : e.fvLeft;
    int32_t vertex = 0;
    if (af_search_vertex(fit.local, e.left, e.right, &vertex)) {
        if (fit.local[2] < 0.0) {
            e.peak = vertex;
            e.fvPeak = localFv(fit, vertex);
        } else {
            e.trough = vertex;
            e.fvTrough = localFv(fit, vertex);
        }
    }
    e.fvLeft = std::max(e.fvLeft, 0.0);
    e.fvRight = std::max(e.fvRight, 0.0);
    e.fvTrough = std::max(e.fvTrough, 0.0);
    e.fvPeak = std::max(e.fvPeak, 0.0);
}

// Once the peak is found: the sharp curve widened to the covered distance around the peak (at
// most one unit), its ends falling as steeply as the sharp curve's steeper side on average.
void evaluateFlat(af_search_Handle* h, const af_search_StepSizes& steps) {
    af_search_State& st = h->state;
    const af_search_Evaluation& sharp = st.sharp;
    af_search_Evaluation& flat = st.flat;
    flat = sharp;
    const bool trough = troughMode(h);
    const double s = trough ? -1.0 : 1.0;
    const int64_t e = trough ? sharp.trough : sharp.peak;
    const double b = trough ? sharp.fvTrough : sharp.fvPeak;
    const int64_t span = std::max<int64_t>(sharp.right - e, std::max<int64_t>(e - sharp.left, 0));
    const int64_t covered = std::min<int64_t>(
        steps.unit, std::max<int64_t>(int64_t{st.progress.visitedEqMax} - e, e - int64_t{st.progress.visitedEqMin}));
    double drop = 0.0;
    if (span != 0) {
        drop = std::max(std::max((b - sharp.fvLeft) * s, 0.0), (b - sharp.fvRight) * s) * static_cast<double>(covered) /
               static_cast<double>(span);
    }
    flat.left = af_SatI32(e - covered);
    flat.right = af_SatI32(e + covered);
    flat.fvLeft = flat.fvRight = b - s * drop;
}

// The frame's evaluation: window, fits, evaluations, curve values.
void fitAndEvaluate(af_search_Handle* h, const af_search_StepSizes& steps) {
    af_search_State& st = h->state;
    placeWindow(h, steps);
    af_search_fitCurves(h, &st.fit, h->workspace, af_search_kWorkspaceSize);
    evaluateSharp(h);
    af_search_CurveInfo& curve = st.curve;
    if (st.progress.peakFound) {
        evaluateFlat(h, steps);
        curve.fvFlatLeft = static_cast<float>(st.flat.fvLeft);
        curve.fvFlatRight = static_cast<float>(st.flat.fvRight);
        curve.fvFlatTrough = static_cast<float>(st.flat.fvTrough);
        curve.fvFlatPeak = static_cast<float>(st.flat.fvPeak);
    } else {
        curve.fvSharpLeft = static_cast<float>(st.sharp.fvLeft);
        curve.fvSharpRight = static_cast<float>(st.sharp.fvRight);
        curve.fvSharpTrough = static_cast<float>(st.sharp.fvTrough);
        curve.fvSharpPeak = static_cast<float>(st.sharp.fvPeak);
    }
    curve.determinationLocal = static_cast<float>(st.fit.determinationLocal);
    curve.determinationGlobal = static_cast<float>(st.fit.determinationGlobal);
}

// The FV drop from the peak (trough) to a side: deep enough by ratio and by difference.
bool dropPasses(double side, double peak, int32_t ratioPercent, float diffMin) {
    const double hi = std::max(side, peak), lo = std::min(side, peak);
    return hi != 0.0 && lo / hi < fraction(ratioPercent) && hi - lo > diffMin;
}

// Which sides of the peak are confirmed, and so the direction; both confirmed: the peak is found.
void decideSides(af_search_Handle* h, const af_search_StepSizes& steps) {
    af_search_State& st = h->state;
    af_search_Progress& pr = st.progress;
    const af_search_SearchParam& sp = st.searchParam;
    const int32_t mode = h->config.modeFlag;
    const bool trough = troughMode(h);
    const int32_t curr = st.input.dacCurr;
    const double peak = trough ? st.sharp.fvTrough : st.sharp.fvPeak;
    const double left = st.sharp.fvLeft, right = st.sharp.fvRight;

    // An FV drop deep enough: the first one on a side is where that side was confirmed.
    const bool lowSharp = dropPasses(left, peak, sp.fvRatioSharp, sp.fvDiffMinSharp);
    const bool highSharp = dropPasses(right, peak, sp.fvRatioSharp, sp.fvDiffMinSharp);
    if (lowSharp) {
        if (pr.returnMin == 0) pr.returnMin = curr;
        pr.lowConfirmed = 1;
    }
    if (highSharp) {
        if (pr.returnMax == 0) pr.returnMax = curr;
        pr.highConfirmed = 1;
    }
    // The lens has seen the end of the search range.
    if (!lowSharp && pr.visitedMin <= sp.dacSearchMin) pr.lowConfirmed = 1;
    if (!highSharp && pr.visitedMax >= sp.dacSearchMax) pr.highConfirmed = 1;
    // Once one side has dropped, a shallower drop suffices on the other.
    if (pr.returnMax != 0 && dropPasses(left, peak, sp.fvRatioSub, sp.fvDiffMinSub)) {
        if (!pr.lowConfirmed) pr.returnMin = curr;
        pr.lowConfirmed = 1;
    }
    if (pr.returnMin != 0 && dropPasses(right, peak, sp.fvRatioSub, sp.fvDiffMinSub)) {
        if (!pr.highConfirmed) pr.returnMax = curr;
        pr.highConfirmed = 1;
    }
    if ((st.input.inputFlag & af_search_kInputForceHigh) && pr.lowConfirmed) {
        pr.highConfirmed = 1;
        pr.highForced = 1;
    }
    if ((st.input.inputFlag & af_search_kInputDouble) && !(pr.lowConfirmed && pr.highConfirmed)) pr.inputSeen = 1;

    // Boundary cluster: the best three points huddle within a unit of the best, far from where
    // the lens has been on one side, and not next to a valid bound.
    const af_search_Rank* ranks = trough ? st.points.lowest : st.points.highest;
    const int64_t p = ranks[0].position, u = steps.unit;
    const bool farBelow = pr.visitedMin < p - 3 * u;
    const bool farAbove = pr.visitedMax > p + 3 * u;
    pr.clusterFired = 0;
    if (farBelow || farAbove) {
        bool huddled = p >= sp.dacValidMin + u && p <= sp.dacValidMax - u;
        for (int32_t k = 0; k < af_search_kRanks; ++k) huddled = huddled && std::llabs(ranks[k].position - p) <= u;
        if (huddled && (mode & af_search_kModeClusterLow) && farBelow) {
            pr.lowConfirmed = 1;
            pr.clusterFired = 1;
        } else if (huddled && (mode & af_search_kModeClusterHigh) && farAbove) {
            pr.highConfirmed = 1;
            pr.clusterFired = 1;
        }
    }

    // Monotonic slope: both fits good and agreeing on a rising (falling) curve over a long run.
    pr.slopeFired = 0;
    const int32_t localSlope = signOf(st.fit.local[1]);
    if (static_cast<float>(st.fit.determinationLocal) > 0.9f && static_cast<float>(st.fit.determinationGlobal) > 0.9f &&
        localSlope == signOf(st.fit.global[1]) && st.run.length > 3) {
        const int32_t slope = trough ? -localSlope : localSlope;
        if (slope > 0 && (mode & af_search_kModeSlopeLow)) {
            pr.lowConfirmed = 1;
            pr.slopeFired = 1;
        } else if (slope < 0 && (mode & af_search_kModeSlopeHigh)) {
            pr.highConfirmed = 1;
            pr.slopeFired = 1;
        }
    }

    if (pr.lowConfirmed && pr.highConfirmed) {
        pr.peakFound = 1;
        pr.direction = 0;
    } else if (pr.lowConfirmed) {
        pr.direction = 1;
    } else if (pr.highConfirmed) {
        pr.direction = -1;
    } else {
        pr.direction = af_search_initialDirection(h, steps.unit);
    }
}

// After the peak is found: whether a side still needs points before the fitted peak q can be
// trusted, and which. Writes the decision bits 11 to 15; 0 finishes the search.
int32_t postPeakDirection(af_search_Handle* h, int64_t q) {
    af_search_State& st = h->state;
    af_search_Progress& pr = st.progress;
    const af_search_SearchParam& sp = st.searchParam;
    const af_search_PointList& pts = st.points;
    const bool trough = troughMode(h);
    const int32_t n = pts.count;
    const int64_t u = af_search_bestPoint(h).position;
    const int64_t w = trough ? st.run.lowest.position : st.run.highest.position;
    const af_search_Config& cfg = h->config;
    const int64_t a =
        (static_cast<int64_t>(cfg.totalDistance) * (static_cast<int64_t>(cfg.stepSizeMaxSearch) * sp.searchSpeed / 200) + 50) /
        100;
    const int32_t lastMove = n >= 2 ? af_search_sign(int64_t{pts.position[n - 1]} - pts.position[n - 2]) : 0;
    const bool roomBelow = pr.visitedMin > sp.dacValidMin, roomAbove = pr.visitedMax < sp.dacValidMax;

    int32_t lone = 0;  // a single point on a valid bound: away from it
    if (n <= 1 && n > 0 && pts.position[0] == sp.dacValidMin) lone = 1;
    else if (n <= 1 && n > 0 && pts.position[0] == sp.dacValidMax) lone = -1;
    int32_t bestAtEnd = 0;  // the best point at an end of the visited range
    if (u == pr.visitedMin && u > sp.dacValidMin) bestAtEnd = -1;
    else if (u == pr.visitedMax && u < sp.dacValidMax) bestAtEnd = 1;
    const bool runBestLow = w == pr.visitedMin && w > sp.dacValidMin;
    const bool runBestHigh = w == pr.visitedMax && w < sp.dacValidMax;
    bool downAnomaly = false, upAnomaly = false;  // dacEq did not follow the last move
    if (n >= 2) {
        downAnomaly = lastMove < 0 && pts.dacEq[n - 1] >= pts.dacEq[n - 2] && roomBelow;
        upAnomaly = !downAnomaly && lastMove > 0 && pts.dacEq[n - 1] <= pts.dacEq[n - 2] && roomAbove;
    }
    const bool belowLacking = roomBelow && (pr.visitedEqMin >= q - a || pr.visitedMin >= q - a);
    const bool aboveLacking = !belowLacking && roomAbove && (pr.visitedEqMax <= q + a || pr.visitedMax <= q + a);

    pr.decision = (lone != 0 ? af_search_kFailLoneBound : 0) | (bestAtEnd != 0 ? af_search_kFailBestAtEnd : 0) |
                  (downAnomaly || upAnomaly ? af_search_kFailEqAnomaly : 0) |
                  (runBestLow || runBestHigh ? af_search_kFailRunBestAtEnd : 0) |
                  (belowLacking || aboveLacking ? af_search_kFailCoverage : 0);
    if (lone != 0) return lone;
    const bool doubt = downAnomaly || upAnomaly || belowLacking || aboveLacking || bestAtEnd != 0 || runBestLow ||
                       runBestHigh;
    if (!(q > sp.dacValidMin && q < sp.dacValidMax) || ((cfg.modeFlag & af_search_kModeEndBracketed) && pr.lowConfirmed && pr.highConfirmed) ||
        !doubt) {
        return 0;
    }
    if ((!downAnomaly && !belowLacking && bestAtEnd >= 0 && !runBestLow) ||
        ((upAnomaly || aboveLacking || bestAtEnd > 0 || runBestHigh) && lastMove > 0)) {
        return 1;
    }
    return -1;
}

// The next position in direction d, within the per-frame limit.
int32_t nextInDirection(const af_search_Handle* h, int32_t d) {
    const af_search_State& st = h->state;
    const int64_t limit = st.searchParam.dacStepSizeLimited;
    int64_t next = d > 0 ? st.progress.nextUp : st.progress.nextDown;
    if (limit != 0) {
        next = d > 0 ? std::min<int64_t>(next, int64_t{st.input.dacCurr} + limit)
                     : std::max<int64_t>(next, int64_t{st.input.dacCurr} - limit);
    }
    return static_cast<int32_t>(next);
}

// The flat curve too flat to show a peak (a trough).
bool tooFlat(const af_search_Handle* h) {
    const af_search_Evaluation& f = h->state.flat;
    const af_search_SearchParam& sp = h->state.searchParam;
    const double ratio = fraction(sp.fvRatioFlat);
    if (troughMode(h)) {
        const double m = std::max(f.fvLeft, f.fvRight);
        return m == 0.0 || f.fvTrough / m > ratio || m - f.fvTrough < sp.fvDiffMinFlat;
    }
    const double m = std::min(f.fvLeft, f.fvRight);
    return f.fvPeak == 0.0 || m / f.fvPeak > ratio || f.fvPeak - m < sp.fvDiffMinFlat;
}

// The boundary zone's width: ext % of totalDistance, halved (the search step's % when ext is 0).
int64_t boundaryZone(const af_search_Config& cfg, int32_t ext) {
    const int64_t x = ext != 0 ? ext : cfg.stepSizeMaxSearch;
    return (static_cast<int64_t>(cfg.totalDistance) * x + 50) / 200;
}

}  // namespace

void af_search_stepSearch(af_search_Handle* h) {
    af_search_State& st = h->state;
    af_search_Progress& pr = st.progress;
    af_search_Output& out = st.output;
    const af_search_SearchParam& sp = st.searchParam;
    const af_search_Config& cfg = h->config;
    const af_search_StepSizes steps = af_search_stepSizes(h);
    const int32_t curr = st.input.dacCurr;

    af_search_trackProgress(h, steps);
    if (!pr.started) {
        // Approach: towards the search range, in large equal moves.
        const int32_t target = static_cast<int32_t>(af_ClampI64(curr, sp.dacSearchMin, sp.dacSearchMax));
        out.dacNext = af_search_approachMove(curr, target, steps.start);
        out.dacBest = target;
        af_search_closeFrame(h);
        return;
    }

    af_search_addPoint(h);
    const bool peakBefore = pr.peakFound != 0;
    fitAndEvaluate(h, steps);
    if (!pr.peakFound && !(pr.lowConfirmed && pr.highConfirmed)) {
        decideSides(h, steps);
        // Found now: once more, with the window on the best point and the flat curve.
        if (pr.peakFound) fitAndEvaluate(h, steps);
    }

    pr.nextDown = af_search_nextPosition(h, -1, pr.visitedMin, pr.visitedMax, steps);
    pr.nextUp = af_search_nextPosition(h, 1, pr.visitedMin, pr.visitedMax, steps);

    const bool trough = troughMode(h);
    const int64_t q = trough ? st.sharp.trough : st.sharp.peak;
    out.isFinished = 0;
    if (pr.peakFound) {
        pr.direction = postPeakDirection(h, q);
        if (pr.direction != 0) {
            out.dacNext = nextInDirection(h, pr.direction);
            out.dacBest = af_search_bestPoint(h).position;
        } else {
            out.dacNext = out.dacBest = static_cast<int32_t>(q);
            out.isFinished = 1;
        }
    } else {
        out.dacNext = nextInDirection(h, pr.direction);
        out.dacBest = af_search_bestPoint(h).position;
    }

    const af_search_PointList& pts = st.points;
    const int32_t n = pts.count;
    pr.reversal = 0;
    if (n >= 2 && !out.isFinished) {
        const int32_t last = pts.position[n - 1], before = pts.position[n - 2];
        pr.reversal = (last > before && last > out.dacNext) || (last < before && last < out.dacNext);
    }

    int32_t flags = static_cast<int32_t>(pr.decision);
    if (pr.peakFound && tooFlat(h)) flags |= af_search_kFailFlat;
    if (n >= af_search_kMaxPoints) flags |= af_search_kFailFull;
    if (pr.slopeFired) flags |= af_search_kFailSlope;
    if (q > sp.dacValidMin && q < sp.dacValidMax && (q <= st.sharp.left || q >= st.sharp.right)) {
        flags |= af_search_kFailBeyondSpan;
    }
    if (q <= sp.dacValidMin + boundaryZone(cfg, cfg.boundaryMinExtension)) flags |= af_search_kFailLowBoundary;
    if (q >= sp.dacValidMax - boundaryZone(cfg, cfg.boundaryMaxExtension)) flags |= af_search_kFailHighBoundary;
    if (pr.highForced) flags |= af_search_kFailForced;
    if (pr.clusterFired) flags |= af_search_kFailCluster;
    if (pr.inputSeen) flags |= af_search_kFailInput;
    if (pr.reversal) flags |= af_search_kFailReversal;
    if ((st.input.inputFlag & af_search_kInputForceHigh) && (cfg.modeFlag & af_search_kModeInputEnds)) {
        flags |= af_search_kFailInputEnd;
    }
    const bool forcedEnd = (flags & (af_search_kFailFull | af_search_kFailInputEnd)) != 0;
    if (forcedEnd) out.isFinished = 1;
    const bool failed =
        forcedEnd ||
        (out.isFinished && (((flags & af_search_kFailLowBoundary) && !(cfg.modeFlag & af_search_kModeAcceptLowBoundary)) ||
                            ((flags & af_search_kFailHighBoundary) && !(cfg.modeFlag & af_search_kModeAcceptHighBoundary)) ||
                            ((flags & af_search_kFailFlat) && !(flags & af_search_kFailCluster))));
    out.failFlag = flags;
    out.isFailed = failed ? 1 : 0;
    if (failed) out.dacNext = out.dacBest = sp.dacFail;

    af_search_CurveInfo& curve = st.curve;
    if (peakBefore) {
        curve.fvSharpLeft = curve.fvSharpRight = curve.fvSharpTrough = curve.fvSharpPeak = 0.0f;
    } else if (!pr.peakFound) {
        curve.fvFlatLeft = curve.fvFlatRight = curve.fvFlatTrough = curve.fvFlatPeak = 0.0f;
    }
    af_search_closeFrame(h);
}
