/*
 * Routes each host call to the platform functions held in the instance's func row, after doing the
 * work that the platforms share. Platform selection and callback installation are served here
 * without a filled row, because selection is what fills it. The other calls test their own entry
 * first, and a missing one is logged and gives 0. Init falls back to platform v6_s when nothing
 * was selected; main, ctrl, ext and reset have no such fallback, so a selection or an init has to
 * come before them.
 */
#include "ae_algo_dispatch.h"

#include <string.h>

#include "ae_algo_data.h"
#include "ae_api_dump.h"
#include "ae_ext_func.h"
#include "ae_log.h"
#include "ae_perf.h"
#include "ae_platform_select.h"
#include "ae_property.h"

namespace {

// AE_ALGO_CTRL_SET_EXT: one item of AE_ALGO_SET_EXT_SIZE bytes that begins with the table.
int set_ext(ae_algo_data* instance, const void* input, uint32_t input_size) {
    // input_size is the size of the item descriptor, not of the table; the table's own size is
    // item->size, checked below.
    if (input_size != sizeof(ae_algo_item)) {
        AE_LOG("[do_algo_ctrl][SetEXT][%d] Error, in struct mismatch, size:%d/%d\n", instance->sensor_id, input_size,
               static_cast<int>(sizeof(ae_algo_item)));
        return 0;
    }
    const ae_algo_item* item = static_cast<const ae_algo_item*>(input);
    if (!item) {
        AE_LOG("[do_algo_ctrl][SetEXT][%d] error, input null data\n", instance->sensor_id);
        return 0;
    }
    // The size must match exactly here, whereas set_func also takes shorter items.
    if (item->size != AE_ALGO_SET_EXT_SIZE || !item->data) {
        AE_LOG("[do_algo_ctrl][SetEXT][%d] error, input para invalid, size:%d/%d, data:0x%08x\n", instance->sensor_id,
               item->size, AE_ALGO_SET_EXT_SIZE, ae_log_ptr32(item->data));
        return 0;
    }
    ext_func_common functions;
    memcpy(&functions, item->data, sizeof functions);
    // Written before the install, so this line still goes to the log function in place until now.
    AE_LOGI("[do_algo_ctrl][SetEXT][%d] logd:%x, get_prop:%x, set_prop:%x, logi:%d\n", instance->sensor_id,
            ae_log_ptr32(functions.log), ae_log_ptr32(functions.get_prop), ae_log_ptr32(functions.set_prop),
            static_cast<int32_t>(ae_log_ptr32(functions.logi)));
    return ae_set_ext_func(&functions);
}

// AE_EXT_CTRL_SET_FUNC: a group of items; AE_EXT_FUNC_COMMON items overwrite the start of the
// table in turn, and the entries they leave null keep the installed functions.
int set_func(ae_algo_data* instance, const void* input, uint32_t input_size) {
    if (input_size != sizeof(ae_algo_item_group)) {
        AE_LOG("[do_algo_ext][SetFunc][%d] Error, in struct mismatch, size:%d/%d\n", instance->sensor_id, input_size,
               static_cast<int>(sizeof(ae_algo_item_group)));
        return 0;
    }
    const ae_algo_item_group* group = static_cast<const ae_algo_item_group*>(input);
    // An empty group passes even with null items: no callback changes, but the properties and the
    // log mask are still refreshed.
    if (!group || (group->count > 0 && !group->items)) {
        AE_LOG("[do_algo_ext][SetFunc][%d] Error, invalid input\n", instance->sensor_id);
        return 0;
    }
    ext_func_common functions;
    // Zeroed so that entries no item reaches stay null. A null entry in a later item also clears
    // what an earlier item put here.
    memset(&functions, 0, sizeof functions);
    for (uint32_t i = 0; i < group->count; ++i) {
        const ae_algo_item& item = group->items[i];
        if (item.type != AE_EXT_FUNC_COMMON) {
            AE_LOG("[do_algo_ext][SetFunc] warning, unknown input ext item, idx:%d, type:%d\n", i, item.type);
            continue;
        }
        // A skipped item does not fail the call: the others are still applied and the result is 1.
        if (item.size > sizeof functions) {
            AE_LOG("[do_algo_ext][SetFunc][%d] Error, item mismatch, type:AE_EXT_FUNC_COMMON, size:%d/%d\n",
                   instance->sensor_id, item.size, static_cast<int>(sizeof functions));
            continue;
        }
        // Whole entries only: a pointer cut in the middle would be called later.
        const size_t whole = item.size / sizeof(void*) * sizeof(void*);
        // With 8-byte pointers an item of 20 bytes gives 20 / 8 * 8 = 16: two entries are copied
        // and the third keeps what it held.
        if (item.data) memcpy(&functions, item.data, whole);
    }
    // Has to come before the refresh below, so that properties are read through the get_prop just
    // installed.
    ae_set_ext_func(&functions);
    update_property_info(instance);
    update_log_mask(instance);
    // The dump property may have become readable only with the new get_prop. An open recording is
    // left alone, its dump_enable included.
    if (!instance->dump_handle) ae_dump_allocte(instance);
    AE_LOGI("[do_algo_ext][SetFunc][%d] log:0x%08x, get_prop:%x, set_prop:%x, logi:%d\n", instance->sensor_id,
            ae_log_ptr32(functions.log), ae_log_ptr32(functions.get_prop), ae_log_ptr32(functions.set_prop),
            static_cast<int32_t>(ae_log_ptr32(functions.logi)));
    return 1;
}

}  // namespace

