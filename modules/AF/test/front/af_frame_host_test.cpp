// The host's frame through the exports: one AF_SETUP_AFO_V2 and one AF_HANDLE_V2 per frame, the
// focus commands between frames, the debug lock levels, the camera-debug channel and the window
// value list, on a device initialised with the tuning builders' records.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_frame_items.h"
#include "af_host.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning.h"

namespace af_frame_host_test {

using af_host::lines_containing;
using af_host::props;

namespace {

int set_prop(const char* name, const char* value) {
    props()[name] = value;
    return 0;
}

struct Frame {
    af_AfoSetupInfo setup = {};
    af_WinStatBuf list_a = {};
    af_WinStatBuf list_b = {};
    af_AfoFrameRecord record = {};
    af_HandleInput in = {};
    af_HandleOutput out = {};
    af_HwConfig hw = {};
    af_WinValueList values = {};
    af_AisegInfo aiseg = {};
    int32_t out_size = sizeof(af_HandleOutput);
};

struct Device {
    af_host::Corvin lib;
    uint32_t device;
    Frame frame;

    explicit Device(uint32_t d, bool init = true) : device(d) {
        props()["vendor.debug.af.log.enable"] = "1";
        lib.load();
        // The channel writes its replies through the host's set_prop.
        ext_func_common functions = {cam3a_test::LoggerCapture::log, af_host::get_prop, set_prop, nullptr};
        lib.process(0, AF_SET_EXTERNAL_FUNCTION_SET, reinterpret_cast<af_ProcessParam*>(&functions),
                    sizeof functions);
        lib.init_with(device, nullptr, 0);
        if (init) initialise();
        frame.in = af_tuning::frameInput();
        cam3a_test::LoggerCapture::clear();
    }
    ~Device() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }

    void initialise() { lib.init_v2(device); }
    void initialise(af_tuning::NvramBlock& block, af_InitInput record) { lib.init_v2(device, &block, &record); }

    void command(uint32_t cmd) { lib.process(device, cmd, nullptr, 0); }
    void set_mode(uint32_t mode) {
        af_ProcessItem items[1] = {{0, 0, &mode, sizeof mode, 0}};
        af_ProcessParam param = {1, 0, items};
        lib.process(device, AF_SET_MODE, &param, sizeof param);
    }

    void setup() {
        af_ProcessItem items[5] = {{0, 0, &frame.setup, sizeof frame.setup, 0},
                                   {1, 0, nullptr, 0, 0},
                                   {2, 0, &frame.list_a, sizeof frame.list_a, 0},
                                   {3, 0, &frame.list_b, sizeof frame.list_b, 0},
                                   {4, 0, &frame.record, sizeof frame.record, 0}};
        af_ProcessParam param = {5, 0, items};
        lib.process(device, AF_SETUP_AFO_V2, &param, sizeof param);
    }
    void handle() {
        af_ProcessItem items[6] = {{0, 0, &frame.in, sizeof frame.in, 0},
                                   {1, 0, &frame.out, frame.out_size, 0},
                                   {2, 0, &frame.hw, sizeof frame.hw, 0},
                                   {3, 0, nullptr, 0, 0},
                                   {4, 0, &frame.values, sizeof frame.values, 0},
                                   {5, 0, &frame.aiseg, sizeof frame.aiseg, 0}};
        af_ProcessParam param = {6, 0, items};
        lib.process(device, AF_HANDLE_V2, &param, sizeof param);
    }
    // One frame as a host runs it; the host's frame number advances with it.
    void run() {
        setup();
        ++frame.in.frame_number;
        handle();
    }
};

// The states the log shows entered, in order, as {state, frame}.
std::vector<std::pair<int, int>> states_entered() {
    std::vector<std::pair<int, int>> out;
    for (const std::string& line : lines_containing("[AF_state] set new state ")) {
        int state = -1;
        if (sscanf(line.c_str(), "[AF_state] set new state %d.", &state) == 1 &&
            line.find("skip") == std::string::npos) {
            out.push_back({state, 0});
        }
    }
    // The history line after each entry begins with the newest "(state,frame)".
    size_t k = 0;
    const std::vector<std::string>& all = af_host::lines();
    for (size_t i = 0; i + 1 < all.size() && k < out.size(); ++i) {
        if (all[i].find("[AF_state] set new state ") != 0 || all[i].find("skip") != std::string::npos) continue;
        int state = -1, frame = -1;
        if (sscanf(all[i + 1].c_str(), "(%d,%d)", &state, &frame) == 2) out[k].second = frame;
        ++k;
    }
    return out;
}

}  // namespace

