// HDR white balance through libtindle's exports as a host drives a two-exposure sensor: the
// neutral tuning with an HDR group from the tuning database, the video-HDR mode, the sun/sky
// assist on a map without sky, and per frame a statistic of both exposures (ratio 4). The
// short-exposure (SE) gains reach the host in the HDR record of private_info.
#include <cstring>

#include "awb_db_fixture.h"
#include "awb_scene_loop.h"
#include "toolbox/awb_toolbox.h"
#include "hw_adapt/awb_hls_buffer.h"
#include "hw_adapt/awb_hw_adapt.h"

namespace {

using namespace awb_scene_loop;

constexpr int32_t kRatio = 400;  // LE exposure / SE exposure x 100
constexpr int32_t kRecordWords = 100;
constexpr size_t kAahoBytes = 49200;  // the smallest histogram buffer the library takes
// Words of the host's HDR record: the LE gain, the SE gain, the node range, the slopes.
constexpr int32_t kLeGain = 2;
constexpr int32_t kSeGain = 8;
constexpr int32_t kRangeLo = 20;
constexpr int32_t kSlopes = 27;

// The HDR group: multi-exposure statistics (method 2), sum-based SE block weights that leave the
// LE block pass as it is, the SE light's own point believed whole (P1 and EqvProb 100, no
// sun/sky cap), Conf1..Conf3 flat at 1.0 and the other confidences untuned (1.0).
std::vector<uint8_t> hdr_group() {
    std::vector<uint8_t> g(5008, 0);
    auto i16 = [&](size_t at, int16_t v) { std::memcpy(&g[at], &v, sizeof v); };
    auto i32 = [&](size_t at, int32_t v) { std::memcpy(&g[at], &v, sizeof v); };
    i16(0, 1);
    for (size_t k = 0; k < 8 * 23; ++k) {
        i32(2268 + 4 * k, 100);         // hdrdayprob
        i32(3004 + 4 * k, 100);         // hdrp1
        i32(4100 + 64 + 4 * k, 1024);   // hdrdeltadayprob's second tables
    }
    i32(3740, 1);        // weight mode: sum-based
    i32(3740 + 4, 4);    // its shift
    i32(3740 + 300, 32);  // SE block weights at N1 and 4095
    i32(3740 + 304, 32);
    for (size_t at : {size_t{0}, size_t{8}, size_t{20}}) {
        i16(4048 + at + 2, 100);
        i16(4048 + at + 4, 256);
        i16(4048 + at + 6, 256);
    }
    return g;
}

// The ISP of a v7_0 sensor writes its statistic of both exposures in place in the HLS layout;
// here a statistic adaptor of the host's own turns the packed blocks into it.
std::vector<uint8_t> hls_of(const std::vector<uint8_t>& aao) {
    auto ctx = std::make_unique<awb_hw_adapt_ctx>();
    std::memset(ctx.get(), 0, sizeof(*ctx));
    const awb_hw_adapt_print print = {6, 0, HostLog::log, LoggerCapture::log};
    EXPECT_EQ(hw_adapt_set_print_func(ctx.get(), print), 0);
    EXPECT_EQ(hw_adapt_init(ctx.get()), 0);
    awb_stat_layout layout = {};
    layout.word[kLayoutBlockCount] = kGridX * kGridY;
    layout.word[kLayoutBlocksX] = kGridX;
    layout.word[kLayoutBlocksY] = kGridY;
    layout.word[kLayoutBlockW] = 16;
    layout.word[kLayoutBlockH] = 16;
    layout.word[kLayoutCoverageShift] = 2;
    EXPECT_EQ(hw_adapt_set_layout(ctx.get(), layout), 0);
    std::vector<uint8_t> hls(kHlsMultiSize, 0);
    awb_aao_request req = {1, 1, aao.data(), kGridX * 32, static_cast<int32_t>(aao.size()), kRatio, 1};
    awb_hls_desc desc = {2, hls.data(), {kHlsMultiSize, kHlsMultiSize}};
    EXPECT_EQ(hw_adapt_aao_to_hls(ctx.get(), req, desc), 0);
    hw_adapt_free_local_buf(ctx.get());
    return hls;
}

struct Hdr {
    Gains le, se;
    std::vector<int32_t> record;
};

class HdrLoop {
public:
    void start() {
        ASSERT_TRUE(root_.create());
        const awb_tuning::NvramBlock nvram = awb_tuning::neutral_nvram();
        ASSERT_TRUE(awb_tuning::storeNormalGroup(root_.param(), 1, nvram));
        auto sky = sky_tuning();
        std::vector<uint8_t> aisa(sizeof(*sky));
        std::memcpy(aisa.data(), sky.get(), aisa.size());
        for (const char* group : {"grouphwstat", "groupaima", "grouplite"}) {
            ASSERT_TRUE(awb_tuning::storeGroup(root_.param(), group, 1, {}));
        }
        ASSERT_TRUE(awb_tuning::storeGroup(root_.param(), "groupaisa", 1, aisa));
        ASSERT_TRUE(awb_tuning::storeGroup(root_.param(), "grouphdrwb", 1, hdr_group()));
        loop_.install_root(root_.dir.path());
        ASSERT_NO_FATAL_FAILURE(loop_.start([&](awb_init_input_t* in) {
            std::memcpy(in->sa_nvram, sky.get(), sizeof(in->sa_nvram));
            in->stat_platform = 6;  // v7_0: statistics of both exposures
        }));
        struct {
            int8_t update;
            int32_t ids[12];
        } key = {1, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}};  // loaded and applied
        int32_t result[3] = {};
        ASSERT_EQ(loop_.ctrl(AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, &key, sizeof key, result, sizeof result), AWB_OK);
        ASSERT_EQ(result[2], 1);
        const int32_t on = 1;
        ASSERT_EQ(loop_.ctrl(AWB_ALGO_CTRL_SET_SA_ENABLE, const_cast<int32_t*>(&on), sizeof on, nullptr, 0), AWB_OK);
        int32_t mode = 1;
        ASSERT_EQ(loop_.ctrl(AWB_ALGO_CTRL_SET_HDR_MODE, &mode, sizeof mode, nullptr, 0), AWB_OK);
        // The host asks for the method, which sets the SE buffers up.
        int32_t method = 0;
        ASSERT_EQ(loop_.ctrl(AWB_ALGO_CTRL_GET_HDR_WB_METHOD, nullptr, 0, &method, sizeof method), AWB_OK);
        ASSERT_EQ(method, 2);
    }

