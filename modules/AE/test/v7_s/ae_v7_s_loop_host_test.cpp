// The v7_s per-frame core through libmerrow's exports (loaded with dlopen) on the camera stand-in
// with the library's built-in tuning and the host logger recording the information, tone and
// smoothing lines: run by the v7_0 state machine while "vendor.debug.ae.meter_switch" is set.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_ctrl_items.h"
#include "ae_ext_items.h"
#include "ae_host_capture.h"
#include "ae_report_types.h"

namespace ae_v7_s_loop_host_test {

namespace {

constexpr uint32_t kSensor = 0;

struct Loop {
    Merrow lib;
    cam3a_camera::Host host;

    void start(uint32_t platform, int delay, uint32_t sensor = kSensor) {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae_alg.log.level", "vendor.debug.ae.cache.enable",
                                 "vendor.debug.ae.sub_sample", "vendor.debug.ae.lock"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", "292", 1);  // information, tone and smoothing lines
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(sensor), 1);
        ASSERT_EQ(lib.select_platform(sensor, platform), 1);
        host.ae = {lib.init, lib.main, lib.ctrl};
        host.sensor = host.master = sensor;
        host.delay = delay;
        host.sensor_model.histograms = true;
        ASSERT_EQ(host.init("/nonexistent/ParameterDB.db", "/nonexistent/ParameterDB_ae.db"), 1);
        host_lines().clear();
    }
};

}  // namespace

// With the meter switch set, every computing frame of the v7_0 flow runs the v7_s core: the face
// check, the v7_s smoothing and the tone curve, and never the v7_0 smoothing.
TEST(V7sCoreHost, MeterSwitchRunsTheV7sCoreInTheV7_0Flow) {
    setenv("vendor.debug.ae.meter_switch", "1", 1);
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_0, 2));
    constexpr int kFrames = 6;
    for (int i = 0; i < kFrames; ++i) ASSERT_EQ(l.host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[init_cae_info]").size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(host_lines_with("[get_ae_tone_curve] gama cnt y:").size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(host_lines_with("[get_ae_smooth_v7_s]isConverged:").size(), static_cast<size_t>(kFrames));
    EXPECT_TRUE(host_lines_with("[get_ae_smooth_idx_v7_0]").empty());
    unsetenv("vendor.debug.ae.meter_switch");
}

namespace {

struct Sample {
    int32_t applied_ev;  // EV of the exposure the frame's statistics were taken at
    int32_t cwv, cwr, stable;
};

Sample sample(Loop& l) {
    const int32_t applied = l.host.stat_exp.ev_idx;
    EXPECT_EQ(l.host.run_frame(), 1);
    ae_info_record r;
    memset(&r, 0, sizeof r);
    ae_algo_item item = {1, sizeof r, &r};
    ae_algo_item_group group = {1, &item};
    EXPECT_EQ(l.lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, l.host.sensor, nullptr, 0, &group, sizeof group), 1);
    return {applied, r.cwv, r.cwr, r.stable[0]};
}

}  // namespace

// Frames from the first frame whose statistics see a two-stop step to the first stable frame: the
// control-point normal case takes half of what is left less the exposure in flight, so six
// decisions bring it within the stable threshold, and the last one shows `delay` frames later;
// one decision more because a four-fold step clips the first frames at 4095, which then measure
// only part of the step.
int frame_budget(int delay) { return 6 + delay; }

// The applied EV an overshoot may pass its final value by: the convergence's outer threshold.
constexpr int32_t kStableOut = 60;

