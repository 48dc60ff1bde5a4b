// The two flicker detectors and the de-flicker target on a v7_0 instance with test-owned tuning.
#include <gtest/gtest.h>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace {

ae_flicker_state_v7_0& flk(MeterInstance& m) { return m.s().nb.target.own.flk; }

// A detector holds: the ALS one, switched on in the tuning.
void hold_flicker(MeterInstance& m, int32_t mode) {
    m.t().meter.deflk_en_b = mode;
    m.t().hdr.als_flk_en = 1;
    flk(m).als_flk_state = 1;
}

}  // namespace

// The ALS state enters after exactly the enter count of frames with a value of 1 or 2; any other
// value (3 among them) restarts the count; once in flicker, any non-zero value restarts the leave
// count. Counts below 1 in the tuning read as 60 and 75.
TEST(AlsFlicker, EntersAndLeavesByCount) {
    MeterInstance m;
    capture_log(0);
    m.t().hdr.als_flk_enter = 3;
    m.t().hdr.als_flk_leave = 2;
    struct Step { int32_t als; int32_t state; } steps[] = {
        {1, 0}, {2, 0}, {3, 0}, {1, 0}, {2, 0}, {1, 1},  // the 3 restarts the count
        {0, 1}, {5, 1}, {0, 1}, {0, 0},                  // the 5 restarts the leave count
    };
    int n = 0;
    for (const auto& st : steps) {
        m.s().ctrl.flk_als = st.als;
        als_flk_detect_ctrl_v7_0(m.d);
        EXPECT_EQ(flk(m).als_flk_state, st.state) << "step " << n++;
    }

    MeterInstance d;
    d.t().hdr.als_flk_enter = 0;
    d.t().hdr.als_flk_leave = -4;
    d.s().ctrl.flk_als = 1;
    for (int i = 0; i < 59; ++i) als_flk_detect_ctrl_v7_0(d.d);
    EXPECT_EQ(flk(d).als_flk_state, 0);
    als_flk_detect_ctrl_v7_0(d.d);
    EXPECT_EQ(flk(d).als_flk_state, 1);
    d.s().ctrl.flk_als = 0;
    for (int i = 0; i < 74; ++i) als_flk_detect_ctrl_v7_0(d.d);
    EXPECT_EQ(flk(d).als_flk_state, 1);
    als_flk_detect_ctrl_v7_0(d.d);
    EXPECT_EQ(flk(d).als_flk_state, 0);
}

// The image detector sums the scores of its window while the exposure is soft-stable; a
// detection holds (no more scores taken) until soft-stable drops, which clears the scores. A
// window of 0 takes nothing and sums 0; a negative threshold counts as 0.
TEST(ImageFlicker, WindowThresholdAndSoftStable) {
    struct Case { int32_t window, thd; int32_t detect_after_two; } cases[] = {
        {5, 10, 1}, {5, 13, 0}, {0, 10, 0}, {0, -3, 1}, {9, 10, 1} /* held to 6 */,
    };
    for (const auto& c : cases) {
        MeterInstance m;
        capture_log(0);
        m.t().meter.img_flk_window = c.window;
        m.t().meter.img_flk_thd = c.thd;
        m.t().meter.img_flk_value = 5;
        m.s().metering.conv.soft_flk_stable = 1;
        img_flk_detect_ctrl_v7_0(m.d, 6, 2, 1);
        img_flk_detect_ctrl_v7_0(m.d, 1, 6, 1);  // the larger score counts, from either frequency
        SCOPED_TRACE(testing::Message() << c.window << "/" << c.thd);
        EXPECT_EQ(flk(m).img_flk_state, c.detect_after_two);
        EXPECT_EQ(flk(m).arrayscore[0], c.window > 0 ? 6 : 0);
    }

    MeterInstance m;
    capture_log(0);
    m.t().meter.img_flk_window = 3;
    m.t().meter.img_flk_thd = 10;
    m.t().meter.img_flk_value = 5;
    m.s().metering.conv.soft_flk_stable = 1;
    img_flk_detect_ctrl_v7_0(m.d, 8, 0, 0);  // not active: nothing taken
    EXPECT_EQ(flk(m).framecnt, 0);
    img_flk_detect_ctrl_v7_0(m.d, 8, 0, 1);
    img_flk_detect_ctrl_v7_0(m.d, 8, 0, 1);
    EXPECT_EQ(flk(m).img_flk_state, 1);
    EXPECT_EQ(flk(m).flicker_en, 5);
    img_flk_detect_ctrl_v7_0(m.d, 8, 0, 1);  // detected: held, nothing more taken
    EXPECT_EQ(flk(m).framecnt, 2);
    EXPECT_EQ(flk(m).flicker_en, 0);
    m.s().metering.conv.soft_flk_stable = 0;
    img_flk_detect_ctrl_v7_0(m.d, 8, 0, 1);
    EXPECT_EQ(flk(m).img_flk_state, 0);
    EXPECT_EQ(flk(m).arrayscore[0], 0);
}

