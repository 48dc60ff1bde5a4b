// The pipe's tone results on the pipe information: the constant tables, the customer curve, and
// anchor mode with its gains, anchors and LTM curve. The steps are called as the platform main
// calls them, on a zeroed instance, with the library's logger captured.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_log.h"
#include "ae_pipe_anchor.h"
#include "ae_pipe_curves.h"
#include "ae_pipe_data.h"
#include "ae_pipe_tables.h"
#include "log_capture.h"

using cam3a_test::LoggerCapture;

namespace {

const int32_t kAxis[17] = {0, 256, 512, 768, 1024, 1280, 1536, 1792, 2048, 2304, 2560, 2816, 3072, 3328, 3584, 3840, 4095};

class PipeCurves : public ::testing::Test {
protected:
    void SetUp() override {
        g_ext_func_common.log = LoggerCapture::log;
        ae_set_log_mask(-1);
        LoggerCapture::clear();
        instance.instance_id = 3;
        instance.request = 41;
        instance.magic = 42;
        memset(&info, 0x5A, sizeof info);
    }

    std::unique_ptr<ae_pipe_data> owned{new ae_pipe_data()};
    ae_pipe_data& instance = *owned;
    ae_pipe_info info;
};

// The customer's points equal: the identity, which the log2 domain keeps.
void identity_points(ae_pipe_area& area) {
    for (int i = 0; i < AE_PIPE_CUST_POINTS; ++i) {
        area.cust_x[i] = i == AE_PIPE_CUST_POINTS - 1 ? 4095 : 64 * i;
        area.cust_y[i] = area.cust_x[i];
    }
}

std::vector<int32_t> curve_of(const int32_t* values) { return std::vector<int32_t>(values, values + 17); }

}  // namespace

// Rows that tell a wrong table from the right one: rounding (2, 8), the exact half (4, up), the
// powers of two, full scale and the entry of 1 that keeps black apart from the first level.
TEST(PipeTables, LogGammaAndAxisRows) {
    struct Case {
        uint32_t x;
        uint32_t log2;
    } log2_rows[] = {{0, 0}, {1, 171}, {2, 341}, {4, 683}, {8, 1024}, {256, 2730}, {4095, 4095}};
    for (const Case& c : log2_rows) EXPECT_EQ(ae_pipe_log2_lut[c.x], c.log2) << c.x;
    struct Gamma {
        uint32_t x;
        int32_t value;
    } gamma_rows[] = {{0, 0}, {1, 93}, {256, 1161}, {4095, 4095}};
    for (const Gamma& c : gamma_rows) EXPECT_EQ(ae_gamma22_lut[c.x], c.value) << c.x;
    // Every entry of both tables within a rounding of the real value.
    for (uint32_t x = 2; x < 4096; ++x) {
        EXPECT_LE(fabs(ae_pipe_log2_lut[x] - 4095.0 * log2(x) / 12.0), 0.5 + 1e-9) << x;
        EXPECT_LE(fabs(ae_gamma22_lut[x] - 4095.0 * pow(x / 4095.0, 1 / 2.2)), 0.5 + 1e-9) << x;
    }
    EXPECT_EQ(curve_of(reinterpret_cast<const int32_t*>(ae_pipe_curve_axis)), curve_of(kAxis));
}

