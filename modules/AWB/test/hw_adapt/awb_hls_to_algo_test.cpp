// HLS to the algorithm statistic (hw_adapt_hls_to_algo): which blocks take the sum path, the rounding and
// masking of the channels, the info word, pre-gains and calibration, the SE image, the log.
#include <algorithm>
#include <string>

#include "toolbox/awb_toolbox.h"
#include "awb_hw_adapt_fixture.h"

using namespace awb_hw_test;
using Lines = std::vector<std::string>;

namespace {

struct OutBlock {
    uint16_t r, g, b, info;
};

// Box 3 holds every point, so a classified block gets code 3.
constexpr int32_t kAllBox = 3;

struct Conversion {
    Adaptor a{6, 0};
    Grid grid;
    std::vector<uint8_t> hls = std::vector<uint8_t>(kHlsMultiSize, 0);
    std::vector<OutBlock> le, se;
    awb_hls_request req = {};

    explicit Conversion(Grid g) : grid(g) {
        awb_stat_layout layout = make_layout(g);
        layout.word[kLayoutXUpper + kAllBox] = 100000;
        layout.word[kLayoutXLower + kAllBox] = -100000;
        layout.word[kLayoutYUpper + kAllBox] = 100000;
        layout.word[kLayoutYLower + kAllBox] = -100000;
        a.layout(layout);
        le.assign(g.x * g.y, {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE});
        se = le;
        req.log_gate = 1;
        req.result_flags = 1;
        req.hls = hls.data();
        req.size[0] = req.size[1] = kHlsMultiSize;
    }
    awb_stat_config& config() { return a.ctx->config; }
    void block(int32_t i, uint32_t avg, uint32_t sum, uint32_t count, uint32_t code, uint32_t n, int32_t image = 0) {
        for (int32_t ch = 0; ch < 3; ++ch) {
            set_plane(&hls, image, ch, i, avg);
            set_plane(&hls, image, 3 + ch, i, sum);
            set_plane(&hls, image, 6 + ch, i, count);
        }
        set_plane(&hls, image, kHlsCodePlane, i, code);
        set_plane(&hls, image, kHlsCoveragePlane, i, n);
    }
    int32_t run(int32_t flags = 8) {
        awb_algo_stat_desc desc = {flags, le.data(), nullptr, se.data(), 0};
        HostLog::lines().clear();
        LoggerCapture::lines().clear();
        return hw_adapt_hls_to_algo(a.ctx.get(), req, desc);
    }
};

// The count threshold decides the sum path: off unless word 1 is set, -1 for a negative word 2,
// else word 2 / 256 of the block's pixels, passed when below the coverage count. The sum path
// divides per channel (0 for a zero count) and classifies; the plain path keeps plane 0..2 and
// the block's code.
TEST(HlsToAlgo, CountThresholdChoosesTheSumPath) {
    struct Case {
        int32_t enable, threshold;
        uint32_t n;
        bool sum_path;
    } cases[] = {
        {0, -1, 500, false}, {1, -1, 0, true}, {1, 128, 128, false}, {1, 128, 129, true}, {1, 0, 0, false},
    };
    for (const Case& c : cases) {
        Conversion t({1, 1, 1, 16, 16, 20});
        t.config().count_threshold_enable = c.enable;
        t.config().count_threshold = c.threshold;
        t.block(0, 77, 0, 0, 9, c.n);
        for (int32_t ch = 0; ch < 3; ++ch) set_plane(&t.hls, 0, 3 + ch, 0, 1000 * (ch + 1));
        set_plane(&t.hls, 0, 6, 0, 10);
        set_plane(&t.hls, 0, 7, 0, 0);
        set_plane(&t.hls, 0, 8, 0, 30);
        ASSERT_EQ(t.run(), 0);
        const OutBlock& o = t.le[0];
        if (c.sum_path) {
            EXPECT_EQ(o.r, 100) << c.threshold << " " << c.n;
            EXPECT_EQ(o.g, 0);
            EXPECT_EQ(o.b, 100);
            EXPECT_EQ(o.info, kAllBox);
        } else {
            EXPECT_EQ(o.r, 77) << c.threshold << " " << c.n;
            EXPECT_EQ(o.info, 9);
        }
    }
}

// Plain-path channels: in high-bit mode rounded down by 6 bits and clamped to 4095; otherwise
// masked to 12 bits. The info word's level is min(15, n >> (k + 1)).
TEST(HlsToAlgo, ChannelsAndInfoWord) {
    struct Case {
        int32_t high_bit;
        uint32_t v;
        uint16_t want;
        uint32_t n;
        int32_t k;
        uint16_t level;
    } cases[] = {
        {1, 262143, 4095, 1000, 5, 15}, {1, 6400, 100, 100, 2, 12}, {1, 31, 0, 0, 0, 0},
        {0, 262143, 4095, 7, 0, 3},     {0, 5000, 904, 16, 31, 0},  {0, 4095, 4095, 65535, 1, 15},
    };
    for (const Case& c : cases) {
        Conversion t({1, 1, 1, 16, 16, c.k});
        t.req.high_bit = c.high_bit;
        t.block(0, c.v, 0, 1, 5, c.n);
        ASSERT_EQ(t.run(), 0);
        EXPECT_EQ(t.le[0].r, c.want) << c.v;
        EXPECT_EQ(t.le[0].info, 5 | c.level << 4) << c.n << " " << c.k;
    }
}

// Pre-gains scale the sums for this conversion only: the HLS buffer may be the host's and be
// converted again, which must give the same statistic.
TEST(HlsToAlgo, PregainOnSumsAppliesOnce) {
    Conversion t({1, 1, 1, 16, 16, 0});
    t.config().count_threshold_enable = 1;
    t.config().count_threshold = -1;
    t.config().apply_pregain = 0x101;  // the low byte counts
    t.config().pregain[0] = 1024;
    t.config().pregain[2] = 256;
    t.block(0, 0, 1000, 1, 0, 0);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(t.run(), 0);
        EXPECT_EQ(t.le[0].r, 2000) << pass;
        EXPECT_EQ(t.le[0].g, 1000) << pass;
        EXPECT_EQ(t.le[0].b, 500) << pass;
        EXPECT_EQ(plane(t.hls, 0, 3, 0), 1000u);
    }
}