// Without a holding detector, with EV compensation or with touch, the CWR passes unchanged.
TEST(Deflicker, ReturnsAndBypasses) {
    struct Case { int32_t mode, als_en, als_state, ev_comp, touch; const char* line; } cases[] = {
        {0, 1, 1, 0, 0, "[deflk_raise_tgt] de-flicker return"},
        {2, 0, 1, 0, 0, "[deflk_raise_tgt] de-flicker return"},
        {2, 1, 0, 0, 0, "[deflk_raise_tgt] de-flicker return"},
        {2, 1, 1, 300, 0, "[deflk_raise_tgt] de-flicker bypass because of EV/touch/face.\n"},
        {1, 1, 1, 0, 1, "[deflk_raise_tgt] de-flicker bypass because of EV/touch/face.\n"},
    };
    for (const auto& c : cases) {
        MeterInstance m;
        std::string& log = capture_log(0x20);
        m.t().meter.deflk_en_b = c.mode;
        m.t().hdr.als_flk_en = c.als_en;
        flk(m).als_flk_state = c.als_state;
        m.s().common.evc.ev_comp = c.ev_comp;
        m.s().touch.touch = c.touch;
        ae_deflk_info info = {};
        EXPECT_EQ(deflk_raise_tgt(m.d, 1000, 2000, 500, 600, &info), 600);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(m.s().nb.target.deflicker, 0);
        EXPECT_EQ(info.diff_ev, 1050);  // the bound is computed whatever happens next
    }
}

// Version 2.0 raises the CWV by the EV to the flicker limit as far as the tones have headroom:
// never below the incoming CWR, never above the bound CWV x 2^(diff_ev) unless that bound is below
// the CWR.
TEST(Deflicker, Version2StaysBetweenCwrAndBound) {
    struct Case { int32_t mt, bt, cwv, cwr, cur_minus_flk; int32_t want; } cases[] = {
        // Headroom 378 (bright tone 2000 to 2600) below diff_ev 1050: (500 x 1330 + 512) >> 10.
        {1000, 2000, 500, 600, 1000, 649},
        // The raised value under the incoming CWR: the CWR.
        {1000, 2000, 500, 700, 1000, 700},
        // Plenty of headroom: the bound 500 x 2^1.05.
        {200, 400, 500, 600, 1000, 1035},
        // The exposure already past the flicker limit: the bound is the CWR itself.
        {200, 400, 500, 600, -2000, 600},
    };
    for (const auto& c : cases) {
        MeterInstance m;
        capture_log(0);
        hold_flicker(m, 2);
        m.s().nb.target.own.info.mt_y = c.mt;
        m.s().nb.target.own.info.bt_y = c.bt;
        ae_deflk_info info = {};
        const int32_t got = deflk_raise_tgt(m.d, 5000, 5000 + c.cur_minus_flk, c.cwv, c.cwr, &info);
        SCOPED_TRACE(testing::Message() << c.mt << "/" << c.bt << " " << c.cwr);
        EXPECT_EQ(got, c.want);
        EXPECT_GE(got, c.cwr);
        EXPECT_LE(got, info.hbnd_cwr > c.cwr ? info.hbnd_cwr : c.cwr);
        EXPECT_EQ(m.s().nb.target.deflicker, 1);
        EXPECT_EQ(m.s().nb.target.own.info.deflk.cwr_after, got);
        EXPECT_EQ(m.s().nb.target.own.info.deflk.lut_ev, -c.cur_minus_flk);
        // No face enhance: the face result is the CWR.
        EXPECT_EQ(info.fd_final_cwr, c.cwr);
        EXPECT_EQ(info.fd_mid_max, 1800);
    }
}

