/*
 * Records the commands, properties and init data that pass through the interface, for the device
 * chosen by the dump settings. afc_initIfDump creates the recorder and keeps it in the IF buffer;
 * the later entry points check af_dump_active first and do nothing when it is false.
 * af_dump_command gives each command's items the labels the recorder files them under, either in a
 * list built on the stack, which can add buffers named inside a host record, or by rewriting the
 * ids in the host's own list. af_dump_close ends the recording and drops the recorder.
 */
#include "af_dump.h"

#include <stddef.h>
#include <string.h>

#include "af_core.h"
#include "af_customer_items.h"
#include "af_frame_items.h"
#include "af_items.h"
#include "af_numeric.h"
#include "af_property.h"
#include "af_v1_items.h"

namespace {

// The most items a command's record has when the recorder builds the list itself.
constexpr int32_t kMaxDumpItems = 10;
// The customer statistics record the customer handle input names.
constexpr int32_t kCusStatsBytes = static_cast<int32_t>(sizeof(af_CusStatsOutput));
// The depth-map record the first-generation frame input names.
constexpr int32_t kV1MdRecordBytes = 32;

af_DumpRecorder* recorder(const af_IF_Data* iface) { return static_cast<af_DumpRecorder*>(iface->dump); }

// A list the recorder builds: labels with the host's (or the library's) addresses.
struct DumpList {
    af_ProcessItem items[kMaxDumpItems] = {};
    int32_t count = 0;
    void add(uint32_t label, const void* addr, int32_t size) {
        // An eleventh item is dropped silently. The longest lists built below have 8 entries
        // (AF_GET_PD_BLOCKS and AF_HANDLE_V2), so raise kMaxDumpItems if a command grows past 10.
        if (count < kMaxDumpItems) items[count++] = {label, 0, const_cast<void*>(addr), size, 0};
    }
};

// Checks only the upper bound, so callers pass indexes from 0 up; an empty list has no items.
bool has(const af_ProcessParam& list, int32_t i) { return i < list.number; }

// Item i of the host's list with its label, when the list has it.
void add_item(DumpList& out, const af_ProcessParam& list, int32_t i, uint32_t label, int32_t size) {
    if (has(list, i)) out.add(label, list.items[i].addr, size);
}

// A host record read for the addresses it names: only when the item holds all of it.
template <typename T>
bool read_record(const af_ProcessParam& list, int32_t i, T* out) {
    // The comparison is signed, so a negative size is refused too. A partly filled record could
    // yield a broken address, hence no truncated read here.
    if (!has(list, i) || !list.items[i].addr || list.items[i].size < static_cast<int32_t>(sizeof(T))) return false;
    memcpy(out, list.items[i].addr, sizeof(T));
    return true;
}

// Goes through uintptr_t, so where pointers are 32 bits wide only the low half of the word is
// used.
const void* as_address(uint64_t word) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(word)); }

// The first-generation frame records (AF_HANDLE, AF_SETUP_AFO) name a statistics buffer.
void add_v1_stats(DumpList& out, const af_ProcessParam& list, uint32_t label) {
    // Both commands' item 0 is read as an af_V1HandleInput, so an item shorter than that record
    // adds no statistics entry.
    af_V1HandleInput v = {};
    if (!read_record(list, 0, &v)) return;
    out.add(label, as_address(v.stats_addr), v.stats_size);
}

// The two AI map buffers an af_AisegInfo item names, each with the record's map size: read only
// from an item that holds the whole record; a null map records nothing.
void add_aiseg_maps(DumpList& out, const af_ProcessParam& list, int32_t i) {
    af_AisegInfo info = {};
    if (!read_record(list, i, &info)) return;
    if (info.scene_map) out.add(55, info.scene_map, info.map_size);
    if (info.portrait_map) out.add(56, info.portrait_map, info.map_size);
}

// The host's own list, its ids set to the labels from `first` on.
void label_host_list(const af_ProcessParam& list, uint32_t first, int32_t most) {
    // This writes through list.items, so the caller's ids stay changed afterwards. With first 8
    // and most 4, a list of two items gets 8 and 9; items past most keep their ids.
    for (int32_t i = 0; i < list.number && i < most; ++i) list.items[i].id = first + static_cast<uint32_t>(i);
}

void record_host_list(af_DumpRecorder* rec, uint32_t command, const char* name, const af_ProcessParam& list,
                      int32_t frame) {
    if_dump_record(rec, command, name, list.number, list.items, frame);
}

}  // namespace

bool af_dump_active(uint32_t device) {
    const af_IF_Data* iface = AF_GetBuf_IF(device);
    // A negative dumpif_dev selects every device. With dumpif 1 and dumpif_dev 2, only device 2 is
    // recorded.
    return iface && iface->dump && iface->dumpif > 0 &&
           (iface->dumpif_dev < 0 || iface->dumpif_dev == static_cast<int32_t>(device));
}

