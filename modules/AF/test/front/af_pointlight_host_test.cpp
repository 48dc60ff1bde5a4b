// Point-light AF through the exports: the pl record of AF_INIT_V2 decoded into the parameter
// lines, and a single-AF search start with point-light AF enabled resetting its statistics.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "af_frame_items.h"
#include "af_host.h"
#include "af_init_items.h"
#include "af_tuning.h"

using af_host::lines_containing;
using af_host::props;
using af_tuning::NvramBlock;

namespace {

// Drives the loaded library through its exported calls and judges it by the log lines it prints.
// Constructing the fixture loads the library, initialises device 4 and decodes the caller's tuning
// block, so a test has to edit that block first. After that, run() feeds one frame per call, and
// the input, output and hardware records persist from frame to frame. The captured log is shared
// state, cleared just before the step under test so that only its lines are counted.
struct PlDevice {
    af_host::Corvin lib;
    uint32_t device = 4;
    af_HandleInput in = af_tuning::frameInput();
    af_HandleOutput out = {};
    af_HwConfig hw = {};

    explicit PlDevice(NvramBlock& block) {
        props()["vendor.debug.af.log.enable"] = "1";
        lib.load();
        lib.init_with(device, nullptr, 0);
        cam3a_test::LoggerCapture::clear();
        af_InitInput record = af_tuning::initInput();
        lib.init_v2(device, &block, &record);
    }
    ~PlDevice() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }

    void run() {
        af_AfoSetupInfo setup = {};
        af_WinStatBuf a = {}, b = {};
        af_AfoFrameRecord rec = {};
        af_ProcessItem s[5] = {{0, 0, &setup, sizeof setup, 0},
                               {1, 0, nullptr, 0, 0},
                               {2, 0, &a, sizeof a, 0},
                               {3, 0, &b, sizeof b, 0},
                               {4, 0, &rec, sizeof rec, 0}};
        // The leading count has to match the array: five entries here, three for the handle call
        // below.
        af_ProcessParam sp = {5, 0, s};
        lib.process(device, AF_SETUP_AFO_V2, &sp, sizeof sp);
        // Raised before the handle call, so successive frames never carry the same number.
        ++in.frame_number;
        af_ProcessItem h[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam hp = {3, 0, h};
        lib.process(device, AF_HANDLE_V2, &hp, sizeof hp);
    }
};

TEST(AfPointLightHost, InitDecodesThePlRecord) {
    NvramBlock block;
    af_tuning::edit_block<af_pl_View>(block.get()->pl, [](af_pl_View& v) {
        v.version = 41;      // v4.0, version level 4
        v.ctrl_bit = 0x300;  // ext and inf enable
        // The expected ISO(1600/200) shows the upper value limited to 1600 while iso_low passes
        // through unchanged.
        v.iso_high = 5000;   // beyond 1600
        v.iso_low = 200;
        v.sat_hw_th = 230;
    });
    PlDevice dev(block);
    EXPECT_EQ(lines_containing("[AFParam][PLAF] v4.0 (1) AMin(1000) RMin(4000) Rtop(2500) Sa(10000) Sr(300) ").size(),
              1u)
        << ::testing::PrintToString(af_host::lines());
    EXPECT_EQ(lines_containing("[AFParam][PLAF] CTRL(0x300) ISO(1600/200) Area(500/1000) Outlier(0) Abnormal "
                               "WArea(300) TArea(300)")
                  .size(),
              1u);
    EXPECT_EQ(lines_containing("SatHWTH(230)").size(), 1u);
}

TEST(AfPointLightHost, SearchStartResetsThePointLightStatistics) {
    NvramBlock block;
    af_tuning::edit_block<af_pl_View>(block.get()->pl, [](af_pl_View& v) { v.pl_fs = 1; });  // point-light AF on
    PlDevice dev(block);
    uint32_t mode = 1;
    af_ProcessItem items[1] = {{0, 0, &mode, sizeof mode, 0}};
    af_ProcessParam param = {1, 0, items};
    dev.lib.process(dev.device, AF_SET_MODE, &param, sizeof param);
    dev.run();
    // Drops what initialisation and the first frame printed, so a reset found below comes from the
    // trigger or a later frame.
    cam3a_test::LoggerCapture::clear();
    dev.lib.process(dev.device, AF_TRIGGER, nullptr, 0);
    for (int i = 0; i < 6; ++i) dev.run();
    // The trailing newline makes the text match only at the end of a line.
    EXPECT_GE(lines_containing("[PLF] reset PL stat\n").size(), 1u) << ::testing::PrintToString(af_host::lines());
}

}  // namespace
