// The v6_s metering core called directly on an initialised instance: accepting statistics, BV and
// nits, the histogram measure, the convergence threshold and test, the finer gain and the index
// transformation into a following table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ae_ev_comp_v6_s.h"
#include "ae_init_v6_s.h"
#include "ae_log_capture.h"
#include "ae_meter_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_v6_s_fixture.h"

namespace ae_meter_v6_s_test {

using ae_v6_s_test::Frame;
using ae_v6_s_test::Instance;

namespace {

// A full init of the fixture's record (finer base 100: one finer index is 1 EV x1000).
void init(Instance& in) {
    capture_log(0);
    ASSERT_EQ(in.init_full(), 1);
}

}  // namespace

// The frame key: the first frame is taken with delay 0; a jump from 10 to 14 leaves a delay of 3;
// the same or an older key clears the calculate flag and keeps key and frame.
TEST(MeterV6s, FrameKey) {
    Instance in;
    init(in);
    Frame f;
    ae_v6_s_meter_state& m = in.algo().meter;
    struct Step { int32_t key; int32_t want_key, want_delay, want_calc; const char* line; } steps[] = {
        {10, 10, 0, 1, "[is_stat_ready_v6_s] initial frame, key:10, delay:0\n"},
        {14, 14, 3, 1, "[is_stat_ready_v6_s] check frame, key:14/10, delay:3\n"},
        {14, 14, 3, 0, "[is_stat_ready_v6_s] skip frame, key:14/14, cal:0\n"},
        {12, 14, 3, 0, "[is_stat_ready_v6_s] skip frame, key:12/14, cal:0\n"},
        {15, 15, 0, 1, "[is_stat_ready_v6_s] check frame, key:15/14, delay:0\n"},
    };
    for (const auto& s : steps) {
        in.algo().flow.calc = 1;
        f.key(s.key);
        std::string& log = capture_log(AE_LOG_INFO);
        EXPECT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), 1) << s.key;
        EXPECT_EQ(m.stat_key, s.want_key) << s.key;
        EXPECT_EQ(m.stat_frame, s.want_key) << s.key;
        EXPECT_EQ(m.stat_delay, s.want_delay) << s.key;
        EXPECT_EQ(in.algo().flow.calc, s.want_calc) << s.key;
        EXPECT_EQ(log, s.line);
    }
    EXPECT_EQ(in.data->master_cam_id, 4);
    EXPECT_EQ(in.state()->res.stat_calc, f.calc.data());
    EXPECT_EQ(in.algo().flow.hist_total[4], 10800u);  // whole-frame Y
    EXPECT_EQ(in.algo().flow.hist_total[5], 4320u);   // centre rows 31..66
    EXPECT_EQ(in.algo().flow.hist_total[6], 1u);      // empty, counted as 1
}

// Missing addresses, an LTM record that claims a grid without histograms and an mVHDR frame without
// its mHDR statistics are refused; an mVHDR frame is ready when its mHDR statistics are.
TEST(MeterV6s, StatisticsRefused) {
    Instance in;
    init(in);
    uint32_t sensor_buf[AE_V6_S_MHDR_SENSOR_BUF_BYTES / 4] = {};
    ae_mhdr_stat_v6_s mhdr = {};
    struct Case { int what; int32_t want; const char* line; } cases[] = {
        {0, 0, "[is_stat_ready_v6_s] error, invalid para, raw:0x00000000, block:"},
        {1, 0, "[is_stat_ready_v6_s] error, invalid para, raw:"},
        {2, 0, "[is_stat_ready_v6_s] error, invalid ltm para, hist:0x00000000, x:12, y:0, bin:0\n"},
        {3, 0, "[is_stat_ready_v6_s] error, in->mhdr_stat is NULL("},
        {4, 0, "[is_stat_ready_v6_s] error, in->mhdr_stat->a_pMHDRSensorStatsBuffer is NULL("},
        {5, 0, ""},
        {6, 1, ""},
    };
    for (const auto& c : cases) {
        Frame f;
        in.algo().hdr.mvhdr = c.what >= 3;
        mhdr = {};
        if (c.what == 0) f.in.stat_raw = 0;
        if (c.what == 1) f.in.ltm_stat = 0;
        if (c.what == 2) f.ltm.x_num = 12;
        if (c.what >= 4) f.in.mhdr_stat = reinterpret_cast<uintptr_t>(&mhdr);
        if (c.what >= 5) mhdr.sensor_buf = reinterpret_cast<uintptr_t>(sensor_buf);
        if (c.what == 6) mhdr.valid = 1;
        std::string& log = capture_log(0);
        EXPECT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), c.want) << c.what;
        EXPECT_EQ(log.rfind(c.line, 0), 0u) << log;
    }
}

