#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "ae_exp_setting.h"
#include "ae_log_capture.h"
#include "ae_pline_fixture.h"
#include "ae_pline.h"

namespace ae_exp_setting_test {

namespace {

constexpr uint32_t k50Hz = 50;
constexpr uint32_t k60Hz = 60;

struct Setting {
    uint64_t exp;
    uint32_t afe, isp;
};

void expect_setting(const ae_exp_entry& e, const Setting& want, const std::string& what) {
    EXPECT_EQ(e.exp, want.exp) << what;
    EXPECT_EQ(e.afe, want.afe) << what;
    EXPECT_EQ(e.isp, want.isp) << what;
}

ae_pline_info fixture_table(uint32_t flicker_hz, uint32_t gain_mode = 1) {
    ae_pline_anchor_table anchors = test_anchors();
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, flicker_hz, 100, 30, gain_mode);
    return t;
}

}  // namespace

// EV of an exposure: thousandths of a stop, larger is brighter; halves round away from zero.
TEST(ExposureEv, FromExposureGainIsoAndIris) {
    capture_log(0);
    struct Case { uint64_t exp; uint32_t gain, iso_base, iris; int32_t want; } cases[] = {
        {10000000, 1024, 50, 100, 2644}, {10000000, 2048, 50, 100, 1644}, {100000, 1024, 50, 100, 9288},
        {10000000, 1024, 50, 200, 4644},  // f/2: two stops brighter for the same exposure
        {10000000, 1024, 100, 100, 1644}, {31250000, 1024, 100, 100, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(get_ev(c.exp, c.gain, c.iso_base, c.iris), c.want) << c.exp << "/" << c.gain;
}

// A zero exposure or base ISO is refused with its line; a zero gain or iris gives the end of the
// range the EV runs to, never an undefined conversion.
TEST(ExposureEv, DegenerateInputsHaveDefinedValues) {
    std::string& log = capture_log(0);
    EXPECT_EQ(get_ev(0, 1024, 50, 100), 0);
    EXPECT_EQ(get_ev(10000000, 1024, 0, 100), 0);
    EXPECT_EQ(log,
              "[get_ev] input is wrong, exp_ns:0, gain_base:50\n"
              "[get_ev] input is wrong, exp_ns:10000000, gain_base:0\n");
    EXPECT_EQ(get_ev(10000000, 0, 50, 100), INT32_MAX);
    EXPECT_EQ(get_ev(10000000, 1024, 50, 0), INT32_MIN);
    EXPECT_EQ(get_ev(10000000, 0, 50, 0), 0);
}

TEST(ExposureEv, GainAndExposureConversionsInvertTheEv) {
    EXPECT_NEAR(cal_gain_from_ev_v7_0(10000000, 50, 100, 1644), 2048.0, 0.5);
    EXPECT_NEAR(cal_exp_from_ev_v7_0(50, 100, 1644, 2048.0), 10000000.0, 5000.0);
    EXPECT_NEAR(cal_exp_from_ev_v7_0(50, 100, 2644, 1024.0), 1e7, 2000.0);
    EXPECT_NEAR(cal_gain_from_ev_v7_0(10000000, 50, 200, 3644), 2048.0, 0.5);  // f/2 gives two stops
}

// Flicker rounding on a 10 us grid above 10 us: whole periods of the mains (10 ms at 50 Hz,
// 8,333,333 ns at 60 Hz) once past one period, nearly-full and nearly-empty last periods going to
// the near whole number whatever the caller's rounding.
TEST(FlickerRounding, FiftyAndSixtyHertz) {
    struct Case { uint64_t exp; uint32_t flicker; ae_round_fn fn; uint32_t want; } cases[] = {
        {15000000, k50Hz, ceil, 20000000}, {15000000, k50Hz, floor, 10000000}, {15000000, k50Hz, round, 20000000},
        {19600000, k50Hz, floor, 20000000},  // 0.96 past: up whatever the rounding
        {10300000, k50Hz, ceil, 10000000},   // 0.03 past: down whatever the rounding
        {8000000, k50Hz, ceil, 8000000},     // below one period: only the grid
        {8004999, k50Hz, round, 8000000},  {8004999, k50Hz, ceil, 8010000},
        {12500000, k60Hz, round, 16670000}, {12500000, k60Hz, floor, 8330000},
        {16500000, k60Hz, floor, 16660000},  // up to 2 periods, realigned down with the caller's rounding {15000000, 0, ceil, 15000000}, {5000, k50Hz, ceil, 10000},
        {6000000000ull, 0, round, UINT32_MAX},  // longer than 32 bits hold: held at the top
    };
    for (const auto& c : cases) {
        EXPECT_EQ(round_exp_to_flicker_v7_0(c.exp, c.flicker, c.fn, 10000, 10000), c.want)
            << c.exp << " at " << c.flicker << " Hz";
    }
    // A zero exposure unit from the host is no grid, never a division by zero.
    EXPECT_EQ(round_exp_to_flicker_v7_0(8004999, 0, round, 0, 10000), 8004999u);
    EXPECT_EQ(ae_flicker_period_ns(k50Hz), 10000000u);
    EXPECT_EQ(ae_flicker_period_ns(k60Hz), 8333333u);
    EXPECT_EQ(ae_flicker_period_ns(0x80000000u), 0u);
}

// An EV on a row boundary returns that row's end exactly; above the table the shortest exposure
// at the least gains, below it the longest at the highest.
TEST(ExpSettingLookup, BoundariesAndEnds) {
    capture_log(0);
    const ae_pline_info t = fixture_table(k50Hz);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    struct Case { int32_t ev; Setting want; } cases[] = {
        {20000, {100000, 1024, 4096}},     {9288, {100000, 1024, 4096}},
        {2644, {10000000, 1024, 4096}},    // ev_min of row 0 (the first row that holds it)
        {1644, {10000000, 2048, 4096}},    {59, {30000000, 2048, 4096}},
        {-2941, {30000000, 16384, 4096}},  {-9000, {30000000, 16384, 4096}},
    };
    for (const auto& c : cases) {
        ae_exp_entry e = {};
        e.valid = 7;
        ASSERT_EQ(get_exp_setting_v7_0(&e, &t, &d, gains.get(), c.ev, k50Hz, 100), 1);
        expect_setting(e, c.want, "ev " + std::to_string(c.ev));
        EXPECT_EQ(e.valid, 7);  // never written by the lookups
        EXPECT_EQ(e.iris, 100u);
        EXPECT_EQ(e.iso_base, 50u);
    }
    // The entry is completed with its EV and ISO.
    ae_exp_entry e = {};
    get_exp_setting_v7_0(&e, &t, &d, gains.get(), 1644, k50Hz, 100);
    EXPECT_EQ(e.ev, 1644);
    EXPECT_EQ(e.iso, 100u);
}

// In an exposure-moving total-gain row at 50 Hz, 15 ms goes up to 20 ms with 3/4 of the gain;
// where that would drop below the least total gain it goes down to 10 ms with 3/2 of the gain.
TEST(ExpSettingLookup, MovingExposureFollowsTheFlickerPeriod) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_info at2x = make_table(AE_GAIN_MODE_TOTAL, {make_row(9000, -1000, 100000, 30000000, 2048, 2048)});
    ae_exp_entry e = {};
    ASSERT_EQ(get_exp_setting_v7_0(&e, &at2x, &d, gains.get(), 1059, k50Hz, 100), 1);  // 15 ms at 2x
    expect_setting(e, {20000000, 1536, 4096}, "2x");
    const ae_pline_info at1x = make_table(AE_GAIN_MODE_TOTAL, {make_row(9000, -1000, 100000, 30000000, 1024, 1024)});
    ASSERT_EQ(get_exp_setting_v7_0(&e, &at1x, &d, gains.get(), 2059, k50Hz, 100), 1);  // 15 ms at 1x
    expect_setting(e, {10000000, 1536, 4096}, "1x");
    // A row marked no_flicker ignores the flicker frequency.
    ae_pline_info free_row = at2x;
    free_row.row[0].no_flicker = 4;
    ASSERT_EQ(get_exp_setting_v7_0(&e, &free_row, &d, gains.get(), 1059, k50Hz, 100), 1);
    EXPECT_EQ(e.exp, 15000000u);
}

// The gain mode of a total-gain table decides the split: bit 0 over the gain table (AFE first),
// bit 2 all in the ISP, bit 3 the AFE gain re-quantised from the total with the ISP at 1x.
TEST(ExpSettingLookup, GainModesSplitTheTotalGain) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    struct Case { uint32_t mode; Setting want; } cases[] = {
        {1, {10000000, 2048, 5792}},   // total 2896: the table's 2048, the rest in the ISP
        {4, {10000000, 1024, 11584}},  // all in the ISP
        {8, {10000000, 2048, 4096}},   // the AFE takes quantize(2896), the ISP stays 1x
        {0, {10000000, 1024, 4096}},
    };
    for (const auto& c : cases) {
        ae_pline_info t = make_table(c.mode, {make_row(2644, 644, 10000000, 10000000, 1024, 4096)});
        ae_exp_entry e = {};
        ASSERT_EQ(get_exp_setting_v7_0(&e, &t, &d, gains.get(), 1144, 0, 100), 1);
        expect_setting(e, c.want, "mode " + std::to_string(c.mode));
    }
}

