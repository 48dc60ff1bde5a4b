// A scripted double of the estimation core's seam (core/awb_core_services.h), linked instead of
// the core: each step call advances the estimation state by one (the manual steps
// as 0 -> 3 -> 4), unless the script gives it a result; every call is recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace core_double {

struct Step {
    bool manual;       // mwb_core_process, else awb_core_process
    int32_t state_in;  // the estimation state the step found
};

// Steps called, in order.
std::vector<Step>& steps();
// Results of the next steps, front first; an empty script lets every step succeed. A negative
// result leaves the state as it was.
std::deque<int32_t>& script();
void reset();

}  // namespace core_double
