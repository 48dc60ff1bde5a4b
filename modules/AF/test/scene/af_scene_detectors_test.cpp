// The scene-change detectors on their own: the change counter and the stability window, the
// frame scaling, and each detector's rules at the edges that decide them.
#include <gtest/gtest.h>

#include "af_scene_fixture.h"
#include "af_scene_parts.h"

using af_scene_test::logged;
using af_scene_test::Rig;

// A count that reached N holds through quiet frames; below N a quiet frame restarts it; a
// threshold below 1 clears it.
TEST(SceneBlocks, ChangeCounter) {
    struct Case {
        const char* name;
        int32_t need, thr;
        int32_t cur[5];
        int32_t flags[5];
        int32_t pcts[5];
    } cases[] = {
        {"reaches and holds", 2, 10, {50, 50, 0, 0, 50}, {0, 1, 1, 1, 1}, {50, 100, 100, 100, 100}},
        {"quiet frame restarts", 3, 10, {50, 50, 0, 50, 50}, {0, 0, 0, 0, 0}, {33, 66, 0, 33, 66}},
        {"at the threshold is quiet", 1, 10, {10, -10, 11, 0, 0}, {0, 0, 1, 1, 1}, {0, 0, 100, 100, 100}},
        {"threshold 0 clears", 1, 0, {50, 50, 50, 50, 50}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        scd_ChangeCounter counter{};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(scd_updateChangeCounter(&counter, c.need, c.thr, 0, c.cur[i]), c.flags[i]) << c.name << " " << i;
            EXPECT_EQ(counter.pct, c.pcts[i]) << c.name << " " << i;
        }
    }
    // A threshold below 1 clears a count that had been reached.
    scd_ChangeCounter counter{};
    scd_updateChangeCounter(&counter, 1, 5, 0, 100);
    EXPECT_EQ(counter.flag, 1);
    EXPECT_EQ(scd_updateChangeCounter(&counter, 1, 0, 0, 100), 0);
    EXPECT_EQ(counter.count, 0);
}

// Stable once at least K of the last N earlier samples lie within T of the newest and N samples
// came before it; K is at most N; a window below 1 is stable and empty.
TEST(SceneBlocks, StableWindow) {
    struct Case {
        const char* name;
        int32_t window, need, tol;
        int32_t cur[5];
        int32_t stable[5];
    } cases[] = {
        {"settles after N", 2, 2, 5, {100, 101, 102, 103, 104}, {0, 0, 1, 1, 1}},
        {"K above N taken as N", 2, 9, 5, {100, 101, 102, 103, 104}, {0, 0, 1, 1, 1}},
        {"a jump unsettles", 2, 2, 5, {100, 101, 102, 200, 201}, {0, 0, 1, 0, 0}},
        {"one of two within", 2, 1, 5, {100, 101, 102, 200, 201}, {0, 0, 1, 0, 1}},
        {"window 0", 0, 3, 5, {100, 900, -50, 7, 7}, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        scd_StableWindow w{};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(scd_updateStableWindow(&w, c.window, c.need, c.tol, c.cur[i]), c.stable[i]) << c.name << " " << i;
        }
    }
    scd_StableWindow w{};
    for (int32_t v : {10, 12, 14}) scd_updateStableWindow(&w, 2, 2, 5, v);
    EXPECT_EQ(w.mean, 11);
    EXPECT_EQ(w.pct, 100);
    scd_updateStableWindow(&w, 0, 2, 5, 10);
    EXPECT_EQ(w.filled, 0);
}

