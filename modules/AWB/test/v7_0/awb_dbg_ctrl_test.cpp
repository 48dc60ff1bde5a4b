// awb_algo_dbg_ctrl (built into the program): the debug images of the block maps, the AI-map
// debug area, the XrYr record and the face debug information. Image buffers are sized exactly,
// so that the sanitizer build sees any write past them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "awb_assist_double.h"
#include "awb_core_fixture.h"
#include "awb_test_log.h"
#include "core/awb_core_data.h"
#include "log_capture.h"
#include "tindle.h"
#include "toolbox/awb_toolbox.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

constexpr int32_t kW = 4;
constexpr int32_t kH = 3;
constexpr int32_t kN = kW * kH;

class AwbDbgCtrl : public awb_test::AwbCoreTest {
protected:
    void SetUp() override {
        AwbCoreTest::SetUp();
        // A 4 x 3 PB grid, as the host sets it.
        const uint8_t pb[6] = {kW, 0, kH, 0, 5, 5};
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_PB_CONFIG, const_cast<uint8_t*>(pb), sizeof pb, nullptr, 0), AWB_OK);
        // The sources: block (x, y) holds class x + y and value 100 + 10 y + x.
        awb_hdr_block_map& map = core->estimate.hdr_map;
        map.width = kW;
        map.height = kH;
        core->sub.sunast.enabled = 1;
        class2.resize(static_cast<size_t>(kN) * AWB_CLASS2_RECORD);
        for (int32_t y = 0; y < kH; ++y) {
            for (int32_t x = 0; x < kW; ++x) {
                map.elem[y][x][0] = static_cast<uint8_t>(200 + 10 * y + x);
                core->sub.sunast.block[y][x] = {x + y, 100 + 10 * y + x};
                const int32_t words[2] = {x + y, 0x7700 + 10 * y + x};
                std::memcpy(&class2[static_cast<size_t>(y * kW + x) * AWB_CLASS2_RECORD], words, sizeof words);
            }
        }
        list = {class2.data(), kW, kH};
        core->estimate.class2 = {{1, 1}, &list};
        HostLog::lines().clear();
        LoggerCapture::clear();
    }

    static int32_t dbg(uint32_t item, void* in, uint32_t in_size, void* out, uint32_t out_size) {
        return awb_algo_dbg_ctrl(0, item, in, in_size, out, out_size);
    }

    std::vector<uint8_t> class2;
    awb_class2_list list = {};
};

// The bytes an image of the 4 x 3 grid should hold: value(x, y) per block, rows one after the
// other.
std::vector<uint8_t> expected(int32_t bytes_per_block, std::vector<uint8_t> (*block)(int32_t x, int32_t y)) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < kH; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
            const std::vector<uint8_t> b = block(x, y);
            EXPECT_EQ(static_cast<int32_t>(b.size()), bytes_per_block);
            out.insert(out.end(), b.begin(), b.end());
        }
    }
    return out;
}