// Platform 2 runs frame by frame on the camera stand-in (an exposure takes effect two frames after
// the frame it was decided for): after the start settles, a step of the light by four and back
// moves the applied EV about two stops each way, monotonically, without passing where it settles,
// the flow reports stable within the budget and stays so, and the metered value ends on the
// target. The digital gain the tone curve asks for moves into the ISP gain and keeps the total.
TEST(V7sCoreHost, PlatformTwoFollowsABrightnessStep) {
    unsetenv("vendor.debug.ae.meter_switch");
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    for (int i = 0; i < 30; ++i) sample(l);
    for (double factor : {4.0, 0.25}) {
        SCOPED_TRACE(factor);
        l.host.sensor_model.scene *= factor;
        std::vector<Sample> frames;
        for (int i = 0; i < 24; ++i) frames.push_back(sample(l));
        const int32_t start = frames.front().applied_ev, end = frames.back().applied_ev;
        const int32_t dir = end > start ? 1 : -1;
        EXPECT_EQ(dir, factor > 1 ? 1 : -1);
        EXPECT_NEAR(dir * (end - start), 2000, 250);
        int first_stable = -1;
        for (size_t i = 1; i < frames.size(); ++i) {
            EXPECT_GE(dir * (frames[i].applied_ev - frames[i - 1].applied_ev), 0) << "frame " << i;
            EXPECT_LE(dir * (frames[i].applied_ev - end), kStableOut) << "frame " << i;
        }
        for (size_t i = 0; i < frames.size(); ++i) {
            if (frames[i].stable == 1 && first_stable < 0) first_stable = static_cast<int>(i);
            if (first_stable >= 0) {
                EXPECT_EQ(frames[i].stable, 1) << "frame " << i;
            }
        }
        EXPECT_GE(first_stable, 0);
        EXPECT_LE(first_stable, frame_budget(2));
        EXPECT_NEAR(frames.back().cwv, frames.back().cwr, frames.back().cwr * 0.05);
    }
}

namespace {

using Lines = std::vector<std::string>;

int vsync(Loop& l, std::vector<ae_algo_item> items) {
    ae_algo_item_group g = {static_cast<uint32_t>(items.size()), items.data()};
    return l.lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, l.host.sensor, &g, sizeof g, nullptr, 0);
}

// A main call whose statistics descriptor carries no data (the statistics are not ready) into
// output items the host filled with 0xa5.
void main_not_ready(Loop& l, std::vector<uint8_t>* exp, std::vector<uint8_t>* iris) {
    exp->assign(sizeof(ae_exp_setting_info), 0xa5);
    iris->assign(8, 0xa5);
    uint32_t ids[2] = {l.host.sensor, l.host.sensor};
    ae_algo_item in[] = {{0, sizeof ids, ids}, {1, 16, nullptr}};
    ae_algo_item out[] = {{2, static_cast<uint32_t>(exp->size()), exp->data()}, {3, 8, iris->data()}};
    ae_algo_item_group gi = {2, in}, go = {2, out};
    EXPECT_EQ(l.lib.main(l.host.sensor, &gi, sizeof gi, &go, sizeof go), 1);
}

}  // namespace

// Statistics not ready after calculated frames: v7_s writes its last exposure and iris again,
// v7_0 leaves the host's buffers alone.
TEST(V7sHostControls, StatisticsNotReadyRepeatsTheLastResult) {
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    for (int i = 0; i < 4; ++i) sample(l);
    const ae_exp_setting_info last = l.host.result;
    const std::vector<uint8_t> last_iris(reinterpret_cast<const uint8_t*>(l.host.iris),
                                         reinterpret_cast<const uint8_t*>(l.host.iris) + 8);
    std::vector<uint8_t> exp, iris;
    host_lines().clear();
    main_not_ready(l, &exp, &iris);
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] stat not ready"), Lines{"[ae_algo_main][0] stat not ready, skip algo\n"});
    EXPECT_EQ(memcmp(exp.data(), &last, sizeof last), 0);
    EXPECT_EQ(iris, last_iris);

    Loop v70;
    ASSERT_NO_FATAL_FAILURE(v70.start(AE_PLATFORM_V7_0, 2, 1));
    for (int i = 0; i < 4; ++i) sample(v70);
    main_not_ready(v70, &exp, &iris);
    EXPECT_EQ(exp, std::vector<uint8_t>(sizeof(ae_exp_setting_info), 0xa5));
    EXPECT_EQ(iris, std::vector<uint8_t>(8, 0xa5));
}

