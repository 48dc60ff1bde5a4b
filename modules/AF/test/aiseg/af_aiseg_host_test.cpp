// AI segmentation and the face body fitting through libcorvin's exports, loaded as a camera host
// loads it: the AI record of AF_HANDLE_V2 read as a source, and the person cells of the frame's map
// cutting or extending the PD face windows of AF_GET_PD_BLOCKS_V2.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "face/af_fdaf_host_face.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_tuning.h"
#include "front/af_host.h"

namespace af_aiseg_host_test {

using af_host::lines_containing;
using af_host::props;
using fdaf_test::host_face;

namespace {

// A 128 x 96 item-3 map (24,576 bytes) over the 4000 x 3000 sensor output: cells about 31 pixels.
struct Map {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(24576, 0);
    // Person (class 12) cells in rows r0..r1 and columns c0..c1.
    void person(int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
        for (int32_t r = r0; r <= r1; ++r) {
            for (int32_t c = c0; c <= c1; ++c) {
                bytes[r * 128 + c] = 255;
                bytes[12288 + r * 128 + c] = 12;
            }
        }
    }
};

struct Device {
    af_host::Corvin lib;
    uint32_t device = 1;
    af_AfoSetupInfo setup{};
    af_HandleInput in = af_tuning::frameInput();
    int32_t sequence = 0;

    // fd_flags and dev_mode: the face tuning's words of those names.
    explicit Device(int32_t fd_flags = 0, int32_t dev_mode = 0, const char* log_level = "0") {
        props()["vendor.debug.af.log.enable"] = log_level;
        lib.load();
        lib.init_with(device, nullptr, 0);
        af_tuning::NvramBlock block;
        // PD on: the hybrid answers PD block requests.
        af_tuning::edit_block<af_pd_View>(block.get()->pd, [](af_pd_View& v) { v.pd_enable = 1; });
        af_tuning::edit_block<af_face_View>(block.get()->face, [&](af_face_View& v) {
            v.pd_enables = 112;  // PD face slots 1, 2 and 3 enabled
            v.dev_mode = dev_mode;
            v.fd_flags = fd_flags;
        });
        af_tuning::edit_block<af_coefs_View>(block.get()->coefs, [](af_coefs_View& v) { v.ai_enable = 1; });
        // The frame the faces are given in: the sensor output of 4000 x 3000 that the init
        // record's zoom crop names until a frame input gives it.
        af_InitInput record = af_tuning::initInput();
        record.zoom_crop = {0, 0, 4000, 3000};
        lib.init_v2(device, &block, &record);
        setup.config.blk_num_x = 16;  // the statistics grid
        setup.config.blk_num_y = 12;
        setup.fd_block = host_face();
        in.sensor_width = 4000;
        in.sensor_height = 3000;
    }
    ~Device() { lib.finalize(device, nullptr, 0, nullptr, nullptr); }

