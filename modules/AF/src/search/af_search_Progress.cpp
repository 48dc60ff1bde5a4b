#include "af_search_Progress.h"

#include <algorithm>

namespace {

af_search_Rank rankOf(const af_search_PointList& pts, int32_t i) { return {i, pts.position[i], pts.fv[i]}; }

// Inserts r at the first rank that is empty or holds a higher FV (ascending: the lowest list) or
// a lower one (the highest list); the ranks below shift down and the last drops out. A point that
// ranks behind all three enters nowhere.
void enterRanks(af_search_Rank* ranks, const af_search_Rank& r, bool ascending) {
    for (int32_t k = 0; k < af_search_kRanks; ++k) {
        if (ranks[k].position == 0 || (ascending ? ranks[k].fv > r.fv : ranks[k].fv < r.fv)) {
            for (int32_t j = af_search_kRanks - 1; j > k; --j) ranks[j] = ranks[j - 1];
            ranks[k] = r;
            return;
        }
    }
}

}  // namespace

void af_search_trackProgress(af_search_Handle* handle, const af_search_StepSizes& steps) {
    af_search_State& st = handle->state;
    af_search_Progress& pr = st.progress;
    const int32_t curr = st.input.dacCurr, eq = st.input.dacEq;
    ++pr.callCount;
    if (pr.started) {
        if (curr < pr.visitedMin) {
            pr.visitedMin = curr;
            pr.frontier = 1;
        } else if (curr > pr.visitedMax) {
            pr.visitedMax = curr;
            pr.frontier = 1;
        } else {
            pr.frontier = 0;
        }
        pr.visitedEqMin = std::min(pr.visitedEqMin, eq);
        pr.visitedEqMax = std::max(pr.visitedEqMax, eq);
    } else if (curr >= st.searchParam.dacSearchMin && curr <= st.searchParam.dacSearchMax) {
        pr.started = 1;
        pr.frontier = 1;
        pr.direction = af_search_initialDirection(handle, steps.unit);
        pr.visitedMin = pr.visitedMax = curr;
        pr.visitedEqMin = pr.visitedEqMax = eq;
    } else {
        pr.frontier = 0;
    }
}

void af_search_addPoint(af_search_Handle* handle) {
    af_search_State& st = handle->state;
    af_search_PointList& pts = st.points;
    if (pts.count >= af_search_kMaxPoints || pts.count < 0) return;
    const int32_t i = pts.count;
    if (i == 0) {
        std::fill(pts.lowest, pts.lowest + af_search_kRanks, af_search_Rank{});
        std::fill(pts.highest, pts.highest + af_search_kRanks, af_search_Rank{});
    }
    pts.position[i] = st.input.dacCurr;
    pts.dacEq[i] = st.input.dacEq;
    pts.fv[i] = st.input.fv;
    pts.flags[i] = st.input.inputFlag;
    const af_search_Rank point = rankOf(pts, i);
    if (st.progress.frontier) {
        enterRanks(pts.lowest, point, true);
        enterRanks(pts.highest, point, false);
    }

    // The run: points moving one way. A point that does not leave the span of the two before it
    // turned back, and starts a new run from the point it turned at.
    af_search_Run& run = st.run;
    if (i == 0) {
        run.length = 1;
        run.lowest = run.highest = point;
    } else if (i == 1) {
        ++run.length;
    } else {
        const int32_t a = pts.position[i - 1], b = pts.position[i - 2];
        if (point.position < std::min(a, b) || point.position > std::max(a, b)) {
            ++run.length;
        } else {
            run.length = 2;
            run.lowest = run.highest = rankOf(pts, i - 1);
        }
    }
    if (run.lowest.position == 0 || run.lowest.fv > point.fv) run.lowest = point;
    if (run.highest.position == 0 || run.highest.fv < point.fv) run.highest = point;
    ++pts.count;
}

const af_search_Rank& af_search_bestPoint(const af_search_Handle* handle) {
    const af_search_PointList& pts = handle->state.points;
    return (handle->config.modeFlag & af_search_kModeTrough) ? pts.lowest[0] : pts.highest[0];
}

void af_search_closeFrame(af_search_Handle* handle) {
    af_search_State& st = handle->state;
    af_search_Output& out = st.output;
    st.progress.dacPrev = st.input.dacCurr;
    out.pointCount = st.progress.callCount;
    out.searchDir = af_search_sign(static_cast<int64_t>(out.dacNext) - st.input.dacCurr);
    out.dacReturnMin = st.progress.returnMin;
    out.dacReturnMax = st.progress.returnMax;
}
