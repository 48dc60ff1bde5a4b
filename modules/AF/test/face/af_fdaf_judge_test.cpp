// The face AF module from the tuning to the judged face: the decode of the 64 face words, the
// input check with its threshold and hysteresis, the cv and rop medians with their restart, the
// lens-position hints and the face direction.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "af_fdaf_test_util.h"
#include "af_test_host.h"

using cam3a_test::LoggerCapture;
using fdaf_test::Fdaf;
using fdaf_test::face;

// Words of 0 take the defaults; word 7 of 0 gives bigFaceThr 20; word 62 picks the window mode;
// word 59 counts only with fdFlags bit 0; word 50 replaces window 8's spec; the dump prints the
// raw words after the version.
TEST(AfFdafParam, DecodeTable) {
    af_test::install(1);
    struct Case {
        std::vector<std::pair<int, int32_t>> words;
        int32_t min_face;
        // Decoded: win_mode, big_face_thr, side_rop_start, side_rop_end, pd8 w, h, mag, sign, min_face_pct.
        int32_t want[9];
    } cases[] = {
        {{}, 0, {511, 20, 45, 46, 140, 200, 0, 0, 5}},
        {{{62, 1}, {7, 33}}, 100, {417, 33, 45, 46, 140, 200, 0, 0, 100}},
        {{{62, 2}, {7, 0}}, 101, {6049, 20, 45, 46, 140, 200, 0, 0, 100}},
        {{{62, 7}, {59, 6020}}, 7, {511, 20, 45, 46, 140, 200, 0, 0, 7}},
        {{{63, 1}, {59, 6020}}, 5, {511, 20, 20, 60, 140, 200, 0, 0, 5}},
        {{{63, 1}, {59, 1060}}, 5, {511, 20, 60, 61, 140, 200, 0, 0, 5}},
        {{{63, 1}, {59, 99}}, 5, {511, 20, 99, 100, 140, 200, 0, 0, 5}},
        {{{63, 1}, {59, 5099}}, 5, {511, 20, 99, 90, 140, 200, 0, 0, 5}},
        {{{41, 2}, {43, 12}}, 5, {511, 20, 45, 46, 140, 200, 12, 1, 5}},
        {{{50, 2015090180}}, 5, {511, 20, 45, 46, 90, 180, 15, 1, 5}},
        {{{50, 5000}}, 5, {511, 20, 45, 46, 5, 200, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        Fdaf f;
        for (const auto& w : c.words) f.words[w.first] = w.second;
        LoggerCapture::clear();
        f.param(c.min_face);
        const af_FDAF_Param& p = f->param;
        const int32_t got[9] = {p.win_mode,         p.big_face_thr,     p.side_rop_start,   p.side_rop_end,
                                p.pd_width_pct[1],  p.pd_height_pct[1], p.pd_shift_mag[1], p.pd_shift_sign[1],
                                p.min_face_pct};
        EXPECT_EQ(std::vector<int32_t>(got, got + 9), std::vector<int32_t>(c.want, c.want + 9)) << c.words.size();
        const std::vector<std::string>& lines = LoggerCapture::lines();
        ASSERT_EQ(lines.size(), 66u);
        EXPECT_EQ(lines[0], "[AFParam][FDAF][Init][ver 22100601]");
        EXPECT_EQ(lines[63], "(62)" + std::to_string(f.words[62]) + " ");
        EXPECT_EQ(lines[65], "\n");
    }
    // The defaults of the packed words, decoded.
    Fdaf f;
    f.param();
    const af_FDAF_Param& p = f->param;
    const struct { const char* name; int32_t got, want; } decoded[] = {
        {"hw_win_flags", p.hw_win_flags, 3},
        {"hw_win_width_pct", p.hw_win_width_pct, 300},
        {"hw_win_height_pct", p.hw_win_height_pct, 500},
        {"hw_win_up_shift", p.hw_win_up_shift, 40},
        {"ext_d", p.ext_d, 250},
        {"ext_c", p.ext_c, 600},
        {"lm_height_pct", p.lm_height_pct, 220},
        {"lm_width_pct", p.lm_width_pct, 100},
        {"ext_e", p.ext_e, 3},
        {"fd_ext_height_pct", p.fd_ext_height_pct, 220},
        {"fd_ext_width_pct", p.fd_ext_width_pct, 80},
        {"fd_height_pct", p.fd_height_pct, 40},
        {"fd_width_pct", p.fd_width_pct, 80},
        {"lm_cv_thr", p.lm_cv_thr, 20},
        {"stable_cv_thr", p.stable_cv_thr, 25},
        {"tilt_thr", p.tilt_thr, 30},
        {"stable_overlap_pct", p.stable_overlap_pct, 80},
        {"hw_win_max_width_pct", p.hw_win_max_width_pct, 75},
        {"pd_width_pct[0]", p.pd_width_pct[0], 75},
        {"pd_height_pct[0]", p.pd_height_pct[0], 220},
        {"pd_width_pct[2]", p.pd_width_pct[2], 75},
        {"pd_height_pct[2]", p.pd_height_pct[2], 200},
        {"pd_shift_mag[2]", p.pd_shift_mag[2], 5},
        {"tiny_face_thr", p.tiny_face_thr, 5},
        {"iso_tiny_width_pct", p.iso_tiny_width_pct, 120},
        {"iso_width_pct", p.iso_width_pct, 110},
        {"iso_height_pct", p.iso_height_pct, 120},
        {"extreme_iso_thr", p.extreme_iso_thr, 12000},
        {"cv_start", p.cv_start, 10},
        {"cv_end", p.cv_end, 11},
        {"side_width_pct", p.side_width_pct, 80},
        {"side_height_pct", p.side_height_pct, 60},
        {"side_face_ratio", p.side_face_ratio, 20},
        {"side_ext_x[0]", p.side_ext_x[0], 140},
        {"side_ext_y[1]", p.side_ext_y[1], 100},
        {"side_sft_x[1]", p.side_sft_x[1], 20},
        {"ipe_width_pct", p.ipe_width_pct, 150},
        {"ipe_height_pct", p.ipe_height_pct, 250},
        {"prob_thr", p.prob_thr, 15},
    };
    for (const auto& d : decoded) EXPECT_EQ(d.got, d.want) << d.name;
}

// The input check on a 4000 x 3000 frame with 5 percent: a face exactly at the threshold is usable,
// one below it is not unless the last frame's face was usable; valid 1 with count 0 keeps only the
// valid word; negative fields make the input invalid; a huge width is measured in 64 bits and the
// rectangle clamped into the image.
TEST(AfFdafInput, ThresholdHysteresisAndInvalidFields) {
    struct Case {
        const char* name;
        bool previous;            // a usable face the frame before
        af_FdInputBlock f;
        int32_t usable;
        int32_t usable_valid, usable_count;
        int32_t rect[4];          // the usable face's rectangle
    } cases[] = {
        {"at threshold", false, face(100, 100, 200, 150), 1, 1, 1, {100, 100, 200, 150}},
        {"below", false, face(100, 100, 178, 150), 0, 1, 0, {0, 0, 0, 0}},
        {"below after a face", true, face(100, 100, 178, 150), 1, 1, 1, {100, 100, 178, 150}},
        {"count 0", false, [] { af_FdInputBlock f = face(100, 100, 400, 400); f.count = 0; return f; }(), 0, 1, 0, {0, 0, 0, 0}},
        {"negative cv", false, face(100, 100, 400, 400, -1), 0, 1, 0, {0, 0, 0, 0}},
        {"negative x", true, face(-5, 100, 400, 400), 0, 1, 0, {0, 0, 0, 0}},
        {"negative valid", false, [] { af_FdInputBlock f = face(100, 100, 400, 400); f.valid = -1; return f; }(), 0, 0, 0, {0, 0, 0, 0}},
        {"huge width", false, face(10, 2900, INT32_MAX, 400), 1, 1, 1, {10, 2900, 3990, 100}},
    };
    for (const Case& c : cases) {
        Fdaf f;
        f.param();
        if (c.previous) f.frame(face(100, 100, 400, 400));
        f.frame(c.f);
        EXPECT_EQ(f->usable_flag, c.usable) << c.name;
        EXPECT_EQ(f->usable.valid, c.usable_valid) << c.name;
        EXPECT_EQ(f->usable.count, c.usable_count) << c.name;
        EXPECT_EQ(std::vector<int32_t>(f->usable.rect, f->usable.rect + 4), std::vector<int32_t>(c.rect, c.rect + 4))
            << c.name;
        EXPECT_EQ(FDAF_IsInputValid(f.data.get()), c.usable) << c.name;
    }
}

// The input check's line names the percentages and the threshold in force.
TEST(AfFdafInput, CheckLine) {
    af_test::install(1);
    Fdaf f;
    f.param();
    f.frame(face(100, 100, 400, 400));
    LoggerCapture::clear();
    af_FDAF_Input in{};
    in.image_w = 4000;
    in.image_h = 3000;
    const af_FdInputBlock small = face(100, 100, 120, 110);
    memcpy(in.fd_block, &small, sizeof in.fd_block);
    FDAF_SetInput(f.data.get(), &in);
    FDAF_CheckInput(f.data.get());
    EXPECT_EQ(LoggerCapture::lines().back(), "[Check]inputInValid:0 skipSmallFace:1 w,h=4,3(4)\n");
}

// The medians: two entries {10, 21} give 15, three the middle one; five face-less frames restart
// the cv and rop rings and the face history, and the histories of PD slots 0 and 3, while PD slots
// 1 and 2 keep theirs; four face-less frames restart nothing.
TEST(AfFdafSelect, MediansAndTheirRestart) {
    Fdaf f;
    f.words[51] = 112;  // PD slots 1, 2 and 3 enabled
    f.param();
    af_PdBlockAnswer answer{};
    f.frame(face(1000, 1000, 400, 400, 10, -40));
    f.pd(&answer);
    f.frame(face(1000, 1000, 400, 400, 21, 20));
    f.pd(&answer);
    EXPECT_EQ(f->selected.cv, 15);
    EXPECT_EQ(f->selected.rop, -10);
    f.frame(face(1000, 1000, 400, 400, 90, 60));
    f.pd(&answer);
    EXPECT_EQ(f->selected.cv, 21);
    EXPECT_EQ(f->selected.rop, 20);
    for (int32_t k = 0; k < 4; ++k) f.frame(af_FdInputBlock{});
    EXPECT_EQ(f->non_face_counter, 4);
    EXPECT_EQ(f->cv_ring.count, 3);
    f.frame(af_FdInputBlock{});
    EXPECT_EQ(f->non_face_counter, 5);
    EXPECT_EQ(f->cv_ring.count, 0);
    EXPECT_EQ(f->rop_ring.count, 0);
    EXPECT_EQ(f->face_history.count, 0);
    const int32_t counts[4] = {f->pd_slots[0].history.count, f->pd_slots[1].history.count,
                               f->pd_slots[2].history.count, f->pd_slots[3].history.count};
    EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{0, 3, 3, 0}));
    f.frame(face(1000, 1000, 400, 400, 50, 7));
    EXPECT_EQ(f->selected.cv, 50);
    EXPECT_EQ(f->selected.rop, 7);
    EXPECT_EQ(f->non_face_counter, 0);
}

