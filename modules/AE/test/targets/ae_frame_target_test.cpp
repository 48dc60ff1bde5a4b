// The frame target's steps after the scene target, through their cores with the records a platform
// hands them: touch or face metering in place of the CWR, the face link CWR's tail (the high bound,
// the probability entries, smoothing), the video smoothing, the link's MaxGain and the contrast link;
// the touch luminance on the platform's block plane.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_param_Records.h"
#include "ae_platform_policy.h"
#include "ae_target_steps.h"

// Touch metering wins while it holds; otherwise a face target that differs from the CWR; the flag
// 0x10 and the EV offset (L[before] - L[after]) x 8 / 100 mark either. A face target equal to the
// CWR, or one the face target does not give, leaves the CWR unmarked.
TEST(FrameTarget, FaceOrTouchInPlaceOfTheCwr) {
    struct Case { bool touch; int32_t face_valid, face_cwr; int32_t want, flag, ofs; } cases[] = {
        {true, 1, 200, 400, 0x10, (9229 - 8644) * 8 / 100},  // touch
        {false, 1, 200, 200, 0x10, (9229 - 7644) * 8 / 100},  // face
        {false, 1, 600, 600, 0, 0},                           // the face target is the CWR
        {false, 0, 200, 600, 0, 0},                           // no face target
    };
    for (const auto& c : cases) {
        int32_t flags = 0x3, ofs = 77;
        ae_face_touch_io io = {};
        io.head = "cal_face_touch_target_v7_0";
        io.touch = c.touch;
        io.touch_cwr = 400;
        io.face_valid = c.face_valid;
        io.face_cwr = c.face_cwr;
        io.flags = &flags;
        io.ev_ofs = &ofs;
        SCOPED_TRACE(c.touch * 100 + c.face_valid * 10);
        EXPECT_EQ(ae_face_touch_target(io, 600), c.want);
        EXPECT_EQ(flags, 0x3 | c.flag);
        EXPECT_EQ(ofs, c.ofs);
    }
}

// The face link CWR's tail: cut at h-bnd (entry 29 holds the bound, 28 is 0), entries 0..26 scaled
// by what the link probability (entry 27) leaves; no face clears the face link entries; the
// trimmed-mean smoothing replaces it when on.
TEST(FrameTarget, FaceLinkCwr) {
    struct Case { bool no_face; int32_t smooth, h_ratio; int32_t want, e27, e29, e0; } cases[] = {
        {false, 0, 1536, 768, 1024, 768, 0},   // 1000 cut at 768
        {false, 0, 4096, 1000, 1024, 0, 0},
        {true, 0, 1536, 768, 0, 0, 1024},      // no face: entries 27..29 cleared, nothing scaled
        {false, 1, 1536, (600 + 768) / 2, 1024, 768, 0},
    };
    for (const auto& c : cases) {
        std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
        ae_face_Param& t = g->face;
        t.bound_ratio[1] = c.h_ratio;
        t.fd_smooth_cwr_en = c.smooth;
        t.fdcwr_smooth_frm = 2;
        ae_frame_target_state fr = {};
        ae_target_prob_info prob = {};
        prob.prob[0] = 1024;
        prob.prob[27] = 1024;
        ae_fdcwr_smooth_state sm = {};
        sm.ring.slot[0] = 600;
        ae_face_link_tail tail = {&t, &ae_policy_v7_0, &fr, &prob, 512, c.no_face, &sm, {}};
        fdcwr_smooth_tuning(t, &tail.in);
        tail.in.face_count = 1;
        tail.in.face_frame_counter = 1;
        capture_log(0);
        SCOPED_TRACE(c.h_ratio * 10 + c.smooth);
        EXPECT_EQ(face_link_finish(tail, 1000, 700), c.want);
        EXPECT_EQ(prob.prob[27], c.e27);
        EXPECT_EQ(prob.prob[28], 0);
        EXPECT_EQ(prob.prob[29], c.e29);
        EXPECT_EQ(prob.prob[0], c.e0);
        EXPECT_EQ(fr.face_cwr, c.want);
        EXPECT_EQ(fr.h_bnd, (c.h_ratio * 512) >> 10);
    }
}

