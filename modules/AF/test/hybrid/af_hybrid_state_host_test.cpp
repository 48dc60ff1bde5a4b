// The hybrid tracking state through the exports, as a camera host drives it: every frame the host
// hands the AFO buffer of the scene seen at the lens's position and the PD result list of the
// same position (AF_SETUP_AFO_V2 items 1 and 2), runs AF_HANDLE_V2 and commands output word 0 to
// a lens that follows a frame (or two) late. The hybrid is on by tuning (PD enable); a touch
// trigger in single AF (marked by input word 92) then either moves by the PD target (confident
// lists), confirms the target by a fine search (middling confidence) or searches by contrast, and
// in continuous AF a pan raises the scene module's hybrid trigger. The host asks for the touch
// area's PD windows after the trigger, as the trigger forgets them.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../front/af_host.h"
#include "af_afo_camera.h"
#include "af_frame_items.h"

using af_host::lines_containing;
using namespace cam3a_camera::af_lens;

namespace {

constexpr uint32_t kDev = 0;

struct Outcome {
    std::vector<int32_t> states;  // the states entered, in order, from the state log lines
    int32_t final_out = -1;       // output word 0 when done
    int32_t done_frame = -1;      // the frame the search reported done (-1: never)
    int32_t from_hybrid = -1;     // output word 136 when done
    int32_t settled = -1;         // where the lens rests at the end of the run
    int32_t last_out = -1;        // output word 0 at the end of the run
    af_Rect pd_win{};             // output words 72..87 when done: the PD window the hybrid used
    int32_t pd_win_type = -1;     // output word 88
    int32_t reversals = 0;        // the lens's turns after the trigger
    int32_t tracking_done = 0;    // moves the tracking ended as done ("[trk_done]")
    int32_t stable_timeouts = 0;  // moves ended waiting for a steady scene ("[mov_to__]")
    std::vector<std::string> init_roi;  // the INIT state's hybrid window record ("[INIT] full roi")
};

// The AF states as the state log numbers them.
constexpr int32_t AF_STATE_INIT = 1;
constexpr int32_t AF_STATE_SEARCH = 3;
constexpr int32_t AF_STATE_SEARCH_END = 5;
constexpr int32_t AF_STATE_HYBRID_TRACK = 10;
constexpr int32_t AF_STATE_HYBRID_FINE_SEARCH = 11;
constexpr int32_t AF_STATE_PREPARE_LATEST = 14;

// How the host drives a run: single AF with a touch trigger (`touch`: input word 92, the host's
// touch-AF mark), or continuous AF (mode 2) where the camera pans (gyro words off their rest) for
// a few frames and the scene settles with the subject elsewhere.
struct Scenario {
    int32_t sharpest = 520;
    int32_t pd_conf = 90;
    int32_t start = 300;
    int32_t touch = 1;
    bool caf = false;
    int32_t pd_offset = 0;  // phase detection's target off the contrast peak by this much
    bool fine = false;      // the adapter's PD-assisted fine search tuned on
    int32_t lag = 1;        // frames the lens reports its position late
    int32_t spread = 0;     // frames a move is spread over (HB frame control; 0 one step)
    bool flat = false;      // a uniform grey scene: a contrast search finds no peak
    int32_t ap_conf = -1;   // the touch window's own confidence (-1: as the centre windows)
    bool full_roi = false;  // the hybrid window record's corner type selects the full-ROI window
    int32_t short_by = 0;   // DAC the lens settles short of each command
    bool not_ready = false; // the host reports the lens not ready while it travels
};

Outcome run(const Scenario& sc) {
    const int32_t sharpest = sc.sharpest, pd_conf = sc.pd_conf, start = sc.start;
    af_host::props()["vendor.debug.af.log.enable"] = "1";
    af_host::props()["vendor.debug.hybrid.mode"] = "2";  // PD alone
    af_host::Corvin lib;
    lib.load();
    lib.init_with(kDev, nullptr, 0);
    af_tuning::NvramBlock block;
    loop_search_tuning(block.get());
    pd_hybrid_tuning(block.get());
    if (sc.caf) gyro_scene_tuning(block.get());
    if (sc.fine) {
        pd_fine_search_tuning(block.get());
        pd_move_tuning(block.get());
        // A converged lens that waits too long for a steady scene confirms by a fine search.
        af_tuning::edit_block<af_hb_View>(block.get()->hb, [&](af_hb_View& v) { v.flags = 0x80; });
    }
    af_tuning::edit_block<af_hb_View>(block.get()->hb, [&](af_hb_View& v) { v.frame_ctrl_mov = sc.spread; });
    if (sc.full_roi) {
        // Corner type 4, the full-ROI window: 60 % of the image wide, 50 % high.
        af_tuning::edit_block<af_hb_View>(block.get()->hb, [](af_hb_View& v) {
            v.corner_roi_type = 4;
            v.corner_roi_w_pct = 60;
            v.corner_roi_h_pct = 50;
        });
    }
    lib.init_v2(kDev, &block);
    AfoCamera cam;
    cam.scene.image = sc.flat ? uniform_image(128) : camera_photo();
    cam.scene.sharpest = sharpest;
    AfoHostFrame host(lib.process, kDev, cam.config());
    host.set_mode(sc.caf ? 2 : 1);
    PdScene pd;
    pd.sharpest = sharpest + sc.pd_offset;
    pd.confidence = pd_conf;
    uint64_t rng = 5;
    Lens lens;
    lens.lag = sc.lag;
    lens.max_speed = 80;
    lens.short_by = sc.short_by;
    lens.place(start);
    int64_t clock_us = 1000000;  // 30 frames a second
    auto frame = [&] {
        clock_us += 33333;
        host.in.ts_sec = static_cast<int32_t>(clock_us / 1000000);
        host.in.ts_usec = static_cast<int32_t>(clock_us % 1000000);
        const int32_t at = lens.position();
        host.list_a = pd_list(pd, at, 2, 2, &rng);
        // The touch area's own window (kind 1, AP), measured like the centre windows.
        add_touch_window(host.list_a, af_WinStatWindow{1800, 1300, 400, 400, 0}, sc.ap_conf);
        if (sc.not_ready) host.in.focus_not_ready = lens.on_its_way() ? 1 : 0;
        std::vector<uint8_t> afo = cam.frame(at);
        host.frame(at, afo);
        lens.command(host.out.focus_pos);
        lens.step();
    };
    if (sc.caf) {
        // In focus on a first subject, then the camera pans to the second one and rests.
        cam.scene.sharpest = pd.sharpest = start;
        for (int32_t n = 0; n < 10; ++n) frame();
        cam3a_test::LoggerCapture::clear();
        cam.scene.sharpest = sharpest;
        pd.sharpest = sharpest + sc.pd_offset;
        host.in.gyro_valid = 1;
        for (int32_t n = 0; n < 4; ++n) {
            host.in.gyro[0] = 300;
            host.in.gyro[1] = 400;
            frame();
        }
        host.in.gyro[0] = host.in.gyro[1] = 0;
    } else {
        for (int32_t n = 0; n < 3; ++n) frame();
        cam3a_test::LoggerCapture::clear();
        host.in.state_word = sc.touch;
        host.command(AF_TRIGGER);
    }
    // The touch: after the trigger (which forgets the assist window) the host asks for the PD
    // windows of the touch area and the centre, as it does before its PD library measures them.
    if (!sc.caf) host.request_touch_pd_windows(af_PdWindow{1, 1800, 1300, 400, 400, 0});
    Outcome r;
    int32_t tail = -1, last_dir = 0, prev = lens.position();
    for (int32_t n = 1; n <= 80 && tail != 0; ++n) {
        frame();
        const int32_t d = lens.position() - prev, dir = d > 0 ? 1 : (d < 0 ? -1 : 0);
        if (dir != 0 && last_dir != 0 && dir != last_dir) ++r.reversals;
        if (dir != 0) last_dir = dir;
        prev = lens.position();
        if (r.done_frame < 0 && host.out.is_search_done == 1) {
            r.done_frame = n;
            r.final_out = host.out.focus_pos;
            r.from_hybrid = host.out.from_hybrid;
            r.pd_win = host.out.pd_win;
            r.pd_win_type = host.out.pd_win_type;
            tail = 4;
        }
        if (tail > 0) --tail;
    }
    const std::string head = "[AF_state] set new state ";
    for (const std::string& l : lines_containing(head.c_str())) {
        int32_t s = -1;
        if (l.find("skip") == std::string::npos && sscanf(l.c_str() + l.find(head) + head.size(), "%d", &s) == 1) {
            r.states.push_back(s);
        }
    }
    r.tracking_done = static_cast<int32_t>(lines_containing("[trk_done]").size());
    r.stable_timeouts = static_cast<int32_t>(lines_containing("[mov_to__]").size());
    r.init_roi = lines_containing("[INIT] full roi ");
    r.settled = lens.position();
    r.last_out = host.out.focus_pos;
    lib.finalize(kDev, nullptr, 0, nullptr, nullptr);
    return r;
}

std::string show(const std::vector<int32_t>& states) {
    std::string s;
    for (int32_t v : states) s += std::to_string(v) + " ";
    return s;
}

}  // namespace

