// The camera's motion in a frame from the host's accelerometer and gyro vectors: the gyro
// rotation, the acceleration motion against the previous frame and the tilt (angle level). The
// smoothing, the face stability checks and the scene target read them.
#include <math.h>

#include "ae_log.h"
#include "ae_math.h"
#include "ae_wide_arith.h"
#include "smooth_frame.h"

namespace {

constexpr uint32_t kLogSmooth = 0x100u;

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

int32_t ae_smooth_gyro(const ae_smooth_gyro_in& in, ae_gyro_state& state) {
    const int32_t* acc = in.acc;
    const int32_t* gyro = in.gyro;
    ae_gyro_state* st = &state;
    // The squares of a violent shake pass 32 bits: summed in 64 bits and held at INT32_MAX, so the
    // rotation stays large instead of wrapping negative (which read as no rotation at all).
    // Three squares of up to 2^62 each fit an unsigned 64-bit sum, not a signed one.
    uint64_t g = 0;
    for (int k = 0; k < 3; ++k) g += static_cast<uint64_t>(static_cast<int64_t>(gyro[k]) * gyro[k]);
    const int32_t rot = g == 0 ? 0 : int_sqrt(g > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(g));
    int64_t motion = 0;
    uint64_t a2 = 0;
    for (int k = 0; k < 3; ++k) {
        motion += abs64(static_cast<int64_t>(acc[k]) - st->prev_acc[k]);
        a2 += static_cast<uint64_t>(static_cast<int64_t>(acc[k]) * acc[k]);
        st->prev_acc[k] = acc[k];
    }
    st->acc_motion = ae_sat_i32(motion);
    const int64_t m = a2 == 0 ? 1 : static_cast<int64_t>(floor(sqrt(static_cast<double>(a2))));
    const int64_t tmp = (abs64(acc[2]) * 100 + m / 2) / m;
    const int32_t sign = acc[2] <= 0 ? 1 : -1;
    st->angle_level = ae_sat_i32(sign * tmp);
    AE_LOG_IF(kLogSmooth, "[%s] dbgsmooth one step tmpAng:%d, AngleLevel:%d, sign:%d, x:%d, y:%d, z:%d, gyro_rot:%d\n",
              in.head, ae_sat_i32(tmp), st->angle_level, sign, acc[0], acc[1], acc[2], rot);
    return rot;
}
