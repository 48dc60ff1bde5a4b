// The sub-module registry against a recording double of the assists and the statistic adaptor:
// the order of each loop, the lines of missing operations, the configuration and parameter
// records the entries pack from the core context.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_assist_double.h"
#include "awb_test_log.h"
#include "base/awb_default_func.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "core/awb_submodule_calls.h"
#include "log_capture.h"

using assist_double::calls;
using assist_double::seen;
using awb_test::HostLog;
using awb_test::LevelLine;
using cam3a_test::LoggerCapture;
using Names = std::vector<std::string>;

namespace {

int get_prop_stub(const char*, char* value) {
    value[0] = '\0';
    return 0;
}
int set_prop_stub(const char*, const char*) { return 0; }

class AwbRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        core = std::make_unique<awb_core_data>();
        core->sensor = 0;
        core->log_sensor = 0;
        core->log_enable = 1;
        core->log = HostLog::log;
        core->err_log = LoggerCapture::log;
        core->get_prop = get_prop_stub;
        core->set_prop = set_prop_stub;
        core->awb_mode = 1;
        core->stat.platform = 7;
        core->sensor_setup.pb = {24, 18, 5, 4};
        awb_algo_slot_table[0].core = core.get();
        awb_algo_slot_table[0].state = AWB_SLOT_CREATED;
    }
    void TearDown() override { awb_algo_slot_table[0].core = nullptr; }

    // The calls of one loop, the capture emptied first.
    Names run(int32_t (*loop)(awb_core_data*)) {
        calls().clear();
        HostLog::lines().clear();
        LoggerCapture::clear();
        EXPECT_EQ(loop(core.get()), 0);
        return calls();
    }

    std::unique_ptr<awb_core_data> core;
};

// Each loop runs the six entries in registration order, then the adaptor's matching call; the
// entries without an operation are logged and skipped.
TEST_F(AwbRegistry, LoopsRunTheEntriesInOrder) {
    EXPECT_EQ(run(awb_submodule_constr), (Names{"face_constr", "sa_constr", "moonast_constr", "pdamp_constr",
                                                 "pwb_constr", "cs_constr", "hw_adapt_set_print_func"}));
    EXPECT_EQ(core->registry.count, 6);
    EXPECT_EQ(std::vector<uint8_t>(core->registry.id, core->registry.id + 6), (std::vector<uint8_t>{2, 3, 4, 6, 1, 5}));

    // Automatic mode: no preference white balance.
    EXPECT_EQ(run(awb_submodule_init),
              (Names{"face_init", "sa_init", "moonast_init", "pdamp_init", "cs_init", "hw_adapt_init"}));
    core->awb_mode = 2;
    EXPECT_EQ(run(awb_submodule_init),
              (Names{"face_init", "sa_init", "moonast_init", "pdamp_init", "pwb_init", "cs_init", "hw_adapt_init"}));

    EXPECT_EQ(run(awb_submodule_set_param), (Names{"face_set_param", "sa_set_param", "moonast_set_nvram",
                                                    "pdamp_set_param", "pwb_set_param", "cs_set_param",
                                                    "hw_adapt_set_stat_config"}));
    EXPECT_TRUE(HostLog::with("[0] Invalid").empty());

    EXPECT_EQ(run(awb_submodule_uninit), (Names{"face_uninit", "sa_uninit", "pdamp_uninit", "pwb_uninit"}));
    EXPECT_EQ(HostLog::lines(), (std::vector<LevelLine>{{1, "[0]Invalid sub-module function call - uninit(2)"},
                                                        {1, "[0]Invalid sub-module function call - uninit(5)"}}));
}

// The AI-map entry has no notify operation: one line per event, whatever its number; the event
// reaches every other entry and the adaptor.
TEST_F(AwbRegistry, NotifyLogsTheMissingAiMapOperationOncePerEvent) {
    ASSERT_EQ(awb_submodule_constr(core.get()), 0);
    for (const int32_t event : {1, 2, 3, 4, 5, 6, 42}) {
        calls().clear();
        seen().events.clear();
        HostLog::lines().clear();
        EXPECT_EQ(awb_submodule_notify(core.get(), event), 0);
        EXPECT_EQ(calls(), (Names{"face_notify", "sa_notify", "pdamp_notify", "pwb_notify", "cs_notify",
                                  "hw_adapt_notify"}))
            << event;
        EXPECT_EQ(seen().events, std::vector<int32_t>{event});
        EXPECT_EQ(HostLog::lines(),
                  (std::vector<LevelLine>{
                      {1, "[0] Invalid sub-module function call - notify (2) Evt:" + std::to_string(event)}}))
            << event;
    }
}