// While the EV-compensation restore is on the instance meters its own copies, so the restore never
// rewrites the host's buffers.
TEST(MeterV6s, RestoreWorksOnCopies) {
    Instance in;
    init(in);
    in.nvram->flowft.evc.en = 1;
    in.algo().evc.ev_stat = 100;
    Frame f;
    f.key(1);
    capture_log(AE_LOG_INFO);
    ASSERT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), 1);
    ae_v6_s_state* s = in.state();
    EXPECT_EQ(s->res.stat_raw, s->stat_copy.raw);
    EXPECT_EQ(s->res.stat_block, s->stat_copy.block);
    EXPECT_EQ(s->res.stat_calc, s->stat_copy.calc);
    EXPECT_EQ(v6_s_load_u32(s->stat_copy.calc, AE_V6_S_CALC_CWV), 480u);
    EXPECT_NE(captured_log().find("[is_stat_ready_v6_s] backup stat for evc restore\n"), std::string::npos);
}

// A grid header beyond 120 x 90 is held to it, so the restore's loops stay in the fixed buffers.
TEST(MeterV6s, OversizedGridHeld) {
    std::vector<uint8_t> raw(AE_V6_S_RAW_STAT_SIZE);
    v6_s_store_u32(raw.data(), AE_V6_S_RAW_COLS, 1000);
    v6_s_store_u32(raw.data(), AE_V6_S_RAW_ROWS, 0xffffffffu);
    const ae_v6_s_grid g = v6_s_raw_grid(raw.data());
    EXPECT_EQ(g.cols, 120u);
    EXPECT_EQ(g.rows, 90u);

    Instance in;
    init(in);
    in.nvram->flowft.evc.en = 1;
    in.nvram->flowft.evc.lut[0] = {4096, {4095, 4095, 4095, 4095}, {100, 100, 100, 100, 100}};
    in.nvram->flowft.evc.lut[1] = in.nvram->flowft.evc.lut[0];
    in.algo().evc.ev_stat = 100;
    Frame f;
    f.word(AE_V6_S_CALC_WIN, 0);
    f.word(AE_V6_S_CALC_WIN + 4, 5000);
    f.word(AE_V6_S_CALC_WIN + 8, 0);
    f.word(AE_V6_S_CALC_WIN + 12, 5000);
    v6_s_store_u32(f.raw.data(), AE_V6_S_RAW_COLS, 100000);
    v6_s_store_u32(f.raw.data(), AE_V6_S_RAW_ROWS, 100000);
    capture_log(0);
    ASSERT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), 1);
    EXPECT_EQ(restore_ev_stat_v6_s(in.data.get()), 1);
    // Whole 120 x 90 window restored: the histogram holds every block once.
    EXPECT_EQ(in.algo().flow.hist_total[4], 10800u);
}

