// The Stats module: AFO statistics: the per-window sums of a frame and the statistics hardware configuration.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
// The module's parts by topic: the working buffer (af_stats_data.h), the per-frame records and
// steps (af_stats_frame.h), the getters (af_stats_getters.h), the hardware configuration
// (af_stats_config.h), the set-up (af_stats_setup.h) and the customer algorithm's
// (af_stats_customer.h); the module's own files include the parts they use.
#pragma once

#include <stdint.h>

#include "af_stats_config.h"
#include "af_stats_customer.h"
#include "af_stats_data.h"
#include "af_stats_frame.h"
#include "af_stats_getters.h"
#include "af_stats_setup.h"

int32_t AF_Create_Stats(uint32_t device);
int32_t AF_Delete_Stats(uint32_t device);
af_Stats_Data* AF_GetBuf_Stats(uint32_t device);