    // Frames of a two-exposure statistic: the long exposure of `le`, the short one of `se` (its
    // white four times darker); the last frame's gains after checking that the last ones agree.
    Hdr run(const Scene& le, Scene se) {
        se.white_g = le.white_g * 100 / kRatio;
        const auto lv = le.render(loop_.sensor());
        const auto sv = se.render(loop_.sensor());
        const awb_box_set boxes = awb_tuning::neutral_boxes();
        std::vector<awb_aao::MultiBlock> blocks;
        for (size_t i = 0; i < lv.size(); ++i) {
            // The ISP's light-source code of the long exposure; the short one is left to the library.
            const uint32_t code = static_cast<uint32_t>(awb_classify_rgb_box(
                static_cast<int32_t>(lv[i][0]), static_cast<int32_t>(lv[i][1]), static_cast<int32_t>(lv[i][2]), &boxes,
                awb_tuning::kNeutralRotA, awb_tuning::kNeutralRotB));
            blocks.push_back({{lv[i][0], lv[i][1], lv[i][2]}, 16, code, {sv[i][0], sv[i][1], sv[i][2]}, 16, 15});
        }
        const std::vector<uint8_t> aao = hls_of(awb_aao::pack_v7_0_multi(blocks));
        std::vector<uint8_t> map(static_cast<size_t>(2 * kGridX * kGridY), 0);
        std::fill(map.begin() + kGridX * kGridY, map.end(), 200);
        std::vector<Hdr> seen;
        for (int32_t k = 0; k < kFramesPerScene; ++k, ++magic_) {
            send_sa_map(loop_, magic_, map);
            // The v7_0 host hands the ISP's buffers over in place: the AAO statistic and the AAHO
            // histograms (none lit here).
            awb_hls_buf_t hls = {};
            hls.aao = aao.data();
            hls.aao_size = static_cast<int32_t>(aao.size());
            hls.aaho = aaho_.data();
            hls.aaho_size = static_cast<int32_t>(aaho_.size());
            hls.adaptor_words[0] = kRatio;
            hls.adaptor_words[1] = 1;
            EXPECT_EQ(loop_.ctrl(AWB_ALGO_CTRL_SET_HLS_BUF, &hls, sizeof hls, nullptr, 0), AWB_OK);
            awb_input_t in = {};
            in.dynamic_cycle_enable = 1;
            in.dynamic_cycle = 1;
            in.magic = magic_;
            in.lv = 100;
            in.hdr_ratio = kRatio;
            in.hdr_mode = 1;
            in.mid_tone_gain = 1024;
            EXPECT_EQ(loop_.lib().main(0, &in, out_.get()), AWB_OK);
            Hdr h;
            h.record.resize(kRecordWords);
            std::memcpy(h.record.data(), out_->private_info, sizeof(out_->private_info));
            h.le = {h.record[kLeGain], h.record[kLeGain + 1], h.record[kLeGain + 2]};
            h.se = {h.record[kSeGain], h.record[kSeGain + 1], h.record[kSeGain + 2]};
            EXPECT_EQ(h.le.r, out_->pv_awb_gain.r) << "the record's LE gain is the output gain";
            EXPECT_EQ(h.le.b, out_->pv_awb_gain.b);
            seen.push_back(h);
        }
        for (size_t k = seen.size() - kSettledFrames; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k].record, seen.back().record) << "frame " << k;
        }
        return seen.back();
    }

    SceneLoop& loop() { return loop_; }

