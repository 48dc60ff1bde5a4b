// Face luminance and face tone data on a v7_0 instance with test-owned tuning and a statistics
// buffer in the hardware layout.
#include <gtest/gtest.h>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace {

struct FaceYFixture {
    MeterInstance m;
    StatBuffer buf;
    explicit FaceYFixture(uint32_t w = 32, uint32_t h = 24) : buf(w, h) {
        m.s().common.aao_w = w;
        m.s().common.aao_h = h;
        m.s().stat_links.main.aao = buf.aao();
        for (int k = 0; k < 4; ++k) m.t().face.shape_pct[k] = 100;
        m.t().face.crop_pct[0] = m.t().face.crop_pct[1] = 100;
        m.t().face.fdy_smooth_win = 1;
    }
    // Face i with its block window; the frame's count.
    void face(uint32_t i, int32_t xl, int32_t xh, int32_t yl, int32_t yh, int32_t rip = 0) {
        int32_t* e = m.s().face_track.area.entry[i];
        e[AE_FE_X_LO] = xl;
        e[AE_FE_X_HI] = xh;
        e[AE_FE_Y_LO] = yl;
        e[AE_FE_Y_HI] = yh;
        e[AE_FE_LM_RIP] = rip;
        if (m.s().face_track.area.count < i + 1) m.s().face_track.area.count = i + 1;
    }
    void luma(int32_t xl, int32_t xh, int32_t yl, int32_t yh, uint32_t v) {
        for (int32_t y = yl; y <= yh; ++y) {
            for (int32_t x = xl; x <= xh; ++x) buf.plane(AE_AAO_PLANE_Y, x, y, v);
        }
    }
    ae_face_y_state& fy() { return m.s().face_track.fy; }
    ae_v7_0_face_track_state& track() { return m.s().face_track; }
};

}  // namespace

// No face: meter FDY 0, case 15, not robust, face-valid 0; the first frame without faces after
// faces sets face state 1 (and faces returning set 0); with smoothing on the history is cleared.
TEST(FaceY, NoFaceAndFaceStates) {
    FaceYFixture f;
    capture_log(0);
    f.m.t().face.fd_smooth_fdy_en = 1;
    f.face(0, 8, 12, 8, 12);
    f.luma(0, 31, 0, 23, 1000);
    cal_fd_y_v7_0(f.m.d);
    EXPECT_EQ(f.track().fd_state, 0);
    EXPECT_EQ(f.fy().meter_fdy, 1000);
    EXPECT_EQ(f.fy().face_valid, 1);
    f.m.s().face_track.area.count = 0;
    cal_fd_y_v7_0(f.m.d);
    EXPECT_EQ(f.fy().meter_fdy, 0);
    EXPECT_EQ(f.track().fd_case, 15);
    EXPECT_EQ(f.track().fd_rob, 0);
    EXPECT_EQ(f.fy().face_valid, 0);
    EXPECT_EQ(f.track().fd_state, 1);
    for (int32_t v : f.fy().fdy_hist[0].slot) EXPECT_EQ(v, 0);
}

// The trimmed mean: window 3 takes the middle of three values; with 0, 0 and v it takes v; window
// 11 clears the history every frame, so the meter FDY is 0.
TEST(FaceY, SmoothingWindow) {
    struct Case { int32_t window; std::vector<uint32_t> frames; int32_t want; } cases[] = {
        {3, {1000, 3000, 2000}, 2000}, {3, {1500}, 1500}, {11, {1000, 2000}, 0}, {1, {1000, 2000}, 2000},
    };
    for (const auto& c : cases) {
        FaceYFixture f;
        std::string& log = capture_log(0x80);
        f.m.t().face.fd_smooth_fdy_en = 1;
        f.m.t().face.fdy_smooth_win = c.window;
        f.face(0, 8, 12, 8, 12);
        for (uint32_t v : c.frames) {
            f.luma(0, 31, 0, 23, v);
            cal_fd_y_v7_0(f.m.d);
        }
        EXPECT_EQ(f.fy().meter_fdy, c.want) << c.window;
        if (c.window > 10) {
            EXPECT_NE(log.find("[check_fdy_smooth] Fdy smooth Frame Parameter Detection support<10 frame\n"),
                      std::string::npos);
        }
    }
}

