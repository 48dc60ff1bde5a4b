// The core context of one sensor, assembled from its owners' types-only headers. It is allocated
// zeroed at create and freed at destroy; the estimation core, the statistic adaptor and the
// assist sub-modules keep their working records inside it for its whole life.
#ifndef AWB_CORE_DATA_H
#define AWB_CORE_DATA_H

#include <cstddef>
#include <cstdint>

#include "base/awb_stat_buf.h"
#include "core/awb_core_types.h"
#include "hw_adapt/awb_hw_adapt_types.h"
#include "submodules/aimap/awb_aimap_types.h"
#include "submodules/colorsensor/awb_colorsensor_types.h"
#include "submodules/face/awb_face_types.h"
#include "submodules/paneldamping/awb_paneldamping_types.h"
#include "submodules/pwb/awb_pwb_types.h"
#include "submodules/sunsky/awb_sunsky_types.h"
#include "tindle.h"

// What the estimation core and the assists share: everything of the core context but its first
// eight bytes.
struct awb_submodule_area {
    awb_core_state core;
    awb_hw_adapt_ctx hw_adapt;
    face_ast_data face;
    sunast_data sunast;
    moonast_data moonast;
    cs_ast_data cs;
    awb_pdamp_ctx pdamp;
    awb_pwb_ctx pwb;
};

struct awb_core_data {
    int32_t sensor;      // the sensor index the logs print
    int32_t log_enable;  // first argument of every leveled log call
    awb_submodule_area sub;
    awb_ext_func funcs;       // the core's copies of the host callbacks
    awb_log_flag_func log;    // the current log
    awb_log_func err_log;     // the error log
    awb_stat_buf_set stat_bufs;
};
static_assert(offsetof(awb_core_data, sub) == 8, "the sub-module area starts eight bytes in");

#endif  // AWB_CORE_DATA_H
