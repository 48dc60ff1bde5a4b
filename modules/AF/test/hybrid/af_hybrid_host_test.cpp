// The hybrid input stage through the exports, as a camera host drives it: PD result lists handed
// in with AF_SETUP_AFO_V2 items 2 and 3 reach the hybrid frame of AF_HANDLE_V2, whose log lines
// carry the received counts and the merged centre result.
#include <gtest/gtest.h>
#include <stdint.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>
#include <string.h>

#include "af_frame_items.h"
#include "../front/af_host.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning.h"

using af_host::lines_containing;
using af_host::props;

namespace {

struct Device {
    af_host::Corvin lib;
    uint32_t device = 2;
    af_AfoSetupInfo setup = {};
    af_WinStatBuf list_a = {};
    af_WinStatBuf list_b = {};
    af_AfoFrameRecord record = {};
    af_HandleInput in = {};
    af_HandleOutput out = {};
    af_HwConfig hw = {};

    // The HB record's centre grid (Sub Win) and depth-map bits; further PD record words set by
    // `pd_edit`.
    explicit Device(int32_t cols = 2, int32_t rows = 2, int32_t md_bits = 0,
                    const std::function<void(af_pd_View&)>& pd_edit = nullptr,
                    const std::function<void(af_hb_View&)>& hb_edit = nullptr) {
        props()["vendor.debug.af.log.enable"] = "1";
        props()["vendor.debug.hybrid.mode"] = "2";  // PD alone
        lib.load();
        lib.init_with(device, nullptr, 0);
        af_tuning::NvramBlock block;
        af_tuning::edit_block<af_pd_View>(block.get()->pd, [&](af_pd_View& v) {
            v.pd_enable = 1;
            v.caf_weak = 30;
            v.caf_strong = 80;
            if (pd_edit) pd_edit(v);
        });
        af_tuning::edit_block<af_hb_View>(block.get()->hb, [&](af_hb_View& v) {
            v.sub_win_cols = cols;
            v.sub_win_rows = rows;
            v.depth_map_bits = md_bits;
            if (hb_edit) hb_edit(v);
        });
        lib.init_v2(device, &block);
        in = af_tuning::frameInput();
        cam3a_test::LoggerCapture::clear();
    }
    ~Device() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }

    void run() {
        af_ProcessItem s[5] = {{0, 0, &setup, sizeof setup, 0},
                               {1, 0, nullptr, 0, 0},
                               {2, 0, &list_a, sizeof list_a, 0},
                               {3, 0, &list_b, sizeof list_b, 0},
                               {4, 0, &record, sizeof record, 0}};
        af_ProcessParam sp = {5, 0, s};
        lib.process(device, AF_SETUP_AFO_V2, &sp, sizeof sp);
        ++in.frame_number;
        af_ProcessItem h[3] = {{0, 0, &in, sizeof in, 0}, {1, 0, &out, sizeof out, 0}, {2, 0, &hw, sizeof hw, 0}};
        af_ProcessParam hp = {3, 0, h};
        lib.process(device, AF_HANDLE_V2, &hp, sizeof hp);
    }
};

void addWindow(af_WinStatBuf* l, int32_t kind, int32_t dac, int32_t conf) {
    const int32_t i = l->count++;
    l->kind[i] = kind;
    l->target_dac[i] = static_cast<uint16_t>(dac);
    l->confidence[i] = static_cast<uint16_t>(conf);
    l->windows[i] = af_WinStatWindow{100 * i, 100, 80, 60, i};
}

}  // namespace

TEST(AfHybridHost, CentreListsReachTheHybridFrame) {
    Device dev;
    dev.list_a.valid = 1;
    dev.list_a.source_id = 256;
    addWindow(&dev.list_a, 4, 400, 50);
    addWindow(&dev.list_a, 4, 402, 50);
    addWindow(&dev.list_a, 4, 401, 50);
    addWindow(&dev.list_a, 4, 401, 50);
    dev.list_b.source_id = 512;
    dev.run();
    EXPECT_EQ(lines_containing("[HB][DafIO] rx num (4,0) CEN 4 F1 0").size(), 1u);
    EXPECT_EQ(lines_containing("[HB][DafIO] pre-process dac 401 conf 50 PD value 0 dynamic roi 2").size(), 1u);
    // A list that claims 40 windows is read as its 36; list B older than a frame falls back to A.
    cam3a_test::LoggerCapture::clear();
    dev.list_a.count = 40;
    dev.run();
    EXPECT_EQ(lines_containing("[HB][DafIO] rx num (36,0) CEN 4").size(), 1u);
    // No valid list for two frames: the centre confidence drops to 0 in the second.
    dev.list_a.valid = 0;
    dev.run();
    cam3a_test::LoggerCapture::clear();
    dev.run();
    EXPECT_EQ(lines_containing("[HB][DafIO] rx num (36,0) CEN 0").size(), 1u);
}

