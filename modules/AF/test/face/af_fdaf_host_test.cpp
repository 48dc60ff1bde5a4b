// Face AF through libcorvin's exports, loaded as a camera host loads it: a face in item 0 of
// AF_SETUP_AFO_V2 becomes the face windows of the "[CAT][AF]" trace (printed for the automatic
// test tool alone), the face count and rectangle of AF_HANDLE_V2 and the PD face windows of
// AF_GET_PD_BLOCKS_V2.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_fdaf_host_face.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_tuning.h"
#include "front/af_host.h"

namespace af_fdaf_host_test {

using af_host::lines_containing;
using af_host::props;
using fdaf_test::host_face;

namespace {

struct Device {
    af_host::Corvin lib;
    uint32_t device = 2;
    af_AfoSetupInfo setup{};

    Device() {
        props()["vendor.debug.af.log.enable"] = "0";
        props()["vendor.autotesttool.enable"] = "1";
        lib.load();
        lib.init_with(device, nullptr, 0);
        af_tuning::NvramBlock block;
        // PD on: the hybrid answers PD block requests.
        af_tuning::edit_block<af_pd_View>(block.get()->pd, [](af_pd_View& v) { v.pd_enable = 1; });
        // PD face slots 1, 2 and 3 enabled.
        af_tuning::edit_block<af_face_View>(block.get()->face, [](af_face_View& v) { v.pd_enables = 112; });
        // The frame the faces are given in: the sensor output of 4000 x 3000 that the init
        // record's zoom crop names until a frame input gives it.
        af_InitInput record = af_tuning::initInput();
        record.zoom_crop = {0, 0, 4000, 3000};
        lib.init_v2(device, &block, &record);
        setup.config.blk_num_x = 16;  // the statistics grid
        setup.config.blk_num_y = 12;
        setup.fd_block = host_face();
        cam3a_test::LoggerCapture::clear();
    }
    ~Device() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }

    void run_setup() {
        af_ProcessItem items[1] = {{0, 0, &setup, sizeof setup, 0}};
        af_ProcessParam param = {1, 0, items};
        lib.process(device, AF_SETUP_AFO_V2, &param, sizeof param);
    }
};

}  // namespace

TEST(AfFdafHost, FaceWindowsThroughTheExports) {
    Device dev;
    dev.run_setup();
    // The trace shows the windows of the frame before: none yet, then this face's.
    std::vector<std::string> hw = lines_containing("[CAT][AF]hw_valid:");
    ASSERT_EQ(hw.size(), 1u);
    EXPECT_EQ(hw[0].find("[CAT][AF]hw_valid:0 "), 0u) << hw[0];
    cam3a_test::LoggerCapture::clear();
    dev.run_setup();
    EXPECT_EQ(lines_containing("[CAT][AF]dFD_valid:1 dFD_count:1 dFD_x:1800 dFD_y:1200 dFD_w:400 dFD_h:400 FDcv:80 ").size(), 1u);
    hw = lines_containing("[CAT][AF]hw_valid:");
    ASSERT_EQ(hw.size(), 1u);
    // hw: 300 percent wide, 500 percent high from 400 per mille above the face, to 32 pixels from the
    // frame's bottom; fd: 80 x 40 percent centred on the face.
    EXPECT_EQ(hw[0].find("[CAT][AF]hw_valid:1 hw_x:1400 hw_y:1040 hw_w:1200 hw_h:1929 fd_valid:1 fd_x:1840 fd_y:1320 "
                         "fd_w:320 fd_h:160 fdext_valid:1 fdext_x:1840 fdext_y:1200 fdext_w:320 fdext_h:880 lm_valid:1 "),
              0u)
        << hw[0];
    EXPECT_NE(hw[0].find(" tg_w:4000 tg_h:3000\n"), std::string::npos) << hw[0];

    af_HandleInput in = af_tuning::frameInput();
    in.sensor_width = 4000;
    in.sensor_height = 3000;
    af_HandleOutput out{};
    af_HwConfig hwc{};
    af_ProcessItem items[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hwc, sizeof hwc, 0}};
    af_ProcessParam param = {3, 0, items};
    dev.lib.process(dev.device, AF_HANDLE_V2, &param, sizeof param);
    int32_t words[5];
    memcpy(words, reinterpret_cast<const uint8_t*>(&out) + 92, sizeof words);
    EXPECT_EQ(std::vector<int32_t>(words, words + 5), (std::vector<int32_t>{1, 1800, 1200, 400, 400}));

    af_PdBlockRequest request{};
    request.count = 1;
    request.windows[0] = {3, 1800, 1200, 400, 400, 0};
    af_PdBlockAnswer answer;
    memset(&answer, 0x33, sizeof answer);
    af_ProcessItem pd_items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
    af_ProcessParam pd_param = {2, 0, pd_items};
    dev.lib.process(dev.device, AF_GET_PD_BLOCKS_V2, &pd_param, sizeof pd_param);
    ASSERT_EQ(answer.count, 4u);
    struct Want { int32_t type, x, y, w, h; } want[4] = {
        {3, 1850, 1200, 300, 880},   // PD window 7 for a small face
        {9, 1800, 1200, 400, 400},   // the face rectangle
        {10, 1840, 1320, 320, 160},  // window 1
        {12, 1720, 1200, 560, 800},  // window 8 for a face that is not big
    };
    for (int32_t i = 0; i < 4; ++i) {
        const af_PdWindow& w = answer.windows[i];
        EXPECT_EQ((std::vector<int32_t>{w.type, w.x, w.y, w.width, w.height, w.word}),
                  (std::vector<int32_t>{want[i].type, want[i].x, want[i].y, want[i].w, want[i].h, 0}))
            << i;
        EXPECT_EQ(answer.serials[i], 100 + i);
        EXPECT_EQ(answer.md_flags[i], 0);
    }

    // Once a frame input gave the sensor output, the set-up takes its frame from there.
    in.sensor_width = 3200;
    in.sensor_height = 2400;
    dev.lib.process(dev.device, AF_HANDLE_V2, &param, sizeof param);
    cam3a_test::LoggerCapture::clear();
    dev.run_setup();
    hw = lines_containing("[CAT][AF]hw_valid:");
    ASSERT_EQ(hw.size(), 1u);
    EXPECT_NE(hw[0].find(" tg_w:3200 tg_h:2400\n"), std::string::npos) << hw[0];
}