// The configuration records carry the core's callbacks, words and sensor index and the constant
// groups; the face record's block count is filter width times filter height.
TEST_F(AwbRegistry, ConfigurationRecordsFromTheCore) {
    core->sensor = 2;
    core->props.test_mode = 3;
    core->props.systrace_tag = 1;
    ASSERT_EQ(awb_submodule_constr(core.get()), 0);
    const int32_t constants[10] = {0, 100, 10, 4, 0, 18, 19, 22, 23, 10};
    const auto& s = seen();

    EXPECT_EQ(s.face_config.sensor, 2);
    EXPECT_EQ(s.face_config.log, HostLog::log);
    EXPECT_EQ(s.face_config.log2, LoggerCapture::log);
    EXPECT_EQ(s.face_config.log_enable, 1);
    EXPECT_EQ(std::memcmp(s.face_config.constant, constants, sizeof constants), 0);
    EXPECT_EQ(s.face_config.filter_blocks, 20);
    EXPECT_EQ(s.face_config.test_mode, 3);

    EXPECT_EQ(s.sa_config.sensor, 2);
    EXPECT_EQ(s.sa_config.get_prop, get_prop_stub);
    EXPECT_EQ(s.sa_config.set_prop, set_prop_stub);
    EXPECT_EQ(s.sa_config.trace_tag, 1);
    EXPECT_EQ(std::memcmp(s.sa_config.constant, constants, 9 * sizeof(int32_t)), 0);
    EXPECT_EQ(s.sa_config.test_mode, 3);

    EXPECT_EQ(s.ma_config.sensor, 2);
    EXPECT_EQ(s.ma_config.log, HostLog::log);
    EXPECT_EQ(s.ma_config.set_prop, set_prop_stub);

    EXPECT_EQ(s.pdamp_config.sensor, 2);
    EXPECT_EQ(s.pdamp_config.err_log, LoggerCapture::log);
    EXPECT_EQ(std::memcmp(s.pdamp_config.constant, constants, 9 * sizeof(int32_t)), 0);

    EXPECT_EQ(s.pwb_config.sensor, 2);
    EXPECT_EQ(s.pwb_config.log, HostLog::log);

    EXPECT_EQ(s.cs_config.sensor, 2);
    EXPECT_EQ(s.cs_config.trace_tag, 1);
    EXPECT_EQ(std::memcmp(s.cs_config.constant, constants, 9 * sizeof(int32_t)), 0);

    EXPECT_EQ(s.print.platform, 7);
    EXPECT_EQ(s.print.sensor, 2);
    EXPECT_EQ(s.print.log, HostLog::log);
    EXPECT_EQ(s.print.err_log, LoggerCapture::log);
}