// VSYNC item 15 carries the LTM statistics interval (4 bytes; a longer item is refused), and the
// debug control fills the 1,132-byte record: a shorter item gets its head and a warning, a whole
// one leaves the never-written bytes as the host gave them.
TEST(V7sHostControls, LtmIntervalAndDebugRecord) {
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    for (int i = 0; i < 6; ++i) sample(l);
    uint8_t five[5] = {7, 0, 0, 0, 0};
    host_lines().clear();
    EXPECT_EQ(vsync(l, {{15, 4, five}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][Vsync][0] ltms"), Lines{"[ae_algo_ctrl][Vsync][0] ltms_interval:7"});
    host_lines().clear();
    EXPECT_EQ(vsync(l, {{15, 5, five}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"), Lines{"[ae_algo_ctrl][0] Error, item mismatch, type:15, size:5/4\n"});

    std::vector<uint8_t> whole(sizeof(ae_dbg_info_v7_s), 0xee);
    ae_algo_item item = {3, static_cast<uint32_t>(whole.size()), whole.data()};
    ae_algo_item_group out = {1, &item};
    host_lines().clear();
    EXPECT_EQ(l.lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &out, sizeof out), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_ctrl]").empty());
    ae_dbg_info_v7_s r;
    memcpy(&r, whole.data(), sizeof r);
    EXPECT_EQ(std::vector<uint8_t>(whole.begin() + 532, whole.begin() + 548), std::vector<uint8_t>(16, 0xee));
    EXPECT_EQ(r.uni_x[16], 4095);
    EXPECT_EQ(r.uni_x[1], 256);
    EXPECT_GT(r.cwv, 0);
    EXPECT_GT(r.cnt_y[16], 4000);
    EXPECT_GE(r.max_x, 4095);

    std::vector<uint8_t> head(412, 0xee);
    item = {3, static_cast<uint32_t>(head.size()), head.data()};
    host_lines().clear();
    EXPECT_EQ(l.lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &out, sizeof out), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl]"),
              Lines{"[ae_algo_ctrl][GetDBG][0] warning, info size mismatch, size:412/1132\n"});
    EXPECT_EQ(memcmp(head.data(), whole.data(), 412), 0);
}

// A changed EV compensation alone (the same statistics and exposure table) invalidates the result
// cache of a settled v7_s flow.
TEST(V7sHostControls, EvCompensationChangeInvalidatesTheCache) {
    setenv("vendor.debug.ae.cache.enable", "1", 1);
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    for (int i = 0; i < 30; ++i) sample(l);
    host_lines().clear();
    for (int i = 0; i < 8; ++i) sample(l);
    EXPECT_FALSE(host_lines_with("[check_cache_hit] algo cache hit").empty());
    host_lines().clear();
    l.host.vsync.ev_comp = 500;
    sample(l);
    EXPECT_EQ(host_lines_with("[check_cache_hit] force cache invalid"),
              Lines{"[check_cache_hit] force cache invalid aao:0,ratio_thd:10,pline:0,manual:0,ev_comp:1\n"});
    unsetenv("vendor.debug.ae.cache.enable");
}

// Run-time item 3 leaves the platform's gain mode at 0 whatever the item says.
TEST(V7sHostControls, ExposureTableItemKeepsGainModeZero) {
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    ae_runtime_pline_item pline;
    memset(&pline, 0, sizeof pline);
    pline.gain_mode = 1;
    ae_algo_item item = {AE_RUNTIME_ITEM_PLINE, sizeof pline, &pline};
    ae_algo_item_group g = {1, &item};
    host_lines().clear();
    EXPECT_EQ(l.lib.ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, kSensor, &g, sizeof g, nullptr, 0), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_ctrl][OnChange][0] pline change"),
              Lines{"[ae_algo_ctrl][OnChange][0] pline change:1, cnt:0\n"});
    for (const std::string& line : host_lines_with("[ae_algo_ctrl][OnChange][0] updated pline info")) {
        EXPECT_NE(line.find("gain_mode:0\n"), std::string::npos) << line;
    }
}

// The AE information of a v7_s frame: the control-point meter's clip tone in its own word and the
// first line with the automatic HDR decision (0 without HDR detection).
TEST(V7sHostControls, AeInformationCarriesTheClipToneAndHdrDecision) {
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    setenv("vendor.debug.ae.log.level", "2340", 1);  // and the AE information lines (0x800)
    for (int i = 0; i < 20; ++i) sample(l);
    host_lines().clear();
    ae_info_record r;
    memset(&r, 0, sizeof r);
    ae_algo_item item = {1, sizeof r, &r};
    ae_algo_item_group group = {1, &item};
    EXPECT_EQ(l.lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &group, sizeof group), 1);
    EXPECT_GT(r.gct, 0);
    EXPECT_GE(r.gct, r.cwv);
    const Lines first = host_lines_containing(",reach_bound:");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0].find(",hdr_det:0\n"), std::string::npos) << first[0];
    setenv("vendor.debug.ae.log.level", "292", 1);
}

