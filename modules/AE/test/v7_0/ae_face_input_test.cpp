// Face input on a v7_0 instance (and the v6_s twin on the same face state): the face cap, boxes
// to block windows, ROI smoothing, the first face's landmark window and tracker, the small-face
// extension.
#include <gtest/gtest.h>

#include <math.h>

#include "ae_face_input.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace {

struct FaceFixture {
    MeterInstance m;
    ae_fd_info rec = {};
    FaceFixture() {
        m.s().common.aao_w = 32;
        m.s().common.aao_h = 24;
    }
    ae_face_area_state& area() { return m.s().face_track.area; }
    ae_face_Param& t() { return m.t().face; }
    void box(int i, int32_t l, int32_t tp, int32_t r, int32_t b) {
        rec.face[i].box[0] = l;
        rec.face[i].box[1] = tp;
        rec.face[i].box[2] = r;
        rec.face[i].box[3] = b;
    }
    void run() { set_fd_area_v7_0(m.d, &rec, rec.mode); }
};

const int32_t* win(FaceFixture& f, int i) { return f.area().entry[i]; }

}  // namespace

// The count is capped at the record's 16 faces (9 for the v6_s twin); entries at and above the
// count are zeroed, so a frame without faces leaves none behind.
TEST(FaceInput, CountCapAndEntriesBeyond) {
    struct Case { uint32_t count; bool v6_s; uint32_t want; } cases[] = {
        {20, false, 16}, {20, true, 9}, {0, false, 0}, {3, false, 3},
    };
    for (const auto& c : cases) {
        FaceFixture f;
        capture_log(0);
        for (int i = 0; i < 16; ++i) f.box(i, -500, -500, 500, 500);
        for (auto& e : f.area().entry) {
            for (int32_t& w : e) w = 7;
        }
        f.rec.count = c.count;
        if (c.v6_s) {
            const ae_face_input_ctx ctx = {&ae_policy_v6_s, "set_fd_area_v6_s", &f.area(), &f.t(), 32, 24, {0, 0}, 0};
            set_fd_area(&ctx, f.rec.face, f.rec.count, 0, AE_FD_DOMAIN_ICS);
        } else {
            f.run();
        }
        SCOPED_TRACE(testing::Message() << c.count << (c.v6_s ? " v6_s" : " v7_0"));
        EXPECT_EQ(f.area().count, c.want);
        const uint32_t cleared_to = c.v6_s ? 9 : 16;
        for (uint32_t i = c.want; i < cleared_to; ++i) EXPECT_EQ(f.area().entry[i][AE_FE_X_HI], 0) << i;
        if (c.want > 0) {
            EXPECT_EQ(win(f, 0)[AE_FE_X_LO], (-500 + 1001) * 32 / 2000);
        }
    }
}

// Box edges map with the 1,001 offset into 0..W-1; a left edge right of the right edge gives
// x high - 1, never below block 0; an all-zero box keeps a zero window and does not move the
// motion figures.
TEST(FaceInput, BlockWindows) {
    struct Case { int32_t l, t, r, b; int32_t xl, xh, yl, yh; } cases[] = {
        {-1000, -1000, 1000, 1000, 0, 31, 0, 23},
        {500, -100, 200, 100, 18, 19, 10, 13},     // left right of right: x high - 1
        {500, -100, -1001, 100, 0, 0, 10, 13},     // ... at block 0: stays 0
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        FaceFixture f;
        capture_log(0);
        f.rec.count = 1;
        f.box(0, c.l, c.t, c.r, c.b);
        f.rec.face[0].words[0] = 44;  // face word 4
        f.area().motion.cur[0] = 123;
        f.run();
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
        EXPECT_EQ(win(f, 0)[AE_FE_X_LO], c.xl);
        EXPECT_EQ(win(f, 0)[AE_FE_X_HI], c.xh);
        EXPECT_EQ(win(f, 0)[AE_FE_Y_LO], c.yl);
        EXPECT_EQ(win(f, 0)[AE_FE_Y_HI], c.yh);
        const bool zero = c.l == 0 && c.r == 0;
        EXPECT_EQ(win(f, 0)[AE_FE_WORD4], zero ? 0 : 44);
        EXPECT_EQ(f.area().motion.cur[0], zero ? 123 : c.r - c.l);
    }
}

