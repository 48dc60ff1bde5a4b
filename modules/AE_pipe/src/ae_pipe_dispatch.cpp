/*
 * Carries each entry-point call to the platform bound in instance->func and wraps init, main and
 * ctrl in the perf hooks. The function table is null until the Platform control binds a row;
 * before that, init, main, reset and the platform's own controls only log an error. SetFunc and
 * Platform are handled here and so work on an unbound instance. Init does not re-read the
 * properties: it uses the values left by the last control or main call that did.
 */
#include "ae_pipe_dispatch.h"

#include <string.h>

#include "ae_ext_func.h"
#include "ae_log.h"
#include "ae_perf.h"
#include "ae_pipe_items.h"
#include "ae_pipe_platform.h"
#include "ae_pipe_property.h"

namespace {

// AE_PIPE_CTRL_SET_FUNC: AE_EXT_FUNC_COMMON items overwrite the start of the table in turn.
void set_func(ae_pipe_data* instance, const void* in, uint32_t in_size) {
    const int32_t id = instance->instance_id;
    // The size is compared before the pointer is used, so a group of another layout is turned away
    // before a field of it is read.
    if (in_size != sizeof(ae_algo_item_group)) {
        AE_LOG("[%s][SetFunc][%d] Error, in struct mismatch, size:%d/%d\n", "do_pipe_ctrl", id, in_size,
               static_cast<int>(sizeof(ae_algo_item_group)));
        return;
    }
    if (!in) {
        AE_LOG("[%s][SetFunc][%d] Error, invalid input\n", "do_pipe_ctrl", id);
        return;
    }
    const ae_algo_item_group* group = static_cast<const ae_algo_item_group*>(in);
    ext_func_common functions;
    // Callbacks that no item supplies must be null, since null entries replace nothing when the
    // table is installed.
    memset(&functions, 0, sizeof functions);
    const uint32_t count = pipe_item_count(group);
    for (uint32_t i = 0; i < count; ++i) {
        const ae_algo_item& item = group->items[i];
        if (item.type != AE_EXT_FUNC_COMMON) {
            AE_LOG("[%s][SetFunc] warning, unknown input ext item, idx:%d, type:%d\n", "do_pipe_ctrl", i, item.type);
            continue;
        }
        // An item larger than the table is dropped whole, not cut to fit; the items after it are
        // still read.
        if (item.size > sizeof functions) {
            AE_LOG("[%s][SetFunc][%d] Error, item mismatch, type:AE_EXT_FUNC_COMMON, size:%d/%d\n", "do_pipe_ctrl", id,
                   item.size, static_cast<int>(sizeof functions));
            continue;
        }
        // Whole entries only: a pointer cut in the middle would be called later.
        const size_t whole = item.size / sizeof(void*) * sizeof(void*);
        // With 4-byte pointers a 10-byte item gives whole = 10 / 4 * 4 = 8: log and get_prop are
        // taken, the last 2 bytes are dropped.
        if (item.data) memcpy(&functions, item.data, whole);
    }
    ae_pipe_set_ext_func(functions.log, functions.get_prop, functions.set_prop, functions.logi);
    // Comes after the install, since a new get_prop may answer with other values than those the
    // instance holds.
    update_pipe_property_info(instance);
    AE_LOG_IF(AE_PIPE_LOG, "[%s][SetFunc][%d] log:0x%08x, get_prop:%x, set_prop:%x, logi:0x%08x\n", "do_pipe_ctrl", id,
              ae_log_ptr32(functions.log), ae_log_ptr32(functions.get_prop), ae_log_ptr32(functions.set_prop),
              ae_log_ptr32(functions.logi));
}

// AE_PIPE_CTRL_PLATFORM: the requested platform, unless the override property names another.
void set_platform(ae_pipe_data* instance, const void* in, uint32_t in_size) {
    const int32_t id = instance->instance_id;
    if (in_size != sizeof(ae_algo_item)) {
        AE_LOG("[%s][Platform][%d] Error, in struct mismatch, size:%d/%d\n", "do_pipe_ctrl", id, in_size,
               static_cast<int>(sizeof(ae_algo_item)));
        return;
    }
    const ae_algo_item* item = static_cast<const ae_algo_item*>(in);
    if (!item || !item->data) {
        AE_LOG("[%s][Platform][%d] Error, invalid input\n", "do_pipe_ctrl", id);
        return;
    }
    uint32_t platform;
    pipe_read_item(*item, &platform, sizeof platform);
    // Stored before the binding because do_platform_init looks the row up by this field. An
    // unsupported number stays here for the error lines.
    instance->platform = static_cast<int32_t>(platform);
    do_platform_init(instance);
    reset_pipe_property_pairs(instance);
    update_pipe_property_info(instance);
    const int32_t manual = instance->props[AE_PIPE_PROP_PLATFORM].last;
    // 0 means no override, so the property cannot force v7_0.
    if (manual != 0) {
        // The override is known only after the update above, so the requested platform is already
        // bound. If the override is unsupported, func keeps the requested platform's row while
        // platform shows the override's number.
        instance->platform = manual;
        do_platform_init(instance);
        reset_pipe_property_pairs(instance);
        update_pipe_property_info(instance);
        AE_LOG_IF(AE_PIPE_LOG, "[do_pipe_ctrl][Platform]manual_platform:%d\n", instance->platform);
    }
    AE_LOG_IF(AE_PIPE_LOG, "[%s][Platform][%d] platform:%d\n", "do_pipe_ctrl", id, instance->platform);
}

}  // namespace