namespace {

// The pipe information of a running camera over a record of 0xab bytes.
ae_pipe_info pipe_info(Loop& l, uint32_t calc, std::vector<ae_algo_item> more = {}) {
    ae_pipe_info info;
    memset(&info, 0xab, sizeof info);
    int32_t tg[2] = {4000, 3000};
    std::vector<ae_algo_item> in = {{0, sizeof tg, tg}, {1, sizeof calc, &calc}};
    in.insert(in.end(), more.begin(), more.end());
    ae_algo_item out = {7, sizeof info, &info};
    ae_algo_item_group gi = {static_cast<uint32_t>(in.size()), in.data()}, go = {1, &out};
    EXPECT_EQ(l.lib.ext(AE_EXT_CTRL_GET_PIPE_INFO, l.host.sensor, &gi, sizeof gi, &go, sizeof go), 1);
    return info;
}

}  // namespace

// The uncalculated pipe information of platform 2: platform word 1, the exposure ratio of the
// result to the statistics frame (1024 when they match, held to the word when the statistics
// exposure is tiny), the tone-control switch and the tone curve of the last frame.
TEST(V7sHostPipe, UncalculatedRatioAndToneFields) {
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    for (int i = 0; i < 4; ++i) sample(l);
    ae_vsync_stat_exp_item stat = {};
    stat.exp = l.host.result;
    ASSERT_EQ(vsync(l, {{3, sizeof stat, &stat}}), 1);
    host_lines().clear();
    ae_pipe_info info = pipe_info(l, 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Pipe][0] calc:"),
              Lines{"[ae_algo_ext][Pipe][0] calc:0, ver:6101, plat:1, cust:0\n"});
    EXPECT_EQ(info.plat, 1);
    EXPECT_EQ(info.cust, 0);
    EXPECT_EQ(info.exp_ratio, 1024);
    EXPECT_EQ(info.ctrl_enable, 1);  // the built-in tuning leaves the pipe's tone control on
    EXPECT_EQ(info.fd_state, static_cast<int32_t>(0xabababab));  // the customer fields stay the host's
    EXPECT_EQ(info.anchor_g2, static_cast<int32_t>(0xabababab));
    EXPECT_GE(info.max_x, 4095);

    std::vector<uint8_t> whole(sizeof(ae_dbg_info_v7_s), 0);
    ae_algo_item item = {3, static_cast<uint32_t>(whole.size()), whole.data()};
    ae_algo_item_group out = {1, &item};
    ASSERT_EQ(l.lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &out, sizeof out), 1);
    ae_dbg_info_v7_s r;
    memcpy(&r, whole.data(), sizeof r);
    EXPECT_EQ(memcmp(info.ae_ltm, r.ltm_y, sizeof info.ae_ltm), 0);
    EXPECT_EQ(info.max_x, r.max_x);
    EXPECT_EQ(info.anchor_g1, r.anchor_g1);

    // A statistics exposure of 1 ns at gain 1/1024 against a real result: far beyond the word.
    stat.exp.entry[AE_EXP_IDX_NE].exp.exp = 1;
    stat.exp.entry[AE_EXP_IDX_NE].exp.afe = 1;
    ASSERT_EQ(vsync(l, {{3, sizeof stat, &stat}}), 1);
    EXPECT_EQ(pipe_info(l, 0).exp_ratio, 0x7fffffff);
}

