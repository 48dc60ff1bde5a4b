// The v6_s face target and the face steps of the v6_s frame target, called on a v6_s instance with
// the face state set directly: the face-balanced threshold on the sorted block statistics, the HDR
// threshold, the side-face hold and flash return, touch or face in place of the CWR, the face link
// by the size factor, the contrast link and the face lock over frames.
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_meter_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_targets_v6_s.h"
#include "ae_v6_s_fixture.h"

using ae_v6_s_test::Frame;
using ae_v6_s_test::Instance;

namespace {

constexpr uint32_t kCwv = 480;

// An initialised instance with base target 1200, the full CWR range, face metering on, bounds of
// 0.5x..2x the base target, and the frame's statistics accepted with a CWV of 480 (the test scene:
// every block 480).
struct Face {
    Instance in;
    Frame f;
    Face() {
        capture_log(0);
        EXPECT_EQ(in.init_full(), 1);
        config::ae_group_Param& t = *in.nvram;
        t.meter.base_target = 1200;
        t.flow.cwr_range[0] = 1;
        t.flow.cwr_range[1] = 7200;
        t.flow.face_en = 1;
        t.face.bound_ratio[0] = 512;
        t.face.bound_ratio[1] = 2048;
        EXPECT_EQ(f.generated, 1);
        EXPECT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), 1);
        f.word(AE_V6_S_CALC_CWV, kCwv);
        // A face seen for a while, nothing failed.
        ae_v6_s_algo& a = in.algo();
        a.face.fail_cnt = 0;
        a.face.fd_state = 0;
        a.face_y.area.count = 1;
        a.face_y.fy.meter_fdy = 200;
    }
    config::ae_group_Param& t() { return *in.nvram; }
    ae_v6_s_algo& a() { return in.algo(); }
    ae_algo_data* d() { return in.data.get(); }
};

// One threshold block with a single point: skip and OE percentages, OE, face and minimum thresholds.
void one_point(ae_face_thd_Param& b, int32_t skip, int32_t pct, int32_t oe, int32_t face, int32_t min) {
    b.bv_points = b.dr_points = 1;
    b.oe_skip[0] = skip;
    b.oe_pct[0] = pct;
    b.oe_thd[0][0] = oe;
    b.face_thd[0][0] = face;
    b.min_thd[0][0] = min;
}

int32_t l2(Face& fx, int32_t v) { return ae_log2_at(fx.d()->log2_table, v); }

}  // namespace

// The face-balanced threshold reads the sorted blocks: the OE luminance of the selection after the
// brightest 10 % corrects the face threshold (600 x 240 / 480 = 300), and the DR of the bright tone
// over the face goes where the face stability and the convergence read it. In HDR mode 6 the HDR
// table's threshold by BV stands instead, the face CWR is formed on the HDR CW value (560 here,
// where the frame's CWV is 480), and no face-balanced figure moves. Lines under 0x80 only.
TEST(FaceTargetV6s, ThresholdAndCwr) {
    struct Case { int32_t mode; int32_t want_thd, want_cwr; bool fbt; } cases[] = {
        {0, 300, 480 * 300 / 200, true},
        {6, 250, 560 * 250 / 200, false},
    };
    for (const auto& c : cases) {
        for (uint32_t mask : {0u, static_cast<uint32_t>(AE_LOG_FACE)}) {
            Face fx;
            config::ae_group_Param& t = fx.t();
            t.face.fbt_en = 1;
            one_point(t.face.fbt, 10, 10, 240, 600, 100);
            t.face.fddr.points = 1;
            t.face.fddr.y[0] = 1024;
            t.hdr.face_thd_points = 1;
            t.hdr.face_thd[0] = 250;
            fx.a().flow.target_mode = c.mode;
            fx.a().hdr.run.cwv = 560;
            std::string& log = capture_log(mask);
            int32_t target = 0;
            EXPECT_EQ(check_face_target_v6_s(fx.d(), 200, 1000, &target), 1);
            const ae_face_target_state& ft = fx.a().face.target;
            EXPECT_EQ(ft.thd, c.want_thd) << c.mode;
            EXPECT_EQ(ft.face_cwr, c.want_cwr) << c.mode;
            EXPECT_EQ(target, c.want_cwr) << c.mode;  // within 600..2400, no probability
            EXPECT_EQ(fx.a().face.found_cnt, 1);
            const int32_t dr = c.fbt ? l2(fx, 480) - l2(fx, 200) : 0;
            EXPECT_EQ(ft.oe_y, c.fbt ? 480 : 0) << c.mode;
            EXPECT_EQ(ft.dr, dr) << c.mode;
            EXPECT_EQ(fx.a().meter.in.dr, dr) << c.mode;
            EXPECT_EQ(fx.a().face_y.stb.dr, dr) << c.mode;
            const bool on = mask != 0;
            const std::string bounds = "[check_face_target_v6_s] a_u4FaceCWR:" + std::to_string(c.want_cwr) +
                                       ", HighBound:2400, LowBound:600\n";
            EXPECT_EQ(log.find(bounds) != std::string::npos, on) << log;
            EXPECT_EQ(log.find("[get_fbt_oe] u4OE_SkipCout:22, u4OE_cout:22\n") != std::string::npos, on && c.fbt)
                << log;
            EXPECT_EQ(log.find("4CELL_MVHDR"), std::string::npos) << log;
            EXPECT_EQ(log.find("[check_face_target_v6_s][4] frm:1, Prob:0, Lock:0, HDRFaceTarget:" +
                               std::to_string(c.fbt ? 0 : 250)) != std::string::npos,
                      on)
                << log;
        }
    }
}