// The panel damping gets its tuning, the calibration point with x and y each from its own word,
// and the default speed; the preference white balance the manual-area value; the adaptor its
// 68-byte configuration in the order it reads it.
TEST_F(AwbRegistry, ParameterRecordsFromTheWorkingTuning) {
    awb_nvram_layout& nvram = core->sub.tuning.nvram;
    for (size_t i = 0; i < sizeof(nvram.paneldamping); ++i) nvram.paneldamping.raw[i] = static_cast<uint8_t>(i + 1);
    awb_calibrate_View calibrate = awb_view_of<awb_calibrate_View>(nvram.calibrate);
    calibrate.cal_x = -1234;
    calibrate.cal_y = 5678;
    awb_view_store(&nvram.calibrate, calibrate);
    awb_convergency_View convergency = awb_view_of<awb_convergency_View>(nvram.convergency);
    convergency.speed = 9;
    awb_view_store(&nvram.convergency, convergency);
    awb_view_store(&nvram.mwb, awb_mwb_View{40, 60});
    awb_misc_View misc = awb_view_of<awb_misc_View>(core->sub.tuning.misc);
    misc.hdr_wb = 1;
    awb_view_store(&core->sub.tuning.misc, misc);
    awb_view_store(&nvram.linearaao, awb_linearaao_View{1, 77});
    core->sensor_setup.otp[0] = 3;
    core->post_gain[0] = {600, 512, 700};
    core->post_gain[1] = {512, 512, 512};
    core->post_gain[2] = {1024, 512, 256};
    const uint16_t masks[3] = {0x1111, 0x2222, 0x3333};
    std::memcpy(core->post_gain_mask, masks, sizeof masks);
    ASSERT_EQ(awb_submodule_constr(core.get()), 0);
    ASSERT_EQ(awb_submodule_set_param(core.get()), 0);
    const auto& s = seen();

    EXPECT_EQ(s.pdamp_param_size, 136);
    EXPECT_EQ(std::memcmp(&s.pdamp_param, nvram.paneldamping.raw, sizeof(nvram.paneldamping)), 0);
    EXPECT_EQ(s.pdamp_param.enable, 0x04030201);
    EXPECT_EQ(s.pdamp_param.word_21_27[6], 0x706f6e6d);
    EXPECT_EQ(s.pdamp_param.cal_x, -1234);
    EXPECT_EQ(s.pdamp_param.cal_y, 5678);
    EXPECT_EQ(s.pdamp_param.word_30_32[0], 0);
    EXPECT_EQ(s.pdamp_param.word_30_32[2], 0);
    EXPECT_EQ(s.pdamp_param.default_speed, 9);

    EXPECT_EQ(s.pwb_param[0], 40);
    EXPECT_EQ(s.pwb_param[1], 60);
    EXPECT_EQ(s.sa_nvram, &core->sub.tuning.aisanvram);
    EXPECT_EQ(s.sa_size, 8008);

    EXPECT_EQ(s.stat_config_size, 68);
    const int32_t want_words[15] = {1, 1, 77, 0, 3, 0, 600, 512, 700, 512, 512, 512, 1024, 512, 256};
    uint8_t want[68] = {};
    std::memcpy(want, want_words, sizeof want_words);
    std::memcpy(want + 60, masks, sizeof masks);
    EXPECT_EQ(std::memcmp(&s.stat_config, want, sizeof want), 0);
}

// A database load keeps the colour-sensor record, which the sub-module then reads in place;
// without it the NVRAM block goes, with its revision and enable logged.
TEST_F(AwbRegistry, ColourSensorTakesTheDatabaseRecordOrTheNvramBlock) {
    auto db_record = std::make_unique<awb_colorsensor_Param>();
    awb_view_edit<awb_colorsensor_View>(db_record.get(), [](awb_colorsensor_View& v) { v.head.enable = 1; });
    core->sub.tuning.cs_block.revision = 3;
    core->sub.tuning.cs_block.record.enable = 1;
    awb_box_set boxes = awb_view_of<awb_box_set>(core->sub.tuning.nvram.awbarea);
    boxes.box[0].x_upper = 100;
    boxes.box[0].x_lower = -100;
    awb_view_store(&core->sub.tuning.nvram.awbarea, boxes);
    core->stat.conf.rotation[0] = 250;
    ASSERT_EQ(awb_submodule_constr(core.get()), 0);

    run(awb_submodule_set_param);
    EXPECT_EQ(seen().cs_block, &core->sub.tuning.cs_block);
    EXPECT_EQ(seen().cs_size, 22344);
    EXPECT_EQ(seen().cs_with_revision, 1);
    EXPECT_EQ(seen().cs_geometry.rotation[0], 250);
    EXPECT_EQ(seen().cs_geometry.boxes.box[0].x_lower, -100);
    EXPECT_EQ(HostLog::with("[AWBCS]"),
              (Names{"[AWBCS] enable: 1 revision:3 \n", "[AWBCS] enable: 1 revision:3 size:22344\n"}));

    core->sub.tuning.db_colorsensor = db_record.get();
    run(awb_submodule_set_param);
    EXPECT_EQ(seen().cs_block, db_record.get());
    EXPECT_EQ(seen().cs_size, 24316);
    EXPECT_EQ(seen().cs_with_revision, 0);
    EXPECT_EQ(HostLog::with("[AWBCS]"), Names{"[AWBCS] dbver=>  enable:1 \n"});
}

// The PB grid goes to the sun assist as {width, height, filter width, filter height} and to the
// AI-map assist with a zero between.
TEST_F(AwbRegistry, PbConfigReachesTheSunAndAiMapAssists) {
    EXPECT_EQ(awb_submodule_set_pb_config(core.get()), 0);
    EXPECT_EQ(seen().sa_pb.pb_width, 24);
    EXPECT_EQ(seen().sa_pb.pb_height, 18);
    EXPECT_EQ(seen().sa_pb.factor[0], 5);
    EXPECT_EQ(seen().sa_pb.factor[1], 4);
    EXPECT_EQ(seen().ma_pb.pb_width, 24);
    EXPECT_EQ(seen().ma_pb.zero, 0);
    EXPECT_EQ(seen().ma_pb.filter_height, 4);
}