int do_algo_init(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size) {
    if (!instance->func.init) {
        // No platform selection reached this instance.
        instance->platform_id = AE_PLATFORM_V6_S;
        do_platform_init(instance, AE_PLATFORM_V6_S);
        init_property_info(instance);
        AE_LOG("[do_algo_init][%d] Warning, uninit platform, run as ISP 6s\n", instance->sensor_id);
    }
    update_log_mask(instance);
    // Reduced to 0 or 1 and stored, so that the later hooks of this instance get the same flag as
    // ae_perf_init.
    instance->perf_flag = instance->props[AE_PROP_PERF_ENABLE].current != 0 ? 1 : 0;
    ae_perf_init(instance->perf_flag);
    ae_perf_begin(instance->perf_flag, "ae_algo_init");
    int result = 0;
    if (instance->func.init) {
        result = instance->func.init(instance, input, input_size);
    } else {
        // A platform row without an init entry.
        AE_LOG("[do_algo_init][%d] Error, unsupport platform:%d\n", instance->sensor_id, instance->platform_id);
    }
    ae_perf_end(instance->perf_flag);
    return result;
}

int do_algo_main(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                 const ae_algo_item_group* output, uint32_t output_size) {
    // Read again on each main call, so a debug property changed by the host takes effect without a
    // new init.
    update_property_info(instance);
    update_log_mask(instance);
    ae_perf_begin(instance->perf_flag, "ae_algo_main");
    int result = 0;
    if (instance->func.main) {
        result = instance->func.main(instance, input, input_size, output, output_size);
    } else {
        AE_LOG("[do_algo_main][%d] Error, unsupport platform:%d\n", instance->sensor_id, instance->platform_id);
    }
    ae_perf_end(instance->perf_flag);
    return result;
}

int do_algo_ctrl(uint32_t ctrl_id, ae_algo_data* instance, const void* input, uint32_t input_size, void* output,
                 uint32_t output_size) {
    switch (ctrl_id) {
        // Both ids return before the func.ctrl test, so they also work on an instance that has no
        // platform yet.
        case AE_ALGO_CTRL_SET_EXT: return set_ext(instance, input, input_size);
        case AE_ALGO_CTRL_SET_PLATFORM: return set_algo_platform(instance, &ae_platform_select_by_ctrl, input, input_size);
        default: break;
    }
    if (!instance->func.ctrl) {
        AE_LOG("[do_algo_ctrl][%d] Error, unsupport platform:%d\n", instance->sensor_id, instance->platform_id);
        return 0;
    }
    return instance->func.ctrl(instance, ctrl_id, input, input_size, output, output_size);
}

int do_algo_ext(uint32_t ext_id, ae_algo_data* instance, const void* input, uint32_t input_size, void* output,
                uint32_t output_size) {
    switch (ext_id) {
        case AE_EXT_CTRL_SET_PLATFORM: return set_algo_platform(instance, &ae_platform_select_by_ext, input, input_size);
        case AE_EXT_CTRL_SET_FUNC: return set_func(instance, input, input_size);
        default: break;
    }
    if (!instance->func.ext) {
        AE_LOG("[do_algo_ext] Error, unsupport platform:%d\n", instance->platform_id);
        return 0;
    }
    return instance->func.ext(instance, ext_id, input, input_size, output, output_size);
}

int do_algo_reset(ae_algo_data* instance) {
    int result = 0;
    if (instance->func.reset) {
        result = instance->func.reset(instance);
    } else {
        AE_LOG("[do_algo_reset][%d] Error, unsupport platform:%d\n", instance->sensor_id, instance->platform_id);
    }
    // Counterpart of ae_perf_init in do_algo_init; it runs even when the platform has no reset
    // entry.
    ae_perf_uninit(instance->perf_flag);
    return result;
}
