// What the synchronisation platforms share: the camera slot lookup over a platform's slot array,
// the clamp of an EV offset to the tuning's largest offset, and the module-calibration (OTP)
// offset, each written once and taken by every platform with its own slot type, slot count and
// log line.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The slot of the camera: its own, else the first free one (cam_id -1), which takes the id; null
// when every slot holds another camera.
template <typename Slot, size_t N>
Slot* aesync_find_slot_in(Slot (&slots)[N], uint32_t cam_id) {
    for (Slot& s : slots) {
        if (s.cam_id == static_cast<int32_t>(cam_id)) return &s;
        if (s.cam_id == -1) {
            s.cam_id = static_cast<int32_t>(cam_id);
            return &s;
        }
    }
    return nullptr;
}

// v held to -max_evd..max_evd; a negative limit holds it to 0.
inline int32_t aesync_clamp_evd(int32_t v, int32_t max_evd) {
    const int32_t limit = max_evd < 0 ? 0 : max_evd;
    return v > limit ? limit : v < -limit ? -limit : v;
}

// floor(1000 x log2(num / den)); 0 when either side is not positive (a zero calibration value or
// a zero luminance has no EV).
int32_t aesync_log2_ratio_x1000(double num, double den);

// A camera's module calibration: brightness, exposure and gain it was taken at.
struct aesync_otp {
    int32_t y, exp, gain;
};

// The module-calibration offset of a slave to its master, floor(1000 x log2(y_m x exp_s x gain_s
// / (exp_m x gain_m x y_s))), 0 when a value is not positive; logged with `line` (mask 0x400)
// as (cam_id, offset, ratio, exp x gain of master and slave, the two triples).
int32_t aesync_otp_evofst(const char* line, int32_t cam_id, const aesync_otp& m, const aesync_otp& s);