// Face init clears the face-preference result and sets its face gain to unity; without a core
// the shared information is refused.
TEST_F(AwbRegistry, FaceInitResetsThePreferenceResult) {
    std::memset(&core->face_pref, 0x5A, sizeof core->face_pref);
    ASSERT_EQ(awb_submodule_constr(core.get()), 0);
    ASSERT_EQ(awb_submodule_init(core.get()), 0);
    EXPECT_EQ(core->face_pref.prediction[0], 0);
    EXPECT_EQ(core->face_pref.face_gain.r, 512);
    EXPECT_EQ(core->face_pref.face_gain.b, 512);
    EXPECT_EQ(awb_submodule_update_shared_info(nullptr), AWB_E_NO_CONTEXT);
}

}  // namespace

// The core-side calls into the assists, with the six face force properties read from the
// environment (the library's default property callback).
class AwbSubmoduleCalls : public AwbRegistry {
protected:
    void SetUp() override {
        AwbRegistry::SetUp();
        for (const char* name : kForce) unsetenv(name);
        core->get_prop = awb_default_property_get;
        seen() = assist_double::Seen{};
    }
    static constexpr const char* kForce[6] = {
        "vendor.debug.faceawb.pref.force_enable",   "vendor.debug.faceawb.pref.force_disable",
        "vendor.debug.avoidfacearea.force_enable",  "vendor.debug.avoidfacearea.force_disable",
        "vendor.debug.faceawb.assist.force_enable", "vendor.debug.faceawb.assist.force_disable",
    };
    void set_tuning_enables(int32_t v) {
        awb_working_tuning& t = core->sub.tuning;
        awb_view_edit<awb_facepref_View>(&t.facepref, [v](awb_facepref_View& f) { f.enable = v; });
        awb_view_edit<awb_facecmn_View>(&t.facecmn, [v](awb_facecmn_View& f) { f.enable = v; });
        awb_view_edit<awb_faceast_View>(&t.faceast, [v](awb_faceast_View& f) { f.enable = v; });
    }
};

// Face enables: a force_disable wins over everything; in automatic mode the tuning enables
// count, in manual mode only the force_enable properties.
TEST_F(AwbSubmoduleCalls, FaceEnablesFollowModeTuningAndForceProperties) {
    struct Case {
        int32_t mode, tuning;
        std::vector<const char*> set;
        std::vector<int32_t> want;
    } cases[] = {
        {1, 1, {}, {1, 1, 1}},
        {1, 0, {}, {0, 0, 0}},
        {1, 1, {kForce[0], kForce[1]}, {0, 1, 1}},
        {1, 0, {kForce[0], kForce[1]}, {0, 0, 0}},
        {2, 1, {}, {0, 0, 0}},
        {2, 1, {kForce[4]}, {0, 0, 1}},
        {2, 0, {kForce[0], kForce[2]}, {1, 1, 0}},
        {1, 1, {kForce[3], kForce[5]}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.tuning) + "/" + std::to_string(c.set.size()));
        for (const char* name : kForce) unsetenv(name);
        for (const char* name : c.set) setenv(name, "1", 1);
        core->main.awb_mode = c.mode;
        set_tuning_enables(c.tuning);
        int32_t enables[3] = {-1, -1, -1};
        ASSERT_EQ(awb_face_set_enable(core.get(), enables), 0);
        EXPECT_EQ(std::vector<int32_t>(enables, enables + 3), c.want);
        EXPECT_EQ(std::vector<int32_t>(seen().face_enables, seen().face_enables + 3), c.want);
    }
    EXPECT_EQ(awb_face_set_enable(core.get(), nullptr), AWB_E_NO_CONTEXT);
}

// A failing sun/sky control leaves no stale scene probabilities and reports "no function".
TEST_F(AwbSubmoduleCalls, SceneProbabilityFailureClearsTheResult) {
    core->assist_info.sa_scene_prob[0] = 70;
    core->assist_info.sa_scene_prob[1] = 30;
    seen().sa_scene_prob_result = 5;
    EXPECT_EQ(awb_sa_get_scene_prob(core.get()), AWB_E_NO_FUNCTION);
    EXPECT_EQ(core->assist_info.sa_scene_prob[0], 0);
    EXPECT_EQ(core->assist_info.sa_scene_prob[1], 0);
    seen().sa_scene_prob_result = 0;
    EXPECT_EQ(awb_sa_get_scene_prob(core.get()), AWB_OK);
}