// ROI smoothing over the frame counter's slots: a window of 1 averages slot 0 only (the box of the
// frame); 3 averages the non-zero slots; 11 clears the ring every frame (and says so).
TEST(FaceInput, RoiSmoothing) {
    struct Case { int32_t frames; int32_t want_left; bool cleared; } cases[] = {{1, -300, false}, {3, -399, false}, {11, 0, true}};
    for (const auto& c : cases) {
        FaceFixture f;
        std::string& log = capture_log(0x80);
        f.t().fd_tmp_smooth = 1;
        f.t().fd_smooth_fdy_en = 1;
        f.t().roi_frm = c.frames;
        f.rec.count = 1;
        f.area().frame_counter = 0;
        f.box(0, -500, -500, 500, 500);
        f.run();
        f.area().frame_counter = 1;
        f.box(0, -300, -500, 500, 500);
        f.run();
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(f.rec.face[0].box[0], c.want_left);  // written back into the caller's record
        EXPECT_EQ(log.find("[check_fd_roi_smooth]Fdy smooth Frame Parameter Detection support <10 frame\n") !=
                      std::string::npos,
                  c.cleared);
    }
}

// The landmark window: the rotation folds into a deviation from the nearest axis, whose cosine
// shrinks the window, and 45..135 degrees swap the two scales.
TEST(FaceInput, LandmarkWindowRotation) {
    struct Case { int32_t rip; int32_t half_w, half_h; } cases[] = {
        {30, 346, 86}, {120, 173, 173}, {170, 393, 98}, {0, 400, 100},
    };
    for (const auto& c : cases) {
        FaceFixture f;
        capture_log(0);
        f.t().lm_en = 1;
        f.t().lm_rop_limit = 100;
        f.t().lm_scale[0] = 200;
        f.t().lm_scale[1] = 100;
        f.rec.count = 1;
        f.box(0, -500, -500, 500, 500);
        // Landmark boxes: x1, y1, x2, y2 (record words 9..20), spanning -200..200 by -100..100.
        const int32_t lm[12] = {-200, -100, 0, 0, 0, 0, 200, 100, -50, -50, 50, 50};
        for (int k = 0; k < 12; ++k) f.rec.face[0].words[9 - 4 + k] = lm[k];
        f.rec.face[0].words[23 - 4] = c.rip;
        f.run();
        SCOPED_TRACE(c.rip);
        EXPECT_EQ(f.area().lm_raw[0], -c.half_w);
        EXPECT_EQ(f.area().lm_raw[2], c.half_w);
        EXPECT_EQ(f.area().lm_raw[1], -c.half_h);
        EXPECT_EQ(f.area().lm_raw[3], c.half_h);
    }
}

// The tracker: with blend weight 0 the tracked box is the raw window; with 8 it is the prediction
// alone, here the average of the two overlapping frames.
TEST(FaceInput, LandmarkTrackerBlend) {
    struct Case { int32_t blend; int32_t left, right; } cases[] = {{0, -180, 220}, {8, -190, 210}};
    for (const auto& c : cases) {
        FaceFixture f;
        capture_log(0);
        f.t().lm_en = 1;
        f.t().lm_rop_limit = 0;  // the face box is the raw window
        f.t().lm_track[2] = 8;   // half the union must overlap
        f.t().lm_track[3] = 1;
        f.t().lm_track[4] = c.blend;
        f.rec.count = 1;
        f.box(0, -200, -100, 200, 100);
        f.run();
        f.box(0, -180, -100, 220, 100);
        f.run();
        SCOPED_TRACE(c.blend);
        EXPECT_EQ(f.area().lm_tracked[0], c.left);
        EXPECT_EQ(f.area().lm_tracked[2], c.right);
    }
}