// Tuned counts are given at the base frame time: scaled to the frame time and rounded, taken
// modulo 100; a frame time of 0 gives 0, so every count sits at its lower clamp.
TEST(SceneBlocks, FrameScaling) {
    struct Case {
        int32_t frame_time, base, p, n, up_to_2;
    } cases[] = {
        {33, 33, 10, 10, 10}, {66, 33, 10, 5, 5}, {16, 33, 10, 21, 10}, {0, 33, 10, 0, 2},
        {33, 33, 130, 30, 30}, {33, 33, 1, 1, 2},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.d()->input.frameTime = c.frame_time;
        rig.d()->input.baseFrameTime = c.base;
        EXPECT_EQ(scd_frames(rig.d(), c.p), c.n) << c.frame_time << " " << c.p;
        EXPECT_EQ(scd_framesUpTo(rig.d(), c.p, 2), c.up_to_2) << c.frame_time << " " << c.p;
    }
}

// GYRO: the magnitude off the reference for N frames latches the change; stable only in Monitor
// or with hybrid AF; the change test waits for a reference.
TEST(SceneDetectors, Gyro) {
    Rig rig;
    rig.s0.gyro_chg_num = 2;
    rig.s0.gyro_chg_thr = 100;
    rig.s0.gyro_stb_thr = 50;
    rig.s0.gyro_stb_num = 2;
    ASSERT_EQ(rig.load(), 0);
    af_Scene_Data* d = rig.d();
    af_SceneInput& in = d->input;
    in.gyroValid = 1;
    in.gyroX = 300;
    in.gyroY = 400;
    scd_detectGyro(d);  // no reference yet
    EXPECT_EQ(d->chg[kScdBitGyro], 0);
    EXPECT_EQ(d->output.gyroMag, 500);
    d->det.gyro_ref = 0;
    scd_detectGyro(d);
    EXPECT_EQ(d->chg[kScdBitGyro], 0);
    scd_detectGyro(d);
    EXPECT_EQ(d->chg[kScdBitGyro], 1);
    in.gyroX = in.gyroY = 0;
    for (int i = 0; i < 3; ++i) scd_detectGyro(d);
    EXPECT_EQ(d->chg[kScdBitGyro], 1) << "latched";
    EXPECT_EQ(d->stb[kScdBitGyro], 1);
    in.afState = 3;
    scd_detectGyro(d);
    EXPECT_EQ(d->stb[kScdBitGyro], 0) << "not stable outside Monitor";
    EXPECT_TRUE(logged("SCD_D: GYRO(ref,cur,stb) (0,0,0) TH[100"));
}

// GMV: a vector of confidence 0 never changes and is stable; a confident one is measured
// against the range the maximum gives.
TEST(SceneDetectors, Gmv) {
    Rig rig;
    rig.s0.gmv_num = 2005;
    ASSERT_EQ(rig.load(), 0);
    af_Scene_Data* d = rig.d();
    af_SceneInput& in = d->input;
    d->det.gmv_ref = 0;
    in.gmvMax = 100;
    in.gmvX = 100 << 8;
    in.gmvY = 0;
    scd_detectGMV(d);
    EXPECT_EQ(d->output.gmvPercent, 70);  // 100 of a range of 141
    EXPECT_EQ(d->output.gmvConfidence, 0);
    EXPECT_EQ(d->chg[kScdBitGmv], 0);
    EXPECT_EQ(d->stb[kScdBitGmv], 1);
    in.gmvConfX = 90;
    scd_detectGMV(d);
    EXPECT_EQ(d->output.gmvConfidence, 90);
    EXPECT_EQ(d->chg[kScdBitGmv], 0);
    scd_detectGMV(d);
    EXPECT_EQ(d->chg[kScdBitGmv], 1);
    EXPECT_EQ(d->stb[kScdBitGmv], 0);
    in.gmvMax = 0;
    scd_detectGMV(d);
    EXPECT_EQ(d->chg[kScdBitGmv], 0);
    EXPECT_EQ(d->stb[kScdBitGmv], 1);
    EXPECT_TRUE(logged("SCD_D: GMV(cur,x,y) (100 / 90 ,X: 25600/90 "));
}