// The block weights are the block-weight mode's (MA mode 1), the whole grid in one call: in the
// predicted-gain mode nothing is called and every block passes through with no reduction; in mode
// 1 the blocks come back as the assist gives them, the sun/sky assist's "no scene" reaches the map
// as -1, and a reduction below 0 counts as none. A grid beyond the PB store is refused.
TEST_F(AwbSubmoduleCalls, GridWeightsOnlyInBlockWeightMode) {
    constexpr int32_t kRows = 2, kCols = 3;
    moonast_block in[kRows * kCols];
    for (int32_t k = 0; k < kRows * kCols; ++k) in[k] = {100 + k, 200, 300, 25, 5, -10, 20};
    const struct {
        int32_t mode;
        bool called;
        int32_t out_r;           // of block 1
        int32_t extra[2];        // of blocks 0 and 1
    } kCases[] = {{2, false, 101, {0, 0}}, {1, true, 4321, {0, 10}}};
    for (const auto& c : kCases) {
        core->sub.moonast.ma_type = c.mode;
        calls().clear();
        seen().ma_grid_scene_types.clear();
        moonast_block out[kRows * kCols];
        int32_t extra[kRows * kCols];
        EXPECT_EQ(awb_moonast_grid_weights(core.get(), in, kRows, kCols, out, extra), AWB_OK);
        EXPECT_EQ(calls().empty(), !c.called);
        EXPECT_EQ(out[1].r, c.out_r);
        EXPECT_EQ(out[1].g, 200);
        EXPECT_EQ(extra[0], c.extra[0]);
        EXPECT_EQ(extra[1], c.extra[1]);
        if (c.called) {
            EXPECT_EQ(calls(), (Names{"sa_get_grid_scene_types", "moonast_get_grid_weights"}));
            EXPECT_EQ(seen().ma_grid_scene_types, (std::vector<int32_t>{-1, 7, 7, 7, 7, 7}));
        }
    }
    moonast_block out[1];
    int32_t extra[1];
    EXPECT_EQ(awb_moonast_grid_weights(core.get(), in, AWB_PB_STORE_ROWS + 1, 1, out, extra), AWB_E_BAD_ARGUMENT);
}

// The AI-map gain prediction: mode 1 applies the feature gain to the final and target gains,
// mode 2 predicts the final gain and copies it to the other three.
TEST_F(AwbSubmoduleCalls, PredictGainByMaMode) {
    awb_gain_triple f = {600, 512, 700}, w = {1, 1, 1}, t = {2, 2, 2}, s = {3, 3, 3};
    core->sub.moonast.ma_type = 1;
    calls().clear();
    awb_moonast_predict_gain(core.get(), &f, &w, &t, &s);
    EXPECT_EQ(calls(), (Names{"moonast_get_feature_gain", "moonast_get_feature_gain"}));
    EXPECT_EQ(w.r, 1);
    core->sub.moonast.ma_type = 2;
    calls().clear();
    awb_moonast_predict_gain(core.get(), &f, &w, &t, &s);
    EXPECT_EQ(calls(), (Names{"moonast_predict_gain"}));
    EXPECT_EQ(w.r, 600);
    EXPECT_EQ(t.b, 700);
    EXPECT_EQ(s.r, 600);
}

// Face-preference prediction needs the face module ready (its preference enable 1); otherwise it
// reports a bad argument and the estimate keeps its gain. A failing prediction is logged only.
TEST_F(AwbSubmoduleCalls, FacePreferencePredictionNeedsReadyFace) {
    const awb_gain_triple gain = {640, 512, 480};
    core->sub.core.target.target = gain;
    seen().face_pref_ready = 0;
    EXPECT_EQ(predict_face_pref_process(core.get()), AWB_E_BAD_ARGUMENT);
    EXPECT_EQ(core->sub.core.target.target.r, 640);
    seen().face_pref_ready = 1;
    seen().face_pref_predict_result = 7;
    LoggerCapture::clear();
    EXPECT_EQ(predict_face_pref_process(core.get()), AWB_OK);
    EXPECT_EQ(core->sub.core.target.target.b, 480);
    EXPECT_EQ(LoggerCapture::lines(),
              (Names{"[0][predict_face_pref_process] do FacePref prediction fail (7)\n"}));
}
