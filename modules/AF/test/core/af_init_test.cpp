// initAF inside the core: what it keeps process-wide (the build type) and per device (the log
// switch, the slots' start values, the search interface), and the statistics window geometry.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "af_core.h"
#include "af_depthmap_double.h"
#include "af_init.h"
#include "af_log_module.h"
#include "af_main.h"
#include "af_param_update.h"
#include "af_property.h"
#include "af_test_host.h"
#include "af_tuning.h"

namespace af_init_test {

using af_test::props;
using af_tuning::edit_block;
using af_tuning::NvramBlock;

namespace {

int32_t count(const std::string& line) {
    int32_t n = 0;
    for (const std::string& l : cam3a_test::LoggerCapture::lines()) n += l == line ? 1 : 0;
    return n;
}

// A device with every module buffer, initialised from the builders' record and `block`.
af_Main_Data* initialised(uint32_t device, NvramBlock* block = nullptr, af_InitInput in = af_tuning::initInput()) {
    AF_Create_Log(device);
    af_core_CreateModules(device, 0);
    af_HwConfig hw = {};
    af_InitOutput out = {};
    initAF(af_Device(device), &in, &hw, block ? &block->data() : nullptr, &out);
    return AF_GetBuf_Main(device);
}

}  // namespace

// "ro.build.type" is read once per process: each case is a process of its own, and a later
// change of the property is not seen.
class AfBuildType : public ::testing::TestWithParam<std::pair<const char*, int32_t>> {};

TEST_P(AfBuildType, IsReadOncePerProcess) {
    af_test::install(1);
    props()["vendor.debug.af.log.enable"] = "1";
    props()["ro.build.type"] = GetParam().first;
    af_Main_Data* main = initialised(0);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->locks.build_type, GetParam().second);
    EXPECT_EQ(count("[initAF]Build type " + std::string(GetParam().first) + "\n"), 1);
    props()["ro.build.type"] = "user";
    initialised(1);
    EXPECT_EQ(AF_GetBuf_Main(1)->locks.build_type, GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Types, AfBuildType,
                         ::testing::Values(std::make_pair("user", 3), std::make_pair("userdebug", 2),
                                           std::make_pair("eng", 1), std::make_pair("users", 0),
                                           std::make_pair("", 0)));

// "vendor.debug.af.log_off_cam" names devices by bit: 5 switches off the logs of devices 0 and 2;
// "vendor.debug.af.log_off_dev" matches the camera id's bits.
TEST(AfInit, LogSwitchOffByProperty) {
    af_test::install(1);
    props()["vendor.debug.af.log.enable"] = "1";
    props()["vendor.debug.af.log_off_cam"] = "5";
    props()["vendor.debug.af.log_off_dev"] = "8";
    for (uint32_t d = 0; d < 4; ++d) {
        af_InitInput in = af_tuning::initInput();
        in.camera_id = d == 3 ? 12 : 1;
        initialised(d, nullptr, in);
    }
    EXPECT_EQ(AF_GetBuf_Log(0)->disabled, 1);
    EXPECT_EQ(AF_GetBuf_Log(1)->disabled, 0);
    EXPECT_EQ(AF_GetBuf_Log(2)->disabled, 1);
    EXPECT_EQ(AF_GetBuf_Log(3)->disabled, 1);
    EXPECT_EQ(count("[initAF] manual disable sensor ID 2 log. property 5\n"), 1);
    EXPECT_EQ(count("[initAF] manual disable cam 3(12) log. property 8\n"), 1);
}

// What initialisation leaves in the slots: the modules' start values, the zoom-tracking and
// point-light scene resets, and the infinity-scene words when their collection is on.
TEST(AfInit, SlotsStartValues) {
    af_test::install(0);
    af_Main_Data* main = initialised(2);
    ASSERT_NE(main, nullptr);
    const af_TuningSlots& s = main->slots;
    EXPECT_EQ(s.hw_cali_param[0], 0);
    EXPECT_EQ(s.hw_cali_param[1], 4);
    EXPECT_EQ(s.hw_cali_param[2], 60);
    EXPECT_EQ(s.hw_set_filter, -1);
    EXPECT_EQ(s.hw_set_min_thr, 3000);
    EXPECT_EQ(s.sync_param[0], -1);
    EXPECT_EQ(s.sync_param[1], -1);
    EXPECT_EQ(s.zoom_track_mode, -1);
    EXPECT_EQ(s.pl_scene_check[0], -1);
    EXPECT_EQ(s.pl_scene_check[2], -1);
    EXPECT_EQ(main->control.isd[0], 0);

    main->slots.inf_scn_data_en = 1;
    main->slots.zoom_track_info[1] = 7;
    af_InitInput in = af_tuning::initInput();
    af_HwConfig hw = {};
    initAF(af_Device(2), &in, &hw, nullptr, nullptr);
    EXPECT_EQ(main->slots.zoom_track_info[1], 0);
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(main->control.isd[i], i == 4 ? 65535 : 9999) << i;
}

// The point-light override writes one word of the pl block; a word index beyond 127 is the last
// word.
TEST(AfInit, PointLightOverrideClampsItsIndex) {
    af_test::install(0);
    props()["vendor.debug.af.plnvram"] = "120000017";  // index 200, value 17
    NvramBlock block;
    af_Main_Data* main = initialised(3, &block);
    ASSERT_NE(main, nullptr);
    int32_t last = 0;
    memcpy(&last, reinterpret_cast<const uint8_t*>(main->tuning.pl) + 4 * 127, sizeof last);
    EXPECT_EQ(last, 17);
    EXPECT_EQ(main->locks.init.pl_override, 120000017);
}

// The statistics window. Not the face statistics: the frame whole, or in modes 0 and 4 the part
// an active zoom crop takes (even sizes, centred). Face statistics: the frame scaled by the face
// module's ratios, placed by the rotation; an offset whose difference is negative is taken whole.
TEST(AfStatWindow, FollowsModeCropAndRotation) {
    struct Case {
        int32_t mode, rotation;
        af_Rect crop;
        int32_t ratio_a, ratio_b;
        af_StatWindow want;
    } cases[] = {
        {1, 0, {0, 0, 0, 0}, 0, 0, {4000, 3000, 0, 0}},
        {1, 0, {0, 0, 2000, 1500}, 0, 0, {4000, 3000, 0, 0}},          // mode 1 ignores the crop
        {0, 0, {0, 0, 2000, 1500}, 0, 0, {2000, 1500, 1000, 750}},
        {4, 0, {0, 0, 1999, 1501}, 0, 0, {1998, 1500, 1001, 750}},      // rounded down to even
        {0, 0, {0, 0, 4000, 1500}, 0, 0, {4000, 3000, 0, 0}},           // not smaller: no crop
        {0, 0, {0, 0, -2000, -1500}, 0, 0, {4000, 3000, 0, 0}},         // negative: no crop
        {3, 0, {}, 200, 400, {2000, 750, 1000, 0}},
        {3, -180, {}, 200, 400, {2000, 750, 1000, 2250}},
        {3, -90, {}, 200, 400, {1000, 1500, 0, 750}},
        {3, 90, {}, 200, 400, {1000, 1500, 3000, 750}},
        {3, 0, {}, 0, 0, {0, 0, 2000, 0}},                              // a ratio of 0
        {3, 0, {}, 50, 100, {8000, 3000, -4000, 0}},                    // wider than the frame
    };
    for (const Case& c : cases) {
        af_StatWindowIn in = {4000, 3000, c.rotation, c.mode, c.crop, 4000, 3000, c.ratio_a, c.ratio_b};
        const af_StatWindow got = afc_statWindowOf(in);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rotation " << c.rotation << " crop " << c.crop.w);
        EXPECT_EQ(got.w, c.want.w);
        EXPECT_EQ(got.h, c.want.h);
        EXPECT_EQ(got.x, c.want.x);
        EXPECT_EQ(got.y, c.want.y);
    }
}

// The device's window: mode 1 on a 4000 x 3000 frame without a crop is the frame; missing result
// pointers are refused.
TEST(AfStatWindow, DeviceWindowWithoutCrop) {
    af_test::install(0);
    initialised(4);
    uint32_t w = 0, h = 0;
    int32_t x = -1, y = -1;
    EXPECT_EQ(afc_calcStatWindow(af_Device(4), 4000, 3000, &w, &h, &x, &y, 0, 1), 0);
    EXPECT_EQ(w, 4000u);
    EXPECT_EQ(h, 3000u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(afc_calcStatWindow(af_Device(4), 4000, 3000, nullptr, &h, &x, &y, 0, 1), 2);
}

// AF_SET_EXTERNAL_FUNCTION_SET after initialisation: a search handle that logs follows the new
// log function; one initialised without logging stays silent.
TEST(AfInit, NewLogFunctionReachesLoggingSearchHandles) {
    af_test::install(1);
    props()["vendor.debug.af.log.enable"] = "1";
    af_Main_Data* logging = initialised(5);
    props()["vendor.debug.af.log.enable"] = "0";
    af_ResetPropertyCache();
    af_Main_Data* silent = initialised(6);
    ASSERT_TRUE(logging && silent);
    EXPECT_EQ(logging->search.handle.log, g_af_log.active);
    EXPECT_EQ(silent->search.handle.log, nullptr);
    struct Other {
        static int log(const char*, ...) { return 0; }
    };
    const ext_func_common functions = {Other::log, nullptr, nullptr, nullptr};
    af_set_external_functions(5, &functions, sizeof functions);
    af_core_RepointSearchLogs();
    EXPECT_EQ(logging->search.handle.log, Other::log);
    EXPECT_EQ(silent->search.handle.log, nullptr);
}

// The object-tracking configuration in its field order from the revs, coefs and scene2 words;
// at initialisation the change-count properties replace the tuning's counts (the face counts
// whenever theirs is non-zero), the reload keeps the tuning's.
TEST(AfInit, ObjectTrackingConfigurationFromTheTuning) {
    af_test::install(0);
    props()["vendor.debug.af.mdchgcnt"] = "12005";
    props()["vendor.debug.af.mdchgcntfd"] = "-3";
    NvramBlock block;
    // Each word is 100 + its field's number in the configuration (17 and 18 from coefs and scene2).
    edit_block<af_revs_View>(block.get()->revs, [](af_revs_View& v) {
        v.ot_cnt = 100;
        v.ot_skip_face_en = 101;
        v.md_iso_thr = 102;
        v.md_lv_thr = 103;
        v.stb_thd = 104;
        v.md_cur_pos_diff = 105;
        v.ot_word_168 = 106;
        v.md_mode = 107;
        v.demo_en = 108;
        v.fd_dist = 109;
        v.ot_overlap_thr = 110;
        v.face_depth_range = 111;
        v.md_out_mode = 112;
        for (int32_t i = 0; i < 4; ++i) v.md_chg_cnt[i] = 113 + i;
        v.ot_word_196 = 119;
    });
    edit_block<af_coefs_View>(block.get()->coefs, [](af_coefs_View& v) { v.ai_sky_enable = 117; });
    edit_block<af_scene2_View>(block.get()->scene2, [](af_scene2_View& v) { v.ai_sky_roi = 4118; });
    auto& calls = af_depthmap_double::depthmap().ot_configs;
    calls.clear();
    initialised(8, &block);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(af_depthmap_double::depthmap().ot_contexts.back(), &AF_GetBuf_Main(8)->control.md_context);
    int32_t got[20];
    memcpy(got, &calls[0], sizeof got);
    const int32_t at_init[20] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 5, 12, -3, 0, 117, 118, 119};
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(got[i], at_init[i]) << i;

    afc_updateParameter(af_Device(8), nullptr);
    ASSERT_EQ(calls.size(), 2u);
    int32_t reloaded[20];
    memcpy(reloaded, &calls[1], sizeof reloaded);
    for (int32_t i = 13; i < 17; ++i) EXPECT_EQ(reloaded[i], 100 + i) << i;
}

}  // namespace af_init_test
