/*
 * Passes statistic buffers between a producer and a consumer by moving each through the states
 * unallocated, free, in use and filled. The producer takes a free buffer, puts it back as filled
 * and then announces it as latest; the consumer takes the latest, which marks it in use, and
 * releases it to free. The state lives in the sensor's core data, together with the latest and
 * next indices. A buffer announced while the latest is in use waits as next and is promoted on
 * release. Buffers have to be reset before the first allocation, and freed before any later reset.
 */
#include "core/awb_stat_bufmgr.h"

#include <cstdlib>
#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "tuning/awb_tuning_view.h"

namespace {

// 1 when the statistic carries two exposures.
bool multi_exposure(const awb_core_data* core) {
    return awb_view_field(core->sub.tuning.hdr.hdrconfig, &awb_hdrconfig_View::multi_exposure) == 1;
}

bool valid_id(int32_t id) { return id >= 0 && id < AWB_STAT_BUF_COUNT; }

}  // namespace

int32_t bufmgr_reset(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return -1;
    awb_stat_buf_set& set = core->stat_bufs;
    for (int32_t i = 0; i < AWB_STAT_BUF_COUNT; ++i) {
        // The id equals the index, which lets the other functions index by id. The data pointer is
        // overwritten, so memory still held here would be lost; stat_raw is not touched.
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
    for (int32_t i = 0; i < AWB_STAT_BUF_COUNT; ++i) {
        awb_stat_buf& buf = core->stat_bufs.buf[i];
        // A repeated call fills only the gaps. Buffers already allocated keep their size even if
        // the exposure setting has changed since, so they must be freed first to be resized.
        if (buf.state != AWB_STAT_BUF_UNALLOCATED) continue;
        buf.data = std::calloc(1, static_cast<size_t>(size));
        if (buf.data == nullptr) continue;
        buf.capacity = size;
        buf.state = AWB_STAT_BUF_FREE;
        // The AAO copy is written before it is read: no need to clear it.
        awb_stat_raw& raw = core->stat_raw[i];
        // A reset leaves the old store in place, so it is released here before the record is
        // cleared. If the malloc fails, the capacity is 0 although the buffer itself is already
        // free for use.
        std::free(raw.store);
        raw = {};
        raw.store = std::malloc(static_cast<size_t>(size));
        raw.capacity = raw.store != nullptr ? size : 0;
    }
    return 0;
}

int32_t bufmgr_free_bufs(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return -1;
    for (awb_stat_buf& buf : core->stat_bufs.buf) {
        // Buffers in use are freed too, so descriptors handed out earlier must no longer be used.
        // The stale latest index does no harm, as bufmgr_get_latest_buf also requires the filled
        // state.
        if (buf.state != AWB_STAT_BUF_UNALLOCATED) std::free(buf.data);
        buf.data = nullptr;
        buf.capacity = 0;
        buf.state = AWB_STAT_BUF_UNALLOCATED;
    }
    for (awb_stat_raw& raw : core->stat_raw) {
        std::free(raw.store);
        raw = {};
    }
    return 0;
}

awb_stat_raw* bufmgr_raw_of(awb_core_data* core, int32_t id) {
    return core != nullptr && valid_id(id) ? &core->stat_raw[id] : nullptr;
}

awb_stat_raw* bufmgr_raw_for_data(awb_core_data* core, const void* data) {
    // Unallocated buffers hold a null data pointer, so a null argument would otherwise match one
    // of them.
    if (core == nullptr || data == nullptr) return nullptr;
    for (int32_t i = 0; i < AWB_STAT_BUF_COUNT; ++i) {
        if (core->stat_bufs.buf[i].data == data) return &core->stat_raw[i];
    }
    return nullptr;
}

int32_t buf_set_state(int32_t sensor, int32_t id, int32_t new_state) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || !valid_id(id)) return -1;
    awb_stat_buf& buf = core->stat_bufs.buf[id];
    // A move to free is refused here; bufmgr_release_buf does that itself. In use to in use is
    // refused as well, so a buffer cannot be claimed twice this way.
    const bool allowed = (new_state == AWB_STAT_BUF_FILLED && buf.state == AWB_STAT_BUF_IN_USE) ||
                         (new_state == AWB_STAT_BUF_IN_USE &&
                          (buf.state == AWB_STAT_BUF_FREE || buf.state == AWB_STAT_BUF_FILLED));
    if (!allowed) {
        core->err_log("[buf_set_state][fail] BufID(%d) NewState(%d) \n", id, new_state);
        return -1;
    }
    buf.state = new_state;
    return 0;
}