namespace {

// A PD block request of the given windows after one frame of a 1000 x 750 image.
af_PdBlockAnswer requestPdBlocks(Device& dev, std::initializer_list<af_PdWindow> windows) {
    dev.in.sensor_width = 1000;
    dev.in.sensor_height = 750;
    dev.run();
    cam3a_test::LoggerCapture::clear();
    af_PdBlockRequest request = {};
    for (const af_PdWindow& w : windows) request.windows[request.count++] = w;
    af_PdBlockAnswer answer;
    memset(&answer, 0x55, sizeof answer);
    af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
    af_ProcessParam param = {2, 0, items};
    dev.lib.process(dev.device, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
    return answer;
}

}  // namespace

// A centre ROI on the 2 x 2 grid (the tracking window 37 % of 1000: 400 is not clearly smaller)
// and a touch ROI: four cells, then the AP window with its tag and its depth-map flag (bit 1).
TEST(AfHybridHost, PdBlocksOfCentreAndTouchRois) {
    Device dev(2, 2, 1 << 1);
    const af_PdBlockAnswer a = requestPdBlocks(dev, {{4, 300, 200, 400, 300, 0}, {1, 10, 20, 100, 80, 5}});
    ASSERT_EQ(a.count, 5u);
    const af_PdWindow want[5] = {{4, 300, 200, 200, 150, 0},
                                 {4, 500, 200, 200, 150, 0},
                                 {4, 300, 350, 200, 150, 0},
                                 {4, 500, 350, 200, 150, 0},
                                 {1, 10, 20, 100, 80, 5}};
    for (int32_t i = 0; i < 5; ++i) {
        const af_PdWindow& w = a.windows[i];
        EXPECT_TRUE(w.type == want[i].type && w.x == want[i].x && w.y == want[i].y && w.width == want[i].width &&
                    w.height == want[i].height && w.word == want[i].word)
            << "entry " << i;
        EXPECT_EQ(a.serials[i], 100 + i);
        EXPECT_EQ(a.md_flags[i], i == 4 ? 1 : 0);
    }
    EXPECT_EQ(lines_containing("[AF_IF][getPdBlocks] Cen: subW PD(200,150) num 2x2 mulExt pd 0x0. ").size(), 1u);
    EXPECT_EQ(lines_containing("[AF_IF][getPdBlocks] win num input 2 output 5").size(), 1u);
}

// A 10 x 10 grid asks for 100 cells: the answer holds 36, the last replaced by the last cell.
TEST(AfHybridHost, PdBlocksOfALargeGridStayWithinTheAnswer) {
    Device dev(10, 10);
    const af_PdBlockAnswer a = requestPdBlocks(dev, {{4, 0, 0, 1000, 750, 0}});
    ASSERT_EQ(a.count, static_cast<uint32_t>(AF_PD_WINDOW_MAX));
    EXPECT_EQ(a.windows[34].x, 400);
    EXPECT_EQ(a.windows[34].y, 225);
    EXPECT_EQ(a.windows[35].x, 900);
    EXPECT_EQ(a.windows[35].y, 675);
    EXPECT_EQ(a.serials[35], 135);
}

// Merge/Select 1 on a 3 x 3 centre grid: the weighted select (confidence weight alone) takes the
// most confident window 7 at once (smooth 0); the frame's PD result is its target under mode 1.
// With Merge/Select 2 the result is the merged centre target under mode 2.
TEST(AfHybridHost, CentreChoiceBySelectOrMerge) {
    for (const int32_t option : {1, 2}) {
        Device dev(3, 3, 0, [&](af_pd_View& v) {
            v.merge_select = option;
            v.select_conf = 1;
        });
        dev.list_a.valid = 1;
        dev.list_a.source_id = 256;
        for (int32_t i = 0; i < 9; ++i) addWindow(&dev.list_a, 4, i == 7 ? 700 : 400, i == 7 ? 90 : 50);
        dev.list_a.curve_range[7] = 33;
        dev.run();
        if (option == 1) {
            EXPECT_EQ(lines_containing("[HB][DafIO] pre-process dac 700 conf 90 PD value 0 dynamic roi 1 sub-win 7(PD) "
                                       "src_id 256 md3x3 0 updateCenStat 0 curveRange 33")
                          .size(),
                      1u);
        } else {
            EXPECT_EQ(lines_containing("dynamic roi 2 sub-win ").size(), 1u);
            EXPECT_EQ(lines_containing("[HB][DafIO] pre-process dac 700 ").size(), 0u);
        }
    }
}

namespace {

struct OtCase {
    int32_t source, valid;     // input words 372 (external tracking source) and 388 (its window valid)
    const char* counts;        // the received OT and OTM counts
    const char* record;        // the record's log piece: the input's target and confidence, or list A's
};
const OtCase kOtCases[] = {
    {0, 0, " OT 1 OTM 0 ", "[OT](333,44,0)"},
    {1, 1, " OT 0 OTM 1 ", "[OTM](1)(555,66,0)"},
    {1, 0, " OT 0 OTM 1 ", "[OTM](0)(0,0,0)"},
};

}  // namespace

// The object-tracking record: from list A's kind-2 window, or, with an external tracker (input
// word 372), from the frame input's object words 348..387 when its window is valid (word 388).
TEST(AfHybridHost, ObjectTrackingRecordFromTheFrameInput) {
    for (const OtCase& c : kOtCases) {
        Device dev;
        dev.list_a.valid = 1;
        dev.list_a.source_id = 256;
        addWindow(&dev.list_a, 2, 333, 44);
        dev.in.ext_track_source = c.source;
        dev.in.ext_track_valid = c.valid;
        dev.in.ot_valid = 1;
        dev.in.ot_rect = af_Rect{10, 20, 30, 40};
        dev.in.ot_words[0] = 7;
        dev.in.ext_track_words[1] = 555;  // word 380: the tracker's target DAC
        dev.in.ext_track_words[2] = 66;   // word 384: its confidence
        dev.run();
        const std::string what = std::to_string(c.source) + "/" + std::to_string(c.valid);
        EXPECT_EQ(lines_containing(c.counts).size(), 1u) << what;
        EXPECT_EQ(lines_containing(c.record).size(), 1u) << what;
    }
}

namespace {

struct MultiPctCase {
    int32_t ext_x, ext_y;  // the HB record's Sub Win extend, percent
    int32_t gcnt;          // each multi window's G count
};
// 16 x 12 blocks of 16 x 8 pixels (BLK_GCNT 64) on the 2 x 2 grid: cells of 8 x 6 blocks, grown
// by (percent - 100) x cell / 200 blocks each way.
const MultiPctCase kMultiPctCases[] = {
    {0, 0, 8 * 6 * 64},
    {150, 150, 10 * 7 * 64},
    {150, 100, 10 * 6 * 64},
};

}  // namespace

// The statistics' multi windows are the FV cells of the hybrid's PD grid and grow by the PD cells'
// extension: the statistics dump's multi-window G counts.
TEST(AfHybridHost, MultiWindowsGrowAsThePdCells) {
    props()["vendor.debug.af.logstat"] = "1";
    for (const MultiPctCase& c : kMultiPctCases) {
        Device dev(2, 2, 0, nullptr, [&](af_hb_View& v) {
            v.sub_win_ext_x_pct = c.ext_x;
            v.sub_win_ext_y_pct = c.ext_y;
        });
        af_AfoConfig& g = dev.setup.config;
        g.blk_num_x = 16;
        g.blk_num_y = 12;
        g.afo_stride = 16;
        g.blk_sz_x = 16;
        g.blk_sz_y = 8;
        g.af_mode = 1;
        g.afo_blk_sz_byte = 48;
        g.config_number = 1;
        std::vector<uint8_t> afo(static_cast<size_t>(16 * 12 * 48), 0);
        af_ProcessItem s[2] = {{0, 0, &dev.setup, sizeof dev.setup, 0},
                               {1, 0, afo.data(), static_cast<int32_t>(afo.size()), 0}};
        af_ProcessParam sp = {2, 0, s};
        dev.lib.process(dev.device, AF_SETUP_AFO_V2, &sp, sizeof sp);
        const std::vector<std::string>& all = af_host::lines();
        size_t k = 0;
        while (k < all.size() && all[k].find("[s][mul] 4") == std::string::npos) ++k;
        ASSERT_LT(k + 1, all.size()) << c.ext_x;
        const std::string want = "[s]" + std::to_string(c.gcnt) + "," + std::to_string(c.gcnt) + "," +
                                 std::to_string(c.gcnt) + "," + std::to_string(c.gcnt) + ",0,";
        EXPECT_EQ(all[k + 1].rfind(want, 0), 0u) << c.ext_x << "/" << c.ext_y << ": " << all[k + 1];
    }
}