// BV from the CWV, the table's BV and the tuning's offset, floored for the report; the history
// starts full and averages its newest five.
TEST(MeterV6s, BvAndHistory) {
    Instance in;
    init(in);
    in.nvram->flow.bv_offset = 2;  // 0.2 EV
    in.nvram->flow.bv_min = -20;
    Frame f;
    f.key(1);
    struct Case { int32_t bv, cwv, frac; int32_t want_real, want_x10, want_floor; } cases[] = {
        {5000, 752, 0, 4800, 48, 48},          // mid grey: the table's BV less the offset
        {5000, 1504, 0, 5800, 58, 58},         // one stop brighter
        {5000, 752, 100, 4700, 47, 47},        // the finer gain's fraction
        {-5000, 752, 0, -5200, -51, -20},      // below the floor
    };
    for (const auto& c : cases) {
        in.algo().pline.bv = c.bv;
        in.algo().meter.frac = c.frac;
        f.word(AE_V6_S_CALC_CWV, static_cast<uint32_t>(c.cwv));
        capture_log(0);
        ASSERT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), 1);
        update_bv_v6_s(in.data.get());
        const ae_v6_s_meter_state& m = in.algo().meter;
        EXPECT_EQ(m.real_bv, c.want_real) << c.cwv;
        EXPECT_EQ(m.real_bv_x10, c.want_x10) << c.cwv;
        EXPECT_EQ(m.bv_x10, c.want_floor) << c.cwv;
        EXPECT_EQ(m.lv_x10, c.want_floor + 50) << c.cwv;
    }
    ae_v6_s_meter_state& m = in.algo().meter;
    const int32_t bvs[] = {1000, 2000, 3000, 4000, 5000, 6000};
    for (int32_t bv : bvs) {
        m.real_bv = bv;
        update_bv_tmp_sm_v6_s(in.data.get());
    }
    // First call filled all ten with 1000; then 2000..6000 pushed in front.
    EXPECT_EQ(m.bv_hist[0], 6000);
    EXPECT_EQ(m.bv_hist[5], 1000);
    EXPECT_EQ(m.bv_hist[9], 1000);
    EXPECT_EQ(m.bv_hist_cnt, 6);
    EXPECT_EQ(m.bv_sm, (6000 + 5000 + 4000 + 3000 + 2000) / 5);
    // get_bv: the table's top less the index's steps, at the luminance given.
    in.algo().pline.bv_max = 120;
    in.algo().pline.idx = 50;
    m.frac = 0;
    EXPECT_EQ(get_bv_v6_s(in.data.get(), 752), (120 - 2) * 100 - 50 * 100);
}

// Nits of the linear CWV, capped at 10,000 and kept while an EV offset is in force.
TEST(MeterV6s, Nits) {
    Instance in;
    init(in);
    Frame f;
    f.key(1);
    capture_log(0);
    ASSERT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), 1);
    ae_v6_s_meter_state& m = in.algo().meter;
    // 107.64 x 2^(BV / 1000 + (log2 4095 - log2 752) + 5 - 10), rounded: the CWV's own log cancels.
    struct Case { int32_t bv; uint32_t y; int32_t want; } cases[] = {
        {0, 4095, 18}, {0, 1000, 18}, {5000, 4095, 586}, {-5000, 4095, 1},
        {10000, 4095, 10000},  // 18,756 capped
        {-40000, 4095, 0},
    };
    for (const auto& c : cases) {
        m.nits = 0;
        in.algo().pline.bv = c.bv;
        f.word(AE_V6_S_CALC_LINEAR_CWV, c.y);
        update_nits_v6_s(in.data.get());
        EXPECT_EQ(m.nits, c.want) << c.bv << " " << c.y;
    }
    m.nits = 77;
    in.algo().evc.ev_comp = 50;
    std::string& log = capture_log(AE_LOG_INFO);
    update_nits_v6_s(in.data.get());
    EXPECT_EQ(m.nits, 77);
    EXPECT_EQ(log, "[update_nits_v6_s] skip nits calculate, nits:77, ev:50/0\n");
}

