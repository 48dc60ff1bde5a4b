#include "af_numeric.h"
#include "af_search_Move.h"

#include <algorithm>

namespace {

// The percent of the distance, at least 1.
int64_t baseStep(int32_t percent, int32_t distance) {
    return std::max<int64_t>(1, af_search_percentOf(percent, distance));
}

// Inside the search range but outside its inner range: where full steps may be taken.
bool inOuterZone(const af_search_SearchParam& sp, int64_t p) {
    return (p < sp.dacSearchInnerMin && p >= sp.dacSearchMin) || (p > sp.dacSearchInnerMax && p <= sp.dacSearchMax);
}

}  // namespace

int32_t af_search_approachMove(int32_t from, int32_t target, int32_t maxMove) {
    const int64_t m = maxMove < 2 ? 1 : maxMove;
    const int64_t d = static_cast<int64_t>(target) - from;
    const int64_t distance = d < 0 ? -d : d;
    if (m >= distance) return target;
    const int64_t moves = (distance - 1) / m + 1;
    const int64_t move = (distance + moves / 2) / moves;
    return af_SatI32(d < 0 ? from - move : from + move);
}

int32_t af_search_scaleStepSize(int32_t percent, int32_t distance, int32_t speed) {
    // Single precision on purpose: the step is the search's own rounding of speed % of the base.
    const float scaled = static_cast<float>(speed) / 100.0f * static_cast<float>(baseStep(percent, distance)) + 0.5f;
    if (!(scaled < 2147483648.0f)) return INT32_MAX;
    return scaled < 1.0f ? 1 : static_cast<int32_t>(scaled);
}

int32_t af_search_getStepSize(const af_search_Handle* handle) {
    if (!handle) return 1;
    return af_search_scaleStepSize(handle->config.stepSizeMaxSearch, handle->config.totalDistance,
                                   handle->state.searchParam.searchSpeed);
}

int32_t af_search_getBaseStepSize(const af_search_Handle* handle) {
    if (!handle) return 1;
    return static_cast<int32_t>(
        std::min<int64_t>(INT32_MAX, baseStep(handle->config.stepSizeMaxSearch, handle->config.totalDistance)));
}

af_search_StepSizes af_search_stepSizes(const af_search_Handle* handle) {
    const af_search_Config& c = handle->config;
    af_search_StepSizes s;
    s.unit = af_SatI32(af_search_percentOf(c.stepSizeMaxSearch, c.totalDistance));
    s.base = std::max(1, s.unit);
    s.speed = af_search_getStepSize(handle);
    s.start = af_SatI32(af_search_percentOf(c.stepSizeMaxStart, c.totalDistance));
    return s;
}

int32_t af_search_initialDirection(const af_search_Handle* handle, int32_t unit) {
    const af_search_State& st = handle->state;
    if (st.searchParam.searchDir != 0) return af_search_sign(st.searchParam.searchDir);
    const int32_t curr = st.input.dacCurr;
    if (st.progress.dacPrev != 0) return st.progress.dacPrev < curr ? 1 : -1;
    const int64_t top = st.searchParam.dacValidMax;
    return top - unit <= curr && curr < top ? 1 : -1;
}

int32_t af_search_nextPosition(const af_search_Handle* handle, int32_t d, int32_t visitedMin, int32_t visitedMax,
                               const af_search_StepSizes& steps) {
    const af_search_State& st = handle->state;
    const af_search_SearchParam& sp = st.searchParam;
    const int64_t curr = st.input.dacCurr;
    const int64_t base = steps.base, speed = steps.speed;
    auto visited = [&](int64_t p) { return p >= visitedMin && p <= visitedMax; };

    int64_t e = curr + d * base;
    if (st.input.inputFlag & af_search_kInputDouble) {
        // Doubled steps only over ground already covered.
        if (visited(curr + 2 * d * base)) e = curr + 2 * d * base;
    } else if ((handle->config.modeFlag & af_search_kModeNoOuterSteps) == 0 && sp.dacSearchInnerMin != 0 && sp.dacSearchInnerMax != 0 &&
               inOuterZone(sp, curr) && inOuterZone(sp, e)) {
        // A full step inside the outer zone.
    } else {
        e = curr + d * std::min(base, speed);
        if (!visited(e)) e = curr + d * speed;
    }
    e = af_ClampI64(e, sp.dacValidMin, sp.dacValidMax);

    // Turning at a valid bound after a short last step: the step back is shortened by what the
    // last one fell short of a search step. Not for a lone point on a bound.
    const af_search_PointList& pts = st.points;
    const bool lonePointOnBound =
        pts.count == 1 && (pts.position[0] == sp.dacValidMin || pts.position[0] == sp.dacValidMax);
    if (!lonePointOnBound) {
        const int64_t g = static_cast<int64_t>(st.progress.dacPrev) - curr;
        if (curr == sp.dacValidMin && g > 0 && g < speed) {
            const int64_t lowered = e - (speed - g);
            if (e > sp.dacValidMin && lowered > sp.dacValidMin) e = lowered;
        } else if (curr == sp.dacValidMax && -g > 0 && -g < speed) {
            const int64_t raised = e + (speed + g);
            if (e < sp.dacValidMax && raised < sp.dacValidMax) e = raised;
        }
    }
    return af_SatI32(e);
}