// Calibration scales the blocks whose code is in a set's mask by gain / pre-gain (Q24); a zero
// pre-gain gives unity, logged. The multi-calibration variant (no hardware light source)
// classifies again after the scaling.
TEST(HlsToAlgo, CalibrationGains) {
    for (int32_t hw_3ill : {1, 0}) {
        SCOPED_TRACE(hw_3ill);
        Conversion t({1, 1, 1, 16, 16, 0});
        awb_stat_config& cfg = t.config();
        cfg.count_threshold_enable = 1;
        cfg.count_threshold = -1;
        cfg.hw_3ill = hw_3ill;
        cfg.num_3ill = 2;
        cfg.mask_a = 1 << (16 + kAllBox);
        cfg.cal_gain_a[0] = 1024;
        cfg.cal_gain_a[2] = 300;
        cfg.pregain[2] = 0;
        t.req.sw_3ill = 1;
        t.req.calibration = 1;
        t.block(0, 0, 1000, 10, 0, 0);
        ASSERT_EQ(t.run(), 0);
        EXPECT_EQ(t.le[0].r, 200);
        EXPECT_EQ(t.le[0].g, 100);
        EXPECT_EQ(t.le[0].b, 100);
        EXPECT_EQ(t.le[0].info & 0xF, kAllBox);
        EXPECT_EQ(LoggerCapture::lines(), Lines{"[0][do_pars_hls_to_algo] Err: pre-gain 2 is 0, calibration gain 1x\n"});
        EXPECT_EQ(HostLog::with("[hls_to_alg_").at(0).rfind(hw_3ill ? "[hls_to_alg_single_cali]" : "[hls_to_alg_multi_cali]", 0),
                  0u);
    }
}