int32_t bufmgr_get_free_buf(int32_t sensor, awb_stat_buf_desc* desc) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || desc == nullptr) return -1;
    awb_stat_buf_set& set = core->stat_bufs;
    auto first_free = [&set]() -> awb_stat_buf* {
        for (awb_stat_buf& buf : set.buf) {
            if (buf.state == AWB_STAT_BUF_FREE) return &buf;
        }
        return nullptr;
    };
    awb_stat_buf* buf = first_free();
    // Filled buffers are given up only when none is free, and the search is repeated because
    // recycling reports success, not which buffer it released.
    if (buf == nullptr && bufmgr_recycle_buf(sensor) == 0) buf = first_free();
    if (buf == nullptr) {
        core->err_log("dequeue free buffer fail!!\n");
        return -1;
    }
    buf->state = AWB_STAT_BUF_IN_USE;
    // The magic number is not filled in; the producer supplies it in the descriptor it passes to
    // bufmgr_put_buf.
    desc->id = buf->id;
    desc->capacity = buf->capacity;
    desc->data = buf->data;
    core->log(core->log_enable, "[%s] - BufID(%d)\n", "bufmgr_get_free_buf", buf->id);
    return 0;
}

int32_t bufmgr_put_buf(int32_t sensor, const awb_stat_buf_desc* desc, int32_t new_state) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || desc == nullptr || !valid_id(desc->id)) return -1;
    // Stored before the state rule is checked, so it changes even when the move is refused.
    core->stat_bufs.buf[desc->id].magic = desc->magic;
    buf_set_state(sensor, desc->id, new_state);
    return 0;
}

int32_t bufmgr_set_latest(int32_t sensor, int32_t id) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || !valid_id(id)) return -1;
    awb_stat_buf_set& set = core->stat_bufs;
    int32_t result = -1;
    // With buffer 0 being read, announcing 1 and then 2 leaves next at 2; buffer 1, if filled, is
    // then open to recycling. The filled state of a waiting buffer is checked when it is promoted.
    if (set.latest < AWB_STAT_BUF_COUNT && set.buf[set.latest].state == AWB_STAT_BUF_IN_USE) {
        // The latest is being read: this one waits behind it.
        set.next = static_cast<uint8_t>(id);
        result = 0;
    } else if (set.buf[id].state == AWB_STAT_BUF_FILLED) {
        set.latest = static_cast<uint8_t>(id);
        set.next = AWB_STAT_BUF_NONE;
        result = 0;
    }
    core->log(core->log_enable, "[%s] - BufId(%d), latest(%d), next(%d)\n", "bufmgr_set_latest", id, set.latest,
              set.next);
    return result;
}

int32_t bufmgr_get_latest_buf(int32_t sensor, awb_stat_buf_desc* desc) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || desc == nullptr) return -1;
    awb_stat_buf_set& set = core->stat_bufs;
    // A released latest keeps its index but is free, so the state test is what reports that
    // nothing new has arrived.
    if (set.latest >= AWB_STAT_BUF_COUNT || set.buf[set.latest].state != AWB_STAT_BUF_FILLED) return -1;
    const awb_stat_buf& buf = set.buf[set.latest];
    desc->id = buf.id;
    desc->capacity = buf.capacity;
    desc->data = buf.data;
    desc->magic = buf.magic;
    // While the buffer is in use, bufmgr_set_latest queues newer ones as next and a second call
    // here returns -1.
    buf_set_state(sensor, buf.id, AWB_STAT_BUF_IN_USE);
    core->log(core->log_enable, "[%s] - Latest BufID(%d)\n", "bufmgr_get_latest_buf", buf.id);
    return 0;
}

int32_t bufmgr_release_buf(int32_t sensor, const awb_stat_buf_desc* desc) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || desc == nullptr) return -1;
    awb_stat_buf_set& set = core->stat_bufs;
    const uint8_t latest_before = set.latest;
    const uint8_t next_before = set.next;
    int32_t result = -1;
    for (awb_stat_buf& buf : set.buf) {
        if (buf.id != desc->id) continue;
        // This has to precede the promotion below: with the latest still in use, bufmgr_set_latest
        // would only queue next again. With latest 0 and a filled next 2, releasing 0 gives latest
        // 2 and next none.
        if (buf.state == AWB_STAT_BUF_IN_USE || buf.state == AWB_STAT_BUF_FILLED) buf.state = AWB_STAT_BUF_FREE;
        result = 0;
        break;
    }
    // The released latest is no longer being read: a filled next takes its place.
    if (result == 0 && desc->id == set.latest && set.next < AWB_STAT_BUF_COUNT) bufmgr_set_latest(sensor, set.next);
    core->log(core->log_enable, "[%s](%d) - BufId(%d), latest(%d), next(%d), orig(%d, %d)\n", "bufmgr_release_buf",
              result, desc->id, set.latest, set.next, latest_before, next_before);
    return result;
}

int32_t bufmgr_recycle_buf(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return -1;
    awb_stat_buf_set& set = core->stat_bufs;
    int32_t released = 0;
    for (int32_t i = 0; i < AWB_STAT_BUF_COUNT; ++i) {
        // Sparing the latest also means that these releases do not trigger a promotion, so both
        // indices hold still during the loop.
        if (set.buf[i].state != AWB_STAT_BUF_FILLED || i == set.latest || i == set.next) continue;
        awb_stat_buf_desc desc = {};
        desc.id = static_cast<int8_t>(i);
        bufmgr_release_buf(sensor, &desc);
        ++released;
    }
    return released > 0 ? 0 : -1;
}