// Continuous AF on a held face with PD lists carrying the first face window (kind 3: 100 at
// confidence 40) and the third (kind 10: 300 at confidence 60). With the third face window on
// (the face block's PD enables = 2) the hybrid takes the blend of the two for the face (the first's confidence,
// the DACs' mean); with it off the two windows are not blended and the third's higher confidence
// leaves the face no result.
TEST(AfFdafHost, FacePdBlendsTheThirdWindow) {
    struct Case {
        int32_t pd_enables;
        const char* want;
    } cases[] = {{2, "[HB][DafIO] pre-process dac 200 conf 40 "}, {0, "[HB][DafIO] pre-process dac 0 conf 0 "}};
    for (const Case& c : cases) {
        props()["vendor.debug.af.log.enable"] = "1";
        props()["vendor.debug.hybrid.mode"] = "2";  // PD alone
        af_host::Corvin lib;
        lib.load();
        const uint32_t dev = 5;
        lib.init_with(dev, nullptr, 0);
        af_tuning::NvramBlock block;
        af_tuning::edit_block<af_pd_View>(block.get()->pd, [](af_pd_View& v) { v.pd_enable = 1; });
        af_tuning::edit_block<af_face_View>(block.get()->face, [&](af_face_View& v) {
            v.fd_enable = 1;
            v.fd_af_chg_mode = 1;  // a move counts
            v.fd_af_chg_thr = 70;
            v.pd_enables = c.pd_enables;
        });
        af_InitInput record = af_tuning::initInput();
        record.zoom_crop = {0, 0, 4000, 3000};
        lib.init_v2(dev, &block, &record);
        uint32_t mode = 2;
        af_ProcessItem mode_item = {0, 0, &mode, sizeof mode, 0};
        af_ProcessParam mode_param = {1, 0, &mode_item};
        lib.process(dev, AF_SET_MODE, &mode_param, sizeof mode_param);
        af_AfoSetupInfo setup{};
        setup.config.blk_num_x = 16;
        setup.config.blk_num_y = 12;
        setup.fd_block = host_face();
        af_WinStatBuf list{};
        list.valid = 1;
        list.source_id = 256;
        list.count = 2;
        const int32_t kinds[2] = {3, 10}, dacs[2] = {100, 300}, confs[2] = {40, 60};
        for (int32_t i = 0; i < 2; ++i) {
            list.windows[i] = af_WinStatWindow{1800, 1200, 400, 400, i};
            list.kind[i] = kinds[i];
            list.target_dac[i] = static_cast<uint16_t>(dacs[i]);
            list.confidence[i] = static_cast<uint16_t>(confs[i]);
        }
        af_HandleInput in = af_tuning::frameInput();
        in.sensor_width = 4000;
        in.sensor_height = 3000;
        af_HandleOutput out{};
        af_HwConfig hw{};
        for (int32_t f = 0; f < 5; ++f) {
            cam3a_test::LoggerCapture::clear();
            af_ProcessItem setup_items[3] = {
                {0, 0, &setup, sizeof setup, 0}, {1, 0, nullptr, 0, 0}, {2, 0, &list, sizeof list, 0}};
            af_ProcessParam setup_param = {3, 0, setup_items};
            lib.process(dev, AF_SETUP_AFO_V2, &setup_param, sizeof setup_param);
            ++in.frame_number;
            af_ProcessItem items[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
            af_ProcessParam param = {3, 0, items};
            lib.process(dev, AF_HANDLE_V2, &param, sizeof param);
        }
        lib.finalize(dev, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(out.roi_sel, 3) << c.pd_enables;
        EXPECT_EQ(lines_containing(c.want).size(), 1u) << c.want;
    }
}

}  // namespace af_fdaf_host_test
