/*
 * Carries a device through its whole life: creation, command calls and deletion. Init creates the
 * log and the IF buffer before the modules, then attaches the database with the create record it
 * read from the host. A command call binds the host's param to an item list, lets the customer
 * remap change the command, runs it, copies results back and records it. Finalize closes the dump
 * while the IF buffer still exists. The IF buffer and the AFO size array are the state carried
 * between the calls.
 */
#include "af_front.h"

#include <stddef.h>
#include <string.h>

#include "af_commands.h"
#include "af_core.h"
#include "af_customer.h"
#include "af_dump.h"
#include "af_items.h"
#include "af_if.h"
#include "af_log.h"
#include "af_log_module.h"
#include "af_numeric.h"
#include "af_property.h"
#include "af_slot.h"

namespace {

// AF_SET_AFO_BUFFER_SIZE's sizes, by device.
int32_t g_afo_buffer_size[kAfDeviceCount];

// af_Init's item 0, copied within the item's size; a path the item holds only in part is null.
void read_create_info(const af_ProcessItem& item, af_CreateInfo* info) {
    // A negative size must become 0 before the cast, or it would turn into a huge size_t.
    const size_t bytes = item.size <= 0 ? 0 : static_cast<size_t>(item.size) < sizeof *info ? static_cast<size_t>(item.size) : sizeof *info;
    memcpy(info, item.addr, bytes);
    // A short item could fill only some bytes of the pointer and leave the rest zero, which is no
    // usable address, so a path counts only when all its bytes were copied.
    if (bytes < offsetof(af_CreateInfo, map_db_path) + sizeof info->map_db_path) info->map_db_path = nullptr;
    if (bytes < offsetof(af_CreateInfo, param_db_path) + sizeof info->param_db_path) info->param_db_path = nullptr;
}

// The items of a call: the param itself for a raw command (in `raw`), else the host's list.
af_ProcessParam bind_list(uint32_t command, af_ProcessParam* param, int32_t size, af_ProcessItem* raw) {
    // A raw param is plain data; binding it as a list would read its first bytes as a count and an
    // address.
    if (!af_is_raw(command)) return af_bind_param(param, size);
    *raw = {command, 0, param, size, 0};
    // The list points at `raw`, so the caller's item must live as long as the list is used.
    return af_ProcessParam{1, 0, raw};
}

}  // namespace

int32_t af_front_init(uint32_t device, af_ProcessParam* in, uint32_t in_size, void* out, uint32_t* out_size) {
    af_ResetPropertyCache();
    af_SetPropertyHook(af_dump_property_hook);
    af_log_refresh(device);
    const int32_t disable_property = af_GetProperty(device, AF_PROP_DISABLE_MODULE, 0);
    AF_LOG("[AF_Create] create af module working buffer.\n");
    AF_Create_Log(device);
    AF_Create_IF(device);
    // Keeps the array index below in range; an id of 20 or more ends here, also with 0.
    if (device >= kAfDeviceCount) return 0;
    g_afo_buffer_size[device] = 0;

    af_IF_Data* iface = AF_GetBuf_IF(device);
    // in_size is unsigned and af_bind_param takes a negative size as no param, so a plain cast of
    // a value above INT32_MAX would lose the list.
    const int32_t in_bytes = af_SatI32(in_size);
    const af_ProcessParam param = af_bind_param(in, in_bytes);
    const af_ProcessItem* item0 = param.number >= 1 && param.items[0].addr ? &param.items[0] : nullptr;
    af_CreateInfo info = {};
    if (item0) read_create_info(*item0, &info);
    // A property above 0 replaces the host's word whole, it is not merged with it; 0 or less
    // leaves the host's word in force.
    if (disable_property > 0) {
        info.disable_modules = static_cast<uint32_t>(disable_property);
        // Written back only into an item that holds the word.
        if (item0 && item0->size >= static_cast<int32_t>(offsetof(af_CreateInfo, disable_modules) + sizeof info.disable_modules)) {
            memcpy(static_cast<uint8_t*>(item0->addr) + offsetof(af_CreateInfo, disable_modules), &info.disable_modules,
                   sizeof info.disable_modules);
        }
    }
    // Stored after the override, so the kept record has the word in effect. The paths are copied
    // as pointers, not as strings. Without an IF buffer the steps below go on with the local
    // `info`.
    if (iface) iface->create_info = info;

    af_core_CreateModules(device, info.disable_modules);
    const af_Device dev(device);
    afc_initDebugBlock(dev);
    af_core_ClearTuningSlots(dev);
    af_core_AttachDatabase(dev, &info);

    const int32_t dumpif = af_GetProperty(device, AF_PROP_DUMPIF, 0);
    const int32_t dumpif_dev = af_GetProperty(device, AF_PROP_DUMPIF_DEV, -1);
    // A dumpif_dev below 0, the default, matches every device; with dumpif 1 and dumpif_dev 2 only
    // device 2 gets a recorder.
    if (iface && dumpif > 0 && (dumpif_dev < 0 || dumpif_dev == static_cast<int32_t>(device))) {
        afc_initIfDump(device, iface, dumpif, dumpif_dev);
    }
    if (af_GetProperty(device, AF_PROP_CUS_ALGO, 0) > 0) AF_Create_CusAlgo(device);

    af_GetProperty(device, AF_PROP_SYSTRACE, 0);
    const int32_t laser = af_GetProperty(device, AF_PROP_LASER_INPUT, 0);
    if (laser > 0 && iface) iface->laser_input = laser;
    if_dump_recordInit(device, iface, in, in_size);

    AF_LOG("[AF_Create] data_in %p size %d data_out %p size %d manual off 0x%X\n", static_cast<void*>(in),
           static_cast<int>(in_size), out, out_size ? static_cast<int>(*out_size) : 0, info.disable_modules);
    return 0;
}