// The scaled ROI follows the face's roll: upright the left and right percentages act on x; rolled
// 90 degrees the top percentage acts on the high-x side and the chin percentage on the low-x side.
TEST(FaceY, RolledFaceRoi) {
    struct Case { int32_t rip; int32_t x_lo, x_hi; } cases[] = {{0, 10, 20}, {90, 15, 25}, {-90, 5, 15}};
    for (const auto& c : cases) {
        FaceYFixture f;
        capture_log(0);
        ae_face_Param& t = f.m.t().face;
        t.shape_pct[0] = 200;  // top
        t.shape_pct[1] = 0;    // chin
        f.face(0, 10, 20, 8, 12, c.rip);
        cal_fd_y_v7_0(f.m.d);
        EXPECT_EQ(f.fy().face[0].scaled[0], c.x_lo) << c.rip;
        EXPECT_EQ(f.fy().face[0].scaled[1], c.x_hi) << c.rip;
    }
}

// A minimum crop larger than the scaled ROI widens the crop ROI outward, within the grid.
TEST(FaceY, CropGrowsOutward) {
    FaceYFixture f;
    capture_log(0);
    f.m.t().face.crop_pct[0] = 10;
    f.m.t().face.crop_min[0] = 6;
    f.face(0, 10, 12, 8, 12);
    cal_fd_y_v7_0(f.m.d);
    EXPECT_EQ(f.fy().face[0].scaled[0], 10);
    EXPECT_EQ(f.fy().face[0].scaled[1], 12);
    EXPECT_EQ(f.fy().face[0].crop[0], 9);   // margin 3 - 6 = -3, taken as -2, halved
    EXPECT_EQ(f.fy().face[0].crop[1], 13);
    f.face(0, 0, 2, 8, 12);
    cal_fd_y_v7_0(f.m.d);
    EXPECT_EQ(f.fy().face[0].crop[0], 0);  // held at the grid
}

// With faces weighted together, faces 10 to 16 have no tuned weight and do not contribute.
TEST(FaceY, SixteenFacesWeighOnlyTheFirstNine) {
    FaceYFixture f;
    capture_log(0);
    f.m.t().face.multi_en = 1;
    for (int i = 0; i < 9; ++i) f.m.t().face.multi_wt[i] = 1;
    for (uint32_t i = 0; i < 16; ++i) f.face(i, 2 * i, 2 * i + 1, 0, 1);
    f.luma(0, 17, 0, 23, 1000);
    f.luma(18, 31, 0, 23, 3000);
    cal_fd_y_v7_0(f.m.d);
    EXPECT_EQ(f.fy().f, 1000);
}

// A face covering a whole 128 x 128 grid at full scale: the sums stay exact.
TEST(FaceY, FaceCoveringTheWholeGrid) {
    FaceYFixture f(128, 128);
    capture_log(0);
    f.face(0, 0, 127, 0, 127);
    f.luma(0, 127, 0, 127, 4095);
    cal_fd_y_v7_0(f.m.d);
    EXPECT_EQ(f.fy().face[0].mean, 4095);
    EXPECT_EQ(f.fy().meter_fdy, 4095);
}

// Three AI faces for two faces: the third is reported on every frame whatever the mask and
// measured on its skin area alone.
TEST(FaceY, MoreAiFacesThanFaces) {
    FaceYFixture f;
    std::string& log = capture_log(0);
    ae_v7_0_state& s = f.m.s();
    f.m.t().face.aifa_en = 1;
    f.m.t().face.aifa_shrink = 1024;
    s.ctrl.fa_valid = 1;
    s.aifa.fa_cnt = 3;
    s.aifa.fa_mag = 77;
    f.face(0, 2, 6, 2, 6);
    f.face(1, 10, 14, 2, 6);
    int32_t* rec = reinterpret_cast<int32_t*>(s.ctrl.fa_windows) + 2 * 14;
    const int32_t third[7] = {1, 3, 20, 10, 23, 13, 0};  // valid, id, skin box x1, y1, x2, y2, debug y
    memcpy(rec, third, sizeof third);
    for (int32_t y = 10; y <= 13; ++y) {
        for (int32_t x = 20; x <= 23; ++x) s.ctrl.fa_table[x + y * 32] = 1;
    }
    f.luma(0, 31, 0, 23, 500);
    f.luma(20, 23, 10, 13, 2500);
    for (int frame = 0; frame < 2; ++frame) {
        log.clear();
        cal_fd_y_v7_0(f.m.d);
        EXPECT_EQ(log, "[cal_face_skin] warning, fa no match fd, mag:77\n");
    }
    const ae_face_skin& k = f.fy().skin[2];
    EXPECT_EQ(k.area[0], 20);
    EXPECT_EQ(k.area[3], 13);
    EXPECT_EQ(k.cnt, 16);
    EXPECT_EQ(k.y, 2500);
}

