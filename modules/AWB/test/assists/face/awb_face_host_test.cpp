// The face sub-module as a camera host reaches it: libtindle loaded with dlopen on the neutral
// tuning with the face assist on, the host's faces given with SET_FD_AREA on a daylight scene with
// skin patches, and the faces' windows and colours read back from the debug block and the face
// debug points.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "assists/face/awb_face_types.h"
#include "awb_aao_packer.h"
#include "awb_host.h"
#include "awb_neutral_tuning.h"
#include "awb_scene.h"
#include "awb_test_log.h"
#include "db_fixture.h"
#include "log_capture.h"

namespace {

using namespace cam3a_camera::awb_scene;
using awb_test::HostLog;
using cam3a_test::LoggerCapture;

// The face records' places in the NVRAM block: common, preference, assist.
constexpr size_t kFaceCmn = 10968;
constexpr size_t kFacePref = 11064;
constexpr size_t kFaceAst = 12496;

// Two skin patches (in 5 x 5-block cells): 20..39 x 20..39 and 70..84 x 40..54 in blocks.
const Patch kFace0 = {4, 4, 4, 4, skin_patch()};
const Patch kFace1 = {14, 8, 3, 3, skin_patch()};

face_fd_face fd_box(int32_t l, int32_t t, int32_t r, int32_t b) {
    face_fd_face f = {};
    f.box[0] = l;
    f.box[1] = t;
    f.box[2] = r;
    f.box[3] = b;
    f.confidence = 100;
    return f;
}

// The face-domain boxes that map onto those blocks of the 120 x 90 grid.
face_fd_info two_faces() {
    face_fd_info fd = {};
    fd.count = 2;
    fd.face[0] = fd_box(-667, -556, -333, -111);
    fd.face[1] = fd_box(167, -111, 417, 222);
    return fd;
}

class FaceHost {
public:
    // The neutral tuning with the face assist on and the face statistic in `mode`.
    void start(int32_t mode, bool aifa) {
        setenv("ZOV_INSTALL_SLASH", scratch_.path().c_str(), 1);
        setenv("vendor.debug.awb.enable", "1", 1);
        ASSERT_NO_FATAL_FAILURE(lib_.load());
        auto init_in = std::make_unique<awb_init_input_t>();
        awb_init_output_t init_out = {output_.get(), {&post_[0], &post_[1], &post_[2]}};
        awb_tuning::NvramBlock nvram = awb_tuning::neutral_nvram();
        face_cmn_config cmn = {};
        cmn.window_ratio = 100;
        cmn.central_weight = 1;
        cmn.stat_mode = mode;
        cmn.ratio_k = 4;
        cmn.dist_limit = 300;
        cmn.low_bound = 2;
        cmn.high_bound = 250;
        cmn.statcv_x[1] = 100;
        cmn.statcv_x[2] = 200;
        cmn.statcv_y[0] = 100;
        cmn.statcv_y[1] = 50;
        cmn.aifa_switch = aifa ? 1 : 0;
        cmn.skinmap_threshold = 100;
        int32_t words[24];
        std::memcpy(words, &cmn, sizeof(words));
        for (size_t k = 0; k < 24; ++k) {
            // Byte 76 is also the preference speed of the packed block; it stays as tuned.
            if (k != 19) nvram.word(kFaceCmn + 4 * k, words[k]);
        }
        nvram.word(kFaceAst, 1);  // face assist on
        // Every skin-map confidence weighs 128.
        const size_t curve_b = kFacePref + offsetof(face_pref_config, curve_b);
        nvram.word(curve_b, 0).word(curve_b + 4, 255).word(curve_b + 8, 128).word(curve_b + 12, 128);
        nvram.into(init_in.get());
        init_in->awb_mode = 1;
        init_in->stat_conf = awb_tuning::neutral_stat_conf(kGridX, kGridY);
        cam3a_test::StdoutCapture quiet;
        ASSERT_EQ(lib_.create(0), AWB_OK);
        ASSERT_EQ(lib_.set_ext_func(0, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}), AWB_OK);
        ASSERT_EQ(lib_.init(0, init_in.get(), &init_out), AWB_OK);
        ASSERT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    }
    ~FaceHost() { lib_.destroy(0); }

