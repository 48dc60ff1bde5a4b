// The offsets every synchronisation platform computes the same way.
#include "ae_sync_common.h"

#include <math.h>

#include "ae_sync_log.h"

int32_t aesync_log2_ratio_x1000(double num, double den) {
    if (!(num > 0.0) || !(den > 0.0)) return 0;
    const double v = floor(1000.0 * log2(num / den));
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int32_t aesync_otp_evofst(const char* line, int32_t cam_id, const aesync_otp& m, const aesync_otp& s) {
    const int64_t ev_m = static_cast<int64_t>(m.exp) * m.gain;
    const int64_t ev_s = static_cast<int64_t>(s.exp) * s.gain;
    double diff = 0.0;
    int32_t ofst = 0;
    // A zero calibration value would make the ratio 0 or infinite: no offset then.
    if (m.y > 0 && m.exp > 0 && m.gain > 0 && s.y > 0 && s.exp > 0 && s.gain > 0) {
        const double num = static_cast<double>(m.y) * static_cast<double>(ev_s);
        const double den = static_cast<double>(ev_m) * static_cast<double>(s.y);
        diff = num / den;
        ofst = aesync_log2_ratio_x1000(num, den);
    }
    AESYNC_LOG(line, cam_id, ofst, diff, static_cast<long>(ev_m), static_cast<long>(ev_s), m.y, m.exp, m.gain, s.y,
               s.exp, s.gain);
    return ofst;
}
