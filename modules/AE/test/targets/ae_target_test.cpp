// The frame's AE target through the target cores, on the frame record a platform hands them: the
// main target by the mixed weighting and its mix, the night probability that leaves no room for the
// main and stretch targets, the main target and the night measures with an invalid CWV, the CWR
// range, the EV-compensation unlock of the face lock, video smoothing and the manual target.
#include <gtest/gtest.h>

#include <memory>

#include "ae_cwr_range.h"
#include "ae_log_capture.h"
#include "ae_param_Records.h"
#include "ae_platform_policy.h"
#include "ae_target_steps.h"

namespace {

struct TargetFixture {
    std::unique_ptr<config::ae_group_Param> g{new config::ae_group_Param()};
    ae_target_info ti = {};
    ae_target_frame tf = {};
    TargetFixture() {
        ae_meter_Param& p = g->meter;
        p.mixed_en = 1;
        p.main_en = 1;
        p.hs_weight_scale = 2048;
        fill_ramp(p.main_thd_ramp, 600);
        // One point on each axis: the main component alone.
        p.mix_points[0] = p.mix_points[1] = p.mix_points[2] = 1;
        p.mix_wt[0] = 1;
        tf.tuning = g.get();
        tf.ti = &ti;
        tf.base = 512;
        tf.cwv = 400;
    }
    static void fill_ramp(int32_t (&r)[4], int32_t y) {
        r[0] = 0;
        r[1] = y;
        r[2] = 1;
        r[3] = y;
    }
    // The mixed weighting and the main target when run, then their mix.
    int32_t mix(bool main) {
        int64_t sum = 0, total = 0;
        if (main) {
            target_mixed_weighting(tf);
            target_main(tf, static_cast<int32_t>(tf.cwv), &ti.main_weight);
            sum = static_cast<int64_t>(ti.t_mt) * ti.main_weight;
            total = ti.main_weight;
        }
        return target_mix(tf, sum, total);
    }
};

// The steps after the face link with a face lock and the manual target: what a platform hands
// target_face_steps_begin and target_face_steps_end.
struct FaceStepsFixture {
    std::unique_ptr<config::ae_group_Param> g{new config::ae_group_Param()};
    ae_frame_target_state fr = {};
    ae_fdcwr_smooth_state sm = {};
    int32_t lock = 0;
    int32_t man[2] = {0, 0};
    ae_face_steps_io io = {};
    FaceStepsFixture() {
        io.t = &g->face;
        io.fr = &fr;
        io.lock = &lock;
        io.cwv = 400;
        io.man_target = man;
        io.sm = &sm;
    }
    void run() {
        const ae_face_link_step step = target_face_steps_begin(ae_policy_v7_0, io);
        EXPECT_FALSE(step.on);  // the contrast link is off here
        target_face_steps_end(ae_policy_v7_0, io, step, -1);
    }
};

}  // namespace

// The main target: the threshold over BV scaled by CWV over the metered Y (here the CWV itself),
// its weight from Main_Wet and the weight scale; with no weighted target the mix is the base
// target and AET takes the whole probability.
TEST(AeTarget, MainTargetAndItsAbsence) {
    struct Case { bool main; int32_t want, weight, aet, mt; } cases[] = {
        {true, 600, 2048, 0, 1024},
        {false, 512, 0, 1024, 0},
    };
    for (const auto& c : cases) {
        TargetFixture f;
        SCOPED_TRACE(c.main);
        EXPECT_EQ(f.mix(c.main), c.want);
        EXPECT_EQ(f.ti.main_weight, c.weight);
        EXPECT_EQ(f.ti.prob.prob[0], c.aet);
        EXPECT_EQ(f.ti.prob.prob[6], c.mt);
        if (c.main) {
            EXPECT_EQ(f.ti.t_mt, 600);  // (200 + 600 x 400) / 400
            EXPECT_EQ(f.ti.prev_main_target, 600);
        }
    }
}

// A night probability of 1024: the night target replaces the rest, AET is scaled away with entries
// 0..10, and the main and stretch smoothing restart.
TEST(AeTarget, FullNightProbability) {
    TargetFixture f;
    f.ti.wet_ns = 1024;
    f.ti.prev_main_target = 700;
    f.ti.prev_hs_target = 800;
    f.ti.prob.prob[0] = 1024;
    const uint32_t empty[AE_HIST_BINS] = {};
    const int32_t t = target_night_step(f.tf, {empty, 0}, 600, false);
    EXPECT_EQ(f.ti.prob.prob[11], 1024);
    EXPECT_EQ(f.ti.prob.prob[0], 0);
    EXPECT_EQ(f.ti.prev_main_target, 0);
    EXPECT_EQ(f.ti.prev_hs_target, 0);
    EXPECT_EQ(f.ti.ns_result, f.ti.t_ns);
    EXPECT_EQ(t, f.ti.t_ns);  // the night target alone (its first smoothing frame)
}

