// The statistic buffer manager: three buffers per sensor carry host statistics from the statistic
// control (the producer) to the estimation core's input step (the consumer). All operations take
// the sensor index; -1 also stands for a sensor without a core.
#ifndef AWB_STAT_BUFMGR_H
#define AWB_STAT_BUFMGR_H

#include <cstdint>

#include "base/awb_stat_buf.h"
#include "core/awb_front_services.h"

// Capacity of a buffer: one exposure, or two when the tuning's multi-exposure flag is set.
constexpr int32_t AWB_STAT_BUF_SIZE = 540680;
constexpr int32_t AWB_STAT_BUF_SIZE_MULTI = 1212424;

// Ids 0, 1, 2, nothing allocated, latest and next none. Forgets buffers without freeing them.
int32_t bufmgr_reset(int32_t sensor);
// Allocates (zeroed) every buffer that is not allocated; a failed allocation leaves its record
// unallocated. Returns 0.
int32_t bufmgr_alloc_bufs(int32_t sensor);
// Frees every buffer; latest and next stay as they are. Returns 0.
int32_t bufmgr_free_bufs(int32_t sensor);

// Producer side. Takes a free buffer (recycling filled ones that are neither latest nor next
// when none is free) and marks it in use; 0, or -1 with "dequeue free buffer fail!!".
int32_t bufmgr_get_free_buf(int32_t sensor, awb_stat_buf_desc* desc);
// Keeps the descriptor's magic number and moves the buffer to new_state by buf_set_state's rule;
// a refused move is logged and still returns 0. -1 only for an id outside 0..2.
int32_t bufmgr_put_buf(int32_t sensor, const awb_stat_buf_desc* desc, int32_t new_state);
// Records a filled buffer as latest, or as next while the latest is being read; 0 or -1.
int32_t bufmgr_set_latest(int32_t sensor, int32_t id);

// The state-change rule: to filled only from in use, to in use only from free or filled.
int32_t buf_set_state(int32_t sensor, int32_t id, int32_t new_state);
// Releases every filled buffer that is neither latest nor next; 0 when one was released.
int32_t bufmgr_recycle_buf(int32_t sensor);

// The AAO copy and waiting walk beside buffer id (null for an id outside 0..2), and beside the
// buffer whose data is `data` (null when no buffer's is).
struct awb_core_data;
struct awb_stat_raw;
awb_stat_raw* bufmgr_raw_of(awb_core_data* core, int32_t id);
awb_stat_raw* bufmgr_raw_for_data(awb_core_data* core, const void* data);

#endif  // AWB_STAT_BUFMGR_H