// Confident PD results of the touch area (90 against the TAF strong threshold 80): the trigger
// goes by Prepare TAF into the hybrid move, which ends in the search end at the PD target without
// a contrast search; the lens rests there.
TEST(AfHybridStateHost, ConfidentTouchMovesByThePdTarget) {
    const Outcome r = run(Scenario{});
    // The host reads the PD window the move went by: the touch window, tagged with its list id.
    EXPECT_EQ(r.pd_win.x, 1800);
    EXPECT_EQ(r.pd_win.y, 1300);
    EXPECT_EQ(r.pd_win.w, 400);
    EXPECT_EQ(r.pd_win.h, 400);
    EXPECT_EQ(r.pd_win_type, 4);
    EXPECT_NE(std::find(r.states.begin(), r.states.end(), AF_STATE_HYBRID_TRACK), r.states.end()) << show(r.states);
    EXPECT_EQ(std::find(r.states.begin(), r.states.end(), AF_STATE_SEARCH), r.states.end()) << show(r.states);
    EXPECT_EQ(r.final_out, 520);
    EXPECT_EQ(r.from_hybrid, 1);
    EXPECT_EQ(r.settled, 520);
}

// PD results below the TAF weak threshold (20 against 30): a contrast search finds the peak, the
// hybrid move never runs.
TEST(AfHybridStateHost, LowConfidenceTouchSearchesByContrast) {
    const Outcome r = run(Scenario{520, 20, 300, 1, false});
    EXPECT_EQ(std::find(r.states.begin(), r.states.end(), AF_STATE_HYBRID_TRACK), r.states.end()) << show(r.states);
    EXPECT_NE(std::find(r.states.begin(), r.states.end(), AF_STATE_SEARCH), r.states.end()) << show(r.states);
    ASSERT_GT(r.done_frame, 0);
    EXPECT_LE(std::abs(r.final_out - 520), 12);
    EXPECT_EQ(r.from_hybrid, 0);
    EXPECT_EQ(r.settled, r.final_out);
}

