// The face target through its core (its two calls, with the record a platform hands it): the
// plain threshold, the face-balanced threshold's place, the bounds and the face probability
// entries, the face probability, the hold/lock state machine through a face's arrival and loss,
// face metering off and one-touch, the frame without a face and the v7_s form; the face-balanced
// threshold and the face probability through their own cores. The face link threshold of the v7_0
// adapter (its OE figures read from the frame's histogram) and the v7_s face weighting on an instance.
#include <gtest/gtest.h>

#include <memory>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_param_Records.h"
#include "ae_platform_policy.h"
#include "ae_targets_v7_0.h"
#include "targets_frame.h"

namespace ae_face_target_test {

namespace {

constexpr int32_t kNormal = 500;

// What a platform hands the face target: tuning, frame values and the face-tracking words it keeps.
struct FaceCore {
    std::unique_ptr<config::ae_group_Param> g{new config::ae_group_Param()};
    int32_t found = 0, fail = 0, trust = 0, rbt = 0, rob = 0, ot = 0, fd_state = 0, fd_case = 0;
    int32_t face_stable = 0, final_stable = 0, lock = 0, target_y = 0;
    uint32_t fir_counter = 0;
    ae_face_target_state ft = {};
    ae_target_prob_info prob = {};
    int32_t entry[AE_FE_WORDS] = {};
    int32_t win[4] = {};  // the metering window: x low, x high, y low, y high
    uint64_t area0 = 0;   // the first face's area
    int32_t balanced_thd = 0;  // the platform's face-balanced threshold
    ae_face_target_io io = {};
    FaceCore() {
        t().bound_ratio[0] = 256;   // lower bound 128
        t().bound_ratio[1] = 4096;  // upper bound 2048
        t().plain_thd[0] = t().plain_thd[1] = 400;
        g->flow.face_en = 1;
        io.g = g.get();
        io.bv = io.hdr_bv = 2000;
        io.cwv = io.hdr_cwv = 500;
        io.base = 512;
        io.found = &found;
        io.fail = &fail;
        io.trust = &trust;
        io.rbt = &rbt;
        io.rob = &rob;
        io.ot = &ot;
        io.fd_state = &fd_state;
        io.fd_case = &fd_case;
        io.face_stable = &face_stable;
        io.final_stable = &final_stable;
        io.fir_counter = &fir_counter;
        io.lock = &lock;
        io.target_y = &target_y;
        io.ft = &ft;
        io.prob = &prob;
        io.entry0 = entry;
        io.face_prob = true;
    }
    ae_face_Param& t() { return g->face; }
    // As a platform runs it: the face-balanced threshold before, the face probability between the
    // two calls.
    int32_t run(int32_t y, int32_t normal = kNormal, const ae_platform_policy& p = ae_policy_v7_0) {
        if (ae_face_target_wants_balanced(p, io, y)) io.balanced = balanced_thd;
        const ae_face_target_run r = ae_face_target_begin(p, io, y);
        int32_t prob = 0;
        if (r.wants_prob) {
            const ae_face_prob_in in = {&g->face, io.bv, win, entry, area0, io.meter_fdy};
            prob = face_prob_measure(ae_policy_v7_0, in, &ft);
        }
        int32_t out = -1;
        EXPECT_EQ(ae_face_target_end(p, io, r, prob, normal, &out), 1);
        return out;
    }
};

}  // namespace

// The plain threshold follows the BV line (a range with a 0 end reads as 0..4000, the night
// start blends in by the night probability); the face CWR is CWV x thd / Y, one more when the
// threshold lies below the metered face luminance.
TEST(FaceTarget, PlainThresholdAndFaceCwr) {
    struct Case { int32_t bv0, bv1, bv, night_thd, night_p, meter_fdy, want_thd, want_cwr; } cases[] = {
        {0, 0, 1000, 0, 0, 0, 300, 750},        // 200 + 400 x 1000 / 4000; 500 x 300 / 200
        {1000, 0, 1000, 0, 0, 0, 300, 750},     // either end 0: 0..4000
        {1000, 3000, 2000, 0, 0, 0, 400, 1000},
        {0, 0, 1000, 0, 0, 301, 300, 751},      // just below meter_FDY: + 1
        {0, 0, 1000, 0, 0, 300, 300, 750},
        {0, 0, 0, 1224, 512, 0, 712, 1780},     // start (512 x 1224 + 512 x 200) >> 10
    };
    for (const auto& c : cases) {
        FaceCore x;
        x.t().plain_bv[0] = c.bv0;
        x.t().plain_bv[1] = c.bv1;
        x.t().plain_thd[0] = 200;
        x.t().plain_thd[1] = 600;
        x.t().plain_night_thd = c.night_thd;
        x.io.night_p = c.night_p;
        x.io.bv = c.bv;
        x.io.meter_fdy = c.meter_fdy;
        x.run(200);
        SCOPED_TRACE(c.bv0 * 100 + c.meter_fdy);
        EXPECT_EQ(x.ft.thd, c.want_thd);
        EXPECT_EQ(x.ft.face_cwr, c.want_cwr);
        EXPECT_EQ(x.target_y, c.want_thd);
    }
}

// The face-balanced threshold: the BV x DR tables, the OE correction held above the minimum, and
// the face-DR ratio; with it switched on the face target takes the platform's balanced threshold
// in place of the plain one.
TEST(FaceTarget, FaceBalancedThreshold) {
    capture_log(0x80);
    std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
    ae_face_thd_Param& b = g->face.fbt;
    b.bv_points = 1;
    b.dr_points = 2;
    b.dr[0] = 0;
    b.dr[1] = 4000;
    b.oe_thd[0][0] = b.oe_thd[0][1] = 3000;
    b.face_thd[0][0] = 400;
    b.face_thd[0][1] = 800;           // at DR 3000: 700
    b.min_thd[0][0] = b.min_thd[0][1] = 100;
    g->face.fddr.points = 1;
    g->face.fddr.y[0] = 2048;
    ae_face_target_state ft = {};
    ft.oe_y = 4000;
    EXPECT_EQ(face_fbt_threshold(g->face, 2000, 0, 3000, 77, &ft), 1050);  // x 2048 / 1024
    EXPECT_EQ(ft.face_thd, 700);
    EXPECT_EQ(ft.corr_thd, 525);      // (700 x 3000 + 2000) / 4000
    EXPECT_EQ(ft.pure_thd, 525);
    EXPECT_EQ(ft.fbt_thd, 1050);

    // No OE luminance (an invalid OE range gives 0): no OE correction.
    ft.oe_y = 0;
    face_fbt_threshold(g->face, 2000, 0, 3000, 77, &ft);
    EXPECT_EQ(ft.pure_thd, ft.face_thd);

    FaceCore x;
    x.t().fbt_en = 1;
    x.balanced_thd = 1050;
    x.run(500);
    EXPECT_EQ(x.ft.thd, 1050);
    EXPECT_EQ(x.ft.face_cwr, 1050);  // 500 x 1050 / 500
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
        FaceCore x;
        x.t().plain_thd[0] = x.t().plain_thd[1] = 500;
        x.ft.prob = 700;
        x.prob.prob[0] = 1024;
        SCOPED_TRACE(c.y);
        EXPECT_EQ(x.run(c.y, 100), c.want);
        EXPECT_EQ(x.prob.prob[19], 700);
        EXPECT_EQ(x.prob.prob[20], c.in);
        EXPECT_EQ(x.prob.prob[21], c.up);
        EXPECT_EQ(x.prob.prob[22], c.lo);
        EXPECT_EQ(x.prob.prob[0], (1024 * 324 + 512) / 1024);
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
        FaceCore x;
        x.t().fd_size_en = 1;
        x.t().prob.size_axis[1] = 10000;
        x.t().prob.size_prob[1] = 1024;
        x.t().prob.loc_axis[1] = 1000;
        x.t().prob.loc_prob[0] = x.t().prob.loc_prob[1] = 1024;
        x.io.meter_fdy = 200;
        x.area0 = c.area;
        SCOPED_TRACE(c.area);
        EXPECT_EQ(x.run(200), c.want_target);
        EXPECT_EQ(x.ft.size_ratio, c.want_ratio);
        EXPECT_EQ(x.ft.prob, c.want_prob);
    }