// A landmark window at the far edge maps to block W, one past the grid: held at W - 1, with the
// error line whatever the mask.
TEST(FaceInput, LandmarkAtTheFarEdge) {
    FaceFixture f;
    std::string& log = capture_log(0);
    f.t().lm_en = 1;
    f.t().lm_rop_limit = 0;
    f.rec.count = 1;
    f.box(0, 0, 0, 1000, 1000);
    f.run();
    EXPECT_EQ(win(f, 0)[AE_FE_LM_WIN + 1], 31);
    EXPECT_EQ(win(f, 0)[AE_FE_LM_WIN + 3], 23);
    EXPECT_NE(log.find("[process_fd_lm] ERROR, landmark_xhigh:32, min:0, max:31\n"), std::string::npos);
    EXPECT_NE(log.find("[process_fd_lm] ERROR, landmark_yhigh:24, min:0, max:23\n"), std::string::npos);
}

// A small face is widened to the minimum size around its centre, unless that leaves the grid:
// then it keeps its window and the kept copy is cleared.
TEST(FaceInput, SmallFaceExtension) {
    struct Case { int32_t l, r; bool extended; } cases[] = {{-40, 40, true}, {-1000, -960, false}};
    for (const auto& c : cases) {
        FaceFixture f;
        capture_log(0);
        f.t().small_ext_en = 1;
        f.t().small_ext_thd[0] = 6;
        f.t().small_ext_thd[1] = 6;
        f.rec.count = 1;
        f.box(0, c.l, -40, c.r, 40);
        f.run();
        const int32_t* e = win(f, 0);
        SCOPED_TRACE(c.l);
        if (c.extended) {
            EXPECT_EQ(e[AE_FE_EXT_KEPT], 15);
            EXPECT_EQ(e[AE_FE_X_LO], 15 - 2);
            EXPECT_EQ(e[AE_FE_X_HI], 16 + 2);
        } else {
            EXPECT_EQ(e[AE_FE_X_LO], 0);
            EXPECT_EQ(e[AE_FE_EXT_KEPT], 0);
            EXPECT_EQ(e[AE_FE_EXT_KEPT + 1], 0);
        }
    }
}

// The grid sides come from the host's init record: a side at or beyond 2^31 gives block 0 (its
// last block would not fit an int32), and a face at the right end of a side just below it is not
// widened past the grid (the edge plus the widening is taken in 64 bits). The exports fuzzer's
// reproducers: fuzz/regressions/ae_exports/face_grid_side_huge.bin, face_edge_times_huge_side.bin.
TEST(FaceInput, HostGridSidesNearTheInt32End) {
    struct Case { uint32_t w; int32_t l, r; int32_t xl, xh; } cases[] = {
        {0x80000000u, -500, 500, 0, 0},
        {0xFFFFFFFFu, -500, 500, 0, 0},
        {0xFFFFFFFFu, 500, INT32_MAX, 0, 0},  // the edge times the side would pass 64 bits
        {0x7FFFFFFFu, 999, 999, 0x7FFFFFFE, 0x7FFFFFFE},
    };
    for (const auto& c : cases) {
        FaceFixture f;
        capture_log(0);
        f.m.s().common.aao_w = c.w;
        f.t().small_ext_en = 1;
        f.t().small_ext_thd[0] = 0x40000000;
        f.t().small_ext_thd[1] = 0x40000000;
        f.rec.count = 1;
        f.box(0, c.l, -40, c.r, 40);
        f.run();
        const int32_t* e = win(f, 0);
        SCOPED_TRACE(c.w);
        EXPECT_EQ(e[AE_FE_X_LO], c.xl);
        EXPECT_EQ(e[AE_FE_X_HI], c.xh);
    }
}

