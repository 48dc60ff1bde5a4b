// libtindle's entry points as a host sees them, through the library loaded with dlopen: the
// slot index and state checks, the platform choice of CREATE_INST, host callbacks installed by
// SET_EXTERNAL_FUNCTION, and the statistic copy.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "awb_host.h"
#include "awb_tuning.h"
#include "awb_test_log.h"
#include "db_fixture.h"
#include "log_capture.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using cam3a_test::StdoutCapture;
using Lines = std::vector<std::string>;

namespace {

class AwbFrontEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.enable", "vendor.debug.awb.log.type", "vendor.autotesttool.enable"}) {
            unsetenv(name);
        }
        // No tuning database: init runs on the NVRAM tuning.
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(lib.load());
        awb_tuning::NvramBlock().into(init_in.get());
    }
    cam3a_test::ScratchDir scratch;
    Tindle lib;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    awb_input_t frame = {};
};

// Index 20 and above has no slot; a slot answers only the index it was created for; init and
// main need their states; index 0 passes the sensor check before its first create (its slot
// holds 0) and then finds no platform function.
TEST_F(AwbFrontEnd, IndexAndStateChecks) {
    StdoutCapture quiet;
    int32_t mode = 1;
    struct Step {
        const char* what;
        std::function<int32_t()> call;
        int32_t want;
    } steps[] = {
        {"create 20", [&] { return lib.create(20); }, AWB_E_NO_FUNCTION},
        {"create -1", [&] { return lib.create(-1); }, AWB_E_NO_FUNCTION},
        {"init 20", [&] { return lib.init(20, init_in.get(), &init_out); }, AWB_E_BAD_SENSOR},
        {"ctrl 20", [&] { return lib.ctrl(20, AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0); }, AWB_E_BAD_SENSOR},
        {"destroy 5 never created", [&] { return lib.destroy(5); }, AWB_E_BAD_SENSOR},
        {"main 5 never created", [&] { return lib.main(5, &frame, output.get()); }, AWB_E_BAD_SENSOR},
        {"init 0 before create", [&] { return lib.init(0, init_in.get(), &init_out); }, E_LIBTINDLE_STATEMACHINE_ERROR},
        {"main 0 before create", [&] { return lib.main(0, &frame, output.get()); }, E_LIBTINDLE_STATEMACHINE_ERROR},
        {"destroy 0 before create", [&] { return lib.destroy(0); }, AWB_E_NO_FUNCTION},
        {"ctrl 0 before create", [&] { return lib.ctrl(0, AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0); }, AWB_E_NO_FUNCTION},
        {"dbg_ctrl 0 before create", [&] { return lib.dbg_ctrl(0, AWB_ALGO_DBG_CTRL_GET_MA_DBG, nullptr, 0, nullptr, 0); },
         AWB_E_BAD_SENSOR},
        {"create 3", [&] { return lib.create(3); }, AWB_OK},
        {"main 3 before init", [&] { return lib.main(3, &frame, output.get()); }, E_LIBTINDLE_STATEMACHINE_ERROR},
        {"ALGO_MAIN 3 before init",
         [&] { return lib.ctrl(3, AWB_ALGO_CTRL_ALGO_MAIN, &frame, sizeof frame, output.get(), sizeof *output); },
         E_LIBTINDLE_STATEMACHINE_ERROR},
        {"init 3 without input", [&] { return lib.init(3, nullptr, &init_out); }, AWB_E_BAD_ARGUMENT},
        {"init 3", [&] { return lib.init(3, init_in.get(), &init_out); }, AWB_OK},
        // Through the control the declared sizes must hold the whole records the main call reads
        // and writes (fuzz/regressions/awb_exports/algo_main_short_records.bin).
        {"ALGO_MAIN 3 with a short input",
         [&] { return lib.ctrl(3, AWB_ALGO_CTRL_ALGO_MAIN, &frame, sizeof frame - 4, output.get(), sizeof *output); },
         AWB_E_BAD_ARGUMENT},
        {"ALGO_MAIN 3 with a short output",
         [&] { return lib.ctrl(3, AWB_ALGO_CTRL_ALGO_MAIN, &frame, sizeof frame, output.get(), sizeof *output - 1); },
         AWB_E_BAD_ARGUMENT},
        {"main 3 without input", [&] { return lib.main(3, nullptr, output.get()); }, AWB_E_BAD_ARGUMENT},
        {"main 3 without output", [&] { return lib.main(3, &frame, nullptr); }, AWB_E_BAD_ARGUMENT},
        {"destroy 3", [&] { return lib.destroy(3); }, AWB_OK},
        {"main 3 after destroy", [&] { return lib.main(3, &frame, output.get()); }, AWB_E_BAD_SENSOR},
        {"destroy 3 again", [&] { return lib.destroy(3); }, AWB_E_BAD_SENSOR},
        {"create 3 again", [&] { return lib.create(3); }, AWB_OK},
        {"init 3 after a new create", [&] { return lib.init(3, init_in.get(), &init_out); }, AWB_OK},
    };
    for (const Step& step : steps) EXPECT_EQ(step.call(), step.want) << step.what;
}