TEST(ExpSettingLookup, SeparateGainRows) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_info t = make_table(AE_GAIN_MODE_SEPARATE, {
        make_row(9288, 2644, 100000, 10000000, 1024, 1024, 4096, 4096),
        make_row(2644, -356, 10000000, 10000000, 1024, 8192, 4096, 4096),
        make_row(-356, -2356, 10000000, 10000000, 8192, 8192, 4096, 16384),
    });
    struct Case { int32_t ev; Setting want; } cases[] = {
        {1144, {10000000, 2048, 4096}},   // AFE moves beside a held ISP gain: quantised, total 2896 not reached
        {-1356, {10000000, 8192, 8191}},  // ISP moves beside a held AFE gain: G = 16382, unclamped
        {5965, {1000000, 1024, 4096}},    // exposure moves at fixed gains: 1.0005 ms up to the grid would need
                                          // less than the least AFE gain, so down to 1 ms
        {-2356, {10000000, 8192, 16384}},
    };
    for (const auto& c : cases) {
        ae_exp_entry e = {};
        ASSERT_EQ(get_exp_setting_v7_0(&e, &t, &d, gains.get(), c.ev, 0, 100), 1);
        expect_setting(e, c.want, "ev " + std::to_string(c.ev));
    }
}

// The fixed-ISP lookup keeps the row's ISP gain and rounds the exposure to the nearest grid value.
TEST(ExpSettingLookup, FixIspKeepsTheRowsIspGain) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_info t = make_table(AE_GAIN_MODE_SEPARATE, {
        make_row(8288, 1644, 100000, 10000000, 1024, 1024, 8192, 8192),
        make_row(1644, -1356, 10000000, 10000000, 1024, 8192, 8192, 8192),
    });
    ae_exp_entry e = {};
    ASSERT_EQ(get_exp_setting_fix_isp_v7_0(&e, &t, &d, gains.get(), 4965, 0, 100), 1);
    expect_setting(e, {1000000, 1024, 8192}, "moving");
    ASSERT_EQ(get_exp_setting_fix_isp_v7_0(&e, &t, &d, gains.get(), 644, 0, 100), 1);
    expect_setting(e, {10000000, 2048, 8192}, "held");
}