    // Location: the face centre (8, 8) against the window centre (4, 4) -> d2 32, ratio 32 x 1000 / 32.
    std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
    g->face.prob.size_prob[0] = g->face.prob.size_prob[1] = 1024;
    g->face.prob.loc_axis[1] = 2000;
    g->face.prob.loc_prob[0] = 1024;
    const int32_t win[4] = {0, 7, 0, 7};
    int32_t e[AE_FE_WORDS] = {};
    e[AE_FE_X_LO] = e[AE_FE_Y_LO] = 6;
    e[AE_FE_X_HI] = e[AE_FE_Y_HI] = 9;
    ae_face_target_state ft = {};
    const ae_face_prob_in in = {&g->face, 2000, win, e, 0, 200};
    face_prob_measure(ae_policy_v7_0, in, &ft);
    EXPECT_EQ(ft.dist2, 32);
    EXPECT_EQ(ft.loc_ratio, 1000);
    EXPECT_EQ(ft.loc_prob, 513);  // 1024 + (1000 x -1024 + 1000) / 2000

    // The host's metering window at the int32 ends: the squared distances reach 2^63 and more
    // (they overflowed), the distance is held and the ratio formed whole.
    const struct { int32_t edge; int32_t dist2, loc_ratio; } far[] = {
        {INT32_MIN, INT32_MAX, 1000},  // (2^31 + 8)^2 x 2 over (2^31)^2 x 2
        {INT32_MAX, INT32_MAX, 999},   // (2^31 - 9)^2 x 2 over (2^31 - 1)^2 x 2
    };
    for (const auto& c : far) {
        const int32_t w[4] = {c.edge, c.edge, c.edge, c.edge};
        ae_face_target_state st = {};
        const ae_face_prob_in fin = {&g->face, 2000, w, e, 0, 200};
        face_prob_measure(ae_policy_v7_0, fin, &st);
        EXPECT_EQ(st.dist2, c.dist2) << c.edge;
        EXPECT_EQ(st.loc_ratio, c.loc_ratio) << c.edge;
    }
}