// The same confident lists without the host's touch mark: single AF on the touch area takes the
// contrast search, as only a touch AF may start the hybrid move.
TEST(AfHybridStateHost, ConfidentListsWithoutTouchMarkSearchByContrast) {
    const Outcome r = run(Scenario{520, 90, 300, 0, false});
    EXPECT_EQ(std::find(r.states.begin(), r.states.end(), AF_STATE_HYBRID_TRACK), r.states.end()) << show(r.states);
    EXPECT_NE(std::find(r.states.begin(), r.states.end(), AF_STATE_SEARCH), r.states.end()) << show(r.states);
    EXPECT_EQ(r.from_hybrid, 0);
}

// Continuous AF: the camera pans (gyro) from a subject in focus at 300 to one at 520 with confident
// PD lists. The scene module's hybrid trigger starts the move (INIT, Prepare latest, the hybrid
// state), which ends in the search end at the PD target without a contrast search. The frames
// carry their timestamps: the scene module counts its frames by the frame time.
TEST(AfHybridStateHost, CafPanMovesByThePdTarget) {
    const Outcome r = run(Scenario{520, 90, 300, 0, true});
    const std::vector<int32_t> want = {AF_STATE_INIT, AF_STATE_PREPARE_LATEST, AF_STATE_HYBRID_TRACK,
                                       AF_STATE_SEARCH_END};
    ASSERT_GE(r.states.size(), want.size()) << show(r.states);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), r.states.begin())) << show(r.states);
    EXPECT_EQ(std::find(r.states.begin(), r.states.end(), AF_STATE_SEARCH), r.states.end()) << show(r.states);
    EXPECT_EQ(r.final_out, 520);
    EXPECT_EQ(r.from_hybrid, 1);
    EXPECT_EQ(r.settled, 520);
    // With the default stability masks a still scene reads steady: the move ends as tracked,
    // not by waiting out its time-out for a steadiness no detector reports.
    EXPECT_EQ(r.tracking_done, 1);
    EXPECT_EQ(r.stable_timeouts, 0);
}

