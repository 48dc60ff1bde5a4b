// The statistic set-up of the v7 core through awb_algo_ctrl (built into the program), on the
// recording double of the assists and the statistic adaptor: the configuration and the records
// its consumers receive, statistics into the buffer manager, the host's own buffers, the working
// buffers, the LTM information and the read-back commands.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_assist_double.h"
#include "awb_core_fixture.h"
#include "awb_test_log.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "db_fixture.h"
#include "log_capture.h"
#include "tindle.h"

using assist_double::seen;
using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

class AwbStatConfig : public awb_test::AwbCoreTest {
protected:
    void SetUp() override {
        AwbCoreTest::SetUp();
        clear();
    }
    void TearDown() override { awb_algo_destroy(0); }

    static void clear() {
        HostLog::lines().clear();
        LoggerCapture::clear();
        seen() = assist_double::Seen{};
    }
    static int32_t set_conf(const awb_stat_conf_t& conf, int32_t width, int32_t height) {
        struct {
            const awb_stat_conf_t* conf;
            int32_t width, height;
        } record = {&conf, width, height};
        return ctrl(AWB_ALGO_CTRL_SET_STAT_CONF, &record, sizeof record, nullptr, 0);
    }
    // A loaded HDR group and working copy with the multi-exposure method, a statistic grid of
    // win_x by win_y windows and the PB configuration pb.
    void multi_exposure_hdr(int32_t win_x, int32_t win_y, const awb_pb_config& pb) {
        static config::awb_grouphdrwb_Param hdr_group = {};
        awb_view_edit<awb_hdrconfig_View>(&hdr_group.hdrconfig, [](awb_hdrconfig_View& v) { v.multi_exposure = 1; });
        awb_working_tuning& t = core->sub.tuning;
        awb_view_edit<awb_hdrconfig_View>(&t.hdr.hdrconfig, [](awb_hdrconfig_View& v) { v.multi_exposure = 1; });
        t.db_hdr = &hdr_group;
        awb_hwconfig_View hw = awb_view_of<awb_hwconfig_View>(t.hwconfig);
        hw.win_num_x = win_x;
        hw.win_num_y = win_y;
        awb_view_store(&t.hwconfig, hw);
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_PB_CONFIG, const_cast<awb_pb_config*>(&pb), sizeof pb, nullptr, 0), AWB_OK);
    }
};

// The configuration check for the auto-test tool counts faults but refuses nothing: a 3 x 2
// window with a 2 x 2 pitch has three (narrow, odd width, wider than its pitch); without the tool
// there is no check line.
TEST_F(AwbStatConfig, AutoTestCheckCountsFaults) {
    awb_stat_conf_t conf = {};
    conf.win_size[0] = 3;
    conf.win_size[1] = 2;
    conf.pitch[0] = 2;
    conf.pitch[1] = 2;
    for (const bool autotest : {false, true}) {
        if (autotest) setenv("vendor.autotesttool.enable", "1", 1);
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);  // re-reads properties
        clear();
        ASSERT_EQ(set_conf(conf, 16, 8), AWB_OK);
        const Lines check = HostLog::with("[CAT][AWB] sensor_index:0 ChkResult");
        if (!autotest) {
            EXPECT_TRUE(check.empty());
            continue;
        }
        ASSERT_EQ(check.size(), 1u);
        EXPECT_EQ(check[0], "[CAT][AWB] sensor_index:0 ChkResult:3 WinX:3 WinY:2 PitX:2 PitY:2 ConfigChk:FAIL \n");
        EXPECT_EQ(HostLog::with("[CAT][AWB] sensor_index:0 ValidDataWidth").size(), 1u);
        EXPECT_EQ(core->stat.conf.win_size[0], 3);
    }
    conf.win_size[0] = 4;
    conf.pitch[0] = 4;
    clear();
    ASSERT_EQ(set_conf(conf, 16, 8), AWB_OK);
    EXPECT_EQ(HostLog::with("[CAT][AWB] sensor_index:0 ChkResult").at(0),
              "[CAT][AWB] sensor_index:0 ChkResult:0 WinX:4 WinY:2 PitX:4 PitY:2 ConfigChk:PASS \n");
    unsetenv("vendor.autotesttool.enable");
}

