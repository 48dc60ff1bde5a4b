// The API dump through the entry points built into the program, with "vendor.debug.awb.dumpif"
// and a recording host log: which calls make records, their phases and their record lines.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "awb_core_double.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "db_fixture.h"
#include "log_capture.h"
#include "tindle.h"
#include "v7_0/awb_api_dump.h"

using awb_test::HostLog;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

constexpr char kRecordHead[] = "[awb_api_dump_api_log][687]skip, not device. ";

class AwbApiDump : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.log.type", "vendor.autotesttool.enable", "vendor.debug.awb.enable"}) {
            unsetenv(name);
        }
        setenv("vendor.debug.awb.dumpif", "1", 1);
        setenv("ZOV_INSTALL_SLASH", scratch.path().c_str(), 1);
        core_double::reset();
        frame.streaming = 1;
        frame.exposure_us = 33333;
        frame.max_fps_x1000 = 30000;
    }

    void start() {
        ASSERT_EQ(awb_algo_create(0), AWB_OK);
        init_in->awb_mode = 1;
        awb_tuning::NvramBlock().into(init_in.get());
        init_in->host_log = HostLog::log;
        init_in->host_err_log = LoggerCapture::log;
        ASSERT_EQ(awb_algo_init(0, init_in.get(), &init_out), AWB_OK);
        core = awb_get_core_data(0);
    }

    // The record lines logged since the last clear: "<count>, <name>, <api index>, <line>".
    static Lines records() {
        Lines out;
        for (const std::string& text : HostLog::with(kRecordHead)) out.push_back(text.substr(sizeof kRecordHead - 1));
        return out;
    }

    // The time id the data-file names of the open dump carry.
    static std::string time_id(const std::string& record) {
        std::smatch m;
        return std::regex_search(record, m, std::regex("awb_dump_([0-9]+)_")) ? m[1].str() : "";
    }

    cam3a_test::ScratchDir scratch;
    std::unique_ptr<awb_init_input_t> init_in = std::make_unique<awb_init_input_t>();
    std::unique_ptr<awb_output_t> output = std::make_unique<awb_output_t>();
    awb_gain_t post[3] = {};
    awb_init_output_t init_out = {output.get(), {&post[0], &post[1], &post[2]}};
    awb_input_t frame = {};
    awb_core_data* core = nullptr;
};

// With the switch off nothing is recorded and every hook answers "not supported"; without a core
// or a needed pointer the hooks answer "no context".
TEST_F(AwbApiDump, HooksWhileNotDumping) {
    setenv("vendor.debug.awb.dumpif", "0", 1);
    ASSERT_NO_FATAL_FAILURE(start());
    HostLog::lines().clear();
    int32_t mode = 1;
    struct Case {
        const char* what;
        int32_t result;
        int32_t want;
    } cases[] = {
        {"ctrl", awb_dump_ctrl(0, AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0, AWB_DUMP_AFTER), AWB_E_NOT_SUPPORTED},
        {"main", awb_dump_main(0, &frame, output.get(), AWB_DUMP_BEFORE), AWB_E_NOT_SUPPORTED},
        {"init", awb_dump_init(0, init_in.get(), &init_out, AWB_DUMP_AFTER), AWB_E_NOT_SUPPORTED},
        {"handleAWB", awb_dump_handleAWB(0), AWB_E_NOT_SUPPORTED},
        {"stat ext", awb_dump_get_stat_ext(0, &frame, 0, 1, 1, output.get(), AWB_DUMP_BEFORE), AWB_E_NOT_SUPPORTED},
        {"main without output", awb_dump_main(0, &frame, nullptr, AWB_DUMP_BEFORE), AWB_E_NO_CONTEXT},
        {"init without input", awb_dump_init(0, nullptr, &init_out, AWB_DUMP_BEFORE), AWB_E_NO_CONTEXT},
        {"ctrl of a sensor without core", awb_dump_ctrl(7, 1, &mode, 4, nullptr, 0, AWB_DUMP_AFTER), AWB_E_NO_CONTEXT},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.want) << c.what;
    EXPECT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0), AWB_OK);
    EXPECT_TRUE(records().empty());
}

// The init record after the call: eight items, the input, the output record and its four buffers.
TEST_F(AwbApiDump, InitRecordsItsEightItems) {
    ASSERT_NO_FATAL_FAILURE(start());
    const Lines got = records();
    ASSERT_EQ(got.size(), 1u);
    const std::string t = time_id(got[0]);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(got[0], "1, awb_algo_init, 4, in0,0,49720,awb_dump_" + t + "_4_in_0.bin,out1,0,32,awb_dump_" + t +
                          "_4_out_1.bin,out2,0,19528,awb_dump_" + t + "_4_out_2.bin,out3,0,12,awb_dump_" + t +
                          "_4_out_3.bin,out4,0,12,awb_dump_" + t + "_4_out_4.bin,out5,0,12,awb_dump_" + t +
                          "_4_out_5.bin,\n");
    EXPECT_EQ(HostLog::with("[awb_api_dump_dump_all]"), Lines{"[awb_api_dump_dump_all][475]dp_1, api_idx_4:awb_algo_init\n"});
}