// The state machine's v6_s steps: a side face on the lost path holds the target and restarts the
// trust count (case 2) where the plain lost path takes the robust target (case 35); a flash frame
// returns to the normal target at once (case 41, no lock) where the fail count would lock (case 42).
TEST(FaceTargetV6s, SideFaceAndFlash) {
    struct Case { int32_t y, side, strobe, fail; int32_t want_case, want_target, want_lock, want_trust; } cases[] = {
        {200, 1, 0, 0, 2, 720, 0, 0},     // the bounded face CWR 480 x 300 / 200 kept
        {200, 0, 0, 0, 35, 900, 0, 6},    // the robust target
        {0, 0, 1, 2, 41, 1000, 0, 6},     // no face, flash: N (after the lost path's count)
        {0, 0, 0, 2, 42, 1000, 1, 6},     // no face: locked at N
    };
    for (const auto& c : cases) {
        Face fx;
        config::ae_group_Param& t = fx.t();
        t.face.plain_thd[0] = t.face.plain_thd[1] = 300;
        t.face.trust_cnt_fdin = 10;
        t.face.lock_max_cnt = 5;
        t.face.fd_rbcnt_th = 3;  // the robust count (0) is short of it
        ae_v6_s_algo& a = fx.a();
        a.face.side = c.side;
        a.face.strobe = c.strobe;
        a.face.fail_cnt = c.fail;
        a.face.trust = 5;
        a.face.target.robust_target = 900;
        a.face_y.fd_ot = 2;
        capture_log(0);
        int32_t target = 0;
        check_face_target_v6_s(fx.d(), c.y, 1000, &target);
        EXPECT_EQ(a.face.face_case, c.want_case) << c.side << " " << c.strobe << " " << c.y;
        EXPECT_EQ(target, c.want_target) << c.want_case;
        EXPECT_EQ(a.face.lock, c.want_lock) << c.want_case;
        EXPECT_EQ(a.face.trust, c.want_trust) << c.want_case;
    }
}

// Touch metering, while it holds, takes the CWR's place with its line; otherwise the face target
// does and logs its own line. Either sets the flag 0x10 and the touch/face EV offset; a face target
// equal to the CWR sets neither.
TEST(FaceTargetV6s, FaceTouchChoice) {
    struct Case { int32_t touch; int32_t y; int32_t want; bool applied; const char* line; } cases[] = {
        {1, 200, 600 * 480 / 240, true, "[cal_face_touch_target_v6_s] touchcwr:1200\n"},
        {0, 200, 720, true, "[cal_face_touch_target_v6_s] facecwr:720\n"},
        {0, 0, 1000, false, "[cal_face_touch_target_v6_s] facecwr:1000\n"},
    };
    for (const auto& c : cases) {
        Face fx;
        config::ae_group_Param& t = fx.t();
        t.face.plain_thd[0] = t.face.plain_thd[1] = 300;
        t.flow.touch_band[0] = 150;
        t.flow.touch_band[1] = 50;
        t.flow.touch_thd[0] = t.flow.touch_thd[1] = 600;
        t.flow.touch_ratio[0] = 0;
        t.flow.touch_ratio[1] = 4096;
        ae_v6_s_algo& a = fx.a();
        a.touch.touch = c.touch;
        a.touch.toh_y = 240;
        a.meter.in.touch_stable_y = 240;
        a.face.fail_cnt = c.y == 0 ? 100 : 0;  // without a face: long gone, no lock
        a.face.fd_state = 3;
        std::string& log = capture_log(AE_LOG_TARGET);
        const int32_t r = cal_face_touch_target_v6_s(fx.d(), 1000, c.y);
        EXPECT_EQ(r, c.want) << c.touch << " " << c.y;
        EXPECT_EQ((a.target.info.flags & 0x10) != 0, c.applied) << c.touch << " " << c.y;
        const int32_t ofs = c.applied ? (l2(fx, 1000) - l2(fx, c.want)) * 8 / 100 : 0;
        EXPECT_EQ(a.target.face.touch_face_ev_ofs, ofs) << c.touch << " " << c.y;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        std::string& quiet = capture_log(0);
        cal_face_touch_target_v6_s(fx.d(), 1000, c.y);
        EXPECT_EQ(quiet.find("cal_face_touch_target_v6_s"), std::string::npos) << quiet;
    }
}

