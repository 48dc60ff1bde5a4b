// The one-shot step (modeFlag 0x2): a simpler search that walks until the best point has an FV
// drop on one side (or both), and then ends on the vertex of a parabola through the best point
// and its nearest neighbours.
#include <algorithm>

#include "af_search_Fit.h"
#include "af_search_Move.h"
#include "af_search_Progress.h"
#include "af_search_Step.h"

namespace {

// The lowest FV on each side of the best point: the lower of the two and the other, as ratios to
// the best FV and as differences from it. Skipped (the record keeps its values) while the best FV
// is 0.
void findSideMinima(af_search_Handle* h) {
    af_search_State& st = h->state;
    af_search_OneShot& os = st.oneShot;
    const af_search_PointList& pts = st.points;
    const af_search_Rank& best = pts.highest[0];
    if (best.fv == 0.0f) return;
    af_search_Rank left = best, right = best;
    for (int32_t i = 0; i < pts.count; ++i) {
        if (pts.position[i] < best.position && pts.fv[i] < left.fv) left = {i, pts.position[i], pts.fv[i]};
        if (pts.position[i] > best.position && pts.fv[i] < right.fv) right = {i, pts.position[i], pts.fv[i]};
    }
    os.lowerIsLeft = left.fv < right.fv ? 1 : 0;
    const af_search_Rank& lower = os.lowerIsLeft ? left : right;
    const af_search_Rank& other = os.lowerIsLeft ? right : left;
    os.lowerPosition = lower.position;
    os.otherPosition = other.position;
    os.lowerRatio = lower.fv / best.fv;
    os.otherRatio = other.fv / best.fv;
    os.lowerDiff = best.fv - lower.fv;
    os.otherDiff = best.fv - other.fv;
}

// The end position: the vertex of the parabola through the best point p and its nearest
// neighbours below and above (a missing one is the valid bound with FV 0), when it opens
// downwards; else p.
int32_t vertexNear(af_search_Handle* h, int32_t p) {
    af_search_State& st = h->state;
    af_search_OneShot& os = st.oneShot;
    const af_search_SearchParam& sp = st.searchParam;
    const af_search_PointList& pts = st.points;
    if (!(p > sp.dacValidMin && p < sp.dacValidMax)) return p;
    int32_t below = -1, above = -1;
    for (int32_t i = 0; i < pts.count; ++i) {
        const int32_t x = pts.position[i];
        if (x < p && x >= sp.dacValidMin && (below < 0 || x > pts.position[below])) below = i;
        if (x > p && x <= sp.dacValidMax && (above < 0 || x < pts.position[above])) above = i;
    }
    const af_search_Rank& best = pts.highest[0];
    double* x = h->workspace;
    double* y = h->workspace + 3;
    x[0] = below >= 0 ? pts.position[below] : sp.dacValidMin;
    y[0] = below >= 0 ? pts.fv[below] : 0.0;
    x[1] = p;
    y[1] = best.fv;
    x[2] = above >= 0 ? pts.position[above] : sp.dacValidMax;
    y[2] = above >= 0 ? pts.fv[above] : 0.0;
    af_search_FitJob job = {x, y, os.coefficients, 3, 3, &os.determination, h->workspace + 6,
                            af_search_kWorkspaceSize - 6};
    af_search_polyFitFallback(&job);
    int32_t vertex = p;
    if (!(os.coefficients[2] < 0.0) || !af_search_vertex(os.coefficients, INT32_MIN, INT32_MAX, &vertex)) return p;
    return vertex;
}

}  // namespace

void af_search_stepOneShot(af_search_Handle* h) {
    af_search_State& st = h->state;
    af_search_OneShot& os = st.oneShot;
    af_search_Output& out = st.output;
    const af_search_SearchParam& sp = st.searchParam;
    const af_search_StepSizes steps = af_search_stepSizes(h);
    const int32_t curr = st.input.dacCurr;

    af_search_trackProgress(h, steps);
    af_search_addPoint(h);
    // The range seen starts with the first frame. (Not "0 = unset": a lens range starting at 0
    // would forget its bottom each time it left it, and the search would shuttle there for ever.)
    const bool first = st.progress.callCount == 1;
    if (first || curr < os.dacMin) os.dacMin = curr;
    if (first || curr > os.dacMax) os.dacMax = curr;
    findSideMinima(h);

    os.oneSide = os.lowerDiff > sp.fvDiffMinSharp && os.lowerRatio < static_cast<float>(sp.fvRatioSharp) / 100.0f;
    os.bothSides = os.oneSide && os.otherDiff > sp.fvDiffMinSub &&
                   os.otherRatio < static_cast<float>(sp.fvRatioSub) / 100.0f;
    os.lowEndDone = os.dacMin <= sp.dacValidMin || (os.oneSide && os.lowerIsLeft);
    os.highEndDone = os.dacMax >= sp.dacValidMax || (os.oneSide && !os.lowerIsLeft);
    if (os.bothSides || (os.lowEndDone && os.highEndDone)) {
        os.direction = 0;
    } else if (os.lowEndDone) {
        os.direction = 1;
    } else if (os.highEndDone) {
        os.direction = -1;
    } else {
        os.direction = af_search_initialDirection(h, steps.unit);
    }

    if (os.direction != 0) {
        os.proposed = af_search_nextPosition(h, os.direction, os.dacMin, os.dacMax, steps);
    } else {
        os.proposed = vertexNear(h, st.points.highest[0].position);
    }
    out.dacNext = out.dacBest = os.proposed;
    out.isFinished = os.direction == 0 ? 1 : 0;
    out.isFailed = 0;
    out.failFlag = 0;
    if (os.direction == 0 && !os.oneSide && !os.bothSides) {
        out.isFailed = 1;
        out.dacNext = out.dacBest = sp.dacFail;
        out.failFlag = af_search_kFailFlat;
    }
    af_search_closeFrame(h);
}
