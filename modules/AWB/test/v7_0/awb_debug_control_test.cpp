// The camera-debug commands of module "awb" as a tuning tool uses them: it writes a command into
// "vendor.debug.awb.input.0", the sensor runs one awb_algo_main (which polls the channel), and
// the tool reads "vendor.debug.awb.output.0". The properties are the process environment (the
// default property callbacks); the library is built into the program, with the scripted core.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_core_double.h"
#include "awb_db_fixture.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "log_capture.h"
#include "tindle.h"
#include "v7_0/awb_debug_control.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

constexpr char kEnable[] = "vendor.debug.awb.enable.0";
constexpr char kInput[] = "vendor.debug.awb.input.0";
constexpr char kOutput[] = "vendor.debug.awb.output.0";
// A reload asks for the current set by its id (the key's sensor -1).
constexpr char kKeyLoadLine[] =
    "[0][awb_load_db_data][Result] awb_ParamID:1 Proj:0 Sensor:-1 SenMode:0 App:0 Cus:0 Action:0 CamMod:0 SenFea:0 "
    "CusFea:0 Feature:0 CusFea2:0 \n";

std::string prop(const char* name) {
    const char* v = getenv(name);
    return v != nullptr ? v : "(unset)";
}

class AwbCamDebug : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.log.type", "vendor.autotesttool.enable", "vendor.debug.awb.option",
                                 "vendor.debug.awb.gainR", "vendor.debug.awb.gainG", "vendor.debug.awb.gainB",
                                 "vendor.debug.awb.dumpif", kInput, kOutput, kEnable}) {
            unsetenv(name);
        }
        setenv("vendor.debug.awb.enable", "1", 1);
        core_double::reset();
        ASSERT_TRUE(root.create());
        ASSERT_TRUE(awb_tuning::storeNormalGroup(root.param(), 1, awb_tuning::NvramBlock()));
        frame.streaming = 1;
        frame.exposure_us = 33333;
        frame.max_fps_x1000 = 30000;
    }

    void start() {
        ASSERT_EQ(awb_algo_create(0), AWB_OK);
        awb_ext_func funcs = {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr};
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        init_in->awb_mode = 1;
        awb_tuning::NvramBlock().into(init_in.get());
        ASSERT_EQ(awb_algo_init(0, init_in.get(), &init_out), AWB_OK);
        core = awb_get_core_data(0);
    }

    // The scenario key whose ids all select set 1.
    void load_set_1() {
        struct {
            int8_t update;
            int32_t ids[12];
        } key = {0, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1}};
        int32_t result[3] = {};
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, &key, sizeof key, result, sizeof result), AWB_OK);
        ASSERT_EQ(result[2], 1);
    }

    // The tool's round trip: the command, one frame, the reply.
    std::string command(const char* text) {
        setenv(kInput, text, 1);
        HostLog::lines().clear();
        EXPECT_EQ(awb_algo_main(0, &frame, output.get()), AWB_OK);
        return prop(kOutput);
    }

    awb_db_test::InstallRoot root;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    awb_input_t frame = {};
    awb_core_data* core = nullptr;
};