// Each descriptor by itself: served images hold their blocks row by row; the formats, sizes and
// dimensions that do not fit are refused with 0x80000305, the ids without a source with
// 0x80000303, each with its line on the error log.
TEST_F(AwbDbgCtrl, ImagesOneByOne) {
    struct Case {
        const char* name;
        int32_t id, format, width, height;
        int32_t size;  // the buffer's exact size
        int32_t want;
        std::vector<uint8_t> bytes;  // what the buffer holds after a served call
    } cases[] = {
        {"hdr map raw", 1, 0, kW, kH, kN, AWB_OK,
         expected(1, [](int32_t x, int32_t y) { return std::vector<uint8_t>{uint8_t(200 + 10 * y + x)}; })},
        {"sa class raw", 0x101, 0, kW, kH, kN, AWB_OK,
         expected(1, [](int32_t x, int32_t y) { return std::vector<uint8_t>{uint8_t(x + y)}; })},
        {"sa class palette, 3N", 0x101, 3, kW, kH, 3 * kN, AWB_OK,
         expected(3,
                  [](int32_t x, int32_t y) {
                      static const uint8_t p[6][3] = {{0, 0, 0},    {180, 120, 120}, {0, 102, 125},
                                                      {60, 60, 60}, {120, 120, 70},  {80, 50, 50}};
                      return std::vector<uint8_t>(p[x + y], p[x + y] + 3);
                  })},
        {"sa class palette, 3N - 1", 0x101, 3, kW, kH, 3 * kN - 1, AWB_E_BAD_ARGUMENT, {}},
        {"sa value in format 2", 0x102, 2, kW, kH, 3 * kN, AWB_OK, {}},
        {"sa value in format 5, short", 0x102, 5, kW, kH, 12 * kN - 1, AWB_E_BAD_ARGUMENT, {}},
        {"sa value in format 6", 0x102, 6, kW, kH, 12 * kN, AWB_E_BAD_ARGUMENT, {}},
        {"class2 palette", 0x201, 3, kW, kH, 3 * kN, AWB_OK,
         expected(3,
                  [](int32_t x, int32_t y) {
                      static const uint8_t p[6][3] = {{0, 0, 0},     {150, 5, 61},  {0, 51, 0},
                                                      {204, 204, 0}, {51, 51, 255}, {0, 0, 0}};
                      return std::vector<uint8_t>(p[x + y], p[x + y] + 3);
                  })},
        {"class2 value", 0x202, 0, kW, kH, kN, AWB_OK,
         expected(1, [](int32_t x, int32_t y) { return std::vector<uint8_t>{uint8_t(10 * y + x)}; })},
        {"hdr map in format 3", 1, 3, kW, kH, 3 * kN, AWB_E_BAD_ARGUMENT, {}},
        {"width differs from the grid", 0x101, 0, kW - 1, kH, kN, AWB_E_BAD_ARGUMENT, {}},
        {"height differs from the map", 1, 0, kW, kH + 1, kN + kW, AWB_E_BAD_ARGUMENT, {}},
        {"zero width", 1, 0, 0, kH, kN, AWB_E_BAD_ARGUMENT, {}},
        {"negative height", 1, 0, kW, -kH, kN, AWB_E_BAD_ARGUMENT, {}},
        {"overflowing size", 0x102, 5, 0x10000, 0x10000, kN, AWB_E_BAD_ARGUMENT, {}},
        // Blocks times bytes a block would pass 64 bits.
        {"int32 ends as width and height", 0x102, 5, INT32_MAX, INT32_MAX, kN, AWB_E_BAD_ARGUMENT, {}},
        {"int32 ends, two bytes a block", 0x102, 1, INT32_MAX, INT32_MAX, kN, AWB_E_BAD_ARGUMENT, {}},
        {"unknown id", 0x103, 0, kW, kH, kN, AWB_E_NOT_SUPPORTED, {}},
    };
    for (const Case& c : cases) {
        LoggerCapture::clear();
        std::vector<uint8_t> buffer(static_cast<size_t>(c.size), 0xEE);
        awb_dbg_image_t image = {c.id, 0, buffer.data(), c.size, c.width, c.height, c.format};
        awb_dbg_image_list_t request = {1, 0, &image};
        EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &request, sizeof request, nullptr, 0), c.want) << c.name;
        if (c.want == AWB_OK) {
            EXPECT_TRUE(LoggerCapture::lines().empty()) << c.name;
            if (!c.bytes.empty()) {
                EXPECT_EQ(buffer, c.bytes) << c.name;
            }
            continue;
        }
        EXPECT_EQ(buffer, std::vector<uint8_t>(static_cast<size_t>(c.size), 0xEE)) << c.name;
        const std::string line = c.want == AWB_E_NOT_SUPPORTED
                                     ? "[0][AWB_ALGO_CTRL_GET_DBG_IMG] Unsupport mode! err_code(0x80000303)\n"
                                     : "[0][AWB_ALGO_CTRL_GET_DBG_IMG] get image fail! err_code(0x80000305)\n";
        EXPECT_EQ(LoggerCapture::lines(), Lines{line}) << c.name;
    }
}

// A value image writes one byte per block whatever its format asks of the buffer.
TEST_F(AwbDbgCtrl, ValueImageWritesOneBytePerBlock) {
    std::vector<uint8_t> buffer(3 * kN, 0xEE);
    awb_dbg_image_t image = {0x102, 0, buffer.data(), 3 * kN, kW, kH, 2};
    awb_dbg_image_list_t request = {1, 0, &image};
    ASSERT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &request, sizeof request, nullptr, 0), AWB_OK);
    for (int32_t i = 0; i < kN; ++i) EXPECT_EQ(buffer[i], 100 + 10 * (i / kW) + i % kW) << i;
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + kN, buffer.end()), std::vector<uint8_t>(2 * kN, 0xEE));
}