// valid 1 with count 0 selects nothing: the selected face's valid word is cleared and the counter
// rises, up to 100.
TEST(AfFdafSelect, CountZeroSelectsNothing) {
    Fdaf f;
    f.param();
    f.frame(face(1000, 1000, 400, 400));
    af_FdInputBlock none = face(1000, 1000, 400, 400);
    none.count = 0;
    for (int32_t k = 0; k < 120; ++k) f.frame(none);
    EXPECT_EQ(f->selected.valid, 0);
    EXPECT_EQ(f->non_face_counter, 100);
    EXPECT_EQ(f->usable.valid, 1);
}

// faceSizePos over the face's share of the frame (ten-thousandths) with span 600 from base 300:
// up to 42 it is failPos (base + 40), from 960 on base + 157, between the points interpolated.
// The contrast search's fallback gets it only with fdFlags bit 1.
TEST(AfFdafJudge, FaceSizePosition) {
    struct Case { int32_t w, h; int32_t pos; } cases[] = {
        {60, 70, 340},    // a = 42
        {43, 100, 340},   // a = 43: the first point, 40
        {70, 70, 370},    // a = 49: 70
        {91, 100, 380},   // a = 91: 70 + round(21 x 42 / 85) = 80
        {134, 100, 391},  // a = 134: 91
        {462, 100, 421},  // a = 462: 121
        {300, 320, 457},  // a = 960: 157
        {999, 999, 457},  // a = 998
    };
    for (const Case& c : cases) {
        Fdaf f;
        f.tg_w = f.tg_h = 1000;
        f.param(1);
        f.frame(face(0, 0, c.w, c.h));
        EXPECT_EQ(f->judge.fail_pos, 340) << c.w << "x" << c.h;
        EXPECT_EQ(f->judge.face_size_pos, c.pos) << c.w << "x" << c.h;
        int32_t pos = -1;
        EXPECT_EQ(FDAF_GetFailPos(f.data.get(), &pos), 0);
        EXPECT_EQ(pos, -1);
        f.words[63] = 2;
        f.param(1);
        EXPECT_EQ(FDAF_GetFailPos(f.data.get(), &pos), 1);
        EXPECT_EQ(pos, c.pos) << c.w << "x" << c.h;
    }
}

