// The frame's AE target on a v7_0 instance: the main target by the mixed weighting, the night
// probability that leaves no room for the main and stretch targets, the base target without the
// mixed weighting or with an invalid CWV, the CWR range, the EV-compensation unlock of the face
// lock, video smoothing and the manual target.
#include <gtest/gtest.h>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace {

struct TargetFixture {
    MeterInstance m;
    TargetFixture() {
        m.s().meter.base_target = 512;
        m.s().metering.stat.cwv_y = 400;
        ae_meter_Param& p = m.t().meter;
        p.mixed_en = 1;
        p.main_en = 1;
        p.hs_weight_scale = 2048;
        fill_ramp(p.main_thd_ramp, 600);
        // One point on each axis: the main component alone.
        p.mix_points[0] = p.mix_points[1] = p.mix_points[2] = 1;
        p.mix_wt[0] = 1;
        m.t().flow.cwr_range[0] = 1;
        m.t().flow.cwr_range[1] = 7200;
    }
    static void fill_ramp(int32_t (&r)[4], int32_t y) {
        r[0] = 0;
        r[1] = y;
        r[2] = 1;
        r[3] = y;
    }
    ae_target_info& ti() { return m.s().nb.target.own.info; }
    ae_frame_target_state& fr() { return m.s().meter.frame; }
    uint32_t run() {
        get_ae_target_v7_0(m.d);
        return m.s().nb.target.cwr;
    }
};

}  // namespace

// The main target: the threshold over BV scaled by CWV over the metered Y (here the CWV itself),
// its weight from Main_Wet and the weight scale; with the mixed weighting off, or a night
// probability of 1024, neither the main nor the stretch target runs and AET takes the probability.
TEST(AeTarget, MainTargetAndItsAbsence) {
    struct Case { int32_t mixed, wet_ns; uint32_t want; int32_t weight, aet, mt; } cases[] = {
        {1, 0, 600, 2048, 0, 1024},
        {0, 0, 512, 0, 1024, 0},
        {1, 1024, 512, 0, 1024, 0},   // the night step is off: AET stays
    };
    for (const auto& c : cases) {
        TargetFixture f;
        f.m.t().meter.mixed_en = c.mixed;
        f.ti().wet_ns = c.wet_ns;
        SCOPED_TRACE(c.mixed * 10000 + c.wet_ns);
        EXPECT_EQ(f.run(), c.want);
        EXPECT_EQ(f.ti().main_weight, c.weight);
        EXPECT_EQ(f.ti().prob.prob[0], c.aet);
        EXPECT_EQ(f.ti().prob.prob[6], c.mt);
        EXPECT_EQ(f.fr().nor_cwr, static_cast<int32_t>(c.want));
    }
}

// A night probability of 1024 with the night step on: the night target replaces the rest, AET is
// scaled away with entries 0..10, and the main and stretch smoothing restart.
TEST(AeTarget, FullNightProbability) {
    TargetFixture f;
    f.m.t().meter.ns_en = 1;
    f.ti().wet_ns = 1024;
    f.ti().prev_main_target = 700;
    f.ti().prev_hs_target = 800;
    f.run();
    EXPECT_EQ(f.ti().prob.prob[11], 1024);
    EXPECT_EQ(f.ti().prob.prob[0], 0);
    EXPECT_EQ(f.ti().prev_main_target, 0);
    EXPECT_EQ(f.ti().prev_hs_target, 0);
    EXPECT_EQ(f.ti().main_weight, 0);
}

// An invalid CWV (0 or above 4095): the main target falls back to the base target with full
// weight, and the night measures are skipped (T_NS stays the base target).
TEST(AeTarget, InvalidCwv) {
    for (uint32_t cwv : {0u, 4096u}) {
        TargetFixture f;
        f.m.t().meter.ns_en = 1;
        f.ti().wet_ns = 512;
        f.m.s().metering.stat.cwv_y = cwv;
        f.run();
        SCOPED_TRACE(cwv);
        EXPECT_EQ(f.ti().main_weight, 1024);
        EXPECT_EQ(f.ti().t_mt, 512);
        EXPECT_EQ(f.ti().prev_main_target, 512);
        EXPECT_EQ(f.ti().t_ns, 512);
        EXPECT_EQ(f.ti().ns_case, 0);
        EXPECT_EQ(f.fr().final_cw, 512);
    }
}

// The CWR range bounds the final CW; an untuned range (top below bottom, or 0) is the built-in one.
TEST(AeTarget, CwrRange) {
    struct Case { int32_t lo, hi; uint32_t want; } cases[] = {{1, 550, 550}, {650, 7200, 650}, {0, 0, 600}, {900, 100, 600}};
    for (const auto& c : cases) {
        TargetFixture f;
        f.m.t().flow.cwr_range[0] = c.lo;
        f.m.t().flow.cwr_range[1] = c.hi;
        EXPECT_EQ(f.run(), c.want) << c.lo << " " << c.hi;
    }
}

// A face lock holds the exposure at the CWV while the EV compensation stays; its first change
// unlocks face AE.
TEST(AeTarget, EvCompensationUnlocksTheFace) {
    for (int changed = 0; changed < 2; ++changed) {
        TargetFixture f;
        std::string& log = capture_log(0x20);
        f.m.t().flow.face_en = 1;
        f.m.t().face.lock_max_cnt = 5;  // a lost face holds the lock
        f.m.s().face_track.fd_cnt[1] = 0;
        f.m.s().common.evc.ev_comp = changed ? 1000 : 0;
        const uint32_t cwr = f.run();
        SCOPED_TRACE(changed);
        EXPECT_EQ(f.m.s().face_track.fd_case, 42);
        EXPECT_EQ(f.m.s().nb.target.face.lock, changed ? 0 : 1);
        EXPECT_EQ(cwr, changed ? 600u : 400u);
        EXPECT_EQ(log.find("[get_ae_target_v7_0] EVcomp first change && unlock FaceAE\n") != std::string::npos,
                  changed == 1);
    }
}

// Video mode: the exposure CWR follows the previous video target by one code for small changes.
TEST(AeTarget, VideoTarget) {
    struct Case { int32_t prev; uint32_t want; } cases[] = {{600, 600}, {595, 596}, {605, 604}, {500, (600 + 1500 + 2) >> 2}};
    for (const auto& c : cases) {
        TargetFixture f;
        f.m.t().meter.vdo_smooth_en = 1;
        f.fr().vdo_mode = 2;
        f.fr().vdo_prev_target = c.prev;
        EXPECT_EQ(f.run(), c.want) << c.prev;
    }
}

// The manual target wins over everything, held to 1..65,535.
TEST(AeTarget, ManualTarget) {
    struct Case { int32_t on, value; uint32_t want; } cases[] = {{1, 700, 700}, {1, 0, 1}, {1, 70000, 65535}, {1, -5, 1}, {0, 700, 600}};
    for (const auto& c : cases) {
        TargetFixture f;
        f.m.s().ctrl.man_target[0] = c.on;
        f.m.s().ctrl.man_target[1] = c.value;
        EXPECT_EQ(f.run(), c.want) << c.value;
        if (c.on) {
            EXPECT_EQ(f.fr().exp_cwr_stb, static_cast<int32_t>(c.want));
        }
    }
}
