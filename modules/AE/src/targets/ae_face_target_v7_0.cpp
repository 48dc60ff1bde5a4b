// Face target: the face threshold (the luminance the face should have) turned into the CWR that
// the frame's centre-weighted value should reach for the face to get it.
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_platform_policy.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

int32_t ae_fd_cwr(const ae_platform_policy& p, uint32_t cwv, int32_t thd, int32_t y, int32_t meter_fdy) {
    if (y <= 0) return 0;
    const uint32_t t = thd < 0 ? 0u : static_cast<uint32_t>(thd);
    // A threshold below the metered face luminance is raised by one so that the target never
    // rounds down onto the face as it stands.
    const uint64_t up = thd < meter_fdy ? static_cast<uint64_t>(y) : 0u;
    const int32_t target = ae_sat_i32(static_cast<int64_t>((static_cast<uint64_t>(cwv) * t + up) / static_cast<uint32_t>(y)));
    if (p.line_buffer_logs != 0 && (ae_log_mask & AE_LOG_FACE) != 0) {
        const int32_t gain = ae_sat_i32(static_cast<int64_t>(t) * 1024 / y);
        AE_LOG("[get_fd_cwr_%s]  y:%d, thd:%d, gain:%d, target:%d\n", p.name, y, thd, gain, target);
    }
    return target;
}

int32_t get_fd_cwr_v7_0(ae_algo_data* instance, int32_t thd, int32_t y) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    return ae_fd_cwr(ae_policy_v7_0, s.metering.stat.cwv_y, thd, y,
                     s.face_track.fy.meter_fdy);
}