// The INIT state of a centre move with the 2 x 2 PD grid records the hybrid window: the full-ROI
// window the hybrid tuning selects (corner type 4: 60 x 50 % of the 4000 x 3000 image, centred),
// or the AF area when the tuning selects none. Either way the move is the PD one.
TEST(AfHybridStateHost, CentreMoveRecordsTheFullRoi) {
    for (bool full : {true, false}) {
        Scenario sc{520, 90, 300, 0, true};
        sc.full_roi = full;
        const Outcome r = run(sc);
        ASSERT_FALSE(r.init_roi.empty()) << full;
        const bool is_full = r.init_roi.back() == "[INIT] full roi x 800 y 750 width 2400 height 1500 \n";
        EXPECT_EQ(is_full, full) << r.init_roi.back();
        EXPECT_EQ(r.final_out, 520) << full;
        EXPECT_EQ(r.from_hybrid, 1) << full;
    }
}

// A touch whose own window is weak (10, below the weak threshold 30) searches by contrast; on a
// flat grey scene that search fails. The centre windows are confident (90) and agree on 640: the
// search's fail position is their near cluster, not the hyperfocal position.
TEST(AfHybridStateHost, FailedTouchSearchRestsAtThePdNearCluster) {
    Scenario sc{640, 90, 300, 1, false};
    sc.flat = true;
    sc.ap_conf = 10;
    const Outcome r = run(sc);
    ASSERT_NE(std::find(r.states.begin(), r.states.end(), AF_STATE_SEARCH), r.states.end()) << show(r.states);
    ASSERT_NE(std::find(r.states.begin(), r.states.end(), AF_STATE_SEARCH_END), r.states.end()) << show(r.states);
    const std::vector<std::string> moved = lines_containing("[FAIL_POS] posture");
    ASSERT_FALSE(moved.empty());
    EXPECT_NE(moved.back().find("moveFailPosTo=640"), std::string::npos) << moved.back();
    EXPECT_FALSE(lines_containing("[FAIL_POS] nearC=640").empty());
    EXPECT_EQ(r.settled, 640);
}