// The scaled lookup: an index past 4094 is full scale; a zero scale reads entry 0.
TEST(PipeTables, Gamma22OfAScaledValue) {
    struct Case {
        uint32_t v, m, want;
    } cases[] = {{4095, 4095, 4095}, {4094, 4095, static_cast<uint32_t>(ae_gamma22_lut[4094])}, {2048, 4095, 2989},
                 {1024, 2047, static_cast<uint32_t>(ae_gamma22_lut[2048])}, {4096, 4096, 4095},
                 {0xFFFFFFFFu, 0xFFFFFFFFu, 4095}, {0xFFFFFFFFu, 4095, 4095}, {500, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(get_gamma22_value(c.v, c.m), c.want) << c.v << "/" << c.m;
}

// 65 points to 17: equal points are the identity; x points all at full scale put every sample
// on the first segment from the origin; decreasing and negative points take the first segment that
// reaches the sample, whatever comes after it, with the points clamped into the table.
TEST(PipeCustCurve, SamplesThePointsInTheLogDomain) {
    int32_t x[AE_PIPE_CUST_POINTS], y[AE_PIPE_CUST_POINTS], c[17];
    ae_pipe_area area = {};
    identity_points(area);
    pipe_cust_curve(area.cust_x, area.cust_y, c);
    EXPECT_EQ(curve_of(c), curve_of(kAxis));

    for (int i = 0; i < AE_PIPE_CUST_POINTS; ++i) x[i] = 4095, y[i] = i == 0 ? 1000 : 5;
    pipe_cust_curve(x, y, c);
    const int64_t y0 = ae_pipe_log2_lut[1000];
    for (int k = 1; k < 16; ++k) EXPECT_EQ(c[k], (256 * k * y0 + 2047) / 4095) << k;
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[16], 4095);

    // x: 100, 50, 3000, then beyond the table; y: below black, beyond it, 2000, then full scale.
    for (int i = 0; i < AE_PIPE_CUST_POINTS; ++i) x[i] = 70000, y[i] = 4095;
    x[0] = 100, y[0] = -5;
    x[1] = 50, y[1] = 5000;
    x[2] = 3000, y[2] = 2000;
    pipe_cust_curve(x, y, c);
    const int64_t x0 = ae_pipe_log2_lut[100], x1 = ae_pipe_log2_lut[50], x2 = ae_pipe_log2_lut[3000];
    const int64_t y1 = 4095, y2 = ae_pipe_log2_lut[2000];
    for (int k = 1; k < 16; ++k) {
        const int64_t e = 256 * k;
        ASSERT_TRUE(e <= x0 || (e > x1 && e <= x2)) << k;
        // Up to x0 the first segment, from the origin to (x0, 0); then the segment from point 1
        // to point 2, which falls.
        const int64_t want = e <= x0 ? 0 : (y1 * (x2 - x1) + (y2 - y1) * (e - x1) + (x2 - x1) / 2) / (x2 - x1);
        EXPECT_EQ(c[k], want) << k;
    }
}

// The frame numbers always; the customer curve and its enable only while the customer setting
// is on; v7_s in curve mode 0 also switches the central tone control off and leaves the anchors.
TEST_F(PipeCurves, CurveModeWritesTheCustomerCurve) {
    ae_pipe_info before = info;
    update_pipe_info_v7_0(&info, &instance);
    ae_pipe_info want = before;
    want.req = 41;
    want.mag = 42;
    EXPECT_EQ(memcmp(&info, &want, sizeof info), 0);
    EXPECT_EQ(LoggerCapture::lines(),
              std::vector<std::string>{"[update_pipe_info_v7_0][3] update pipe, plat:1515870810, ver:1515870810, "
                                       "req:41, mag:42\n"});

    for (ae_pipe_area* area : {&instance.area_v7_0, &instance.area_v7_s}) {
        identity_points(*area);
        area->cust_enable = 2;
        area->curve_mode = 0;
    }
    instance.area_v7_s.mid_tone = 500;  // not used in curve mode
    const std::string curve = "0/256/512/768/1024/1280/1536/1792/2048/2304/2560/2816/3072/3328/3584/3840/4095";
    want.cust = 2;
    memcpy(want.cust_curve, kAxis, sizeof kAxis);
    for (bool v7_s : {false, true}) {
        memset(&info, 0x5A, sizeof info);
        LoggerCapture::clear();
        if (v7_s) {
            update_pipe_info_v7_s(&info, &instance);
            want.ctrl_enable = 0;
            EXPECT_EQ(LoggerCapture::lines(),
                      (std::vector<std::string>{
                          "[update_pipe_info_v7_s][3] update cust curve, cust_en:2, ctrl_en:0, curve:" + curve + "\n",
                          "[update_pipe_info_v7_s][3] update pipe, plat:1515870810, ver:1515870810, req:41, mag:42\n"}));
        } else {
            update_pipe_info_v7_0(&info, &instance);
            EXPECT_EQ(LoggerCapture::lines(),
                      (std::vector<std::string>{
                          "[update_pipe_info_v7_0][3] update cust curve, en:2, curve:" + curve + "\n",
                          "[update_pipe_info_v7_0][3] update pipe, plat:1515870810, ver:1515870810, req:41, mag:42\n"}));
        }
        EXPECT_EQ(memcmp(&info, &want, sizeof info), 0) << v7_s;
        EXPECT_EQ(curve_of(v7_s ? instance.area_v7_s.cust_curve : instance.area_v7_0.cust_curve), curve_of(kAxis));
    }
}

// Anchor mode: the gains, the anchors (gamma values of the levels with the gains taken out) and
// the LTM curve, against values worked out by hand from the levels and targets.
TEST_F(PipeCurves, AnchorModeGainsAndAnchors) {
    const auto g = [](int x) { return ae_gamma22_lut[x]; };
    struct Case {
        const char* name;
        int32_t dark, mid, bright, dark_th, mid_th, bright_th;
        int32_t dispatch, max_x;
        int32_t ltm_gain, mid_gain, dt_gain, dark_after;  // dark level after the mid gain
        int32_t x[3], y[3];
    } cases[] = {
        // Targets at or below their levels: no gain, the dark anchor one level below the mid one.
        {"at_levels", 100, 500, 3000, 50, 400, 3000, 0, 4095, 1024, 1024, 1024, 100,
         {g(499), g(500), g(3000)}, {g(499), g(500), g(3000)}},
        // A dark target above the dark level: the dark gain 3 x, the dark anchor from 500 / 3.
        {"dark_gain", 100, 500, 3000, 300, 400, 3000, 0, 4095, 1024, 1024, 3072, 100,
         {g(55), g(500), g(3000)}, {g(166), g(500), g(3000)}},
        // No dispatch: a mid gain of 200 x passes the gain cap, yet the LTM gain stays 1 x.
        {"gain_cap", 0, 1, 4095, 0, 200, 4095, 0, 4095, 1024, 204800, 1024, 0, {0, 0, 4095}, {0, 93, 4095}},
        // Dispatch: 6 x is split into 4 x of mid gain and 1.5 x on the LTM curve; X on the
        // statistics' scale of 8190.
        {"dispatch", 100, 500, 3000, 300, 3000, 3000, 1, 8190, 1536, 4096, 1024, 400,
         {g(62), g(62), g(1500)}, {g(499), g(500), g(3000)}},
    };
    for (const Case& c : cases) {
        memset(&info, 0x5A, sizeof info);
        info.is_gain_dispatch = c.dispatch;
        info.max_x = c.max_x;
        info.anchor_g1 = 1500;
        info.anchor_g2 = 1000;
        ae_pipe_area& area = instance.area_v7_s;
        area.cust_enable = 1;
        area.curve_mode = 1;
        area.dark_tone = c.dark, area.mid_tone = c.mid, area.bright_tone = c.bright;
        area.dark_tone_th = c.dark_th, area.mid_tone_th = c.mid_th, area.bright_tone_th = c.bright_th;
        identity_points(area);
        area.cust_x[3] = 9;  // would change the customer curve, which anchor mode leaves alone
        LoggerCapture::clear();
        update_pipe_info_v7_s(&info, &instance);

        EXPECT_EQ(info.cust, 1) << c.name;
        EXPECT_EQ(info.ctrl_enable, 1) << c.name;
        EXPECT_EQ(info.ltm_gain, c.ltm_gain) << c.name;
        EXPECT_EQ(curve_of(info.cust_curve), std::vector<int32_t>(17, 0x5A5A5A5A)) << c.name;
        const int32_t lnr_tone[3] = {c.dark, c.mid, c.bright}, lnr_th[3] = {c.dark_th, c.mid_th, c.bright_th};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(info.anchor_tone[i], c.x[i]) << c.name << i;
            EXPECT_EQ(info.anchor_th[i], c.y[i]) << c.name << i;
            EXPECT_EQ(area.anchor_x[i], c.x[i]) << c.name << i;
            EXPECT_EQ(area.anchor_y[i], c.y[i]) << c.name << i;
            EXPECT_EQ(info.anchor_lnr_tone[i], lnr_tone[i]) << c.name << i;
            EXPECT_EQ(info.anchor_lnr_th[i], lnr_th[i]) << c.name << i;
        }
        char process[400];
        snprintf(process, sizeof process,
                 "[anchor_process]darkY:%d,darkYC:%d,darkYCC:%d,dark_tgt:%d,midY:%d,midYC:%d,mid_tgt:%d,brightY:%d,"
                 "brightYC:%d,brightTarget:%d,dt_gain:%d,mid_gain:%d, ltm_gain:%d, bt_gain:1024\n",
                 c.dark, c.dark, c.dark_after, c.dark_th, c.mid, c.mid, c.mid_th, c.bright, c.bright, c.bright_th,
                 c.dt_gain, c.mid_gain, c.ltm_gain);
        EXPECT_EQ(LoggerCapture::linesWith("[anchor_process]darkY"), std::vector<std::string>{process}) << c.name;
        char target[200];
        snprintf(target, sizeof target,
                 "[update_pipe_info_v7_s][3] update cust target, cust_en:1, ctrl_en:1, anchor_tone:%d/%d/%d, "
                 "anchor_th:%d/%d/%d \n",
                 c.x[0], c.x[1], c.x[2], c.y[0], c.y[1], c.y[2]);
        EXPECT_EQ(LoggerCapture::linesWith("[update_pipe_info_v7_s]"),
                  (std::vector<std::string>{
                      target, "[update_pipe_info_v7_s][3] update pipe, plat:1515870810, ver:1515870810, req:41, mag:42\n"}))
            << c.name;

        // Without dispatch and with the statistics' maximum below 4096 the stretch is 1 x: the
        // LTM curve is the axis. With dispatch the curve is stretched above it, to full scale.
        if (c.dispatch == 0) {
            EXPECT_EQ(curve_of(info.ae_ltm), curve_of(kAxis)) << c.name;
            EXPECT_EQ(LoggerCapture::linesWith("[get_le_max]"),
                      std::vector<std::string>{"[get_le_max] sta_gct(max_x): 4095, le_max: 4095 "});
        } else {
            EXPECT_EQ(LoggerCapture::linesWith("[get_le_max]"),
                      std::vector<std::string>{"[get_le_max] sta_gct(max_x): 8190, le_max: " + std::to_string(g(1365)) +
                                               " ,ltm_gain:1536"});
            EXPECT_EQ(info.ae_ltm[0], 0);
            EXPECT_EQ(info.ae_ltm[16], 4095);
            for (int k = 1; k < 16; ++k) {
                EXPECT_GT(info.ae_ltm[k], info.ae_ltm[k - 1]) << k;
                EXPECT_GE(info.ae_ltm[k], kAxis[k]) << k;
            }
        }
    }
}

