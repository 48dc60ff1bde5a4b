// Staggered HDR through libmerrow's exports, loaded with dlopen, with a host that plays a camera
// whose sensor applies each exposure two frames after the frame it was decided for: the target
// mode and the sensor's staggered information arrive as run-time items, then every frame's result
// carries the mode's exposures at the achieved ratios, and the AE information reports them; the
// automatic HDR detection follows the contrast of the camera's scene; the multi-shot query plans
// three shots.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_db_fixture.h"
#include "ae_ext_items.h"
#include "ae_frame_items.h"
#include "ae_host_capture.h"
#include "ae_loop_tuning.h"
#include "ae_report_types.h"

namespace ae_hdr_host_test {

using Lines = std::vector<std::string>;

namespace {

constexpr uint32_t kSensor = 0;
constexpr int32_t kRatioMin = 2048;  // x1000; powers of two pass the log2 interpolation exactly
constexpr int32_t kRatioMax = 4096;
constexpr int kOnFrames = 3;
constexpr int kOffFrames = 2;

class AeV7Hdr : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae_alg.log.level",
                                 "vendor.debug.ae.cache.enable", "vendor.debug.ae.iris", "vendor.debug.ae.dump.enable",
                                 "vendor.debug.ae.sub_sample", "vendor.debug.ae.lock"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", "512", 1);  // the HDR lines
        std::string why;
        // HDR ratios between 2x and 4x at every BV.
        ASSERT_TRUE(ae_loop_tuning::build(db.map, db.param, &why, [](config::ae_group_Param& g) {
            g.hdr.max_rt.cnt = 1;
            g.hdr.max_rt.y[0] = kRatioMax;
            g.hdr.min_rt.cnt = 1;
            g.hdr.min_rt.y[0] = kRatioMin;
            // Automatic HDR detection by the EV difference between the brightest and darkest 30 %
            // of the luminance histogram: on at 1.5 EV for 3 frames, off below 1 EV for 2.
            g.hdr.auto_detect_en = 1;
            g.hdr.hdrdt_dark_pct = 300;
            g.hdr.hdrdt_bright_pct = 100;
            g.hdr.hdrdt_bin_lo = 0;
            g.hdr.hdrdt_bin_hi = 1023;
            g.hdr.hdrdt_hlpcnt_thd = 1;
            g.hdr.hdrdt_on_evd = 1500;
            g.hdr.hdrdt_off_evd = 1000;
            g.hdr.hdrdt_on_frm = kOnFrames;
            g.hdr.hdrdt_off_frm = kOffFrames;
        })) << why;
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kSensor), 1);
        ASSERT_EQ(lib.select_platform(kSensor, AE_PLATFORM_V7_0), 1);
        host.ae = {lib.init, lib.main, lib.ctrl};
        host.sensor = host.master = kSensor;
        // Sensor gains on steps of 1/16x (no table), so that the split can meet a ratio closely.
        host.device.table[0] = 0;
        ASSERT_EQ(host.init(db.map.c_str(), db.param.c_str()), 1);
        // What the sensor runs until the first decided exposure reaches it.
        host.stat_exp.exp.entry[AE_EXP_IDX_NE].exp = {1, 0, host.sensor_model.exp_ns, 0, host.sensor_model.afe,
                                                      host.sensor_model.isp, 200, 0, 100};
    }

    // Run-time items 0 (the target mode) and 5 (the sensor's staggered-HDR information).
    int set_hdr(int32_t mode, uint32_t valid_exp) {
        int32_t modes[8] = {0, 0, 0, 0, mode, 50, 4000, 3000};
        ae_stg_hdr_info stg;
        memset(&stg, 0, sizeof stg);
        stg.stg_valid_exp_num = valid_exp;
        stg.stg_type = 1;
        ae_algo_item on[] = {{0, sizeof modes, modes}, {5, sizeof stg, &stg}};
        ae_algo_item_group change = {2, on};
        return lib.ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, kSensor, &change, sizeof change, nullptr, 0);
    }

    // One frame; the camera's sensor runs the exposure decided two frames before.
    void delayed_frame() { ASSERT_EQ(host.run_frame(), 1); }

    ae_db_test::Files db;
    Merrow lib;
    cam3a_camera::Host host;
};