// With "vendor.debug.ae.cust_enable" set a call without the calculate flag takes the customer
// path; it takes the statistics exposure (input 10), logs the pipe frame's exposure (input 11)
// and keeps the LTM interval (input 12); without a face the face state is 3.
TEST(V7sHostPipe, CustomerSwitchAndV7sInputs) {
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    for (int i = 0; i < 3; ++i) sample(l);
    setenv("vendor.debug.ae.cust_enable", "1", 1);
    sample(l);  // the property is read on the next frame
    ae_vsync_stat_exp_item stat = {};
    stat.ev_idx_stat = 321;
    stat.exp = l.host.result;
    ae_exp_setting_info pf = l.host.result;
    uint32_t ltms = 9;
    host_lines().clear();
    ae_pipe_info info = pipe_info(l, 0, {{10, sizeof stat, &stat}, {11, sizeof pf, &pf}, {12, sizeof ltms, &ltms}});
    unsetenv("vendor.debug.ae.cust_enable");
    EXPECT_TRUE(host_lines_with("Error").empty());
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Pipe][stat_exp][0] ev_idx_stat:321,").size(), 1u);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Pipe][pf_exp][0] exp_stat:").size(), 1u);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Pipe][pf_tone][0]"), Lines{"[ae_algo_ext][Pipe][pf_tone][0] ltms_interval:9"});
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Pipe][0] calc:0, ver:6101, plat:1, cust:0, bv:").size(), 1u);
    EXPECT_EQ(info.plat, 1);
    EXPECT_EQ(info.cust_calc, 1);
    EXPECT_EQ(info.fd_state, 3);
    EXPECT_EQ(info.exp_ratio, static_cast<int32_t>(0xabababab));  // the uncalculated fields stay the host's
    EXPECT_EQ(info.ctrl_enable, static_cast<int32_t>(0xabababab));
    EXPECT_GE(info.max_x, 4095);

    // The item of the LTM interval is refused above 4 bytes.
    uint8_t five[5] = {};
    host_lines().clear();
    pipe_info(l, 1, {{12, 5, five}});
    EXPECT_EQ(host_lines_with("[ae_algo_ext] Error"), Lines{"[ae_algo_ext] Error, item mismatch, type:12, size:5/4\n"});
}

// The EXIF block of platform 2: v7_0's header, and the control-point meter, tone and gain values
// in their entries, the same values the debug record carries.
TEST(V7sHostExif, HeaderAndV7sEntries) {
    Loop l;
    ASSERT_NO_FATAL_FAILURE(l.start(AE_PLATFORM_V7_S, 2));
    for (int i = 0; i < 6; ++i) sample(l);
    std::vector<uint8_t> block(sizeof(ae_exif_info) + sizeof(ae_exif_data), 0xee);
    ae_algo_item item = {1, static_cast<uint32_t>(block.size()), block.data()};
    ae_algo_item_group out = {1, &item};
    ASSERT_EQ(l.lib.ctrl(AE_ALGO_CTRL_GET_EXIF_DATA, kSensor, nullptr, 0, &out, sizeof out), 1);
    ae_exif_info info;
    memcpy(&info, block.data(), sizeof info);
    EXPECT_EQ(info.entry[0].tag, AE_EXIF_TAG_BASE);
    EXPECT_EQ(info.entry[0].value, 0x000B0009u);
    EXPECT_EQ(info.entry[1].value, 6101u);
    EXPECT_EQ(info.entry[2].value, 22142001u);

    std::vector<uint8_t> whole(sizeof(ae_dbg_info_v7_s), 0);
    item = {3, static_cast<uint32_t>(whole.size()), whole.data()};
    ASSERT_EQ(l.lib.ctrl(AE_ALGO_CTRL_DBG_INFO, kSensor, nullptr, 0, &out, sizeof out), 1);
    ae_dbg_info_v7_s r;
    memcpy(&r, whole.data(), sizeof r);
    const auto v = [&](uint32_t n) { return static_cast<int32_t>(info.entry[n].value); };
    EXPECT_EQ(info.entry[0x12D].tag, AE_EXIF_TAG_BASE + 0x12D);
    EXPECT_EQ(v(0x11F), r.dr[1]);
    EXPECT_EQ(v(0x120), r.dr[2]);
    EXPECT_EQ(v(0x121), r.dr[0]);
    EXPECT_EQ(v(0x12D), r.real_gain);
    EXPECT_EQ(v(0x133), r.tnc_gain);
    EXPECT_EQ(v(0x136), r.cp[4]);  // BT
    EXPECT_EQ(v(0x140), r.cp[0]);  // DT
    EXPECT_EQ(v(0x141), r.cp[8]);  // first threshold
    EXPECT_EQ(v(0x143), r.cp[24]); // first target
    EXPECT_EQ(v(0x144), r.cp[5]);  // GCT
    EXPECT_EQ(v(0x146), r.gains[0]);
    EXPECT_EQ(v(0x165), r.gains[2]);
    EXPECT_EQ(v(0x184), r.cp[2]);  // FP
    EXPECT_EQ(v(0x2DB), r.tnc_gain_lim);
    for (uint32_t i = 1; i < 6; ++i) {
        EXPECT_EQ(v(0x167 + i), r.anchor_x[i]) << i;
        EXPECT_EQ(v(0x16C + i), r.anchor_y[i]) << i;
    }
    EXPECT_GT(v(0x12D), 0);
}

}  // namespace ae_v7_s_loop_host_test
