// The face target on a v7_0 instance: the plain and face-balanced thresholds, the bounds and the
// face probability entries, the face probability, the hold/lock state machine through a face's
// arrival and loss, face metering off and one-touch; the face link threshold and the v7_s face
// weighting.
#include <gtest/gtest.h>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace {

constexpr uint32_t kHistY = 4;
constexpr int32_t kNormal = 500;

struct FaceTargetFixture {
    MeterInstance m;
    StatBuffer buf{16, 16};
    FaceTargetFixture() {
        m.s().stat_links.main.hist = buf.hist();
        // 900 pixels at 0 and 100 at 4000: the bright tone and the OE luminance read 4000.
        for (uint32_t b = 0; b < AE_HIST_BINS; ++b) StatBuffer::put(buf.hist() + 4 * (AE_HIST_BINS * kHistY + b), 0);
        StatBuffer::put(buf.hist() + 4 * (AE_HIST_BINS * kHistY + 0), 900);
        StatBuffer::put(buf.hist() + 4 * (AE_HIST_BINS * kHistY + 1000), 100);
        StatBuffer::put(buf.hist() + AE_HIST_COUNTS + 4 * kHistY, 1000);
        m.s().meter.base_target = 512;
        m.s().metering.stat.cwv_y = 500;
        m.s().metering.bv.real_x1000 = 2000;
        t().bound_ratio[0] = 256;   // lower bound 128
        t().bound_ratio[1] = 4096;  // upper bound 2048
        t().plain_thd[0] = t().plain_thd[1] = 400;
        m.t().flow.face_en = 1;
    }
    ae_face_Param& t() { return m.t().face; }
    ae_v7_0_face_track_state& f() { return m.s().face_track; }
    ae_face_target_state& ft() { return f().target; }
    const int32_t* prob() { return m.s().nb.target.own.info.prob.prob; }
    int32_t run(int32_t y, int32_t normal = kNormal) {
        int32_t out = -1;
        EXPECT_EQ(check_face_target_v7_0(m.d, y, normal, &out), 1);
        return out;
    }
};

}  // namespace

// The plain threshold follows the BV line (a range with a 0 end reads as 0..4000, the night
// start blends in by the night probability); the face CWR is CWV x thd / Y, one more when the
// threshold lies below the metered face luminance.
TEST(FaceTarget, PlainThresholdAndFaceCwr) {
    struct Case { int32_t bv0, bv1, bv, night_thd, wet_ns, meter_fdy, want_thd, want_cwr; } cases[] = {
        {0, 0, 1000, 0, 0, 0, 300, 750},        // 200 + 400 x 1000 / 4000; 500 x 300 / 200
        {1000, 0, 1000, 0, 0, 0, 300, 750},     // either end 0: 0..4000
        {1000, 3000, 2000, 0, 0, 0, 400, 1000},
        {0, 0, 1000, 0, 0, 301, 300, 751},      // just below meter_FDY: + 1
        {0, 0, 1000, 0, 0, 300, 300, 750},
        {0, 0, 0, 1224, 512, 0, 712, 1780},     // start (512 x 1224 + 512 x 200) >> 10
    };
    for (const auto& c : cases) {
        FaceTargetFixture x;
        x.t().plain_bv[0] = c.bv0;
        x.t().plain_bv[1] = c.bv1;
        x.t().plain_thd[0] = 200;
        x.t().plain_thd[1] = 600;
        x.t().plain_night_thd = c.night_thd;
        x.m.t().meter.cdf_en = c.wet_ns != 0 ? 1 : 0;
        x.m.s().nb.target.own.info.wet_ns = c.wet_ns;
        x.m.s().metering.bv.real_x1000 = c.bv;
        x.f().fy.meter_fdy = c.meter_fdy;
        x.run(200);
        SCOPED_TRACE(c.bv0 * 100 + c.meter_fdy);
        EXPECT_EQ(x.ft().thd, c.want_thd);
        EXPECT_EQ(x.ft().face_cwr, c.want_cwr);
        EXPECT_EQ(x.m.s().nb.target.face.target_y, c.want_thd);
    }
}