double product(const ae_exp_entry& e) { return static_cast<double>(e.exp) * e.afe; }

}  // namespace

TEST_F(AeV7Hdr, StaggeredFramesCarryTheSplit) {
    ASSERT_EQ(set_hdr(10, 3), 1);
    host.sensor_model.scene = 40;
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        host_lines().clear();
        ASSERT_NO_FATAL_FAILURE(delayed_frame());
        const ae_exp_setting_info& r = host.result;
        // Mode 10 with three exposures: NE, ME and SE, each ratio to the next one, and the full
        // ratio NE to SE, which the split meets within the tuned range.
        ASSERT_EQ(r.exp_cnt, 3u);
        for (int idx : {AE_EXP_IDX_NE, AE_EXP_IDX_ME, AE_EXP_IDX_SE}) EXPECT_EQ(r.entry[idx].exp.valid, 1) << idx;
        const ae_exp_entry& ne = r.entry[AE_EXP_IDX_NE].exp;
        const ae_exp_entry& me = r.entry[AE_EXP_IDX_ME].exp;
        const ae_exp_entry& se = r.entry[AE_EXP_IDX_SE].exp;
        EXPECT_NEAR(r.ratio.entry[AE_EXP_IDX_NE].ratio, 1000.0 * product(ne) / product(me), 2.0);
        EXPECT_NEAR(r.ratio.entry[AE_EXP_IDX_ME].ratio, 1000.0 * product(me) / product(se), 2.0);
        EXPECT_EQ(r.ratio.entry[AE_EXP_IDX_SE].ratio, 1000u);
        EXPECT_NEAR(r.ratio.full_rto, 1000.0 * product(ne) / product(se), 2.0);
        EXPECT_GE(r.ratio.full_rto, kRatioMin * 99 / 100);
        EXPECT_LE(r.ratio.full_rto, kRatioMax * 101 / 100);
        EXPECT_EQ(host_lines_with("[dbg_hdr_ev_set] NE:").size(), 1u);
        EXPECT_EQ(host_lines_with("[dbg_hdr_rt] HDRMode:10, calc_exp_num:3, ").size(), 1u);
        EXPECT_EQ(host_lines_with("[update_vhdr_exp_cnt_v7_0] target_mode:10, valid_exp_num:3, calc_exp_num:3").size(),
                  1u);
    }
    const ae_exp_setting_info& r = host.result;

    // The AE information: the ratios between the exposures (x100), the seamless result (no
    // switch) and the exposure count.
    ae_info_record info;
    memset(&info, 0, sizeof info);
    ae_algo_item item = {1, sizeof info, &info};
    ae_algo_item_group group = {1, &item};
    ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &group, sizeof group), 1);
    EXPECT_EQ(info.rt_le_me, static_cast<int32_t>(r.ratio.entry[AE_EXP_IDX_NE].ratio / 10));
    EXPECT_EQ(info.rt_me_se, static_cast<int32_t>(r.ratio.entry[AE_EXP_IDX_ME].ratio / 10));
    EXPECT_EQ(info.rt_se_vse, 100);
    EXPECT_EQ(info.seamless_res, 2);
    EXPECT_EQ(info.cur_exp_num, 3);

    // Back to a single exposure: the ratios return to 1x.
    ASSERT_EQ(set_hdr(0, 1), 1);
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(delayed_frame());
    EXPECT_EQ(host.result.exp_cnt, 1u);
    EXPECT_EQ(host.result.ratio.full_rto, 1000u);
    ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &group, sizeof group), 1);
    EXPECT_EQ(info.rt_le_me, 100);
    EXPECT_EQ(info.cur_exp_num, 1);
}