// The in-sensor size is the host's when both are given, else derived from the window grid; the
// line prints what was given and what is used.
TEST_F(AwbStatConfig, InSensorSizeGivenOrDerived) {
    awb_stat_conf_t conf = {};
    conf.win_num[0] = 120;
    conf.win_num[1] = 90;
    conf.pitch[0] = 34;
    conf.pitch[1] = 20;
    conf.origin[1] = 6;
    struct Case { int32_t w, h, want_w, want_h; } cases[] = {
        {0, 0, 4080, 1812}, {1, 0, 4080, 1812}, {4000, 3000, 4000, 3000},
    };
    for (const Case& c : cases) {
        clear();
        ASSERT_EQ(set_conf(conf, c.w, c.h), AWB_OK);
        EXPECT_EQ(core->stat.in_sensor[0], c.want_w) << c.w;
        EXPECT_EQ(core->stat.in_sensor[1], c.want_h) << c.w;
        EXPECT_EQ(core->stat.win_count, 120 * 90);
    }
    EXPECT_EQ(HostLog::with("[0][set_awb_stat_config]"),
              Lines{"[0][set_awb_stat_config] InSensorWD(4000, 3000)->(4000, 3000), WinNum(120, 90), Pitch(34, 20), "
                    "WinSize(0, 0) Origin(5d, 0) \n"});
}

// What each consumer receives: the adaptor's 216-byte layout, the face's four words, the sun
// assist's ten, and the PWB reference only outside the automatic mode.
TEST_F(AwbStatConfig, ConsumersReceiveTheirRecords) {
    awb_stat_conf_t conf = {};
    conf.win_size[0] = 30;
    conf.win_size[1] = 16;
    conf.pitch[0] = 34;
    conf.pitch[1] = 20;
    conf.origin[0] = 2;
    conf.origin[1] = 3;
    conf.win_num[0] = 120;
    conf.win_num[1] = 90;
    conf.stat_mode = 5;
    conf.err_shift_bit = 2;
    conf.rotation[0] = 250;
    conf.rotation[1] = -55;
    int32_t ref[40];
    for (int32_t i = 0; i < 40; ++i) ref[i] = 100 + i;
    std::memcpy(conf.light_ref, ref, sizeof ref);

    ASSERT_EQ(set_conf(conf, 0, 0), AWB_OK);
    ASSERT_EQ(seen().layout_size, 216);
    const int32_t* w = seen().layout.word;
    EXPECT_EQ(w[0], 5);
    EXPECT_EQ(w[1], -55);
    EXPECT_EQ(w[2], 250);
    for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(w[3 + i], 100 + i) << i;
    const int32_t tail[] = {2, 120 * 90, 120, 90, 30, 16};
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(w[43 + i], tail[i]) << i;

    const face_stat_geometry& face = seen().face_geometry;
    EXPECT_EQ((std::vector<int32_t>{face.rotation[0], face.rotation[1], face.blocks_x, face.blocks_y}),
              (std::vector<int32_t>{250, -55, 120, 90}));
    const int32_t sa[] = {120 * 34 + 4, 90 * 20 + 6, 2, 3, 34, 20, 120, 90, 250, -55};
    ASSERT_EQ(seen().sa_geometry.size(), sizeof sa);
    EXPECT_EQ(std::memcmp(seen().sa_geometry.data(), sa, sizeof sa), 0);
    // The preference white balance gets its geometry in the automatic mode as in a manual one
    // (a later switch to a manual mode needs it): the rotation pair, then the first two words of
    // each light-reference block.
    const int32_t pwb[] = {250, -55, 100, 101, 110, 111, 120, 121, 130, 131};
    ASSERT_EQ(seen().pwb_stat_ref.size(), sizeof pwb);
    EXPECT_EQ(std::memcmp(seen().pwb_stat_ref.data(), pwb, sizeof pwb), 0);

    seen().pwb_stat_ref.clear();
    int32_t mode = 2;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_MODE, &mode, sizeof mode, nullptr, 0), AWB_OK);
    ASSERT_EQ(set_conf(conf, 0, 0), AWB_OK);
    ASSERT_EQ(seen().pwb_stat_ref.size(), sizeof pwb);
    EXPECT_EQ(std::memcmp(seen().pwb_stat_ref.data(), pwb, sizeof pwb), 0);
}

