// The four sync entry points: the Platform control is served here, everything else by the state's
// installed platform.
#include "ae_sync.h"
#include "merrow.h"

extern "C" int ae_sync_init(const void* input, uint32_t input_size) {
    return do_sync_init(&aesync_state_g, input, input_size);
}

extern "C" int ae_sync_main(const void* input, uint32_t input_size, void* output, uint32_t output_size) {
    return do_sync_main(&aesync_state_g, input, input_size, output, output_size);
}

extern "C" int ae_sync_ctrl(uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                            uint32_t output_size) {
    if (ctrl_id == AESYNC_CTRL_PLATFORM) return aesync_ctrl_platform(&aesync_state_g, input, input_size);
    return do_sync_ctrl(&aesync_state_g, ctrl_id, input, input_size, output, output_size);
}

extern "C" int ae_sync_reset(void) { return do_sync_reset(&aesync_state_g); }
