// The v7_s smoothing step on a v7_0 instance with the built-in smoothing tuning: stable, one-shot,
// extreme over, over and the control-point normal case, and what it leaves for the tone curve.
#include <gtest/gtest.h>

#include <string>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_smooth_v7_s.h"
#include "smooth_frame.h"

namespace ae_smooth_v7_s_test {

namespace {

int32_t L(uint32_t v) { return ae_log2_at(ae_log2_table, v); }

constexpr uint32_t kCwr = 500;
constexpr int32_t kStart = 5000;

struct SmoothS {
    MeterInstance m;
    SmoothS() {
        ae_smooth_default_tuning(m.t().smooth);
        s().common.evc.cur.ev_idx = kStart;
    }
    ae_v7_0_state& s() { return m.s(); }
    ae_smooth_work& w() { return m.s().smooth.work; }
    ae_smooth_Param& t() { return m.t().smooth; }
    ae_smooth_out_v7_s& out() { return m.s().smooth.v7_s; }
    int32_t& ev() { return m.s().common.evc.cur.ev_idx; }
    void run(uint32_t cwv, uint32_t cwr, int32_t n) { get_ae_smooth_v7_s(m.d, &cwv, &cwr, n); }
};

// A frame histogram of 1,000 pixels, half of them in the top bin.
struct HalfClipped {
    StatBuffer buf{16, 16};
    HalfClipped() {
        uint8_t* hist = buf.hist() + 4 * AE_HIST_BINS * 4;  // the luminance histogram
        StatBuffer::put(hist + 4 * 1023, 500);
        StatBuffer::put(hist, 500);
        StatBuffer::put(buf.hist() + AE_HIST_COUNTS + 4 * 4, 1000);
    }
};

}  // namespace

// One frame per row, 200 of exposure in flight (n = 1) unless a row says otherwise. The over rows
// light the over-exposure probability (500 light pixels of 1,000 over a 10 % threshold) with a
// non-linear ratio threshold that would block it on v7_0 and compensation ramps over the ratios
// that would scale it there; CWV equal to the over threshold is not over (strict).
TEST(SmoothV7s, CaseTable) {
    HalfClipped clipped;
    constexpr uint32_t kOverThd = 3000;
    struct Case {
        const char* name;
        uint32_t cwv;
        int32_t start;
        int32_t in_flight;
        int32_t small_range;
        bool one_shot;
        int32_t want_case;
        int32_t want_step;  // the frame's step, before the table bound
        int32_t want_ev;
    };
    const int32_t d_clip = L(3900) - L(kCwr);
    const int32_t d_thd = L(kOverThd) - L(kCwr);
    const int32_t d_over = L(kOverThd + 1) - L(kCwr);
    const int32_t d_pos = L(1000) - L(kCwr);
    const int32_t d_neg = L(250) - L(kCwr);
    const Case cases[] = {
        {"one shot", 1000, kStart, 200, 0, true, 0, d_pos, kStart + d_pos},
        {"one shot within the table", 1000, 19500, 200, 0, true, 0, d_pos, 20000},
        {"extreme over", 3900, 20000, 200, 0, false, AE_SMOOTH_CASE_EXTREME_OVER, (d_clip - 200) * 40 / 100, 20000},
        {"extreme over held by an opposite cycle", 3900, 20000, -500, 0, false, AE_SMOOTH_CASE_EXTREME_OVER, 0, 20000},
        {"over", kOverThd + 1, kStart, 200, 0, false, AE_SMOOTH_CASE_OVER, (d_over - 200) / 2,
         kStart + (d_over - 200) / 2},
        {"over, small range clears the cycle", kOverThd + 1, kStart, 200, 1, false, AE_SMOOTH_CASE_OVER, d_over / 2,
         kStart + d_over / 2},
        {"CWV at the over threshold is normal", kOverThd, kStart, 200, 0, false, AE_SMOOTH_CASE_NORMAL,
         80 * 70 * (d_thd - 200) / 10000, kStart + 80 * 70 * (d_thd - 200) / 10000},
        {"normal, brighter than the target", 1000, kStart, 200, 0, false, AE_SMOOTH_CASE_NORMAL,
         80 * 70 * (d_pos - 200) / 10000, kStart + 80 * 70 * (d_pos - 200) / 10000},
        {"normal, darker than the target", 250, kStart, -200, 0, false, AE_SMOOTH_CASE_NORMAL,
         80 * 20 * (d_neg + 200) / 10000, kStart + 80 * 20 * (d_neg + 200) / 10000},
        {"normal, small range halves the cycle", 250, kStart, -200, 1, false, AE_SMOOTH_CASE_NORMAL,
         80 * 20 * (d_neg + 100) / 10000, kStart + 80 * 20 * (d_neg + 100) / 10000},
    };
    for (const Case& c : cases) {
        SmoothS f;
        ae_smooth_Param& t = f.t();
        t.eo_ratio = 40;
        t.cycle_hold = 10;
        t.oe_bin_pct = 10;
        t.oe_prb_lp_th = 10;
        t.oe_cwv_thd = kOverThd;
        t.oe_rto_thd = 1000;
        ae_smooth_constant_ramp(t.over_cwv_ramp, 10);
        ae_smooth_constant_ramp(t.over_avg_ramp, 10);
        t.normal_bv_th_enable = 1;
        t.normal_points = 1;
        t.normal_ratio_pos[0] = 70;
        t.normal_ratio_neg[0] = 20;
        ae_smooth_constant_ramp(t.normal_raw_ramp, 80);
        f.s().stat_links.main.hist = clipped.buf.hist();
        f.s().smooth.one_shot = c.one_shot ? 1 : 0;
        f.ev() = c.start;
        f.w().hist[0] = c.in_flight;
        f.w().small_range = c.small_range;
        capture_log(0);
        f.run(c.cwv, kCwr, 1);
        EXPECT_EQ(f.w().case_code, c.want_case) << c.name;
        EXPECT_EQ(f.out().neg_step, -c.want_step) << c.name;
        EXPECT_EQ(f.ev(), c.want_ev) << c.name;
        EXPECT_EQ(f.w().hist[0], c.want_ev - c.start) << c.name;
        EXPECT_EQ(f.w().hist[1], c.in_flight) << c.name;
        EXPECT_EQ(f.out().converged, 0) << c.name;
        EXPECT_EQ(f.out().target_diff, L(c.cwv) - L(kCwr)) << c.name;
        EXPECT_EQ(f.out().prev_ev_sum, -f.w().cycle_sum) << c.name;
        if (!c.one_shot) {
            EXPECT_EQ(f.w().small_range, 0) << c.name;
        }
        const bool over = c.want_case == AE_SMOOTH_CASE_OVER;
        EXPECT_EQ(f.w().prob_over, over ? 49 : c.cwv == 3900 ? 49 : 0) << c.name;  // 500 x 100 / 1001
    }
}

// A converged frame is stable: no step, the three newest deltas cleared before the shift, the
// index held where it is; the cycle sum still reaches the tone curve negated.
TEST(SmoothV7s, ConvergedFrameIsStable) {
    SmoothS f;
    for (int i = 0; i < 5; ++i) f.w().hist[i] = 100 * (i + 1);
    std::string& log = capture_log(0x100);
    f.run(kCwr, kCwr, 3);
    EXPECT_EQ(f.w().case_code, AE_SMOOTH_CASE_STABLE);
    EXPECT_EQ(f.out().converged, 1);
    EXPECT_EQ(f.ev(), kStart);
    const int32_t want_hist[5] = {0, 0, 0, 0, 400};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.w().hist[i], want_hist[i]) << i;
    EXPECT_EQ(f.out().neg_step, 0);
    EXPECT_EQ(f.out().prev_ev_sum, -600);
    EXPECT_NE(log.find("[get_ae_smooth_v7_s] AE stable \n"), std::string::npos) << log;
    EXPECT_NE(log.find("[get_ae_smooth_v7_s]isConverged:1,cwv:500,cwr:500,smooth_ev_idx:0,ev_idx:5000,prev_ev_sum:-600,"
                       "oneshot:0,stable:"),
              std::string::npos)
        << log;
}

// n outside 0..3 says so whatever the log mask and keeps the previous cycle sum.
TEST(SmoothV7s, PendingCountFourKeepsTheSum) {
    SmoothS f;
    f.w().cycle_sum = 123;
    f.w().hist[0] = 55;
    std::string& log = capture_log(0);
    f.run(1000, kCwr, 4);
    EXPECT_EQ(f.w().cycle_sum, 123);
    EXPECT_EQ(f.out().prev_ev_sum, -123);
    EXPECT_EQ(f.out().diff_cc, L(1000) - L(kCwr) - 123);
    EXPECT_EQ(log, "[get_ae_smooth_v7_s] dbgsmooth NCycle error, n:4\n");
}

}  // namespace ae_smooth_v7_s_test
