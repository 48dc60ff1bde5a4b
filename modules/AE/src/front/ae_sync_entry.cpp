// The four sync entry points over the one sync state of the process, and what that state runs on:
// each platform's synchronisation (its row, over its own instances) and the library's own
// extension entry. The Platform control is served here, everything else by the state's installed
// platform.
#include "ae_platform.h"
#include "ae_sync.h"
#include "merrow.h"

namespace {

const aesync_wiring kWiring = {
    {/* AESYNC_PLATFORM_V6_S */ &aesync_row_v6_s, /* AESYNC_PLATFORM_V7_0 */ &aesync_row_v7_0,
     /* AESYNC_PLATFORM_V7_S */ &aesync_row_v7_0},
    ae_algo_ext};

// The one sync state of the process, on this library's platforms.
aesync_state* sync_state() {
    static aesync_state state;
    state.env = &kWiring;
    return &state;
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
    if (ctrl_id == AESYNC_CTRL_PLATFORM) return aesync_ctrl_platform(sync_state(), input, input_size);
    return do_sync_ctrl(sync_state(), ctrl_id, input, input_size, output, output_size);
}

extern "C" int ae_sync_reset(void) { return do_sync_reset(sync_state()); }