// The exposure query with the staggered information (input 5): the NE of the EV from the tuning's
// exposure table, split at the host's initial ratio, in output item 6.
TEST_F(AeV7Hdr, ExposureQuerySplitsAtTheInitialRatio) {
    auto item = [](uint32_t type, uint32_t size, void* data) { return ae_algo_item{type, size, data}; };
    ae_para_info para = {};
    ae_algo_item para_in[] = {item(8, sizeof host.device.ptrs, host.device.ptrs)};
    ae_algo_item para_out[] = {item(3, sizeof para, &para)};
    ae_algo_item_group pin = {1, para_in}, pout = {1, para_out};
    ASSERT_EQ(lib.ext(AE_EXT_CTRL_GET_PARA_INFO, kSensor, &pin, sizeof pin, &pout, sizeof pout), 1);

    int32_t mode[2] = {10, 0};
    int32_t ev[2] = {5000, 30};
    uint32_t flicker = 50;
    ae_exp_hdr_input hdr;
    memset(&hdr, 0, sizeof hdr);
    hdr.init_ratio = 4000;
    hdr.stg.stg_valid_exp_num = 3;
    hdr.stg.stg_type = 1;
    ae_exp_setting_info setting;
    memset(&setting, 0, sizeof setting);
    ae_algo_item in[] = {item(0, sizeof mode, mode), item(1, sizeof ev, ev),
                         item(2, sizeof host.device.ptrs, host.device.ptrs), item(3, sizeof flicker, &flicker),
                         item(4, sizeof para, &para), item(5, sizeof hdr, &hdr)};
    ae_algo_item out[] = {item(6, sizeof setting, &setting)};
    ae_algo_item_group gin = {6, in}, gout = {1, out};
    host_lines().clear();
    ASSERT_EQ(lib.ext(AE_EXT_CTRL_GET_EXP_SETTING, kSensor, &gin, sizeof gin, &gout, sizeof gout), 1);
    const ae_exp_entry& ne = setting.entry[AE_EXP_IDX_NE].exp;
    const ae_exp_entry& se = setting.entry[AE_EXP_IDX_SE].exp;
    ASSERT_GT(product(ne), 0.0);
    EXPECT_NEAR(setting.ratio.full_rto, 4000, 40);
    EXPECT_NEAR(1000.0 * product(ne) / product(se), setting.ratio.full_rto, 2.0);
    EXPECT_EQ(setting.entry[AE_EXP_IDX_ME].exp.valid, 1);
    EXPECT_NEAR(setting.ratio.entry[AE_EXP_IDX_NE].ratio, 2000, 20);  // ME half way in log2
    EXPECT_EQ(host_lines_with("[vhdr_get_init_ev_v7_0] NE:").size(), 1u);
}

// Automatic HDR detection on the camera: a centre four times brighter than the rest (2 EV) turns
// the decision (AE information byte 172) on after the on-frame count; a flat scene turns it off
// after the off count.
TEST_F(AeV7Hdr, AutomaticDetectionFollowsTheSceneContrast) {
    host.sensor_model.histograms = true;
    host.sensor_model.scene = 40;
    ae_info_record info;
    ae_algo_item item = {1, sizeof info, &info};
    ae_algo_item_group group = {1, &item};
    auto decision = [&]() {
        memset(&info, 0, sizeof info);
        EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &group, sizeof group), 1);
        int32_t word;
        memcpy(&word, reinterpret_cast<const uint8_t*>(&info) + 172, sizeof word);
        return word;
    };
    for (int i = 0; i < 10; ++i) ASSERT_EQ(host.run_frame(), 1);  // the flat-ish default scene: off
    EXPECT_EQ(decision(), 0);

    host.sensor_model.centre_gain = 4.0;
    for (int i = 1; i <= kOnFrames; ++i) {
        ASSERT_EQ(host.run_frame(), 1);
        EXPECT_EQ(decision(), i == kOnFrames ? 1 : 0) << i;
    }
    for (int i = 0; i < 5; ++i) ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(decision(), 1);

    host.sensor_model.centre_gain = 1.0;
    for (int i = 1; i <= kOffFrames; ++i) {
        ASSERT_EQ(host.run_frame(), 1);
        EXPECT_EQ(decision(), i == kOffFrames ? 0 : 1) << i;
    }
}