namespace {

void tone_block(FaceYFixture& f, int32_t x, int32_t y, uint32_t r, uint32_t g, uint32_t b) {
    f.buf.plane(AE_AAO_PLANE_R, x, y, r);
    f.buf.plane(AE_AAO_PLANE_G, x, y, g);
    f.buf.plane(AE_AAO_PLANE_B, x, y, b);
}

void tone_setup(FaceYFixture& f, int32_t gain_g) {
    int32_t* c = f.m.s().ctrl.color;
    c[0] = 512;
    c[1] = gain_g;
    c[2] = 512;
    for (int k = 0; k < 9; ++k) c[4 + k] = k % 4 == 0 ? 512 : 0;  // identity
    f.m.s().face_track.area.count = 1;
}

const int32_t* tone(FaceYFixture& f) { return f.m.s().nb.target.face_pipe.tone; }

}  // namespace

// A host G gain of 0: the default pre-gains 820/512/1290 for the frame. A single-block face:
// L = H = V = that block's largest channel.
TEST(FaceTone, DefaultGainsAndSingleBlock) {
    FaceYFixture f;
    std::string& log = capture_log(0x80);
    tone_setup(f, 0);
    tone_block(f, 5, 5, 512, 512, 512);
    int32_t* roi = f.fy().face[0].scaled;
    roi[0] = roi[1] = roi[2] = roi[3] = 5;
    EXPECT_EQ(cal_face_tnc_data(f.m.d), 1);
    EXPECT_NE(log.find("[cal_face_tnc_data] awb pregain error, replace to R/G/B =820/512/1290\n"), std::string::npos);
    EXPECT_EQ(tone(f)[0], 1290);   // V
    EXPECT_EQ(tone(f)[16], 1290);  // L
    EXPECT_EQ(tone(f)[32], 1290);  // H
}

// The AI-face map is valid but labels no skin inside the face: the whole face is measured. With
// window 1 the frame's own values come out with L <= V <= H.
TEST(FaceTone, WholeFaceWhenNoSkinAndWindowOne) {
    FaceYFixture f;
    capture_log(0);
    tone_setup(f, 512);
    f.m.s().ctrl.fa_valid = 1;
    f.m.t().face.fd_smooth_fdy_en = 1;
    f.m.t().face.fdy_smooth_win = 1;
    int32_t* roi = f.fy().face[0].scaled;
    roi[0] = 0;
    roi[1] = 9;
    roi[2] = roi[3] = 0;
    for (int32_t x = 0; x < 10; ++x) tone_block(f, x, 0, 100 * (x + 1), 0, 0);  // 100 .. 1000
    cal_face_tnc_data(f.m.d);
    EXPECT_EQ(tone(f)[0], 550);   // the mean
    EXPECT_EQ(tone(f)[16], 100);  // 1 % of 10 blocks: the first
    EXPECT_EQ(tone(f)[32], 1000);
    EXPECT_LE(tone(f)[16], tone(f)[0]);
    EXPECT_LE(tone(f)[0], tone(f)[32]);
}

// The 1 % and 99 % levels of a two-block face are its two values, wherever they fall against the
// groups of 16 bins the level scans pass at once (both in one group, at a group's edges, at the
// ends of the 4,096 bins).
TEST(FaceTone, LevelsAtTheEdgesOfTheScanGroups) {
    const struct {
        uint32_t lo, hi;
    } cases[] = {{15, 16}, {16, 31}, {0, 4095}, {4079, 4080}, {4080, 4094}, {1, 2}, {2000, 2000}};
    for (const auto& c : cases) {
        FaceYFixture f;
        capture_log(0);
        tone_setup(f, 512);
        f.m.t().face.fd_smooth_fdy_en = 1;
        f.m.t().face.fdy_smooth_win = 1;
        int32_t* roi = f.fy().face[0].scaled;
        roi[0] = 0;
        roi[1] = 1;
        roi[2] = roi[3] = 0;
        tone_block(f, 0, 0, c.lo, 0, 0);
        tone_block(f, 1, 0, c.hi, 0, 0);
        cal_face_tnc_data(f.m.d);
        const std::string what = std::to_string(c.lo) + "/" + std::to_string(c.hi);
        EXPECT_EQ(tone(f)[16], static_cast<int32_t>(c.lo)) << what;
        EXPECT_EQ(tone(f)[32], static_cast<int32_t>(c.hi)) << what;
        EXPECT_EQ(tone(f)[0], static_cast<int32_t>((c.lo + c.hi) / 2)) << what;
    }
}

