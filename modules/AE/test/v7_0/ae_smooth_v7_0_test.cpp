// The v7_0 smoothing adapter on a v7_0 instance with the built-in smoothing tuning (every case
// takes half of what is left, the pending exposure in full; no temporal smoothing) unless a case
// changes it: what it gathers from the state and writes back. The cases themselves are the cores'
// (ae_smooth_frame_test.cpp).
#include <gtest/gtest.h>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_smooth_v7_0.h"

namespace ae_smooth_test {

namespace {

int32_t L(uint32_t v) { return ae_log2_at(ae_log2_table, v); }

struct Smooth {
    MeterInstance m;
    Smooth() {
        ae_smooth_default_tuning(m.t().smooth);
        s().common.evc.cur.ev_idx = 5000;
        s().metering.stat.avg_y = 500;  // a frame with an average: the non-linear ratios are 100
    }
    ae_v7_0_state& s() { return m.s(); }
    ae_smooth_work& w() { return m.s().smooth.work; }
    ae_smooth_Param& t() { return m.t().smooth; }
    int32_t& ev() { return m.s().common.evc.cur.ev_idx; }
    // One frame; returns how far the EV index moved.
    int32_t run(uint32_t cwv, uint32_t cwr, int32_t n = 0) {
        const int32_t before = ev();
        get_ae_smooth_idx_v7_0(m.d, &cwv, &cwr, n);
        return ev() - before;
    }
    // Faces stay out of the smoothing, while a face target far from the face luminance keeps the
    // convergence test from calling a raw delta of 0 converged.
    void unconverged_at_zero() {
        m.t().flow.face_en = 1;
        m.t().flow.case_en = 1;
        m.t().face.fd_stb_purcwr = 1;
        ae_v7_0_face_link& f = s().nb.target.face;
        f.present = 1;
        f.y = 2000;
        f.target_y = 200;
    }
};

// Cycle-corrected delta of a frame: raw less the applied deltas still in flight.
constexpr uint32_t kCwr = 500;

}  // namespace

// A raw delta of 0 leaves the index where it is, in every case but AF lock, whose step follows the
// cycle-corrected delta (here the 200 still in flight the other way).
TEST(Smooth, RawZeroKeepsTheIndexButAfLockFollowsTheCycle) {
    struct Case {
        int32_t af_lock_en;
        int32_t want;
    } cases[] = {{0, 0}, {1, 30}};
    for (const Case& c : cases) {
        Smooth f;
        f.unconverged_at_zero();
        f.t().af_lock_en = c.af_lock_en;
        f.t().af_lock_ae_st = 30;
        f.s().common.vsync.af_evd = 500;
        f.w().hist[0] = -200;
        capture_log(0);
        EXPECT_EQ(f.run(kCwr, kCwr, 1), c.want) << c.af_lock_en;
        EXPECT_EQ(f.w().raw, 0);
        EXPECT_EQ(f.w().cc, 200);
        EXPECT_EQ(f.w().case_code, c.af_lock_en ? AE_SMOOTH_CASE_AF_LOCK : AE_SMOOTH_CASE_SMALL_RANGE);
    }
}

// The limits of a normal-case step (cwv above the target by about 0.58 EV, 300 of it in flight):
// a step past the raw delta becomes the cycle-corrected delta; a step of 0 moves by one toward the
// cycle-corrected delta, which is then 0 when that points away from the target; a step against
// the sign of CWV - CWR never survives.
TEST(Smooth, LimitsKeepTheStepBetweenZeroAndTheRawDelta) {
    const uint32_t cwv = 750;
    const int32_t raw = L(cwv) - L(kCwr);
    struct Case {
        const char* name;
        int32_t ratio;
        int32_t in_flight;
        int32_t want;
    } cases[] = {
        {"half", 50, 300, (raw - 300) / 2},
        {"past raw", 300, 300, raw - 300},
        {"zero, one toward the target", 0, 300, 1},
        {"zero, cycle past the target", 0, raw + 100, 0},
        {"against the target", -50, 300, 0},
    };
    for (const Case& c : cases) {
        Smooth f;
        f.t().normal_fix_pos = c.ratio;
        f.w().hist[0] = c.in_flight;
        capture_log(0);
        EXPECT_EQ(f.run(cwv, kCwr, 1), c.want) << c.name;
        EXPECT_EQ(f.w().raw, raw);
        EXPECT_EQ(f.w().case_code, AE_SMOOTH_CASE_NORMAL) << c.name;
    }
}

// A converged frame is stable: it clears the three newest history values (the fifth survives the
// shift), so the next frame's cycle sum and plain temporal smoothing start from 0.
TEST(Smooth, ConvergedFrameClearsTheNewestHistory) {
    Smooth f;
    f.t().tw_plain = 5;
    for (int i = 0; i < 5; ++i) f.w().hist[i] = 100 * (i + 1);
    capture_log(0);
    EXPECT_EQ(f.run(kCwr, kCwr, 3), 0);
    EXPECT_EQ(f.w().case_code, AE_SMOOTH_CASE_STABLE);
    const int32_t want_hist[5] = {0, 0, 0, 0, 400};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.w().hist[i], want_hist[i]) << i;
    const uint32_t cwv = 1000;
    EXPECT_EQ(f.run(cwv, kCwr, 3), (L(cwv) - L(kCwr)) / 2);
    EXPECT_EQ(f.w().cycle_sum, 0);
}