// The output level of the statistics' maximum: without dispatch, above 4096, the gamma value of
// 4095 x 4095 / max_x (a negative maximum counts as a huge one); with dispatch a maximum of 0
// gives 0 where it divides. The curve still ends at full scale and never falls.
TEST_F(PipeCurves, LeMaxOfTheStatisticsMaximum) {
    struct Case {
        int32_t dispatch, max_x;
        const char* line;
    } cases[] = {
        {0, 8190, "[get_le_max] sta_gct(max_x): 8190, le_max: 2988 "},
        {0, -1, "[get_le_max] sta_gct(max_x): -1, le_max: 0 "},
        {1, 0, "[get_le_max] sta_gct(max_x): 0, le_max: 0 ,ltm_gain:1024"},
    };
    for (const Case& c : cases) {
        memset(&info, 0, sizeof info);
        info.is_gain_dispatch = c.dispatch;
        info.max_x = c.max_x;
        info.anchor_g2 = 1000;
        ae_pipe_area& area = instance.area_v7_s;
        area.cust_enable = 1;
        area.curve_mode = 2;
        area.dark_tone = 100, area.mid_tone = 500, area.bright_tone = 3000;
        LoggerCapture::clear();
        update_pipe_info_v7_s(&info, &instance);
        EXPECT_EQ(LoggerCapture::linesWith("[get_le_max]"), std::vector<std::string>{c.line}) << c.max_x;
        EXPECT_EQ(info.ae_ltm[16], 4095);
        for (int k = 1; k < 17; ++k) EXPECT_GE(info.ae_ltm[k], info.ae_ltm[k - 1]) << c.max_x << " " << k;
    }
}

// The Bezier samples follow the rule the host's curves were made with: single-precision t and
// products, a double sum, truncation.
TEST(PipeBezier, SamplesInSinglePrecision) {
    const uint32_t controls[][2] = {{0, 0}, {1500, 4095}, {4095, 4095}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {123, 3999}};
    for (const auto& pq : controls) {
        for (uint32_t i = 0; i < 32; ++i) {
            const float t = static_cast<float>(i) / 31.0f, u = 1.0f - t;
            const float tuu = t * u * u, ttu = t * t * u, ttt = t * t * t;
            const double want = 3.0 * static_cast<double>(static_cast<float>(pq[0])) * tuu +
                                3.0 * static_cast<double>(static_cast<float>(pq[1])) * ttu + 4095.0 * ttt;
            EXPECT_EQ(pipe_bezier(i, pq[0], pq[1]), static_cast<uint32_t>(want)) << pq[0] << " " << i;
        }
        EXPECT_EQ(pipe_bezier(0, pq[0], pq[1]), 0u);
        EXPECT_EQ(pipe_bezier(31, pq[0], pq[1]), 4095u);
    }
}
