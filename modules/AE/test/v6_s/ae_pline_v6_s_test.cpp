// The exposure program table of the binning conversion, its lookup and the unit conversions.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "ae_hdr_v6_s.h"
#include "ae_log_capture.h"
#include "ae_pline_v6_s.h"
#include "ae_units_v6_s.h"

namespace ae_pline_v6_s_test {

namespace {

ae_device_block_v6_s device_block() {
    ae_device_block_v6_s d;
    memset(&d, 0, sizeof d);
    d.fno_x10 = 20;
    d.min_gain = 1024;
    d.max_gain = 16384;
    d.iso_base = 100;
    d.gain_step = 1;
    d.exp_unit = 1000;
    return d;
}

// One segment at total gain 1x from 1 ms to 100 ms: every EV inside is an exposure.
ae_pline_table_v6_s exposure_table(const ae_device_block_v6_s& d) {
    ae_pline_table_v6_s t;
    memset(&t, 0, sizeof t);
    t.n = 1;
    t.gain_mode = AE_PLINE_GAIN_TOTAL_V6_S;
    ae_pline_seg_v6_s& s = t.seg[0];
    s.exp_bright = 1000000;
    s.exp_dark = 100000000;
    s.gain_bright = s.gain_dark = 1024;
    s.ev_bright = get_ev_v6_s(s.exp_bright, 1024, d.iso_base, d.fno_x10);
    s.ev_dark = get_ev_v6_s(s.exp_dark, 1024, d.iso_base, d.fno_x10);
    t.ev_bright = s.ev_bright;
    t.ev_dark = s.ev_dark;
    return t;
}

}  // namespace

// Mode 0 is 60 Hz whatever the automatic result; the automatic mode follows its result; any
// other mode is 50 Hz.
TEST(PlineV6s, FlickerFrequencyOfASetting) {
    struct Case { uint32_t mode, result, hz; } cases[] = {
        {2, 1, 60}, {2, 0, 50}, {0, 0, 60}, {0, 1, 60}, {1, 1, 50}, {1, 0, 50}, {7, 1, 50},
    };
    for (const auto& c : cases) EXPECT_EQ(get_flicker_hz_v6_s(c.mode, c.result), c.hz) << c.mode << "/" << c.result;
}

// ISP gains are 4096 = 1x in host records and 1024 = 1x inside; HDR ratios percent outside.
TEST(PlineV6s, UnitConversions) {
    struct Case { void (*op)(uint32_t*, uint32_t); uint32_t value, ratio, want; } cases[] = {
        {div_ratio_1024, 4096, 4096, 1024}, {mul_ratio_1024, 1024, 4096, 4096}, {div_ratio_1024, 6000, 4096, 1500},
        {div_ratio_1024, 4096, 0, 0},       {mul_ratio_1024, 4000000000u, 4096, UINT32_MAX},
        {scale_from_percent, 150, 1000, 1500}, {scale_to_percent, 1500, 1000, 150}, {scale_to_percent, 1500, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t v = c.value;
        c.op(&v, c.ratio);
        EXPECT_EQ(v, c.want) << c.value << " " << c.ratio;
    }
    EXPECT_EQ(isp_gain_from_host_v6_s(8192), 2048u);
    EXPECT_EQ(isp_gain_to_host_v6_s(2048), 8192u);
}

// APEX: F1.0, 1 s and ISO 100 at 1x is -5 EV; twice the gain one stop less; a zero exposure or
// gain base is refused with its line.
TEST(PlineV6s, ApexExposureValue) {
    std::string& log = capture_log(0);
    EXPECT_EQ(get_ev_v6_s(1000000000, 1024, 100, 10), -5000);
    EXPECT_EQ(get_ev_v6_s(1000000000, 2048, 100, 10), -6000);
    EXPECT_EQ(get_ev_v6_s(500000000, 1024, 100, 20), -2000);
    EXPECT_EQ(log, "");
    EXPECT_EQ(get_ev_v6_s(0, 1024, 100, 10), 0);
    EXPECT_EQ(get_ev_v6_s(1000, 1024, 0, 10), 0);
    EXPECT_EQ(log, "[get_ev] input is wrong, exp_ns:0, gain_base:100\n[get_ev] input is wrong, exp_ns:1000, gain_base:0\n");
}

// List 0 is laid out backwards from the start point, list 1 forwards; the gain mode comes from the
// last gain type found; every segment moves one quantity, and each ends where the next begins.
TEST(PlineV6s, BuilderLaysOutBothListsAroundTheStart) {
    const ae_device_block_v6_s d = device_block();
    const ae_pline_prog_v6_s prog[2] = {{1, {AE_PLINE_SEG_EXP_V6_S}},
                                        {2, {AE_PLINE_SEG_SENSOR_V6_S, AE_PLINE_SEG_ISP_V6_S}}};
    const ae_ev_setting_v6_s start = {10000, 2048, 4096, 0};
    ae_pline_table_v6_s t;
    memset(&t, 0xAB, sizeof t);
    capture_log(AE_LOG_PLINE);
    ASSERT_EQ(gen_pline_table_v6_s(&t, prog, &start, &d, 33000000, 100000, 65536), 1);
    EXPECT_EQ(t.n, 3);
    EXPECT_EQ(t.gain_mode, AE_PLINE_GAIN_SEPARATE_V6_S);
    // Segment 0: the exposure from the minimum to the start, gains of the start.
    EXPECT_EQ(t.seg[0].exp_bright, 100000u);
    EXPECT_EQ(t.seg[0].exp_dark, 10000000u);
    EXPECT_EQ(t.seg[0].gain_bright, 2048u);
    EXPECT_EQ(t.seg[0].gain_dark, 2048u);
    // Segment 1: the sensor gain up to the device maximum at the start exposure.
    EXPECT_EQ(t.seg[1].exp_bright, 10000000u);
    EXPECT_EQ(t.seg[1].exp_dark, 10000000u);
    EXPECT_EQ(t.seg[1].gain_bright, 2048u);
    EXPECT_EQ(t.seg[1].gain_dark, 16384u);
    // Segment 2: the ISP gain up to maximum total x 4096 / maximum sensor gain.
    EXPECT_EQ(t.seg[2].isp_bright, 4096u);
    EXPECT_EQ(t.seg[2].isp_dark, 16384u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(t.seg[i].ev_bright, t.seg[i].ev_dark) << i;
        if (i > 0) {
            EXPECT_EQ(t.seg[i].ev_bright, t.seg[i - 1].ev_dark) << i;
        }
    }
    EXPECT_EQ(t.ev_bright, t.seg[0].ev_bright);
    EXPECT_EQ(t.ev_dark, t.seg[2].ev_dark);
    EXPECT_EQ(t.seg[0].ev_bright - t.seg[0].ev_dark, 6644);  // 100x exposure: log2(100) stops
    EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[gen_plinetb_v6s]").size(), 3u);
}

// A list's count beyond its three types reads as three; lists without gain types give mode 1
// with its line.
TEST(PlineV6s, BuilderClampsCountsAndDefaultsTheGainMode) {
    const ae_device_block_v6_s d = device_block();
    const ae_pline_prog_v6_s prog[2] = {{0, {}}, {1000, {AE_PLINE_SEG_EXP_V6_S, AE_PLINE_SEG_EXP_V6_S, AE_PLINE_SEG_EXP_V6_S}}};
    const ae_ev_setting_v6_s start = {10000, 1024, 4096, 0};
    ae_pline_table_v6_s t;
    std::string& log = capture_log(0);
    ASSERT_EQ(gen_pline_table_v6_s(&t, prog, &start, &d, 33000000, 100000, 65536), 1);
    EXPECT_EQ(t.n, 3);
    EXPECT_EQ(t.gain_mode, AE_PLINE_GAIN_TOTAL_V6_S);
    EXPECT_EQ(log, "[gen_pline_table_v6_s] gain mode not found\n");
}

// Snapped exposures beyond one flicker half period are whole half periods: 10 ms at 50 Hz,
// 8.333 ms at 60 Hz (then put back on the 1 us grid).
TEST(PlineV6s, LookupSnapsToFlickerPeriods) {
    const ae_device_block_v6_s d = device_block();
    const ae_pline_table_v6_s t = exposure_table(d);
    for (double ms : {12.0, 27.0, 45.0, 73.0}) {
        const int32_t ev = get_ev_v6_s(static_cast<uint64_t>(ms * 1e6), 1024, d.iso_base, d.fno_x10);
        ae_ev_setting_v6_s out = {};
        ASSERT_EQ(get_exp_setting_v6_s(&out, &t, &d, nullptr, ev, 50, d.fno_x10, 0, 1000), 1) << ms;
        EXPECT_EQ(out.exp % 10000u, 0u) << ms << " -> " << out.exp;
        ASSERT_EQ(get_exp_setting_v6_s(&out, &t, &d, nullptr, ev, 60, d.fno_x10, 0, 1000), 1) << ms;
        const double periods = out.exp / 8333.3333;
        EXPECT_NEAR(periods, static_cast<double>(static_cast<int>(periods + 0.5)), 0.001) << ms << " -> " << out.exp;
    }
    // Below one half period only the step grid applies: rounded up, and down again when the gain
    // that keeps the EV would fall below 1x.
    ae_ev_setting_v6_s out = {};
    ASSERT_EQ(get_exp_setting_v6_s(&out, &t, &d, nullptr, get_ev_v6_s(5123456, 1024, 100, 20), 50, 20, 0, 1000), 1);
    EXPECT_NEAR(out.exp, 5123.0, 5.0);
    EXPECT_GE(out.afe_gain, 1024u);
    EXPECT_EQ(out.isp_gain, 4096u);
}

// The lookup's edges: an empty table and an EV the table cannot solve leave the output alone; a
// total gain below the device minimum splits into the minimum and ISP 1x; a gain list gives the
// last gain not above the total; a zero exposure step and a zero gain range do not divide by 0.
TEST(PlineV6s, LookupEdges) {
    ae_device_block_v6_s d = device_block();
    const ae_ev_setting_v6_s untouched = {1, 2, 3, 4};
    ae_ev_setting_v6_s out = untouched;

    ae_pline_table_v6_s empty;
    memset(&empty, 0, sizeof empty);
    EXPECT_EQ(get_exp_setting_v6_s(&out, &empty, &d, nullptr, 0, 50, 20, 0, 1000), 0);
    EXPECT_EQ(memcmp(&out, &untouched, sizeof out), 0);

    // Exposure and gain both vary inside the segment.
    ae_pline_table_v6_s both = exposure_table(d);
    both.seg[0].gain_dark = 4096;
    EXPECT_EQ(get_exp_setting_v6_s(&out, &both, &d, nullptr, both.seg[0].ev_bright - 500, 0, 20, 0, 1000), 0);
    EXPECT_EQ(memcmp(&out, &untouched, sizeof out), 0);

    // Above the table: the bright end's total gain of 0.5x.
    ae_pline_table_v6_s low = exposure_table(d);
    low.seg[0].gain_bright = 512;
    ASSERT_EQ(get_exp_setting_v6_s(&out, &low, &d, nullptr, low.ev_bright + 1000, 0, 20, 0, 1000), 1);
    EXPECT_EQ(out.exp, 1000u);
    EXPECT_EQ(out.afe_gain, 1024u);
    EXPECT_EQ(out.isp_gain, 4096u);

    // Below the table: the dark end's total gain of 3000 with the list {1024, 2048, 4096}.
    ae_pline_table_v6_s list_table = exposure_table(d);
    list_table.seg[0].gain_dark = 3000;
    const uint32_t list_words[4] = {3, 1024, 2048, 4096};
    const ae_gain_table* list = reinterpret_cast<const ae_gain_table*>(list_words);
    ASSERT_EQ(get_exp_setting_v6_s(&out, &list_table, &d, list, list_table.ev_dark - 1000, 0, 20, 0, 1000), 1);
    EXPECT_EQ(out.afe_gain, 2048u);
    EXPECT_EQ(out.isp_gain, 6000u);

    d.min_gain = 0;
    d.max_gain = 0;
    d.gain_step = 0;
    ASSERT_EQ(get_exp_setting_v6_s(&out, &list_table, &d, nullptr, list_table.ev_dark - 1000, 0, 20, 0, 0), 1);
    EXPECT_EQ(out.afe_gain, 1u);
    EXPECT_EQ(out.exp, 100000u);
}

// The binning conversion: the setting's EV moves by 1000 x log2(ratio / 1000) and is solved on the
// program around it: less light takes the ISP gain, then the sensor gain, then the exposure; a
// ratio of 1000 (or none) keeps the setting. ISP gains 1024 = 1x in and out.
TEST(PlineV6s, BinningConversionShiftsTheEv) {
    ae_device_block_v6_s d = device_block();
    d.min_exp_us = 100;
    struct Case {
        uint32_t ratio;
        ae_ev_setting_v6_s in, out;
    } cases[] = {
        {2000, {20000, 1024, 2048, 7}, {20000, 1024, 1024, 7}},  // one stop: the ISP gain
        {4000, {20000, 2048, 1024, 7}, {10000, 1024, 1024, 7}},  // the sensor gain, then the exposure
        {8000, {40000, 1024, 4096, 7}, {20000, 1024, 1024, 7}},  // ISP 4x, then one stop of exposure
        {1000, {20000, 2048, 1536, 7}, {20000, 2048, 1536, 7}},
        {0, {20000, 2048, 1536, 7}, {20000, 2048, 1536, 7}},
        {500, {20000, 1024, 1024, 7}, {20000, 2048, 1024, 7}},  // below 1x (no host ratio gives it): more gain
    };
    for (const Case& c : cases) {
        std::string& log = capture_log(0);
        ae_ev_setting_v6_s out = {};
        binning_trans_v6_s(&out, &c.in, &d, nullptr, c.ratio, 0, 0);
        // EVs are whole thousandths of a stop: the solved exposure may miss by that much.
        EXPECT_NEAR(out.exp, c.out.exp, c.out.exp / 500) << c.ratio;
        EXPECT_EQ(out.afe_gain, c.out.afe_gain) << c.ratio;
        EXPECT_EQ(out.isp_gain, c.out.isp_gain) << c.ratio;
        EXPECT_EQ(out.extra, 7u);
        EXPECT_NE(log.find("[binning_trans_v6_s] in_evs:"), std::string::npos);
    }
    // In place, and a zero exposure: logged, the setting kept.
    std::string& log = capture_log(0);
    ae_ev_setting_v6_s s = {0, 1024, 1024, 0};
    binning_trans_v6_s(&s, &s, &d, nullptr, 2000, 0, 0);
    EXPECT_EQ(s.afe_gain, 1024u);
    EXPECT_NE(log.find("[aehdr_get_ev] input is wrong, exp_ns:0, gain_base:100\n"), std::string::npos);
    s = {20000, 1024, 2048, 0};
    binning_trans_v6_s(&s, &s, &d, nullptr, 2000, 0, 0);
    EXPECT_EQ(s.isp_gain, 1024u);
    // A device without an F-number puts the EV at the end of its range; the shift saturates there
    // (no overflow) and the setting stays within the sensor's limits.
    d.fno_x10 = 0;
    s = {20000, 2048, 2048, 0};
    binning_trans_v6_s(&s, &s, &d, nullptr, 8000, 0, 0);
    EXPECT_LE(s.exp, 20000u);
    EXPECT_GE(s.afe_gain, d.min_gain);
    EXPECT_LE(s.afe_gain, d.max_gain);
}

}  // namespace ae_pline_v6_s_test