// vgamma lifts a block above the knee along the line to (CT, 4095), all channels alike, and
// classifies it again; blocks beyond the limit keep their values and code. A knee below 0 from
// the host must not reach a division by a black block.
TEST(HlsToAlgo, VgammaKneeStretch) {
    struct Case {
        int32_t tp, ct;
        uint32_t avg[3];
        uint16_t want[3];
        uint16_t code;
    } cases[] = {
        {1000, 8000, {2000, 1000, 500}, {1442, 721, 360}, kAllBox},
        {1000, 8000, {16000, 100, 100}, {16000 & 4095, 100, 100}, 9},
        {1000, 8000, {900, 100, 100}, {900, 100, 100}, 9},
        {-5, -1, {0, 0, 0}, {0, 0, 0}, 9},
    };
    for (const Case& c : cases) {
        Conversion t({1, 1, 1, 16, 16, 0});
        t.config().vgamma_enable = 1;
        t.hls[kHlsHdrMode] = 1;
        const uint16_t ratio = 400;  // largest value 16383, limit 16383 - 16383 / 32
        std::memcpy(&t.hls[kHlsHdrRatio], &ratio, 2);
        t.req.vgamma_tp = c.tp;
        t.req.vgamma_ct = c.ct;
        t.block(0, 0, 0, 1, 9, 0);
        for (int32_t ch = 0; ch < 3; ++ch) set_plane(&t.hls, 0, ch, 0, c.avg[ch]);
        ASSERT_EQ(t.run(), 0);
        EXPECT_EQ(t.le[0].r, c.want[0]) << c.avg[0];
        EXPECT_EQ(t.le[0].g, c.want[1]) << c.avg[0];
        EXPECT_EQ(t.le[0].b, c.want[2]) << c.avg[0];
        EXPECT_EQ(t.le[0].info, c.code) << c.avg[0];
    }
}

// Multi exposure: the SE image is divided by the HDR ratio when the header says so and goes to
// the SE output with its own info word; the LE image takes the plain path.
TEST(HlsToAlgo, MultiExposureShortImage) {
    Conversion t({2, 1, 2, 16, 16, 0});
    t.req.result_flags = 2;
    t.hls[kHlsHdrFlag] = 1;
    const uint16_t ratio = 400;
    std::memcpy(&t.hls[kHlsHdrRatio], &ratio, 2);
    t.block(0, 300, 0, 1, 2, 6);
    t.block(1, 4000, 0, 1, 4, 8, 1);
    t.block(0, 4000, 0, 1, 6, 10, 1);
    ASSERT_EQ(t.run(), 0);
    EXPECT_EQ(t.le[0].r, 300);
    EXPECT_EQ(t.le[0].info, 2 | 3 << 4);
    EXPECT_EQ(t.se[0].r, 1000);
    EXPECT_EQ(t.se[0].info, 6 | 5 << 4);
    EXPECT_EQ(t.se[1].b, 1000);
    EXPECT_EQ(t.se[1].info, 4 | 4 << 4);
}

// Refused conversions write nothing.
TEST(HlsToAlgo, RefusedConversions) {
    struct Case {
        const char* what;
        int32_t flags;
        int32_t result_flags;
        bool hls;
        std::string line;
    } cases[] = {
        {"no conversion bit", 1, 1, true, "[hls_to_alg_single_cali] Error, invalid parsing request 1\n"},
        {"no HLS result", 8, 0, true, "[hls_to_alg_single_cali] Error, invalid hls result buffer 0\n"},
        {"no HLS buffer", 8, 1, false, "[hls_to_alg_single_cali] Error, invalid hls buffer (nil) size 1212424 need 540680\n"},
    };
    for (const Case& c : cases) {
        Conversion t({1, 1, 1, 16, 16, 0});
        t.req.result_flags = c.result_flags;
        if (!c.hls) t.req.hls = nullptr;
        t.block(0, 5, 0, 1, 0, 0);
        ASSERT_EQ(t.run(c.flags), 0);
        EXPECT_EQ(LoggerCapture::lines(), Lines{c.line}) << c.what;
        EXPECT_EQ(t.le[0].r, 0xEEEE) << c.what;
    }
}

// The closing log shows the first block of every (Y / 3 - 1)-th row, at least every row, so that
// small grids end too.
TEST(HlsToAlgo, ClosingLogRows) {
    struct Case {
        int32_t y;
        std::vector<int32_t> rows;
    } cases[] = {{30, {0, 9, 18, 27}}, {3, {0, 1, 2}}, {5, {0, 1, 2, 3, 4}}, {1, {0}}, {9, {0, 2, 4, 6, 8}}};
    for (const Case& c : cases) {
        Conversion t({2, c.y, 2 * c.y, 16, 16, 0});
        for (int32_t i = 0; i < 2 * c.y; ++i) t.block(i, i, 0, 1, 1, 0);
        ASSERT_EQ(t.run(), 0);
        Lines want = {"[do_pars_hls_to_algo][sw_3ill:0][hw_3ill:0][num_3ill:0][hls_result:0] r_avg, g_avg, b_avg, "
                      "lightsrc:\n"};
        for (int32_t row : c.rows) {
            const int32_t i = 2 * row;
            want.push_back("[do_pars_hls_to_algo] le[" + std::to_string(i) + "]:" + std::to_string(i) + " " +
                           std::to_string(i) + " " + std::to_string(i) + " 1\n");
        }
        EXPECT_EQ(HostLog::with("[do_pars_hls_to_algo]"), want) << c.y;
    }
}

}  // namespace

