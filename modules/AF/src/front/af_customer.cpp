/*
 * Redirects a first-generation host's commands to the customer commands while customer_enable is
 * 1. One block per IF buffer holds the customer records together with prebuilt item lists that
 * point into it, so a remapped command can run on the library's list instead of the host's.
 * cus_algo copies host input into the block and picks the command and list; after that command has
 * run, cus_algo_copy_back hands the handle output to the host. State lasts between calls:
 * AF_SETUP_AFO stores the config for a later AF_DO_FULL_AFO, and the parse and handle lists share
 * one statistics record.
 */
#include "af_customer.h"

#include <stdlib.h>
#include <string.h>

#include "af_command_table.h"
#include "af_log.h"

namespace {

constexpr int32_t kBuffers = 0;
constexpr int32_t kStats = 1;
constexpr int32_t kListBytes = static_cast<int32_t>(sizeof(af_ProcessParam));

af_CusAlgoBuffers* buffers(const af_IF_Data* iface) { return static_cast<af_CusAlgoBuffers*>(iface->customer[kBuffers]); }

template <typename T>
af_ProcessItem item_of(uint32_t id, T* data) {
    return {id, 0, data, static_cast<int32_t>(sizeof(T)), 0};
}

// The lists point into the buffers themselves, which do not move.
void build_lists(af_CusAlgoBuffers* b, af_CusStatsOutput* stats) {
    b->handle_items[0] = item_of(0, &b->handle_in);
    b->handle_items[1] = item_of(1, &b->handle_out);
    b->handle_param = {2, 0, b->handle_items};
    b->hw_items[0] = item_of(0, &b->hw_config);
    b->hw_param = {1, 0, b->hw_items};
    // The same hw_config record is the item of AF_GET_HW_CONFIG, which is why that command stands
    // before the transfer in the batch.
    b->transfer_items[0] = item_of(0, &b->hw_config);
    b->transfer_items[1] = item_of(1, &b->transferred);
    b->transfer_param = {2, 0, b->transfer_items};
    b->batch_items[0] = {AF_CUSTOMER_HANDLE, 0, &b->handle_param, kListBytes, 0};
    b->batch_items[1] = {AF_GET_HW_CONFIG, 0, &b->hw_param, kListBytes, 0};
    b->batch_items[2] = {AF_CUSTOMER_TARANS_HW_CONFIG, 0, &b->transfer_param, kListBytes, 0};
    b->batch = {3, 0, b->batch_items};
    b->parse_items[0] = item_of(0, &b->parse_in);
    // Without statistics the list still has two items; item 1 then has a null address and size 0.
    b->parse_items[1] = stats ? item_of(1, stats) : af_ProcessItem{1, 0, nullptr, 0, 0};
    b->parse_param = {2, 0, b->parse_items};
    b->handle_in.stats.ptr = stats;
}

af_CusAlgoBuffers* make_buffers(af_IF_Data* iface) {
    if (!iface->customer[kBuffers]) {
        iface->customer[kBuffers] = calloc(1, sizeof(af_CusAlgoBuffers));
        // The lists are built only when the block is new, with whatever statistics pointer exists
        // at that moment, possibly null.
        if (af_CusAlgoBuffers* b = buffers(iface)) build_lists(b, static_cast<af_CusStatsOutput*>(iface->customer[kStats]));
    }
    return buffers(iface);
}

// The first-generation record of the host's item 0, read within the item's size.
template <typename T>
bool read_v1_frame(const af_ProcessParam& list, T* v1) {
    if (list.number < 1 || !list.items[0].addr || list.items[0].size <= 0) return false;
    // Copies the smaller of the two sizes. Both callers pass a zeroed record, so fields beyond a
    // short item read as zero.
    const size_t n = static_cast<size_t>(list.items[0].size) < sizeof *v1 ? static_cast<size_t>(list.items[0].size) : sizeof *v1;
    memcpy(v1, list.items[0].addr, n);
    return true;
}

}  // namespace