// An invalid CWV (0 or above 4095): the main target falls back to the base target with full
// weight, and the night measures are skipped (T_NS is the base target).
TEST(AeTarget, InvalidCwv) {
    for (uint32_t cwv : {0u, 4096u}) {
        TargetFixture f;
        f.g->meter.ns_en = 1;
        f.ti.wet_ns = 512;
        f.ti.t_ns = f.ti.ns_case = 77;
        f.tf.cwv = cwv;
        int32_t w = 0;
        target_main(f.tf, static_cast<int32_t>(cwv), &w);
        const uint32_t bins[AE_HIST_BINS] = {1000};
        target_night(f.tf, {bins, 1000});
        SCOPED_TRACE(cwv);
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(f.ti.prev_main_target, 512);
        EXPECT_EQ(f.ti.t_ns, 512);
        EXPECT_EQ(f.ti.ns_case, 0);
        EXPECT_EQ(f.ti.ns_bt_y, 0);  // not measured
    }
}

// The CWR range bounds the final CW; an untuned range (top below bottom, or 0) is the built-in one.
TEST(AeTarget, CwrRange) {
    struct Case { int32_t lo, hi, cwr, want; } cases[] = {
        {1, 550, 600, 550}, {650, 7200, 600, 650}, {0, 0, 600, 600}, {900, 100, 600, 600},
        {0, 0, 9000, 7200}, {900, 100, 0, 1},
    };
    std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
    for (const auto& c : cases) {
        g->flow.cwr_range[0] = c.lo;
        g->flow.cwr_range[1] = c.hi;
        EXPECT_EQ(ae_cwr_held(g->flow, c.cwr), c.want) << c.lo << " " << c.hi << " " << c.cwr;
    }
}

// A face lock holds the exposure at the CWV while the EV compensation stays; its first change
// unlocks face AE and the exposure CWR stays the frame's.
TEST(AeTarget, EvCompensationUnlocksTheFace) {
    for (int changed = 0; changed < 2; ++changed) {
        FaceStepsFixture f;
        std::string& log = capture_log(0x20);
        f.lock = 1;
        f.fr.exp_cwr = 600;
        f.io.ev_comp = changed ? 1000 : 0;
        f.run();
        SCOPED_TRACE(changed);
        EXPECT_EQ(f.lock, changed ? 0 : 1);
        EXPECT_EQ(f.fr.exp_cwr, changed ? 600 : 400);
        EXPECT_EQ(f.fr.nor_cwr, f.fr.exp_cwr);
        EXPECT_EQ(log.find("[get_ae_target_v7_0] EVcomp first change && unlock FaceAE\n") != std::string::npos,
                  changed == 1);
    }
}

// Video mode: the exposure CWR follows the previous video target by one code for small changes.
TEST(AeTarget, VideoTarget) {
    struct Case { int32_t prev, want; } cases[] = {{600, 600}, {595, 596}, {605, 604}, {500, (600 + 1500 + 2) >> 2}};
    std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
    g->meter.vdo_smooth_en = 1;
    for (const auto& c : cases) {
        int32_t prev = c.prev, cwr = 600, stb = 0;
        target_video(*g, "get_video_cwr_v7_0", 2, &prev, &cwr, &stb);
        EXPECT_EQ(cwr, c.want) << c.prev;
        EXPECT_EQ(stb, c.want);
        EXPECT_EQ(prev, c.want);
    }
}

// The manual target wins over everything, held to 1..65,535.
TEST(AeTarget, ManualTarget) {
    struct Case { int32_t on, value, want; } cases[] = {{1, 700, 700}, {1, 0, 1}, {1, 70000, 65535}, {1, -5, 1}, {0, 700, 600}};
    for (const auto& c : cases) {
        FaceStepsFixture f;
        f.fr.exp_cwr = f.fr.exp_cwr_stb = 600;
        f.man[0] = c.on;
        f.man[1] = c.value;
        f.run();
        EXPECT_EQ(f.fr.exp_cwr, c.want) << c.value;
        if (c.on) {
            EXPECT_EQ(f.fr.exp_cwr_stb, c.want);
        }
    }
}