// Single AF: the trigger puts the device in Monitor; once AE has been ready for three frames the
// scene confirms the request and the next frames go to INIT, CAF Prepare and the contrast search,
// frame after frame; the frame that enters the search reports search type 3 and the lens
// updating; the cancel ends it in idle.
TEST(AfFrameHost, TriggerInSingleAfStartsAContrastSearch) {
    Device dev(0);
    dev.set_mode(1);
    dev.run();
    cam3a_test::LoggerCapture::clear();
    dev.command(AF_TRIGGER);
    std::vector<af_HandleOutput> outs;
    for (int i = 0; i < 6; ++i) {
        dev.run();
        outs.push_back(dev.frame.out);
    }
    const auto entered = states_entered();
    std::vector<int> states;
    for (const auto& e : entered) states.push_back(e.first);
    ASSERT_EQ(states, (std::vector<int>{7, 1, 8, 3})) << ::testing::PrintToString(af_host::lines());
    for (size_t i = 1; i < entered.size(); ++i) EXPECT_GE(entered[i].second, entered[i - 1].second);
    EXPECT_GT(entered.back().second, entered.front().second);
    // The frame that entered 3.
    bool seen = false;
    for (const af_HandleOutput& o : outs) {
        if (o.updating_lens == 1) {
            EXPECT_EQ(o.is_af_search, 3);
            seen = true;
            break;
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(lines_containing("[Cmd_triggerAF][Mode]1 isafstrig 1 \n").size(), 1u);
    cam3a_test::LoggerCapture::clear();
    dev.command(AF_CANCEL);
    EXPECT_EQ(states_entered(), (std::vector<std::pair<int, int>>{{0, dev.frame.in.frame_number}}));
    dev.run();
    EXPECT_EQ(dev.frame.out.is_af_search, 0);
}

// The lock keeps a continuous mode's search running but stops Monitor; the unlock goes back to
// Monitor from idle only; the other modes stay idle either way.
TEST(AfFrameHost, LockAndUnlockByModeAndState) {
    struct Case {
        uint32_t mode;
        uint32_t command;
        int32_t before;  // the state the device is put in (7 by the mode or a cancel, 0 by a lock)
        const char* line;
        int32_t after;
    } cases[] = {
        {3, AF_LOCK, 7, "[Cmd_lockAF] To idle.\n", 0},
        {2, AF_LOCK, 0, "[Cmd_lockAF] To keep status.\n", 0},
        {1, AF_LOCK, 7, "[Cmd_lockAF] To keep idle.\n", 0},
        {3, AF_UNLOCK, 0, "[Cmd_unlockAF] To monitor.\n", 7},
        {2, AF_UNLOCK, 7, "[Cmd_unlockAF] To keep status.\n", 7},
        {1, AF_UNLOCK, 0, "[Cmd_unlockAF] To keep idle.\n", 0},
    };
    for (const Case& c : cases) {
        Device dev(1);
        dev.set_mode(c.mode);
        if (c.before == 7) dev.command(AF_TRIGGER);
        if (c.before == 0) dev.command(AF_LOCK);
        cam3a_test::LoggerCapture::clear();
        dev.command(c.command);
        EXPECT_EQ(lines_containing(c.line).size(), 1u) << c.line;
        const auto entered = states_entered();
        const int32_t state = entered.empty() ? c.before : entered.back().first;
        EXPECT_EQ(state, c.after) << c.line;
    }
}

// The frame's closing line prints the spot window the statistics set-up laid out, in image
// pixels: none on the first frame (its set-up ran before any geometry was known), then the
// normal mode's spot, the whole 4000 x 3000 frame of the 16 x 12 block grid.
TEST(AfFrameHost, ClosingLinePrintsTheSpotWindow) {
    Device dev(1);
    dev.set_mode(6);
    af_AfoConfig& c = dev.frame.setup.config;
    c.blk_num_x = 16;
    c.blk_num_y = 12;
    c.blk_sz_x = c.blk_sz_y = 8;
    c.afo_stride = 16;
    dev.run();
    EXPECT_EQ(lines_containing("spot_win (0,0,0,0)\n").size(), 1u);
    cam3a_test::LoggerCapture::clear();
    dev.run();
    EXPECT_EQ(lines_containing("spot_win (0,0,4000,3000)\n").size(), 1u) << ::testing::PrintToString(lines_containing("spot_win"));
}

// AF_SET_MODE: 9 is stored as 2; an empty list gives mode 12, which runs nothing and logs the
// invalid mode every frame while the lens stays where it is; a mode word beyond int32 too.
TEST(AfFrameHost, SetModeEdges) {
    Device dev(2);
    dev.set_mode(9);
    EXPECT_EQ(lines_containing("[setAFMode] Mode 9 -> Mode 2 are equal.\n").size(), 1u);
    dev.run();
    cam3a_test::LoggerCapture::clear();
    af_ProcessParam empty = {0, 0, nullptr};
    dev.lib.process(dev.device, AF_SET_MODE, &empty, sizeof empty);
    EXPECT_EQ(lines_containing("[Cmd_setAFMode][Mode] From 2 to 12\n").size(), 1u);
    dev.frame.in.cur_pos = 420;
    dev.run();
    dev.run();
    EXPECT_EQ(lines_containing("INVALID AF MODE 12 !!!\n").size(), 4u);  // the mode run and the search type, twice
    EXPECT_EQ(dev.frame.out.focus_pos, 420);
    dev.set_mode(0xfffffff0u);
    EXPECT_EQ(lines_containing("[Cmd_setAFMode][Mode] From 12 to 12\n").size(), 1u);
    // The local full scan without its manual-focus run: the mode run and the search type report
    // it, as for any mode they do not know.
    dev.set_mode(11);
    cam3a_test::LoggerCapture::clear();
    dev.run();
    dev.run();
    EXPECT_EQ(lines_containing("INVALID AF MODE 11 !!!\n").size(), 4u);
    EXPECT_EQ(dev.frame.out.focus_pos, 420);
}

// A short output item: the frame is computed into the library's own record and its first 200
// bytes go back; the host's bytes beyond stay.
TEST(AfFrameHost, ShortOutputItemGetsItsShare) {
    Device dev(3);
    dev.set_mode(6);
    dev.frame.out_size = 200;
    memset(&dev.frame.out, 0x5a, sizeof dev.frame.out);
    dev.frame.in.cur_pos = 512;
    dev.run();
    EXPECT_EQ(dev.frame.out.focus_pos, 512);
    EXPECT_EQ(dev.frame.out.search_word, 0x5a5a5a5a);
    EXPECT_EQ(dev.frame.out.main_word_212, 0x5a5a5a5a);
}

// The debug lock levels by their property while the debug properties are enabled, with the
// lens control's global position at 600: level 1 hands back the last frame's outputs whatever
// the input; 2 and 3 stop before the mode and say which, the lens control still runs; 4 runs
// the frame and keeps the lens where the frame's input left it (700).
TEST(AfFrameHost, LockLevelsByProperty) {
    struct Case {
        const char* level;
        const char* line;
        int32_t focus;  // -1: the last frame's
    } cases[] = {
        {"1", "[handleAFinLock0/0]AF Locked level1,Frm=", -1},
        {"2", "[handleAFinLock0/0]AF Locked level2,= No SCD= , Frm=", 600},
        {"3", "[handleAFinLock0/0]AF Locked level3,= FV/SCD= , Frm=", 600},
        {"4", "[handleAFinLock0/0]AF Locked level4,No MovePos, Frm=", 700},
    };
    for (const Case& c : cases) {
        props()["vendor.debug.af.enable"] = "1";  // read at af_Init
        Device dev(4);
        dev.set_mode(6);
        dev.run();
        const int32_t before = dev.frame.out.focus_pos;
        props()["vendor.debug.af.Lock"] = c.level;
        if (c.focus >= 0) {
            props()["vendor.debug.af.lens.disable"] = "1";
            props()["vendor.debug.af.lens.position"] = "600";
        }
        cam3a_test::LoggerCapture::clear();
        dev.frame.in.cur_pos = 700;
        dev.run();
        EXPECT_EQ(lines_containing(c.line).size(), 1u) << c.level;
        EXPECT_EQ(dev.frame.out.focus_pos, c.focus >= 0 ? c.focus : before) << c.level;
        props().erase("vendor.debug.af.enable");
        props().erase("vendor.debug.af.Lock");
        props().erase("vendor.debug.af.lens.disable");
        props().erase("vendor.debug.af.lens.position");
    }
}

// Single AF, idle, the lens reported at 350: the debug lens position 600 moves the output for the
// frame it is set; 2000 lies outside the lens range, is refused with the error line, and the
// output goes back to where the host reports the lens, unless the host reports the lens not ready
// (still on its way to 600), which keeps the output as it was.
TEST(AfFrameHost, IdleOutputIsTheReportedLensUnlessNotReady) {
    struct Case {
        int32_t not_ready;
        int32_t want;
    } cases[] = {{0, 350}, {1, 600}};
    for (const Case& c : cases) {
        props()["vendor.debug.af.enable"] = "1";  // read at af_Init
        Device dev(4);
        dev.set_mode(1);
        dev.frame.in.cur_pos = 350;
        dev.run();
        EXPECT_EQ(dev.frame.out.focus_pos, 350);
        props()["vendor.debug.af.lens.disable"] = "1";
        props()["vendor.debug.af.lens.position"] = "600";
        dev.run();
        EXPECT_EQ(dev.frame.out.focus_pos, 600);
        props()["vendor.debug.af.lens.position"] = "2000";
        dev.frame.in.focus_not_ready = c.not_ready;
        cam3a_test::LoggerCapture::clear();
        dev.run();
        EXPECT_EQ(lines_containing("Set error position(2000) to focus group valid range from 0 to 1023").size(), 1u)
            << c.not_ready;
        EXPECT_EQ(dev.frame.out.focus_pos, c.want) << c.not_ready;
        props().erase("vendor.debug.af.enable");
        props().erase("vendor.debug.af.lens.disable");
        props().erase("vendor.debug.af.lens.position");
    }
}

// The channel is polled once per frame: a command written to the device's input property is
// answered in its output property by the end of the next frame, and the input is cleared.
TEST(AfFrameHost, ChannelAnswersAfterOneFrame) {
    props()["vendor.debug.af.enable.5"] = "1";
    Device dev(5);
    props()["vendor.debug.af.input.5"] = "7";
    props()["vendor.debug.af.output.5"] = "";
    dev.run();
    EXPECT_EQ(props()["vendor.debug.af.output.5"], "InfoGet 6076 ");
    EXPECT_EQ(props()["vendor.debug.af.input.5"], "");
}

// The window value list: one entry per sub-window (type 4) of window statistics 1, at most 16;
// the list's claimed count is held to its 36 windows.
TEST(AfFrameHost, WindowValueList) {
    struct Case {
        int32_t count;
        int32_t sub_windows;
        int32_t want;
    } cases[] = {{20, 20, 16}, {3, 20, 3}, {200, 36, 16}, {-5, 36, 0}};
    for (const Case& c : cases) {
        Device dev(6);
        dev.set_mode(1);
        dev.frame.list_a.count = c.count;
        for (int32_t i = 0; i < c.sub_windows; ++i) {
            dev.frame.list_a.kind[i] = 4;
            dev.frame.list_a.r_words[i] = 100 + i;
        }
        dev.run();
        EXPECT_EQ(dev.frame.values.count, c.want) << c.count;
        if (c.want > 0) {
            EXPECT_EQ(dev.frame.values.window_ids[0], 100);
        }
        EXPECT_EQ(lines_containing(("total " + std::to_string(c.want) + "\n").c_str()).size(), 1u) << c.count;
    }
}

// The set-up's frame number runs 1..9998 and starts again at 1: the state history records it.
TEST(AfFrameHost, SetupFrameNumberWraps) {
    Device dev(7);
    dev.set_mode(1);
    for (int32_t i = 0; i < 9999; ++i) dev.setup();
    cam3a_test::LoggerCapture::clear();
    dev.command(AF_TRIGGER);
    const auto entered = states_entered();
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].second, 1);
}

