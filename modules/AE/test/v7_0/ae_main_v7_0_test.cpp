// The v7_0 per-frame main through libmerrow's exports, loaded with dlopen, with a host that plays a
// camera (tools/camera): refused calls and items, the data gate, statistics that are missing,
// output items shorter than their records, sub-sampling, the result cache, master and slave
// cameras, the iris request and the exposure loop closing after a brightness step.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_host_capture.h"
#include "ae_db_fixture.h"
#include "ae_loop_tuning.h"
#include "ae_report_types.h"

namespace ae_main_v7_0_test {

using Lines = std::vector<std::string>;

namespace {

constexpr uint32_t kSensor = 0;
constexpr int32_t kTarget = ae_loop_tuning::kTarget;

class AeV7Main : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae.log.enable", "vendor.debug.ae_alg.log.level",
                                 "vendor.debug.ae.cache.enable", "vendor.debug.ae.iris", "vendor.debug.ae.dump.enable",
                                 "vendor.debug.ae.sub_sample", "vendor.debug.ae.lock"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.ae.log.enable", "1", 1);
        setenv("vendor.debug.ae.log.level", "4", 1);
        std::string why;
        ASSERT_TRUE(ae_loop_tuning::build(db.map, db.param, &why)) << why;
        ASSERT_NO_FATAL_FAILURE(lib.load());
        ASSERT_EQ(lib.install_logger(kSensor), 1);
        ASSERT_EQ(lib.select_platform(kSensor, AE_PLATFORM_V7_0), 1);
        host.ae = {lib.init, lib.main, lib.ctrl};
        host.sensor = host.master = kSensor;
        ASSERT_EQ(host.init(db.map.c_str(), db.param.c_str()), 1);
        // The loop tuning is one the library accepts as it is.
        EXPECT_EQ(host_lines_containing("warning"), Lines{});
        host_lines().clear();
    }

    int main_call(std::vector<ae_algo_item> in, std::vector<ae_algo_item> out) {
        ae_algo_item_group in_group = {static_cast<uint32_t>(in.size()), in.data()};
        ae_algo_item_group out_group = {static_cast<uint32_t>(out.size()), out.data()};
        return lib.main(kSensor, &in_group, sizeof in_group, &out_group, sizeof out_group);
    }

    // Frames until the loop is final-stable (the cache and iris tests start from there).
    void settle() {
        for (int i = 0; i < 40; ++i) ASSERT_EQ(host.run_frame(), 1);
        ASSERT_NEAR(static_cast<int>(host.sensor_model.luminance()), kTarget, kTarget / 10);
    }

    ae_db_test::Files db;
    Merrow lib;
    cam3a_camera::Host host;
    uint32_t ids[2] = {kSensor, kSensor};
};

}  // namespace

TEST_F(AeV7Main, RefusedGroupsAndTheDataGate) {
    ae_algo_item_group group = {0, nullptr};
    EXPECT_EQ(lib.main(kSensor, nullptr, 0, &group, sizeof group), 0);
    EXPECT_EQ(lib.main(kSensor, &group, sizeof group, &group, 8), 0);
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] Error, invalid parameters").size(), 2u);

    // Statistics without the camera item and the exposure output: wait, and say what arrived.
    host_lines().clear();
    ae_stat_desc desc = host.sensor_model.desc();
    EXPECT_EQ(main_call({{1, sizeof desc, &desc}}, {}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] waiting"),
              Lines{"[ae_algo_main][0] waiting for data collection, cnt:1/0, flag:2\n"});
    // The rest in a later call completes the set (the statistics bit is remembered).
    host_lines().clear();
    ae_exp_setting_info out = {};
    EXPECT_EQ(main_call({{0, sizeof ids, ids}}, {{2, sizeof out, &out}}), 1);
    EXPECT_TRUE(host_lines_with("[ae_algo_main][0] waiting").empty());
    // This call carried no statistics descriptor: not ready, nothing written.
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] stat not ready"), Lines{"[ae_algo_main][0] stat not ready, skip algo\n"});
}