int ae_pipe_set_ext_func(ext_log_fn log, ext_get_prop_fn get_prop, ext_set_prop_fn set_prop, ext_log_fn logi) {
    const ext_func_common functions = {log, get_prop, set_prop, logi};
    return ae_set_ext_func(&functions, AE_PIPE_LOGI_ENABLE_PROP);
}

void do_platform_init(ae_pipe_data* instance) {
    const ae_pipe_platform_func_table* row = ae_pipe_platform_row(instance->platform);
    if (!row) {
        AE_LOG("[%s][%d] Error, unsupport platform:%d\n", "do_platform_init", instance->instance_id,
               instance->platform);
        return;
    }
    // Copied as a whole, so init, main, ctrl and reset come from the same platform.
    instance->func = *row;
}

void do_pipe_init(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size) {
    apply_pipe_log_mask(instance);
    // A copy of the property, fixed until the next init. Begin, end and uninit all test this copy,
    // so a property that changes between two calls cannot switch the hooks halfway.
    instance->perf_flag = instance->props[AE_PIPE_PROP_PERF_ENABLE].last != 0 ? 1 : 0;
    ae_perf_init(instance->perf_flag);
    ae_perf_begin(instance->perf_flag, "ae_pipe_init");
    if (instance->func.init) {
        instance->func.init(instance, in, in_size);
    } else {
        AE_LOG("[%s][%d] Error, unsupport platform:%d\n", "do_pipe_init", instance->instance_id, instance->platform);
    }
    ae_perf_end(instance->perf_flag);
}

void do_pipe_main(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
                  const ae_algo_item_group* out, uint32_t out_size) {
    // Re-read on each main call and before the mask is applied, so a changed log property counts
    // from this frame on. perf.enable still waits for the next init.
    update_pipe_property_info(instance);
    apply_pipe_log_mask(instance);
    ae_perf_begin(instance->perf_flag, "ae_pipe_main");
    if (instance->func.main) {
        instance->func.main(instance, in, in_size, out, out_size);
    } else {
        AE_LOG("[%s][%d] Error, unsupport platform:%d\n", "do_pipe_main", instance->instance_id, instance->platform);
    }
    ae_perf_end(instance->perf_flag);
}

void do_pipe_ctrl(uint32_t ctrl_id, ae_pipe_data* instance, const void* in, uint32_t in_size, void* out,
                  uint32_t out_size) {
    ae_perf_begin(instance->perf_flag, "ae_pipe_ctrl");
    switch (ctrl_id) {
        case AE_PIPE_CTRL_SET_FUNC:
            set_func(instance, in, in_size);
            break;
        case AE_PIPE_CTRL_PLATFORM:
            set_platform(instance, in, in_size);
            break;
        default:
            // Controls other than the two above need a bound platform, so the Platform control has
            // to come first.
            if (instance->func.ctrl) {
                instance->func.ctrl(instance, ctrl_id, in, in_size, out, out_size);
            } else {
                AE_LOG("[%s] Error, unsupport platform:%d\n", "do_pipe_ctrl", instance->platform);
            }
            break;
    }
    ae_perf_end(instance->perf_flag);
}

void do_pipe_reset(ae_pipe_data* instance) {
    if (instance->func.reset) {
        instance->func.reset(instance);
    } else {
        AE_LOG("[do_pipe_reset][%d] Error, unsupport platform:%d\n", instance->instance_id, instance->platform);
    }
    // Runs with or without a bound platform, and must read perf_flag here because ae_pipe_reset
    // frees the record next.
    ae_perf_uninit(instance->perf_flag);
}