// The face-balanced threshold: the DR from the OE luminance (floating) or the bright tone, the
// BV x DR tables, the OE correction held above the minimum, and the face-DR ratio.
TEST(FaceTarget, FaceBalancedThreshold) {
    FaceTargetFixture x;
    std::string& log = capture_log(0x80);
    x.t().fbt_en = 1;
    x.t().floating_dr = 1;
    ae_face_thd_Param& b = x.t().fbt;
    b.bv_points = 1;
    b.dr_points = 2;
    b.dr[0] = 0;
    b.dr[1] = 4000;
    b.oe_pct[0] = 10;                 // between 900 and 1000 per mille: OE Y 4000
    b.oe_thd[0][0] = b.oe_thd[0][1] = 3000;
    b.face_thd[0][0] = 400;
    b.face_thd[0][1] = 800;           // at DR 3000: 700
    b.min_thd[0][0] = b.min_thd[0][1] = 100;
    x.t().fddr.points = 1;
    x.t().fddr.y[0] = 2048;
    x.f().fy.fd_dr = 77;
    x.run(500);
    const ae_face_target_state& ft = x.ft();
    EXPECT_EQ(ft.oe_y, 4000);
    EXPECT_EQ(ft.bt_y, 4000);
    EXPECT_EQ(ft.dr, 3000);           // L[4000] - L[500]
    EXPECT_EQ(x.f().stb.dr, 3000);    // read by the face luminance on the next frame
    EXPECT_EQ(ft.face_thd, 700);
    EXPECT_EQ(ft.corr_thd, 525);      // (700 x 3000 + 2000) / 4000
    EXPECT_EQ(ft.pure_thd, 525);
    EXPECT_EQ(ft.thd, 1050);          // x 2048 / 1024
    EXPECT_NE(log.find("[face_balanced_target] Face DR:"), std::string::npos);

    // An invalid OE range gives no OE correction.
    b.oe_skip[0] = 101;
    log.clear();
    x.run(500);
    EXPECT_EQ(x.ft().oe_y, 0);
    EXPECT_EQ(x.ft().pure_thd, x.ft().face_thd);
    EXPECT_NE(log.find("[get_fbt_oe] warning, invalid bound range, upper:-1, lower:-11\n"), std::string::npos);
}

// The bounds (x1024 of the base target) and the face entries of the probability record: the
// probability held before the frame goes to the entry of where the face CWR fell, and entries
// 0..18 are scaled by what the face leaves.
TEST(FaceTarget, BoundsAndProbabilityEntries) {
    struct Case { int32_t y; int32_t want; int32_t in, up, lo; } cases[] = {
        {1000, 250, 700, 0, 0},   // 500 x 500 / 1000: in range
        {4000, 128, 0, 0, 700},   // 62: below the lower bound
        {50, 2048, 0, 700, 0},    // 5000: at the upper bound
    };
    for (const auto& c : cases) {
        FaceTargetFixture x;
        x.t().plain_thd[0] = x.t().plain_thd[1] = 500;
        x.ft().prob = 700;
        x.m.s().nb.target.own.info.prob.prob[0] = 1024;
        SCOPED_TRACE(c.y);
        EXPECT_EQ(x.run(c.y, 100), c.want);
        EXPECT_EQ(x.prob()[19], 700);
        EXPECT_EQ(x.prob()[20], c.in);
        EXPECT_EQ(x.prob()[21], c.up);
        EXPECT_EQ(x.prob()[22], c.lo);
        EXPECT_EQ(x.prob()[0], (1024 * 324 + 512) / 1024);
    }
}