TEST_F(AeV7Main, OversizedAndUnknownItemsAreLoggedAndSkipped) {
    std::vector<uint8_t> big(2048, 0);
    struct Case {
        bool input;
        uint32_t type;
        uint32_t max;
    };
    const Case cases[] = {{true, 0, 8}, {true, 1, 16}, {true, 4, 16}, {true, 5, 16}, {true, 6, 16},
                          {false, 2, 1336}, {false, 3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.input ? "in " : "out ") << c.type);
        host_lines().clear();
        ae_algo_item item = {c.type, c.max + 1, big.data()};
        if (c.input) {
            main_call({item}, {});
        } else {
            main_call({}, {item});
        }
        const std::string line = "[ae_algo_main][0] Error, item mismatch, type:" + std::to_string(c.type) +
                                 ", size:" + std::to_string(c.max + 1) + "/" + std::to_string(c.max) + "\n";
        EXPECT_EQ(host_lines_with("[ae_algo_main][0] Error"), Lines{line});
        // A refused item sets no received bit.
        EXPECT_EQ(host_lines_with("[ae_algo_main][0] waiting"),
                  Lines{"[ae_algo_main][0] waiting for data collection, cnt:" + std::to_string(c.input ? 1 : 0) + "/" +
                        std::to_string(c.input ? 0 : 1) + ", flag:0\n"});
    }
    host_lines().clear();
    main_call({{7, 4, big.data()}}, {{5, 4, big.data()}});
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] warning"),
              (Lines{"[ae_algo_main][0] warning, unknown main in item, idx:0, type:7\n",
                     "[ae_algo_main][0] warning, unknown main out item, idx:0, type:5\n"}));
}

TEST_F(AeV7Main, CarelessItemsNeverCrashAndShortOutputsAreNotOverrun) {
    // A list pointer of null with a count: nothing arrived.
    ae_algo_item_group none = {4, nullptr};
    EXPECT_EQ(lib.main(kSensor, &none, sizeof none, &none, sizeof none), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] waiting"),
              Lines{"[ae_algo_main][0] waiting for data collection, cnt:0/0, flag:0\n"});

    // Statistics and output items without data: the gate passes, the statistics are not ready and
    // nothing is written anywhere.
    host_lines().clear();
    EXPECT_EQ(main_call({{0, sizeof ids, ids}, {1, 16, nullptr}}, {{2, 1336, nullptr}, {3, 8, nullptr}}), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] stat not ready").size(), 1u);

    // A real frame into output items shorter than their records: only the declared bytes change.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(host.run_frame(), 1);
    host.begin_frame();
    ae_stat_desc desc = host.sensor_model.desc();
    std::vector<uint8_t> exp(1336 + 8, 0xa5);
    std::vector<uint8_t> iris(8, 0xa5);
    ASSERT_EQ(main_call({{0, sizeof ids, ids}, {1, sizeof desc, &desc}}, {{2, 100, exp.data()}, {3, 4, iris.data()}}), 1);
    EXPECT_NE(std::vector<uint8_t>(exp.begin(), exp.begin() + 100), std::vector<uint8_t>(100, 0xa5));
    EXPECT_EQ(std::vector<uint8_t>(exp.begin() + 100, exp.end()), std::vector<uint8_t>(exp.size() - 100, 0xa5));
    EXPECT_EQ(std::vector<uint8_t>(iris.begin() + 4, iris.end()), std::vector<uint8_t>(4, 0xa5));
}

