// The final CWR range of the flow tuning (bytes 48 and 52 of ae_flow_Param). A range that is not
// tuned (its top below its bottom, or below 1) reads as the built-in one, so that no target
// collapses to 0.
#pragma once

#include <stdint.h>

#include "ae_param_Records.h"

inline void ae_cwr_range(const ae_flow_Param& flow, int32_t* lo, int32_t* hi) {
    *lo = flow.cwr_range[0];
    *hi = flow.cwr_range[1];
    if (*hi < *lo || *hi < 1) {
        *lo = 1;
        *hi = 7200;
    }
}

// A CWR held to the range: below by its bottom, then above by its top.
inline int32_t ae_cwr_held(const ae_flow_Param& flow, int32_t cwr) {
    int32_t lo, hi;
    ae_cwr_range(flow, &lo, &hi);
    if (cwr < lo) cwr = lo;
    if (cwr > hi) cwr = hi;
    return cwr;
}