namespace {

// The layout of the comparisons of runs and planes: rotation (200, -60) and eight 150 x 150 boxes
// at random places.
template <class Next>
awb_stat_layout random_box_layout(const Grid& g, Next& next) {
    awb_stat_layout layout = make_layout(g);
    layout.word[kLayoutRotA] = 200;
    layout.word[kLayoutRotB] = -60;
    for (int32_t b = 0; b < 8; ++b) {
        const int32_t x = static_cast<int32_t>(next() % 800) - 400;
        const int32_t y = static_cast<int32_t>(next() % 800) - 400;
        layout.word[kLayoutXLower + b] = x;
        layout.word[kLayoutXUpper + b] = x + 150;
        layout.word[kLayoutYLower + b] = y;
        layout.word[kLayoutYUpper + b] = y + 150;
    }
    return layout;
}

// Their configuration: pre-gains on the sums, both calibration sets and masks; calibration 0
// none, 1 single (hardware light sources), 2 multi.
awb_stat_config comparison_config(int32_t vgamma, bool threshold, int32_t calibration) {
    awb_stat_config cfg = {};
    cfg.vgamma_enable = vgamma;
    cfg.count_threshold_enable = threshold ? 1 : 0;
    cfg.count_threshold = 40;
    cfg.num_3ill = calibration != 0 ? 2 : 0;
    cfg.hw_3ill = calibration == 1 ? 1 : 0;
    cfg.apply_pregain = 1;
    for (int32_t ch = 0; ch < 3; ++ch) {
        cfg.pregain[ch] = 400 + 100 * ch;
        cfg.cal_gain_a[ch] = 600 - 50 * ch;
        cfg.cal_gain_b[ch] = 500 + 30 * ch;
    }
    cfg.mask_a = 0x00F00000;
    cfg.mask_b = 0x00000F0F;
    return cfg;
}

}  // namespace