// PD block requests: refused while hybrid AF is off (the neutral hybrid module is off), the
// answer left as the host gave it.
TEST(AfFrameHost, PdBlocksRefusedWithHybridOff) {
    Device dev(8);
    af_PdBlockRequest request = {};
    request.count = 1;
    request.windows[0] = {1, 10, 10, 100, 100, 0};
    af_PdBlockAnswer answer;
    memset(&answer, 0x33, sizeof answer);
    af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
    af_ProcessParam param = {2, 0, items};
    dev.lib.process(dev.device, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
    EXPECT_EQ(lines_containing("[AF_IF][getPdBlocks] Hybrid AF Disable. Reject get pd blocks API\n").size(), 1u);
    EXPECT_EQ(answer.count, 0x33333333u);
}

// The focus table's words of the frame: the hyperfocal position (+8), the macro (+12) and the
// search limits (+24, +28), as the table's rules give them. The block's table (entries 100 + 80 i,
// infinity entry 2, macro entry 7) re-fitted to the OTP 200 and 800 starts at 40 with steps of 80,
// 120 .. 120, 80, 80 (entries 40, 120, 200, 320 .. 800, 880, 960); the lens faces up, and the
// setting 20,005 moves every position by 20; FAIL_POS adds 7 to the hyperfocal position. With
// optical zoom (the built-in zoom table) the positions at the tele end (infinity 2048, macro 2091)
// take over, the limits widened by the tuned index offsets (2 each: two tenths of the span 43).
TEST(AfFrameHost, FocusTableWordsOfTheFrame) {
    const struct Case {
        const char* name;
        int32_t zoom_on;
        int32_t hyperfocal, macro, search_min, search_max;
    } cases[] = {
        {"table", 0, 40 + 80 + 20 + 7, 800, 40 + 20, 960 + 20},
        {"optical zoom", 1, 2048 + 20 + 7, 2091, 2048 - 430 * 2 / 100, 2091 + 430 * 2 / 100},
    };
    for (const Case& c : cases) {
        Device dev(6, false);
        af_tuning::NvramBlock block;
        af_tuning::edit_block<af_calitable_View>(block.get()->calitable, [](af_calitable_View& v) {
            v.inf_idx_ofst = 2;
            v.mc_idx_ofst = 2;
            v.fail_pos = 7;
        });
        af_tuning::edit_block<af_common_View>(block.get()->common, [](af_common_View& v) { v.posture_comp = 20005; });
        af_tuning::edit_block<af_opticalzoom_View>(block.get()->opticalzoom,
                                                   [&](af_opticalzoom_View& v) { v.enable = c.zoom_on; });
        dev.initialise(block, af_tuning::initInput());
        dev.frame.in.gravity[2] = -1000;
        dev.frame.in.gravity[3] = 1000;
        dev.frame.in.zoom_pos = 2048 + 3604;
        dev.frame.in.lens_max = 8000;
        dev.run();
        EXPECT_EQ(dev.frame.out.hyperfocal_pos, c.hyperfocal) << c.name;
        EXPECT_EQ(dev.frame.out.macro_pos, c.macro) << c.name;
        EXPECT_EQ(dev.frame.out.search_min, c.search_min) << c.name;
        EXPECT_EQ(dev.frame.out.search_max, c.search_max) << c.name;
    }
}

}  // namespace af_frame_host_test
