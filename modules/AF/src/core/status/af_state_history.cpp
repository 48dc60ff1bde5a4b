// The AF state history and the search type.
#include "af_numeric.h"
#include "af_device.h"
#include "af_state_history.h"

#include <stdio.h>

#include "af_log.h"
#include "af_main.h"
#include "af_syncaf.h"

namespace {

// How many of the newest entries a state change prints.
constexpr int32_t kPrintedEntries = 8;
// How far back the previous-frame walk looks, the newest entry included.
constexpr int32_t kPrevFrameWalk = 29;

// In C++ the remainder of a negative index is not positive, so the count is added: -1 becomes
// kAfStateHistoryCount - 1. The walks back from the newest entry rely on this.
int32_t wrap(int32_t index) {
    int32_t i = index % kAfStateHistoryCount;
    return i < 0 ? i + kAfStateHistoryCount : i;
}

void print_newest(const af_MainStateHistory& h) {
    // An entry takes at most 25 characters, two 11-character numbers and three signs, so eight
    // fill at most 200 of the 210 bytes and the size left never wraps below zero.
    char line[kPrintedEntries * 26 + 2];
    int32_t used = 0;
    for (int32_t k = 0; k < kPrintedEntries; ++k) {
        const af_StateHistoryEntry& e = h.entries[wrap(h.index - k)];
        used += snprintf(line + used, sizeof line - used, "(%d,%d)", e.state, e.frame);
    }
    snprintf(line + used, sizeof line - used, "\n");
    af_log_print("%s", line);
}

}  // namespace

// Only changes are recorded: repeating the newest state keeps its entry and the frame at which it
// began. The synchronisation module is told the state either way.
void AF_state(const af_Device& dev, int32_t state) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainStateHistory& h = main->history;
    const af_StateHistoryEntry& newest = h.entries[wrap(h.index)];
    if (newest.state == state) {
        AF_LOG("[AF_state] set new state %d skip, same as latest(%d).", state, newest.frame);
    } else {
        // The index moves before the write, so it points at the newest entry; the slot it reaches
        // is overwritten.
        h.index = wrap(h.index + 1);
        h.entries[h.index] = {main->flow.frame_number, state};
        AF_LOG("[AF_state] set new state %d. (sta,f_no)", state);
    }
    if (g_af_log.level >= 1) print_newest(h);
    if (af_SyncAF_Data* sync = dev.sync) SyncAF_SetAfState(sync, state);
}

int32_t AF_GetCurState(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return AF_STATE_IDLE;
    return main->history.entries[af_ClampI32(main->history.index, 0, kAfStateHistoryCount - 1)].state;
}

int32_t AF_GetPrevFrameState(const af_Device& dev, int32_t mode) {
    const af_Main_Data* main = dev.main;
    if (!main) return AF_STATE_IDLE;
    const af_MainStateHistory& h = main->history;
    const int32_t frame = main->flow.frame_number;
    // Frames below 2 take kAfLastFrameNumber as their predecessor, which carries the walk across a
    // restart of the frame count.
    const int32_t prev = frame < 2 ? kAfLastFrameNumber : frame - 1;
    const af_StateHistoryEntry* newest_prev = nullptr;
    const af_StateHistoryEntry* oldest_prev = nullptr;
    for (int32_t k = 0; k < kPrevFrameWalk; ++k) {
        const af_StateHistoryEntry& e = h.entries[wrap(h.index - k)];
        // States entered during the current frame are passed over.
        if (e.frame == frame) continue;
        if (e.frame != prev) return e.state;
        if (!newest_prev) newest_prev = &e;
        oldest_prev = &e;
    }
    if (mode % 2 == 0) return newest_prev ? newest_prev->state : h.entries[0].state;
    return oldest_prev ? oldest_prev->state : h.entries[wrap(h.index)].state;
}

void AF_SetSearchType(const af_Device& dev, int32_t type) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    af_MainFlow& f = main->flow;
    // Types 2 and 3 raise the flag only while its enable is 1 and otherwise leave it as it was;
    // any other type clears it.
    if (type == 2 || type == 3) {
        if (f.keep_lv_diff_enable == 1) f.keep_lv_diff = 1;
    } else {
        f.keep_lv_diff = 0;
    }
    // Logged before the store below, so the line can show both the old and the new type.
    if (f.search_type != type)
        AF_LOG("[AFALGO_search_type] set type from %d to %d, KeepLVDiff %d \n", f.search_type, type, f.keep_lv_diff);
    f.search_type = type;
}

int32_t AF_GetSearchType(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    AF_LOGV("[AFALGO_search_type] get current status %d, KeepLVDiff %d \n", main->flow.search_type, main->flow.keep_lv_diff);
    return main->flow.search_type;
}

// A success counts only while the type is 0. AF_ClearSearchRun zeroes search_success, so the
// answer is 0 after a run's reset until it is set again.
int32_t AF_IsSearchDone(const af_Device& dev) {
    const af_Main_Data* main = dev.main;
    if (!main) return 0;
    AF_LOGV("[AFALGO_search_type] get current status %d, KeepLVDiff %d \n", main->flow.search_type, main->flow.keep_lv_diff);
    return main->flow.search_type == 0 && main->flow.search_success == 1 ? 1 : 0;
}