// CREATE_INST takes the platform from its input: 650 and 750 as given, 0 or no input 700; an
// unknown id installs nothing, so on a fresh slot there is no create to run, and on a slot that
// had one the earlier functions stay.
TEST_F(AwbFrontEnd, CreateInstChoosesThePlatform) {
    struct Case {
        int32_t platform;
        bool with_input;
        int32_t want;
        const char* line;  // on standard output, the default log2 of the dispatch layer
    } cases[] = {
        {123, true, AWB_E_NO_FUNCTION, "[0] InterCreate-func is unavailable!! PLF:123"},
        {650, true, AWB_OK, ""},
        {123, true, AWB_OK, ""},
        {750, true, AWB_OK, ""},
        {0, true, AWB_OK, ""},
        {0, false, AWB_OK, ""},
    };
    for (const Case& c : cases) {
        StdoutCapture out;
        int32_t platform = c.platform;
        const int32_t result = lib.ctrl(0, AWB_ALGO_CTRL_CREATE_INST, c.with_input ? &platform : nullptr,
                                        c.with_input ? sizeof platform : 0, nullptr, 0);
        EXPECT_EQ(result, c.want) << c.platform;
        EXPECT_EQ(out.finish(), c.line) << c.platform;
    }
    // The instance is there: destroy finds its core.
    EXPECT_EQ(lib.destroy(0), AWB_OK);
    // A destroyed slot answers no index until awb_algo_create claims it again.
    int32_t platform = 700;
    EXPECT_EQ(lib.ctrl(0, AWB_ALGO_CTRL_CREATE_INST, &platform, sizeof platform, nullptr, 0), AWB_E_BAD_SENSOR);
    EXPECT_EQ(lib.create(0), AWB_OK);
}

