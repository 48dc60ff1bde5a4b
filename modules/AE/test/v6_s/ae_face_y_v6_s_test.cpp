// The v6_s face luminance's pairing with the face result's own statistics frame, called directly
// on a v6_s instance: the FDY index, the ring matched by magic number, the search around the
// first face's window, the second measure set, its rescaling and the choice of measure, the face
// dynamic range on the v6_s rules and the reserve ROI.
#include <gtest/gtest.h>

#include <string>

#include "ae_face_y_v6_s.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_v6_s_fixture.h"

using ae_v6_s_test::Frame;
using ae_v6_s_test::Instance;

namespace {

constexpr int32_t kCols = 120;

struct FaceY6 {
    Instance in;
    Frame stat;
    FaceY6() {
        capture_log(0);
        EXPECT_EQ(in.init_full(), 1);
        in.state()->res.stat_raw = stat.raw.data();
    }
    ae_v6_s_face_y_state& f() { return in.algo().face_y; }
    ae_face_Param& t() { return in.nvram->face; }
    ae_algo_data* d() { return in.data.get(); }
    // Fills the frame's luminance plane with v.
    void fill_frame(uint16_t v) {
        for (uint32_t i = 0; i < AE_V6_S_AAO_WORDS; ++i) v6_s_store_u16(stat.raw.data(), AE_V6_S_RAW_PLANE_Y + 2 * i, v);
    }
    // Puts a frame into the ring slot of face frame counter n.
    void ring_frame(uint32_t n, int32_t aao_mag, uint16_t v, int32_t fdy_idx) {
        fill_frame(v);
        f().area.frame_counter = n;
        f().aao_mag = aao_mag;
        f().fdy_idx = fdy_idx;
        fill_aao_fd_sync_data(d());
    }
    void set_match(int32_t x, int32_t y, uint16_t v) { f().match[y * kCols + x] = v; }
};

}  // namespace

// The FDY index is the fine index less the deltas (eighths, newest first) of the last c frames,
// truncated toward zero; a cycle beyond 4 keeps the last FDY index.
TEST(FaceYV6s, FdyIndexTakesOutTheFramesInFlight) {
    struct Case {
        int32_t cycle;
        int32_t want;
    } cases[] = {{0, 5000}, {1, 4998}, {2, 5000}, {4, 4999}, {5, 77}};
    for (const Case& c : cases) {
        FaceY6 x;
        ae_v6_s_algo& a = x.in.algo();
        a.pline.idx_f = 5000;
        a.flow.cycle_cnt = c.cycle;
        const int32_t hist[4] = {16, -20, 4, 12};  // 2, -2.5, 0.5, 1.5 steps
        for (int i = 0; i < 4; ++i) a.smooth.work.hist[i] = hist[i];
        x.f().fdy_idx = 77;
        cal_fdy_idx(x.d());
        EXPECT_EQ(x.f().fdy_idx, c.want) << c.cycle;
    }
}

