// The frame target's steps after the scene target: touch or face metering in place of the CWR, the
// face link CWR (probabilities, the high bound, smoothing) and the video smoothing on a v7_0
// instance; the link's MaxGain and the contrast link through their cores.
#include <gtest/gtest.h>

#include <memory>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_platform_policy.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace {

struct FrameFixture {
    MeterInstance m;
    FrameFixture() {
        m.s().meter.base_target = 512;
        m.s().metering.stat.cwv_y = 500;
        m.t().face.bound_ratio[1] = 4096;
        m.t().face.plain_thd[0] = m.t().face.plain_thd[1] = 400;
        m.t().flow.face_en = 1;
    }
    ae_frame_target_state& fr() { return m.s().meter.frame; }
    int32_t* prob() { return m.s().nb.target.own.info.prob.prob; }
};

}  // namespace

// Touch metering wins while it holds; otherwise a face target that differs from the CWR; the
// flag 0x10 and the EV offset (L[before] - L[after]) x 8 / 100 mark either.
TEST(FrameTarget, FaceOrTouchInPlaceOfTheCwr) {
    struct Case { int32_t touch, face_en, fdy; int32_t want, flag, ofs; } cases[] = {
        {1, 1, 1000, 400, 0x10, (9229 - 8644) * 8 / 100},  // touch: 400 x 500 / 500
        {0, 1, 1000, 200, 0x10, (9229 - 7644) * 8 / 100},  // face: 500 x 400 / 1000
        {0, 0, 1000, 600, 0, 0},                           // face metering off
    };
    for (const auto& c : cases) {
        FrameFixture f;
        f.m.s().touch.touch = c.touch;
        f.m.s().touch.toh_y = 500;
        f.m.t().flow.touch_band[0] = 150;
        f.m.t().flow.touch_band[1] = 50;
        f.m.t().flow.touch_thd[0] = f.m.t().flow.touch_thd[1] = 400;
        f.m.t().flow.touch_ratio[1] = 4096;
        f.m.t().flow.face_en = c.face_en;
        SCOPED_TRACE(c.touch * 10 + c.face_en);
        EXPECT_EQ(cal_face_touch_target_v7_0(f.m.d, 600, c.fdy), c.want);
        EXPECT_EQ(f.m.s().nb.target.own.info.flags & 0x10, c.flag);
        EXPECT_EQ(f.fr().touch_face_ev_ofs, c.ofs);
    }
}

// The face link CWR: the link threshold's CWR blended by the total probability, cut at h-bnd
// (entry 29 holds the bound, 28 is 0), entry 27 the total and 0..26 scaled by what is left; no face
// with face state 3 clears the face link entries; the trimmed-mean smoothing replaces it when on.
TEST(FrameTarget, FaceLinkCwr) {
    struct Case { uint32_t faces; int32_t fd_state, smooth, h_ratio; int32_t want, e27, e29, e0; } cases[] = {
        {1, 0, 0, 1536, 768, 1024, 768, 0},   // 1000 cut at 768
        {1, 0, 0, 4096, 1000, 1024, 0, 0},
        {0, 3, 0, 1536, 768, 0, 0, 1024},     // no face: entries 27..29 cleared, nothing scaled
        {1, 0, 1, 1536, (600 + 768) / 2, 1024, 768, 0},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        ae_face_Param& t = f.m.t().face;
        t.link.bv_points = t.link.dr_points = 1;
        t.link.face_thd[0][0] = 600;
        t.link_size.points = 1;
        t.link_size.y[0] = 1024;
        t.bound_ratio[1] = c.h_ratio;
        t.fd_smooth_cwr_en = c.smooth;
        t.fdcwr_smooth_frm = 2;
        f.m.s().face_track.target.loc_prob = 1024;
        f.m.s().face.fd_num = static_cast<int32_t>(c.faces);
        f.m.s().face_track.area.count = c.faces;
        f.m.s().face_track.area.frame_counter = 1;
        f.m.s().face_track.cwr_smooth.ring.slot[0] = 600;
        f.m.s().face_track.fd_state = c.fd_state;
        f.prob()[0] = 1024;
        SCOPED_TRACE(c.h_ratio * 10 + c.smooth);
        EXPECT_EQ(handle_fd_cwr(f.m.d, 700, 400, 300), c.want);
        EXPECT_EQ(f.fr().link_pure, 1000);  // 500 x 600 / 300
        EXPECT_EQ(f.fr().total_prob, 1024);
        EXPECT_EQ(f.prob()[27], c.e27);
        EXPECT_EQ(f.prob()[28], 0);
        EXPECT_EQ(f.prob()[29], c.e29);
        EXPECT_EQ(f.prob()[0], c.e0);
        EXPECT_EQ(f.fr().face_cwr, c.want);
    }
}

// Video smoothing: the first target is taken; an equal target stays, a change of 1..8 moves one
// code, a larger one a quarter of the way.
TEST(FrameTarget, VideoSmoothing) {
    struct Case { int32_t prev, cwr, want; } cases[] = {
        {0, 700, 700}, {500, 500, 500}, {500, 505, 501}, {500, 495, 499}, {500, 508, 501},
        {500, 509, (509 + 1500 + 2) >> 2}, {500, 491, (491 + 1500 + 2) >> 2},
    };
    for (const auto& c : cases) {
        FrameFixture f;
        f.m.t().meter.vdo_smooth_en = 1;
        f.fr().vdo_mode = 2;
        f.fr().vdo_prev_target = c.prev;
        f.fr().exp_cwr = c.cwr;
        SCOPED_TRACE(c.prev * 1000 + c.cwr);
        EXPECT_EQ(get_video_cwr_v7_0(f.m.d), c.want);
        EXPECT_EQ(f.fr().vdo_prev_target, c.want);
        EXPECT_EQ(f.fr().exp_cwr_stb, c.want);
    }
    FrameFixture f;  // not video: nothing moves
    f.fr().exp_cwr = 700;
    f.fr().vdo_prev_target = 500;
    EXPECT_EQ(get_video_cwr_v7_0(f.m.d), 700);
    EXPECT_EQ(f.fr().vdo_prev_target, 500);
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
