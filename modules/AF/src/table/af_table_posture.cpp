// Posture compensation: gravity pulls the lens towards the sensor or away from it when the camera
// faces down or up, and every focus position moves by an offset that grows with the tilt.
#include <math.h>

#include "af_log.h"
#include "af_table.h"
#include "af_table_parts.h"

namespace {

// A gravity component beyond this many times the scale is a bad reading.
constexpr int64_t kGravityMaxScale = 50;
// Offsets up to a sixth of the largest are noise; above 65 the cut stays at 10.
constexpr int64_t kCutDivisor = 6;
constexpr int64_t kCutMaxAbove = 65;
constexpr int64_t kCutLarge = 10;
constexpr int64_t kRightAngle = 90;


bool gravity_bad(int32_t x, int32_t y, int32_t z, int32_t g) {
    const int64_t limit = kGravityMaxScale * g;
    return g == 0 || af_AbsI64(x) > limit || af_AbsI64(y) > limit || af_AbsI64(z) > limit;
}

// |(x, y, z)|, truncated; at most sqrt(3) x 2^31, which fits 32 unsigned bits.
uint64_t norm_of(int32_t x, int32_t y, int32_t z) {
    const double sq = static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z;
    return static_cast<uint32_t>(sqrt(sq));
}

}  // namespace

int32_t getPostCompOffset(af_Table_Data* data, int32_t x, int32_t y, int32_t z, int32_t g) {
    if (!data) return 0;
    const int64_t s = data->m_i4PostureSetting;
    int64_t up = 0;
    int64_t down = 0;
    if (data->m_i4PostureOtp == 1) {
        down = af_AbsI64(static_cast<int64_t>(data->m_i4Inf) - data->m_i4InfD);
        up = af_AbsI64(static_cast<int64_t>(data->m_i4Mac) - data->m_i4MacU);
        AF_LOG("[getPostCompOffset] i %d %d m %d %d ", data->m_i4Inf, data->m_i4InfD, data->m_i4Mac, data->m_i4MacD);
        AF_LOG("%d, %d %d u %d. ", table_add(down, 0), data->m_i4InfU, data->m_i4MacU, table_add(up, 0));
    } else {
        up = af_AbsI64(s) / 1000;
        down = af_AbsI64(s) % 1000;
        AF_LOG("[getPostCompOffset] ");
    }
    // The setting and the z reading on opposite sides: the lens faces up. Their signs are compared,
    // not their product, which could overflow.
    const bool facing_up = s != 0 && z != 0 && ((s < 0) != (z < 0));
    int64_t max = 0;
    if (facing_up && up != 0) {
        max = up;
        AF_LOG("up maxOffset=%d ", table_add(max, 0));
    } else {
        max = down;
        AF_LOG("down maxOffset=%d ", table_add(max, 0));
    }
    if (max > INT32_MAX) max = INT32_MAX;
    if (max == 0) return 0;
    if (gravity_bad(x, y, z, g)) {
        AF_LOG("break too large.");
        return 0;
    }
    const int64_t sign = s >= 1 ? 1 : -1;
    const int64_t direction = z >= 1 ? -sign : sign;
    const int64_t cut = max > kCutMaxAbove ? kCutLarge : max / kCutDivisor;
    const uint64_t norm = norm_of(x, y, z);
    // max < 2^31 and |z| <= 2^31: the product stays below 2^63 and the level at most max.
    const uint64_t level = norm == 0 ? 0 : (static_cast<uint64_t>(max) * static_cast<uint64_t>(af_AbsI64(z)) + norm / 2) / norm;
    int64_t offset = static_cast<int64_t>(level) * direction;
    if (af_AbsI64(offset) <= cut || af_AbsI64(offset) > max) offset = 0;
    AF_LOG("maxCompLevel=%d, cutOffset=%d, maxOffset=%d ", static_cast<int32_t>(level), static_cast<int32_t>(cut),
           static_cast<int32_t>(max));
    AF_LOG("offset %d, level %d, cut offset %d, ", static_cast<int32_t>(offset), static_cast<int32_t>(level),
           static_cast<int32_t>(cut));
    AF_LOG("x/y/z/g=%d/%d/%d/%d", x, y, z, g);
    AF_LOG("\n");
    data->m_i4PostCompMax = static_cast<int32_t>(max);
    return static_cast<int32_t>(offset);
}

int32_t getPostCompAngle(const af_Table_Data*, int32_t x, int32_t y, int32_t z, int32_t g) {
    if (gravity_bad(x, y, z, g)) {
        AF_LOG("[getPostCompAngle]abnormal input\n");
        return 0;
    }
    const uint64_t norm = norm_of(x, y, z);
    const int32_t angle =
        norm < 1 ? 0 : -static_cast<int32_t>((static_cast<uint64_t>(af_AbsI64(z)) * kRightAngle + norm / 2) / norm);
    AF_LOG("[getPostCompAngle] Angle %d degree, x/y/z/g=%d/%d/%d/%d\n", angle, x, y, z, g);
    return angle;
}

void Table_ApplyPostCompOffset(af_Table_Data* data, int32_t* pos, const int32_t posture[4]) {
    if (!data || !pos || !posture) return;
    const int32_t offset = posture[3] == 0 ? 0 : getPostCompOffset(data, posture[0], posture[1], posture[2], posture[3]);
    *pos = table_add(*pos, offset);
    data->m_i4InitPostComp = offset;
}

int32_t Table_CalcPostComp(af_Table_Data* data, const af_HandleInput* in) {
    if (!data || !in || data->m_i4PostureSetting == 0) return 0;
    const int32_t* gravity = in->gravity;
    int32_t p = gravity[3] == 0 ? 0 : getPostCompOffset(data, gravity[0], gravity[1], gravity[2], gravity[3]);
    // The offset never moves the table's first position below 0.
    if (static_cast<int64_t>(data->m_i4TableOffset) + p < 0) p = table_add(0, -static_cast<int64_t>(data->m_i4TableOffset));
    return p;
}

bool Table_GetPostureOffset(const af_Table_Data* data, int32_t* out) {
    if (!data || !out) return false;
    *out = data->m_i4PostComp;
    return true;
}