// The ring slot whose statistics magic number is the face result's own is the matched frame; of
// two, the higher slot; with none, the last match stays and the previous frame's slot stands in.
TEST(FaceYV6s, RingMatchesTheFaceResultsFrame) {
    struct Case {
        int32_t fd_mag;
        int32_t no_match, multi, frm_match;
        uint16_t match_y;  // the match buffer's luminance afterwards
        int32_t match_fdy_idx;
    } cases[] = {
        {12, 0, 0, 2, 300, 520},   // one match: slot 2
        {20, 0, 1, 3, 400, 530},   // slots 1 and 3 hold magic 20: the higher slot
        {99, 1, 0, 4, 0, 0},       // none: (counter 5 - 1) mod 5, buffer unchanged
    };
    for (const Case& c : cases) {
        FaceY6 x;
        const int32_t mags[5] = {10, 20, 12, 20, 14};
        for (uint32_t n = 0; n < 5; ++n) x.ring_frame(n, mags[n], static_cast<uint16_t>(100 * (n + 1)), 500 + 10 * n);
        x.f().area.frame_counter = 5;
        x.f().fd_mag = c.fd_mag;
        x.f().prev_frm_match = 1;
        capture_log(AE_LOG_FACE);
        aao_fd_roi_sync(x.d());
        EXPECT_EQ(x.f().no_match, c.no_match) << c.fd_mag;
        EXPECT_EQ(x.f().multi_match, c.multi) << c.fd_mag;
        EXPECT_EQ(x.f().frm_match, c.frm_match) << c.fd_mag;
        EXPECT_EQ(x.f().dff_idx, c.no_match ? 1 : c.frm_match - 1) << c.fd_mag;
        EXPECT_EQ(x.f().match[0], c.match_y) << c.fd_mag;
        EXPECT_EQ(x.f().match[AE_V6_S_AAO_WORDS - 1], c.match_y) << c.fd_mag;
        EXPECT_EQ(x.f().match_hdr.fdy_idx, c.match_fdy_idx) << c.fd_mag;
        std::string diffs = "[aao_fd_roi_sync] i4df_num:";
        for (int i = 0; i < 5; ++i) diffs += std::to_string(mags[i] - c.fd_mag) + (i < 4 ? "/" : ",");
        EXPECT_NE(captured_log().find(diffs), std::string::npos) << captured_log();
    }
}

// Without a match the first face's set-2 values and the search weighted mean take the previous
// frame's, brought from the previous slot's FDY index to the last match's: one stop up doubles them.
TEST(FaceYV6s, NoMatchRescalesThePreviousSetTwoValues) {
    FaceY6 x;
    ae_v6_s_face_y_state& f = x.f();
    for (uint32_t n = 0; n < 5; ++n) x.ring_frame(n, 10 + static_cast<int32_t>(n), 100, 500);
    f.match_hdr.fdy_idx = 600;  // the last match was taken one stop brighter
    f.area.frame_counter = 5;
    f.fd_mag = 99;
    aao_fd_roi_sync(x.d());
    ASSERT_EQ(f.no_match, 1);
    f.prev_avg2 = 1000, f.prev_gau2 = 900, f.prev_lm2 = 800, f.prev_search_gau = 700;
    f.set2[0].avg2 = f.set2[0].gau2 = f.lm2 = f.search_gau = 5;  // this frame's: not used
    fdy_ev_comp(x.d());
    const int32_t g = 2048;  // floor((2^1 + 0.00048) x 1024)
    EXPECT_EQ(f.set2[0].avg2, 1000 * g >> 10);
    EXPECT_EQ(f.set2[0].gau2, 900 * g >> 10);
    EXPECT_EQ(f.lm2, 800 * g >> 10);
    EXPECT_EQ(f.search_gau, 700 * g >> 10);

    // After a match the indexes agree and the values stay as measured.
    x.ring_frame(5, 99, 100, 640);
    f.area.frame_counter = 6;
    aao_fd_roi_sync(x.d());
    ASSERT_EQ(f.no_match, 0);
    f.set2[0].avg2 = 321;
    fdy_ev_comp(x.d());
    EXPECT_EQ(f.set2[0].avg2, 321);
}