// The v6_s histogram measure: fewer than 64 bins are read as 64 bins of the width of 64 (so 32
// bins give positions half as far as their own width would), with the line.
TEST(MeterV6s, HistogramMeasure) {
    uint32_t h32[32] = {};
    h32[10] = 100;
    ae_hist_sts_req_v6_s req = {};
    req.mode = 0;
    req.type = 0;
    req.ratio = 500;
    std::string& log = capture_log(AE_LOG_INFO);
    cal_hist_sts_le_v6_s(&req, h32, 32, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(log, "[cal_hist_sts_le_v6_s] bins data out of range:32, modified to 64 bins\n");
    EXPECT_EQ(req.mean, 10 * 16 * 4);  // bin 10 at the width of 64 bins, x4
    EXPECT_EQ(req.pos, (10 * 1024 + 32) / 64 * 4);

    // Kind 0, side 0, share 500 with every pixel in one bin: that bin is the boundary and the mean.
    std::vector<uint32_t> h(1024, 0);
    h[200] = 5000;
    req = {};
    req.ratio = 500;
    capture_log(0);
    cal_hist_sts_le_v6_s(&req, h.data(), 1024, 5000);
    EXPECT_EQ(req.pos, 800);
    EXPECT_EQ(req.mean, 800);
    EXPECT_EQ(req.count, 2500);
}

// Finer gain: a small gain is carried by the ISP gain; beyond the ISP range by the sensor gain;
// nothing at the ISP limit; the real-ISO request switches it off; a gain below 1x whose exposure
// falls under one flicker step cannot move on the flicker grid and switches off.
TEST(MeterV6s, FinerGain) {
    struct Case {
        ae_ev_setting_v6_s in;
        int32_t gain;
        int32_t real_iso;
        uint32_t meter_mode, finer_exp;
        ae_ev_setting_v6_s want;
        int32_t want_gain;
    } cases[] = {
        {{10000, 2048, 1024, 0}, 1030, 0, 0, 0, {10000, 2048, 1030, 0}, 1030},
        {{10000, 2048, 16000, 0}, 1100, 0, 0, 0, {10000, 2200, 16000, 0}, 1100},
        {{10000, 2048, 16384, 0}, 1100, 0, 0, 0, {10000, 2048, 16384, 0}, 1100},
        {{10000, 2048, 1024, 0}, 1030, 200, 0, 0, {10000, 2048, 1024, 0}, 1024},
        // Both gains beyond their ranges: the exposure moves on the 50 Hz grid (one step short of the
        // candidate 73,242 us, as the gains are out of range) and the ISP gain carries the rest.
        {{50000, 8192, 12000, 0}, 1500, 0, 0, 1, {60000, 8192, 14648, 0}, 1500},
        // Under 1x with both gains at their floors the grid exposure is never shorter than the
        // candidate, so no gain can carry it: switched off. So it is in meter mode 1.
        {{30000, 1024, 1024, 0}, 922, 0, 0, 1, {30000, 1024, 1024, 0}, 1024},
        {{50000, 8192, 12000, 0}, 1500, 0, 1, 1, {50000, 8192, 12000, 0}, 1024},
        // Exposure at most one flicker step: the candidate exposure is taken as it is.
        {{8000, 1024, 1024, 0}, 922, 0, 0, 1, {7203, 1024, 1024, 0}, 922},
    };
    for (const auto& c : cases) {
        Instance in;
        init(in);
        ae_v6_s_algo& a = in.algo();
        a.device.min_gain = 1024;
        a.device.max_gain = 8192;
        a.flow.real_iso = c.real_iso;
        a.flow.meter_mode = static_cast<int32_t>(c.meter_mode);
        a.flow.finer_gain_exp = static_cast<int32_t>(c.finer_exp);
        a.flow.flicker_mode = 1;  // 50 Hz: steps of 10,000 us
        a.meter.frac = 7;
        ae_ev_setting_v6_s s = c.in;
        int32_t out = 0;
        capture_log(0);
        get_ev_finer_grad_v6_s(in.data.get(), &s, &out, c.gain);
        EXPECT_EQ(s.exp, c.want.exp) << c.gain << " " << c.in.isp_gain;
        EXPECT_EQ(s.afe_gain, c.want.afe_gain) << c.gain << " " << c.in.isp_gain;
        EXPECT_EQ(s.isp_gain, c.want.isp_gain) << c.gain << " " << c.in.isp_gain;
        EXPECT_EQ(out, c.want_gain) << c.gain;
        EXPECT_EQ(a.meter.fgain_off, c.want_gain == 1024 ? 1 : 0) << c.gain;
        EXPECT_EQ(a.meter.frac, c.want_gain == 1024 ? 0 : 7) << c.gain;
        EXPECT_EQ(a.meter.isp_gain_out, s.isp_gain);
    }
    // Target modes 7 and 8 leave the setting alone unless the tuning lets the finer gain in.
    Instance in;
    init(in);
    in.algo().flow.target_mode = 7;
    ae_ev_setting_v6_s s = {10000, 2048, 1024, 0};
    int32_t out = 55;
    get_ev_finer_grad_v6_s(in.data.get(), &s, &out, 1030);
    EXPECT_EQ(s.isp_gain, 1024u);
    EXPECT_EQ(out, 55);
    in.nvram->hdr.finer_gain_hdr_en = 1;
    get_ev_finer_grad_v6_s(in.data.get(), &s, &out, 1030);
    EXPECT_EQ(s.isp_gain, 1030u);
}

// The convergence threshold: base from the neighbouring luminance steps (two away at finer base
// 1), the tuning's stable and unstable additions, soft stability, the zero override and the
// de-flicker case; the test's reasons by meter mode; a bound counts as converged.
TEST(MeterV6s, ConvergenceThreshold) {
    Instance in;
    init(in);
    ae_v6_s_algo& a = in.algo();
    config::ae_group_Param& t = *in.nvram;
    t.flow.stable_in = 5;
    t.flow.stable_out = 10;
    a.pline.finer_base = 10;
    a.pline.finer_step = 10;
    // Base at luminance 500 with finer base 10: one step either side is under 3 EV x1000, so the
    // finer step (10) is the base.
    capture_log(0);
    a.flow.ae_stable = 0;
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 500, 500), 10 + 10 * 5);
    EXPECT_EQ(a.meter.soft_thd, 65535);
    a.flow.ae_stable = 1;
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 500, 500), 10 + 10 * 10);
    // Finer base 1 with the finer gain on: two luminance steps away, no finer-step floor.
    a.pline.finer_base = 1;
    a.pline.finer_step = 100;
    a.meter.fgain_off = 0;
    t.flow.stable_out = 0;
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 10, 10), 322);  // log2(10) - log2(8) beats log2(12) - log2(10)
    a.pline.finer_base = 2;
    a.pline.finer_step = 50;
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 10, 10), 152);  // one step: log2(10) - log2(9)
    // Soft stability from tuning; the zero override.
    t.flowft.soft_en = 1;
    t.flowft.soft_in = 2;
    a.meter.soft_stable = 0;
    get_converge_thd_v6_s(in.data.get(), 500, 500);
    EXPECT_EQ(a.meter.soft_thd, 50 + 50 * 2);
    t.face.zero_thd = 1;
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 500, 500), 0);
    EXPECT_EQ(a.meter.soft_thd, 0);
    t.face.zero_thd = 0;
    // The de-flicker case under the case switch.
    t.flow.case_en = 1;
    t.meter.deflk_en_a = 1;
    t.meter.deflk_en_b = 1;
    t.meter.deflk_out = 4;
    a.meter.in.flicker = 1;
    std::string& log = capture_log(AE_LOG_INFO);
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 500, 500), 50 + 50 * 4);
    EXPECT_NE(log.find("[get_converge_thd_v6_s] de-flicker case, stable: 1, stable_thd: 250 \n"), std::string::npos);
}

