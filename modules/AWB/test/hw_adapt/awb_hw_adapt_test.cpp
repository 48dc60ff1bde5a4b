// The adaptor's operation set and controls: argument checks with their results and lines, the
// local HLS buffer's life, and the v7 HDR white-balance records.
#include <string>

#include "awb_aao_packer.h"
#include "awb_hw_adapt_fixture.h"

using namespace awb_hw_test;
using Lines = std::vector<std::string>;

namespace {

std::string ptr(const void* p) {
    char t[32];
    snprintf(t, sizeof t, "%p", p);
    return t;
}

// Init resets the configuration to 1x gains and copies the layout into the result; a
// configuration changes both copies.
TEST(HwAdapt, StatConfigCopies) {
    Adaptor a(5);
    EXPECT_EQ(hw_adapt_init(nullptr), 2);
    EXPECT_EQ(a.ctx->config.pregain[1], 512);
    EXPECT_EQ(a.ctx->config.cal_gain_b[2], 512);
    awb_stat_config config = {};
    config.num_3ill = 3;
    config.pregain[0] = 700;
    EXPECT_EQ(a.result().word[kResultConfig + 4 - 1], 0);
    EXPECT_EQ(hw_adapt_set_stat_config(a.ctx.get(), config), 0);
    EXPECT_EQ(a.ctx->config.num_3ill, 3);
    EXPECT_EQ(a.result().word[kResultConfig + 4 - 1], 3);
    EXPECT_EQ(a.result().word[kResultConfig + 6 - 1], 700);
    EXPECT_EQ(hw_adapt_set_stat_config(nullptr, config), 3);
    const awb_hw_adapt_print print = {};
    EXPECT_EQ(hw_adapt_set_print_func(nullptr, print), 3);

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

// Every control refuses a missing context and leaves the caller's records alone.
TEST(HwAdapt, ControlsWithoutAContext) {
    awb_stat_layout layout = {};
    awb_aao_request aao = {};
    awb_hls_request hls = {};
    awb_hls_desc desc = {};
    awb_algo_stat_desc algo = {};
    awb_aao_deferred_request deferred = {};
    awb_hls_deferred_desc deferred_desc = {};
    deferred_desc.pending.valid = 7;
    awb_hls_pending pending = {};
    awb_pending_request from_runs = {};
    awb_cell_request cells = {};
    int32_t kind = -1;
    awb_parse_result result = {};
    result.kind = -1;
    awb_hdr_wb_compact compact = {};
    awb_hdr_wb_remap_input remap = {};
    awb_hdr_wb_record record = {};
    record.word[0] = -1;
    const int32_t results[] = {
        hw_adapt_set_layout(nullptr, layout),
        hw_adapt_aao_to_hls(nullptr, aao, desc),
        hw_adapt_aao_to_hls_deferred(nullptr, deferred, deferred_desc),
        hw_adapt_pending_to_hls(nullptr, pending),
        hw_adapt_pending_to_algo(nullptr, from_runs, algo),
        hw_adapt_set_cell_sums(nullptr, cells),
        hw_adapt_hls_to_algo(nullptr, hls, algo),
        hw_adapt_host_to_algo(nullptr, aao, hls, algo),
        hw_adapt_get_result_kind(nullptr, kind),
        hw_adapt_get_result(nullptr, result),
        hw_adapt_hls_buffer(nullptr, aao),
        hw_adapt_hdr_wb_output(nullptr, compact, record),
        hw_adapt_remap_hdr_wb_output(nullptr, remap, record),
        hw_adapt_set_hls_image_unread(nullptr, 1),
        hw_adapt_free_local_buf(nullptr),
    };
    for (int32_t rc : results) EXPECT_EQ(rc, 2);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(result.kind, -1);
    EXPECT_EQ(record.word[0], -1);
    EXPECT_EQ(deferred_desc.pending.valid, 7);
    EXPECT_EQ(compact.n1, 0);
}

// The per-frame path makes the adaptor's HLS buffer on first use, reuses it, and makes a new one
// after the freeing control frees it; init frees a buffer left over (the sanitizer build would report the leak).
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
        EXPECT_EQ(hw_adapt_host_to_algo(a.ctx.get(), req.aao, req.hls, desc), 0);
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
    EXPECT_EQ(hw_adapt_free_local_buf(a.ctx.get()), 0);
    EXPECT_EQ(HostLog::with("[2][hw_adapt]"),
              (Lines{"[2][hw_adapt] ctrl(10) - Free Local_buf:" + ptr(buf) + " Size:1212424\n",
                     "[2][hw_adapt] ctrl(10) - Free Local_buf:" + ptr(nullptr) + " Size:0 and reset\n"}));
    EXPECT_EQ(a.ctx->local_buf_size[0], 0);
    EXPECT_EQ(run().at(0).rfind("[2][do_pars_main] - Create Local_buf:", 0), 0u);
    EXPECT_EQ(hw_adapt_init(a.ctx.get()), 0);
    EXPECT_EQ(a.ctx->local_buf, nullptr);
}

// The HDR output expands the compact record (v7_0 and v7_s layouts) and marks an unset range 1 in the
// caller's record; other platforms leave the output alone.
TEST(HwAdapt, CompactHdrWbRecordExpands) {
    int32_t c[19];
    for (int32_t i = 0; i < 19; ++i) c[i] = 100 + i;
    c[8] = 0;
    int32_t o[100];
    const auto expand = [&](Adaptor& a) {
        awb_hdr_wb_compact compact;
        std::memcpy(&compact, c, sizeof compact);
        awb_hdr_wb_record record;
        std::memcpy(&record, o, sizeof record);
        EXPECT_EQ(hw_adapt_hdr_wb_output(a.ctx.get(), compact, record), 0);
        std::memcpy(c, &compact, sizeof c);
        std::memcpy(o, &record, sizeof o);
    };
    {
        Adaptor a(6);
        std::fill(std::begin(o), std::end(o), -7);
        expand(a);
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
        expand(a);
        const int32_t want[25] = {100, 101, 102, 103, 104, 102, 103, 104, 105, 106, 107, 105, 106,
                                  107, 1,   109, 110, 111, 112, 113, 114, 115, 116, 117, 118};
        for (int32_t i = 0; i < 25; ++i) EXPECT_EQ(o[i], want[i]) << i;
        EXPECT_EQ(o[25], -7);
    }
    {
        Adaptor a(5);
        std::fill(std::begin(o), std::end(o), -7);
        expand(a);
        EXPECT_EQ(o[0], -7);
    }
}

// The remap rescales the range words from statistic units into the short exposure's and derives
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
        // The host's depth at the int32 ends: below the statistic's depth no shift, above it 18.
        {"depth INT32_MIN", 6, 200, INT32_MIN, 1000, 3000, 500, 1500, {(4194 * 50) >> 10, -((4194 * 20) >> 10), 0}, true},
        {"depth INT32_MAX", 6, 400, INT32_MAX, 2000000000, 2000000000, INT32_MAX, INT32_MAX, {0, 0, 0}, false},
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
        awb_hdr_wb_remap_input remap = {};
        std::memcpy(&remap.record, in, sizeof remap.record);
        remap.hdr_ratio = in[100];
        remap.bit_depth = in[101];
        awb_hdr_wb_record record;
        ASSERT_EQ(hw_adapt_remap_hdr_wb_output(a.ctx.get(), remap, record), 0);
        std::memcpy(out, &record, sizeof out);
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