// A robust face with face state 0: the robust count climbs while the trust count lets the face
// be dropped (case 35, the robust target kept), then at the count the face locks (case 11, state 2).
TEST(FaceTarget, RobustFaceLocks) {
    FaceCore x;
    x.t().fd_rbcnt_th = 3;
    x.t().trust_cnt_fdin = 5;
    const int32_t want_case[] = {35, 35, 11};
    for (int frame = 0; frame < 3; ++frame) {
        x.rob = 1;  // the face luminance finds it robust every frame
        const int32_t out = x.run(1000);
        SCOPED_TRACE(frame);
        EXPECT_EQ(x.fd_case, want_case[frame]);
        EXPECT_EQ(static_cast<uint32_t>(x.rbt), static_cast<uint32_t>(frame + 1));
        if (frame < 2) {
            EXPECT_EQ(x.rob, 0);
            EXPECT_EQ(x.ot, 1);
            EXPECT_EQ(out, 200);  // the robust target kept from the first frame
            EXPECT_EQ(x.lock, 0);
        } else {
            EXPECT_EQ(out, kNormal);
            EXPECT_EQ(x.lock, 1);
            EXPECT_EQ(x.fd_state, 2);
        }
    }
}

// From the state an init without faces leaves (fail count 1024, face state 3): a robust face
// resets the fail count and locks; when it leaves (face state 1) the lock holds for "LockMaxCnt"
// frames, the target then steps to CWV + (N - CWV) / n for n frames, and case 43 ends face
// metering with face state 3.
TEST(FaceTarget, FaceLossFromAFreshInstance) {
    FaceCore x;
    x.fail = 1024;
    x.t().fd_rbcnt_th = 2;
    x.t().found_thd = 1;
    x.t().lock_max_cnt = 4;
    x.t().smooth_return_frm = 3;
    x.io.cwv = 800;
    // The face arrives: the face luminance sets face state 0 and finds it robust.
    x.fd_state = 0;
    const int32_t arrive[] = {45, 45, 11, 1};
    for (int32_t c : arrive) {
        x.rob = 1;
        x.run(1000, 600);
        EXPECT_EQ(x.fd_case, c);
    }
    EXPECT_EQ(x.fail, 0);
    // The face leaves.
    x.fd_state = 1;
    x.rob = x.ot = x.rbt = 0;
    struct Step { int32_t fail, case_num, target, lock; } steps[] = {
        {1, 42, 600, 1}, {2, 42, 600, 1}, {3, 42, 600, 1}, {4, 42, 600, 1},
        {5, 44, 800 + (600 - 800) / 3, 0}, {6, 44, 734, 0}, {7, 44, 734, 0},
        {8, 43, 600, 0},
    };
    for (const auto& s : steps) {
        const int32_t out = x.run(0, 600);
        SCOPED_TRACE(s.fail);
        EXPECT_EQ(x.fail, s.fail);
        EXPECT_EQ(x.found, 0);
        EXPECT_EQ(x.fd_case, s.case_num);
        EXPECT_EQ(out, s.target);
        EXPECT_EQ(x.lock, s.lock);
    }
    EXPECT_EQ(x.fd_state, 3);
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
        FaceCore x;
        std::string& log = capture_log(0x80);
        x.g->flow.face_en = c.face_en;
        x.ft.one_touch = c.one_touch;
        x.fail = c.fail;
        x.t().lock_max_cnt = 100;  // a fail count locks
        SCOPED_TRACE(c.face_en * 10 + c.one_touch);
        EXPECT_EQ(x.run(1000), c.want);
        if (c.face_en == 0 || c.one_touch == 1) {
            EXPECT_EQ(x.lock, 0);
        }
        EXPECT_EQ(log.find("[check_face_target_v7_0] FaceAE Disable:0\n") != std::string::npos, c.face_en == 0);
        EXPECT_EQ(log.find("[check_face_target_v7_0] one touch:1\n") != std::string::npos, c.one_touch == 1);
    }
}