// The test by meter mode, and the gate: at a table end the flow counts as converged whatever the
// distance.
TEST(MeterV6s, ConvergenceTestAndGate) {
    Instance in;
    init(in);
    ae_v6_s_algo& a = in.algo();
    config::ae_group_Param& t = *in.nvram;
    t.flow.stable_in = 100;  // 100 finer steps of 1: 0.1 EV
    a.pline.finer_base = 100;
    a.pline.finer_step = 1;
    a.flow.ae_stable = 0;
    struct Case { int32_t meter_mode; int32_t y, target; int32_t want, reason; } cases[] = {
        {0, 1000, 1050, 1, 2},  // 0.07 EV
        {0, 1000, 1200, 0, 0},  // 0.26 EV
        {1, 1000, 1050, 1, 9},
        {1, 1000, 1200, 0, 0},
    };
    for (const auto& c : cases) {
        a.flow.meter_mode = c.meter_mode;
        capture_log(0);
        EXPECT_EQ(is_converged_v6_s(in.data.get(), c.y, c.target), c.want) << c.target;
        EXPECT_EQ(a.meter.conv_reason, c.reason) << c.target;
    }
    // Gate: inside the table, not converged clears the stable words.
    a.pline.idx_f = 500;
    a.pline.out_idx_f = 500;
    a.flow.ae_stable = 1;
    t.flow.stable_out = 100;
    EXPECT_EQ(check_converge_or_bound_v6_s(in.data.get(), 1000, 2000), 0);
    EXPECT_EQ(a.flow.ae_stable, 0);
    // At the table's bright end.
    a.pline.idx_f = a.pline.idx_f_min;
    EXPECT_EQ(check_converge_or_bound_v6_s(in.data.get(), 1000, 2000), 1);
    EXPECT_EQ(a.flow.ae_stable, 1);
    EXPECT_EQ(a.meter.conv_idx, 2000);
    EXPECT_EQ(a.meter.conv_diff, 1000);
}

