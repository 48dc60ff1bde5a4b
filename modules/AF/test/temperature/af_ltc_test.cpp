// Lens temperature compensation through the LTC interface: the warm-up bookkeeping across
// starts, the compensation by mode, the packed tables, and the calibration run's result.
#include <gtest/gtest.h>
#include <stdint.h>

#include <memory>
#include <random>
#include <vector>

#include "af_ltc.h"
#include "af_test_host.h"

namespace {

// Reference packing, bit by bit: value j at bits 18j .. 18j + 17.
void packBits(const int32_t v[32], uint32_t out[18]) {
    for (int32_t i = 0; i < 18; ++i) out[i] = 0;
    for (int32_t j = 0; j < 32; ++j) {
        for (int32_t b = 0; b < 18; ++b) {
            if ((static_cast<uint32_t>(v[j]) >> b) & 1u) out[(18 * j + b) / 32] |= 1u << ((18 * j + b) % 32);
        }
    }
}

struct Entry {
    uint32_t id;
    uint32_t value;
};
std::vector<Entry>& hooked() {
    static std::vector<Entry> entries;
    return entries;
}
int32_t hook(uint32_t, uint32_t id, uint32_t value, uint32_t) {
    hooked().push_back({id, value});
    return 0;
}

// An enabled module with both tables filled with `value` (all 32 points), slope 20000, reference
// temperature 30, constant offset 5.
struct Ltc {
    std::unique_ptr<af_LTC_Data> data{new af_LTC_Data()};
    af_temperr_View t = {};
    af_InitInput in = {};

    explicit Ltc(int32_t mode, int32_t value = 100000, int32_t bias = 0) {
        af_test::install(1);
        t.enable = 1;
        t.mode = mode;
        t.bias = bias;
        t.offset_temp = 30;
        t.offset_tuning = 5;
        t.slope = 20000;
        int32_t v[32];
        for (int32_t& x : v) x = value;
        packBits(v, t.lut30);
        packBits(v, t.lut15);
        in.lens_max = 1023;
        LTC_SetDebugHook(data.get(), hook, 3);
        EXPECT_EQ(LTC_Init(data.get(), &in, &t), 0);
    }
    // One frame's temperature step as the core runs it: the error it answers for the frame.
    int32_t frame(int32_t frame_len, int32_t seconds, int32_t temp) {
        af_LTC_FrameIn f = {};
        f.frame_len = frame_len;
        f.seconds = seconds;
        f.temperature = temp;
        f.show.frame_count = 1;
        af_LTC_FrameOut out = {-1, -1};
        LTC_RunFrame(data.get(), &f, &out);
        EXPECT_EQ(data->frame_len, frame_len);
        EXPECT_EQ(data->seconds, seconds);
        EXPECT_EQ(data->cur_temp, temp);
        EXPECT_EQ(out.enabled, data->enable);
        EXPECT_EQ(out.temp_error, data->temp_error);
        return out.temp_error;
    }
};

}  // namespace

// A camera started again within 119 s continues its warm-up period: the elapsed time counts
// from the first start, less half the switch-off time; after longer a new period begins.
TEST(AfLtc, RestartWithin119SecondsContinuesTheWarmUp) {
    Ltc l(2);
    af_LTC_Data& d = *l.data;
    LTC_InitCurve(&d, 1000);
    EXPECT_EQ(LTC_GetStartTime(&d), 1000);
    EXPECT_EQ(d.warm_flag, 1);
    EXPECT_EQ(d.gap_acc, 0);
    d.start_temp = 40;
    d.last_start_temp = 41;
    LTC_InitCurve(&d, 1100);
    EXPECT_EQ(LTC_GetStartTime(&d), 1000);
    EXPECT_EQ(d.gap_acc, 100);
    EXPECT_EQ(d.warm_flag, 0);
    EXPECT_EQ(d.start_temp, 41);
    LTC_InitCurve(&d, 1300);
    EXPECT_EQ(LTC_GetStartTime(&d), 1300);
    EXPECT_EQ(d.gap_acc, 0);
    EXPECT_EQ(d.warm_flag, 1);
}

// Mode 0 never changes the temperature error; mode 1 with the bias property 20 and the tuned
// bias 10 gives 20 at 33 ms frames and 10 at 66 ms ones.
TEST(AfLtc, FixedAndBiasModes) {
    af_test::props()["vendor.debug.af.LTC.Bias"] = "20";  // read once, by the first initialisation
    {
        Ltc l(0);
        LTC_SetTempError(l.data.get(), 7);
        LTC_InitCurve(l.data.get(), 100);
        EXPECT_EQ(l.frame(33, 400, 50), 7);
        EXPECT_EQ(l.frame(66, 2000, 20), 7);
    }
    Ltc l(1, 100000, 10);
    LTC_InitCurve(l.data.get(), 100);
    EXPECT_EQ(l.frame(33, 400, 50), 20);
    EXPECT_EQ(l.frame(66, 400, 50), 10);
}