// The flicker limit's and the exposure's EV indexes at the int32 ends (the host's index, the
// table's limit) and a fallback weight at the int32 bottom: the LUT index, the blend and the logged
// predictions are formed in 64 bits and held, and the result stays between the CWR and its bound.
TEST(Deflicker, Version2IndexesAtTheInt32Ends) {
    struct Case { int32_t flicker_ev, cur_ev, fallback, lut_ev; } cases[] = {
        {5000, 6000, 0, -1000},
        {INT32_MAX, INT32_MIN, 0, INT32_MAX},
        {INT32_MIN, INT32_MAX, 0, INT32_MIN},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN},
        {5000, 6000, INT32_MIN, -1000},
    };
    for (const auto& c : cases) {
        MeterInstance m;
        capture_log(0x20);
        hold_flicker(m, 2);
        m.s().nb.target.own.info.mt_y = 1000;
        m.s().nb.target.own.info.bt_y = 2000;
        if (c.fallback != 0) {
            m.t().meter.deflk_fb_en = 1;
            m.t().meter.deflk_fb_points = 1;
            m.t().meter.deflk_fb_wt[0] = c.fallback;
        }
        ae_deflk_info info = {};
        const int32_t got = deflk_raise_tgt(m.d, c.flicker_ev, c.cur_ev, 500, 600, &info);
        SCOPED_TRACE(testing::Message() << c.flicker_ev << " " << c.cur_ev << " " << c.fallback);
        EXPECT_EQ(m.s().nb.target.own.info.deflk.lut_ev, c.lut_ev);
        EXPECT_GE(got, 600);
        EXPECT_LE(got, info.hbnd_cwr > 600 ? info.hbnd_cwr : 600);
    }
}

// Version 1: a LUT value of 0 returns the CWR and sets the clear flag; a non-zero one clears the
// flag. A raise past the 16-bit range is capped at 65,535 (the luminance the log2 table reads).
TEST(Deflicker, Version1Lut) {
    struct Case { int32_t offset; int32_t cwr; int32_t want; int32_t clear; } cases[] = {
        {0, 600, 600, 1}, {1000, 600, 1200, 0}, {5000, 4000, 65535, 0},
    };
    for (const auto& c : cases) {
        MeterInstance m;
        std::string& log = capture_log(0x20);
        hold_flicker(m, 1);
        ae_meter_Param& p = m.t().meter;
        p.deflk_lut_points = 2;
        p.deflk_lut_axis[0] = -100000;
        p.deflk_lut_axis[1] = 100000;
        p.deflk_lut_offset[0] = p.deflk_lut_offset[1] = c.offset;
        flk(m).clear_detect = 1 - c.clear;
        ae_deflk_info info = {};
        EXPECT_EQ(deflk_raise_tgt(m.d, 5000, 6000, 500, c.cwr, &info), c.want) << c.offset;
        EXPECT_EQ(flk(m).clear_detect, c.clear);
        if (c.clear) {
            EXPECT_NE(log.find("[deflk_raise_tgt] de_offset is 0, lut_idx:"), std::string::npos);
        }
    }
}

// Face enhance: the same headroom rule with the face's maxima (1,800 and 3,200 without their
// tables) and no fallback blend, into the face bound; the frame's own result is unchanged.
TEST(Deflicker, Version2FaceEnhance) {
    MeterInstance m;
    capture_log(0);
    hold_flicker(m, 2);
    m.t().face.deflk_face_en = 1;
    m.s().nb.target.own.info.mt_y = 1000;
    m.s().nb.target.own.info.bt_y = 2000;
    ae_deflk_info info = {};
    EXPECT_EQ(deflk_raise_tgt(m.d, 5000, 6000, 500, 600, &info), 649);
    EXPECT_EQ(info.fd_mid_max, 1800);
    EXPECT_EQ(info.fd_quota, ae_log2_table[1800] - ae_log2_table[1000]);  // above the bright tone's 3200 / 2000
    EXPECT_EQ(info.fd_enhance_ev, info.fd_quota);
    EXPECT_GT(info.fd_final_cwr, 649);
    EXPECT_LE(info.fd_final_cwr, info.hbnd_cwr);
}