// A box spanning the whole int32 range (the host's words): its size, centre, move and area are
// taken in 64 bits and held to the int32 range. The exports fuzzer's reproducer:
// fuzz/regressions/ae_exports/face_box_int32_span.bin.
TEST(FaceInput, BoxSpanningTheInt32Range) {
    FaceFixture f;
    capture_log(0);
    f.rec.count = 1;
    f.box(0, INT32_MIN, -40, INT32_MAX, 40);
    f.run();
    const ae_fd_motion& m = f.area().motion;
    EXPECT_EQ(m.cur[0], INT32_MAX);
    EXPECT_EQ(m.cur[1], 80);
    EXPECT_EQ(m.cur[2], INT32_MIN + INT32_MAX / 2);
    EXPECT_EQ(m.d[0], INT32_MAX);
    EXPECT_EQ(f.area().area[0], (static_cast<uint64_t>(INT32_MAX) + 1) * 81);
    EXPECT_EQ(win(f, 0)[AE_FE_X_LO], 0);
    EXPECT_EQ(win(f, 0)[AE_FE_X_HI], 31);
}

// Landmark points at the int32 ends (the host's words) are mapped with x + 1000 formed in 64 bits:
// the first box at the int32 top (x1, x2) and bottom (y1) on the 32 x 24 grid.
TEST(FaceInput, LandmarkPointsAtTheInt32Ends) {
    {
        FaceFixture f;
        capture_log(0);
        f.t().lm_en = 1;
        f.t().lm_rop_limit = 100;
        f.rec.count = 1;
        f.box(0, -500, -500, 500, 500);
        const int32_t lm[4] = {INT32_MAX, INT32_MIN, INT32_MAX - 999, 0};  // x1, y1, x2, y2
        for (int k = 0; k < 4; ++k) f.rec.face[0].words[9 - 4 + k] = lm[k];
        f.run();
        const int32_t* e = win(f, 0);
        EXPECT_EQ(e[AE_FE_LM], 34359754);        // (2^31 + 999) x 32 / 2000
        EXPECT_EQ(e[AE_FE_LM + 3], 34359738);    // 2^31 x 32 / 2000
        EXPECT_EQ(e[AE_FE_LM + 6], -25769791);   // (1000 - 2^31) x 24 / 2000, toward zero
        EXPECT_EQ(e[AE_FE_LM + 9], 12);
    }
}

// Tracked boxes at the int32 ends: the tracker's areas (2^62 and more) and their sums are held at
// the int64 ends and its direction is taken in eighths without the product 8 x dx0^2 (past 2^64),
// so the windows come out as the boxes are (blend 0: the raw window) and the area is held.
TEST(FaceInput, TrackedBoxesAtTheInt32Ends) {
    // Three frames of the same box; the face box is the raw window.
    const struct {
        int32_t l, t, r, b, area;
    } boxes[] = {
        {0, 0, INT32_MAX, INT32_MAX, INT32_MAX},                  // areas 2^62: their sum 2^63; a move of 2^31 squared x 8
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX},  // sides 2^32 - 1: areas past 2^64
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX},  // turned inside out
        {INT32_MIN, 0, INT32_MAX, 1, INT32_MAX},
        {-200, -100, 200, 100, 80000},
    };
    for (const auto& c : boxes) {
        FaceFixture f;
        capture_log(0);
        f.t().lm_en = 1;
        f.t().lm_rop_limit = 0;
        f.t().lm_track[2] = 8;
        f.t().lm_track[3] = 1;
        f.rec.count = 1;
        for (int frame = 0; frame < 3; ++frame) {
            f.box(0, c.l, c.t, c.r, c.b);
            f.run();
        }
        const std::string what = std::to_string(c.l) + "," + std::to_string(c.t) + "," + std::to_string(c.r) + "," +
                                 std::to_string(c.b);
        const int32_t want[4] = {c.l, c.t, c.r, c.b};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(f.area().lm_tracked[k], want[k]) << what << " edge " << k;
        EXPECT_EQ(win(f, 0)[AE_FE_LM_AREA], c.area) << what;
    }
}