// Video smoothing: the first target is taken; an equal target stays, a change of 1..8 moves one
// code, a larger one a quarter of the way; without the switch the target is taken as it is.
TEST(FrameTarget, VideoSmoothing) {
    struct Case { int32_t en, prev, cwr, want; } cases[] = {
        {1, 0, 700, 700}, {1, 500, 500, 500}, {1, 500, 505, 501}, {1, 500, 495, 499}, {1, 500, 508, 501},
        {1, 500, 509, (509 + 1500 + 2) >> 2}, {1, 500, 491, (491 + 1500 + 2) >> 2}, {0, 500, 700, 700},
    };
    std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
    for (const auto& c : cases) {
        g->meter.vdo_smooth_en = c.en;
        int32_t prev = c.prev, cwr = c.cwr, stb = 0;
        target_video(*g, "get_video_cwr_v7_0", 2, &prev, &cwr, &stb);
        SCOPED_TRACE(c.prev * 1000 + c.cwr);
        EXPECT_EQ(cwr, c.want);
        EXPECT_EQ(prev, c.want);
        EXPECT_EQ(stb, c.want);
    }
}

// MaxGain from the five values by BV (x10, floored at the flow's minimum): index (BV + 50) / 10,
// 18 from BV 140, 0 below -59. Through the core, with the tuning alone.
TEST(FrameTarget, LinkMaxGain) {
    struct Case { int32_t bv, bv_min, want; } cases[] = {
        {25, -1000, 240},   // index 7: 200 + (2 x 100 + 2) / 5
        {200, -1000, 460},  // index 18
        {-100, -1000, 100}, // index 0
        {-100, 0, 200},     // floored at 0: index 5
    };
    std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
    const int32_t v[5] = {100, 200, 300, 400, 500};
    for (int i = 0; i < 5; ++i) g->face.fd_lce_maxgain[i] = v[i];
    for (const auto& c : cases) {
        g->flow.bv_min = c.bv_min;
        EXPECT_EQ(link_max_gain(*g, c.bv), c.want) << c.bv;
    }
}

// The contrast link with a locked face, through the core with the record a platform hands it: an
// exposure CWR below the face CWR rises to at least the face CWR less MaxGain x 3.32 stops; one at
// or above it takes the face CWR; without a locked face nothing is linked.
TEST(FrameTarget, ContrastLink) {
    struct Case { int32_t fd_state, back, face, want; } cases[] = {
        {2, 300, 6000, 600},   // 6000 / 2^3.32
        {2, 700, 6000, 700},
        {2, 800, 600, 600},
        {0, 800, 600, 800},
    };
    for (const auto& c : cases) {
        capture_log(0);
        std::unique_ptr<config::ae_group_Param> g(new config::ae_group_Param());
        for (int i = 0; i < 5; ++i) g->face.fd_lce_maxgain[i] = 1024;
        g->flow.face_en = 1;
        g->face.bound_ratio[1] = 4096;
        ae_frame_target_state fr = {};
        fr.exp_cwr = c.back;
        fr.face_cwr = c.face;
        ae_contrast_link_io io{};
        io.g = g.get();
        io.fr = &fr;
        io.log2_table = ae_get_log2_table();
        io.fd_state = c.fd_state;
        io.link_gain = 1024;
        io.base = 512;
        io.cwv = 500;
        SCOPED_TRACE(c.back * 100000 + c.face);
        EXPECT_EQ(target_contrast_link(ae_policy_v7_0, io), c.want);
        EXPECT_EQ(fr.exp_cwr_stb, c.want);
    }
}