void afc_initIfDump(uint32_t device, af_IF_Data* iface, int32_t dumpif, int32_t dumpif_dev) {
    if (!iface) return;
    // Both settings are stored before the property reads below, because the property hook asks
    // af_dump_active whether to record.
    iface->dumpif = dumpif;
    iface->dumpif_dev = dumpif_dev;
    // A recorder that already exists is kept, so a repeated call only changes the settings and
    // records the device again.
    if (!iface->dump) iface->dump = if_dump_create(af_Device(device));
    if (!iface->dump) {
        // With no recorder the dump is switched off, and the properties are not read here.
        iface->dumpif = 0;
        return;
    }
    if (dumpif >= 1 && dumpif_dev >= 0) if_dump_recordValue(recorder(iface), kAfDumpDevice, "dev_id", dumpif_dev, 0);
    // Any of these read for the first time is recorded through the property hook.
    af_GetProperty(device, AF_PROP_DUMPIF, 0);
    af_GetProperty(device, AF_PROP_DEBUG_ENABLE, 0);
    af_GetProperty(device, AF_PROP_LOG_ENABLE, 0);
    af_GetProperty(device, AF_PROP_CUS_ALGO, 0);
    af_GetProperty(device, AF_PROP_DISABLE_MODULE, 0);
}

void af_dump_property_hook(uint32_t device, const char* name, int32_t value) {
    if (!af_dump_active(device)) return;
    af_IF_Data* iface = AF_GetBuf_IF(device);
    if_dump_recordValue(recorder(iface), kAfDumpProperty, name, value, iface->frame_number);
}

void if_dump_recordInit(uint32_t device, af_IF_Data* iface, af_ProcessParam* in, uint32_t in_size) {
    if (!af_dump_active(device)) return;
    af_DumpRecorder* rec = recorder(iface);
    if_dump_recordValue(rec, AF_SET_EXTERNAL_FUNCTION_SET, "AF_SET_EXTERNAL_FUNCTION_SET", 1, iface->frame_number);
    const af_ProcessParam param = af_bind_param(in, af_SatI32(in_size));
    // Without any bound item, a plain value of 1 still marks that af_Init was called.
    if (param.number < 1) {
        if_dump_recordValue(rec, kAfDumpInit, "af_Init", 1, iface->frame_number);
        return;
    }
    // The first two init items become labels 3 and 4.
    label_host_list(param, 3, 2);
    record_host_list(rec, kAfDumpInit, "af_Init", param, iface->frame_number);
}

