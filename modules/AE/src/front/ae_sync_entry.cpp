// The four sync entry points over the one sync state of the process, and what that state runs on:
// each platform's synchronisation (its row, over its own instances) and the library's own
// extension entry. The Platform control is served here, everything else by the state's installed
// platform.
#include <string.h>

#include "ae_log.h"
#include "ae_perf.h"
#include "ae_platform.h"
#include "ae_sync.h"
#include "ae_sync_log.h"
#include "merrow.h"

namespace {

// Rows are indexed by platform number, so their order must follow the AESYNC_PLATFORM values. V7_0
// and V7_S share one row: choosing either runs the same sync functions, and only the stored
// platform number differs.
const aesync_wiring kWiring = {
    {/* AESYNC_PLATFORM_V6_S */ &aesync_row_v6_s, /* AESYNC_PLATFORM_V7_0 */ &aesync_row_v7_0,
     /* AESYNC_PLATFORM_V7_S */ &aesync_row_v7_0},
    ae_algo_ext};

// The one sync state of the process, on this library's platforms.
aesync_state* sync_state() {
    // A function-local static keeps one state across all four entry points, so a platform
    // installed by a control call is still there for the next init or main. The wiring is set
    // again on each access, which guarantees that env is valid before do_sync_platform_init reads
    // its rows.
    static aesync_state state;
    state.env = &kWiring;
    return &state;
}

// The number is checked against the count before it indexes the rows. A number without a row only
// logs, and the table installed earlier stays in place.
void do_sync_platform_init(aesync_state* state) {
    const aesync_func_table* row = state->platform < AESYNC_PLATFORM_COUNT ? state->env->rows[state->platform] : nullptr;
    if (row) {
        state->func = *row;
    } else {
        AE_LOG("[do_sync_platform_init][sync] Error, unsupport platform:%d\n", state->platform);
    }
}

// Stores the requested platform number and copies its row into the state; the platform's own init
// does not run here, but on the next ae_sync_init.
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
    // Copying the bytes avoids assuming that the host's data pointer is aligned for a u32.
    memcpy(&platform, item->data, sizeof platform);
    state->platform = platform;
    do_sync_platform_init(state);
    AESYNC_LOG("[ae_sync_ctrl][Platform] platform:%d\n", state->platform);
    return 1;
}

int32_t do_sync_init(aesync_state* state, const void* in, uint32_t in_size) {
    // An empty init entry means that no platform has been installed, so V6_S becomes the default.
    // After a Platform control with 1, the entry comes from the v7_0 row and this step is skipped.
    if (!state->func.init) {
        AE_LOG("[do_sync_init] warning, uninit platform, run as ISP 6s\n");
        state->platform = AESYNC_PLATFORM_V6_S;
        do_sync_platform_init(state);
    }
    // Old property values are cleared before the refresh, and perf_flag is derived only
    // afterwards, so it reflects the properties as read at this init.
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

// Properties are refreshed on every frame, even when no platform is installed. perf_flag is not
// derived again here, so a changed perf property takes effect at the next init.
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
    // The flag is copied before the platform call so that begin and end receive the same value,
    // even if the call changes the state.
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
    // The platform releases its state first, then perf measurement closes with the flag in the
    // state. The function table is not cleared here.
    const int32_t result = state->func.reset(state);
    ae_perf_uninit(static_cast<int32_t>(state->perf_flag));
    return result;
}

}  // namespace

extern "C" int ae_sync_init(const void* input, uint32_t input_size) {
    return do_sync_init(sync_state(), input, input_size);
}

extern "C" int ae_sync_main(const void* input, uint32_t input_size, void* output, uint32_t output_size) {
    return do_sync_main(sync_state(), input, input_size, output, output_size);
}

extern "C" int ae_sync_ctrl(uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                            uint32_t output_size) {
    // Platform selection is handled before the table check in do_sync_ctrl, so it also works while
    // no platform is installed.
    if (ctrl_id == AESYNC_CTRL_PLATFORM) return aesync_ctrl_platform(sync_state(), input, input_size);
    return do_sync_ctrl(sync_state(), ctrl_id, input, input_size, output, output_size);
}

extern "C" int ae_sync_reset(void) { return do_sync_reset(sync_state()); }