private:
    awb_db_test::InstallRoot root_;
    SceneLoop loop_;
    std::unique_ptr<awb_output_t> out_ = std::make_unique<awb_output_t>();
    std::vector<uint8_t> aaho_ = std::vector<uint8_t>(kAahoBytes, 0);
    int32_t magic_ = 1;
};

double ratio(int32_t a, int32_t b) { return static_cast<double>(a) / b; }

// The same daylight scene in both exposures: the SE gains are the LE gains within the loop's
// tolerance, every frame prints the SE output, and control 76 remaps the record's node range into
// the short exposure's units.
TEST(AwbHdrLoop, DaylightSeGainsAgreeWithTheLeGains) {
    HdrLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    HostLog::lines().clear();
    const Scene day = grey_world(daylight_6500k());
    const Hdr h = loop.run(day, day);
    const double tol = tolerance(daylight_6500k());
    EXPECT_LE(imbalance(loop.loop(), daylight_6500k(), grey(0.4), h.le), tol) << h.le.r << " " << h.le.b;
    EXPECT_LE(imbalance(loop.loop(), daylight_6500k(), grey(0.4), h.se), tol) << h.se.r << " " << h.se.b;
    EXPECT_NEAR(ratio(h.se.r, h.se.g), ratio(h.le.r, h.le.g), 2 * tol * ratio(h.le.r, h.le.g));
    EXPECT_NEAR(ratio(h.se.b, h.se.g), ratio(h.le.b, h.le.g), 2 * tol * ratio(h.le.b, h.le.g));
    EXPECT_EQ(h.record[0], 1) << "the SE path ran";
    EXPECT_FALSE(HostLog::with("[0] HDR SE Output").empty());
    EXPECT_FALSE(HostLog::with("[0] HDR SE Conf1 ").empty());
    EXPECT_TRUE(HostLog::with("[0][hdr_wb_get_child_blk_stat_combine] SE buffer").empty());

    // The host's record with the HDR ratio and a 14-bit statistic, and its own node range.
    std::vector<int32_t> in(104, 0);
    std::copy(h.record.begin(), h.record.end(), in.begin());
    in[kRangeLo] = 800;
    in[kRangeLo + 1] = 2400;
    in[100] = kRatio;
    in[101] = 14;
    int32_t debug[4] = {};
    int32_t* debug_at = debug;
    std::memcpy(&in[102], &debug_at, sizeof debug_at);
    std::vector<int32_t> out(kRecordWords, 0);
    ASSERT_EQ(loop.loop().ctrl(AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT, in.data(), 416, out.data(), 400), AWB_OK);
    EXPECT_EQ(out[kRangeLo], 800 * 4 * 100 / kRatio);
    EXPECT_EQ(out[kRangeLo + 1], 2400 * 4 * 100 / kRatio);
    for (int32_t c = 0; c < 3; ++c) {
        const int32_t d = h.record[kSeGain + c] - h.record[kLeGain + c];
        EXPECT_EQ(out[kSlopes + c] > 0, d > 0) << c;
        EXPECT_EQ(out[kSlopes + c] < 0, d < 0) << c;
        EXPECT_EQ(out[kLeGain + c], h.record[kLeGain + c]);
        EXPECT_EQ(out[kSeGain + c], h.record[kSeGain + c]);
    }
    EXPECT_EQ(debug[2], 101);
}

