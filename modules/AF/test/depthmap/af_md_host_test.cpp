// Depth-map AF through libcorvin's exports, loaded as a camera host loads it: the set-up's
// depth-map record (AF_SETUP_AFO_V2 item 4) picks the ROI's record, and AF_HANDLE_V2 judges the
// centre kind's foreground frame by frame.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_afo_camera.h"
#include "af_tuning.h"
#include "front/af_host.h"

namespace af_md_host_test {

using af_host::lines_containing;
using af_host::props;

namespace {

// One centre window (kind 4) of the PD list, its whole-window target `all_dac` at confidence 50,
// and its depth map in slot 0: the foreground near and confident (700 at 100), the background far
// (200 at 90), a 2 x 2 map.
void centre_slot(int32_t all_dac, af_WinStatBuf* list, af_md_Values* record) {
    list->valid = 1;
    list->source_id = 256;
    list->count = 1;
    list->kind[0] = 4;
    list->windows[0] = af_WinStatWindow{1800, 1300, 400, 400, 0};
    list->target_dac[0] = static_cast<uint16_t>(all_dac);
    list->confidence[0] = 50;
    record->slot_count = 1;
    record->slot_pd_index[0] = 100;  // PD window 0
    record->fg[0][0] = 700;
    record->fg[0][1] = 100;
    record->bg[0][0] = 200;
    record->bg[0][1] = 90;
    record->map[0].columns = 2;
    record->map[0].rows = 2;
    record->map[0].mask[0] = 0xF;
    record->slot_valid[0] = 1;
}

struct Device {
    af_host::Corvin lib;
    uint32_t device = 3;
    af_AfoSetupInfo setup = {};
    af_WinStatBuf list_a = {};
    af_md_Values record = {};
    af_HandleInput in = af_tuning::frameInput();
    af_HandleOutput out = {};
    af_HwConfig hw = {};

    Device() {
        props()["vendor.debug.af.log.enable"] = "1";
        props()["vendor.debug.hybrid.mode"] = "2";  // PD alone
        lib.load();
        lib.init_with(device, nullptr, 0);
        af_tuning::NvramBlock block;
        // Hybrid AF on, and the depth-map windows.
        af_tuning::edit_block<af_pd_View>(block.get()->pd, [](af_pd_View& v) { v.pd_enable = 1; });
        af_tuning::edit_block<af_hb_View>(block.get()->hb, [](af_hb_View& v) { v.depth_map_bits = 1; });
        af_tuning::edit_block<af_revs_View>(block.get()->revs, [](af_revs_View& v) {
            v.md_chg_cnt[0] = 3;  // in: the foreground taken on the third frame
            v.md_chg_cnt[1] = 2;  // out
        });
        lib.init_v2(device, &block);
        uint32_t mode = 3;  // continuous AF: the centre ROI
        af_ProcessItem m = {0, 0, &mode, sizeof mode, 0};
        af_ProcessParam mp = {1, 0, &m};
        lib.process(device, AF_SET_MODE, &mp, sizeof mp);
        setup.config.blk_num_x = 16;  // the statistics grid
        setup.config.blk_num_y = 12;
        centre_slot(300, &list_a, &record);
        cam3a_test::LoggerCapture::clear();
    }
    ~Device() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }

