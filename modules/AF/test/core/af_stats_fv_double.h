// A Stats double for the search's closed loop: the window-1 focus value is what the test sets
// (the simulated lens's FV at the lens position), everything else as the neutral bodies answer.
#pragma once

#include <stdint.h>

#include "af_stats.h"

namespace af_stats_fv_double {
extern int64_t g_fv;           // the window-1 (spot) focus value of every set (getters and frame record)
extern int32_t g_config;       // the configuration number of the statistics in use
extern af_Stats_FrameWindow g_window;  // the frame record's window (whichever is asked for)
}  // namespace af_stats_fv_double
