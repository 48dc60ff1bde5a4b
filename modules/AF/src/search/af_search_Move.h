// Lens moves of the contrast search: the approach towards the search range (also the adapter's
// lens mover), the step sizes, the direction a search takes when nothing has decided it yet, and
// the next search position on either side of the lens.
#pragma once

#include <cstdint>

#include "af_search_Function.h"

// One move from `from` towards `target` when a move may cover at most maxMove DAC (below 2 counts
// as 1): the target itself when it is in reach, else the distance split into the fewest equal
// moves, rounded. 64-bit inside: the positions come from the host.
int32_t af_search_approachMove(int32_t from, int32_t target, int32_t maxMove);

// The step sizes a search works with, in DAC.
struct af_search_StepSizes {
    int32_t base;     // stepSizeMaxSearch % of totalDistance, rounded, at least 1
    int32_t unit;     // the same without the lower bound: the fit window's and the rules' unit
    int32_t speed;    // searchSpeed % of base (af_search_getStepSize)
    int32_t start;    // stepSizeMaxStart % of totalDistance, rounded: the approach's largest move
};
af_search_StepSizes af_search_stepSizes(const af_search_Handle* handle);

// -1, 0 or 1.
// (percent x distance + 50) / 100 in 64 bits: both come from tuning.
inline int64_t af_search_percentOf(int32_t percent, int32_t distance) {
    return (static_cast<int64_t>(percent) * distance + 50) / 100;
}
inline int32_t af_search_sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The direction while no side has decided it: the search's own searchDir when set; else onwards
// from the previous position; else up only when the lens is within `unit` below dacValidMax.
int32_t af_search_initialDirection(const af_search_Handle* handle, int32_t unit);

// The next search position from the current frame's dacCurr in direction d (1 or -1), given the
// visited range [visitedMin, visitedMax] of the step that asks.
int32_t af_search_nextPosition(const af_search_Handle* handle, int32_t d, int32_t visitedMin, int32_t visitedMax,
                               const af_search_StepSizes& steps);