TEST_F(AeV7Main, SubSamplingMetersEveryThirdFrameAndTheCtrlFlagSkipsAll) {
    int32_t rates[4] = {3, 30, 0, 0};
    ae_algo_item item = {1, sizeof rates, rates};
    ae_algo_item_group group = {1, &item};
    ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, kSensor, &group, sizeof group, nullptr, 0), 1);
    host_lines().clear();
    for (int i = 0; i < 7; ++i) ASSERT_EQ(host.run_frame(), 1);
    const Lines checks = host_lines_with("[check_sub_sample]");
    ASSERT_EQ(checks.size(), 7u);
    for (size_t i = 0; i < checks.size(); ++i) {
        const char* verdict = i % 3 == 0 ? "active" : "skip";
        EXPECT_EQ(checks[i], "[check_sub_sample][0] ae calc " + std::string(verdict) + ", cnt:3, offset:" +
                                 std::to_string(i) + ", subsample_en:0, subsample_cnt:0\n");
    }
    // Skipped frames mark their request's node.
    EXPECT_EQ(host_lines_with("[ae_algo_main][SubSample][0] found sub-sample").size(), 4u);

    // The VSYNC sub value 2 clears the calculation flag: every frame skips the metering.
    host.vsync.sub = 2;
    host_lines().clear();
    for (int i = 0; i < 2; ++i) ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[check_sub_sample]"),
              (Lines{"[check_sub_sample][0] ae calc skip by ctrl, cnt:3, ctrl:0\n",
                     "[check_sub_sample][0] ae calc skip by ctrl, cnt:3, ctrl:0\n"}));
    EXPECT_TRUE(host_lines_with("[get_stat_calc_7_0]").empty());
}

TEST_F(AeV7Main, ExposureFollowsABrightnessStepBothWays) {
    // Dark start: the exposure rises until the scene meets the target.
    host.sensor_model.scene = 20;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(host.run_frame(), 1);
    // The whole exposure: time and both gains (above a flicker period the ISP gain takes the rest).
    auto exposure = [this] {
        const cam3a_camera::Sensor& m = host.sensor_model;
        return static_cast<double>(m.exp_ns) * m.afe * m.isp;
    };
    const double dark_exposure = exposure();
    EXPECT_NEAR(static_cast<int>(host.sensor_model.luminance()), kTarget, kTarget / 10);

    // Four times brighter: the first frame sees it far above the target, the loop brings it back.
    host.sensor_model.scene = 80;
    const int after_step = static_cast<int>(host.sensor_model.luminance());
    EXPECT_GT(after_step, 3 * kTarget);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(host.run_frame(), 1);
    EXPECT_NEAR(static_cast<int>(host.sensor_model.luminance()), kTarget, kTarget / 10);
    const double bright_exposure = exposure();
    EXPECT_NEAR(bright_exposure / dark_exposure, 0.25, 0.05);
}

// A tuning engineer follows the loop on the "[AE_ALGO]" line: each frame's line carries the metered
// values and the BV that the AE information record reports for that frame.
TEST_F(AeV7Main, AlgoLineCarriesTheFramesMeteredValuesAndBv) {
    setenv("vendor.debug.ae.log.level", "5", 1);  // information and parameter lines
    host.sensor_model.scene = 40;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        host_lines().clear();
        ASSERT_EQ(host.run_frame(), 1);
        std::string text;
        for (const std::string& piece : host_lines()) text += piece;
        const size_t at = text.find("[AE_ALGO][0]");
        ASSERT_NE(at, std::string::npos);
        const std::string line = text.substr(at, text.find('\n', at) - at);
        // The value after ",label:" (the label's first value where it has several).
        auto value = [&line](const std::string& label) {
            const size_t p = line.find("," + label + ":");
            return p == std::string::npos ? INT32_MIN : atoi(line.c_str() + p + label.size() + 2);
        };

        ae_info_record info;
        memset(&info, 0, sizeof info);
        ae_algo_item item = {1, sizeof info, &info};
        ae_algo_item_group group = {1, &item};
        ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, kSensor, nullptr, 0, &group, sizeof group), 1);
        EXPECT_GT(info.cwv, 0);
        EXPECT_EQ(value("cwv"), info.cwv) << line;
        EXPECT_EQ(value("avgy"), info.avg) << line;
        EXPECT_EQ(value("cwr"), info.cwr) << line;
        EXPECT_EQ(value("bv"), info.bv) << line;
    }
}