// Every command in order, as a tool session: each reply, the input cleared after it, and what the
// command changed. Before the first estimate the published gain reads 0, after it the gain the
// main put out; a reload of any group index reloads the current set (the key-load line).
TEST_F(AwbCamDebug, CommandsAndReplies) {
    setenv(kEnable, "1", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(load_set_1());
    const int32_t* requested = core->sub.debug_control.requested;
    // The scripted core leaves the estimate where the test puts it; one-shot frames put it out.
    core->sub.core.target.target = {700, 512, 400};
    frame.streaming = 0;
    awb_chip_View chip = awb_view_of<awb_chip_View>(core->sub.tuning.nvram.chip);
    chip.gain_min = 512;  // the gain normalisation: smallest channel 512
    chip.gain_max = 8191;
    awb_view_store(&core->sub.tuning.nvram.chip, chip);

    EXPECT_EQ(command("5 1 1"), "AWBParams awb_gain_r 0 ");  // polled before this frame's estimate
    const int32_t published = core->main.awb_gain.r;
    ASSERT_NE(published, 0);

    struct Case {
        const char* input;
        std::string reply;
        bool reloads;
    } cases[] = {
        {"5 1 1", "AWBParams awb_gain_r " + std::to_string(published) + " ", false},
        {"5 36 2 3", "AWBParams dbg_gain_option 3 ", false},
        {"5 36 2", "AWBParams dbg_gain_option 0 ", false},  // no value: nothing stored
        {"5 36 1", "AWBParams dbg_gain_option 3 ", false},  // the option in force, published
        {"5 45 1", "AWBParams 45 0 ", false},
        {"5 -1 2 9", "AWBParams -1 0 ", false},
        {"5 2 7", "AWBParams awb_gain_g 0 ", false},
        {"4", "DBIDAssign 0 ", false},
        {"4 17 3", "DBIDAssign 17 ", false},
        {"3 0 1", "DBParamReload groupnormal 1 ", true},
        {"3 5 1", "DBParamReload calibrate 1 ", true},
        {"3 99 1", "DBParamReload 99 1 ", true},
        {"3 0", "[ERROR] Fail 1 ", false},  // refused by the channel: the handler does not run
    };
    for (const Case& c : cases) {
        EXPECT_EQ(command(c.input), c.reply) << c.input;
        EXPECT_EQ(prop(kInput), "") << c.input;
        EXPECT_EQ(HostLog::with("[0][awb_load_db_data][Result]"), c.reloads ? Lines{kKeyLoadLine} : Lines{}) << c.input;
    }
    EXPECT_EQ(requested[36], 3);
    EXPECT_EQ(core->main.option, 3u);  // taken at the start of each frame, the option property being unset
    for (int i = 0; i < AWB_DEBUG_PARAM_COUNT; ++i) {
        if (i != 36) {
            EXPECT_EQ(requested[i], 0) << i;
        }
    }
}

// The enable property is read once, at init: set later, the channel stays deaf until the next init.
TEST_F(AwbCamDebug, EnableIsReadAtInitOnly) {
    ASSERT_NO_FATAL_FAILURE(start());
    setenv(kEnable, "1", 1);
    EXPECT_EQ(command("4 7"), "(unset)");
    EXPECT_EQ(prop(kInput), "4 7");
    ASSERT_EQ(awb_algo_init(0, init_in.get(), &init_out), AWB_OK);
    EXPECT_EQ(command("4 7"), "DBIDAssign 7 ");
}

// A new database path gives the client the new handle: a reload then works on it. Without a
// handle a reload neither reloads nor replies.
TEST_F(AwbCamDebug, ReloadFollowsTheDatabasePath) {
    setenv(kEnable, "1", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(load_set_1());
    const std::string map = root.map(), param = root.param();
    const char* paths[2] = {map.c_str(), param.c_str()};
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_DB_PATH, paths, sizeof paths, nullptr, 0), AWB_OK);
    ASSERT_NE(core->db.handle, nullptr);
    EXPECT_EQ(core->sub.debug_control.db_handle, core->db.handle);
    ASSERT_NO_FATAL_FAILURE(load_set_1());
    EXPECT_EQ(command("3 0 1"), "DBParamReload groupnormal 1 ");
    EXPECT_EQ(HostLog::with("[0][awb_load_db_data][Result]"), Lines{kKeyLoadLine});

    awb_debug_control_set_db_handle(0, nullptr);
    setenv(kOutput, "old", 1);
    EXPECT_EQ(command("3 0 1"), "old");
    EXPECT_EQ(prop(kInput), "");
    EXPECT_TRUE(HostLog::with("[0][awb_load_db_data]").empty());
}

// The wrappers answer a sensor without a core context; the object operations check their
// arguments; a set-up record of another size leaves the client as it was.
TEST_F(AwbCamDebug, WrappersAndObjectChecks) {
    int32_t value = 7;
    EXPECT_EQ(awb_debug_control_get_param(5, 1, &value), AWB_E_NO_CONTEXT);
    EXPECT_EQ(awb_debug_control_set_param(5, 1, 2), AWB_E_NO_CONTEXT);
    EXPECT_EQ(awb_debug_control_run(25), AWB_E_NO_CONTEXT);
    ASSERT_NO_FATAL_FAILURE(start());

    struct Case {
        int32_t item;
        int32_t want;
    } cases[] = {{0, 0}, {39, 39}, {40, 0}, {-1, 0}};
    for (int32_t i = 0; i < AWB_DEBUG_PARAM_COUNT; ++i) core->sub.debug_control.requested[i] = i;
    for (const Case& c : cases) {
        value = -5;
        EXPECT_EQ(awb_debug_control_get_param(0, c.item, &value), AWB_OK);
        EXPECT_EQ(value, c.want) << c.item;
        EXPECT_EQ(awb_debug_control_set_param(0, c.item, 100 + c.item), AWB_OK);
    }
    EXPECT_EQ(core->sub.debug_control.reported[0], 100);
    EXPECT_EQ(core->sub.debug_control.reported[39], 139);

    awb_debug_control_setup_info info = {};
    EXPECT_EQ(debug_control_setup(nullptr, &info, sizeof info), InvalidParam);
    EXPECT_EQ(debug_control_setup(&core->sub.debug_control, nullptr, sizeof info), InvalidParam);
    EXPECT_EQ(debug_control_setup(&core->sub.debug_control, &info, sizeof info - 8), FlowError);
    EXPECT_EQ(core->sub.debug_control.reported[39], 139);
    EXPECT_EQ(debug_control_op(nullptr, 1, nullptr, 0, nullptr, 0), InvalidParam);
    int32_t pair[2] = {3, 9};
    EXPECT_EQ(debug_control_op(&core->sub.debug_control, 3, pair, 4, nullptr, 0), Success);  // wrong size
    EXPECT_EQ(core->sub.debug_control.reported[3], 0);
    EXPECT_EQ(awb_cb_awb_params(nullptr, nullptr), InvalidParam);
    EXPECT_EQ(awb_cb_assign_db_id(&core->sub.debug_control, nullptr), InvalidParam);
    EXPECT_EQ(awb_cb_reload_db_param(nullptr, nullptr), InvalidParam);
}

}  // namespace