// The face tone is brought from the face's EV index less the statistics' compensation (the index
// itself when the face came on its own frame's statistics) to the current index: every one of
// them a host word. Their difference and its distance are taken whole, so words at the int32 ends
// give the level of their true distance: no signed overflow, and no wrapped distance of the other
// sign (2^(-2.7 million stops) came out as 2^(+1.6 million) before; the exports fuzzer's
// reproducer is fuzz/regressions/ae_exports/face_tone_ev_comp_stat_difference.bin). A block of
// 512 at distance D gives 512 x 2^(D / 1000), held to int32.
TEST(FaceTone, EvIndexesAtTheInt32Ends) {
    constexpr int32_t kUp = 1073741823;  // 512 x INT32_MAX >> 10: the factor held at its top
    const struct {
        int32_t match, fd_idx, ev_comp_stat, cur_idx, want;
    } cases[] = {
        {0, 1000, -1000, 0, 2048},                           // within range: 2 stops up
        {0, -1000, 0, 0, 256},
        {1, 3000, INT32_MAX, 1000, 2048},                    // matched: the compensation is not taken off
        {0, -1162167622, 1566399837, 0, 0},                  // the fuzzer's words: 2.7 million stops down
        {0, 0, INT32_MIN, 0, kUp},                           // 0 - INT32_MIN: 2^31 up
        {0, INT32_MAX, INT32_MIN, INT32_MAX, kUp},           // e = 2^32 - 1, distance 2^31 up
        {0, INT32_MIN, 0, INT32_MAX, 0},                     // distance 1 - 2^32 (wrapped to +1 before)
        {0, INT32_MIN, INT32_MAX, INT32_MIN, 0},             // e = 1 - 2^32, distance 1 - 2^31
        {1, INT32_MAX, 0, INT32_MIN, kUp},
        {0, INT32_MAX, INT32_MAX, 0, 512},                   // e = 0: the block as it is
    };
    for (const auto& c : cases) {
        FaceYFixture f;
        capture_log(0x80);
        tone_setup(f, 512);
        tone_block(f, 3, 2, 512, 512, 512);
        int32_t* roi = f.fy().face[0].scaled;
        roi[0] = roi[1] = 3;
        roi[2] = roi[3] = 2;
        ae_fd_stat& fd = f.m.s().metering.fd;
        fd.match = c.match;
        fd.fd_idx = c.fd_idx;
        fd.cur_idx = c.cur_idx;
        f.m.s().common.evc.ev_comp_stat = c.ev_comp_stat;
        EXPECT_EQ(cal_face_tnc_data(f.m.d), 1);
        const std::string what = std::to_string(c.fd_idx) + " - " + std::to_string(c.ev_comp_stat) + " to " +
                                 std::to_string(c.cur_idx);
        EXPECT_EQ(tone(f)[0], c.want) << what;   // V
        EXPECT_EQ(tone(f)[16], c.want) << what;  // L
        EXPECT_EQ(tone(f)[32], c.want) << what;  // H
    }
}

// The skin fallback's face and skin boxes are the host's words (the AI-face item's face windows
// and skin boxes): their sides are taken in 64 bits and their areas held, where the 32-bit
// differences overflowed. Without a size table the blend weight is 0 and the skin level is the
// face's level at its own EV index.
TEST(FaceY, SkinFallbackOfBoxesAtTheInt32Ends) {
    const struct {
        int32_t lo, hi;
    } cases[] = {{2, 6}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
    for (const auto& c : cases) {
        FaceYFixture f;
        capture_log(0x80);
        ae_v7_0_state& s = f.m.s();
        f.m.t().face.aifa_en = 1;
        f.m.t().face.skin_fb_en = 1;
        s.ctrl.fa_valid = 1;
        s.aifa.fa_cnt = 1;
        f.face(0, 2, 6, 2, 6);
        int32_t* rec = reinterpret_cast<int32_t*>(s.ctrl.fa_windows);
        const int32_t skin[7] = {1, 0, c.lo, c.lo, c.hi, c.hi, 0};  // valid, id, skin box x1, y1, x2, y2, debug y
        memcpy(rec, skin, sizeof skin);
        ae_fd_face* boxes = reinterpret_cast<ae_fd_face*>(s.ctrl.fd_windows);
        boxes[0].box[0] = boxes[0].box[1] = c.lo;
        boxes[0].box[2] = boxes[0].box[3] = c.hi;
        f.luma(0, 31, 0, 23, 700);
        cal_fd_y_v7_0(f.m.d);
        EXPECT_EQ(f.fy().skin[0].bld, 0) << c.lo;
        EXPECT_EQ(f.fy().skin[0].y, f.fy().face[0].fdy) << c.lo;
        EXPECT_EQ(f.fy().face[0].fdy, 700) << c.lo;
    }
}
