// The statistic buffer manager's life-cycle operations: the three buffers of a sensor are reset
// with its core, allocated for the formats that copy the host's statistic and freed when the
// host's buffers replace them or the core goes. All take the sensor index and return 0.
#ifndef AWB_STAT_BUFMGR_H
#define AWB_STAT_BUFMGR_H

#include <cstdint>

// Capacity of a buffer: one exposure, or two when the tuning's multi-exposure flag is set.
constexpr int32_t AWB_STAT_BUF_SIZE = 540680;
constexpr int32_t AWB_STAT_BUF_SIZE_MULTI = 1212424;

// Ids 0, 1, 2, nothing allocated, latest and next none. Forgets buffers without freeing them.
int32_t bufmgr_reset(int32_t sensor);
// Allocates (zeroed) every buffer that is not allocated; a failed allocation leaves its record
// unallocated.
int32_t bufmgr_alloc_bufs(int32_t sensor);
// Frees every buffer; latest and next stay as they are.
int32_t bufmgr_free_bufs(int32_t sensor);

#endif  // AWB_STAT_BUFMGR_H