    void setup_afo() {
        af_ProcessItem s[5] = {{0, 0, &setup, sizeof setup, 0},
                               {1, 0, nullptr, 0, 0},
                               {2, 0, &list_a, sizeof list_a, 0},
                               {3, 0, nullptr, 0, 0},
                               {4, 0, &record, sizeof record, 0}};
        af_ProcessParam sp = {5, 0, s};
        lib.process(device, AF_SETUP_AFO_V2, &sp, sizeof sp);
    }
    void handle() {
        ++in.frame_number;
        af_ProcessItem h[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam hp = {3, 0, h};
        lib.process(device, AF_HANDLE_V2, &hp, sizeof hp);
    }
};

}  // namespace

// The set-up with a depth-map record and a valid list picks the ROI's record; each frame judges
// the centre kind: usable three frames running switches it to the foreground ("[4]:valid n state
// - usable m"), and two frames without a valid foreground switch it back.
TEST(AfMdHost, CentreForegroundTakenAfterTheChangeCount) {
    Device dev;
    dev.setup_afo();
    EXPECT_EQ(lines_containing("[MDAF] md_processMap isMdForSpot:0 isMdForMul:0").size(), 1u);
    const char* want_in[3] = {" [4]:110-13", " [4]:120-13", " [4]:101-13"};
    for (const char* want : want_in) {
        cam3a_test::LoggerCapture::clear();
        dev.setup_afo();
        dev.handle();
        EXPECT_EQ(lines_containing("[MDAF] main").size(), 1u);
        EXPECT_EQ(lines_containing(" [0,4]Fg(700,100)All(300,50)Bg(200,90)R(0)").size(), 1u);
        EXPECT_EQ(lines_containing(want).size(), 1u) << want;
    }
    // On the foreground: the centre ROI's set-up reports it as the multi-window depth map.
    cam3a_test::LoggerCapture::clear();
    dev.setup_afo();
    EXPECT_EQ(lines_containing("isMdForMul:1").size(), 1u);
    dev.record.slot_valid[0] = 0;
    const char* want_out[2] = {" [4]:011-02", " [4]:000-02"};
    for (const char* want : want_out) {
        cam3a_test::LoggerCapture::clear();
        dev.setup_afo();
        dev.handle();
        EXPECT_EQ(lines_containing(want).size(), 1u) << want;
    }
}

// A host that sends depth maps changes the focus decision: once the depth map has taken the
// centre window's foreground (700 at confidence 100), the hybrid reads that result rather than the
// list's whole-window one (300 at 50); without a valid foreground it keeps reading the list.
TEST(AfMdHost, HybridFollowsTheForeground) {
    struct Case {
        int32_t slot_valid;
        const char* dac;
    } cases[] = {{1, "[HB][DafIO] pre-process dac 700 conf 100 "}, {0, "[HB][DafIO] pre-process dac 300 conf 50 "}};
    for (const Case& c : cases) {
        Device dev;
        dev.record.slot_valid[0] = c.slot_valid;
        for (int32_t f = 0; f < 4; ++f) {
            dev.setup_afo();
            dev.handle();
        }
        cam3a_test::LoggerCapture::clear();
        dev.setup_afo();
        dev.handle();
        EXPECT_EQ(lines_containing(c.dac).size(), 1u) << c.dac;
    }
}

// Without the depth-map record the frame has no depth-map data, also after a frame that had one.
TEST(AfMdHost, NoRecordNoJudgement) {
    Device dev;
    dev.setup_afo();
    dev.handle();
    EXPECT_EQ(lines_containing(" [4]:").size(), 1u);
    cam3a_test::LoggerCapture::clear();
    af_ProcessItem s[3] = {{0, 0, &dev.setup, sizeof dev.setup, 0},
                           {1, 0, nullptr, 0, 0},
                           {2, 0, &dev.list_a, sizeof dev.list_a, 0}};
    af_ProcessParam sp = {3, 0, s};
    dev.lib.process(dev.device, AF_SETUP_AFO_V2, &sp, sizeof sp);
    dev.handle();
    EXPECT_EQ(lines_containing("[MDAF] no md data").size(), 1u);
    EXPECT_TRUE(lines_containing(" [4]:").empty());
}

// A host-driven tracked object (AF_HANDLE_V2's tracking words, no external tracker) reaches the
// scene module's object judge: its detection count rises frame by frame while the object stays.
TEST(AfMdHost, TrackedObjectReachesTheObjectJudge) {
    Device dev;
    dev.in.ot_rect = {1700, 1200, 600, 600};
    for (int32_t f = 1; f <= 3; ++f) {
        cam3a_test::LoggerCapture::clear();
        dev.in.ot_valid = 1;
        dev.setup_afo();
        dev.handle();
        const std::string want = "[OTAF][isOT] dCnt " + std::to_string(f) + " ";
        EXPECT_EQ(lines_containing(want.c_str()).size(), 1u) << want;
    }
}


namespace {

// Continuous AF with phase detection on a dark scene of small clipped lights, the centre window's
// depth map confident in a near foreground (700) over a far background (200), the whole window's
// PD weak (600 at 50): a pan starts a hybrid move toward the foreground. `dafmov` turns the
// point-light check of the move on (tuning control bits 20 and 23: the centre and the check). The
// lens follows the output a frame late at 30 DAC a frame, reported not ready on its way. Returns
// where the lens rests after 45 frames; `bg_frames` counts the frames whose depth map took the
// background for the full centre window.
int32_t point_light_move(bool dafmov, int32_t* bg_frames) {
    props()["vendor.debug.af.log.enable"] = "1";
    props()["vendor.debug.hybrid.mode"] = "2";  // PD alone
    af_host::Corvin lib;
    lib.load();
    const uint32_t device = 3;
    lib.init_with(device, nullptr, 0);
    af_tuning::NvramBlock block;
    af_tuning::edit_block<af_pd_View>(block.get()->pd, [](af_pd_View& v) {
        v.pd_enable = 1;
        v.caf_weak = 30;
        v.caf_strong = 80;
        // Below the tracking confidence the lens goes the whole way at full speed.
        v.mode_inf = v.mode_mac = 1;
        v.mov_speed_inf = v.mov_speed_mac = 100;
        v.conv_thr_inf = v.conv_thr_mac = 20;
    });
    af_tuning::edit_block<af_hbtable_View>(block.get()->hbtable, [](af_hbtable_View& v) {
        v.norm_num = 11;
        for (int32_t k = 0; k < 11; ++k) v.pos[k] = 100 * k;
    });
    af_tuning::edit_block<af_hb_View>(block.get()->hb, [](af_hb_View& v) { v.depth_map_bits = 1; });
    af_tuning::edit_block<af_revs_View>(block.get()->revs, [](af_revs_View& v) {
        v.md_chg_cnt[0] = 3;
        v.md_chg_cnt[1] = 2;
    });
    af_tuning::edit_block<af_pl_View>(block.get()->pl, [dafmov](af_pl_View& v) {
        v.pl_fs = 1;  // point-light AF on
        v.ctrl_bit = 212018 | (dafmov ? (1 << 20 | 1 << 23) : 0);
    });
    // The GYRO detector: a pan is a change, a still camera (below 100) a steady one.
    af_tuning::edit_block<af_scene0_View>(block.get()->scene0, [](af_scene0_View& v) {
        v.gyro_chg_thr = 100;
        v.gyro_chg_num = 2;
        v.gyro_stb_thr = 100;
        v.gyro_stb_num = 2;
    });
    lib.init_v2(device, &block);
    uint32_t mode = 2;
    af_ProcessItem m = {0, 0, &mode, sizeof mode, 0};
    af_ProcessParam mp = {1, 0, &m};
    lib.process(device, AF_SET_MODE, &mp, sizeof mp);

    // Every block dim (mean green 40) with an eighth of its pixels clipped.
    const cam3a_camera::af_lens::AfoLayout lay;
    cam3a_camera::af_lens::AfoValues lamps;
    lamps.v = lamps.h0 = lamps.h1 = lamps.h2 = 100;
    lamps.g = lamps.r = lamps.b = 64 * 40;
    lamps.sat = 8;
    std::vector<uint8_t> afo = cam3a_camera::af_lens::pack_afo(
        std::vector<cam3a_camera::af_lens::AfoValues>(static_cast<size_t>(lay.blk_num_x * lay.blk_num_y), lamps), lay);
    af_AfoSetupInfo setup = {};
    setup.config = cam3a_camera::af_lens::AfoCamera{}.config();
    af_WinStatBuf list_a = {};
    af_md_Values record = {};
    centre_slot(600, &list_a, &record);
    af_HandleInput in = af_tuning::frameInput();
    af_HandleOutput out = {};
    af_HwConfig hw = {};
    cam3a_camera::af_lens::Lens lens;
    lens.lag = 1;
    lens.max_speed = 30;
    lens.place(in.cur_pos);
    *bg_frames = 0;
    for (int32_t f = 0; f < 45; ++f) {
        ++setup.frame_number;
        af_ProcessItem s[5] = {{0, 0, &setup, sizeof setup, 0},
                               {1, 0, afo.data(), static_cast<int32_t>(afo.size()), 0},
                               {2, 0, &list_a, sizeof list_a, 0},
                               {3, 0, nullptr, 0, 0},
                               {4, 0, &record, sizeof record, 0}};
        af_ProcessParam sp = {5, 0, s};
        lib.process(device, AF_SETUP_AFO_V2, &sp, sizeof sp);
        ++in.frame_number;
        in.ts_sec = 1 + f / 30;
        in.ts_usec = (f % 30) * 33333;
        in.cur_pos = lens.position();
        in.focus_not_ready = lens.on_its_way() ? 1 : 0;
        // Still for ten frames, a pan of four, then still again.
        in.gyro_valid = 1;
        in.gyro[0] = f >= 10 && f < 14 ? 300 : 0;
        in.gyro[1] = f >= 10 && f < 14 ? 400 : 0;
        cam3a_test::LoggerCapture::clear();
        af_ProcessItem h[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam hp = {3, 0, h};
        lib.process(device, AF_HANDLE_V2, &hp, sizeof hp);
        *bg_frames += static_cast<int32_t>(lines_containing(" BgToFullCen:1").size());
        lens.command(out.focus_pos);
        lens.step();
    }
    lib.finalize(device, nullptr, 0, nullptr, nullptr);
    return lens.position();
}

}  // namespace

// A point light seen during the hybrid move (the move's point-light check, "Dafmov") switches the
// depth map of the full centre window to its background: the move that headed for the confident
// foreground (700) ends at the background (200) instead. Without the check it reaches the
// foreground.
TEST(AfMdHost, PointLightDuringTheMoveTakesTheBackground) {
    struct Case {
        bool dafmov;
        int32_t rest;
    } cases[] = {{true, 200}, {false, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dafmov ? "point-light check on" : "point-light check off");
        int32_t bg_frames = 0;
        EXPECT_NEAR(point_light_move(c.dafmov, &bg_frames), c.rest, 10);
        if (c.dafmov) EXPECT_GT(bg_frames, 0);
        else EXPECT_EQ(bg_frames, 0);
    }
}

}  // namespace af_md_host_test