// The search tries (2r + 1)^2 windows, r held to 0..1 whatever the tuning says; a window shifted
// past the grid's edge is clamped but its mean still divides by the unshifted window's area, so
// the clamped window at the left edge (half the blocks) shows half the luminance.
TEST(FaceYV6s, SearchTriesNineWindowsOverTheUnshiftedArea) {
    struct Case {
        int32_t radius;
        int32_t found;
        int32_t want_mean;
        int32_t want_x_hi;
        bool ninth;  // the log shows candidate k:8
    } cases[] = {{1, 2, 200, 0, true}, {3, 2, 200, 0, true}, {0, 2, 400, 1, false}, {1, 1, 400, 1, false}};
    for (const Case& c : cases) {
        FaceY6 x;
        ae_v6_s_face_y_state& f = x.f();
        for (uint32_t i = 0; i < AE_V6_S_AAO_WORDS; ++i) f.match[i] = 400;
        const int32_t roi[4] = {0, 1, 10, 11};  // at the left edge, four blocks
        memcpy(f.fy.face[0].scaled, roi, sizeof roi);
        x.t().fdy_search_r = c.radius;
        x.in.algo().face.found_cnt = c.found;
        f.prev_search_avg = 200;  // predicted at the same exposure: 200
        capture_log(AE_LOG_FACE);
        cal_fdy_search(x.d());
        EXPECT_EQ(f.search_avg, c.want_mean) << c.radius << "/" << c.found;
        EXPECT_EQ(f.search_win[1], c.want_x_hi) << c.radius << "/" << c.found;
        EXPECT_EQ(captured_log().find("[cal_fdy_search] k:8,") != std::string::npos, c.ninth) << c.radius;
        EXPECT_EQ(captured_log().find("[cal_fdy_search] k:9,"), std::string::npos);
    }
}

// The set-2 mean and weighted mean are measured on the match buffer, and the select type picks
// the value the smoothing history takes.
TEST(FaceYV6s, SetTwoOnTheMatchedFrameAndTheSelectedMeasure) {
    FaceY6 x;
    ae_v6_s_face_y_state& f = x.f();
    f.area.count = 1;
    const int32_t roi[4] = {10, 11, 20, 21};
    memcpy(f.fy.face[0].scaled, roi, sizeof roi);
    x.set_match(10, 20, 100), x.set_match(11, 20, 300), x.set_match(10, 21, 300), x.set_match(11, 21, 500);
    ae_face_Param& t = x.t();
    for (int i = 0; i < 5; ++i) t.wfdy_wt[i] = 5 - i;
    t.wfdy_thd[0] = 50, t.wfdy_thd[1] = 150, t.wfdy_thd[2] = 250, t.wfdy_thd[3] = 350;
    cal_fdy_set2(x.d());
    EXPECT_EQ(f.set2[0].avg2, 300);
    // Deviations 200, 0, 0, 200 from the mean: weights 3, 5, 5, 3.
    EXPECT_EQ(f.set2[0].gau2, (100 * 3 + 300 * 5 + 300 * 5 + 500 * 3) / 16);
    f.search_gau = 11, f.lm2 = 44;
    struct Case {
        int32_t type;
        int32_t want;
    } cases[] = {{1, 11}, {2, 300}, {3, f.set2[0].gau2}, {4, 44}, {0, 77}, {5, 77}};
    for (const Case& c : cases) {
        t.fdy_sel_type = c.type;
        EXPECT_EQ(fdy_select(x.d(), 77), c.want) << c.type;
    }
}

// The face dynamic range: the log2 distance of the darkest and brightest shares of the face
// histogram over the crop ROI; the histogram is cleared for the next face.
TEST(FaceYV6s, FaceDynamicRangeOnTheV6sRules) {
    FaceY6 x;
    ae_v6_s_face_y_state& f = x.f();
    x.t().pure_le_en = 1;
    x.t().dr_pct[0] = 100;
    x.t().dr_pct[1] = 100;
    const int32_t crop[4] = {0, 9, 0, 9};  // 100 blocks
    memcpy(f.fy.face[0].crop, crop, sizeof crop);
    f.fy.hist[25] = 50;   // luminance 100
    f.fy.hist[100] = 50;  // luminance 400
    const int32_t dr = fd_dr_cal(x.d(), 0);
    EXPECT_EQ(dr, ae_log2_at(x.d()->log2_table, 400) - ae_log2_at(x.d()->log2_table, 100));
    EXPECT_EQ(f.fy.hist[25], 0u);
    EXPECT_EQ(f.fy.hist[100], 0u);
}