void af_front_process(uint32_t device, uint32_t command, af_ProcessParam* param, int32_t size) {
    // This command and the AFO size are handled ahead of the working-buffer check, so they take
    // effect on a device without buffers. With a null param or a size of 0 or less, this one falls
    // through to the ordinary path.
    if (command == AF_SET_EXTERNAL_FUNCTION_SET && param && size > 0) {
        af_set_external_functions(device, param, size);
        af_core_RepointSearchLogs();
        return;
    }
    if (command == AF_SET_AFO_BUFFER_SIZE) {
        const af_ProcessParam bound = af_bind_param(param, size);
        // The value is the item's size field; its address is not read. An empty list keeps the
        // earlier value, and af_Init puts it back to 0.
        if (bound.number >= 1 && device < kAfDeviceCount) g_afo_buffer_size[device] = bound.items[0].size;
        return;
    }
    const af_Device dev(device);
    af_IF_Data* iface = AF_GetBuf_IF(device);
    if (!iface || !af_core_HasWorkingBuffers(dev)) {
        AF_LOG("Working buffer not created. skip all af_Process. dev %d\n", static_cast<int>(device));
        return;
    }

    // Declared at function level because host_list may point to it until the last call below.
    af_ProcessItem raw_item = {command, 0, param, size, 0};
    const af_ProcessParam host_list = bind_list(command, param, size, &raw_item);
    if (g_af_log.level > 1) {
        af_log_print("afc_process %d ", static_cast<int>(command));
        for (int32_t i = 0; i < host_list.number; ++i) {
            af_log_print("(%d,%d,%d) ", static_cast<int>(i), static_cast<int>(host_list.items[i].id),
                         static_cast<int>(host_list.items[i].size));
        }
        af_log_print("\n");
    }
    // The customer remap may run the call as another command, on the library's own list.
    af_ProcessParam* run_param = param;
    int32_t run_size = size;
    const uint32_t mapped = cus_algo(iface, command, host_list, &run_param, &run_size);
    af_ProcessItem mapped_raw = {mapped, 0, run_param, run_size, 0};
    // A remap that runs nothing, or that would read the host's own param another way than the
    // host's command does, binds no items: a raw record read as an item list would hand out the
    // record's bytes as addresses.
    const bool unbound = run_param == param && (mapped >= AF_COMMAND_COUNT || af_is_raw(mapped) != af_is_raw(command));
    // For example, a raw command remapped to a list command gets an empty list if run_param is
    // still the host's param, but is bound normally if the remap supplied its own. Two list
    // commands may share the host's param.
    af_ProcessParam list = host_list;
    if (mapped != command) list = unbound ? af_ProcessParam{0, 0, nullptr} : bind_list(mapped, run_param, run_size, &mapped_raw);
    af_run_command(dev, iface, mapped, run_param, run_size, list);
    // This call gets the host's list, while the record below gets the list the command ran with,
    // under the mapped id.
    cus_algo_copy_back(iface, command, mapped, host_list);
    af_dump_command(device, iface, mapped, list);
}

int32_t af_front_finalize(uint32_t device, void* in, uint32_t in_size, void* out, uint32_t* out_size) {
    af_GetProperty(device, AF_PROP_SYSTRACE, 0);
    AF_LOG("[AF_Delete] delete af module working buffer.\n");
    if (af_GetProperty(device, AF_PROP_CUS_ALGO, 0) > 0) AF_Delete_CusAlgo(device);
    if (device < kAfDeviceCount) {
        // The recorder is reached through the IF buffer, so this must come before AF_Delete_IF,
        // whose release destroys a recorder still held.
        af_dump_close(device, AF_GetBuf_IF(device));
        af_core_DetachDatabase(af_Device(device));
    }
    af_core_DeleteModules(device);
    AF_Delete_IF(device);
    af_core_DeleteLastModules(device);
    AF_LOG("[AF_Delete] data_in %p size %d data_out %p size %d\n", in, static_cast<int>(in_size), out,
           out_size ? static_cast<int>(*out_size) : 0);
    // The log is deleted last, as it was created first, after the closing messages above.
    AF_Delete_Log(device);
    return 0;
}

int32_t af_front_afo_buffer_size(uint32_t device) {
    return device < kAfDeviceCount ? g_afo_buffer_size[device] : 0;
}