// An empty table or an EV in a gap leaves the entry alone and returns 0; an inconsistent row is
// logged and gives zeros.
TEST(ExpSettingLookup, RefusalsAndInvalidRows) {
    std::string& log = capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_exp_entry e = {};
    e.exp = 123;
    ae_pline_info empty;
    memset(&empty, 0, sizeof empty);
    EXPECT_EQ(get_exp_setting_v7_0(&e, &empty, &d, gains.get(), 0, 0, 100), 0);
    EXPECT_EQ(get_exp_setting_fix_isp_v7_0(&e, &empty, &d, gains.get(), 0, 0, 100), 0);
    const ae_pline_info gap = make_table(AE_GAIN_MODE_TOTAL, {
        make_row(5000, 3000, 100000, 1000000, 1024, 1024),
        make_row(2000, 1000, 1000000, 1000000, 1024, 2048),
    });
    EXPECT_EQ(get_exp_setting_v7_0(&e, &gap, &d, gains.get(), 2500, 0, 100), 0);
    EXPECT_EQ(e.exp, 123u);
    EXPECT_EQ(log,
              "[get_exp_setting_v7_0] invalid rt pline, cnt:0\n"
              "[get_exp_setting_fix_isp_v7_0] invalid rt pline, cnt:0\n"
              "[get_exp_setting_v7_0] invalid ev and rt pline, ev:2500\n");
    log.clear();
    const ae_pline_info both = make_table(AE_GAIN_MODE_TOTAL, {make_row(5000, 1000, 100000, 1000000, 1024, 2048)});
    EXPECT_EQ(get_exp_setting_v7_0(&e, &both, &d, gains.get(), 3000, 0, 100), 1);
    EXPECT_EQ(e.exp, 0u);
    EXPECT_EQ(e.ev, 0);
    EXPECT_EQ(log.find("[get_exp_setting_v7_0] invalid rt pline, idx:0, exp:100000/1000000, gain:1024/2048/0/0\n"), 0u);
}