// The reserve keeps every present face's scaled ROI and the first face's landmark window.
TEST(FaceYV6s, ReserveRoiKeepsTheRobustFacesWindows) {
    FaceY6 x;
    ae_v6_s_face_y_state& f = x.f();
    f.area.count = 2;
    const int32_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, lm[4] = {9, 10, 11, 12};
    memcpy(f.fy.face[0].scaled, a, sizeof a);
    memcpy(f.fy.face[1].scaled, b, sizeof b);
    memcpy(f.fy.face[2].scaled, lm, sizeof lm);  // not present
    memcpy(&f.area.entry[0][AE_FE_LM_WIN], lm, sizeof lm);
    save_fd_rsv_roi_v6_s(x.d());
    EXPECT_EQ(memcmp(f.resv_roi[0], a, sizeof a), 0);
    EXPECT_EQ(memcmp(f.resv_roi[1], b, sizeof b), 0);
    EXPECT_EQ(f.resv_roi[2][0], 0);
    EXPECT_EQ(memcmp(f.resv_lm, lm, sizeof lm), 0);
}

// The stability window step on a v6_s instance: the window read at the frame's BV and face DR
// (face state 3 reads the second table set), the first face's motion into slot (counter mod
// window), the gyro of the smoothing state into its ring; a window above 10 clears and logs, no
// face clears. The log line names no face state.
TEST(FaceYV6s, WindowStepPushesTheV6sHistories) {
    struct Case {
        int32_t window;
        uint32_t faces;
        int32_t want_slot;  // -1: the rings are cleared
    } cases[] = {{3, 1, 7 % 3}, {1, 1, 0}, {11, 1, -1}, {3, 0, -1}};
    for (const Case& c : cases) {
        FaceY6 x;
        ae_v6_s_face_y_state& f = x.f();
        ae_face_Param& t = x.t();
        for (ae_face_stb2* b : {&t.stb_motion, &t.stb_gyro}) {
            b->bv_points = b->dr_points = 1;
            b->tbl[1][0][0] = c.window;  // the face state after init is 3: the second set
        }
        t.trust_cnt_fdcon = 4;
        for (int i = 0; i < AE_HIST_RING_SLOTS; ++i) f.stb.motion[0].slot[i] = f.stb.gyro.slot[i] = -1;
        f.area.count = c.faces;
        f.area.frame_counter = 7;
        f.area.entry[0][AE_FE_MOTION_X] = 5;
        f.area.entry[0][AE_FE_MOTION_Y] = 6;
        x.in.algo().smooth.gyro = 9;
        capture_log(AE_LOG_FACE);
        update_fd_stat_para_v6_s(x.d());
        EXPECT_EQ(f.stb.win[AE_STB_MOTION], c.window);
        EXPECT_EQ(f.stb.otf_trust, 4u);
        if (c.want_slot >= 0) {
            EXPECT_EQ(f.stb.motion[0].slot[c.want_slot], 5) << c.window;
            EXPECT_EQ(f.stb.motion[1].slot[c.want_slot], 6) << c.window;
            EXPECT_EQ(f.stb.gyro.slot[c.want_slot], 9) << c.window;
        } else {
            EXPECT_EQ(f.stb.motion[0].slot[0], 0) << c.window;
            EXPECT_EQ(f.stb.gyro.slot[9], 0) << c.window;
        }
        EXPECT_EQ(captured_log().find("[check_fd_motion] Motion Frame Parameter Detection support <10 frame\n") !=
                      std::string::npos,
                  c.window > 10 && c.faces != 0);
        const std::string line = "[update_fd_stat_para] bv:0, dr:0, mot_frm:" + std::to_string(c.window) + ", sz_frm:0";
        EXPECT_NE(captured_log().find(line), std::string::npos) << captured_log();
    }
}

// ---- The frame step, over whole frames. ----

