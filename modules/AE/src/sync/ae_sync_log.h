// The sync's log category: every line but the errors is written only with this bit of ae_log_mask.
#pragma once

#include "ae_log.h"

#define AE_LOG_SYNC 0x400u
#define AESYNC_LOG(...) AE_LOG_IF(AE_LOG_SYNC, __VA_ARGS__)