// A statistic goes into a free buffer that becomes the latest, with the magic number, through the
// adaptor's request; without a free buffer (none allocated yet) or without data the frame is
// dropped with the dequeue line, and the command still succeeds.
TEST_F(AwbStatConfig, StatisticsFillTheLatestBufferOrAreDropped) {
    static uint8_t aao[64];
    awb_stat_info_t info = {};
    info.magic = 77;
    info.data = aao;
    info.row_bytes = 1000;
    info.hdr_ratio = 100;
    info.mode_bits = 8;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    clear();
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    char line[160];
    snprintf(line, sizeof line, "[0][set_statistic_info] dequeue algo stat buffer fail! Stat_Magic(77) aao_buff(%p) ret(-1)\n",
             static_cast<const void*>(aao));
    EXPECT_EQ(LoggerCapture::lines(), (Lines{"dequeue free buffer fail!!\n", line}));

    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    core->stat_bufs.buf[0].state = AWB_STAT_BUF_IN_USE;  // the consumer holds buffer 0
    clear();
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    EXPECT_TRUE(LoggerCapture::lines().empty());
    EXPECT_EQ(core->stat_bufs.latest, 1);
    EXPECT_EQ(core->stat_bufs.buf[1].state, AWB_STAT_BUF_FILLED);
    EXPECT_EQ(core->stat_bufs.buf[1].magic, 77);
    // The parse keeps the AAO bytes beside the buffer, its walk left waiting.
    EXPECT_EQ(seen().adapt_calls, std::vector<std::string>{"hw_adapt_aao_to_hls_deferred"});
    EXPECT_EQ(seen().aao_store, core->stat_raw[1].store);
    EXPECT_NE(seen().aao_store, nullptr);
    EXPECT_EQ(seen().aao_store_capacity, 540680);
    EXPECT_EQ(seen().aao_request.aao, aao);
    EXPECT_EQ(seen().aao_request.row_pitch, 1000);
    EXPECT_EQ(seen().aao_request.size, 1000 * core->stat.conf.win_num[1]);
    EXPECT_EQ(seen().aao_request.multi_exposure, 0);
    EXPECT_EQ(seen().hls_target.flags, 1);
    EXPECT_EQ(seen().hls_target.hls, core->stat_bufs.buf[1].data);
    EXPECT_EQ(seen().hls_target.size[1], 540680);

    // Two exposures need the multi-exposure method, a mode bit other than bit 3 and an HDR ratio.
    core->stat.hdr_wb_method = 2;
    info.mode_bits = 9;
    info.hdr_ratio = 400;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    EXPECT_EQ(seen().aao_request.multi_exposure, 1);
    EXPECT_EQ(seen().hls_target.flags, 2);

    info.data = nullptr;
    clear();
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_STAT_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    EXPECT_EQ(LoggerCapture::lines(),
              Lines{"[0][set_statistic_info] dequeue algo stat buffer fail! Stat_Magic(77) aao_buff((nil)) ret(-1)\n"});
}

// The host's own buffers: both must be there and large enough (49,199 AAHO bytes are one short);
// accepted ones are kept and announced to the adaptor.
TEST_F(AwbStatConfig, HostBuffersNeedTheirSizes) {
    static uint8_t aao[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    static uint8_t aaho[8];
    awb_hls_buf_t hls = {aao, 1212424, 0, aaho, 49199, {250, 3}, 0, {}};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_HLS_BUF, &hls, sizeof hls, nullptr, 0), AWB_E_BAD_ARGUMENT);
    char line[200];
    snprintf(line, sizeof line,
             "[set_hls_buffer][Error] (aao, aaho) = (%x, %x), (aao_insize, aaho_insize) = (1212424, 49199), "
             "(aao_size, aaho_size) = (1212424, 49200)\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(aao)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(aaho)));
    EXPECT_EQ(LoggerCapture::lines(), Lines{line});
    EXPECT_EQ(core->stat.aao, nullptr);
    EXPECT_TRUE(seen().adapt_calls.empty());

    // A record too short to hold the AAHO pointer whole has none.
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_HLS_BUF, &hls, 20, nullptr, 0), AWB_E_BAD_ARGUMENT);

    hls.aaho_size = 49200;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_HLS_BUF, &hls, sizeof hls, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->stat.aao, aao);
    EXPECT_EQ(core->stat.aaho_size, 49200);
    EXPECT_EQ(seen().adapt_calls, std::vector<std::string>{"hw_adapt_hls_buffer"});
    EXPECT_EQ(seen().aao_request.aao, nullptr);
    EXPECT_EQ(seen().aao_request.multi_exposure, 1);  // the AAO's fifth byte
    EXPECT_EQ(seen().aao_request.hdr_ratio, 250);
    EXPECT_EQ(seen().aao_request.hdr_mode, 3);
}

