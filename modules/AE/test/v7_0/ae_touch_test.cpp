// Touch metering: on a v7_0 instance the windows on the grid, the no-touch windows, the resent
// record and the touch luminance; through the core with its records the reset band and the touch
// CWR.
#include <gtest/gtest.h>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace {

struct TouchFixture {
    MeterInstance m;
    StatBuffer buf{32, 24};
    TouchFixture() {
        m.s().common.aao_w = 32;
        m.s().common.aao_h = 24;
        m.t().flow.touch_en = 1;
        m.s().stat_links.main.aao = buf.aao();
    }
    ae_touch_info one(int32_t xl, int32_t xh, int32_t yl, int32_t yh, uint32_t weight = 1) {
        ae_touch_info t = {};
        t.win[0] = {xl, xh, yl, yh, weight};
        t.count = 1;
        return t;
    }
    void set(ae_touch_info t) { set_touch_area_v7_0(m.d, &t, t.domain); }
    ae_touch_state& touch() { return m.s().touch; }
};

}  // namespace

// The full domain covers the grid; the edges map by W x (c + 1000) / 2000 into 0..W-1.
TEST(Touch, WindowsOnTheGrid) {
    TouchFixture f;
    capture_log(0);
    f.set(f.one(-1000, 1000, -1000, 1000, 3));
    EXPECT_EQ(f.touch().touch, 1);
    const ae_touch_blocks& b = f.touch().win[0];
    EXPECT_EQ(b.x_lo, 0);
    EXPECT_EQ(b.x_hi, 31);
    EXPECT_EQ(b.y_lo, 0);
    EXPECT_EQ(b.y_hi, 23);
    EXPECT_EQ(b.weight, 3u);
}

// A record of only no-touch windows (all -1000 or all 0) ends touch metering; a window outside
// the domain stops the record with the error lines (whatever the mask); switched off in the
// tuning, a record is refused.
TEST(Touch, ClearsFailuresAndTheSwitch) {
    struct Case { int32_t v[4]; bool tuning_on; const char* line; } cases[] = {
        {{-1000, -1000, -1000, -1000}, true, "[check_touch_clear] touch roi reset to default\n"},
        {{0, 0, 0, 0}, true, ""},
        {{-1200, 0, 0, 100}, true, "error: check ics win failed, x:(-1200, 0), y:(0, 100)\n"},
        {{100, 200, 100, 200}, false, "[set_touch_area_v7_0] TouchAE not enabled\n"},
    };
    for (const auto& c : cases) {
        TouchFixture f;
        std::string& log = capture_log(0x40);
        f.set(f.one(-100, 100, -100, 100));
        f.m.s().nb.target.touch.stable_y = 900;
        log.clear();
        f.m.t().flow.touch_en = c.tuning_on ? 1 : 0;
        f.set(f.one(c.v[0], c.v[1], c.v[2], c.v[3]));
        SCOPED_TRACE(c.v[0]);
        EXPECT_EQ(f.touch().touch, 0);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        if (c.v[0] == -1200) {
            EXPECT_NE(log.find("[set_touch_area_v7_0] error, check touch valid failed\n"), std::string::npos);
        }
        if (c.tuning_on && c.v[0] != -1200) {
            EXPECT_EQ(f.m.s().nb.target.touch.stable_y, 0);
        }
    }
}

// The host resends its touch every frame: the same windows, or moved by 1, keep the stable
// luminance; moved by 2 the touch restarts.
TEST(Touch, ResentRecordKeepsTheStableLuminance) {
    struct Case { int32_t shift; int32_t stable; } cases[] = {{0, 900}, {1, 900}, {2, 0}};
    for (const auto& c : cases) {
        TouchFixture f;
        capture_log(0);
        f.set(f.one(-100, 100, -100, 100));
        f.m.s().nb.target.touch.stable_y = 900;
        f.set(f.one(-100 + c.shift, 100, -100, 100 - c.shift));
        EXPECT_EQ(f.m.s().nb.target.touch.stable_y, c.stable) << c.shift;
        EXPECT_EQ(f.touch().touch, 1);
    }
}

// A second tap on the same spot: after touch metering ended (a no-touch record, the reset band, a
// record refused while the tuning had touch off) the same windows start it again, mapped anew and with the stable
// luminance cleared.
TEST(Touch, SameWindowsAfterTheEndRestart) {
    enum End { kClear, kResetBand, kSwitchedOff };
    const End ends[] = {kClear, kResetBand, kSwitchedOff};
    for (End end : ends) {
        TouchFixture f;
        capture_log(0);
        f.m.t().flow.touch_band[0] = 150;
        f.m.t().flow.touch_band[1] = 50;
        const ae_touch_info tap = f.one(-500, 500, -500, 500, 7);
        f.set(tap);
        switch (end) {
            case kClear: f.set(f.one(-1000, -1000, -1000, -1000)); break;
            case kResetBand:
                f.touch().toh_y = 400;
                f.m.s().nb.target.touch.stable_y = 100;
                check_touch_reset_v7_0(f.m.d);
                break;
            case kSwitchedOff:
                f.m.t().flow.touch_en = 0;
                f.set(tap);
                f.m.t().flow.touch_en = 1;
                break;
        }
        ASSERT_EQ(f.touch().touch, 0) << end;
        f.m.s().nb.target.touch.stable_y = 900;
        f.set(tap);
        SCOPED_TRACE(end);
        EXPECT_EQ(f.touch().touch, 1);
        const ae_touch_blocks& b = f.touch().win[0];
        EXPECT_EQ(b.x_lo, 8);
        EXPECT_EQ(b.x_hi, 24);
        EXPECT_EQ(b.y_lo, 6);
        EXPECT_EQ(b.y_hi, 18);
        EXPECT_EQ(b.weight, 7u);
        EXPECT_EQ(f.m.s().nb.target.touch.stable_y, 0);
    }
}