// The face link CWR blends the link threshold's CWR with the normal target by the face's size
// factor (entry 27), the face probability goes to entry 28 (0 when it is 1x); a face CWR above the
// high bound is cut to it (entry 28 cleared, 29 the bound); without faces and with the face state
// "none" the three entries are 0.
TEST(FaceTargetV6s, FaceLinkBySizeFactor) {
    struct Case { int32_t upper; int32_t prob; uint32_t count; int32_t state; int32_t want; int32_t p27, p28, p29; } cases[] = {
        {2048, 700, 1, 0, (512 * 720 + 512 * 1000) >> 10, 512, 700, 0},
        {2048, 1024, 1, 0, (512 * 720 + 512 * 1000) >> 10, 512, 0, 0},
        {512, 700, 1, 0, 600, 512, 0, 600},
        {2048, 700, 0, 3, (512 * 720 + 512 * 1000) >> 10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Face fx;
        config::ae_group_Param& t = fx.t();
        one_point(t.face.link, 10, 10, 240, 600, 100);  // link threshold 300 on OE Y 480
        t.face.link_size.points = 1;
        t.face.link_size.y[0] = 512;
        t.face.bound_ratio[1] = c.upper;
        ae_v6_s_algo& a = fx.a();
        a.face.target.prob = c.prob;
        a.face_y.area.count = c.count;
        a.face.fd_state = c.state;
        std::string& log = capture_log(AE_LOG_FACE);
        const int32_t face = handle_fd_cwr_v6_s(fx.d(), 1000, 1000, 200);
        EXPECT_EQ(face, c.want) << c.upper << " " << c.prob << " " << c.count;
        EXPECT_EQ(a.target.face.face_cwr, c.want);
        EXPECT_EQ(a.target.face.link_pure, 720);
        const int32_t* p = a.target.info.prob.prob;
        EXPECT_EQ(p[27], c.p27) << c.upper << " " << c.prob << " " << c.count;
        EXPECT_EQ(p[28], c.p28) << c.upper << " " << c.prob << " " << c.count;
        EXPECT_EQ(p[29], c.p29) << c.upper << " " << c.prob << " " << c.count;
        const std::string blend = "[handle_fd_cwr]  fd_link_cwr:" + std::to_string(c.upper == 512 ? 860 : c.want) +
                                  ", fd_ra:512, normaltarget:1000\n";
        EXPECT_NE(log.find(blend), std::string::npos) << log;
        const std::string flt = "[handle_fd_cwr] FLT prob:" + std::to_string(c.p27) + "/" + std::to_string(c.p28) + "/" +
                                std::to_string(c.p29) + "\n";
        EXPECT_NE(log.find(flt), std::string::npos) << log;
    }
}

// The v6_s contrast link runs whenever the face state is locked (2), touch or face stability
// notwithstanding: a back CWR below the face CWR rises to the face CWR over 2^(MaxGain x 3.32);
// one above it takes the face CWR; the stable copies follow every frame. Another face state
// leaves the back CWR.
TEST(FaceTargetV6s, ContrastLinkWhenLocked) {
    const int32_t max_link = static_cast<int32_t>(2000.0 / pow(2.0, static_cast<double>(256.0f / 1024.0f * 3.32f)));
    struct Case { int32_t state, touch, stable; int32_t back; int32_t want; } cases[] = {
        {2, 0, 0, 500, max_link},
        {2, 1, 1, 500, max_link},
        {2, 0, 0, 2500, 2000},
        {0, 0, 0, 500, 500},
    };
    for (const auto& c : cases) {
        Face fx;
        config::ae_group_Param& t = fx.t();
        for (int32_t& g : t.face.fd_lce_maxgain) g = 256;
        ae_v6_s_algo& a = fx.a();
        a.face.fd_state = c.state;
        a.touch.touch = c.touch;
        a.face.stable = c.stable;
        ae_frame_target_state& fr = a.target.face;
        fr.exp_cwr = c.back;
        fr.face_cwr = 2000;
        std::string& log = capture_log(AE_LOG_FACE);
        EXPECT_EQ(get_contrast_link_cwr_v6_s(fx.d()), c.want) << c.state << " " << c.touch << " " << c.back;
        EXPECT_EQ(fr.exp_cwr_stb, c.want) << c.state << " " << c.back;
        if (c.state == 2) {
            EXPECT_EQ(fr.face_cwr_stb, 2000);
            EXPECT_EQ(fr.max_gain, 256);
            EXPECT_NE(log.find("[process_cwr_fd_link] start cwr:" + std::to_string(c.back) + ", fd-cwr:2000"),
                      std::string::npos)
                << log;
        }
        EXPECT_NE(log.find("[get_contrast_link_cwr] m_u4CWRecommend:" + std::to_string(c.back) + "\n"),
                  std::string::npos)
            << log;
        if (c.back < 2000 && c.state == 2) {
            EXPECT_NE(log.find("[process_cwr_fd_link] cwr:500, fd-cwr:2000, MaxLCEGainTarget:" +
                               std::to_string(max_link) + "\n"),
                      std::string::npos)
                << log;
        }
        EXPECT_EQ(log.find("deflk"), std::string::npos) << log;
    }
}

// Through frames of the target: a face lost within the fail-count limit locks (case 42); with the
// face-lock mode on the next frame keeps the previous frame's CWR (1200) where without it the
// exposure CWR is the CWV (480); a change of EV compensation unlocks and the +1 stop lands on the
// CWR. The lock lines are target lines; the summary line closes every frame; a manual target wins.
TEST(FaceTargetV6s, FaceLockOverFrames) {
    for (int32_t mode : {1, 0}) {
        Face fx;
        config::ae_group_Param& t = fx.t();
        t.face.fd_tmp_smooth = mode;
        t.face.lock_max_cnt = 5;
        ae_v6_s_algo& a = fx.a();
        a.face_y.fy.meter_fdy = 0;
        a.face_y.area.count = 0;
        a.face.fail_cnt = 100;
        a.face.fd_state = 3;
        capture_log(0);
        get_ae_target_v6_s(fx.d());
        EXPECT_EQ(a.target.exp_cwr, 1200) << mode;
        EXPECT_EQ(a.face.lock, 0);

        a.face.fail_cnt = 0;  // the face was just lost: the fail count locks
        std::string& log = capture_log(AE_LOG_TARGET);
        get_ae_target_v6_s(fx.d());
        EXPECT_EQ(a.face.face_case, 42);
        EXPECT_EQ(a.face.lock, 1);
        EXPECT_EQ(a.target.exp_cwr, mode == 1 ? 1200 : static_cast<int32_t>(kCwv)) << mode;
        EXPECT_EQ(log.find("[get_ae_target_v6_s] lock in previoius target .\n") != std::string::npos, mode == 1) << log;
        EXPECT_NE(log.find("[get_ae_target_v6_s][4] frm:"), std::string::npos) << log;

        a.evc.ev_comp = 100;
        log = capture_log(AE_LOG_TARGET);
        get_ae_target_v6_s(fx.d());
        EXPECT_EQ(a.face.lock, 0) << mode;
        EXPECT_EQ(a.target.exp_cwr, 2400) << mode;
        EXPECT_NE(log.find("[get_ae_target_v6_s] EVcomp first change && unlock FaceAE\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("[get_ae_target_v6_s] clean iir buffer\n") != std::string::npos, mode == 1) << log;

        a.target.in.man_target[0] = 1;
        a.target.in.man_target[1] = 3000;
        std::string& quiet = capture_log(0);
        get_ae_target_v6_s(fx.d());
        EXPECT_EQ(a.target.exp_cwr, 3000);
        EXPECT_EQ(quiet.find("get_ae_target_v6_s"), std::string::npos) << quiet;
    }
}