// The LTM tone point: from the turning point, or from the curve's first bin below 95 % of the
// straight line; bin number 0 and a zero turning point are refused, the first still storing.
TEST_F(AwbStatConfig, LtmTonePoint) {
    static const int32_t curve[] = {0, 100, 150, 300};
    struct Case { awb_ltm_info_t ltm; int32_t result, tp, ct; } cases[] = {
        {{0, {}, nullptr, 0, 500, 77, 0}, AWB_E_BAD_ARGUMENT, 77, 500},
        {{1, {}, curve, 4, 400, 0, 0}, AWB_OK, 200, 400},
        {{1, {}, nullptr, 4, 400, 0, 0}, AWB_E_BAD_ARGUMENT, -1, -1},
        {{0, {}, nullptr, 4, 300, 0, 0}, AWB_E_BAD_ARGUMENT, -1, -1},
        {{0, {}, nullptr, 4, 300, 180, 0}, AWB_OK, 180, 300},
    };
    for (const Case& c : cases) {
        core->props.vgamma_tp = -1;
        core->props.vgamma_ct = -1;
        awb_ltm_info_t ltm = c.ltm;
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_LTM_INFO, &ltm, sizeof ltm, nullptr, 0), c.result) << c.ltm.bin_num;
        EXPECT_EQ(core->props.vgamma_tp, c.tp) << c.ltm.turning_point;
        EXPECT_EQ(core->props.vgamma_ct, c.ct) << c.ltm.turning_point;
    }
    EXPECT_EQ(HostLog::with("[Set_ltm_info]"), (Lines{"[Set_ltm_info]: TP 200, CT 400, curve enable 1, bin num 4",
                                                        "[Set_ltm_info]: TP 180, CT 300, curve enable 0, bin num 4"}));
}

// The HDR buffers come with the multi-exposure method and a loaded HDR group; FREE then ALLOCATE
// leaves nothing behind (the sanitizer build checks for leaks), and the short-exposure block
// statistic reads back.
TEST_F(AwbStatConfig, HdrBuffersAllocateAndFree) {
    multi_exposure_hdr(12, 10, {4, 3, 2, 2});
    ASSERT_FALSE(HasFatalFailure());

    for (int round = 0; round < 2; ++round) {
        int32_t method = -1;
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_HDR_WB_METHOD, nullptr, 0, &method, sizeof method), AWB_OK);
        EXPECT_EQ(method, 2);
        ASSERT_NE(core->stat.se_stat, nullptr);
        EXPECT_EQ(core->stat.se_stat_bak, core->stat.se_stat);
        ASSERT_NE(core->stat.se_cb_stat, nullptr);
        EXPECT_EQ(core->stat.se_cb_size, 4 * 2 * 3 * 2 * 28);
        std::memset(core->stat.se_cb_stat, 0x5A, static_cast<size_t>(core->stat.se_cb_size));
        std::vector<uint8_t> copy(static_cast<size_t>(core->stat.se_cb_size));
        void* dst = copy.data();
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_HDR_CB_STAT, nullptr, 0, &dst, sizeof dst), AWB_OK);
        EXPECT_EQ(copy, std::vector<uint8_t>(copy.size(), 0x5A));
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        EXPECT_EQ(core->stat.se_stat, nullptr);
        EXPECT_EQ(core->stat.se_cb_stat, nullptr);
        EXPECT_EQ(core->stat.opt_buf, nullptr);
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
        EXPECT_NE(core->stat.opt_buf, nullptr);
        EXPECT_EQ(core->stat.opt_size, 0x20000);
        for (const awb_stat_buf& buf : core->stat_bufs.buf) EXPECT_EQ(buf.state, AWB_STAT_BUF_FREE);
    }
    EXPECT_EQ(HostLog::with("[0][CtrlFree]").size(), 2u);
    EXPECT_EQ(HostLog::with("[0][hdr_wb_allocate_working_buf][Malloc] se_cb_stat").size(), 2u);
}