// The time curve: after half an hour x is held at 1,799, the end of the last segment; with the
// start temperature at the reference the error is the constant offset plus the table's end
// point x T. Tables of all 18-bit maxima pass 32 bits in the segment's product and still give
// the right term.
TEST(AfLtc, TimeCurveHeldAtItsEnd) {
    struct Case { int32_t value, temp, want; } cases[] = {
        {100000, 30, 5 + 300},     // (100000 x 266 + 133) x 30 / 266 -> 300
        {262143, 60, 5 + 1573},    // 262143 x 60 = 15,728,580 (+ rounding) -> 1573
    };
    for (const Case& c : cases) {
        Ltc l(2, c.value);
        af_LTC_Data& d = *l.data;
        LTC_InitCurve(&d, 100);
        d.start_temp = d.offset_temp;
        for (int32_t later : {1800, 3600}) EXPECT_EQ(l.frame(33, 100 + later, c.temp), c.want) << c.value << " " << later;
        EXPECT_EQ(l.frame(66, 100 + 3600, c.temp), c.want) << c.value;
    }
}

// The packed tables: unpacking agrees with a bit-by-bit reference, all-ones words give all
// 18-bit maxima, and packing gives the reference words back. A table without data is refused.
TEST(AfLtc, PackedTables) {
    std::mt19937 rng(5);
    int32_t v[32];
    for (int32_t& x : v) x = static_cast<int32_t>(rng() & 0x3FFFF);
    uint32_t ref[18], packed[18];
    packBits(v, ref);
    int32_t back[32];
    LTC_UnpackTable(ref, back);
    for (int32_t j = 0; j < 32; ++j) EXPECT_EQ(back[j], v[j]) << j;
    LTC_PackTable(v, packed);
    for (int32_t i = 0; i < 18; ++i) EXPECT_EQ(packed[i], ref[i]) << i;
    uint32_t ones[18];
    for (uint32_t& w : ones) w = 0xFFFFFFFFu;
    LTC_UnpackTable(ones, back);
    for (int32_t j = 0; j < 32; ++j) EXPECT_EQ(back[j], 262143) << j;

    Ltc l(2, 1000);
    af_temperr_View empty = l.t;
    for (uint32_t& w : empty.lut30) w = 0;
    EXPECT_EQ(LTC_SetParam(l.data.get(), &empty), 1);
    EXPECT_EQ(l.data->lut30[32], 1000);  // the table keeps what it held
}

// The calibration result on synthetic samples: the positions 400 until 900 s and 500 after, at
// 40 degrees, a start temperature of 28 and a reference position 300. Above the curve bias the
// late samples are 100 DAC, 25,000 per degree x 10000; the early table points are 0 and the late
// ones 25,000; the slope is (500 - 300) x 10000 / 12. The hook gets 211 (the frame time), the 18
// packed words under 287 and 285 (the slope). An invalid time axis reports nothing and returns 1.
TEST(AfLtc, CalibrationResultThroughTheHook) {
    Ltc l(2);
    af_LTC_Data& d = *l.data;
    LTC_InitCurve(&d, 100);  // start temperature 28
    LTC_SetFrame(&d, 33, 0, 0);
    LTC_SetCaliRefPos(&d, 300);
    std::vector<af_LTC_CaliEntry> table(kAfLtcCaliSeconds);
    for (int32_t i = 0; i < kAfLtcCaliSeconds; ++i) table[i] = {i < 900 ? 400 : 500, 40, 1};
    hooked().clear();
    ASSERT_EQ(AFTempCali_Result(&d, table.data(), kAfLtcCaliSeconds), 0);
    ASSERT_EQ(hooked().size(), 20u);
    EXPECT_EQ(hooked()[0].id, 211u);
    EXPECT_EQ(hooked()[0].value, 33u);
    uint32_t words[18];
    for (int32_t i = 0; i < 18; ++i) {
        EXPECT_EQ(hooked()[1 + i].id, 287u);
        words[i] = hooked()[1 + i].value;
    }
    EXPECT_EQ(hooked()[19].id, 285u);
    EXPECT_EQ(hooked()[19].value, static_cast<uint32_t>(200 * 10000 / 12));
    int32_t points[32];
    LTC_UnpackTable(words, points);  // points 1 .. 32
    for (int32_t k = 1; k <= 24; ++k) EXPECT_EQ(points[k - 1], 0) << k;
    for (int32_t k = 28; k <= 32; ++k) EXPECT_EQ(points[k - 1], 25000) << k;

    hooked().clear();
    d.lut_time[kAfLtcPoints - 1] = 0;
    EXPECT_EQ(AFTempCali_Result(&d, table.data(), kAfLtcCaliSeconds), 1);
    EXPECT_TRUE(hooked().empty());
}

// The calibration aid moves the reference temperature one degree toward the target distance and
// then holds it in 5..70, whatever reference a tuning slot set (INT32_MAX included). With the
// focus table's ends equal the lens focuses at 500 m, beyond any target.
TEST(AfLtc, CalibrationAidStepsAnyReferenceIntoItsRange) {
    struct Case { int32_t reference, target, want; } cases[] = {
        {INT32_MAX, 1, 70}, {80, 60000, 70}, {71, 60000, 70}, {30, 1, 31}, {30, 60000, 29}, {6, 60000, 5},
    };
    for (const Case& c : cases) {
        Ltc l(2);
        af_LTC_ShowIn show = {};
        show.frame_count = 1;
        show.slots.tuning[0] = c.reference;
        show.slots.set_dist_info = c.target;
        AFShowItem_Temperature(l.data.get(), &show);
        EXPECT_EQ(l.data->offset_temp, c.want) << c.reference << " " << c.target;
    }
}
