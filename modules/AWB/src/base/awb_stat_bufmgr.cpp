/*
 * Runs the life cycle of the statistic buffers held in a sensor's core context, and returns -1
 * when the sensor has no core. The state field steers both allocation and release. Reset only
 * overwrites the records, so buffers still allocated must be freed before it or their memory is
 * lost.
 */
#include "base/awb_stat_bufmgr.h"

#include <cstdlib>
#include <cstring>

#include "base/awb_core_data.h"
#include "base/awb_slot.h"

namespace {

// The first 16-bit word of the HDR configuration: 1 when the statistic carries two exposures.
bool multi_exposure(const awb_core_data* core) {
    int16_t flag = 0;
    // Copied out of the raw bytes because a cast pointer could break alignment or aliasing rules.
    std::memcpy(&flag, core->sub.tuning.hdr.hdrconfig.raw, sizeof(flag));
    return flag == 1;
}

}  // namespace

int32_t bufmgr_reset(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return -1;
    awb_stat_buf_set& set = core->stat_bufs;
    for (int32_t i = 0; i < AWB_STAT_BUF_COUNT; ++i) {
        set.buf[i] = {static_cast<int8_t>(i), AWB_STAT_BUF_UNALLOCATED, nullptr, 0, 0};
    }
    set.latest = AWB_STAT_BUF_NONE;
    set.next = AWB_STAT_BUF_NONE;
    return 0;
}

int32_t bufmgr_alloc_bufs(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return -1;
    const int32_t size = multi_exposure(core) ? AWB_STAT_BUF_SIZE_MULTI : AWB_STAT_BUF_SIZE;
    for (awb_stat_buf& buf : core->stat_bufs.buf) {
        // An allocated buffer keeps its capacity, even if the exposure flag has changed since.
        if (buf.state != AWB_STAT_BUF_UNALLOCATED) continue;
        buf.data = std::calloc(1, static_cast<size_t>(size));
        if (buf.data == nullptr) continue;
        buf.capacity = size;
        buf.state = AWB_STAT_BUF_FREE;
    }
    return 0;
}

int32_t bufmgr_free_bufs(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return -1;
    for (awb_stat_buf& buf : core->stat_bufs.buf) {
        if (buf.state != AWB_STAT_BUF_UNALLOCATED) std::free(buf.data);
        buf.data = nullptr;
        buf.capacity = 0;
        // With the state back at unallocated, a repeated call frees nothing twice.
        buf.state = AWB_STAT_BUF_UNALLOCATED;
    }
    return 0;
}