namespace {

// One face over blocks 40..59 x 30..44 of a uniform frame: the scaled ROI is the window, every
// block weighs the same in the weighted mean, the reserve is kept, the checks are off.
struct FrameY6 : FaceY6 {
    FrameY6() {
        ae_face_Param& p = t();
        for (int32_t& v : p.shape_pct) v = 100;
        p.crop_pct[0] = p.crop_pct[1] = 100;
        for (int32_t& w : p.wfdy_wt) w = 1;
        for (int32_t& d : p.wfdy_thd) d = 4096;
        p.resv_en = 1;
        p.pure_le_en = 1;
        face(7, 0, 40, 59, 30, 44);
        in.algo().pline.finer_step = 10;
    }
    void face(int32_t id, int32_t type, int32_t xl, int32_t xh, int32_t yl, int32_t yh) {
        f().area.count = 1;
        int32_t* e = f().area.entry[0];
        e[AE_FE_X_LO] = xl, e[AE_FE_X_HI] = xh, e[AE_FE_Y_LO] = yl, e[AE_FE_Y_HI] = yh;
        e[AE_FE_ID] = id, e[AE_FE_TYPE] = type;
    }
    // The frame's luminance: the face's blocks at face_y, the rest at 300; then one frame step.
    void run(uint16_t face_y) {
        for (int32_t y = 0; y < 90; ++y) {
            for (int32_t x = 0; x < kCols; ++x) {
                const bool in_face = x >= 40 && x <= 59 && y >= 30 && y <= 44;
                v6_s_store_u16(stat.raw.data(), AE_V6_S_RAW_PLANE_Y + 2 * (y * kCols + x), in_face ? face_y : 300);
            }
        }
        EXPECT_EQ(cal_fd_y_v6_s(d()), 0);
    }
    // A check's window and threshold in both table sets (the face state picks the set).
    static void check(ae_face_stb2& b, int32_t window, int32_t thd) {
        b.en = 1;
        b.bv_points = b.dr_points = 1;
        for (int set = 0; set < 2; ++set) b.tbl[set][0][0] = window, b.tbl[set][1][0] = thd;
    }
};

}  // namespace

// A whole frame in normal mode: the face measured on the current statistics is robust, becomes the
// current and reserve face luminance, turns the reserve on with the ROI saved; the face state is
// "faces in" and the counter moves. The next frame measures the reserve ROI too and takes R.
TEST(FaceYV6sFrame, RobustFrameTakesTheFaceAndKeepsTheReserve) {
    FrameY6 x;
    ae_v6_s_face_y_state& f = x.f();
    x.f().area.frame_counter = 1;  // the first face frame logs the parameters
    x.t().ver[0] = 5;
    capture_log(AE_LOG_FACE);
    x.run(600);
    EXPECT_EQ(f.fy.f, 600);
    EXPECT_EQ(f.w_fdy, 600);
    EXPECT_EQ(f.fd_rob, 1);
    EXPECT_EQ(f.fd_ot, 0);
    EXPECT_EQ(f.fy.crnt_fdy, 600);
    EXPECT_EQ(f.rsv_fdy, 600);
    EXPECT_EQ(f.fy.meter_fdy, 600);  // smoothing off
    EXPECT_EQ(f.fy.resv_flag, 1);
    EXPECT_EQ(memcmp(f.resv_roi[0], f.fy.face[0].scaled, sizeof f.resv_roi[0]), 0);
    EXPECT_EQ(f.fdy_sel, 600);
    EXPECT_EQ(x.in.algo().face.fd_state, 0);
    EXPECT_EQ(f.area.frame_counter, 2u);
    EXPECT_NE(captured_log().find("[cal_fd_y_v6_s] fdy_v2_f:0\n"), std::string::npos);
    EXPECT_NE(captured_log().find("[cal_fd_y_v6_s][Para] ver:5, date:0\n"), std::string::npos);
    EXPECT_NE(captured_log().find("[cal_fd_y_v6_s][Para] en_fd_smth:0/0, en_fcwr_smth:0/0, en:0/1/0 pureLEen:1 "
                                  "decay_en:0/0\n"),
              std::string::npos);
    EXPECT_NE(captured_log().find("[cal_fd_y_v6_s][FDY][0] WeightFD:600, AvgFD:600, Reserve:0, resv_flag:0\n"),
              std::string::npos)
        << captured_log();

    capture_log(AE_LOG_FACE);
    x.run(700);
    EXPECT_EQ(f.set2[0].resv_avg[0], 700);
    EXPECT_EQ(f.r_fdy, 700);
    EXPECT_EQ(f.fy.crnt_fdy, 700);
    EXPECT_NE(captured_log().find("[fdy_robust_handle][replace] FDY:700, rsv_FDY:700\n"), std::string::npos);
    EXPECT_NE(captured_log().find("Reserve:700, resv_flag:1\n"), std::string::npos);
}