// The control records while dumping, as a table of calls: what each records, in order.
TEST_F(AwbApiDump, ControlRecords) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string t = time_id(records().at(0));
    core->cct[3] = 4321;
    int32_t mode = 1;
    int32_t cct = 77;  // what the output held before the call
    uint8_t prob[224] = {};
    struct Case {
        const char* what;
        uint32_t command;
        void* in;
        uint32_t in_size;
        void* out;
        uint32_t out_size;
        Lines want;          // record lines, without their count
        Lines not_supported; // the hook's line (the switch logs its own too)
    } cases[] = {
        {"value input: one record", AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0,
         {"AWB_ALGO_CTRL_SET_MODE, 1001, in0,1,1,1,\n"}, {}},
        {"value output: before and after", AWB_ALGO_CTRL_GET_CCT, nullptr, 0, &cct, 4,
         {"AWB_ALGO_CTRL_GET_CCT, 1007, out0,1,1,77,\n", "AWB_ALGO_CTRL_GET_CCT, 1007, out0,1,1,4321,\n"}, {}},
        {"data output", AWB_ALGO_CTRL_GET_LIGHT_PROB, nullptr, 0, prob, sizeof prob,
         {"AWB_ALGO_CTRL_GET_LIGHT_PROB, 1012, out0,0,224,awb_dump_" + t + "_1012_out_0.bin,\n",
          "AWB_ALGO_CTRL_GET_LIGHT_PROB, 1012, out0,0,224,awb_dump_" + t + "_1012_out_0.bin,\n"},
         {}},
        {"a value input not given", AWB_ALGO_CTRL_SET_MODE, nullptr, 0, nullptr, 0, {"AWB_ALGO_CTRL_SET_MODE, 1001, \n"}, {}},
        {"above the last command", 100, nullptr, 0, nullptr, 0, {"AWB_ALGO_CTRL_MAX_NUM, 1078, \n"},
         {"[0]Not supported ctrl enum (100)\n", "[0]Not supported ctrl enum (100)\n"}},
        {"unknown", AWB_ALGO_CTRL_UNKNOWN, nullptr, 0, nullptr, 0, {"AWB_ALGO_CTRL_UNKNOWN, 0, \n"},
         {"[0]Not supported ctrl enum (0)\n", "[0]Not supported ctrl enum (0)\n"}},
        {"free working buffers: recorded, then the dump closes", AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0,
         {"AWB_ALGO_CTRL_FREE_WORKING_BUF, 1030, cmd_only,\n"}, {}},
        {"closed: nothing", AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0, {}, {}},
    };
    for (const Case& c : cases) {
        HostLog::lines().clear();
        awb_algo_ctrl(0, c.command, c.in, c.in_size, c.out, c.out_size);
        Lines got;
        for (const std::string& r : records()) got.push_back(r.substr(r.find(", ") + 2));
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(HostLog::with("[0]Not supported"), c.not_supported) << c.what;
    }
    EXPECT_EQ(awb_api_dump_state(core->api_dump), AWB_DUMP_CLOSED);
    EXPECT_EQ(awb_dump_ctrl(0, AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0, AWB_DUMP_AFTER), AWB_E_NOT_SUPPORTED);
}

// The dump-start point switches dumping on again (a new open: records numbered from 1) and
// records the sub-modules' shared information before its own record.
TEST_F(AwbApiDump, DumpStartPointRecordsTheSnapshotFirst) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    HostLog::lines().clear();
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_DUMP_START_POINT, nullptr, 0, nullptr, 0), AWB_OK);
    const Lines got = records();
    ASSERT_EQ(got.size(), 2u);
    const std::string t = time_id(got[0]);
    EXPECT_EQ(got[0], "1, awb_dump_handleAWB, 1, in0,0,132,awb_dump_" + t + "_1_in_0.bin,\n");
    EXPECT_EQ(got[1], "2, AWB_ALGO_CTRL_SET_DUMP_START_POINT, 1067, cmd_only,\n");
}

// The main records its input, the statistic it names (line size x window rows) and its output,
// before and after; a missing statistic is a failed item, the record is still made.
TEST_F(AwbApiDump, MainRecordsBeforeAndAfter) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string t = time_id(records().at(0));
    HostLog::lines().clear();
    ASSERT_EQ(awb_algo_main(0, &frame, output.get()), AWB_OK);
    const std::string line = "awb_algo_main, 5, in0,0,128,awb_dump_" + t + "_5_in_0.bin,in1,0,0,awb_dump_" + t +
                             "_5_in_1.bin,out2,0,19528,awb_dump_" + t + "_5_out_2.bin,\n";
    EXPECT_EQ(records(), (Lines{"2, " + line, "3, " + line}));
    EXPECT_EQ(HostLog::with("[awb_api_dump_api_bin_data][614]").size(), 2u);
}

