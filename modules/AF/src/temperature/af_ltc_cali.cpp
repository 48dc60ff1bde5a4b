// The LTC module's evaluation of a calibration run: the run's per-second positions become, above
// their start bias and per degree of temperature, a new 33-point look-up table and a slope,
// reported through the debug hook.
#include "af_log.h"
#include "af_ltc.h"
#include "af_numeric.h"

namespace {

constexpr uint32_t kTagFrameLen = 211;
constexpr uint32_t kTagTableWord = 287;
constexpr uint32_t kTagSlope = 285;
constexpr int32_t kLogTables = 11109;
constexpr int32_t kPointMax = 255000;

}  // namespace

// The samples are copied and cleaned in d.samples, then turned into offsets per degree and
// averaged around each time point. d.slope is stored before the time axis is checked, so a return
// of 1 still leaves a new slope and new samples behind.
int32_t AFTempCali_Result(af_LTC_Data* data, const af_LTC_CaliEntry* table, int32_t count) {
    if (!data || !table) return 1;
    af_LTC_Data& d = *data;
    af_LTC_Sample* s = d.samples;
    const int32_t n = count < 0 ? 0 : (count > kAfLtcCaliSeconds ? kAfLtcCaliSeconds : count);
    for (int32_t i = 0; i < kAfLtcCaliSeconds; ++i) {
        // Entries past n are zeroed, so a shorter run keeps nothing of an earlier one.
        s[i] = i < n ? af_LTC_Sample{table[i].pos, table[i].value, table[i].count} : af_LTC_Sample{};
    }
    const int32_t md = af_LargestDac(d.max_dac);
    // The slope limit grows with the DAC range: 1023 gives 1, 4095 gives 4 and so a limit of
    // 1200000.
    const int64_t g = md / 1023 > 1 ? md / 1023 : 1;
    int64_t sum = 0;
    for (int32_t i = 0; i < 32; ++i) sum += s[i].pos;
    const int64_t bias = sum >> 5;
    if (d.log_mode != 0) AF_LOG("[AFTempCali] m_i4CrvBias %d \n", af_SatI32(bias));
    // Stays 0 when none of the first 100 samples lies above the bias. At most it is 99, which
    // keeps the 32-sample mean below inside the array.
    int32_t start = 0;
    for (int32_t i = 0; i < 100; ++i) {
        if (s[i].pos > bias) {
            start = i;
            break;
        }
    }
    AF_LOG("[AFTempCali] m_i4StartTP %d \n", start);
    for (int32_t i = 1; i < kAfLtcCaliSeconds; ++i) {
        // A jump takes the previous sample, already cleaned itself, so a row of outliers repeats
        // the last good position. With bias 400, 700 is replaced and 650 stays; a position of 0
        // becomes 400.
        if (s[i].pos > bias + 250) s[i].pos = s[i - 1].pos;
        if (s[i].pos < 5) s[i].pos = af_SatI32(bias);
    }
    sum = 0;
    for (int32_t i = start; i < start + 32; ++i) sum += s[i].pos;
    const int64_t curve_bias = sum / 32;
    AF_LOG("[AFTempCali] CrvBias %d %d \n", af_SatI32(curve_bias), d.cali_ref_pos);
    int64_t mp = 0, mt = 0;
    for (int32_t i = 1700; i < kAfLtcCaliSeconds; ++i) {
        mp += s[i].pos;
        mt += s[i].temp;
    }
    mp /= 100;
    mt /= 100;
    AF_LOG("[AFTempCali] i4LTCSlope %d %d  %d %d\n", d.start_temp, d.cali_ref_pos, af_SatI32(mt), af_SatI32(mp));
    const int64_t dt = mt - d.start_temp;
    int64_t slope = 0;
    // Without a rise of at least one degree the slope stays 0, which also keeps the division
    // valid. From 28 to 48 degrees and 400 to 460 DAC: 60 * 10000 / 20 = 30000, or 3 DAC per
    // degree.
    if (dt >= 1) {
        slope = (mp - d.cali_ref_pos) * 10000 / dt;
        slope = slope < 0 ? 0 : (slope > g * 300000 ? g * 300000 : slope);
    }
    d.slope = static_cast<int32_t>(slope);
    int64_t p[kAfLtcCaliSeconds];
    for (int32_t i = 0; i < kAfLtcCaliSeconds; ++i) {
        p[i] = s[i].pos > curve_bias ? s[i].pos - curve_bias : 0;
        if (d.log_mode == kLogTables) AF_LOG("[AFTempCali] A %d %d \n", i, af_SatI32(p[i]));
        // Temperatures below 1 count as 1, since q is the divisor.
        const int64_t q = s[i].temp < 1 ? 1 : s[i].temp;
        p[i] = (p[i] * 10000 + q / 2) / q;
        if (d.log_mode == kLogTables) AF_LOG("[AFTempCali] B %d %d \n", i, af_SatI32(p[i]));
    }
    const int32_t* t = d.lut_time;
    // The last time indexes p, so it must lie in 1..1799. LTC_SetParam fills the axis.
    if (t[kAfLtcPoints - 1] < 1 || t[kAfLtcPoints - 1] > kAfLtcCaliSeconds - 1) {
        AF_LOG("\n\n[AFTempCali] Error!! \n[AFTempCali] Xtable data is wrong !!!!! %d \n\n", t[kAfLtcPoints - 1]);
        return 1;
    }
    int32_t points[kAfLtcPoints];
    points[0] = af_SatI32(p[0]);
    points[kAfLtcPoints - 1] = af_SatI32(p[t[kAfLtcPoints - 1]]);
    for (int32_t k = 1; k < kAfLtcPoints - 1; ++k) {
        // Each inner point is the rounded mean from its left neighbour's time up to, but
        // excluding, its right neighbour's. Point 1 at 6 s averages seconds 0..11.
        const int32_t lo = af_ClampI32(t[k - 1], 0, kAfLtcCaliSeconds);
        const int32_t hi = af_ClampI32(t[k + 1], 0, kAfLtcCaliSeconds);
        int64_t total = 0;
        const int32_t m = hi > lo ? hi - lo : 0;
        for (int32_t i = lo; i < lo + m; ++i) total += p[i];
        const int64_t v = m > 0 ? (total + m / 2) / m : 0;
        points[k] = static_cast<int32_t>(v < 0 ? 0 : (v > kPointMax ? kPointMax : v));
        AF_LOG("[AFTempCali] C %d %d \n", k, points[k]);
    }
    if (d.log_mode == kLogTables) {
        for (int32_t k = 0; k < kAfLtcPoints; ++k) AF_LOG("[AFTempCali] Table %d %d \n", t[k], points[k]);
    }
    uint32_t packed[18];
    // Point 0 is left out because load_table sets it to 0 on reading. The other 32 points at 18
    // bits fill the 18 words exactly.
    LTC_PackTable(points + 1, packed);
    AF_DbgHook_LTC(&d, kTagFrameLen, static_cast<uint32_t>(d.frame_len), 0);
    for (uint32_t w : packed) AF_DbgHook_LTC(&d, kTagTableWord, w, 0);
    AF_DbgHook_LTC(&d, kTagSlope, static_cast<uint32_t>(d.slope), 0);
    AF_LOG("[AFTempCali]Result of %d FPS:\n", d.frame_len != 0 ? 1000 / d.frame_len : 0);
    for (int32_t k = 0; k < kAfLtcPoints; ++k) AF_LOG("[AFTempCali] %d\n", points[k]);
    AF_LOG("[AFTempCali]Result End\n");
    return 0;
}