// Zero gains in a host-made separate row are divisors: they are guarded, the result stays in range.
TEST(ExpSettingLookup, ZeroGainsInRowsAreGuarded) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_info t = make_table(AE_GAIN_MODE_SEPARATE, {
        make_row(9000, 5000, 1000000, 1000000, 0, 0, 0, 0),
        make_row(5000, 1000, 1000000, 1000000, 1024, 2048, 0, 0),
    });
    ae_exp_entry e = {};
    EXPECT_EQ(get_exp_setting_v7_0(&e, &t, &d, gains.get(), 7000, 0, 100), 1);
    EXPECT_EQ(e.afe, 0u);
    EXPECT_EQ(e.isp, UINT32_MAX);
    EXPECT_EQ(get_exp_setting_v7_0(&e, &t, &d, gains.get(), 3000, 0, 100), 1);
    EXPECT_EQ(e.afe, 16384u);
}

TEST(FlickerEv, FirstEvPastOnePeriod) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_info t = fixture_table(k50Hz);
    EXPECT_EQ(get_flicker_ev_v7_0(&t, &d, gains.get(), 0, 100), 0);
    EXPECT_EQ(get_flicker_ev_v7_0(&t, &d, gains.get(), k50Hz, 100), 2644);
    // The row 0.1..10 ms holds a period less a line at 60 Hz too; the walk starts at the row's dark
    // end, whose 10 ms already exceeds it.
    EXPECT_EQ(get_flicker_ev_v7_0(&t, &d, gains.get(), k60Hz, 100), 2644);
    // A row whose exposures never exceed the length: none.
    const ae_pline_info short_row = make_table(AE_GAIN_MODE_TOTAL, {make_row(9288, 2644, 100000, 9990000, 1024, 1024)});
    EXPECT_EQ(get_flicker_ev_v7_0(&short_row, &d, gains.get(), k50Hz, 100), 0);
    ae_pline_info empty;
    memset(&empty, 0, sizeof empty);
    EXPECT_EQ(get_flicker_ev_v7_0(&empty, &d, gains.get(), k50Hz, 100), 0);
}

// An exposure that stays over several EVs is listed once; the list stops at its capacity.
TEST(ExposureList, DistinctExposuresUpToCapacity) {
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_info t = fixture_table(k50Hz);
    std::vector<uint64_t> list(1024);
    capture_log(AE_LOG_PLINE);
    const uint32_t n = get_exp_list_v7_0(list.data(), 1024, &t, &d, gains.get(), k50Hz, 100);
    ASSERT_GT(n, 3u);
    EXPECT_EQ(list[0], 100000u);
    EXPECT_EQ(list[n - 3], 10000000u);
    EXPECT_EQ(list[n - 2], 20000000u);
    EXPECT_EQ(list[n - 1], 30000000u);
    for (uint32_t i = 1; i < n; ++i) EXPECT_NE(list[i], list[i - 1]);
    EXPECT_EQ(captured_log(), "");

    std::vector<uint64_t> three(3, 0);
    EXPECT_EQ(get_exp_list_v7_0(three.data(), 3, &t, &d, gains.get(), k50Hz, 100), 3u);
    EXPECT_EQ(three[0], 100000u);
    EXPECT_NE(captured_log().find("[get_exp_list_v7_0] reach list boundary, ev:8988, ev range:-2941/9288\n"),
              std::string::npos) << captured_log();
    EXPECT_EQ(get_exp_list_v7_0(three.data(), 0, &t, &d, gains.get(), k50Hz, 100), 0u);
}