TEST_F(AeV7Main, CacheHitsOnAStableSceneAndAChangedBlockInvalidatesIt) {
    setenv("vendor.debug.ae.cache.enable", "1", 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    host_lines().clear();
    for (int i = 0; i < 8; ++i) ASSERT_EQ(host.run_frame(), 1);
    EXPECT_FALSE(host_lines_with("[check_cache_hit] algo cache hit").empty());

    // One block 20 % brighter than the reference (threshold 10 %): invalid on that frame.
    host_lines().clear();
    host.begin_frame();
    uint8_t* y0 = host.sensor_model.stat.data() + AE_STAT_AAO_OFFSET + AE_AAO_PLANE_Y;
    uint32_t v;
    memcpy(&v, y0, sizeof v);
    v += v / 5;
    memcpy(y0, &v, sizeof v);
    ASSERT_EQ(host.finish_frame(), 1);
    EXPECT_EQ(host_lines_with("[check_cache_hit] force cache invalid"),
              Lines{"[check_cache_hit] force cache invalid aao:1,ratio_thd:10,pline:0,manual:0\n"});
    EXPECT_TRUE(host_lines_with("[check_cache_hit] algo cache hit").empty());
}

// A block is changed when the floor of its difference x 100 / reference exceeds the threshold
// (10 %): a reference of 1,000 with 1,109 is not (10.9 %), with 1,110 it is (11 %); either way the
// frame's values become the next reference.
TEST_F(AeV7Main, CacheChangeAtTheThreshold) {
    setenv("vendor.debug.ae.cache.enable", "1", 1);
    ASSERT_NO_FATAL_FAILURE(settle());
    for (int i = 0; i < 8; ++i) ASSERT_EQ(host.run_frame(), 1);
    const auto frame_with_block0 = [this](uint32_t v) {
        host_lines().clear();
        host.begin_frame();
        uint8_t* y0 = host.sensor_model.stat.data() + AE_STAT_AAO_OFFSET + AE_AAO_PLANE_Y;
        memcpy(y0, &v, sizeof v);
        return host.finish_frame();
    };
    ASSERT_EQ(frame_with_block0(1000), 1);  // the reference of the steps below
    const struct {
        uint32_t v;
        bool changed;
    } steps[] = {{1109, false}, {1000, false}, {1110, true}, {1000, false}, {890, true}, {1000, true}, {1000, false}};
    for (const auto& c : steps) {
        SCOPED_TRACE(c.v);
        ASSERT_EQ(frame_with_block0(c.v), 1);
        EXPECT_EQ(!host_lines_with("[check_cache_hit] force cache invalid aao:1").empty(), c.changed);
    }
}

TEST_F(AeV7Main, CacheDisabledSaysSo) {
    setenv("vendor.debug.ae.cache.enable", "0", 1);  // on by default
    ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[check_cache_hit]"), Lines{"[check_cache_hit] cache disable, skip check\n"});
}

TEST_F(AeV7Main, IrisRequestFollowsTheToleranceWhenTheIrisCanMove) {
    // Iris mode 2 (movable) at f/2.0; the property fixes the target iris.
    struct Case {
        const char* iris;
        uint32_t change;
    };
    for (const Case& c : {Case{"210", 0u}, Case{"211", 1u}}) {
        SCOPED_TRACE(c.iris);
        setenv("vendor.debug.ae.iris", c.iris, 1);
        uint32_t iris_info[2] = {2, 200};
        ae_algo_item item = {11, sizeof iris_info, iris_info};
        ae_algo_item_group group = {1, &item};
        ASSERT_EQ(lib.ctrl(AE_ALGO_CTRL_SET_VSYNC_INFO, kSensor, &group, sizeof group, nullptr, 0), 1);
        ASSERT_NO_FATAL_FAILURE(settle());
        EXPECT_EQ(host.iris[0], static_cast<uint32_t>(atoi(c.iris)));
        EXPECT_EQ(host.iris[1], c.change);
    }
}

TEST_F(AeV7Main, ASlaveKeepsItsExposureAndANewMasterClearsSkipMarks) {
    host.master = 3;  // another camera leads
    host.sensor_model.scene = 400;  // far too bright: a master would shorten the exposure
    // The sensor runs the slave's first output once the sensor delay has passed.
    for (int i = 0; i < host.delay; ++i) ASSERT_EQ(host.run_frame(), 1);
    const uint64_t first = host.sensor_model.exp_ns;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host.sensor_model.exp_ns, first);
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] skip ae, slave cam").size(), static_cast<size_t>(4 + host.delay));
    EXPECT_TRUE(host_lines_with("[handle_ae]").empty());
    EXPECT_TRUE(host_lines_with("[ae_algo_main][0] handle ae").empty());

    host.master = kSensor;
    host_lines().clear();
    ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_main][0] slave change to master"),
              Lines{"[ae_algo_main][0] slave change to master, clear waitting stat skip flag, master:3/0\n"});
    EXPECT_EQ(host_lines_with("[clear_skip_queue]").size(), 1u);
    EXPECT_FALSE(host_lines_with("[ae_algo_main][0] handle ae").empty());
}