    Tindle& lib() { return lib_; }
    const Sensor& sensor() const { return sensor_; }

    void frame(const Scene& scene) {
        rendered_ = scene.render(sensor_);
        std::vector<awb_aao::Block> blocks;
        for (const auto& v : rendered_) {
            blocks.push_back({{v[0], v[1], v[2]}, {v[0] * 16, v[1] * 16, v[2] * 16}, {16, 16, 16}, 15, 0});
        }
        const std::vector<uint8_t> aao = awb_aao::pack_v7_0_single(blocks);
        awb_stat_info_t info = {};
        info.magic = magic_;
        info.data = aao.data();
        info.row_bytes = kGridX * 32;
        info.hdr_ratio = 100;
        info.mode_bits = 8;
        EXPECT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
        awb_input_t in = {};
        in.stat = aao.data();
        in.stat_line_size = kGridX * 32;
        in.dynamic_cycle_enable = 1;
        in.dynamic_cycle = 1;
        in.magic = magic_++;
        in.lv = 100;
        EXPECT_EQ(lib_.main(0, &in, output_.get()), AWB_OK);
    }

    // The rendered block values' mean over an inclusive block rectangle.
    std::array<int32_t, 3> mean(int32_t x0, int32_t x1, int32_t y0, int32_t y1) const {
        int64_t s[3] = {};
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t c = 0; c < 3; ++c) s[c] += rendered_[y * kGridX + x][c];
        const int64_t n = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
        return {static_cast<int32_t>((s[0] + n / 2) / n), static_cast<int32_t>((s[1] + n / 2) / n),
                static_cast<int32_t>((s[2] + n / 2) / n)};
    }

    std::vector<int32_t> debug_words() {
        std::vector<int32_t> block1(7960 / 4), block2(6236 / 4);
        awb_dbg_info_dst_t dst = {block1.data(), block2.data()};
        EXPECT_EQ(lib_.ctrl(0, AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, &dst, sizeof dst), AWB_OK);
        return block1;
    }

    std::vector<int32_t> debug_points() {
        std::vector<int32_t> points(FACE_DBG_POINT_BYTES / 4);
        EXPECT_EQ(lib_.dbg_ctrl(0, AWB_ALGO_DBG_CTRL_GET_FACE_DBG, nullptr, 0, points.data(), FACE_DBG_POINT_BYTES),
                  AWB_OK);
        return points;
    }

private:
    cam3a_test::ScratchDir scratch_;
    Tindle lib_;
    std::unique_ptr<awb_output_t> output_ = std::make_unique<awb_output_t>();
    awb_gain_t post_[3] = {};
    Sensor sensor_;
    std::vector<std::array<uint32_t, 3>> rendered_;
    int32_t magic_ = 1;
};

Scene daylight_faces() {
    Scene s;
    s.light = daylight_6500k();
    s.patches = {kFace0, kFace1};
    return s;
}

std::vector<int32_t> range(const std::vector<int32_t>& v, size_t from, size_t n) {
    return std::vector<int32_t>(v.begin() + from, v.begin() + from + n);
}

int32_t q4(int32_t v) { return (v + 8) >> 4; }