// The face probability: size by the face's share of the frame (x 10,000 in 64 bits: a quarter of
// the frame is 2,500) and location by the distance from the metering window's centre; 0 gives the
// normal target, 1024 the bounded face CWR.
TEST(FaceTarget, FaceProbability) {
    struct Case { uint64_t area; int32_t want_ratio, want_prob, want_target; } cases[] = {
        {4000000, 10000, 1024, 1000},
        {1000000, 2500, 256, (256 * 1000 + 768 * kNormal) >> 10},
        {0, 0, 0, kNormal},
    };
    for (const auto& c : cases) {
        FaceTargetFixture x;
        x.t().fd_size_en = 1;
        x.t().prob.size_axis[1] = 10000;
        x.t().prob.size_prob[1] = 1024;
        x.t().prob.loc_axis[1] = 1000;
        x.t().prob.loc_prob[0] = x.t().prob.loc_prob[1] = 1024;
        x.f().fy.meter_fdy = 200;
        x.f().area.area[0] = c.area;
        SCOPED_TRACE(c.area);
        EXPECT_EQ(x.run(200), c.want_target);
        EXPECT_EQ(x.ft().size_ratio, c.want_ratio);
        EXPECT_EQ(x.ft().prob, c.want_prob);
    }

    // Location: the face centre (8, 8) against the window centre (4, 4) -> d2 32, ratio 32 x 1000 / 32.
    FaceTargetFixture x;
    x.t().fd_size_en = 1;
    x.t().prob.size_prob[0] = x.t().prob.size_prob[1] = 1024;
    x.t().prob.loc_axis[1] = 2000;
    x.t().prob.loc_prob[0] = 1024;
    x.f().fy.meter_fdy = 200;
    int32_t* mw = x.m.s().stat.meter_win;
    mw[0] = mw[2] = 0;
    mw[1] = mw[3] = 7;
    int32_t* e = x.f().area.entry[0];
    e[AE_FE_X_LO] = e[AE_FE_Y_LO] = 6;
    e[AE_FE_X_HI] = e[AE_FE_Y_HI] = 9;
    x.run(200);
    EXPECT_EQ(x.ft().dist2, 32);
    EXPECT_EQ(x.ft().loc_ratio, 1000);
    EXPECT_EQ(x.ft().loc_prob, 513);  // 1024 + (1000 x -1024 + 1000) / 2000
}

// A robust face with face state 0: the robust count climbs while the trust count lets the face
// be dropped (case 35, the robust target kept), then at the count the face locks (case 11, state 2).
TEST(FaceTarget, RobustFaceLocks) {
    FaceTargetFixture x;
    x.t().fd_rbcnt_th = 3;
    x.t().trust_cnt_fdin = 5;
    x.f().fd_state = 0;
    const int32_t want_case[] = {35, 35, 11};
    for (int frame = 0; frame < 3; ++frame) {
        x.f().fd_rob = 1;  // the face luminance finds it robust every frame
        const int32_t out = x.run(1000);
        SCOPED_TRACE(frame);
        EXPECT_EQ(x.f().fd_case, want_case[frame]);
        EXPECT_EQ(static_cast<uint32_t>(x.f().fd_rbt), static_cast<uint32_t>(frame + 1));
        if (frame < 2) {
            EXPECT_EQ(x.f().fd_rob, 0);
            EXPECT_EQ(x.f().fd_ot, 1);
            EXPECT_EQ(out, 200);  // the robust target kept from the first frame
            EXPECT_EQ(x.m.s().nb.target.face.lock, 0);
        } else {
            EXPECT_EQ(out, kNormal);
            EXPECT_EQ(x.m.s().nb.target.face.lock, 1);
            EXPECT_EQ(x.f().fd_state, 2);
        }
    }
}