// PD lists of middling confidence (70: above the weak threshold 30, below the strong 80 that would
// make a fine search needless) whose target lies off the contrast peak at 520. The move stops just
// inside its convergence threshold (touch), or waits there for a steady scene until its timeout
// (continuous AF, HB flag 0x80), and hands over to the fine search; the adapter's PD-assisted
// search confirms by contrast and the move ends at the sharp position within a quarter of the
// search's step (the closed-loop tolerance of the contrast search), without hunting. A lens two
// frames late in touch AF needs the move spread over frames, so that the fine search starts from
// where the lens has got to rather than from where it was on its way.
TEST(AfHybridStateHost, MidConfidenceMoveEndsInAFineSearchAtThePeak) {
    struct Case {
        bool caf;
        int32_t pd_offset, lag, spread;
    } cases[] = {{false, -24, 1, 0}, {false, 30, 1, 0}, {false, -40, 1, 0}, {false, 30, 2, 4}, {false, -40, 2, 4},
                 {true, -24, 1, 0},  {true, 30, 1, 0},  {true, 40, 1, 0},   {true, 30, 2, 0}};
    for (const Case& c : cases) {
        Scenario sc{520, 70, 300, c.caf ? 0 : 1, c.caf};
        sc.pd_offset = c.pd_offset;
        sc.lag = c.lag;
        sc.spread = c.spread;
        sc.fine = true;
        const Outcome r = run(sc);
        const std::string what = std::string(c.caf ? "caf" : "touch") + " pd " + std::to_string(520 + c.pd_offset) +
                                 " lag " + std::to_string(c.lag) + " spread " + std::to_string(c.spread) + ": " +
                                 show(r.states);
        const auto track = std::find(r.states.begin(), r.states.end(), AF_STATE_HYBRID_TRACK);
        ASSERT_NE(track, r.states.end()) << what;
        ASSERT_GE(r.states.end() - track, 3) << what;
        EXPECT_EQ(track[1], AF_STATE_HYBRID_FINE_SEARCH) << what;
        EXPECT_EQ(track[2], AF_STATE_SEARCH_END) << what;
        EXPECT_EQ(std::find(r.states.begin(), r.states.end(), AF_STATE_SEARCH), r.states.end()) << what;
        ASSERT_GT(r.done_frame, 0) << what;
        const int32_t b = 8 * 600 / 100;  // the search's step: 8 % of the search range
        EXPECT_LE(std::abs(r.final_out - 520), b / 4) << what;
        EXPECT_EQ(r.settled, r.final_out) << what;
        EXPECT_EQ(r.from_hybrid, 1) << what;
        EXPECT_LE(r.reversals, 3) << what;
    }
}

// A move spread over more frames than it has codes (60 frames, 50 codes from 470 to the PD target
// at 520) takes a step of 0 and sends the lens to the target at once. The lens settles a code
// short of it, at 519, and the host reports it ready there: each such run ends in its next frame,
// and the move ends as tracked a few frames after the trigger, handing the search end the target.
// Run on until the lens reported the target exactly, the spread run would command the lens where
// it stands and never end.
TEST(AfHybridStateHost, ZeroSpreadStepEndsAtTheTargetOnALensThatSettlesShort) {
    Scenario sc{520, 90, 470, 1, false};
    sc.spread = 60;
    sc.short_by = 1;
    sc.not_ready = true;
    const Outcome r = run(sc);
    const auto track = std::find(r.states.begin(), r.states.end(), AF_STATE_HYBRID_TRACK);
    ASSERT_NE(track, r.states.end()) << show(r.states);
    ASSERT_GE(r.states.end() - track, 2) << show(r.states);
    EXPECT_EQ(track[1], AF_STATE_SEARCH_END) << show(r.states);
    const size_t runs = lines_containing("inter_c_ config inter-step run tar 520 step 0 ").size();
    EXPECT_GE(runs, 1u);
    EXPECT_EQ(lines_containing("inter_r_ step 0 target 520").size(), runs) << "each run ends in its next frame";
    EXPECT_EQ(r.tracking_done, 1);
    EXPECT_EQ(lines_containing("[trk_to__] PDAF tracking done 5").size(), 1u);
    EXPECT_EQ(r.last_out, 520);
    EXPECT_EQ(r.settled, 519);
}