// No face: the found count and the flow's face flags clear, the fail count grows, the FIR counter
// restarts; the 4-cell mode is reported whatever the log mask; the v7_s form (no face probability
// of its own) keeps the probability its face weighting left and logs under its own head.
TEST(FaceTarget, NoFaceAndTheV7sForm) {
    FaceCore x;
    std::string& log = capture_log(0);
    x.found = 5;
    x.fir_counter = 9;
    x.face_stable = x.final_stable = 1;
    x.io.target_mode = 6;
    x.run(0);
    EXPECT_EQ(x.found, 0);
    EXPECT_EQ(x.fail, 1);
    EXPECT_EQ(x.fir_counter, 0u);
    EXPECT_EQ(x.face_stable, 0);
    EXPECT_EQ(x.final_stable, 0);
    EXPECT_EQ(log, "[check_face_target_v7_0] 4CELL_MVHDR(6) is not supported\n");

    FaceCore v;
    capture_log(0x80);
    v.t().fd_size_en = 1;
    v.t().prob.size_prob[0] = v.t().prob.size_prob[1] = 1024;
    v.io.meter_fdy = 200;
    v.io.face_prob = false;
    v.ft.prob = 300;
    EXPECT_EQ(v.run(1000, kNormal, ae_policy_v7_s), 200);
    EXPECT_EQ(v.ft.prob, 300);
    EXPECT_EQ(v.prob.prob[19], 300);
    std::string& log2 = capture_log(0x80);
    v.run(1000, kNormal, ae_policy_v7_s);
    EXPECT_NE(log2.find("[check_face_target_v7_s][0] frm:2, Prob:300"), std::string::npos) << log2;
    EXPECT_NE(log2.find("[get_fd_cwr_v7_s]  y:1000"), std::string::npos);
}

namespace {

// A v7_0 instance whose long-exposure histogram holds 900 pixels at 0 and 100 at 4000: the bright
// tone and the OE luminance read 4000.
constexpr uint32_t kHistY = 4;

struct FaceTargetFixture {
    MeterInstance m;
    StatBuffer buf{16, 16};
    FaceTargetFixture() {
        m.s().stat_links.main.hist = buf.hist();
        for (uint32_t b = 0; b < AE_HIST_BINS; ++b) StatBuffer::put(buf.hist() + 4 * (AE_HIST_BINS * kHistY + b), 0);
        StatBuffer::put(buf.hist() + 4 * (AE_HIST_BINS * kHistY + 0), 900);
        StatBuffer::put(buf.hist() + 4 * (AE_HIST_BINS * kHistY + 1000), 100);
        StatBuffer::put(buf.hist() + AE_HIST_COUNTS + 4 * kHistY, 1000);
        m.s().meter.base_target = 512;
        m.s().metering.stat.cwv_y = 500;
        m.s().metering.bv.real_x1000 = 2000;
        m.t().flow.face_en = 1;
    }
    ae_face_Param& t() { return m.t().face; }
    ae_v7_0_face_track_state& f() { return m.s().face_track; }
};

}  // namespace

// The face link threshold: an OE range of width 0 (skip 100, OE 0) is valid, skip 101 is not;
// "en_tar_dr" 0 keeps the threshold (ratio 1024), 1 applies the face-DR ratio.
TEST(FaceLink, ThresholdOeRangeAndRatio) {
    struct Case { int32_t skip, pct, en_tar_dr; bool warn; int32_t want; } cases[] = {
        {100, 0, 0, false, 600},
        {101, 0, 0, true, 600},
        {0, 10, 0, false, 450},   // OE Y 4000: (600 x 3000 + 2000) / 4000
        {0, 10, 1, false, 225},   // x 512 / 1024
        // Tuning shares at the int32 bottom: the bounds are formed in 64 bits (0 - INT32_MIN and
        // -1 - INT32_MIN overflowed) and the range is refused as any negative share is.
        {100, INT32_MIN, 0, true, 600},
        {101, INT32_MIN, 0, true, 600},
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

}  // namespace ae_face_target_test