// From the state an init without faces leaves (fail count 1024, face state 3): a robust face
// resets the fail count and locks; when it leaves (face state 1) the lock holds for "LockMaxCnt"
// frames, the target then steps to CWV + (N - CWV) / n for n frames, and case 43 ends face
// metering with face state 3.
TEST(FaceTarget, FaceLossFromAFreshInstance) {
    FaceTargetFixture x;
    x.f().fd_cnt[1] = 1024;
    x.f().fd_state = 3;
    x.t().fd_rbcnt_th = 2;
    x.t().found_thd = 1;
    x.t().lock_max_cnt = 4;
    x.t().smooth_return_frm = 3;
    x.m.s().metering.stat.cwv_y = 800;
    // The face arrives: the face luminance sets face state 0 and finds it robust.
    x.f().fd_state = 0;
    const int32_t arrive[] = {45, 45, 11, 1};
    for (int32_t c : arrive) {
        x.f().fd_rob = 1;
        x.run(1000, 600);
        EXPECT_EQ(x.f().fd_case, c);
    }
    EXPECT_EQ(x.f().fd_cnt[1], 0);
    // The face leaves.
    x.f().fd_state = 1;
    x.f().fd_rob = x.f().fd_ot = x.f().fd_rbt = 0;
    struct Step { int32_t fail, case_num, target, lock; } steps[] = {
        {1, 42, 600, 1}, {2, 42, 600, 1}, {3, 42, 600, 1}, {4, 42, 600, 1},
        {5, 44, 800 + (600 - 800) / 3, 0}, {6, 44, 734, 0}, {7, 44, 734, 0},
        {8, 43, 600, 0},
    };
    for (const auto& s : steps) {
        const int32_t out = x.run(0, 600);
        SCOPED_TRACE(s.fail);
        EXPECT_EQ(x.f().fd_cnt[1], s.fail);
        EXPECT_EQ(x.f().fd_cnt[0], 0);
        EXPECT_EQ(x.f().fd_case, s.case_num);
        EXPECT_EQ(out, s.target);
        EXPECT_EQ(x.m.s().nb.target.face.lock, s.lock);
    }
    EXPECT_EQ(x.f().fd_state, 3);
}

// Face metering off gives the normal target and no lock; one-touch metering gives the one-touch
// target (the face target once the fail count is 0) over it.
TEST(FaceTarget, FaceMeteringOffAndOneTouch) {
    struct Case { int32_t face_en, one_touch, fail; int32_t want; } cases[] = {
        {0, 0, 0, kNormal},
        {0, 1, 0, 200},
        {1, 1, 3, kNormal},   // fail count non-zero, not AE state 3: the normal target
        {1, 0, 0, 200},
    };
    for (const auto& c : cases) {
        FaceTargetFixture x;
        std::string& log = capture_log(0x80);
        x.m.t().flow.face_en = c.face_en;
        x.ft().one_touch = c.one_touch;
        x.f().fd_cnt[1] = c.fail;
        x.t().lock_max_cnt = 100;  // a fail count locks
        SCOPED_TRACE(c.face_en * 10 + c.one_touch);
        EXPECT_EQ(x.run(1000), c.want);
        if (c.face_en == 0 || c.one_touch == 1) {
            EXPECT_EQ(x.m.s().nb.target.face.lock, 0);
        }
        EXPECT_EQ(log.find("[check_face_target_v7_0] FaceAE Disable:0\n") != std::string::npos, c.face_en == 0);
        EXPECT_EQ(log.find("[check_face_target_v7_0] one touch:1\n") != std::string::npos, c.one_touch == 1);
    }
}