TEST(AwbFaceHost, FacesWindowsAndColoursInTheDebugData) {
    FaceHost host;
    ASSERT_NO_FATAL_FAILURE(host.start(0, false));
    face_fd_info fd = two_faces();
    ASSERT_EQ(host.lib().ctrl(0, AWB_ALGO_CTRL_SET_FD_AREA, &fd, sizeof fd, nullptr, 0), AWB_OK);
    for (int32_t k = 0; k < 3; ++k) host.frame(daylight_faces());

    const std::vector<int32_t> w = host.debug_words();
    EXPECT_EQ(w[722], 2);
    // The golden (larger) face: its FD box (right, left, top, bottom) and its block window.
    EXPECT_EQ(range(w, 723, 4), (std::vector<int32_t>{-333, -667, -556, -111}));
    EXPECT_EQ(range(w, 755, 4), (std::vector<int32_t>{39, 20, 20, 39}));
    EXPECT_EQ(w[759], 1);
    EXPECT_EQ(w[777], 0);
    // Both faces are skin under the same light: the frame's face colour is the skin's.
    const std::array<int32_t, 3> skin0 = host.mean(20, 39, 20, 39);
    const std::array<int32_t, 3> skin1 = host.mean(70, 84, 40, 54);
    for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(skin0[c], skin1[c], 1) << c;
    EXPECT_EQ(range(w, 779, 3), (std::vector<int32_t>{q4(skin0[0]), q4(skin0[1]), q4(skin0[2])}));
    EXPECT_EQ(w[788], (skin0[0] * 1000 + skin0[1] / 2) / skin0[1]);

    const std::vector<int32_t> p = host.debug_points();
    awb_xy_point xy = {};
    awb_rgb_to_xy(&xy.x, &xy.y, skin0[0], skin0[1], skin0[2], awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB);
    // The frame's face colour at byte 128, the faces' own at 552 and 560.
    EXPECT_EQ(range(p, 32, 2), (std::vector<int32_t>{xy.x, xy.y}));
    EXPECT_EQ(range(p, 138, 2), (std::vector<int32_t>{xy.x, xy.y}));
    EXPECT_NEAR(p[140], xy.x, 2);
    EXPECT_NEAR(p[141], xy.y, 2);
}