// Faces lost: the frame clears the face words, the meter is 0 and the face state "faces lost";
// a face type that is not metered holds the last face luminance with unstable code 1.
TEST(FaceYV6sFrame, NoFaceClearsAndUnmeteredTypeHolds) {
    struct Case {
        uint32_t faces;
        int32_t type;
        int32_t crnt, ot, state;
    } cases[] = {{0, 0, 0, 0, 1}, {1, 1, 600, 1, 0}, {1, 3, 600, 1, 0}};
    for (const Case& c : cases) {
        FrameY6 x;
        ae_v6_s_face_y_state& f = x.f();
        x.run(600);
        ASSERT_EQ(f.fy.crnt_fdy, 600);
        f.area.count = c.faces;
        f.area.entry[0][AE_FE_TYPE] = c.type;
        x.run(900);
        EXPECT_EQ(f.fy.crnt_fdy, c.crnt) << c.type;
        EXPECT_EQ(f.fy.meter_fdy, c.crnt) << c.type;
        EXPECT_EQ(f.fd_ot, c.ot) << c.type;
        EXPECT_EQ(f.fd_rob, 0) << c.type;
        EXPECT_EQ(f.fy.resv_flag, 0) << c.type;
        EXPECT_EQ(x.in.algo().face.fd_state, c.state) << c.type;
    }
}

// Gyro shake after robust frames: the frame holds the last robust face luminance although the
// face got brighter, with unstable code 6, and gives up the reserve.
TEST(FaceYV6sFrame, GyroShakeKeepsTheLastRobustFaceLuminance) {
    FrameY6 x;
    ae_v6_s_face_y_state& f = x.f();
    x.run(600);
    x.run(600);
    FrameY6::check(x.t().stb_gyro, 2, 50);
    x.in.algo().smooth.gyro = 400;
    x.run(900);
    EXPECT_EQ(f.fy.f, 900);
    EXPECT_EQ(f.fy.crnt_fdy, 600);
    EXPECT_EQ(f.fy.meter_fdy, 600);
    EXPECT_EQ(f.rsv_fdy, 600);
    EXPECT_EQ(f.fd_ot, 6);
    EXPECT_EQ(f.fd_rob, 0);
    EXPECT_EQ(f.fy.resv_flag, 0);
    x.in.algo().smooth.gyro = 0;
    x.run(900);
    x.run(900);  // the shaken frames leave the two-frame window
    EXPECT_EQ(f.fd_rob, 1);
    EXPECT_EQ(f.fy.crnt_fdy, 900);
}