// The face case with the finer step and the tuning's fixed threshold and multipliers at the int32
// ends: the fixed base and the multiplier's share are each 2^62, their sum passes 64 bits and is
// held, and the threshold is held at the int32 top.
TEST(MeterV6s, FaceThresholdWordsAtTheEnds) {
    struct Case { int32_t step, fix, mult, stable; int32_t want; } cases[] = {
        {10, 4, 3, 0, 10 * 4 + 10 * 3},
        {INT32_MIN, INT32_MIN, INT32_MIN, 0, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN, 1, INT32_MAX},
        {INT32_MIN, INT32_MAX, INT32_MAX, 0, INT32_MIN},
    };
    for (const auto& c : cases) {
        Instance in;
        init(in);
        ae_v6_s_algo& a = in.algo();
        config::ae_group_Param& t = *in.nvram;
        t.flow.case_en = 1;
        t.flow.face_en = 1;
        t.face.fd_fix_thd_en = 1;
        t.face.fd_fix_thd = c.fix;
        t.face.fd_in = c.mult;
        t.face.fd_stable_cnt_max = 2;
        a.face.face_size = 5;
        a.meter.in.face_min = 1;
        a.meter.in.face_max = 10;
        a.pline.finer_base = 10;
        a.pline.finer_step = c.step;
        a.flow.ae_stable = c.stable;
        ASSERT_EQ(get_roi_meter_mode_v6_s(in.data.get()), AE_V6_S_ROI_FACE);
        capture_log(AE_LOG_INFO);
        EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 505, 500), c.want) << c.step << " " << c.fix << " " << c.stable;
    }
}

// The face case of the threshold: in threshold while the counter runs, out threshold past its
// limit, the counter restarted when the in threshold no longer holds at the limit.
TEST(MeterV6s, FaceThreshold) {
    Instance in;
    init(in);
    ae_v6_s_algo& a = in.algo();
    config::ae_group_Param& t = *in.nvram;
    t.flow.case_en = 1;
    t.flow.face_en = 1;
    t.face.fd_in = 3;
    t.face.fd_out_le = 7;
    t.face.fd_out_gt = 9;
    t.face.fd_stable_cnt_max = 2;
    a.face.face_size = 5;
    a.meter.in.face_min = 1;
    a.meter.in.face_max = 10;
    a.face.fd_state = 2;
    a.pline.finer_base = 10;
    a.pline.finer_step = 10;
    a.flow.ae_stable = 1;
    ASSERT_EQ(get_roi_meter_mode_v6_s(in.data.get()), AE_V6_S_ROI_FACE);
    // Counter 0, 1, 2 (in threshold), then past the limit the out threshold (target above: word 8).
    const int32_t want[] = {10 + 30, 10 + 30, 10 + 30, 10 + 70, 10 + 70};
    for (int k = 0; k < 5; ++k) {
        a.meter.in.face_frame = k + 1;
        capture_log(0);
        EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 505, 500), want[k]) << k;
    }
    EXPECT_EQ(a.meter.face_stable_cnt, 5);
    // Target below the luminance: word 9.
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 480, 500), 10 + 90);
    // At the limit with the target beyond the in threshold the counter restarts.
    a.meter.face_stable_cnt = 2;
    std::string& log = capture_log(AE_LOG_INFO);
    EXPECT_EQ(get_converge_thd_v6_s(in.data.get(), 1000, 500), 10 + 30);
    EXPECT_NE(log.find("[get_converge_thd_v6_s] NotRealStable, FaceStableCnt:2\n"), std::string::npos);
    // Not stable: counter 0.
    a.flow.ae_stable = 0;
    get_converge_thd_v6_s(in.data.get(), 520, 500);
    EXPECT_EQ(a.meter.face_stable_cnt, 0);
}