// The multi-shot query: before a tuning is loaded it refuses with its warning; then the plan fills
// output item 7 with the three shots, and the one-line summary is written under the default mask.
TEST_F(AeV7Hdr, MultiShotPlanThroughTheExports) {
    auto item = [](uint32_t type, uint32_t size, void* data) { return ae_algo_item{type, size, data}; };
    constexpr uint32_t kOther = 1;  // an id whose tuning was never loaded
    ASSERT_EQ(lib.install_logger(kOther), 1);
    ASSERT_EQ(lib.select_platform(kOther, AE_PLATFORM_V7_0), 1);
    ae_exp_setting_info plan;
    memset(&plan, 0, sizeof plan);
    ae_algo_item out[] = {item(7, sizeof plan, &plan)};
    ae_algo_item_group gout = {1, out};
    ae_algo_item dev_only[] = {item(2, sizeof host.device.ptrs, host.device.ptrs)};
    ae_algo_item_group gdev = {1, dev_only};
    host_lines().clear();
    EXPECT_EQ(lib.ext(AE_EXT_CTRL_GET_MSHOT_SETTING, kOther, &gdev, sizeof gdev, &gout, sizeof gout), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_ext][Mshot]"), Lines{"[ae_algo_ext][Mshot][1] warning, db is not ready\n"});

    // The default log mask: parameter lines only.
    unsetenv("vendor.debug.ae.log.enable");
    ASSERT_EQ(host.run_frame(), 1);
    std::vector<uint8_t> raw(1261628);
    const uint32_t over = 300, total = 1000;
    memcpy(raw.data() + 1253392 + 4 * 200, &over, 4);
    memcpy(raw.data() + 1261624, &total, 4);
    struct {
        uint32_t size;
        uint32_t reserved;
        const void* data;
    } raw_item = {static_cast<uint32_t>(raw.size()), 0, raw.data()};
    static_assert(sizeof raw_item == 16, "input item 5 is 16 bytes");
    int32_t bv[2] = {3000, 0};
    uint32_t aperture = 200;
    ae_exp_setting_info reference = host.result;
    ae_algo_item in[] = {item(0, sizeof bv, bv), item(2, sizeof host.device.ptrs, host.device.ptrs),
                         item(3, sizeof aperture, &aperture), item(5, sizeof raw_item, &raw_item),
                         item(6, sizeof reference, &reference)};
    ae_algo_item_group gin = {5, in};
    host_lines().clear();
    ASSERT_EQ(lib.ext(AE_EXT_CTRL_GET_MSHOT_SETTING, kSensor, &gin, sizeof gin, &gout, sizeof gout), 1);
    EXPECT_EQ(plan.exp_cnt, 3u);
    for (int idx : {AE_EXP_IDX_LE, AE_EXP_IDX_NE, AE_EXP_IDX_SE}) {
        EXPECT_EQ(plan.entry[idx].exp.valid, 1) << idx;
        EXPECT_GT(plan.entry[idx].exp.exp, 0u) << idx;
    }
    const Lines summary = host_lines_with("[AE_MSHOT][0]ver:6101,in_exp_cnt:");
    ASSERT_EQ(summary.size(), 1u) << host_lines().size();
    EXPECT_NE(summary[0].find(",out_exp_cnt:3,"), std::string::npos) << summary[0];
    EXPECT_NE(summary[0].find(",oe_rt:307/0/307,"), std::string::npos) << summary[0];
}

}  // namespace ae_hdr_host_test