// The scene changed (the face luminance doubled) while the exposure stood still: unstable code 31,
// the last face luminance held and the reserve flag set; the next trusted frame takes R. The
// exposure's deltas are eighths of a fine step: finer_step x (sum >> 3) meets the threshold, so a
// sum of 6 eighths is no move at all; and the flow's second one-shot word keeps the frame trusted.
TEST(FaceYV6sFrame, SceneChangeWithSteadyExposureHoldsAndSetsTheReserve) {
    struct Case {
        int32_t delta;      // each frame's delta, eighths
        int32_t one_shot2;
        int32_t want_ot;
    } cases[] = {{0, 0, 31}, {2, 0, 31}, {16, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        FrameY6 x;
        ae_v6_s_face_y_state& f = x.f();
        ae_face_stb_scene& s = x.t().stb_scene;
        s.en = 1;
        s.bv_points = s.dr_points = 1;
        for (int set = 0; set < 2; ++set) {
            s.tbl[set][0][0] = 3;     // window
            s.tbl[set][1][0] = 500;   // face-luminance log2 distance
            s.tbl[set][2][0] = 5000;  // CWV distance: never reached
            x.t().stb_scene_delta[set][0] = 5;
        }
        x.in.algo().smooth.work.hist[0] = c.delta;
        for (int i = 0; i < 4; ++i) x.run(600);
        ASSERT_EQ(f.fd_ot, 0) << c.delta;
        f.fy.resv_flag = 0;  // taken by the robust frames; the scene change sets it again
        x.in.algo().smooth.one_shot2 = c.one_shot2;
        x.run(1200);
        EXPECT_EQ(f.fd_ot, c.want_ot) << c.delta << "/" << c.one_shot2;
        if (c.want_ot == 31) {
            EXPECT_EQ(f.fy.crnt_fdy, 600) << c.delta;
            EXPECT_EQ(f.fy.resv_flag, 1) << c.delta;
            s.en = 0;
            x.run(1200);
            EXPECT_EQ(f.fd_rob, 1);
            EXPECT_EQ(f.fy.crnt_fdy, f.r_fdy);
            EXPECT_EQ(f.r_fdy, 1200);
        } else {
            EXPECT_EQ(f.fy.crnt_fdy, 1200) << c.delta;
        }
    }
}

// Matched-frame mode over whole frames: each frame enters the ring; the face result's magic
// number names the frame two back, so the set-2 measures and the selected FDY follow that frame's
// luminance, not the current one, and the smoothing history takes the selection; without a match
// the previous set-2 values are rescaled.
TEST(FaceYV6sFrame, MatchedModeMeasuresTheFaceResultsOwnFrame) {
    FrameY6 x;
    ae_v6_s_face_y_state& f = x.f();
    x.t().fdy_v2_f = 1;
    x.t().fdy_sel_type = 2;  // the set-2 mean
    x.t().fd_smooth_fdy_en = 1;
    x.t().fdy_smooth_win = 1;
    const uint16_t ys[] = {400, 500, 600, 700, 800, 900};
    for (int n = 0; n < 6; ++n) {
        f.aao_mag = 100 + n;
        f.fd_mag = 100 + n - 2;
        x.in.algo().pline.idx_f = 5000 + 100 * n;  // one stop brighter each frame
        x.run(ys[n]);
        if (n < 2) continue;
        EXPECT_EQ(f.no_match, 0) << n;
        EXPECT_EQ(f.set2[0].avg2, ys[n - 2]) << n;
        EXPECT_EQ(f.fdy_sel, ys[n - 2]) << n;
        EXPECT_EQ(f.fy.meter_fdy, ys[n - 2]) << n;
        EXPECT_EQ(f.fy.f, ys[n - 2]) << n;
    }
    // A face result whose frame left the ring: the previous set-2 mean (frame 3's, 700) brought
    // from the previous frame's FDY index (5500) to the last match's (5300): a quarter.
    f.aao_mag = 106;
    f.fd_mag = 999;
    x.run(1000);
    EXPECT_EQ(f.no_match, 1);
    EXPECT_EQ(f.set2[0].avg2, 700 * 256 >> 10);
    EXPECT_EQ(f.fdy_sel, 700 * 256 >> 10);
}