void af_dump_command(uint32_t device, af_IF_Data* iface, uint32_t command, const af_ProcessParam& list) {
    if (!af_dump_active(device)) return;
    af_DumpRecorder* rec = recorder(iface);
    // The range check comes first so that the command table is not asked about an unknown command;
    // a missing name becomes an empty string, not null.
    const char* name = command < AF_COMMAND_COUNT && af_command_spec(command).name ? af_command_spec(command).name : "";
    const int32_t frame = iface->frame_number;
    DumpList out;
    switch (command) {
        case AF_INIT:
            add_item(out, list, 0, 27, sizeof(af_V1InitInput));
            add_item(out, list, 1, 28, sizeof(af_V1InitOutput));
            break;
        // The size argument is evaluated before add_item makes its own check, so has() must guard
        // items[0] here as well.
        case AF_SET_MODE: add_item(out, list, 0, kAfDumpValue, has(list, 0) ? list.items[0].size : 0); break;
        case AF_INIT_HW_CONFIG:
            add_item(out, list, 0, 25, sizeof(af_V1HwConfigIn));
            add_item(out, list, 1, 26, sizeof(af_V1HwConfigOut));
            break;
        case AF_HANDLE: {
            add_item(out, list, 0, 32, sizeof(af_V1HandleInput));
            add_item(out, list, 1, 33, sizeof(af_V1FrameOutput));
            add_v1_stats(out, list, 34);
            af_V1HandleInput v = {};
            // Label 35 is an address found inside the host's record, so it is added only when item
            // 0 holds that whole record.
            if (read_record(list, 0, &v)) out.add(35, as_address(v.md_addr), kV1MdRecordBytes);
            break;
        }
        case AF_SETUP_AFO:
            add_item(out, list, 0, 29, sizeof(af_V1FrameInput));
            add_v1_stats(out, list, 30);
            break;
        case AF_GET_PD_BLOCKS: {
            static const struct {
                uint32_t label;
                int32_t size;
            } kPd[6] = {{36, 72}, {kAfDumpValue, 4}, {kAfDumpValue, 4}, {37, 124}, {38, 864}, {kAfDumpValue, 4}};
            // Missing items are skipped without a placeholder: a list of three gives 36 and two
            // values, then the empty 39 below.
            for (int32_t i = 0; i < 6; ++i) {
                // A value item is recorded with the host's size, so that one too short records nothing.
                add_item(out, list, i, kPd[i].label, kPd[i].label == kAfDumpValue && has(list, i) ? list.items[i].size : kPd[i].size);
            }
            if (has(list, 6)) {
                add_item(out, list, 6, 39, 144);
            } else {
                // Label 39 is entered even when the host sent no item 6, with a null address and
                // size 0.
                out.add(39, nullptr, 0);
            }
            // Item 7 is taken only from a list of exactly 8 items; a longer list leaves it out.
            if (list.number == 8) add_item(out, list, 7, 40, 144);
            break;
        }
        case AF_GET_DGB_INFO:
            // Marks item 0 as not to be recorded by changing its id in the host's list, which is
            // then passed on whole.
            if (list.number >= 1) list.items[0].id = kAfDumpNotRecorded;
            record_host_list(rec, command, name, list, frame);
            return;
        // The size comes from the core's figure for this device, not from the host's item.
        case AF_DO_FULL_AFO: add_item(out, list, 0, 31, af_core_StatsBufferSize(af_Device(device))); break;
        case AF_SET_PARAM_MAP_KEY_ORG: add_item(out, list, 0, 0, has(list, 0) ? list.items[0].size : 0); break;
        case AF_GET_HW_CONFIG:
            // Two entries for one host item: first the config address obtained from the recorder
            // as 50, then the host's own as 51.
            if (has(list, 0)) out.add(50, if_dump_custHwConfig(rec), sizeof(af_CusHwConfig));
            add_item(out, list, 0, 51, sizeof(af_CusHwConfig));
            break;
        case AF_CUSTOMER_INIT_HW_CONFIG:
            add_item(out, list, 0, 42, sizeof(af_V1HwConfigIn));
            add_item(out, list, 1, 43, sizeof(af_V1HwConfigOut));
            break;
        case AF_CUSTOMER_PARSE_HW_STATS: {
            add_item(out, list, 0, 44, sizeof(af_CusStatsInput));
            add_item(out, list, 1, 45, kCusStatsBytes);
            af_CusStatsInput in = {};
            // The statistics address is taken from the parse input, so a short item 0 leaves label
            // 46 out.
            if (read_record(list, 0, &in)) out.add(46, as_address(in.afo.word), af_core_StatsBufferSize(af_Device(device)));
            break;
        }
        case AF_CUSTOMER_TARANS_HW_CONFIG:
            add_item(out, list, 0, 52, sizeof(af_CusHwConfig));
            add_item(out, list, 1, 53, sizeof(af_CusHwConfigOut));
            break;
        case AF_CUSTOMER_HANDLE: {
            add_item(out, list, 0, 47, sizeof(af_CusHandleInput));
            add_item(out, list, 1, 48, sizeof(af_V1FrameOutput));
            af_CusHandleInput in = {};
            if (read_record(list, 0, &in)) out.add(49, as_address(in.stats.word), kCusStatsBytes);
            break;
        }
        case AF_INIT_HW_CONFIG_V2:
            // Up to three items become labels 5 to 7 in the host's list.
            label_host_list(list, 5, 3);
            record_host_list(rec, command, name, list, frame);
            return;
        case AF_INIT_V2:
            label_host_list(list, 8, 4);
            record_host_list(rec, command, name, list, frame);
            return;
        case AF_GET_PD_BLOCKS_V2:
            label_host_list(list, 23, 2);
            record_host_list(rec, command, name, list, frame);
            return;
        case AF_SETUP_AFO_V2:
            for (int32_t i = 0; i < list.number && i < 6; ++i) {
                // Items 0 to 5 become labels 12 to 17. Item 1 uses the core's statistics size; the
                // others keep the host's sizes.
                add_item(out, list, i, 12 + static_cast<uint32_t>(i), i == 1 ? af_core_StatsBufferSize(af_Device(device)) : list.items[i].size);
            }
            break;
        case AF_HANDLE_V2:
            // Items 0 to 4 become labels 18 to 22; item 5 is handled apart because its label, 54,
            // does not follow on.
            for (int32_t i = 0; i < list.number && i < 5; ++i) add_item(out, list, i, 18 + static_cast<uint32_t>(i), list.items[i].size);
            if (list.number >= 6 && list.items[5].addr) {
                add_item(out, list, 5, 54, list.items[5].size);
                // Adds labels 55 and 56 for the maps that are present, which brings this command
                // to at most 8 entries.
                add_aiseg_maps(out, list, 5);
            }
            break;
        default:
            // Commands 2 to 5 and the others: the host's items with the host's ids.
            record_host_list(rec, command, name, list, frame);
            return;
    }
    // The list lives on this function's stack, so the recorder must not keep the items pointer
    // after the call.
    if_dump_record(rec, command, name, out.count, out.items, frame);
}

void af_dump_close(uint32_t device, af_IF_Data* iface) {
    if (!iface || !af_dump_active(device)) return;
    if_dump_uninit(recorder(iface), iface->frame_number);
    // With the pointer cleared, af_dump_active is false for later calls, and afc_initIfDump can
    // create a new recorder.
    iface->dump = nullptr;
}