// The face direction from rip: within 44 degrees of 0, -90 or 90, else -180.
TEST(AfFdafJudge, DirectionFromRip) {
    struct Case { int32_t rip, dir; } cases[] = {
        {0, 0}, {44, 0}, {-44, 0}, {45, -180}, {-45, -180}, {46, 90}, {-46, -90},
        {90, 90}, {-90, -90}, {134, 90}, {135, -180}, {180, -180}, {-135, -180},
    };
    for (const Case& c : cases) {
        Fdaf f;
        f.param();
        f.frame(face(1000, 1000, 400, 400, 80, 0, c.rip));
        EXPECT_EQ(f->judge.direction, c.dir) << c.rip;
    }
}

// The judgement's flags on a few faces: a big confident frontal face, a small one, a side face,
// a tilted one and a face of another detector at an extreme ISO.
TEST(AfFdafJudge, Flags) {
    struct Case {
        const char* name;
        af_FdInputBlock f;
        int32_t iso;
        int32_t min_face;
        // big, small, tiny, side ratio, tilt, lm valid, extendable, extreme ISO, conf ratio, zov
        int32_t want[10];
    } cases[] = {
        {"big", face(1000, 600, 1000, 1000), 100, 5, {1, 0, 0, 0, 0, 1, 0, 0, 100, 1}},
        {"small", face(1000, 600, 400, 400), 100, 5, {0, 1, 0, 0, 0, 1, 1, 0, 100, 1}},
        {"side", face(1000, 600, 400, 400, 80, -46), 100, 5, {0, 1, 0, 100, 0, 0, 0, 0, 100, 1}},
        {"tilted", face(1000, 600, 400, 400, 80, 0, 31), 100, 5, {0, 1, 0, 0, 1, 1, 0, 0, 100, 1}},
        {"type 9", [] { af_FdInputBlock f = face(1000, 600, 120, 120, 5); f.type = 9; return f; }(), 12001, 1,
         {0, 1, 1, 0, 0, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        Fdaf f;
        f.iso = c.iso;
        f.param(c.min_face);
        f.frame(c.f);
        const af_FDAF_Judge& j = f->judge;
        const int32_t got[10] = {j.is_big_face,   j.is_small_face,      j.is_tiny_face,       j.is_side_face_ratio,
                                 j.is_tilt_face,  j.is_lm_valid,        j.is_face_extendable, j.is_extre_high_iso,
                                 j.is_fd_conf_usable_ratio, j.is_zov_face_detection};
        EXPECT_EQ(std::vector<int32_t>(got, got + 10), std::vector<int32_t>(c.want, c.want + 10)) << c.name;
    }
}

// A missing buffer: every operation logs "FD algo is null pointer" and gives 7.
TEST(AfFdafJudge, MissingBuffer) {
    af_test::install(1);
    LoggerCapture::clear();
    EXPECT_EQ(FDAF_Init(nullptr), 7);
    EXPECT_EQ(FDAF_SetParam(nullptr, nullptr, 5), 7);
    EXPECT_EQ(FDAF_CheckInput(nullptr), 7);
    EXPECT_EQ(FDAF_SelectFace(nullptr), 7);
    EXPECT_EQ(FDAF_CalWin(nullptr), 7);
    EXPECT_EQ(FDAF_CalWinSummary(nullptr), 7);
    EXPECT_EQ(FDAF_OutputPdWin(nullptr, nullptr), 7);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>(7, "FD algo is null pointer"));
}

// The uncalled hybrid-select clear logs the histogram differences for devMode 2 only.
TEST(AfFdafJudge, HybridSelectClearLogsInDevMode2) {
    af_test::install(1);
    for (const int32_t dev : {0, 2}) {
        Fdaf f;
        f.words[62] = dev;
        f.param();
        f->fv.hybrid_select = 1;
        f->fv.hist_diff[0] = 12;
        f->fv.hist_diff[1] = 34;
        LoggerCapture::clear();
        EXPECT_EQ(FDAF_ClearHybridSelect(f.data.get()), 0);
        EXPECT_EQ(f->fv.hybrid_select, 0);
        const std::vector<std::string> want =
            dev == 2 ? std::vector<std::string>{"[FDAF][HYBRID]gHistDiffH:12 gHistDiffV:34 selectEnable:0\n"}
                     : std::vector<std::string>{};
        EXPECT_EQ(LoggerCapture::lines(), want) << dev;
    }
}