// Next-table indices: moved by the BV maximum's change, to 0 below the table, held to the ranges.
TEST(MeterV6s, NextTableIndices) {
    Instance in;
    init(in);
    in.algo().pline.finer_base = 10;
    ae_ev_setting_v6_s table[200] = {};
    table[70] = {1000, 1024, 4096, 0};
    struct Case { int32_t old_max, new_max, idx, idx_f; int32_t want, want_f; } cases[] = {
        {100, 120, 50, 500, 70, 700},
        {100, 40, 50, 500, 10, 100},    // below the table's start: 0, then the minima
        {100, 200, 50, 500, 100, 1000}, // held to the maxima
        {100, 100, 5, 50, 10, 100},     // held to the minima
    };
    for (const auto& c : cases) {
        int32_t i = -1, f = -1;
        capture_log(0);
        EXPECT_EQ(trans_next_pline_idx_v6_s(in.data.get(), table, c.old_max, c.new_max, 100, 10, 1000, 100, c.idx,
                                            c.idx_f, &i, &f),
                  1);
        EXPECT_EQ(i, c.want) << c.new_max;
        EXPECT_EQ(f, c.want_f) << c.new_max;
    }
    int32_t i = -1, f = -1;
    std::string& log = capture_log(AE_LOG_INFO);
    EXPECT_EQ(trans_next_pline_idx_v6_s(in.data.get(), nullptr, 0, 0, 100, 0, 1000, 0, 1, 1, &i, &f), 0);
    EXPECT_EQ(log, "[trans_next_pline_idx_v6_s] No preview table\n");
    EXPECT_EQ(i, -1);
}

// The test scene: grid, planes, histograms, block means (sorted copies included) and averages.
TEST(MeterV6s, TestScene) {
    Frame f;
    EXPECT_EQ(f.generated, 1);
    const ae_v6_s_grid g = v6_s_raw_grid(f.raw.data());
    EXPECT_EQ(g.cols, 120u);
    EXPECT_EQ(g.rows, 90u);
    EXPECT_EQ(v6_s_load_u16(f.raw.data(), v6_s_plane_at(AE_V6_S_RAW_PLANE_G, g, 89, 119)), 480u);
    EXPECT_EQ(v6_s_load_u16(f.raw.data(), v6_s_plane_at(AE_V6_S_RAW_PLANE_SE_Y, g, 0, 0)), 30u);
    EXPECT_EQ(v6_s_load_u32(f.raw.data(), AE_V6_S_RAW_HIST_Y + 4 * 120), 10800u);
    EXPECT_EQ(v6_s_load_u32(f.raw.data(), AE_V6_S_RAW_HIST_CEN_Y + 4 * 120), 4320u);
    EXPECT_EQ(v6_s_load_u32(f.raw.data(), AE_V6_S_RAW_HIST_SE_Y + 4 * 7), 10800u);
    for (size_t at : {AE_V6_S_BLOCK_5X5, AE_V6_S_BLOCK_15X15 + 4 * 224, AE_V6_S_BLOCK_SORTED + 4 * 100}) {
        EXPECT_EQ(v6_s_load_u32(f.block.data(), at), 480u) << at;
    }
    EXPECT_EQ(v6_s_load_u32(f.block.data(), AE_V6_S_BLOCK_15X15_SE), 30u);
    EXPECT_EQ(v6_s_load_u32(f.calc.data(), AE_V6_S_CALC_AVG_Y), 480u);
    EXPECT_EQ(v6_s_load_u32(f.calc.data(), AE_V6_S_CALC_CWV), 480u);

    ae_main_in_v6_s none = {};
    std::string& log = capture_log(0);
    EXPECT_EQ(gen_stat_block(nullptr, &none), 0);
    EXPECT_EQ(log.rfind("[gen_stat_block] error, invalid para", 0), 0u);
}

}  // namespace ae_meter_v6_s_test