// Descriptors are served independently: a bad id before a good image leaves the good one
// written and the call returns the failing code.
TEST_F(AwbDbgCtrl, ListGoesOnPastAFailure) {
    std::vector<uint8_t> good(kN, 0xEE);
    std::vector<uint8_t> bad(kN, 0xEE);
    awb_dbg_image_t images[2] = {{0x999, 0, bad.data(), kN, kW, kH, 0}, {1, 0, good.data(), kN, kW, kH, 0}};
    awb_dbg_image_list_t request = {2, 0, images};
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &request, sizeof request, nullptr, 0), AWB_E_NOT_SUPPORTED);
    EXPECT_EQ(good[0], 200);
    EXPECT_EQ(good[kN - 1], 200 + 10 * (kH - 1) + kW - 1);
    EXPECT_EQ(bad, std::vector<uint8_t>(kN, 0xEE));
    // No descriptors at all: nothing to do.
    request = {0, 0, nullptr};
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &request, sizeof request, nullptr, 0), AWB_OK);
    // A list of the wrong size, or one that names no descriptors, is refused.
    HostLog::lines().clear();
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &request, 15, nullptr, 7), AWB_E_BAD_ARGUMENT);
    request = {1, 0, nullptr};
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &request, sizeof request, nullptr, 0), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(HostLog::with("[0][AWB_ALGO_DBG_CTRL_GET_IMAGE]"),
              (Lines{"[0][AWB_ALGO_DBG_CTRL_GET_IMAGE] output size incorrect 7\n",
                     "[0][AWB_ALGO_DBG_CTRL_GET_IMAGE] output size incorrect 0\n"}));
}

// Sources that cannot be read: the sun assist or the second classifier off (unsupported), and
// grids wider than their source's rows or taller than its store, even when the request matches
// them (refused).
TEST_F(AwbDbgCtrl, SourcesOutOfReach) {
    std::vector<uint8_t> buffer(kN);
    auto request_of = [&](int32_t id) {
        static awb_dbg_image_t image;
        image = {id, 0, buffer.data(), kN, kW, kH, 0};
        return awb_dbg_image_list_t{1, 0, &image};
    };
    core->sub.sunast.enabled = 0;
    auto r = request_of(0x101);
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &r, sizeof r, nullptr, 0), AWB_E_NOT_SUPPORTED);
    core->estimate.class2.enable[1] = 0;
    r = request_of(0x202);
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &r, sizeof r, nullptr, 0), AWB_E_NOT_SUPPORTED);
    core->estimate.class2.enable[1] = 1;
    list.pitch = kW - 1;  // rows narrower than the grid
    r = request_of(0x202);
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &r, sizeof r, nullptr, 0), AWB_E_BAD_ARGUMENT);

    // An HDR statistic 40 blocks wide: its map rows hold 32.
    core->estimate.hdr_map.width = 40;
    core->estimate.hdr_map.height = 2;
    std::vector<uint8_t> wide(80, 0xEE);
    awb_dbg_image_t image = {1, 0, wide.data(), 80, 40, 2, 0};
    awb_dbg_image_list_t request = {1, 0, &image};
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_IMAGE, &request, sizeof request, nullptr, 0), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(wide, std::vector<uint8_t>(80, 0xEE));
}

// The XrYr record: the estimate's points, the target gain with the module pregain as XY, and the
// points of the lights the core names (none for -1 and for an index beyond the lights); 143
// bytes are refused without a write.
TEST_F(AwbDbgCtrl, AverageXrYrPoints) {
    awb_estimate_points& p = core->estimate.points;
    for (int i = 0; i < 8; ++i) p.block[i] = {i, -i};
    p.pair_a = {11, 12};
    p.values[0] = 13;
    p.values[1] = 14;
    p.pair_b = {15, 16};
    const int32_t lights[6] = {-1, 2, 9, 7, 0, -1};
    std::memcpy(p.light_index, lights, sizeof lights);
    for (int i = 0; i < 8; ++i) core->sub.core.light.xy[i] = {100 + i, 200 + i};
    core->sub.core.target.target = {600, 512, 700};
    core->stat.conf.rotation[0] = 256;
    core->stat.conf.rotation[1] = 0;
    awb_chip_View chip = awb_view_of<awb_chip_View>(core->sub.tuning.nvram.chip);
    chip.gain_min = 512;
    chip.gain_max = 4096;
    awb_view_store(&core->sub.tuning.nvram.chip, chip);

    std::vector<uint8_t> short_out(143, 0xEE);
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT, nullptr, 0, short_out.data(), 143), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(short_out, std::vector<uint8_t>(143, 0xEE));
    EXPECT_EQ(HostLog::with("[0][AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT]"),
              Lines{"[0][AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT] output size incorrect\n"});

    awb_xryr_point_t r;
    std::memset(&r, 0xEE, sizeof r);
    ASSERT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT, nullptr, 0, &r, sizeof r), AWB_OK);
    EXPECT_EQ(r.points[2], 1);
    EXPECT_EQ(r.points[3], -1);
    int32_t x = 0, y = 0;
    awb_gain_to_xy(&x, &y, 600, 512, 700, 256, 0);  // the post gains are 1.0 and 512 is the minimum
    EXPECT_EQ(r.target[0], x);
    EXPECT_EQ(r.target[1], y);
    EXPECT_EQ((std::vector<int32_t>{r.pair_a[0], r.pair_a[1], r.values[0], r.values[1], r.pair_b[0], r.pair_b[1]}),
              (std::vector<int32_t>{11, 12, 13, 14, 15, 16}));
    const int32_t want[6][2] = {{0, 0}, {102, 202}, {0, 0}, {107, 207}, {100, 200}, {0, 0}};
    EXPECT_EQ(std::memcmp(r.light, want, sizeof want), 0);
}

