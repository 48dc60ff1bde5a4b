// The process-wide sync state, its function table and the steps every platform shares.
#include "ae_sync.h"

#include <string.h>

#include "ae_ext_func.h"
#include "ae_perf.h"
#include "ae_sync_log.h"
#include "merrow.h"

namespace {

constexpr const char* kPropNames[AESYNC_PROP_COUNT] = {
    "vendor.debug.ae.sync.perf.enable", "vendor.debug.ae.sync.manual", "vendor.debug.ae.sync.evofst"};

}  // namespace

void do_sync_platform_init(aesync_state* state) {
    const aesync_func_table* row = state->platform < AESYNC_PLATFORM_COUNT ? state->env->rows[state->platform] : nullptr;
    if (row) {
        state->func = *row;
    } else {
        AE_LOG("[do_sync_platform_init][sync] Error, unsupport platform:%d\n", state->platform);
    }
}

int32_t aesync_ctrl_platform(aesync_state* state, const void* in, uint32_t in_size) {
    if (in_size != sizeof(aesync_item)) {
        AE_LOG("[ae_sync_ctrl] error, in struct mismatch, size:%d/%d\n", in_size, static_cast<int>(sizeof(aesync_item)));
        return 0;
    }
    const aesync_item* item = static_cast<const aesync_item*>(in);
    // The item's own size is not read: its data is one u32.
    if (!item || !item->data) {
        AE_LOG("[ae_sync_ctrl][Platform] error, invalid input\n");
        return 0;
    }
    uint32_t platform;
    memcpy(&platform, item->data, sizeof platform);
    state->platform = platform;
    do_sync_platform_init(state);
    AESYNC_LOG("[ae_sync_ctrl][Platform] platform:%d\n", state->platform);
    return 1;
}

void update_sync_property_info(aesync_state* state) {
    for (uint32_t i = 0; i < AESYNC_PROP_COUNT; ++i) {
        aesync_prop_pair& p = state->props[i];
        const int32_t v = ae_get_prop_int(kPropNames[i], p.def);
        if (v != p.value) {
            AESYNC_LOG("[update_property_info] %s:%d/%d/%d\n", kPropNames[i], v, p.value, p.def);
            p.value = v;
        }
    }
}

int32_t do_sync_init(aesync_state* state, const void* in, uint32_t in_size) {
    if (!state->func.init) {
        AE_LOG("[do_sync_init] warning, uninit platform, run as ISP 6s\n");
        state->platform = AESYNC_PLATFORM_V6_S;
        do_sync_platform_init(state);
    }
    memset(state->props, 0, sizeof state->props);
    update_sync_property_info(state);
    state->perf_flag = state->props[AESYNC_PROP_PERF].value != 0 ? 1u : 0u;
    const int32_t flag = static_cast<int32_t>(state->perf_flag);
    ae_perf_init(flag);
    ae_perf_begin(flag, "ae_sync_init");
    int32_t result = 0;
    if (state->func.init) {
        result = state->func.init(state, in, in_size);
    } else {
        AE_LOG("[do_sync_init] Error, unsupport platform:%d\n", state->platform);
    }
    ae_perf_end(flag);
    return result;
}

int32_t do_sync_main(aesync_state* state, const void* in, uint32_t in_size, void* out, uint32_t out_size) {
    update_sync_property_info(state);
    if (!state->func.main) {
        AE_LOG("[do_sync_main] Error, unsupport platform:%d\n", state->platform);
        return 0;
    }
    const int32_t flag = static_cast<int32_t>(state->perf_flag);
    ae_perf_begin(flag, "ae_sync_main");
    const int32_t result = state->func.main(state, in, in_size, out, out_size);
    ae_perf_end(flag);
    return result;
}

int32_t do_sync_ctrl(aesync_state* state, uint32_t id, const void* in, uint32_t in_size, void* out,
                     uint32_t out_size) {
    if (!state->func.ctrl) {
        AE_LOG("[do_sync_ctrl] Error, unsupport platform:%d\n", state->platform);
        return 0;
    }
    const int32_t flag = static_cast<int32_t>(state->perf_flag);
    ae_perf_begin(flag, "ae_sync_ctrl");
    const int32_t result = state->func.ctrl(state, id, in, in_size, out, out_size);
    ae_perf_end(flag);
    return result;
}

int32_t do_sync_reset(aesync_state* state) {
    if (!state->func.reset) {
        AE_LOG("[do_sync_reset] Error, unsupport platform:%d\n", state->platform);
        return 0;
    }
    const int32_t result = state->func.reset(state);
    ae_perf_uninit(static_cast<int32_t>(state->perf_flag));
    return result;
}