// The per-frame path with the HLS planes unread (the conversion fed by the parser's runs, the planes left
// unwritten) gives every output word, result word and log line of the conversion through the
// planes: on every platform and exposure, the hardware, plain, full and multi-calibration passes,
// a row of more than one run, over frames of random statistics on one adaptor.
TEST(HlsToAlgo, UnreadPlanesConvertTheSame) {
    struct Case {
        int32_t platform;
        int32_t multi;
        int32_t hdr_mode;
        int32_t ratio;
        bool threshold;
        int32_t vgamma;
        int32_t calibration;  // 0 none, 1 single calibration, 2 multi calibration
        int32_t high_bit;
    };
    const Case cases[] = {
        {1, 0, 0, 100, false, 0, 0, 0}, {2, 0, 0, 100, true, 0, 1, 0},  {3, 0, 0, 100, true, 0, 0, 0},
        {4, 0, 1, 400, true, 1, 2, 0},  {5, 0, 0, 100, false, 0, 0, 0}, {5, 0, 0, 100, true, 0, 0, 1},
        {5, 0, 1, 800, true, 1, 1, 1},  {5, 0, 0, 100, true, 0, 2, 0},  {6, 1, 1, 400, true, 0, 0, 0},
        {6, 1, 1, 0, false, 0, 0, 0},   {6, 0, 1, 200, false, 1, 0, 1}, {7, 0, 0, 100, true, 0, 1, 0},
        {7, 1, 1, 1600, true, 1, 2, 1},
    };
    const Grid g = {70, 5, 350, 8, 8, 1};
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (const Case& c : cases) {
        struct Side {
            Adaptor a;
            std::vector<OutBlock> le, se;
            awb_parse_result result;
            std::vector<awb_test::LevelLine> log;
            Lines err;
        };
        Side sides[2] = {{Adaptor(c.platform, 3), {}, {}, {}, {}, {}}, {Adaptor(c.platform, 3), {}, {}, {}, {}, {}}};
        const awb_stat_layout layout = random_box_layout(g, next);
        const awb_stat_config cfg = comparison_config(c.vgamma, c.threshold, c.calibration);
        for (int32_t s = 0; s < 2; ++s) {
            sides[s].a.layout(layout);
            ASSERT_EQ(hw_adapt_set_stat_config(sides[s].a.ctx.get(), cfg), 0);
            const int32_t unread = s;
            ASSERT_EQ(hw_adapt_set_hls_image_unread(sides[s].a.ctx.get(), unread), 0);
        }
        const int32_t pitch = 1024;
        std::vector<uint8_t> aao(static_cast<size_t>(pitch) * g.y + 32 * g.n);
        for (int32_t frame = 0; frame < 3; ++frame) {
            for (uint8_t& byte : aao) byte = static_cast<uint8_t>(next() >> 24);
            for (Side& side : sides) {
                struct {
                    awb_aao_request aao;
                    awb_hls_request hls;
                } req = {{1, c.multi, aao.data(), pitch, static_cast<int32_t>(aao.size()), c.ratio, c.hdr_mode}, {}};
                req.hls.log_gate = 1;
                req.hls.sw_3ill = c.calibration != 0 ? 1 : 0;
                req.hls.calibration = c.calibration != 0 ? 1 : 0;
                req.hls.high_bit = c.high_bit;
                req.hls.vgamma_tp = 1000;
                req.hls.vgamma_ct = 3000;
                side.le.assign(g.n, {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE});
                side.se = side.le;
                awb_algo_stat_desc desc = {0, side.le.data(), nullptr, side.se.data(), 0};
                HostLog::lines().clear();
                LoggerCapture::lines().clear();
                ASSERT_EQ(hw_adapt_host_to_algo(side.a.ctx.get(), req.aao, req.hls, desc),
                          0);
                side.result = side.a.result();
                // All but the buffer's address, which differs between the two adaptors.
                side.log.clear();
                for (const awb_test::LevelLine& line : HostLog::lines()) {
                    if (line.text.find("Local_buf:") == std::string::npos) side.log.push_back(line);
                }
                side.err = LoggerCapture::lines();
            }
            const std::string at = "platform " + std::to_string(c.platform) + " multi " + std::to_string(c.multi) +
                                   " calibration " + std::to_string(c.calibration) + " frame " + std::to_string(frame);
            ASSERT_EQ(std::memcmp(sides[0].le.data(), sides[1].le.data(), 8 * sides[0].le.size()), 0) << at;
            ASSERT_EQ(std::memcmp(sides[0].se.data(), sides[1].se.data(), 8 * sides[0].se.size()), 0) << at;
            EXPECT_EQ(std::memcmp(&sides[0].result, &sides[1].result, sizeof(awb_parse_result)), 0) << at;
            EXPECT_EQ(sides[0].log, sides[1].log) << at;
            EXPECT_EQ(sides[0].err, sides[1].err) << at;
            // Something was converted: not every block kept its fill.
            EXPECT_NE(sides[0].le[0].info, 0xEEEE) << at;
            // The unread side left its planes as they were (zero since the buffer was made).
            const uint8_t* planes = static_cast<const uint8_t*>(sides[1].a.ctx->local_buf);
            ASSERT_NE(planes, nullptr);
            EXPECT_EQ(planes[kHlsPlaneOffset[kHlsCodePlane] + 1] | planes[kHlsPlaneOffset[0] + 4 * 69], 0) << at;
        }
    }
}