// The HDR exposure at a ratio x1000 to the input: 4000 asks for a quarter of the exposure x gain.
TEST(VhdrExposure, RatioToTheInput) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_exp_entry in = {};
    in.exp = 20000000;
    in.afe = 2048;
    in.isp = 4096;
    in.ev = get_ev(in.exp, 2048, 50, 100);
    ae_exp_entry out = {};
    EXPECT_EQ(vhdr_cal_exp_by_rt_v7_0(&out, &in, 4000, &d, gains.get(), k50Hz, 33000000, 100, 0), 1);
    // 10 ms at 1x, one grid line shorter: up to the grid would need less than the least AFE gain.
    expect_setting(out, {9990000, 1024, 4096}, "quarter");
    EXPECT_EQ(out.ev, in.ev + 2001);
    // A darker ratio beyond the longest exposure raises the AFE gain at that exposure (20 ms, not
    // above the 30 ms limit of 33 ms at 50 Hz); in one exposure group the exposure never moves.
    EXPECT_EQ(vhdr_cal_exp_by_rt_v7_0(&out, &in, 500, &d, gains.get(), k50Hz, 33000000, 100, 1), 1);
    expect_setting(out, {20000000, 4096, 4096}, "double");
}

// The switch gain leaves the AFE gain for the ISP gain, or for exposure once the AFE gain would fall
// below its least value; exposure x AFE x ISP stays the same.
TEST(SwitchGain, MovesSensorGainKeepingTheProduct) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    struct Case { uint32_t s, flicker; Setting in, want; } cases[] = {
        {2048, 0, {10000000, 4096, 4096}, {10000000, 2048, 8192}},
        {4096, 0, {10000000, 2048, 4096}, {5000000, 1024, 16384}},
        {4096, k50Hz, {30000000, 2048, 4096}, {20000000, 1024, 12288}},  // 15 ms up to 2 periods
        {1024, 0, {10000000, 4096, 4096}, {10000000, 4096, 4096}},       // 1x: nothing moves
        // A second at 16x AFE and 511x ISP gain: exposure x AFE x ISP passes 64 bits (it wrapped to
        // an ISP gain below the top); the ISP share is taken whole and held at the top.
        {2048, 0, {1000000000, 16384, AE_ISP_GAIN_MAX}, {1000000000, 8192, AE_ISP_GAIN_MAX}},
    };
    for (const auto& c : cases) {
        ae_exp_entry e = {};
        e.valid = 1;
        e.exp = c.in.exp;
        e.afe = c.in.afe;
        e.isp = c.in.isp;
        apply_switch_gain_v7_0(&e, c.s, &d, gains.get(), c.flicker, 100, 1024);
        expect_setting(e, c.want, "switch " + std::to_string(c.s));
        if (c.s > 1024) {
            EXPECT_EQ(e.ev, get_ev(c.want.exp, (uint64_t{c.want.afe} * c.want.isp) >> 12, 50, 100));
        }
    }
}

TEST(ValidInfo, CompletesIsoAndEv) {
    std::string& log = capture_log(0);
    const ae_device_info d = test_device();
    ae_exp_entry in = {};
    in.valid = 1;
    in.exp = 10000000;
    in.afe = 2048;
    in.isp = 4096;
    ae_exp_entry out = {};
    get_valid_info_v7_0(&out, &in, &d, 100, 2048);
    EXPECT_EQ(out.exp, 10000000u);
    EXPECT_EQ(out.iso, 200u);  // 100 at 2x, doubled by the DCG gain
    EXPECT_EQ(out.ev, 1644);
    EXPECT_EQ(out.iso_base, 50u);
    EXPECT_EQ(out.valid, 0);

    ae_exp_entry untouched = {};
    in.valid = 0;
    get_valid_info_v7_0(&untouched, &in, &d, 100, 1024);
    EXPECT_EQ(untouched.exp, 0u);
    in.valid = 1;
    in.isp = 0;
    get_valid_info_v7_0(&untouched, &in, &d, 100, 1024);
    EXPECT_EQ(untouched.exp, 0u);
    EXPECT_EQ(log, "[get_valid_info_v7_0] invalid input setting, exp:10000000, afe:2048, isp:0\n");
    log.clear();
    get_valid_info_v7_0(nullptr, &in, &d, 100, 1024);
    EXPECT_EQ(log.find("[get_valid_info_v7_0] invalid null para, in:"), 0u);
}

}  // namespace ae_exp_setting_test
