// The adaptor's operation set and numbered controls: argument checks with their results and
// lines, the local HLS buffer's life, and the v7 HDR white-balance records.
#include <string>

#include "awb_aao_packer.h"
#include "awb_hw_adapt_fixture.h"

using namespace awb_hw_test;
using Lines = std::vector<std::string>;

namespace {

std::string hex(const void* p) {
    char t[32];
    snprintf(t, sizeof t, "%x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)));
    return t;
}

std::string ptr(const void* p) {
    char t[32];
    snprintf(t, sizeof t, "%p", p);
    return t;
}

// Init resets the configuration to 1x gains and copies the layout into the result; a
// configuration of 68 bytes changes both copies, 69 bytes neither.
TEST(HwAdapt, StatConfigSizes) {
    Adaptor a(5);
    EXPECT_EQ(hw_adapt_init(nullptr), 2);
    EXPECT_EQ(a.ctx->config.pregain[1], 512);
    EXPECT_EQ(a.ctx->config.cal_gain_b[2], 512);
    awb_stat_config config = {};
    config.num_3ill = 3;
    config.pregain[0] = 700;
    EXPECT_EQ(hw_adapt_set_stat_config(a.ctx.get(), &config, 69), 3);
    EXPECT_EQ(a.ctx->config.num_3ill, 0);
    EXPECT_EQ(a.result().word[kResultConfig + 4 - 1], 0);
    EXPECT_EQ(hw_adapt_set_stat_config(a.ctx.get(), &config, 68), 0);
    EXPECT_EQ(a.ctx->config.num_3ill, 3);
    EXPECT_EQ(a.result().word[kResultConfig + 4 - 1], 3);
    EXPECT_EQ(a.result().word[kResultConfig + 6 - 1], 700);
    EXPECT_EQ(hw_adapt_set_stat_config(a.ctx.get(), nullptr, 4), 3);
    EXPECT_EQ(hw_adapt_set_stat_config(nullptr, &config, 4), 3);
    const awb_hw_adapt_print print = {};
    EXPECT_EQ(hw_adapt_set_print_func(a.ctx.get(), &print, 25), 3);
    EXPECT_EQ(a.ctx->platform, 5);

    a.grid({4, 3, 12, 8, 8, 1});
    EXPECT_EQ(a.result().word[kResultLayout + kLayoutBlocksX - 1], 4);
    EXPECT_EQ(hw_adapt_init(a.ctx.get()), 0);
    EXPECT_EQ(a.result().word[kResultLayout + kLayoutBlocksX - 1], 4);  // the layout survives init
    EXPECT_EQ(a.ctx->config.num_3ill, 0);
}

TEST(HwAdapt, NotifyEventZeroIsUnknown) {
    Adaptor a(5, 4);
    LoggerCapture::lines().clear();
    EXPECT_EQ(hw_adapt_notify(a.ctx.get(), 3), 0);
    EXPECT_EQ(hw_adapt_notify(a.ctx.get(), 0), 0);
    EXPECT_EQ(hw_adapt_notify(nullptr, 1), 2);
    EXPECT_EQ(LoggerCapture::lines(), Lines{"[4][hw_adapt] Err: Unknown event(0) \n"});
}

// Every control refuses a missing record and a size it cannot serve, too large or (for the
// records a control reads or writes whole) too small, with its result and line.
TEST(HwAdapt, ControlSizeChecks) {
    Adaptor a(6, 1);
    uint8_t in[512] = {};
    uint8_t out[512] = {};
    const std::string i = hex(in), o = hex(out), z = hex(nullptr);
    // The request and descriptor records hold pointers: their sizes are those of this build
    // (32, 56, 24, 40 and the two requests 88 on 64 bits).
    const int32_t A = sizeof(awb_aao_request), H = sizeof(awb_hls_request), D = sizeof(awb_hls_desc),
                  G = sizeof(awb_algo_stat_desc), R = A + H;
    const auto n = [](int32_t v) { return std::to_string(v); };
    const auto in_out = [&](int32_t type, int32_t in_size, int32_t in_limit, const std::string& out_ptr, int32_t out_size,
                            int32_t out_limit) {
        return "[1][hw_adapt] Err: ctrl(" + n(type) + ") - nullptr or size mismatch in(" + i + "):(" + n(in_size) +
               ", " + n(in_limit) + ") out(" + out_ptr + "):(" + n(out_size) + ", " + n(out_limit) + ")\n";
    };
    struct Case {
        int32_t type;
        const void* in;
        int32_t in_size;
        void* out;
        int32_t out_size;
        int32_t want;
        std::string line;
    } cases[] = {
        {0, in, 217, nullptr, 0, 6, "[1][hw_adapt] Err: ctrl(0) - nullptr or size mismatch in:(217, 216)\n"},
        {0, nullptr, 4, nullptr, 0, 6, "[1][hw_adapt] Err: ctrl(0) - nullptr or size mismatch in:(4, 216)\n"},
        {1, in, R + 1, nullptr, 0, 4,
         "[1][hw_adapt] Err: ctrl(1) - nullptr or size mismatch in:(" + n(R + 1) + ", " + n(R) + ")\n"},
        {2, in, A + 1, out, D, 4, in_out(2, A + 1, A, o, D, D)},
        {2, in, A - 1, out, D, 4, in_out(2, A - 1, A, o, D, D)},
        {2, in, A, out, D - 1, 4, in_out(2, A, A, o, D - 1, D)},
        {3, in, H - 1, out, G, 4, in_out(3, H - 1, H, o, G, G)},
        {3, in, H, nullptr, G, 4, in_out(3, H, H, z, G, G)},
        {4, in, R, out, G - 1, 4, in_out(4, R, R, o, G - 1, G)},
        {4, in, R - 1, out, G, 4, in_out(4, R - 1, R, o, G, G)},
        {5, nullptr, 0, out, 8, 5, "[1][hw_adapt] Err: ctrl(5) - nullptr or size mismatch out:(8, 4)\n"},
        {5, nullptr, 0, out, 3, 5, "[1][hw_adapt] Err: ctrl(5) - nullptr or size mismatch out:(3, 4)\n"},
        {7, nullptr, 0, out, 361, 5, "[1][hw_adapt] Err: ctrl(7) - nullptr or size mismatch out:(361, 360)\n"},
        {8, in, A + 1, nullptr, 0, 4,
         "[1][hw_adapt] Err: ctrl(8) - nullptr or size mismatch in(" + i + "):(" + n(A + 1) + ", " + n(A) + ")\n"},
        {9, in, 77, out, 400, 4, "[1][hw_adapt] Err: ctrl(9) - nullptr or size mismatch in(" + i + "):(77, 76) out(" + o + ")\n"},
        {9, in, 75, out, 400, 4, "[1][hw_adapt] Err: ctrl(9) - nullptr or size mismatch in(" + i + "):(75, 76) out(" + o + ")\n"},
        {9, in, 76, out, 399, 4, "[1][hw_adapt] Err: ctrl(9) - nullptr or size mismatch in(" + i + "):(76, 76) out(" + o + ")\n"},
        {11, in, 415, out, 400, 4,
         "[1][hw_adapt] Err: ctrl(11) - nullptr or size mismatch in(" + i + "):(415, 416) out(" + o + ")\n"},
        {11, in, 416, nullptr, 400, 4,
         "[1][hw_adapt] Err: ctrl(11) - nullptr or size mismatch in(" + i + "):(416, 416) out(" + z + ")\n"},
        {6, nullptr, 0, nullptr, 0, 0, ""},
        {12, nullptr, 0, nullptr, 0, 0, ""},
    };
    for (const Case& c : cases) {
        LoggerCapture::lines().clear();
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(hw_adapt_ctrl(a.ctx.get(), c.type, c.in, c.in_size, c.out, c.out_size), c.want) << c.type;
        EXPECT_EQ(LoggerCapture::lines(), c.line.empty() ? Lines{} : Lines{c.line}) << c.type;
        EXPECT_EQ(out[0], 0xEE) << c.type;
    }
    EXPECT_EQ(hw_adapt_ctrl(nullptr, 5, nullptr, 0, out, 4), 2);
}

// Control 4 makes the adaptor's HLS buffer on first use, reuses it, and makes a new one after
// control 10 frees it; init frees a buffer left over (the sanitizer build would report the leak).
TEST(HwAdapt, LocalBufferLife) {
    Adaptor a(5, 2);
    a.grid({2, 2, 4, 4, 4, 0});
    const std::vector<uint8_t> aao = awb_aao::pack_v7_0_single(std::vector<awb_aao::Block>(4));
    std::vector<uint8_t> le(4 * 8);
    struct {
        awb_aao_request aao;
        awb_hls_request hls;
    } req = {{1, 0, aao.data(), 0, 128, 100, 0}, {}};
    static_assert(sizeof req == sizeof(awb_aao_request) + sizeof(awb_hls_request), "the two requests, unpadded");
    awb_algo_stat_desc desc = {0, le.data(), nullptr, nullptr, 0};
    const auto run = [&] {
        HostLog::lines().clear();
        EXPECT_EQ(hw_adapt_ctrl(a.ctx.get(), HW_ADAPT_CTRL_HOST_TO_ALGO, &req, sizeof req, &desc, sizeof desc), 0);
        return HostLog::with("[2][do_pars_main]");
    };
    const Lines first = run();
    void* buf = a.ctx->local_buf;
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(first, Lines{"[2][do_pars_main] - Create Local_buf:" + ptr(buf) + " Size:1212424\n"});
    EXPECT_EQ(a.ctx->local_buf_size[1], 1212424);
    EXPECT_EQ(run(), Lines{"[2][do_pars_main] - Local_buf:" + ptr(buf) + " Size:1212424\n"});
    EXPECT_EQ(a.result().kind, 1);

    HostLog::lines().clear();
    EXPECT_EQ(hw_adapt_ctrl(a.ctx.get(), HW_ADAPT_CTRL_FREE_LOCAL_BUF, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(HostLog::with("[2][hw_adapt]"),
              (Lines{"[2][hw_adapt] ctrl(10) - Free Local_buf:" + ptr(buf) + " Size:1212424\n",
                     "[2][hw_adapt] ctrl(10) - Free Local_buf:" + ptr(nullptr) + " Size:0 and reset\n"}));
    EXPECT_EQ(a.ctx->local_buf_size[0], 0);
    EXPECT_EQ(run().at(0).rfind("[2][do_pars_main] - Create Local_buf:", 0), 0u);
    EXPECT_EQ(hw_adapt_init(a.ctx.get()), 0);
    EXPECT_EQ(a.ctx->local_buf, nullptr);
}

// Type 9 expands the compact record (v7_0 and v7_s layouts) and marks an unset range 1 in the
// caller's record; other platforms leave the output alone.
TEST(HwAdapt, CompactHdrWbRecordExpands) {
    int32_t c[19];
    for (int32_t i = 0; i < 19; ++i) c[i] = 100 + i;
    c[8] = 0;
    int32_t o[100];
    {
        Adaptor a(6);
        std::fill(std::begin(o), std::end(o), -7);
        ASSERT_EQ(hw_adapt_ctrl(a.ctx.get(), HW_ADAPT_CTRL_HDR_WB_OUTPUT, c, sizeof c, o, sizeof o), 0);
        EXPECT_EQ(c[8], 1);
        EXPECT_EQ(c[9], 109);
        const int32_t want[39] = {100, 101, 102, 103, 104, 102, 103, 104, 105, 106, 107, 105, 106,
                                  107, 105, 106, 107, 105, 106, 107, 1,   109, 4194302, 4194302, 110, 111,
                                  112, 113, 114, 115, 116, 117, 118, 116, 117, 118, 116, 117, 118};
        for (int32_t i = 0; i < 39; ++i) EXPECT_EQ(o[i], want[i]) << i;
        EXPECT_EQ(o[39], -7);
    }
    {
        Adaptor a(7);
        std::fill(std::begin(o), std::end(o), -7);
        ASSERT_EQ(hw_adapt_ctrl(a.ctx.get(), HW_ADAPT_CTRL_HDR_WB_OUTPUT, c, sizeof c, o, sizeof o), 0);
        const int32_t want[25] = {100, 101, 102, 103, 104, 102, 103, 104, 105, 106, 107, 105, 106,
                                  107, 1,   109, 110, 111, 112, 113, 114, 115, 116, 117, 118};
        for (int32_t i = 0; i < 25; ++i) EXPECT_EQ(o[i], want[i]) << i;
        EXPECT_EQ(o[25], -7);
    }
    {
        Adaptor a(5);
        std::fill(std::begin(o), std::end(o), -7);
        ASSERT_EQ(hw_adapt_ctrl(a.ctx.get(), HW_ADAPT_CTRL_HDR_WB_OUTPUT, c, sizeof c, o, sizeof o), 0);
        EXPECT_EQ(o[0], -7);
    }
}

// Type 11 rescales the range words from statistic units into the short exposure's and derives
// the three slopes; the bit depth is clamped so that the arithmetic stays in 64 bits.
TEST(HwAdapt, RemapHdrWbRecord) {
    struct Case {
        const char* what;
        int32_t platform;
        int32_t ratio, depth, lo_in, hi_in;
        int32_t lo, hi;
        int32_t slopes[3];
        bool ratio_error;
    } cases[] = {
        // d = 2: lo = 1000 * 4 * 100 / 200 = 2000, hi = 3000 * 4 / 2 = 6000; q = 4194304 / 4000 = 1048.
        {"v7_0", 6, 200, 14, 1000, 3000, 2000, 6000, {(1048 * 50) >> 10, -((1048 * 20) >> 10), 0}, false},
        {"v7_s", 7, 200, 14, 1000, 3000, 2000, 6000, {(1048 * 50) >> 10, -((1048 * 20) >> 10), 0}, false},
        {"equal bounds", 6, 200, 14, 1000, 1000, 2000, 2000, {0, 0, 0}, false},
        {"ratio 100", 6, 100, 14, 1000, 3000, 4000, 12000, {(524 * 50) >> 10, -((524 * 20) >> 10), 0}, true},
        {"ratio 0", 6, 0, 12, 1000, 3000, 0, 0, {0, 0, 0}, true},
        // d clamped to 18: no overflow of (v << d) * 100.
        {"depth 60", 6, 400, 60, 2000000000, 2000000000, INT32_MAX, INT32_MAX, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Adaptor a(c.platform);
        int32_t in[104] = {};
        for (int32_t i = 0; i < 100; ++i) in[i] = 1000 + i;
        const bool v7_0 = c.platform == 6;
        const int32_t range = v7_0 ? 20 : 14;
        const int32_t slope = v7_0 ? 27 : 19;
        in[range] = c.lo_in;
        in[range + 1] = c.hi_in;
        in[2] = 100, in[3] = 100, in[4] = 100;  // i[8 + j] - i[2 + j]: 50, -20, 0
        in[8] = 150, in[9] = 80, in[10] = 100;
        in[100] = c.ratio;
        in[101] = c.depth;
        int32_t out[100];
        LoggerCapture::lines().clear();
        ASSERT_EQ(hw_adapt_ctrl(a.ctx.get(), HW_ADAPT_CTRL_REMAP_HDR_WB_OUTPUT, in, 416, out, 400), 0);
        EXPECT_EQ(out[range], c.lo);
        EXPECT_EQ(out[range + 1], c.hi);
        for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(out[slope + j], c.slopes[j]) << j;
        EXPECT_EQ(out[99], 1099);
        EXPECT_EQ(out[0], 1000);
        const std::string line = std::string("[") + (v7_0 ? "awb_stat_ctrl_v7_0" : "awb_stat_ctrl_v7_s") +
                                 "] e_hw_adaptor_ctrl_ai_remap_hdr_wb_output: incorrect hdr ratio " +
                                 std::to_string(c.ratio) + "!\n";
        EXPECT_EQ(LoggerCapture::lines(), c.ratio_error ? Lines{line} : Lines{});
    }
}

}  // namespace
