// The sync's log category: every line but the errors is written only with this bit of ae_log_mask.
#pragma once

#include <limits.h>

#include "ae_log.h"

#define AE_LOG_SYNC 0x400u
#define AESYNC_LOG(...) AE_LOG_IF(AE_LOG_SYNC, __VA_ARGS__)

// A real value for a %ld field of a sync line: truncated and held to long's range (NaN gives 0).
// Products of a host's gains can lie beyond it, where the conversion itself is undefined.
inline long aesync_log_long(double v) {
    if (!(v == v)) return 0;
    if (v <= static_cast<double>(LONG_MIN)) return LONG_MIN;
    if (v >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    return static_cast<long>(v);
}