// The sum path's classification against the rule block by block (each channel sum / count, 0 for
// a zero count, the XY point of the three quotients and the first box that holds it): random
// images of several grid sizes up to the largest, with and without pre-gains, sums across the
// whole 32-bit range and counts across 0..65535, so that quotients fall on both sides of 4095
// and of every log-table index; boxes of random size and rotations of both signs (one beyond the
// box tables' reach), with box edges placed on the points of some blocks (lower bounds inside,
// upper bounds outside).
TEST(HlsToAlgo, SumPathClassifiesAsTheBlockRule) {
    const Grid grids[] = {{1, 1, 1, 4, 4, 0}, {7, 3, 21, 16, 16, 2}, {120, 90, 10800, 16, 16, 3},
                          {128, 128, 16384, 8, 8, 1}};
    uint32_t seed = 2024;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed ^ (seed >> 15);
    };
    for (const Grid& g : grids) {
        for (int32_t pregain = 0; pregain < 2; ++pregain) {
            Conversion c(g);
            awb_stat_layout layout = make_layout(g);
            // The last one wraps its products: the search goes box by box.
            const int32_t rot[][2] = {{256, 0}, {200, -60}, {-181, 181}, {0, -256}, {1 << 20, 3}};
            const int32_t rot_a = rot[(g.n + pregain) % 5][0];
            const int32_t rot_b = rot[(g.n + pregain) % 5][1];
            layout.word[kLayoutRotA] = rot_a;
            layout.word[kLayoutRotB] = rot_b;
            c.config().count_threshold_enable = 1;
            c.config().count_threshold = 64;  // passed above a quarter of the block's pixels
            c.config().apply_pregain = pregain;
            for (int32_t ch = 0; ch < 3; ++ch) c.config().pregain[ch] = 300 + 250 * ch;
            std::vector<uint32_t> sums(3 * g.n);
            std::vector<uint32_t> counts(3 * g.n);
            std::vector<uint32_t> avgs(3 * g.n);
            for (int32_t i = 0; i < g.n; ++i) {
                for (int32_t ch = 0; ch < 3; ++ch) {
                    const uint32_t kind = next() % 8;
                    // Zero, small and large counts; quotients below, at and above 4095.
                    const uint32_t count = kind == 0 ? 0 : kind == 1 ? 1 + next() % 4 : kind == 2 ? 65535 : next() % 65536;
                    const uint32_t level = next() % 4600;
                    uint32_t sum = next();
                    if (kind >= 3) sum = level * count + (count == 0 ? 0 : next() % count);
                    if (kind == 4) sum = 4095 * count + (next() % 2) * count;
                    sums[3 * i + ch] = sum;
                    counts[3 * i + ch] = count;
                    avgs[3 * i + ch] = next();
                }
                const uint32_t code = next() % 16;
                const uint32_t n = next() % (2 * g.block_w * g.block_h / 4);
                for (int32_t ch = 0; ch < 3; ++ch) {
                    set_plane(&c.hls, 0, ch, i, avgs[3 * i + ch]);
                    set_plane(&c.hls, 0, 3 + ch, i, sums[3 * i + ch]);
                    set_plane(&c.hls, 0, 6 + ch, i, counts[3 * i + ch]);
                }
                set_plane(&c.hls, 0, kHlsCodePlane, i, code);
                set_plane(&c.hls, 0, kHlsCoveragePlane, i, n);
            }
            // The rule's channel values of block i.
            const auto quotients = [&](int32_t i, int32_t q[3]) {
                for (int32_t ch = 0; ch < 3; ++ch) {
                    uint64_t sum = sums[3 * i + ch];
                    if (pregain != 0) sum = std::min<uint64_t>((sum * c.config().pregain[ch] + 256) >> 9, UINT32_MAX);
                    const uint32_t count = counts[3 * i + ch];
                    const uint64_t v = count == 0 ? 0 : sum / count;
                    q[ch] = static_cast<int32_t>(std::min<uint64_t>(v, INT32_MAX));
                }
            };
            for (int32_t b = 0; b < 8; ++b) {
                int32_t x = static_cast<int32_t>(next() % 1200) - 600;
                int32_t y = static_cast<int32_t>(next() % 1200) - 600;
                // Half the boxes with an edge on a block's point.
                if (b % 2 == 0) {
                    int32_t q[3];
                    quotients(static_cast<int32_t>(next() % g.n), q);
                    awb_rgb_to_xy_raw(&x, &y, q[0], q[1], q[2], rot_a, rot_b);
                    if (b % 4 == 2) {
                        x -= 150;
                        y -= 150;
                    }
                }
                layout.word[kLayoutXLower + b] = x;
                layout.word[kLayoutXUpper + b] = x + 150 + static_cast<int32_t>(next() % 400);
                layout.word[kLayoutYLower + b] = y;
                layout.word[kLayoutYUpper + b] = y + 150 + static_cast<int32_t>(next() % 400);
            }
            c.a.layout(layout);
            awb_box_set boxes = {};
            for (int32_t b = 0; b < 8; ++b) {
                boxes.box[b] = {layout.word[kLayoutXUpper + b], layout.word[kLayoutXLower + b],
                                layout.word[kLayoutYUpper + b], layout.word[kLayoutYLower + b]};
            }
            ASSERT_EQ(c.run(), 0);
            const int64_t threshold = (64 * g.block_w * g.block_h) >> 8;
            int32_t classified = 0;
            for (int32_t i = 0; i < g.n; ++i) {
                const uint32_t s = plane(c.hls, 0, kHlsCodePlane, i);
                const uint32_t n = plane(c.hls, 0, kHlsCoveragePlane, i);
                OutBlock want;
                uint32_t code = s;
                const bool passed = threshold < n;
                if (passed && (s < 12 || s > 14)) {
                    int32_t q[3];
                    quotients(i, q);
                    code = static_cast<uint32_t>(awb_classify_rgb_box(q[0], q[1], q[2], &boxes, rot_a, rot_b));
                    want = {static_cast<uint16_t>(std::min(q[0], 4095)), static_cast<uint16_t>(std::min(q[1], 4095)),
                            static_cast<uint16_t>(std::min(q[2], 4095)), 0};
                    ++classified;
                } else {
                    const uint32_t mask = passed ? UINT32_MAX : 4095;
                    want = {static_cast<uint16_t>(std::min(avgs[3 * i] & mask, 4095u)),
                            static_cast<uint16_t>(std::min(avgs[3 * i + 1] & mask, 4095u)),
                            static_cast<uint16_t>(std::min(avgs[3 * i + 2] & mask, 4095u)), 0};
                }
                want.info = static_cast<uint16_t>(code | std::min<uint32_t>(15, n >> (g.k + 1)) << 4);
                const OutBlock& got = c.le[i];
                ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.info == want.info)
                    << "grid " << g.x << "x" << g.y << " pregain " << pregain << " block " << i << ": " << got.r << " "
                    << got.g << " " << got.b << " " << got.info << " want " << want.r << " " << want.g << " " << want.b
                    << " " << want.info;
            }
            EXPECT_GE(classified, g.n / 4) << g.x << "x" << g.y;
        }
    }
}