// AIFA: the skin map measures the face; disabling AIFA shows as the face state's status in the
// debug block; releasing the working buffers releases the AIFA buffer.
TEST(AwbFaceHost, AifaStateAndRelease) {
    FaceHost host;
    ASSERT_NO_FATAL_FAILURE(host.start(0, true));
    int32_t on = 1;
    ASSERT_EQ(host.lib().ctrl(0, AWB_ALGO_CTRL_SET_AIFA_ENABLE, &on, sizeof on, nullptr, 0), AWB_OK);
    host.frame(daylight_faces());

    auto info = std::make_unique<face_aifa_info>();
    std::vector<uint8_t> map(2 * kGridX * kGridY, 0);
    std::vector<uint8_t> stat(1212424, 0);
    for (int32_t y = 20; y <= 39; ++y) {
        for (int32_t x = 20; x <= 39; ++x) {
            map[y * kGridX + x] = 200;
            map[kGridX * kGridY + y * kGridX + x] = 1;
        }
    }
    const std::array<int32_t, 3> skin = host.mean(20, 39, 20, 39);
    for (int32_t k = 0; k < kGridX * kGridY; ++k) {
        for (int32_t c = 0; c < 3; ++c) {
            const uint32_t v = static_cast<uint32_t>(skin[c]);
            std::memcpy(&stat[8 + 65536 * c + 4 * k], &v, 4);
        }
    }
    info->skin_map = map.data();
    info->skin_map_bytes = static_cast<int32_t>(map.size());
    info->stat = stat.data();
    info->stat_bytes = static_cast<int32_t>(stat.size());
    info->aifa_count = 1;
    info->record[0].valid = 1;
    info->record[0].index = 0;
    info->record[0].x0 = info->record[0].y0 = 18;
    info->record[0].x1 = info->record[0].y1 = 41;
    info->fd = two_faces();
    info->fd.count = 1;
    ASSERT_EQ(host.lib().ctrl(0, AWB_ALGO_CTRL_SET_AIFA_INFO, info.get(), sizeof(*info), nullptr, 0), AWB_OK);
    host.frame(daylight_faces());
    std::vector<int32_t> w = host.debug_words();
    EXPECT_EQ(w[795], 0);
    EXPECT_EQ(w[796], 1);   // AIFA face 0
    EXPECT_EQ(w[778], 2);   // measured on the skin map
    EXPECT_EQ(range(w, 779, 3), (std::vector<int32_t>{q4(skin[0]), q4(skin[1]), q4(skin[2])}));

    int32_t off = 0;
    ASSERT_EQ(host.lib().ctrl(0, AWB_ALGO_CTRL_SET_AIFA_ENABLE, &off, sizeof off, nullptr, 0), AWB_OK);
    host.frame(daylight_faces());
    w = host.debug_words();
    EXPECT_EQ(w[795], 1);
    EXPECT_EQ(w[796], 0);
    ASSERT_EQ(host.lib().ctrl(0, AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    EXPECT_EQ(HostLog::with("[0][face_ctrl] Free AIFA buffer").size(), 1u);
}

// Mode 2: the face centre's spread (DistVar) and the colour-spread confidence (StatCV) reach their
// debug words, and the face statistic's lines are printed, with the log enabled.
TEST(AwbFaceHost, InverseLumaStatisticInTheDebugData) {
    FaceHost host;
    ASSERT_NO_FATAL_FAILURE(host.start(2, false));
    face_fd_info fd = two_faces();
    ASSERT_EQ(host.lib().ctrl(0, AWB_ALGO_CTRL_SET_FD_AREA, &fd, sizeof fd, nullptr, 0), AWB_OK);
    HostLog::lines().clear();
    host.frame(daylight_faces());
    const std::vector<int32_t> w = host.debug_words();
    // A uniform skin patch: its centre does not spread, and with full face confidence and no
    // landmarks nothing is added to the mean colour distance (the rounding of the weighted
    // reference); StatCV follows the tuned curve over it.
    EXPECT_EQ(w[764], 0);
    EXPECT_EQ(w[765], w[766]);
    EXPECT_LT(w[766], 10);
    EXPECT_EQ(w[767], awb_interp_clamped(w[765], 0, 100, 100, 50));
    const auto cen = HostLog::with("[0]FaceCen - ROI(VarSum,VCnt,MCnt)=(0,6,6), DistVar=0 \n");
    ASSERT_EQ(cen.size(), 2u);
    for (const awb_test::LevelLine& l : HostLog::lines()) {
        if (l.text.rfind("[0]FaceCen", 0) == 0) {
            EXPECT_EQ(l.level, 1);
        }
    }
    char line[128];
    snprintf(line, sizeof line, "[0] valid_count = 400, dim = 400, ColorRatio = 1000 -> %d, StatCV(%d)\n", w[767] * 10,
             w[767]);
    EXPECT_EQ(HostLog::with(line).size(), 1u);
}

}  // namespace

// Through the exports, with faces and the face assist enabled: the face step runs the assist each
// frame; the plain face statistic gives no weighted face G, so the assist cannot predict and the
// preference-colour step, asking it light by light, gets P3 100 and Pface 0: the gains stay the
// closed-loop answer.
TEST(AwbFaceHost, PreferenceColourAsksTheFaceAssist) {
    FaceHost host;
    ASSERT_NO_FATAL_FAILURE(host.start(0, false));
    face_fd_info fd = two_faces();
    ASSERT_EQ(host.lib().ctrl(0, AWB_ALGO_CTRL_SET_FD_AREA, &fd, sizeof fd, nullptr, 0), AWB_OK);
    HostLog::lines().clear();
    for (int32_t k = 0; k < 3; ++k) host.frame(daylight_faces());
    EXPECT_EQ(HostLog::with("[FaceAst-Target] Statistic error! (0)\n").size(), 3u);
    const std::vector<std::string> light5 = HostLog::with("[0] Light(5), P(");
    ASSERT_FALSE(light5.empty());
    for (const std::string& l : light5) {
        EXPECT_NE(l.find(" P3(100),"), std::string::npos) << l;
        EXPECT_NE(l.find("Pface (000)"), std::string::npos) << l;
    }
}