// The cycle sum counts the n newest applied deltas; with n = 2 and the raw delta all in flight
// nothing is left to move.
TEST(Smooth, CycleTwoTakesTheTwoNewestDeltas) {
    Smooth f;
    const uint32_t cwv = 1000;
    const int32_t raw = L(cwv) - L(kCwr);
    f.w().hist[0] = raw - 400;
    f.w().hist[1] = 400;
    f.w().hist[2] = 777;
    capture_log(0);
    EXPECT_EQ(f.run(cwv, kCwr, 2), 0);
    EXPECT_EQ(f.w().cycle_sum, raw);
    EXPECT_EQ(f.w().cc, 0);
}

// n outside 0..3 says so whatever the log mask and keeps the previous cycle sum.
TEST(Smooth, PendingCountOutsideTheCycleKeepsTheSum) {
    for (int32_t n : {-1, 4}) {
        Smooth f;
        f.w().cycle_sum = 123;
        f.w().hist[0] = 55;
        std::string& log = capture_log(0);
        f.run(1000, kCwr, n);
        EXPECT_EQ(f.w().cycle_sum, 123) << n;
        EXPECT_EQ(log, "[get_ae_smooth_idx_v7_0] dbgsmooth NCycle error, n:" + std::to_string(n) + "\n");
    }
}

// The host's speed scales the finished step: 5 and 0 leave it, 10 doubles it, -10 divides it by 3,
// and values beyond +-10 act as +-10. Every speed but 0 logs the change.
TEST(Smooth, CustomerSpeedScalesTheStep) {
    const uint32_t cwv = 1500;
    const int32_t base = (L(cwv) - L(kCwr)) / 2;
    struct Case {
        int32_t speed;
        int32_t want;
    } cases[] = {{0, base}, {5, base}, {10, 2 * base}, {11, 2 * base}, {-10, base * 10 / 30}, {-40, base * 10 / 30}};
    for (const Case& c : cases) {
        Smooth f;
        f.s().ctrl.converge_speed = c.speed;
        std::string& log = capture_log(0x100);
        EXPECT_EQ(f.run(cwv, kCwr), c.want) << c.speed;
        const std::string line =
            "[get_ae_smooth_idx_v7_0] cust_deltaidx ori:" + std::to_string(base) + ", after:" + std::to_string(c.want) + "\n";
        EXPECT_EQ(log.find(line) != std::string::npos, c.speed != 0) << c.speed;
    }
}

// At a table bound the EV index stops there while the reference index is the normal index: the
// target index, or with the meter switch the index of the normal CWR.
TEST(Smooth, ReferenceIsTheNormalIndexAtATableBound) {
    const uint32_t cwv = 2000;
    const int32_t raw = L(cwv) - L(kCwr);
    struct Case {
        int32_t start;
        int32_t nor_idx_en;
        int32_t want_ev, want_ref, want_normal;
    } cases[] = {
        {19500, 0, 20000, 19500 + raw, 19500 + raw},
        {19500, 1, 20000, 19500 + L(cwv) - L(1000), 19500 + L(cwv) - L(1000)},
        {10000, 0, 10000 + raw / 2, 10000 + raw / 2, 10000 + raw},
    };
    for (const Case& c : cases) {
        Smooth f;
        f.ev() = c.start;
        f.m.t().meter.nor_idx_en = c.nor_idx_en;
        f.s().meter.frame.nor_cwr = 1000;
        capture_log(0);
        f.run(cwv, kCwr);
        EXPECT_EQ(f.ev(), c.want_ev) << c.start;
        EXPECT_EQ(f.s().common.evc.real.ev_idx, c.want_ref) << c.start;
        EXPECT_EQ(f.s().common.evc.normal.ev_idx, c.want_normal) << c.start;
    }
}

// With the over-exposure probability up, the over case runs inside the table; at the upper bound
// with CWV at or above 95 % of 4095 the extreme-over case takes the frame whatever else holds.
TEST(Smooth, ExtremeOverAtTheUpperBound) {
    StatBuffer buf(16, 16);
    uint8_t* hist = buf.hist() + 4 * AE_HIST_BINS * 4;  // the luminance histogram
    StatBuffer::put(hist + 4 * 1023, 500);
    StatBuffer::put(hist, 500);
    StatBuffer::put(buf.hist() + AE_HIST_COUNTS + 4 * 4, 1000);
    struct Case {
        int32_t ev;
        int32_t want_case;
    } cases[] = {{19000, AE_SMOOTH_CASE_OVER}, {20000, AE_SMOOTH_CASE_EXTREME_OVER}};
    for (const Case& c : cases) {
        Smooth f;
        f.s().stat_links.main.hist = buf.hist();
        f.t().oe_bin_pct = 10;
        f.t().oe_prb_lp_th = 10;
        f.ev() = c.ev;
        capture_log(0);
        f.run(3900, kCwr);
        EXPECT_EQ(f.w().prob_over, 49) << c.ev;  // 500 x 100 / 1001
        EXPECT_EQ(f.w().case_code, c.want_case) << c.ev;
    }
}

// The uncalled limitor store: the override wins when set; the requested value is kept either way.
TEST(Smooth, LimitorStore) {
    Smooth f;
    std::string& log = capture_log(0x100);
    set_limitor_enable_v7_0(f.m.d, 7);
    EXPECT_EQ(f.w().limitor, 7);
    f.w().limitor_override = 3;
    set_limitor_enable_v7_0(f.m.d, 9);
    EXPECT_EQ(f.w().limitor, 3);
    EXPECT_EQ(f.w().limitor_req, 9);
    EXPECT_EQ(log, "[set_limitor_enable_v7_0] AE limitor last:7, lastori:7\n"
                   "[set_limitor_enable_v7_0] AE limitor last:9, lastori:3\n");
}

}  // namespace ae_smooth_test