// Sizes from grid counts are worked out in 64 bits: a negative or overflowing size takes the
// "incorrect" line and no buffer.
TEST_F(AwbStatConfig, HdrBufferSizesThatCannotBeAllocated) {
    // 4.9e9 windows
    multi_exposure_hdr(70000, 70000, {-4, 3, 2, 2});
    ASSERT_FALSE(HasFatalFailure());
    int32_t method = -1;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_HDR_WB_METHOD, nullptr, 0, &method, sizeof method), AWB_OK);
    EXPECT_EQ(core->stat.se_stat, nullptr);
    EXPECT_EQ(core->stat.se_cb_stat, nullptr);
    EXPECT_EQ(LoggerCapture::lines(),
              (Lines{"[0][hdr_wb_allocate_working_buf] se_stat_buf(0) size(2147483647) incorrect\n",
                     "[0][hdr_wb_allocate_working_buf] se_cb_stat(0) size(-1344) incorrect\n"}));
    // Without the loaded HDR group nothing is allocated.
    awb_working_tuning& t = core->sub.tuning;
    t.db_hdr = nullptr;
    awb_hwconfig_View small = awb_view_of<awb_hwconfig_View>(t.hwconfig);
    small.win_num_x = 2;
    small.win_num_y = 2;
    awb_view_store(&t.hwconfig, small);
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_HDR_WB_METHOD, nullptr, 0, &method, sizeof method), AWB_OK);
    EXPECT_EQ(method, 2);
    EXPECT_EQ(core->stat.se_stat, nullptr);
}

// The PB statistic reads back row after row from rows stored 32 blocks apart; a grid wider than
// the store (or taller) is refused rather than read past it.
TEST_F(AwbStatConfig, PbStatisticReadsBackWithinTheStore) {
    for (int r = 0; r < AWB_PB_STORE_ROWS; ++r) {
        for (int c = 0; c < AWB_PB_STORE_COLS; ++c) std::memset(core->sub.core.pb_stat[r][c], r * 32 + c, 28);
    }
    struct Case { int16_t w, h; int32_t result; } cases[] = {{3, 2, AWB_OK}, {32, 24, AWB_OK}, {33, 2, AWB_E_BAD_ARGUMENT},
                                                             {3, 25, AWB_E_BAD_ARGUMENT}, {-1, 2, AWB_E_BAD_ARGUMENT}};
    for (const Case& c : cases) {
        const awb_pb_config pb = {c.w, c.h, 5, 5};
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_PB_CONFIG, const_cast<awb_pb_config*>(&pb), sizeof pb, nullptr, 0), AWB_OK);
        std::vector<uint8_t> dst(64 * 32 * 28, 0xEE);
        int32_t per_row = -1, rows = -1;
        struct {
            void* dst;
            int32_t* per_row;
            int32_t* rows;
        } out = {dst.data(), &per_row, &rows};
        ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_PB_STAT, nullptr, 0, &out, sizeof out), c.result) << c.w;
        if (c.result != AWB_OK) {
            EXPECT_EQ(dst[0], 0xEE) << c.w;
            continue;
        }
        EXPECT_EQ(per_row, c.w);
        EXPECT_EQ(rows, c.h);
        const size_t n = static_cast<size_t>(c.w) * c.h * 28;
        for (size_t i = 0; i < n; i += 28) {
            const size_t block = i / 28;
            EXPECT_EQ(dst[i], static_cast<uint8_t>((block / c.w) * 32 + block % c.w)) << c.w << " block " << block;
        }
        EXPECT_EQ(dst[n], 0xEE) << c.w;
    }
}

// The opt buffer reads back whole when the capacity holds it; the conversion test without a
// statistic logs the statistic error and still copies the opt buffer.
TEST_F(AwbStatConfig, OptBufferReadsBack) {
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    ASSERT_NE(core->stat.opt_buf, nullptr);
    const int32_t size = core->stat.opt_size;
    std::memset(core->stat.opt_buf, 0x3C, static_cast<size_t>(size));
    std::vector<uint8_t> dst(static_cast<size_t>(size), 0);
    struct {
        void* dst;
        int32_t capacity, w, h, pad;
    } out = {dst.data(), size - 1, 0, 0, 0};
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_CB_STAT, nullptr, 0, &out, sizeof out), AWB_OK);
    EXPECT_EQ(dst[0], 0);
    out.capacity = size;
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_GET_CB_STAT, nullptr, 0, &out, sizeof out), AWB_OK);
    EXPECT_EQ(dst, std::vector<uint8_t>(dst.size(), 0x3C));

    std::vector<uint8_t> in(48), conv(0x20000, 0);
    LoggerCapture::clear();
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_TEST_HLS_CONVERT, in.data(), 48, conv.data(), 0x20000), AWB_OK);
    EXPECT_EQ(LoggerCapture::lines(), Lines{"[awb_algo_ctrl_v7_0()] Err:   938:, E_LIBTINDLE_STATISTIC_ERROR\n"});
    EXPECT_EQ(conv[100], 0x3C);
}

}  // namespace