int32_t AF_Create_CusAlgo(uint32_t device) {
    af_IF_Data* iface = AF_GetBuf_IF(device);
    if (!iface) return -1;
    if (!iface->customer[kStats]) iface->customer[kStats] = calloc(1, sizeof(af_CusStatsOutput));
    af_CusAlgoBuffers* b = make_buffers(iface);
    // On failure, whatever was allocated stays in iface, where a new attempt reuses it and
    // AF_Delete_CusAlgo frees it.
    if (!b || !iface->customer[kStats]) {
        AF_LOG("[AF_Create][CusAlgo] fail! allocate buffers. dev %d\n", static_cast<int>(device));
        return -1;
    }
    // Needed when af_cus_buffers made the block earlier: its lists were then built without the
    // statistics allocated above.
    build_lists(b, static_cast<af_CusStatsOutput*>(iface->customer[kStats]));
    iface->customer_enable = 1;
    AF_LOG("[AF_Create][CusAlgo] dev %d. OK!\n", static_cast<int>(device));
    return 0;
}

int32_t AF_Delete_CusAlgo(uint32_t device) {
    af_IF_Data* iface = AF_GetBuf_IF(device);
    if (!iface) return -1;
    const bool had_context = iface->customer[kBuffers] != nullptr;
    // Frees the block and the statistics, so a list that cus_algo handed out must not be used
    // after this.
    for (void*& p : iface->customer) {
        free(p);
        p = nullptr;
    }
    iface->customer_enable = 0;
    if (had_context) AF_LOG("[AF_Delete][CusAlgo] dev %d. OK!\n", static_cast<int>(device));
    return 0;
}

af_CusAlgoBuffers* af_cus_buffers(af_IF_Data* iface) { return iface ? make_buffers(iface) : nullptr; }

const af_CusAlgoBuffers* af_cus_existing(const af_IF_Data* iface) { return iface ? buffers(iface) : nullptr; }

uint32_t cus_algo(af_IF_Data* iface, uint32_t command, const af_ProcessParam& list,
                  af_ProcessParam** param, int32_t* size) {
    af_CusAlgoBuffers* b = buffers(iface);
    if (iface->customer_enable != 1 || !b) return command;
    // The result for a command that no case maps, and for AF_SETUP_AFO, which only stores its
    // config.
    uint32_t mapped = AF_COMMAND_COUNT;
    switch (command) {
        case AF_PROCESS_BATCH:
        case AF_GET_HW_CONFIG:
        case AF_CUSTOMER_TARANS_HW_CONFIG:
        case AF_CUSTOMER_HANDLE: mapped = command; break;
        case AF_INIT_HW_CONFIG: mapped = AF_CUSTOMER_INIT_HW_CONFIG; break;
        case AF_HANDLE: {
            af_V1HandleInput v1 = {};
            // If item 0 cannot be read, handle_in keeps its earlier contents and the batch is
            // still chosen.
            if (read_v1_frame(list, &v1)) cus_fillHandleInput(&v1, &b->handle_in);
            mapped = AF_PROCESS_BATCH;
            *param = &b->batch;
            *size = kListBytes;
            break;
        }
        case AF_SETUP_AFO: {
            af_V1FrameInput v1 = {};
            if (read_v1_frame(list, &v1)) b->parse_in.config = v1.config;
            break;
        }
        case AF_DO_FULL_AFO:
            // The whole word is cleared before the pointer is set, so no old bits remain where a
            // pointer is narrower than the word.
            b->parse_in.afo.word = 0;
            b->parse_in.afo.ptr = list.number >= 1 ? list.items[0].addr : nullptr;
            b->parse_afo_size = list.number >= 1 ? list.items[0].size : 0;
            mapped = AF_CUSTOMER_PARSE_HW_STATS;
            *param = &b->parse_param;
            *size = kListBytes;
            break;
        default: break;
    }
    AF_LOG("[cus_algo] Test API %d -> %d\n", static_cast<int>(command), static_cast<int>(mapped));
    return mapped;
}

void cus_algo_copy_back(af_IF_Data* iface, uint32_t command, uint32_t mapped, const af_ProcessParam& host_list) {
    const af_CusAlgoBuffers* b = buffers(iface);
    // Both commands are checked because a batch sent by the host itself also maps to
    // AF_PROCESS_BATCH, and its item 1 is no handle output.
    if (iface->customer_enable != 1 || !b || mapped != AF_PROCESS_BATCH || command != AF_HANDLE || host_list.number < 2)
        return;
    const af_ProcessItem& item = host_list.items[1];
    if (!item.addr || item.size <= 0) return;
    const size_t n = static_cast<size_t>(item.size) < sizeof b->handle_out ? static_cast<size_t>(item.size) : sizeof b->handle_out;
    memcpy(item.addr, &b->handle_out, n);
}