TEST_F(AeV7Main, DebugCollectionFillsTheThreeHundredFrameRing) {
    setenv("vendor.debug.ae.dump.enable", "1", 1);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(host.run_frame(), 1);
    EXPECT_EQ(host_lines_with("[check_dbg_buff] alloc buff for dump").size(), 1u);
    EXPECT_EQ(host_lines_with("[collect_dbg_data]"),
              (Lines{"[collect_dbg_data] collect data done, frm:1/300, idx:1\n",
                     "[collect_dbg_data] collect data done, frm:2/300, idx:2\n"}));
    lib.reset(kSensor);  // the ring goes with the instance (the sanitizer build checks)
}

// A sensor id above 9 never has a tuning database: the built-in tuning meters it to mid grey too.
TEST_F(AeV7Main, BuiltInTuningAlsoClosesTheLoop) {
    cam3a_camera::Host other;
    other.ae = host.ae;
    other.sensor = other.master = 12;
    ASSERT_EQ(lib.install_logger(other.sensor), 1);
    ASSERT_EQ(lib.select_platform(other.sensor, AE_PLATFORM_V7_0), 1);
    ASSERT_EQ(other.init(nullptr, nullptr), 1);
    EXPECT_EQ(host_lines_with("[load_db_param] warning, load default parameter").size(), 1u);
    other.sensor_model.scene = 40;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(other.run_frame(), 1);
    EXPECT_NEAR(static_cast<int>(other.sensor_model.luminance()), kTarget, kTarget / 10);
}

// Frames that arrive while a sensor's init still waits for its items: the main waits for its own
// items the same way and, once they are complete, runs on what the instance has (no crash, no
// tuning of another sensor).
TEST_F(AeV7Main, FramesBeforeTheInitCompletesWaitThenRunSafely) {
    cam3a_camera::Host other;
    other.ae = host.ae;
    other.sensor = other.master = 2;
    ASSERT_EQ(lib.install_logger(other.sensor), 1);
    ASSERT_EQ(lib.select_platform(other.sensor, AE_PLATFORM_V7_0), 1);
    ae_init_stat_info stat = {1, 120, 90};
    ae_algo_item only_stat = {AE_INIT_ITEM_STAT, sizeof stat, &stat};
    ae_algo_item_group init_group = {1, &only_stat};
    ASSERT_EQ(lib.init(other.sensor, &init_group, sizeof init_group), 1);  // key and exposure still missing

    host_lines().clear();
    ae_stat_desc desc = other.sensor_model.desc();
    ae_algo_item in[] = {{1, sizeof desc, &desc}};
    ae_algo_item_group in_group = {1, in};
    ae_algo_item_group out_group = {0, nullptr};
    EXPECT_EQ(lib.main(other.sensor, &in_group, sizeof in_group, &out_group, sizeof out_group), 1);
    EXPECT_EQ(host_lines_with("[ae_algo_main][2] waiting"),
              Lines{"[ae_algo_main][2] waiting for data collection, cnt:1/0, flag:2\n"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(other.run_frame(), 1);
}

}  // namespace ae_main_v7_0_test
