// What the estimation core and the assist sub-modules call back in the front end: the slot
// accessors, the statistic buffers and the NVRAM descrambler. Owned by the front end's base.
#ifndef AWB_FRONT_SERVICES_H
#define AWB_FRONT_SERVICES_H

#include <cstdint>

#include "base/awb_nvram_scramble.h"
#include "base/awb_slot.h"
#include "base/awb_stat_buf.h"
#include "core/awb_core_data.h"

// Hands out the latest filled statistic buffer (id, data, capacity, magic number); the buffer is
// then in use. 0 when one was taken, -1 when none is filled.
int32_t bufmgr_get_latest_buf(int32_t sensor, awb_stat_buf_desc* desc);
// Returns the buffer named by the descriptor's id to the free state and moves latest and next.
int32_t bufmgr_release_buf(int32_t sensor, const awb_stat_buf_desc* desc);

#endif  // AWB_FRONT_SERVICES_H