// The remaining items: the AI-map debug area's address in 8 bytes, the face debug information
// through the face sub-module, and item numbers outside the table.
TEST_F(AwbDbgCtrl, OtherItems) {
    uint8_t four[4] = {};
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_MA_DBG, nullptr, 0, four, sizeof four), AWB_E_BAD_ARGUMENT);
    void* area = nullptr;
    ASSERT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_MA_DBG, nullptr, 0, &area, sizeof area), AWB_OK);
    EXPECT_EQ(area, static_cast<void*>(&core->sub.moonast.dbg_image));

    // The face debug points: the named ones over the host's bytes, as far as its buffer reaches;
    // a buffer larger than the record is refused (the double names the first light area
    // {1, 2, 3, 4} and the face colour (5, 6) at byte 128).
    std::vector<uint8_t> face(609, 0xEE);
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_FACE_DBG, nullptr, 0, face.data(), 608), AWB_OK);
    int32_t w[4];
    std::memcpy(w, face.data(), sizeof w);
    EXPECT_EQ((std::vector<int32_t>(w, w + 4)), (std::vector<int32_t>{1, 2, 3, 4}));
    std::memcpy(w, face.data() + 128, 2 * sizeof(int32_t));
    EXPECT_EQ((std::vector<int32_t>(w, w + 2)), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(face[16], 0xEE);
    EXPECT_EQ(face[608], 0xEE);
    std::vector<uint8_t> shorter(12, 0xEE);
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_FACE_DBG, nullptr, 0, shorter.data(), 8), AWB_OK);
    std::memcpy(w, shorter.data(), 2 * sizeof(int32_t));
    EXPECT_EQ((std::vector<int32_t>(w, w + 2)), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(shorter[8], 0xEE);
    LoggerCapture::clear();
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_FACE_DBG, nullptr, 0, face.data(), 609), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(LoggerCapture::lines(), Lines{"[0]Ctrl(17) - nullptr or size mismatch (609, 608)\n"});
    EXPECT_EQ(dbg(AWB_ALGO_DBG_CTRL_GET_FACE_DBG, nullptr, 0, nullptr, 0), AWB_OK);

    EXPECT_EQ(dbg(0x10005, nullptr, 0, nullptr, 0), AWB_E_BAD_ARGUMENT);
    const Lines want = {
        "[0][awb_algo_dbg_ctrl] Ctrl(65538), in_sz(0), out_sz(4)\n",
        "[0][AWB_ALGO_DBG_CTRL_GET_MA_DBG] onput size incorrect\n",
        "[0][awb_algo_dbg_ctrl] Ctrl(65538), in_sz(0), out_sz(8)\n",
        "[0][awb_algo_dbg_ctrl] Ctrl(65540), in_sz(0), out_sz(608)\n",
        "[0][awb_algo_dbg_ctrl] Ctrl(65540), in_sz(0), out_sz(8)\n",
        "[0][awb_algo_dbg_ctrl] Ctrl(65540), in_sz(0), out_sz(609)\n",
        "[0][awb_algo_dbg_ctrl] Ctrl(65540), in_sz(0), out_sz(0)\n",
        "[0][awb_algo_dbg_ctrl] Ctrl(65541), in_sz(0), out_sz(0)\n",
        "[0]Not supported debug-ctrl enum (65541)\n",
    };
    Lines got;
    for (const auto& line : HostLog::lines()) got.push_back(line.text);
    EXPECT_EQ(got, want);
}

// A sensor whose slot is empty is refused before any line.
TEST_F(AwbDbgCtrl, EmptySlotIsRefusedSilently) {
    void* area = nullptr;
    EXPECT_EQ(awb_algo_dbg_ctrl(5, AWB_ALGO_DBG_CTRL_GET_MA_DBG, nullptr, 0, &area, sizeof area), AWB_E_BAD_SENSOR);
    EXPECT_EQ(awb_algo_dbg_ctrl(25, AWB_ALGO_DBG_CTRL_GET_MA_DBG, nullptr, 0, &area, sizeof area), AWB_E_BAD_SENSOR);
    EXPECT_EQ(area, nullptr);
    EXPECT_TRUE(HostLog::lines().empty());
    EXPECT_TRUE(LoggerCapture::lines().empty());
}

}  // namespace