// However long a session runs, one (API, item) pair has one node: a thousand records over the same
// calls leave as many nodes as distinct pairs. API 4 (init) and 1028 share a chain.
TEST_F(AwbApiDump, NodesStayOnePerPair) {
    ASSERT_NO_FATAL_FAILURE(start());
    int32_t cust[3] = {};
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_UPDATE_CUST_GAIN, cust, sizeof cust, output.get(), sizeof *output), AWB_OK);
        if (i % 10 == 0) {
            ASSERT_EQ(awb_algo_main(0, &frame, output.get()), AWB_OK);
        }
    }
    // Init: items 0..5 of API 4; the control: 1028 items 0 and 1; main: 5 items 0..2.
    EXPECT_EQ(awb_api_dump_node_count(core->api_dump), 6u + 2u + 3u);
    HostLog::lines().clear();
    ASSERT_EQ(awb_algo_ctrl(0, AWB_ALGO_CTRL_UPDATE_CUST_GAIN, cust, sizeof cust, output.get(), sizeof *output), AWB_OK);
    EXPECT_TRUE(HostLog::with("[awb_param_node_search]").empty());
}

// The context's own checks: open and close by state and size, and records only while dumping.
TEST_F(AwbApiDump, ContextStates) {
    awb_api_dump_context* ctx = nullptr;
    ASSERT_EQ(awb_api_dump_create(&ctx, 3), AWB_DUMP_OK);
    const awb_api_dump_config config = {HostLog::log, nullptr, 1};
    const awb_api_dump_group empty = {0, nullptr, AWB_DUMP_PHASE_SINGLE};
    struct Step {
        const char* what;
        int32_t result;
        int32_t want;
    } steps[] = {
        {"close while closed", awb_api_dump_close(ctx), AWB_DUMP_E_STATE},
        {"record while closed", awb_api_dump_dump_all(ctx, 3, 1, "x", &empty), AWB_DUMP_E_NOT_DUMPING},
        {"open, wrong size", awb_api_dump_open(ctx, &config, 16), AWB_DUMP_E_SIZE},
        {"open", awb_api_dump_open(ctx, &config, sizeof config), AWB_DUMP_OK},
        {"open again", awb_api_dump_open(ctx, &config, sizeof config), AWB_DUMP_E_STATE},
        {"record while open", awb_api_dump_dump_all(ctx, 3, 1, "x", &empty), AWB_DUMP_E_NOT_DUMPING},
        {"enable", awb_api_dump_set_enable(ctx, 1), AWB_DUMP_OK},
        {"record without name", awb_api_dump_dump_all(ctx, 3, 1, nullptr, &empty), AWB_DUMP_E_NULL},
        {"disable", awb_api_dump_set_enable(ctx, 0), AWB_DUMP_OK},
        {"close", awb_api_dump_close(ctx), AWB_DUMP_OK},
        {"enable opens", awb_api_dump_set_enable(ctx, 2), AWB_DUMP_OK},
    };
    for (const Step& s : steps) EXPECT_EQ(s.result, s.want) << s.what;
    EXPECT_EQ(awb_api_dump_state(ctx), AWB_DUMP_DUMPING);
    // An empty data item fails the record with 6, a null one with 1; the line is made all the same.
    const uint8_t byte = 0;
    const awb_api_dump_item items[2] = {{AWB_DUMP_ITEM_IN_DATA, &byte, 0}, {AWB_DUMP_ITEM_OUT_DATA, nullptr, 4}};
    const awb_api_dump_group one = {1, items, AWB_DUMP_PHASE_SINGLE};
    const awb_api_dump_group two = {2, items, AWB_DUMP_PHASE_SINGLE};
    EXPECT_EQ(awb_api_dump_dump_all(ctx, 3, 0, "awb_algo_main", &one), AWB_DUMP_E_SIZE);
    EXPECT_EQ(awb_api_dump_dump_all(ctx, 3, 0, "awb_algo_main", &two), AWB_DUMP_E_NULL);
    EXPECT_EQ(awb_api_dump_destroy(&ctx), AWB_DUMP_OK);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(awb_api_dump_destroy(&ctx), AWB_DUMP_OK);
    EXPECT_EQ(awb_api_dump_destroy(nullptr), AWB_DUMP_E_NULL);
}

// API indexes: controls by number, the rest by name over the known name's length.
TEST_F(AwbApiDump, ApiIndexes) {
    struct Case {
        uint32_t command;
        const char* name;
        uint32_t want;
    } cases[] = {
        {7, "anything", 1007}, {0, "awb_dump_handleAWB", 1}, {0, "tindle_GetModuleVersionString", 2},
        {0, "awb_algo_get_stat_ext", 3}, {0, "awb_algo_init", 4}, {0, "awb_algo_main_v2", 5},
        {0, "awb_algo_destroy", 6}, {0, "awb_algo", 0}, {0, nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(awb_api_dump_api_index(c.command, c.name), c.want) << c.name;
}

}  // namespace