// Refocus: within a search an ISO doubling is a whole stop (100) and latches the change; a ratio
// of 1.9 is 0 stops; outside a search the frame's values alone count.
TEST(SceneDetectors, Refocus) {
    struct Case {
        const char* name;
        int32_t state, iso2;
        int32_t change, stable;
    } cases[] = {
        {"doubling in a search", 3, 200, 1, 0},
        {"1.9 in a search", 3, 190, 0, 1},
        {"doubling in Monitor", 7, 200, 0, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        d->input.afState = c.state;
        d->input.iso = 100;
        d->input.exposure = 10000;
        scd_detectRefocus(d);
        d->input.iso = c.iso2;
        scd_detectRefocus(d);
        EXPECT_EQ(d->chg[kScdBitRefocus], c.change) << c.name;
        EXPECT_EQ(d->stb[kScdBitRefocus], c.stable) << c.name;
    }
}

// FV: windows with zero values and references do not change; more than half the windows off
// their references, counted more than N times, is a change.
TEST(SceneDetectors, MultiZoneFv) {
    Rig rig;
    rig.s1.fv_chg_num = 2;
    rig.s1.fv_stb_num = 2;
    rig.s1.fv_chg_drop = 120;
    rig.s1.fv_chg_rise = 80;
    rig.s1.fv_stb_thr = 10;
    ASSERT_EQ(rig.load(), 0);
    af_Scene_Data* d = rig.d();
    d->input.winNum = 4;
    for (int i = 0; i < 4; ++i) scd_detectFV(d);
    EXPECT_EQ(d->det.fv_chg_count, 0);
    EXPECT_EQ(d->chg[kScdBitFv], 0);
    for (int k = 0; k < 4; ++k) d->det.fv_ref[k] = 1000;
    for (int k = 0; k < 3; ++k) d->input.winFv[k] = 500;
    d->input.winFv[3] = 1000;
    for (int i = 0; i < 3; ++i) scd_detectFV(d);
    EXPECT_EQ(d->chg[kScdBitFv], 1);
    EXPECT_EQ(d->stb[kScdBitFv], 1);
}

// Every detector its tuning turns off reports no change and a stable scene.
TEST(SceneDetectors, DisabledReportQuietAndStable) {
    Rig rig;
    ASSERT_EQ(rig.load(), 0);
    af_Scene_Data* d = rig.d();
    af_SceneInput& in = d->input;
    in.gyroValid = 1;
    in.gyroX = 5000;
    in.acceValid = 1;
    in.acceX = 5000;
    in.gmvX = 1 << 20;
    in.gmvConfX = 100;
    in.gmvMax = 0;  // the tuned GMV counts always decode to at least 1
    in.winNum = 4;
    in.winFv[0] = 100;
    in.histogram[2] = 0;
    for (int32_t bit : {kScdBitGyro, kScdBitAcce, kScdBitGmv, kScdBitFv, kScdBitHist}) {
        d->chg[bit] = 1;
        d->stb[bit] = 0;
    }
    d->det.gyro_ref = d->det.gmv_ref = 0;
    for (int32_t& r : d->det.acce_ref) r = 0;
    scd_detectGyro(d);
    scd_detectAcce(d);
    scd_detectGMV(d);
    scd_detectFV(d);
    scd_detectHist(d);
    for (int32_t bit : {kScdBitGyro, kScdBitAcce, kScdBitGmv, kScdBitFv, kScdBitHist}) {
        EXPECT_EQ(d->chg[bit], 0) << bit;
        EXPECT_EQ(d->stb[bit], 1) << bit;
    }
    EXPECT_TRUE(logged("SCD_D: GYRO(ref,cur,stb) (0,5000,1) "));
    EXPECT_TRUE(logged("SCD_D: GMV(cur,x,y) "));
}

// GSum: a window changes when a channel moves by the tuned percentage and by the stable value;
// more windows than the area limit must change, frame after frame; the sums are compensated for
// the brightness change since the reference (2^(dBV / 10 / 100) with a negative BV base,
// 2^(-10 dBV / base / 100) with a positive one).
TEST(SceneDetectors, GSumAreaAndBrightness) {
    struct Case {
        const char* name;
        int32_t bv_base, bv, cur, moved_refs;
        int32_t change;
    } cases[] = {
        {"two of four: within the area limit", 1000, 0, 1000, 2, 0},
        {"three of four: beyond it", 1000, 0, 1000, 3, 1},
        {"negative base: brighter sums move", -1, 100, 1000, 0, 1},
        {"positive base: brightness compensated", 100, 100, 1071, 0, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.s1.gsum_chg_thr = 5;
        rig.s1.gsum_chg_cnt = 2;
        rig.s1.gsum_chg_area = 50;
        rig.s1.gsum_stb = 10005;  // stable value 10, threshold 5
        rig.s1.gsum_stb_cnt = 2;
        rig.load();
        af_Scene_Data* d = rig.d();
        af_SceneInput& in = d->input;
        in.winNum = 4;
        in.bvBase = c.bv_base;
        in.bv = c.bv;
        d->det.gsum_ref_win_num = 4;
        for (int k = 0; k < 4; ++k) {
            in.winG[k] = in.winR[k] = in.winB[k] = c.cur;
            const int32_t ref = k < c.moved_refs ? 1100 : 1000;
            d->det.gsum_ref_g[k] = d->det.gsum_ref_r[k] = d->det.gsum_ref_b[k] = ref;
        }
        for (int i = 0; i < 3; ++i) scd_detectGSum(d);
        EXPECT_EQ(d->chg[kScdBitGSum], c.change) << c.name;
    }
    // Sums near the top of the range with a large compensation stay within it.
    Rig rig;
    rig.s1.gsum_chg_cnt = 2;
    rig.s1.gsum_stb_cnt = 2;
    rig.load();
    af_Scene_Data* d = rig.d();
    d->input.winNum = 1;
    d->input.winG[0] = INT32_MAX;
    d->input.bvBase = -1;
    d->input.bv = 900;
    scd_detectGSum(d);
    EXPECT_TRUE(logged("nGRB=(2147483647,0,0)"));
}

// LD: the confidence state flipping for 2 x N frames is a change, unless a confident reading
// lies beyond ldDist; a position change needs a confidence above ldConf; at an end of the lens
// range neither counts.
TEST(SceneDetectors, Laser) {
    struct Case {
        const char* name;
        int32_t conf, dist, pos, lens;
        int32_t change;
    } cases[] = {
        {"confident within reach", 80, 500, 400, 400, 1},
        {"confident beyond ldDist", 80, 1500, 400, 400, 0},
        {"not confident, position moved", 50, 500, 600, 400, 0},
        {"confident, position moved at the far end", 80, 1500, 150, 150, 0},
        {"confident, position moved", 80, 1500, 600, 400, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.s0.ld_chg_num = 2;
        rig.s0.ld_chg_thr = 50;
        rig.s0.ld_conf = 60;
        rig.s0.ld_dist = 1000;
        rig.s0.ld_stb_num = 3;
        rig.s0.ld_stb_thr = 20;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        af_SceneInput& in = d->input;
        in.hybridBits = 4;
        in.otpInf = 100;
        in.otpMacro = 900;
        in.infPos = 200;
        in.macroPos = 800;
        in.range = 0;
        in.laserConf = c.conf;
        in.laserDist = c.dist;
        in.laserPos = c.pos;
        in.lensPos = c.lens;
        d->det.ld_ref = 400;
        d->det.ld_conf_ref = 20;
        for (int i = 0; i < 4; ++i) scd_detectLD(d);
        EXPECT_EQ(d->chg[kScdBitLd], c.change) << c.name;
    }
}

// PD: a confident target off the lens by more than range x factor x weight for N frames is a
// change, while PD is sane (varianceThr 0 only asks for no abnormal entry and no input error)
// and the lens and the target are not both at an end of the range.
TEST(SceneDetectors, PhaseDetection) {
    struct Case {
        const char* name;
        int32_t variance_thr, abnormal, input_error, lens, target, second_target;
        int32_t change;
    } cases[] = {
        {"sane, target off", 0, 0, 0, 400, 600, 700, 1},
        {"an abnormal entry", 0, 5, 0, 400, 600, 600, 0},
        {"input error", 0, 0, 1, 400, 600, 600, 0},
        {"targets spread beyond varianceThr", 10, 0, 0, 400, 600, 700, 0},
        {"both at the far end", 0, 0, 0, 100, 0, 0, 0},
        {"target within the threshold", 0, 0, 0, 400, 440, 440, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.s0.pd_num = 2;
        rig.s0.pd_chg_thr = 50050;
        rig.s0.pd_conf = 50;
        rig.s0.variance_num = 4;
        rig.s0.variance_thr = c.variance_thr;
        rig.s0.pd_abnormal_cnt = 3;
        rig.s0.chk_err = 1;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        af_SceneInput& in = d->input;
        in.hybridBits = 2;
        in.pdUpdate = 1;
        in.otpInf = 100;
        in.otpMacro = 900;
        in.infPos = 200;
        in.macroPos = 800;
        in.range = 100;
        in.pdConfidence = 80;
        in.pdAbnormal = c.abnormal;
        in.inputError = c.input_error;
        in.lensPos = c.lens;
        in.pdTargetPos = c.target;
        d->det.pd_ref_pos = 0;
        scd_detectPD(d);
        in.pdTargetPos = c.second_target;
        scd_detectPD(d);
        EXPECT_EQ(d->chg[kScdBitPd], c.change) << c.name;
    }
}

// APSel: the first request latches the change; once the request is gone every frame counts toward
// the timeout, 9 frames on entering the camera, else 3 with flash, else 30 (at the base frame
// time); the frame after the timeout is stable even without AE ready. With AE ready the ready
// count decides after 3 frames, unless hybrid AF waits for a PD update.
TEST(SceneDetectors, ApSelTimeouts) {
    struct Case {
        const char* name;
        int32_t enter_cam, flash, ap_ready, hybrid_bits, pd_update;
        int32_t stable_after;  // frames without a request until stable
    } cases[] = {
        {"enter camera", 1, 0, 0, 0, 0, 10}, {"flash", 0, 1, 0, 0, 0, 4},        {"plain", 0, 0, 0, 0, 0, 31},
        {"enter camera wins over flash", 1, 1, 0, 0, 0, 10}, {"AE ready", 0, 0, 1, 0, 0, 3},
        {"AE ready, PD awaited", 0, 0, 1, 2, 0, 31},         {"AE ready, PD updated", 0, 0, 1, 2, 1, 3},
    };
    for (const Case& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        af_SceneInput& in = d->input;
        in.frameTime = in.baseFrameTime = 33;
        d->enter_cam_latch = c.enter_cam;
        in.flash = c.flash;
        in.hybridBits = c.hybrid_bits;
        in.pdUpdate = c.pd_update;
        in.apSel = 1;
        scd_detectAPSel(d);
        EXPECT_EQ(d->chg[kScdBitApSel], 1) << c.name;
        EXPECT_EQ(d->stb[kScdBitApSel], 0) << c.name;
        in.apSel = 0;
        in.apReady = c.ap_ready;
        int32_t frames = 0;
        while (d->stb[kScdBitApSel] == 0 && frames < 100) {
            scd_detectAPSel(d);
            ++frames;
            EXPECT_EQ(d->chg[kScdBitApSel], 1) << c.name << ": the request stays latched";
        }
        EXPECT_EQ(frames, c.stable_after) << c.name;
    }
}

// HIST: a flat picture (this frame's and the last frame's differences below the flatness limit
// F) reads as perfectly similar when its similarity is below the stable threshold T; a direction
// flat on its own that looks dissimilar (below the change threshold G) gives way to the other
// direction's similarity. F = 6 here, T = 800, G = 500.
TEST(SceneDetectors, HistPlanes) {
    struct Case {
        const char* name;
        int32_t last_h, last_v, dh, dv, vh, vv, r;
        int32_t change;  // after the same frame again, whose last differences are then this frame's
    } cases[] = {
        {"flat picture", 2, 2, 2, 2, 300, 400, 1001, 0},
        {"flat, already similar", 2, 2, 2, 2, 900, 950, 900, 0},
        {"last H not flat: V plane", 10, 2, 2, 2, 300, 400, 300, 0},
        {"V plane needs the last V flat", 10, 10, 2, 2, 300, 400, 300, 0},
        {"H plane", 2, 10, 2, 10, 300, 900, 900, 0},
        {"textured", 50, 50, 50, 50, 300, 400, 300, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.s1.hist_chg_thr = 500;
        rig.s1.hist_chg_num = 2;
        rig.s1.hist_stb = 6 * 10000 + 800;
        rig.s1.hist_stb_num = 2;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        d->det.hist_last_diff[0] = c.last_h;
        d->det.hist_last_diff[1] = c.last_v;
        d->input.histogram[0] = c.dh;
        d->input.histogram[1] = c.dv;
        d->input.histogram[2] = c.vh;
        d->input.histogram[6] = c.vv;
        scd_detectHist(d);
        EXPECT_EQ(d->output.histDiff, c.r) << c.name;
        EXPECT_EQ(d->det.hist_last_diff[0], c.dh) << c.name;
        EXPECT_EQ(d->det.hist_last_diff[1], c.dv) << c.name;
        // Two dissimilar results in a row are a change (N = 2); a frame that is flat with its
        // predecessor is not dissimilar.
        scd_detectHist(d);
        EXPECT_EQ(d->chg[kScdBitHist], c.change) << c.name;
    }
}

// ACCE: each axis against its own reference; one axis off it for N frames is a change, stable
// needs every axis settled, and only in Monitor or with hybrid AF; an axis without a reference
// is not tested for change.
TEST(SceneDetectors, AcceAxes) {
    struct Case {
        const char* name;
        bool with_ref;
        int32_t af_state, x;  // x on every frame; y and z stay at their references
        int32_t change, stable;
    } cases[] = {
        {"quiet", true, 7, 0, 0, 1},
        {"x off its reference", true, 7, 300, 1, 1},
        {"x off, no reference", false, 7, 300, 0, 1},
        {"quiet outside Monitor", true, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.s0.acce_chg_num = 2;
        rig.s0.acce_chg_thr = 100;
        rig.s0.acce_stb_thr = 50;
        rig.s0.acce_stb_num = 2;
        ASSERT_EQ(rig.load(), 0);
        af_Scene_Data* d = rig.d();
        af_SceneInput& in = d->input;
        in.afState = c.af_state;
        in.acceValid = 1;
        for (int32_t k = 0; k < 3; ++k) d->det.acce_ref[k] = c.with_ref ? 0 : kScdInvalid;
        in.acceX = c.x;
        in.acceY = in.acceZ = 0;
        for (int i = 0; i < 4; ++i) scd_detectAcce(d);
        EXPECT_EQ(d->chg[kScdBitAcce], c.change) << c.name;
        EXPECT_EQ(d->stb[kScdBitAcce], c.stable) << c.name;
    }
    // One axis moving frame to frame keeps the whole detector unstable.
    Rig rig;
    rig.s0.acce_chg_num = 2;
    rig.s0.acce_chg_thr = 100;
    rig.s0.acce_stb_thr = 50;
    rig.s0.acce_stb_num = 2;
    ASSERT_EQ(rig.load(), 0);
    af_Scene_Data* d = rig.d();
    d->input.acceValid = 1;
    for (int i = 0; i < 4; ++i) {
        d->input.acceZ = i % 2 ? 200 : 0;
        scd_detectAcce(d);
    }
    EXPECT_EQ(d->stb[kScdBitAcce], 0);
}
