// The optical-zoom OTP: focal length, infinity and macro measured on the module at a few zoom
// positions re-shape the tuned columns, which keep their shape between the measured points.
#include <math.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// Zoom-factor indexes 0..100.
constexpr int32_t kIndexes = 101;
// Re-shaped values are kept within +-2^24, far beyond any DAC, so that later interpolation cannot
// overflow whatever the OTP.
constexpr double kValueLimit = 16777216.0;

struct Entry {
    int32_t idx, fl, inf, mac;
};

int32_t to_int(double v) {
    if (!(v < kValueLimit)) return static_cast<int32_t>(kValueLimit);
    if (v < -kValueLimit) return -static_cast<int32_t>(kValueLimit);
    return static_cast<int32_t>(v);
}

// The curve of one column over the zoom-factor indexes: through every OTP value, with the slope
// between two OTP points following the tuned column `t`.
void reshape(const Entry* e, int32_t count, const int32_t* value, const int32_t t[kIndexes], const int32_t* positions,
             int32_t out[kAfTableMax]) {
    auto slope = [&](int32_t a, int32_t b) {
        const int32_t dt = t[e[b].idx] - t[e[a].idx];
        return dt == 0 ? 0.0 : static_cast<double>(value[b] - value[a]) / dt;
    };
    // Every value starts known: a pair whose indexes do not ascend then leaves a defined curve.
    double r[kIndexes] = {};
    for (int32_t k = 0; k < count; ++k) r[e[k].idx] = value[k];
    for (int32_t k = 0; k + 1 < count; ++k) {
        const double s = slope(k, k + 1);
        for (int32_t i = e[k].idx; i < e[k + 1].idx; ++i) r[i + 1] = r[i] + s * (t[i + 1] - t[i]);
    }
    const double first = slope(0, 1);
    for (int32_t i = e[0].idx; i >= 1; --i) r[i - 1] = r[i] + first * (t[i - 1] - t[i]);
    const double last = slope(count - 2, count - 1);
    for (int32_t i = e[count - 1].idx; i < kIndexes - 1; ++i) r[i + 1] = r[i] + last * (t[i + 1] - t[i]);
    for (int32_t p = 0; p < kAfTableMax; ++p) out[p] = to_int(r[af_ClampI32(positions[p], 0, kIndexes - 1)] + 0.5);
}

bool within(const char* text, int32_t k, int32_t v, int32_t tuned) {
    const int64_t lo = tuned / 2;
    const int64_t hi = static_cast<int64_t>(tuned) * 3 / 2;
    if (v >= lo && v <= hi) return true;
    AF_LOG(text, k, v, static_cast<int32_t>(lo), static_cast<int32_t>(hi));
    return false;
}

}  // namespace

void ozoom_loadOTP(af_Table_Data* data, const af_InitInput* in) {
    if (!data || !in) return;
    if (!Table_OzoomEnabled(data)) {
        AF_LOGV("[ozoom_loadOTP]Ozoom not enable !\n");
        return;
    }
    const int32_t count = in->ozoom_otp_count;
    if (count > kAfTableMax) {
        AF_LOG("[ozoom_loadOTP]qty= %d too large, Must < %d, skip loadOTP!!\n", count, kAfTableMax);
        return;
    }
    // A curve needs two points.
    if (count < 2) return;
    Entry e[kAfTableMax];
    AF_LOG("[ozoom_loadOTP]");
    for (int32_t k = 0; k < count; ++k) {
        const int16_t* w = in->ozoom_otp[k];
        e[k] = {w[0], w[1], w[2], w[3]};
        if (e[k].idx > 100 || e[k].idx < 0 || e[k].fl < 1 || e[k].inf < 1 || e[k].mac < 1 || e[k].inf >= e[k].mac) {
            AF_LOG("(%d):[NG %d %d %d %d], skip loadOTP!!\n", k, e[k].idx, e[k].fl, e[k].inf, e[k].mac);
            return;
        }
        AF_LOG("(%d):[%d %d %d %d], ", k, e[k].idx, e[k].fl, e[k].inf, e[k].mac);
    }
    AF_LOG("\n");
    for (int32_t k = 0; k < count; ++k) {
        if (!within("[ozoom_loadOTP]Focual Lens OTP abnormal (%d):%d out of %d ~%d, skip loadOTP!!\n", k, e[k].fl,
                    ozoomZfGetData(data, e[k].idx, OZ_FL)) ||
            !within("[ozoom_loadOTP]Inf OTP abnormal (%d):%d out of %d ~%d, skip loadOTP!!\n", k, e[k].inf,
                    ozoomZfGetData(data, e[k].idx, OZ_INF)) ||
            !within("[ozoom_loadOTP]Macro OTP abnormal (%d):%d out of %d ~%d, skip loadOTP!!\n", k, e[k].mac,
                    ozoomZfGetData(data, e[k].idx, OZ_MAC))) {
            return;
        }
    }

    const int32_t sels[3] = {OZ_FL, OZ_INF, OZ_MAC};
    int32_t* columns[3] = {data->m_i4OzFl, data->m_i4OzInf, data->m_i4OzMac};
    int32_t fresh[3][kAfTableMax];
    for (int32_t q = 0; q < 3; ++q) {
        int32_t tuned[kIndexes];
        for (int32_t i = 0; i < kIndexes; ++i) tuned[i] = ozoomZfGetData(data, i, sels[q]);
        int32_t value[kAfTableMax];
        for (int32_t k = 0; k < count; ++k) value[k] = q == 0 ? e[k].fl : (q == 1 ? e[k].inf : e[k].mac);
        reshape(e, count, value, tuned, data->m_i4OzIdx, fresh[q]);
    }
    for (int32_t q = 0; q < 3; ++q) {
        for (int32_t p = 0; p < kAfTableMax; ++p) columns[q][p] = fresh[q][p];
    }
    AF_LOG("[ozoom_loadOTP]zf_idx: ");
    for (int32_t p = 0; p < kAfTableMax; ++p) AF_LOG("%04d,", data->m_i4OzIdx[p]);
    AF_LOG("\n");
    const char* const heads[3] = {"[ozoom_loadOTP]fl_new: ", "[ozoom_loadOTP]zi_new: ", "[ozoom_loadOTP]zm_new: "};
    for (int32_t q = 0; q < 3; ++q) {
        AF_LOG("%s", heads[q]);
        for (int32_t p = 0; p < kAfTableMax; ++p) AF_LOG("%d,", columns[q][p]);
        AF_LOG("\n");
    }
}