// More windows than the record holds read as all nine; the luminance weighs each window by its
// 32-bit weight (products past 32 bits included).
TEST(Touch, LuminanceAndCountAboveNine) {
    TouchFixture f;
    capture_log(0);
    for (uint32_t y = 0; y < 24; ++y) {
        for (uint32_t x = 0; x < 32; ++x) f.buf.plane(AE_AAO_PLANE_Y, x, y, x < 16 ? 1000 : 3000);
    }
    ae_touch_info t = {};
    for (int k = 0; k < AE_TOUCH_WIN_MAX; ++k) t.win[k] = {-1000, -100, -1000, 1000, 1};
    t.win[1] = {100, 1000, -1000, 1000, 0xFFFFFFFFu};  // the right half, weighted far more
    t.count = 10;
    f.set(t);
    EXPECT_EQ(f.touch().stored_count, 9u);
    EXPECT_EQ(cal_touch_y_v7_0(f.m.d), 1);
    EXPECT_EQ(f.touch().win_y[0], 1000);
    EXPECT_EQ(f.touch().win_y[1], 3000);
    EXPECT_EQ(f.touch().toh_y, 3000);  // 8 x 1000 + 4294967295 x 3000 over 4294967303
}

// The reset band through the core: a touch luminance twice the stable one (200 %) leaves a
// 50..150 % band; with faces (and no still gyro) or EV compensation with the face table on, the
// face band holds instead.
TEST(Touch, ResetBand) {
    struct Case { int32_t y, stable, ev_comp, faces; int32_t holds; } cases[] = {
        {200, 100, 0, 0, 0}, {120, 100, 0, 0, 1}, {40, 100, 0, 0, 0}, {500, 0, 0, 0, 1},
        {200, 100, 0, 1, 1},  // the face band, 50..250 %
        {200, 100, 3, 0, 1},  // EV compensation with the face table on
        {300, 100, 0, 1, 0},
    };
    MeterInstance m;
    capture_log(0);
    config::ae_group_Param& g = m.t();
    g.flow.touch_band[0] = 150;
    g.flow.touch_band[1] = 50;
    g.face.touch_band[0] = 250;
    g.face.touch_band[1] = 50;
    g.face.touch_tbl_en = 1;
    g.smooth.gyro_en = 0;  // faces then meter in the face band
    for (const auto& c : cases) {
        ae_touch_state touch{};
        touch.touch = 1;
        touch.toh_y = c.y;
        touch.win[0] = {8, 24, 6, 18, 1};
        EXPECT_EQ(touch_reset(g, &touch, "touch", c.stable, c.ev_comp, c.faces), c.holds) << c.y << " " << c.faces;
        EXPECT_EQ(touch.touch, c.holds);
        EXPECT_EQ(touch.toh_y, c.holds ? c.y : 0);
        EXPECT_EQ(touch.win[0].x_hi, c.holds ? 24 : 0);
    }
}

// The touch CWR through the core: threshold x CWV / touch luminance, bounded by the base target's
// ratios, blended with the normal target by the touch probability (0: unblended, 512: the
// average); a touch luminance of 0 reads as 1.
TEST(Touch, TargetAndProbability) {
    struct Case { int32_t prob, ratio_hi; uint32_t cwv; int32_t toh_y; int32_t want, in_range, at_upper; } cases[] = {
        {0, 4096, 1000, 500, 1200, 0, 0},
        {512, 4096, 1000, 500, 1100, 512, 0},
        {1024, 4096, 1000, 500, 1200, 1024, 0},
        {1024, 2048, 4000, 0, 1000, 0, 1024},  // the upper bound, 500 x 2
    };
    MeterInstance m;
    capture_log(0);
    config::ae_group_Param& g = m.t();
    g.flow.touch_thd[0] = g.flow.touch_thd[1] = 600;
    g.flow.touch_ratio[0] = 512;
    for (const auto& c : cases) {
        g.flow.touch_ratio[1] = c.ratio_hi;
        g.flow.touch_prob = c.prob;
        ae_touch_state touch{};
        touch.toh_y = c.toh_y;
        ae_target_prob_info record{};
        int32_t cwr = 0;
        EXPECT_EQ(touch_target(g, touch, &record, "touch", 500, 0, c.cwv, 1000, &cwr), 1);
        EXPECT_EQ(cwr, c.want) << c.prob;
        EXPECT_EQ(record.prob[23], c.prob);
        EXPECT_EQ(record.prob[24], c.in_range);
        EXPECT_EQ(record.prob[25], c.at_upper);
    }
}