// The touch luminance reads the platform's block plane in its word width and row stride: each
// window's mean, then their weighted mean. A window off the grid, or past the plane's bytes, or on
// a plane without data, is reported and left out.
TEST(TouchCore, LuminanceOnTheBlockPlane) {
    constexpr int32_t kStride = 8, kRows = 4;
    // Block (c, r) holds 1000 + 100 r + 10 c; window 0 (weight 1) covers columns 1..2 of rows 0..1
    // (mean 1065), window 1 (weight 3) columns 0..3 of rows 2..3 (mean 1265).
    struct Case {
        uint32_t width;
        size_t bytes;
        bool data;
        int32_t win_y1, want;
        bool win1_reported;
    } cases[] = {
        {4, 4 * kStride * kRows, true, 1265, (1065 + 3 * 1265 + 2) / 4, false},
        {2, 2 * kStride * kRows, true, 1265, (1065 + 3 * 1265 + 2) / 4, false},
        {4, 4 * (kStride * 3 + 3), true, 0, 1065, true},  // the last block of window 1 is past the plane
        {4, 4 * kStride * kRows, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        std::string& log = capture_log(0);
        std::vector<uint8_t> plane(c.width * kStride * kRows);
        for (int32_t r = 0; r < kRows; ++r) {
            for (int32_t col = 0; col < kStride; ++col) {
                const uint32_t v = static_cast<uint32_t>(1000 + 100 * r + 10 * col);
                const uint16_t v16 = static_cast<uint16_t>(v);
                uint8_t* at = plane.data() + c.width * static_cast<size_t>(r * kStride + col);
                if (c.width == 2) memcpy(at, &v16, 2);
                else memcpy(at, &v, 4);
            }
        }
        ae_touch_state touch = {};
        touch.stored_count = 2;
        touch.win[0] = {1, 2, 0, 1, 1};
        touch.win[1] = {0, 3, 2, 3, 3};
        const ae_block_plane y = {c.data ? plane.data() : nullptr, c.bytes, c.width, kStride, 6, kRows};
        touch_y_measure(&touch, "cal_touch_y_test", y);
        SCOPED_TRACE(c.width * 1000 + c.bytes);
        EXPECT_EQ(touch.win_y[0], c.data ? 1065 : 0);
        EXPECT_EQ(touch.win_y[1], c.win_y1);
        EXPECT_EQ(touch.toh_y, c.want);
        EXPECT_EQ(log.find("[cal_touch_y_test] error, invalid region x:0/3, y:2/3\n") != std::string::npos,
                  c.win1_reported);
    }
}

// A block plane reads 0 outside its grid; a side given as 0 is bounded by the plane's bytes alone,
// the block index running on into the next row; a plane without data reads 0.
TEST(BlockPlane, WhatABlockReads) {
    uint16_t words[4 * 3];  // 4 blocks a row, 3 rows: block (c, r) holds 10 r + c
    for (int32_t k = 0; k < 12; ++k) words[k] = static_cast<uint16_t>(10 * (k / 4) + k % 4);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(words);
    struct Case { int32_t cols, rows, x, y; bool data; uint32_t want; } cases[] = {
        {4, 3, 3, 2, true, 23},
        {3, 3, 3, 0, true, 0},   // past the grid's columns, inside the bytes
        {0, 0, 5, 0, true, 11},  // unbounded columns: block 5 is (1, 1)
        {0, 0, 0, 3, true, 0},   // past the bytes
        {4, 3, -1, 0, true, 0},
        {4, 3, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        const ae_block_plane p = {c.data ? data : nullptr, sizeof words, 2u, 4, c.cols, c.rows};
        EXPECT_EQ(ae_block_at(p, c.x, c.y), c.want) << c.cols << " " << c.x << " " << c.y;
        EXPECT_EQ(ae_block_in(p, c.x, c.y), c.want != 0) << c.cols << " " << c.x << " " << c.y;
    }
}