// The host's table may be shorter than the five callbacks: the pointers it holds whole replace
// the defaults, the others keep them (logi prints to standard output; log2 too).
TEST_F(AwbFrontEnd, SetExternalFunctionTakesThePointersGiven) {
    struct Case {
        uint32_t size;
        const char* log_type;  // null: unset
        bool success_in_host_log;
        bool error_in_host_log2;
    } cases[] = {
        {16, nullptr, true, true},
        {16, "1", false, true},  // logi chosen, and still the default
        {12, nullptr, true, false},  // log2 not whole: the default stays
        {40, "1", false, true},  // logi given as null: the default
    };
    int32_t sensor = 1;
    for (const Case& c : cases) {
        setenv("vendor.debug.awb.enable", "1", 1);
        if (c.log_type) setenv("vendor.debug.awb.log.type", c.log_type, 1);
        else unsetenv("vendor.debug.awb.log.type");
        ASSERT_EQ(lib.create(sensor), AWB_OK);
        HostLog::lines().clear();
        LoggerCapture::clear();
        StdoutCapture out;
        ASSERT_EQ(lib.set_ext_func(sensor, {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr}, c.size), AWB_OK);
        const std::string success = "[AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION] print function success\n";
        EXPECT_EQ(HostLog::with("[AWB_ALGO").size(), c.success_in_host_log ? 1u : 0u) << c.size;
        EXPECT_EQ(out.take().find(success) != std::string::npos, !c.success_in_host_log) << c.size;

        // The error log: the invalid-window line of init (no statistic window given).
        ASSERT_EQ(lib.init(sensor, init_in.get(), &init_out), AWB_OK);
        const std::string invalid =
            "[" + std::to_string(sensor) + "][awb_initialize_done] Invalid Statistic Window WxH 0 x 0\n";
        // (The AI-map assist also reports the missing AI-map tuning through the error log.)
        Lines errors;
        for (const std::string& line : LoggerCapture::lines()) {
            if (line.find("moonast") == std::string::npos) errors.push_back(line);
        }
        EXPECT_EQ(errors.size(), c.error_in_host_log2 ? 1u : 0u) << c.size;
        if (c.error_in_host_log2) {
            EXPECT_EQ(errors, Lines{invalid}) << c.size;
        }
        EXPECT_EQ(out.finish().find(invalid) != std::string::npos, !c.error_in_host_log2) << c.size;
        ++sensor;
    }
}

// Each 32-byte statistic block gives its first 24 bytes, row after row.
TEST_F(AwbFrontEnd, StatExtCopiesTheFirst24BytesOfEachBlock) {
    std::vector<uint8_t> stat(6 * 32);
    for (size_t i = 0; i < stat.size(); ++i) stat[i] = static_cast<uint8_t>(i * 7 + 1);
    awb_input_t in = {};
    in.stat = stat.data();
    std::vector<uint8_t> out(144 + 8, 0xEE);
    EXPECT_EQ(lib.get_stat_ext(&in, 0, 3, 2, out.data()), AWB_OK);
    for (size_t block = 0; block < 6; ++block) {
        EXPECT_EQ(std::memcmp(out.data() + block * 24, stat.data() + block * 32, 24), 0) << block;
    }
    EXPECT_EQ(out[144], 0xEE);  // nothing past the six records
    EXPECT_EQ(out[151], 0xEE);
}

// Refused arguments copy nothing; a zero-sized grid copies nothing and succeeds.
TEST_F(AwbFrontEnd, StatExtRefusesMissingBuffersAndNegativeSizes) {
    std::vector<uint8_t> stat(32, 1);
    awb_input_t in = {};
    in.stat = stat.data();
    awb_input_t no_stat = {};
    uint8_t out[24];
    struct Case {
        const char* what;
        const awb_input_t* in;
        int32_t width;
        int32_t height;
        void* out;
        int32_t want;
    } cases[] = {
        {"no record", nullptr, 1, 1, out, AWB_E_BAD_ARGUMENT},
        {"no statistic", &no_stat, 1, 1, out, AWB_E_BAD_ARGUMENT},
        {"no output", &in, 1, 1, nullptr, AWB_E_BAD_ARGUMENT},
        {"negative width", &in, -1, 1, out, AWB_E_BAD_ARGUMENT},
        {"negative height", &in, 1, -2, out, AWB_E_BAD_ARGUMENT},
        {"both negative", &in, -65536, -65536, out, AWB_E_BAD_ARGUMENT},
        {"empty grid", &in, 0, 5, out, AWB_OK},
    };
    for (const Case& c : cases) {
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(lib.get_stat_ext(c.in, 0, c.width, c.height, c.out), c.want) << c.what;
        EXPECT_EQ(out[0], 0xEE) << c.what;
    }
}

}  // namespace