    void run_setup() {
        af_ProcessItem items[1] = {{0, 0, &setup, sizeof setup, 0}};
        af_ProcessParam param = {1, 0, items};
        lib.process(device, AF_SETUP_AFO_V2, &param, sizeof param);
    }
    // A frame with a new map: item 3, or item 5 when `info` is given.
    void handle(const Map* map, af_AisegInfo* info = nullptr) {
        in.ai_words[1] = ++sequence;
        af_HandleOutput out{};
        af_HwConfig hw{};
        af_WinValueList values{};
        af_ProcessItem items[6] = {{0, 0, &in, sizeof in, 0},
                                   {1, 0, &out, sizeof out, 0},
                                   {2, 0, &hw, sizeof hw, 0},
                                   {3, 0, map ? const_cast<uint8_t*>(map->bytes.data()) : nullptr,
                                    map ? static_cast<int32_t>(map->bytes.size()) : 0, 0},
                                   {4, 0, &values, sizeof values, 0},
                                   {5, 0, info, info ? static_cast<int32_t>(sizeof *info) : 0, 0}};
        af_ProcessParam param = {info ? 6 : 5, 0, items};
        lib.process(device, AF_HANDLE_V2, &param, sizeof param);
    }
    // The PD face windows of a request with a face ROI: type -> x, y, w, h.
    std::vector<std::vector<int32_t>> pd_windows() {
        af_PdBlockRequest request{};
        request.count = 1;
        request.windows[0] = {3, 1800, 1200, 400, 400, 0};
        af_PdBlockAnswer answer{};
        af_ProcessItem items[2] = {{0, 0, &request, sizeof request, 0}, {1, 0, &answer, sizeof answer, 0}};
        af_ProcessParam param = {2, 0, items};
        lib.process(device, AF_GET_PD_BLOCKS_V2, &param, sizeof param);
        std::vector<std::vector<int32_t>> out;
        for (uint32_t i = 0; i < answer.count && i < 4; ++i) {
            const af_PdWindow& w = answer.windows[i];
            out.push_back({w.type, w.x, w.y, w.width, w.height});
        }
        return out;
    }
};

}  // namespace

// Item 5 names a 128 x 96 scene map of 24,576 bytes: format 4, a new map.
TEST(AfAisegHost, AiRecordIsTheSource) {
    Device dev(0, 0, "1");
    std::vector<uint8_t> scene(24576, 0), portrait(24576, 0);
    af_AisegInfo info{};
    info.valid = 1;
    info.sequence = 9;
    info.map_width = 128;
    info.map_height = 96;
    info.map_size = 24576;
    info.scene_version = 3;
    info.portrait_version = 2;
    info.crop = af_Rect{0, 0, 4000, 3000};
    info.scene_map = scene.data();
    info.portrait_map = portrait.data();
    cam3a_test::LoggerCapture::clear();
    dev.handle(nullptr, &info);
    const std::vector<std::string> head = lines_containing("AI SCENE updateInputSource");
    ASSERT_EQ(head.size(), 1u);
    EXPECT_EQ(head[0], "AI SCENE updateInputSource Dev 0, stt num 9, ori 0 ");
    const std::vector<std::string> tail = lines_containing("SA ver ");
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].find("SA ver 3, Person ver 2, platform 4 buf_addr "), 0u) << tail[0];
    EXPECT_NE(tail[0].find(" buf_size 24576 ,(128 x 96) update 1\n"), std::string::npos) << tail[0];
    EXPECT_EQ(lines_containing("[AI SCENE] cal scene map done Ori 0 size 24576 StatNum 9 Class 3 \n").size(), 1u);
}

// The map is asked for over window 0 (1400, 1040, 1200 x 1929): 40 x 63 cells of 30 x 31 pixels.
// The person cells (map rows 38..58, window-0 cells 4..24) end below the face: PD window 7 (type 3,
// 880 high from the face's top, cells 5..34) is cut after cell 24, to 20 cells of 31 pixels. With
// the cut off and the extension on, a body reaching row 90 lengthens it by the most allowed, 54
// percent of 880.
TEST(AfAisegHost, PdFaceWindowsFollowTheBody) {
    struct Case {
        const char* name;
        int32_t fd_flags;
        int32_t last_row;
        int32_t height;
    } cases[] = {
        {"body ends below the face: cut", 0, 58, 620},
        {"no fitting (flag 2)", 4, 58, 880},
        {"body goes on, extension on: 54 percent longer", 8 + 16, 90, 1355},
    };
    for (const Case& c : cases) {
        Device dev(c.fd_flags);
        Map map;
        map.person(38, c.last_row, 55, 75);
        dev.run_setup();
        dev.handle(&map);
        dev.run_setup();
        const std::vector<std::vector<int32_t>> pd = dev.pd_windows();
        ASSERT_FALSE(pd.empty()) << c.name;
        EXPECT_EQ(pd[0][0], 3) << c.name;
        EXPECT_EQ(pd[0][1], 1850) << c.name;
        EXPECT_EQ(pd[0][2], 1200) << c.name;
        EXPECT_EQ(pd[0][3], 300) << c.name;
        EXPECT_EQ(pd[0][4], c.height) << c.name;
    }
}

// devMode 2 (winMode 6049) builds window 12 on the body's width.
TEST(AfAisegHost, BodyWindowInTheSummary) {
    Device dev(0, 2, "1");
    Map map;
    map.person(38, 90, 55, 75);
    dev.run_setup();
    dev.handle(&map);
    dev.run_setup();
    cam3a_test::LoggerCapture::clear();
    dev.pd_windows();
    bool found = false;
    for (const std::string& line : af_host::lines()) {
        if (line.find("[12](") == 0) found = true;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(lines_containing("[FDAF][CalWin][12]").size(), 1u);
}

}  // namespace af_aiseg_host_test