// Highlights lit at 5,000 K (what the short exposure sees) over shadows at 7,500 K (what the long
// exposure sees): the SE gain moves from the LE gain toward the highlights' neutral gain.
TEST(AwbHdrLoop, SeGainFollowsTheHighlights) {
    HdrLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    const Spectrum shadow = black_body(7500.0);
    const Spectrum highlight = black_body(5000.0);
    const Hdr h = loop.run(grey_world(shadow), grey_world(highlight));
    const SceneLoop& l = loop.loop();
    EXPECT_LE(imbalance(l, shadow, grey(0.4), h.le), tolerance(shadow)) << h.le.r << " " << h.le.b;
    EXPECT_LT(imbalance(l, highlight, grey(0.4), h.se), imbalance(l, highlight, grey(0.4), h.le))
        << "SE " << h.se.r << " " << h.se.b << " LE " << h.le.r << " " << h.le.b;
    // The short exposure's blocks hold a sixteenth of the long one's levels (4x less light, and
    // the statistic's HDR scaling): their rounding doubles the loop's tolerance.
    EXPECT_LE(imbalance(l, highlight, grey(0.4), h.se), 2 * tolerance(highlight)) << h.se.r << " " << h.se.b;
}

// The SE buffers freed and kept from coming back (the HDR white-balance debug switch): the SE
// path, still asked for, skips its estimate with one line a frame and follows the LE gains.
TEST(AwbHdrLoop, SePathWithoutItsBufferSkips) {
    HdrLoop loop;
    ASSERT_NO_FATAL_FAILURE(loop.start());
    ASSERT_EQ(loop.loop().ctrl(AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    ASSERT_EQ(loop.loop().ctrl(AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    setenv("vendor.awb.debug.hdrwb.disable", "1", 1);
    setenv("vendor.debug.awb.perframe.prop_check", "1", 1);
    HostLog::lines().clear();
    const Scene day = grey_world(daylight_6500k());
    const Hdr h = loop.run(day, day);
    unsetenv("vendor.awb.debug.hdrwb.disable");
    unsetenv("vendor.debug.awb.perframe.prop_check");
    EXPECT_EQ(HostLog::with("[0][hdr_wb_get_child_blk_stat_combine] SE buffer(0x0) size(0)").size(),
              static_cast<size_t>(kFramesPerScene));
    EXPECT_TRUE(HostLog::with("[0] HDR SE Conf1 ").empty());
    EXPECT_EQ(h.record[0], 1);
    EXPECT_EQ(h.se.r, h.le.r);
    EXPECT_EQ(h.se.g, h.le.g);
    EXPECT_EQ(h.se.b, h.le.b);
}

}  // namespace
