// The four sync entry points over the one sync state of the process, and the services that state
// runs on: the AE instances of this process (the slot table), the library's own extension entry,
// and each platform's reading of its instances. The Platform control is served here, everything
// else by the state's installed platform.
#include "ae_algo_data.h"
#include "ae_platform.h"
#include "ae_sync.h"
#include "ae_version.h"
#include "merrow.h"
#include "sync_frame.h"

namespace {

void* instance(uint32_t cam_id) { return algo_data_query(cam_id); }

void* instance_v6_s(uint32_t cam_id) {
    ae_algo_data* ae = algo_data_query(cam_id);
    return ae && ae->func.init == ae_platform_row_v6_s.init ? ae : nullptr;
}

aesync_services make_services() {
    aesync_services env = {};
    env.revision = ae_kRevision;
    env.instance = instance;
    env.instance_v6_s = instance_v6_s;
    env.ext = ae_algo_ext;
    ae_sync_services_v7_0(&env);
    ae_sync_services_v6_s(&env);
    return env;
}

// The one sync state of the process, on the services of this library.
aesync_state* sync_state() {
    static const aesync_services kServices = make_services();
    static aesync_state state;
    state.env = &kServices;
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