// A deferred parse keeps the AAO bytes the walk reads and leaves the planes as they were; its
// conversion from the runs gives every output word, result word and log line that the parse
// into the planes and their conversion give, and the walk into the planes writes the buffer byte
// for byte as the parse did. The host's AAO is
// overwritten after each parse (the host may reuse it). A store too small for the bytes walks at
// once; a grid changed between parse and conversion converts from the planes the walk then writes.
TEST(HlsToAlgo, DeferredWalkConvertsAsThePlanes) {
    struct Case {
        int32_t platform;
        int32_t multi;
        int32_t hdr_mode;
        int32_t ratio;
        int32_t calibration;  // 0 none, 2 multi calibration
        int32_t store;        // 0 big enough, 1 too small, 2 the grid changes before the conversion
    };
    const Case cases[] = {{5, 0, 0, 100, 0, 0}, {6, 0, 0, 100, 0, 0}, {6, 1, 1, 400, 0, 0}, {7, 1, 1, 1600, 2, 0},
                          {2, 0, 0, 100, 0, 0}, {4, 0, 1, 400, 2, 0}, {3, 0, 0, 100, 0, 0}, {5, 0, 0, 100, 0, 1},
                          {6, 0, 0, 100, 0, 2}};
    const Grid g = {70, 5, 350, 8, 8, 1};
    uint32_t seed = 4242;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (const Case& c : cases) {
        struct Side {
            Adaptor a;
            std::vector<uint8_t> hls = std::vector<uint8_t>(kHlsMultiSize, 0);
            std::vector<OutBlock> le, se;
            awb_parse_result result;
            std::vector<awb_test::LevelLine> log;
            Lines err;
        };
        Side sides[2] = {{Adaptor(c.platform, 3), {}, {}, {}, {}, {}, {}}, {Adaptor(c.platform, 3), {}, {}, {}, {}, {}, {}}};
        sides[0].hls.assign(kHlsMultiSize, 0);
        sides[1].hls.assign(kHlsMultiSize, 0);
        const awb_stat_layout layout = random_box_layout(g, next);
        const awb_stat_config cfg = comparison_config(0, true, c.calibration);
        for (Side& side : sides) {
            side.a.layout(layout);
            ASSERT_EQ(hw_adapt_set_stat_config(side.a.ctx.get(), cfg), 0);
        }
        const int32_t pitch = 1024;
        std::vector<uint8_t> aao(static_cast<size_t>(pitch) * g.y + 32 * g.n);
        std::vector<uint8_t> store(c.store == 1 ? 100 : aao.size());
        for (int32_t frame = 0; frame < 3; ++frame) {
            const std::string at = "platform " + std::to_string(c.platform) + " multi " + std::to_string(c.multi) +
                                   " store " + std::to_string(c.store) + " frame " + std::to_string(frame);
            for (uint8_t& byte : aao) byte = static_cast<uint8_t>(next() >> 24);
            const awb_aao_request aao_req = {1, c.multi, aao.data(), pitch, static_cast<int32_t>(aao.size()), c.ratio,
                                             c.hdr_mode};
            awb_hls_pending pending = {};
            for (int32_t s = 0; s < 2; ++s) {
                Side& side = sides[s];
                HostLog::lines().clear();
                LoggerCapture::lines().clear();
                const awb_hls_desc target = {c.multi != 0 ? 2 : 1, side.hls.data(), {kHlsMultiSize, kHlsMultiSize}};
                if (s == 0) {
                    awb_aao_request req = aao_req;
                    awb_hls_desc desc = target;
                    ASSERT_EQ(hw_adapt_aao_to_hls(side.a.ctx.get(), req, desc),
                              0);
                } else {
                    const awb_aao_deferred_request req = {aao_req, store.data(), static_cast<int32_t>(store.size())};
                    awb_hls_deferred_desc desc = {target, {}};
                    ASSERT_EQ(hw_adapt_aao_to_hls_deferred(side.a.ctx.get(), req, desc),
                              0);
                    pending = desc.pending;
                    EXPECT_EQ(pending.valid, c.store == 1 ? 0 : 1) << at;
                }
                side.log = HostLog::lines();
                side.err = LoggerCapture::lines();
            }
            EXPECT_EQ(sides[0].log, sides[1].log) << at;
            EXPECT_EQ(sides[0].err, sides[1].err) << at;
            // The deferred side wrote the header and no plane (unless it walked at once).
            EXPECT_EQ(std::memcmp(sides[0].hls.data(), sides[1].hls.data(), kHlsHeaderSize), 0) << at;
            if (frame == 0 && c.store != 1) {
                EXPECT_EQ(plane(sides[1].hls, 0, kHlsCodePlane, 1) | plane(sides[1].hls, 0, 0, 69), 0u) << at;
            }
            for (uint8_t& byte : aao) byte = static_cast<uint8_t>(next() >> 24);  // the host reuses its buffer
            if (c.store == 2) {
                Grid smaller = g;
                smaller.y = g.y - 1;
                awb_stat_layout changed = layout;
                changed.word[kLayoutBlocksY] = smaller.y;
                for (Side& side : sides) side.a.layout(changed);
            }
            for (int32_t s = 0; s < 2; ++s) {
                Side& side = sides[s];
                awb_hls_request req = {};
                req.log_gate = 1;
                req.result_flags = side.a.ctx->result.kind;
                req.sw_3ill = c.calibration != 0 ? 1 : 0;
                req.calibration = c.calibration != 0 ? 1 : 0;
                req.hls = side.hls.data();
                req.size[0] = req.size[1] = kHlsMultiSize;
                req.vgamma_tp = 1000;
                req.vgamma_ct = 3000;
                side.le.assign(g.n, {0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE});
                side.se = side.le;
                awb_algo_stat_desc desc = {8, side.le.data(), nullptr, side.se.data(), 0};
                HostLog::lines().clear();
                LoggerCapture::lines().clear();
                if (s == 0) {
                    ASSERT_EQ(hw_adapt_hls_to_algo(side.a.ctx.get(), req, desc),
                              0);
                } else {
                    const awb_pending_request from_runs = {req, pending};
                    ASSERT_EQ(hw_adapt_pending_to_algo(side.a.ctx.get(), from_runs, desc),
                              0);
                }
                side.result = side.a.result();
                side.log = HostLog::lines();
                side.err = LoggerCapture::lines();
            }
            ASSERT_EQ(std::memcmp(sides[0].le.data(), sides[1].le.data(), 8 * sides[0].le.size()), 0) << at;
            ASSERT_EQ(std::memcmp(sides[0].se.data(), sides[1].se.data(), 8 * sides[0].se.size()), 0) << at;
            EXPECT_EQ(std::memcmp(&sides[0].result, &sides[1].result, sizeof(awb_parse_result)), 0) << at;
            EXPECT_EQ(sides[0].log, sides[1].log) << at;
            EXPECT_EQ(sides[0].err, sides[1].err) << at;
            EXPECT_NE(sides[0].le[0].info, 0xEEEE) << at;
            // A reader of the image gets the planes the parse wrote.
            ASSERT_EQ(hw_adapt_pending_to_hls(sides[1].a.ctx.get(), pending),
                      0);
            EXPECT_TRUE(sides[0].hls == sides[1].hls) << at;
            if (c.store == 2) {
                for (Side& side : sides) side.a.layout(layout);
            }
        }
    }
}
