// The v6_s smoothing step on a v6_s instance: the shared control law in eighths of a fine step,
// the one-step rounding, the extreme-over test at the fine index bound, the EV fraction, the AE
// limitor and the HDR steps. The instance has the built-in loop tuning (half of what is left per
// frame) and a fine EV base of 10 (one fine step is 1/100 stop).
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_smooth_v6_s.h"
#include "ae_v6_s_fixture.h"

namespace ae_smooth_v6_s_test {

namespace {

constexpr int32_t kBase = 10;  // fine EV base: thousandths of a stop per fine step
constexpr int32_t kStart = 5000;

int32_t L(uint32_t v) { return ae_log2_at(ae_log2_table, v); }

struct Smooth6 {
    ae_v6_s_test::Instance in;
    ae_v6_s_test::Frame stat;  // the test scene's statistics: the frame has an average
    Smooth6() {
        EXPECT_EQ(in.init_full(), 1);
        ae_v6_s_res& r = in.state()->res;
        r.stat_raw = stat.raw.data();
        r.stat_block = stat.block.data();
        r.stat_calc = stat.calc.data();
        ae_smooth_default_tuning(in.nvram->smooth);
        ae_v6_s_pline_state& p = a().pline;
        p.finer_base = 10;
        p.finer_step = kBase;
        p.idx_f = kStart;
        EXPECT_EQ(a().smooth.frac_gain, 1024);  // the full init's gain: 1x
    }
    ae_v6_s_algo& a() { return in.algo(); }
    ae_smooth_work& w() { return a().smooth.work; }
    ae_smooth_Param& t() { return in.nvram->smooth; }
    int32_t& idx_f() { return a().pline.idx_f; }
    // One frame; returns how far the fine index moved.
    int32_t run(uint32_t cwv, uint32_t cwr, int32_t n = 0) {
        const int32_t before = idx_f();
        get_ae_smooth_idx_v6_s(in.data.get(), &cwv, &cwr, n);
        return idx_f() - before;
    }
};

// A CWV and CWR pair whose v6_s EV difference L[CWR] - L[CWV] is exactly d.
struct Pair {
    uint32_t cwv;
    uint32_t cwr;
};
Pair pair_with_diff(int32_t d) {
    for (uint32_t cwv = 300; cwv < 3000; ++cwv) {
        for (uint32_t cwr = 1; cwr < 4095; ++cwr) {
            if (L(cwr) - L(cwv) == d) return {cwv, cwr};
        }
    }
    ADD_FAILURE() << "no pair for " << d;
    return {0, 0};
}

}  // namespace

// A case step below one fine step still moves by one fine step (8 eighths), by its sign: a normal
// case with a per-frame ratio of 1 % turns raw deltas of 304 and -200 eighths into 3 and -2.
TEST(SmoothV6s, CaseStepBelowOneFineStepMovesOneStep) {
    struct Case {
        int32_t ev_diff;
        int32_t raw;
        int32_t moved;
    } cases[] = {{380, 304, 1}, {-250, -200, -1}};
    for (const Case& c : cases) {
        Smooth6 f;
        f.t().normal_fix_pos = 1;
        f.t().normal_fix_neg = 1;
        const Pair p = pair_with_diff(c.ev_diff);
        capture_log(0x100);
        EXPECT_EQ(f.run(p.cwv, p.cwr), c.moved) << c.ev_diff;
        EXPECT_EQ(f.w().raw, c.raw);
        EXPECT_EQ(f.w().case_code, AE_SMOOTH_CASE_NORMAL);
        EXPECT_EQ(f.w().hist[0], 8 * c.moved);
        EXPECT_NE(captured_log().find("[get_ae_smooth_idx_v6_s] dbgsmooth DeltaIndex_org:" +
                                      std::to_string(8 * c.moved) + "\n"),
                  std::string::npos);
    }
}

// The extreme-over case needs the fine index at its upper bound: one step below it, a fully
// over-exposed frame takes the over-exposure cases' path like any other.
TEST(SmoothV6s, ExtremeOverNeedsTheIndexAtItsMaximum) {
    struct Case {
        int32_t below_max;
        int32_t prob;
    } cases[] = {{0, AE_SMOOTH_PROB_EXTREME}, {1, 0}};
    for (const Case& c : cases) {
        Smooth6 f;
        f.idx_f() = f.a().pline.idx_f_max - c.below_max;
        capture_log(0x100);
        f.run(4095, 500);
        EXPECT_EQ(f.w().prob_eo, c.prob) << c.below_max;
        EXPECT_EQ(f.w().case_code, c.prob ? AE_SMOOTH_CASE_EXTREME_OVER : AE_SMOOTH_CASE_NORMAL);
        const std::string line = "[get_extreme_overexp_prob] dbgsmooth ExtremeOverExpProb:" + std::to_string(c.prob) +
                                 ", IndexF:" + std::to_string(f.a().pline.idx_f_max - c.below_max) +
                                 ", IndexFMax:" + std::to_string(f.a().pline.idx_f_max) + "\n";
        EXPECT_NE(captured_log().find(line), std::string::npos) << captured_log();
    }
}

// An EV difference of 1.5 fine steps moves one fine step (the small range) and leaves half a step
// as the fraction, carried as its gain; the convergence threshold is one fine step.
TEST(SmoothV6s, HalfAStepLeftBecomesTheFractionGain) {
    Smooth6 f;
    const Pair p = pair_with_diff(kBase * 3 / 2);
    EXPECT_EQ(f.run(p.cwv, p.cwr), 1);
    EXPECT_EQ(f.w().case_code, AE_SMOOTH_CASE_SMALL_RANGE);
    EXPECT_EQ(f.a().smooth.frac, kBase / 2);
    EXPECT_EQ(f.a().smooth.prev_frac, kBase / 2);
    EXPECT_EQ(f.a().smooth.frac_gain, static_cast<int32_t>(floor((pow(2.0, kBase / 2000.0) + 0.00048) * 1024)));
    EXPECT_EQ(f.a().pline.idx, kStart / 10);  // the table index follows the fine index

    // At a bound of the fine index the fraction is dropped.
    f.idx_f() = f.a().pline.idx_f_max;
    f.run(p.cwv, p.cwr);
    EXPECT_EQ(f.a().smooth.frac, 0);
    EXPECT_EQ(f.a().smooth.frac_gain, 1024);
}

// The limitor: the next index K (averaged with the last limited index) is pulled back by the cap
// of its distance from the reference, then held within |lastori - K| x factor of the reference.
// Between two equal distance points the cap steps to the upper point's value.
TEST(SmoothV6s, LimitorHoldsTheIndexNearTheReference) {
    struct Case {
        const char* what;
        int32_t last, lastori, factor;
        int32_t x[6], cap_up[6];
        int32_t want;
    } cases[] = {
        // d = 11 within the free distance: no pull; the band is 2 x |5000 - 5001| around 4990.
        {"beyond last + b", 4990, 5000, 2, {1000, 2000, 3000, 4000, 5000, 6000}, {0, 0, 0, 0, 0, 0}, 4992},
        // d = 10 on the equal points 10, 10: the upper point's cap 6.
        {"equal points", 4991, 0, 1000, {0, 10, 10, 20, 30, 40}, {0, 4, 6, 8, 10, 12}, 4995},
        // d = 5 between 0 and 10: cap 2.
        {"between points", 4996, 0, 1000, {0, 10, 10, 20, 30, 40}, {0, 4, 6, 8, 10, 12}, 4999},
    };
    for (const Case& c : cases) {
        Smooth6 f;
        int32_t* lt = reinterpret_cast<int32_t*>(&f.in.nvram->flowft);  // the limitor words head the record
        for (int i = 0; i < 6; ++i) {
            lt[i] = c.x[i];
            lt[6 + i] = c.factor == 2 ? 1000 : 0;  // free distances
            lt[12 + 2 * i] = c.cap_up[i];
            lt[13 + 2 * i] = -c.cap_up[i];
        }
        lt[24] = c.factor;
        f.a().smooth.limitor_en = 1;
        set_limitor_enable_v6_s(f.in.data.get(), c.last);
        f.a().smooth.lastori = c.lastori;
        const Pair p = pair_with_diff(40);  // raw 32: the small range, one step up to 5001
        f.run(p.cwv, p.cwr);
        EXPECT_EQ(f.a().smooth.lim_idx, 5001) << c.what;
        EXPECT_EQ(f.idx_f(), c.want) << c.what;
        EXPECT_EQ(f.a().smooth.frac_gain, 1024) << c.what;
    }
}

// The host turning the limitor on takes the last limited index as the band's origin once there
// has been one.
TEST(SmoothV6s, LimitorReferenceKeepsTheLastLimitedIndex) {
    Smooth6 f;
    capture_log(0x100);
    set_limitor_enable_v6_s(f.in.data.get(), 5000);
    EXPECT_EQ(f.a().smooth.lastori, 5000);
    f.a().smooth.lim_idx = 4321;
    set_limitor_enable_v6_s(f.in.data.get(), 5100);
    EXPECT_EQ(f.a().smooth.last, 5100);
    EXPECT_EQ(f.a().smooth.lastori, 4321);
    EXPECT_NE(captured_log().find("[set_limitor_enable_v6_s] AE limitor last:5100, lastori:4321\n"), std::string::npos);
}

// In HDR mode 6 (and 7 when the HDR tuning asks) the HDR steps replace the cases: the ratio
// ramped over |raw|, the pending cycle taken out by the compensation, the step held to the largest
// step of its direction.
TEST(SmoothV6s, HdrModesTakeTheHdrSteps) {
    struct Case {
        int32_t mode, hdr7_en, ev_diff, cycle, limit_en;
        int32_t want_step;  // eighths
        int32_t want_case;
    } cases[] = {
        // raw 800, rate 50 %, comp 50 % of a pending 160: 50 x (800 - 80) / 100 = 360 = 45 steps.
        {6, 0, 1000, 160, 0, 360, AE_SMOOTH_CASE_NORMAL},
        // the same held to the up limit of 80 eighths.
        {6, 0, 1000, 160, 1, 80, AE_SMOOTH_CASE_NORMAL},
        // darkening, held to minus the down limit.
        {7, 1, -1000, 0, 1, -96, AE_SMOOTH_CASE_NORMAL},
        // mode 7 without the switch: the normal case (50 % of -800 = -400).
        {7, 0, -1000, 0, 1, -400, AE_SMOOTH_CASE_NORMAL},
    };
    for (const Case& c : cases) {
        Smooth6 f;
        f.a().flow.target_mode = c.mode;
        ae_hdr_Param& h = f.in.nvram->hdr;
        h.smooth_hdr7_en = c.hdr7_en;
        ae_hdr_delta_Param& d = h.delta_normal;
        d.ramp[0] = 0, d.ramp[1] = 0, d.ramp[2] = 50, d.ramp[3] = 50;
        d.comp = 50;
        d.up_en = d.dn_en = c.limit_en;
        d.up.cnt = d.dn.cnt = 1;
        d.up.y[0] = 80;
        d.dn.y[0] = 96;
        f.w().hist[0] = c.cycle;
        const Pair p = pair_with_diff(c.ev_diff);
        capture_log(0x100);
        f.run(p.cwv, p.cwr, c.cycle != 0 ? 1 : 0);
        EXPECT_EQ(f.w().hist[0], c.want_step) << c.mode << " " << c.ev_diff;
        EXPECT_EQ(f.w().case_code, c.want_case);
        const bool hdr = c.mode == 6 || c.hdr7_en == 1;
        EXPECT_EQ(captured_log().find("[get_hdr_normal_delta_idx] DeltaIndex:") != std::string::npos, hdr);
    }
}

// A closed loop: the exposure decided on a frame shows in the statistics two frames later, and
// the step knows the update still pending. From a frame 1.2 stops too dark the fine index climbs
// without overshooting, converges and stays; the smoothing lines follow log-mask bit 0x100.
TEST(SmoothV6s, ClosedLoopConvergesWithoutOscillation) {
    Smooth6 f;
    const uint32_t cwr = 500;
    const int32_t goal = kStart + 1200 / kBase;  // the index that meets the target
    auto cwv_at = [&](int32_t idx) {
        return static_cast<uint32_t>(lround(cwr * pow(2.0, (idx - goal) * kBase / 1000.0)));
    };
    std::vector<int32_t> decided;  // the fine index decided on each frame
    int32_t prev_dist = goal - kStart;
    int frames_to_converge = -1;
    for (int frame = 0; frame < 40; ++frame) {
        capture_log(frame == 0 ? 0x100 : 0);
        const int32_t in_force = frame >= 2 ? decided[frame - 2] : kStart;
        // The step of the frame before is not in the statistics yet.
        f.run(cwv_at(in_force), cwr, frame >= 1 ? 1 : 0);
        if (frame == 0) {
            EXPECT_NE(captured_log().find("[get_ae_smooth_idx_v6_s] dbgsmooth isConverged:0"), std::string::npos);
        } else {
            EXPECT_EQ(captured_log().find("[get_ae_smooth_idx_v6_s]"), std::string::npos);
        }
        decided.push_back(f.idx_f());
        const int32_t dist = goal - f.idx_f();
        EXPECT_GE(dist, -1) << "overshoot at frame " << frame;
        EXPECT_LE(dist, prev_dist) << "moved away at frame " << frame;
        prev_dist = dist;
        if (frames_to_converge < 0 && f.w().case_code == AE_SMOOTH_CASE_STABLE) frames_to_converge = frame;
    }
    EXPECT_GE(frames_to_converge, 3);
    EXPECT_LE(frames_to_converge, 30);
    EXPECT_EQ(f.w().case_code, AE_SMOOTH_CASE_STABLE);
    EXPECT_LE(abs(goal - f.idx_f()), 1);
    EXPECT_EQ(f.a().pline.idx, f.idx_f() / 10);
}

}  // namespace ae_smooth_v6_s_test
