// The v7_s per-frame core on a v7_s instance (the v7_0 state) with test-owned tuning: the final
// stable decision with its latch, the digital-gain step and one frame of the whole core.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_cntrl_state_v7_s.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_perframe_v7_s.h"
#include "smooth_frame.h"
#include "ae_state_machine_v7_0.h"

namespace ae_perframe_v7_s_test {

namespace {

int32_t L(uint32_t v) { return ae_log2_at(ae_log2_table, v); }

struct Stable {
    MeterInstance m;
    Stable(int32_t v2, int32_t cycle) {
        m.t().flowft.stable_v2_en = v2;
        m.s().common.vsync.cycle = cycle;
    }
    ae_v7_0_stable_state& st() { return m.s().common.stable; }
    ae_v7_s_link& v() { return m.s().nb.v7_s; }
    // One frame with the AE stable flag, the CWV and the control CWR given.
    void frame(int32_t stable, uint32_t cwv = 500, int32_t cwr = 500) {
        st().is_stable = stable;
        m.s().metering.stat.cwv_y = cwv;
        v().cntrl.cwr = cwr;
        check_final_stable_v2(m.d);
    }
};

}  // namespace

// The plain rule: final stable once the stable frames reach the AE cycle and HDR is ready; an HDR sensor at
// a ratio bound is ready only on stable frames, and a cycle of 0 makes every frame final-stable
// that is HDR-ready.
TEST(FinalStableV2, RuleOneAndHdrReady) {
    struct Case {
        const char* name;
        int32_t cycle, target_mode, ratio_stable, reach_bound, stable;
        int32_t hdr, final_stable;
    } cases[] = {
        {"no HDR, cycle 0, not stable", 0, 0, 0, 0, 0, 1, 1},
        {"HDR searching, not stable", 0, 2, 0, 0, 0, 0, 0},
        {"HDR ratio stable", 0, 2, 1, 0, 0, 1, 1},
        {"HDR at a bound, not stable", 0, 2, 0, 1, 0, 0, 0},
        {"HDR at a bound, stable", 0, 2, 0, 2, 1, 1, 1},
        {"cycle 2, first stable frame", 2, 0, 0, 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        Stable f(0, c.cycle);
        f.m.s().common.target_mode = c.target_mode;
        f.m.s().nb.hdr.stb_state = c.ratio_stable;
        f.m.s().nb.hdr.reach_bound = static_cast<uint32_t>(c.reach_bound);
        std::string& log = capture_log(AE_LOG_INFO);
        f.frame(c.stable);
        EXPECT_EQ(f.st().hdr_stable, c.hdr) << c.name;
        EXPECT_EQ(f.st().final_stable, c.final_stable) << c.name;
        EXPECT_NE(log.find("[check_final_stable_v1]stable:"), std::string::npos) << c.name;
    }
}

// The latch rule: a run of stable frames latches CWV and control CWR; while latched the frame is final
// stable whatever the AE stable flag, a CWR drift counts frames and unlatches at the count
// threshold (clearing the stable count), and a CWV difference equal to its threshold is no drift.
TEST(FinalStableV2, LatchAndDrift) {
    Stable f(1, 2);
    f.m.t().flowft.stable_cwv_thd = L(600) - L(500);
    f.m.t().flowft.stable_cwr_thd = 100;
    f.m.t().flowft.stable_cwr_cnt = 3;
    f.frame(1);
    EXPECT_EQ(f.st().final_stable, 0);
    EXPECT_EQ(f.v().ne_stable, 0u);
    f.frame(1);
    EXPECT_EQ(f.st().final_stable, 1);
    EXPECT_EQ(f.v().ne_stable, 1u);
    EXPECT_EQ(f.v().latch_cwv, 500u);
    EXPECT_EQ(f.v().latch_cwr, 500u);

    // The CWV moved exactly the threshold and the AE lost its stable flag: still latched.
    f.frame(0, 600, 500);
    EXPECT_EQ(f.v().cwv_unstable, 0u);
    EXPECT_EQ(f.st().final_stable, 1);
    // Two frames of CWR drift (above 100) stay below the count of 3 (the stable count restarted at
    // the frame without the stable flag).
    std::string& log = capture_log(AE_LOG_INFO);
    f.frame(1, 500, 600);
    f.frame(1, 500, 600);
    EXPECT_EQ(f.v().cwr_unstable_cnt, 2u);
    EXPECT_EQ(f.st().final_stable, 1);
    EXPECT_NE(log.find("[check_final_stable_v2] stable:1,stable_cnt:2,hdr:1,final:1,ne_stable:1,cwv_un:0,cwv_diff:0,"
                       "cwr_un:0,cwr_diff:-263,cwr_un_cnt:2\n"),
              std::string::npos)
        << log;
    // The third unlatches: not final, the stable count starts over.
    f.frame(1, 500, 600);
    EXPECT_EQ(f.v().cwr_unstable, 1u);
    EXPECT_EQ(f.st().final_stable, 0);
    EXPECT_EQ(f.st().stable_cnt, 0);
    EXPECT_EQ(f.v().ne_stable, 0u);
    // A CWV one step beyond the threshold unlatches at once.
    Stable g(1, 0);
    g.m.t().flowft.stable_cwv_thd = L(600) - L(500);
    g.m.t().flowft.stable_cwr_cnt = 3;
    g.frame(1);
    g.frame(1, 601, 500);
    EXPECT_EQ(g.v().cwv_unstable, 1u);
    EXPECT_EQ(g.st().final_stable, 0);
}

// The digital-gain step moves the applied digital gain toward the tone curve's target by the share
// of the remaining EV difference the frame's exposure step takes: all of it when the step is the
// whole difference, none in LOCK, when converged, or without valid histograms.
TEST(DgnStep, ShareOfTheExposureStep) {
    struct Case {
        const char* name;
        int32_t sub_state, converged, left, step, hist_valid;
        uint32_t weight;
        int32_t idx;
        uint32_t ratio;
    } cases[] = {
        {"full move", AE_SUB_STATE_ACTIVE, 0, 600, 600, 1, 1024, -1000, 2048},
        {"half move", AE_SUB_STATE_ACTIVE, 0, 600, 300, 1, 512, -500, 1448},
        {"step down", AE_SUB_STATE_ACTIVE, 0, -800, -200, 1, 257, -250, 1217},
        {"step past the difference", AE_SUB_STATE_ACTIVE, 0, 600, 900, 1, 1024, -1000, 2048},
        {"step the other way", AE_SUB_STATE_ACTIVE, 0, 600, -100, 1, 0, 0, 1024},
        {"lock", AE_SUB_STATE_LOCK, 0, 600, 600, 1, 0, 0, 1024},
        {"converged", AE_SUB_STATE_ACTIVE, 1, 600, 600, 1, 0, 0, 1024},
        {"nothing left", AE_SUB_STATE_ACTIVE, 0, 0, 0, 1, 0, 0, 1024},
        {"empty histogram", AE_SUB_STATE_ACTIVE, 0, 600, 600, 0, 77, 123, 999},
    };
    for (const auto& c : cases) {
        MeterInstance m;
        ae_v7_0_state& s = m.s();
        s.common.state.sub_state = c.sub_state;
        s.smooth.v7_s.converged = c.converged;
        s.smooth.v7_s.diff_cc = c.left;
        s.smooth.v7_s.neg_step = -c.step;
        s.metering.check.hist_valid = c.hist_valid;
        s.nb.v7_s.tone.work.dgain_index = -1000;
        // What an earlier frame left: kept as it is when the step does not run.
        s.nb.v7_s.dgn.weight = 77;
        s.nb.v7_s.dgn.idx = c.hist_valid ? 0 : 123;
        s.nb.v7_s.dgn.ratio = c.hist_valid ? 1024 : 999;
        s.common.evc.cur.ev_idx = 6000;
        check_iris_change_v7_s(m.d);
        EXPECT_EQ(s.nb.v7_s.dgn.weight, c.weight) << c.name;
        EXPECT_EQ(s.nb.v7_s.dgn.idx, c.idx) << c.name;
        EXPECT_EQ(s.nb.v7_s.dgn.ratio, c.ratio) << c.name;
        if (c.hist_valid) {
            EXPECT_EQ(s.meter.dgn_idx, -c.idx) << c.name;
            EXPECT_EQ(s.meter.dgn[2], static_cast<int32_t>(c.ratio)) << c.name;
        }
    }
}

// The sub-state selector is the v7_0 one.
TEST(DgnStep, SubStateSelector) {
    ae_v7_0_state_record r = {};
    r.main_state = AE_MAIN_STATE_NO_PERFRAME;
    r.prev_calc = 1;
    capture_log(AE_LOG_INFO);
    check_ae_sub_state_v7_s(&r, 2);
    EXPECT_EQ(r.sub_state, AE_SUB_STATE_SKIP);
    r.prev_lock[1] = 1;
    check_ae_sub_state_v7_s(&r, 0);
    EXPECT_EQ(r.sub_state, AE_SUB_STATE_LOCK);
}

namespace {

// All pixels of histogram k of the statistics block in one bin.
void one_bin(uint8_t* block, uint32_t k, uint32_t bin, uint32_t pixels) {
    for (uint32_t b = 0; b < AE_HIST_BINS; ++b) StatBuffer::put(block + 4 * (AE_HIST_BINS * k + b), b == bin ? pixels : 0);
    StatBuffer::put(block + AE_HIST_COUNTS + 4 * k, pixels);
}

// A dim frame (CWV 300, every histogram in bin 60) on the built-in thresholds and smoothing.
struct Core {
    MeterInstance m;
    StatBuffer buf{16, 16};
    Core() {
        ae_v7_0_state& s = m.s();
        ae_smooth_default_tuning(m.t().smooth);
        s.stat_links.main.hist = buf.hist();
        s.stat_links.main.ext[0] = buf.bytes.data() + AE_STAT_EXT0_OFFSET;
        s.metering.check.hist_valid = 1;
        s.metering.stat.cwv_y = 300;
        s.flow.body.stat_exp.ratio.full_rto = 1000;
        s.common.hdr_ratio[0] = 1000;
        s.common.evc.cur.ev_idx = 5000;
        s.common.state.sub_state = AE_SUB_STATE_ACTIVE;
        s.nb.v7_s.cntrl.ltm_gain = 1024;
        s.nb.v7_s.dgn.ratio = 1024;
        m.d->props[AE_PROP_CNTRL_VER].current = 1;
        m.d->props[AE_PROP_FACE_FRAME_CNT].current = 105;
        for (uint32_t k : {3u, 4u, 9u, 10u}) one_bin(buf.hist(), k, 60, 1000);
    }
    ae_v7_0_state& s() { return m.s(); }
    void frame() { process_ae_perframe_v7_s(m.d); }
};

}  // namespace

// One frame of the core: the face check runs on every frame, the frame's exposure moves toward the
// meter's target, and the tone result is what the frame log and the debug image show of it.
TEST(PerframeV7s, FrameRunsMeterSmoothingToneAndDgn) {
    Core c;
    std::string& log = capture_log(AE_LOG_INFO | 0x20);
    c.frame();
    EXPECT_NE(log.find("[init_cae_info] init fd info due to no face\n"), std::string::npos);
    EXPECT_NE(log.find("[get_ae_tone_curve] gama cnt y:"), std::string::npos);
    EXPECT_NE(log.find("[get_dgn_ev_setting] smooth_weight:"), std::string::npos);
    EXPECT_NE(log.find("[check_final_stable_v1]"), std::string::npos);
    const ae_v7_0_state& s = c.s();
    // A dim frame: the target is above the CWV, so the EV index falls (more exposure).
    EXPECT_GT(s.nb.target.cwr, 300u);
    EXPECT_LT(s.common.evc.cur.ev_idx, 5000);
    const ae_tone_curve_info& info = s.nb.v7_s.tone.info;
    const int points[5] = {3, 6, 9, 12, 15};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(s.meter.cae[k], info.cnt_y[points[k]]) << k;
        EXPECT_EQ(s.meter.ltm[k], info.ltm_y[points[k]]) << k;
        EXPECT_EQ(s.meter.tnc[k], s.nb.v7_s.tone.work.tnc[points[k]]) << k;
    }
    EXPECT_EQ(s.meter.max_x, info.max_x);
    EXPECT_EQ(s.meter.g1, info.anchor_g1);
    EXPECT_EQ(s.meter.mid, info.mid);
    EXPECT_EQ(s.meter.dgn[0], static_cast<int32_t>(s.nb.v7_s.tone.work.dgn_gain));
    EXPECT_EQ(s.meter.dgn[1], s.nb.v7_s.tone.work.dgain_index);
    EXPECT_EQ(s.meter.anchor_tone[1], s.nb.v7_s.tone.work.anchor_tone[1]);
}

// Under touch metering the tone result of the last frame stays while the digital-gain step still
// runs toward its target.
TEST(PerframeV7s, TouchKeepsTheToneResult) {
    Core c;
    c.frame();
    ae_v7_0_state& s = c.s();
    const ae_tone_curve_info before = s.nb.v7_s.tone.info;
    s.touch.touch = 1;
    // A touch band wide enough to hold the touch.
    c.m.t().flow.touch_band[0] = 1000;
    c.m.t().flow.touch_band[1] = 0;
    s.nb.v7_s.tone.work.dgain_index = -600;
    s.metering.stat.cwv_y = 150;
    for (uint32_t k : {3u, 4u, 9u, 10u}) one_bin(c.buf.hist(), k, 30, 1000);
    std::string& log = capture_log(AE_LOG_INFO | 0x20);
    c.frame();
    EXPECT_EQ(memcmp(&before, &s.nb.v7_s.tone.info, sizeof before), 0);
    EXPECT_EQ(log.find("[get_ae_tone_curve]"), std::string::npos);
    EXPECT_NE(log.find("[get_dgn_ev_setting]"), std::string::npos);
    EXPECT_LT(s.nb.v7_s.dgn.idx, 0);
}

}  // namespace ae_perframe_v7_s_test