// No face: the found count and the flow's face flags clear, the fail count grows, the FIR counter
// restarts; the 4-cell mode is reported whatever the log mask; the v7_s member keeps the
// probability its face weighting left and logs under its own head.
TEST(FaceTarget, NoFaceAndTheV7sMember) {
    FaceTargetFixture x;
    std::string& log = capture_log(0);
    x.f().fd_cnt[0] = 5;
    x.f().cwr_smooth.fir_counter = 9;
    x.m.s().common.stable.face_stable = 1;
    x.m.s().common.stable.final_stable = 1;
    x.m.s().common.target_mode = 6;
    x.run(0);
    EXPECT_EQ(x.f().fd_cnt[0], 0);
    EXPECT_EQ(x.f().fd_cnt[1], 1);
    EXPECT_EQ(x.f().cwr_smooth.fir_counter, 0u);
    EXPECT_EQ(x.m.s().common.stable.face_stable, 0);
    EXPECT_EQ(x.m.s().common.stable.final_stable, 0);
    EXPECT_EQ(log, "[check_face_target_v7_0] 4CELL_MVHDR(6) is not supported\n");

    FaceTargetFixture v;
    capture_log(0x80);
    v.t().fd_size_en = 1;
    v.t().prob.size_prob[0] = v.t().prob.size_prob[1] = 1024;
    v.f().fy.meter_fdy = 200;
    v.ft().prob = 300;
    int32_t out = 0;
    check_face_target_v7_s(v.m.d, 1000, kNormal, &out);
    EXPECT_EQ(out, 200);
    EXPECT_EQ(v.ft().prob, 300);
    EXPECT_EQ(v.prob()[19], 300);
    std::string& log2 = capture_log(0x80);
    check_face_target_v7_s(v.m.d, 1000, kNormal, &out);
    EXPECT_NE(log2.find("[check_face_target_v7_s][0] frm:2, Prob:300"), std::string::npos) << log2;
    EXPECT_NE(log2.find("[get_fd_cwr_v7_s]  y:1000"), std::string::npos);
}

// The face link threshold: an OE range of width 0 (skip 100, OE 0) is valid, skip 101 is not;
// "en_tar_dr" 0 keeps the threshold (ratio 1024), 1 applies the face-DR ratio.
TEST(FaceLink, ThresholdOeRangeAndRatio) {
    struct Case { int32_t skip, pct, en_tar_dr; bool warn; int32_t want; } cases[] = {
        {100, 0, 0, false, 600},
        {101, 0, 0, true, 600},
        {0, 10, 0, false, 450},   // OE Y 4000: (600 x 3000 + 2000) / 4000
        {0, 10, 1, false, 225},   // x 512 / 1024
    };
    for (const auto& c : cases) {
        FaceTargetFixture x;
        std::string& log = capture_log(0x80);
        ae_face_thd_Param& b = x.t().link;
        b.bv_points = b.dr_points = 1;
        b.oe_skip[0] = c.skip;
        b.oe_pct[0] = c.pct;
        b.oe_thd[0][0] = 3000;
        b.face_thd[0][0] = 600;
        b.min_thd[0][0] = 100;
        x.t().fd_rbt_upd_en = c.en_tar_dr;
        x.t().link_fddr.points = 1;
        x.t().link_fddr.y[0] = 512;
        SCOPED_TRACE(c.skip * 100 + c.en_tar_dr);
        EXPECT_EQ(fd_link_targ_v7_0(x.m.d, 400), c.want);
        EXPECT_EQ(x.f().link.fddr_ratio, c.en_tar_dr ? 512 : 1024);
        EXPECT_EQ(log.find("[get_fd_link_tar_oe] warning, invalid bound range") != std::string::npos, c.warn);
    }
}

// The v7_s face weighting: without the control meter's face flag the total is 0; with it the
// BV, size and location tables multiply (the switched tables read 1024 when off).
TEST(FaceLink, WeightingV7s) {
    struct Case { int32_t face, bv_en, loc_en; int32_t want_total, want_loc; } cases[] = {
        {0, 1, 1, 0, 0},
        {1, 0, 0, 512, 1024},
        {1, 1, 1, (256 * ((512 * 768) / 1024)) >> 10, 768},
    };
    for (const auto& c : cases) {
        FaceTargetFixture x;
        x.f().weighting.cntrl_face = c.face;
        x.t().link_size.points = 1;
        x.t().link_size.y[0] = 512;
        x.t().bv_lut = {c.bv_en, 1, {0}, {256}};
        x.t().loc_lut = {c.loc_en, 1, {0}, {768}};
        get_face_weighting_v7_s(x.m.d);
        SCOPED_TRACE(c.face * 100 + c.bv_en);
        EXPECT_EQ(x.f().weighting.total_prob, c.want_total);
        EXPECT_EQ(x.f().weighting.loc_prob, c.want_loc);
    }
}
