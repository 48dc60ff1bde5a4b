// The v7 core's control switch through awb_algo_ctrl (built into the program): every size and
// pointer rule refuses with the command's own message and changes nothing, the accepted calls
// pass, and the commands the switch serves itself.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "awb_core_fixture.h"
#include "awb_test_log.h"
#include "awb_tuning.h"
#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "db_fixture.h"
#include "log_capture.h"
#include "tindle.h"
#include "v7_0/awb_v7_0.h"

using awb_test::HostLog;
using awb_test::LevelLine;
using cam3a_test::LoggerCapture;
using Lines = std::vector<std::string>;

namespace {

// Sends commands to the control switch of an initialised sensor 0 core and compares return codes,
// captured log lines and the core's own fields. Most tests walk a table of calls over one core, so
// what one row stores is still there for the next, and some expected values depend on the order of
// rows. The log is cleared before a call whose lines are compared, and those lines are read before
// any helper sends another command. The helpers read state and colour temperature back through the
// switch itself, so they also show that it still serves calls after a refusal.
class AwbCtrl : public awb_test::AwbCoreTest {
protected:
    // Starts from -1 so that an accepted call which wrote nothing would not pass for a real state.
    // The check is an EXPECT because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    int32_t state() {
        int32_t s = -1;
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_AWB_STATE, nullptr, 0, &s, sizeof s), AWB_OK);
        return s;
    }
    // Works like state(): the -1 remains if the command writes nothing, and a failed call is
    // reported here while the test goes on.
    int32_t cct() {
        int32_t v = -1;
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_CCT, nullptr, 0, &v, sizeof v), AWB_OK);
        return v;
    }
};

// A zeroed buffer larger than any record a command takes.
struct Buffer {
    // 0x20000 bytes is the largest output in the tables, that of AWB_ALGO_CTRL_TEST_HLS_CONVERT,
    // and 64 more lie behind it. The alignment lets the same bytes stand for records that hold
    // pointers or 64-bit words. At over 128 KiB the tests keep it on the heap.
    alignas(8) uint8_t bytes[0x20000 + 64] = {};
};

// Every size and pointer rule of the switch: the refused call logs the command's message (at the
// log-enable level), returns 0x80000305, and leaves state, colour temperature and mode as they
// were. Sizes one off the limit on either side, and missing pointers where the call would read
// or write through them.
TEST_F(AwbCtrl, RefusedCallsLogTheirMessageAndChangeNothing) {
    auto buf = std::make_unique<Buffer>();
    // The one buffer serves as input and as output in this table. That is enough here, because a
    // refused call is not expected to produce a result.
    void* b = buf->bytes;
    char rgbw_line[128];
    // The refusal line for this command prints the input pointer, so the expected text has to be
    // built at run time from the same buffer the row passes. The cast keeps the low 32 bits, as %x
    // prints an unsigned int: on a 64-bit system 0x7F0012345678 would appear as 0x12345678.
    snprintf(rgbw_line, sizeof rgbw_line,
             "[0][AWB_ALGO_CTRL_SET_RGBW_INFO] input null pointer(0x%x) or wrong input size(5)\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(b)));
    // The flags only say whether a pointer is passed; the size goes to the call as written even
    // when the pointer is null. That separates the two rules: GET_CCT with a pointer and 8 bytes
    // fails on size, with 4 bytes and no pointer it fails on the pointer. The message is compared
    // whole, so a row without a final newline expects a line without one. A new row needs the
    // exact text the switch logs, which can name another command than the one sent.
    struct Case {
        uint32_t command;
        bool in;  // the input pointer set
        uint32_t in_size;
        bool out;
        uint32_t out_size;
        std::string want;
    } cases[] = {
        {AWB_ALGO_CTRL_SET_MODE, true, 5, false, 0, "[0][AWB_ALGO_CTRL_SET_MODE] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_MODE, false, 4, false, 0, "[0][AWB_ALGO_CTRL_SET_MODE] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_STAT_CONF, true, 15, false, 0, "[0][AWB_ALGO_CTRL_SET_STAT_CONF] input size incorrect\n"},
        // The configuration pointer inside the record is null.
        {AWB_ALGO_CTRL_SET_STAT_CONF, true, 16, false, 0, "[0][AWB_ALGO_CTRL_SET_STAT_CONF] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_HDR_MODE, true, 3, false, 0, "[0][AWB_ALGO_CTRL_SET_HDR_MODE] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_FD_AREA, true, 3293, false, 0, "[0][AWB_ALGO_CTRL_SET_FD_AREA] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_FD_AREA, false, 0, false, 0, "[0][AWB_ALGO_CTRL_SET_FD_AREA] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_DISABLE_MULTIFRM_UPDATE, true, 8, false, 0,
         "[0][AWB_ALGO_CTRL_SET_DISABLE_MULTIFRM_UPDATE] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_PARAM, true, 49719, false, 0, "[0][AWB_ALGO_CTRL_SET_PARAM] input size incorrect. 49719, 49720\n"},
        {AWB_ALGO_CTRL_SET_PARAM, false, 49720, false, 0, "[0][AWB_ALGO_CTRL_SET_PARAM] input size incorrect. 49720, 49720\n"},
        {AWB_ALGO_CTRL_GET_CCT, false, 0, true, 8, "[0][AWB_ALGO_CTRL_GET_CCT] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_CCT, false, 0, false, 4, "[0][AWB_ALGO_CTRL_GET_CCT] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_SCENE_LV, false, 0, false, 4, "[0][AWB_ALGO_CTRL_GET_SCENE_LV] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_ASD_INFO, false, 0, true, 27, "[0][AWB_ALGO_CTRL_GET_ASD_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_ASD_INFO, false, 0, false, 28, "[0][AWB_ALGO_CTRL_GET_ASD_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_PB_STAT, false, 0, true, 25, "[0][AWB_ALGO_CTRL_GET_PB_STAT] output size incorrect. 25, 24\n"},
        {AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, true, 4, true, 16, "[0][MWB] Not MWB Mode, Cur Mode 1\n"},
        {AWB_ALGO_CTRL_GET_LIGHT_PROB, false, 0, false, 224, "[0][AWB_ALGO_CTRL_GET_LIGHT_PROB] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_DBG_INFO, false, 0, true, 17, "[0][AWB_ALGO_CTRL_GET_DBG_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_RTDBG_INFO, false, 0, false, 220, "[0][AWB_ALGO_CTRL_GET_RTDBG_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_AWB_STATE, false, 0, true, 5, "[0][AWB_ALGO_CTRL_GET_AWB_STATE] output size incorrect. 5, 4\n"},
        {AWB_ALGO_CTRL_GET_AWB_STATE, false, 0, false, 4, "[0][AWB_ALGO_CTRL_GET_AWB_STATE] output size incorrect. 4, 4\n"},
        {AWB_ALGO_CTRL_GET_VERSION, false, 0, true, 20, "[0][AWB_ALGO_CTRL_GET_VERSION] input size incorrect\n"},
        {AWB_ALGO_CTRL_CAL_FWB_GAIN, true, 255, true, 12,
         "[0][AWB_ALGO_CTRL_CAL_FWB_GAIN] input size incorrect. IN(255, 256), OUT(12, 12)\n"},
        {AWB_ALGO_CTRL_CAL_FWB_GAIN, true, 256, true, 13,
         "[0][AWB_ALGO_CTRL_CAL_FWB_GAIN] input size incorrect. IN(256, 256), OUT(13, 12)\n"},
        {AWB_ALGO_CTRL_SET_SA_ENABLE, false, 4, false, 0, "[0][SA_ENABLE] input incorrect\n"},
        {AWB_ALGO_CTRL_SET_SA_INFO, false, 0, false, 0, "[0][AWB_ALGO_CTRL_SET_SA_INFO] input size incorrect. 0, 64\n"},
        {AWB_ALGO_CTRL_SET_MA_ENABLE, true, 3, false, 0, "[0][AWB_ALGO_CTRL_SET_MA_ENABLE] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_MA_INFO, true, 33, false, 0, "[0][AWB_ALGO_CTRL_SET_MA_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_MA_INFO, false, 8, false, 0, "[0][AWB_ALGO_CTRL_SET_MA_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_MA_CONFIG, false, 0, true, 111, "[0][AWB_ALGO_CTRL_GET_MA_CONFIG] output size incorrect\n"},
        {AWB_ALGO_CTRL_GET_AWB_STAT, true, 16, true, 23, "[0][AWB_ALGO_CTRL_GET_AWB_STAT] input size incorrect\n"},
        {AWB_ALGO_CTRL_INV_COMP_GAIN, false, 0, true, 27, "[0][AWB_ALGO_CTRL_INV_COMP_GAIN] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_AWB_INFO, false, 0, true, 515, "[0][AWB_ALGO_CTRL_GET_AWB_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_AWB_OUT_INFO, false, 0, true, 25, "[0][AWB_ALGO_CTRL_GET_AWB_OUT_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_AWB_FRM_INFO, false, 0, true, 29, "[0][AWB_ALGO_CTRL_GET_AWB_FRM_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_UPDATE_CUST_GAIN, true, 12, true, 19527, "[0][AWB_ALGO_CTRL_UPDATE_CUST_GAIN] input size incorrect\n"},
        {AWB_ALGO_CTRL_TEST_HLS_CONVERT, true, 48, true, 0x1FFFF, "[AWB_ALGO_CTRL_TEST_AAO_CONVERT] input size incorrect"},
        {AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, false, 40, false, 0, "[AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, true, 0, false, 0, "[AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_STAT_INFO, true, 47, false, 0, "[AWB_ALGO_CTRL_SET_STATISTIC] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_SPEED_CTRL, true, 7, false, 0, "[0][AWB_ALGO_CTRL_SET_SPEED_CTRL] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_CS_ENABLE, false, 4, false, 0, "[0][AWB_ALGO_CTRL_SET_CS_ENABLE] input incorrect\n"},
        {AWB_ALGO_CTRL_SET_CS_INFO, true, 61, false, 0, "[0][AWB_ALGO_CTRL_SET_CS_INFO] input size incorrect. 61, 60"},
        {AWB_ALGO_CTRL_INIT, false, 40, false, 0, "[0][AWB_ALGO_CTRL_INIT] input size incorrect or nullptr\n"},
        {AWB_ALGO_CTRL_SET_SENSOR_INFO, true, 27, false, 0, "[0][AWB_ALGO_CTRL_SET_SENSOR_INFO] input size incorrect or nullptr"},
        {AWB_ALGO_CTRL_SET_PIPELINE_INFO, true, 13, false, 0,
         "[0][AWB_ALGO_CTRL_SET_PIPELINE_INFO] input size incorrect or nullptr\n"},
        {AWB_ALGO_CTRL_SET_OTP_GAIN, true, 77, false, 0, "[0][AWB_ALGO_CTRL_SET_OTP_GAIN] input size incorrect or nullptr\n"},
        {AWB_ALGO_CTRL_SET_OTP_GAIN, false, 0, false, 0, "[0][AWB_ALGO_CTRL_SET_OTP_GAIN] input size incorrect or nullptr\n"},
        {AWB_ALGO_CTRL_SET_TUNE_PARAM, true, 41, false, 0,
         "[0][AWB_ALGO_CTRL_SET_TUNE_PARAM] input size incorrect or nullptr\n"},
        {AWB_ALGO_CTRL_SET_DB_PATH, true, 15, false, 0, "[0][AWB_ALGO_CTRL_SET_DB_PATH] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, true, 53, false, 0,
         "[0][AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_PB_CONFIG, true, 7, false, 0, "[0][AWB_ALGO_CTRL_SET_PB_CONFIG] input size incorrect or nullptr\n"},
        {AWB_ALGO_CTRL_GET_POST_GAIN, false, 0, false, 36, "[0][AWB_ALGO_CTRL_GET_POST_GAIN] input size incorrect\n"},
        {AWB_ALGO_CTRL_INIT_DONE, false, 0, true, 33, "[0][AWB_ALGO_CTRL_INIT_DONE] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_PARAM, false, 0, true, 23, "[0][AWB_ALGO_CTRL_GET_PARAM] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_STAT_CONF, false, 0, true, 339, "[0][AWB_ALGO_CTRL_GET_STAT_CONF] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_STAT_BLK_CONF, false, 0, true, 21, "[0][AWB_ALGO_CTRL_GET_STAT_BLK_CONF] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_CB_STAT, false, 0, false, 24, "[0][AWB_ALGO_CTRL_GET_CB_STAT] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_HDR_WB_METHOD, false, 0, false, 4, "[AWB_ALGO_CTRL_GET_HDR_WB_METHOD] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_HLS_BUF, true, 73, false, 0, "[AWB_ALGO_CTRL_SET_HLS_BUF] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_LTM_INFO, true, 31, false, 0, "[AWB_ALGO_CTRL_GET_LTM_REMAP_INFO] input size incorrect\n"},
        {AWB_ALGO_CTRL_GET_DEFAULT_SETTING, false, 0, true, 183,
         "[AWB_ALGO_CTRL_GET_DEFAULT_SETTING] size incorrect (183, 184)\n"},
        {AWB_ALGO_CTRL_SET_PARAM_ID, true, 9, false, 0, "[0][AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG] input size incorrect\n"},
        {AWB_ALGO_CTRL_SET_PARAM_ID, true, 8, false, 0,
         "[0][AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG] input param-id(0) incorrect\n"},
        {AWB_ALGO_CTRL_GET_HDR_CB_STAT, false, 0, true, 9, "[0][AWB_ALGO_CTRL_GET_HDR_CB_STAT] output size incorrect. 9, 8\n"},
        {AWB_ALGO_CTRL_GET_HDR_MODE, false, 0, false, 4, "[0][AWB_ALGO_CTRL_GET_HDR_MODE] output size incorrect 4\n"},
        {AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN, false, 0, true, 15,
         "[0][AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN] output size incorrect 15\n"},
        {AWB_ALGO_CTRL_GET_HDR_RATIO, false, 0, true, 3, "[0][AWB_ALGO_CTRL_GET_HDR_RATIO] output size incorrect 3\n"},
        {AWB_ALGO_CTRL_SET_RGBW_INFO, true, 5, false, 0, rgbw_line},
        {AWB_ALGO_CTRL_SET_RGBW_INFO, false, 4, false, 0,
         "[0][AWB_ALGO_CTRL_SET_RGBW_INFO] input null pointer(0x0) or wrong input size(4)\n"},
        {AWB_ALGO_CTRL_SET_AIFA_INFO, true, 4529, false, 0,
         "[0][AWB_ALGO_CTRL_SET_AIFA_INFO] input size incorrect. 4529, 4528\n"},
        {AWB_ALGO_CTRL_CAL_AWB_INFO, true, 12, true, 1047,
         "[0][AWB_ALGO_CTRL_CAL_AWB_INFO] input or output size incorrect. IN:12, OUT:1047\n"},
        {AWB_ALGO_CTRL_SET_TEST_MODE, true, 5, false, 0,
         "[0][AWB_ALGO_CTRL_SET_TEST_MODE] input or output size incorrect. IN:5, OUT:0\n"},
        {AWB_ALGO_CTRL_SET_AIFA_ENABLE, true, 5, false, 0, "[0][AWB_ALGO_CTRL_SET_AIFA_ENABLE] input incorrect\n"},
        {AWB_ALGO_CTRL_DO_INFO_CONVERT, true, 8, true, 11, "[0][AWB_ALGO_CTRL_DO_INFO_CONVERT] input size incorrect 11\n"},
        {AWB_ALGO_CTRL_GET_SE_HDR_ENABLE, false, 0, false, 4,
         "[0][AWB_ALGO_CTRL_GET_SE_HDR_ENABLE] output size incorrect 4\n"},
        {AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT, true, 416, true, 399,
         "[0][AWB_ALGO_CTRL_REMAP_HDRWB_OUTPUT] input size incorrect 399\n"},
        {AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG, false, 0, false, 4, "[AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG] input size incorrect\n"},
    };
    // The rows also rely on what the fixture set up: the GET_MWB_LIGHT_AREA row expects "Cur Mode
    // 1", which holds only while no earlier row has changed the mode.
    for (const Case& c : cases) {
        // Two rows have a correct size and are refused for their content: SET_STAT_CONF with 16
        // bytes needs the pointer inside the record to be null, and SET_PARAM_ID with 8 bytes
        // needs the id to be 0. Both depend on the buffer being zero again at this point.
        std::memset(buf->bytes, 0, sizeof buf->bytes);
        HostLog::lines().clear();
        EXPECT_EQ(ctrl(c.command, c.in ? b : nullptr, c.in_size, c.out ? b : nullptr, c.out_size), AWB_E_BAD_ARGUMENT)
            << c.command;
        // This must stop the test, since back() on an empty vector is undefined.
        ASSERT_FALSE(HostLog::lines().empty()) << c.command;
        // Only the last line is compared, so a command may log other lines before its refusal. The
        // comparison has to stay ahead of state() and cct(), which send commands of their own and
        // could add lines.
        EXPECT_EQ(HostLog::lines().back(), (LevelLine{1, c.want})) << c.command;
        EXPECT_EQ(state(), AWB_SLOT_INITIALISED) << c.command;
        EXPECT_EQ(cct(), 5000) << c.command;
        EXPECT_EQ(core->awb_mode, 1) << c.command;
        // The refused SET_EXTERNAL_FUNCTION rows are the ones that could replace this pointer. If
        // one did, the rows after it would no longer reach the captured log.
        EXPECT_EQ(core->log, HostLog::log) << c.command;
    }
}

// The same commands with their sizes right pass; records the host leaves zero are taken as zero.
TEST_F(AwbCtrl, AcceptedCallsPass) {
    auto buf = std::make_unique<Buffer>();
    auto conf = std::make_unique<awb_stat_conf_t>();
    // SET_PARAM needs a record with a valid NVRAM block, which the zeroed shared buffer cannot
    // give. Keeping it in an allocation of its own also means the clearing before each row does
    // not wipe it.
    auto init = std::make_unique<awb_init_input_t>();
    awb_tuning::NvramBlock().into(init.get());
    void* b = buf->bytes;
    // Here the input is a real pointer, because one row passes the parameter record instead of the
    // shared buffer. Together with the refused table the rows mark the limits: GET_VERSION takes
    // 21 bytes or 4096 but not 20, SET_FD_AREA takes 0 bytes with a pointer but not without one,
    // and the two ROI commands pass with sizes that match no pointer. Row order matters where a
    // command undoes another: the working buffers are allocated before they are freed.
    struct Case {
        uint32_t command;
        void* in;
        uint32_t in_size;
        bool out;
        uint32_t out_size;
    } cases[] = {
        {AWB_ALGO_CTRL_SET_HDR_MODE, b, 4, false, 0},
        {AWB_ALGO_CTRL_SET_FD_AREA, b, 3292, false, 0},
        {AWB_ALGO_CTRL_SET_FD_AREA, b, 0, false, 0},
        {AWB_ALGO_CTRL_SET_DISABLE_MULTIFRM_UPDATE, b, 4, false, 0},
        {AWB_ALGO_CTRL_SET_PARAM, init.get(), 49720, false, 0},
        {AWB_ALGO_CTRL_GET_SCENE_LV, nullptr, 0, true, 4},
        {AWB_ALGO_CTRL_GET_ASD_INFO, nullptr, 0, true, 28},
        {AWB_ALGO_CTRL_GET_PB_STAT, nullptr, 0, true, 24},
        {AWB_ALGO_CTRL_GET_LIGHT_PROB, nullptr, 0, true, 224},
        {AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, true, 16},
        {AWB_ALGO_CTRL_GET_RTDBG_INFO, nullptr, 0, true, 220},
        {AWB_ALGO_CTRL_GET_VERSION, nullptr, 0, true, 21},
        {AWB_ALGO_CTRL_GET_VERSION, nullptr, 0, true, 4096},
        {AWB_ALGO_CTRL_CAL_FWB_GAIN, b, 256, true, 12},
        {AWB_ALGO_CTRL_SET_SA_ENABLE, b, 1, false, 0},
        {AWB_ALGO_CTRL_SET_SA_INFO, b, 200, false, 0},
        {AWB_ALGO_CTRL_SET_MA_ENABLE, b, 4, false, 0},
        {AWB_ALGO_CTRL_SET_MA_INFO, b, 12, false, 0},
        {AWB_ALGO_CTRL_GET_MA_CONFIG, nullptr, 0, true, 112},
        {AWB_ALGO_CTRL_GET_AWB_STAT, b, 16, true, 24},
        {AWB_ALGO_CTRL_INV_COMP_GAIN, nullptr, 0, true, 28},
        {AWB_ALGO_CTRL_GET_AWB_INFO, nullptr, 0, true, 516},
        {AWB_ALGO_CTRL_GET_AWB_OUT_INFO, nullptr, 0, true, 24},
        {AWB_ALGO_CTRL_GET_AWB_FRM_INFO, nullptr, 0, true, 28},
        {AWB_ALGO_CTRL_UPDATE_CUST_GAIN, b, 12, true, 19528},
        {AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, false, 0},
        {AWB_ALGO_CTRL_FREE_WORKING_BUF, nullptr, 0, false, 0},
        {AWB_ALGO_CTRL_TEST_HLS_CONVERT, b, 48, true, 0x20000},
        {AWB_ALGO_CTRL_SET_STAT_INFO, b, 48, false, 0},
        {AWB_ALGO_CTRL_SET_SPEED_CTRL, b, 8, false, 0},
        {AWB_ALGO_CTRL_SET_INCLUSIVE_ROI, nullptr, 12345, true, 7},
        {AWB_ALGO_CTRL_SET_EXCLUSIVE_ROI, b, 0, false, 99},
        {AWB_ALGO_CTRL_SET_CS_ENABLE, b, 2, false, 0},
        {AWB_ALGO_CTRL_SET_CS_INFO, nullptr, 0, false, 0},
        {AWB_ALGO_CTRL_SET_SENSOR_INFO, b, 28, false, 0},
        {AWB_ALGO_CTRL_SET_PIPELINE_INFO, b, 12, false, 0},
        {AWB_ALGO_CTRL_SET_OTP_GAIN, b, 10, false, 0},
        {AWB_ALGO_CTRL_SET_TUNE_PARAM, b, 40, false, 0},
        {AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG, b, 52, false, 0},
        {AWB_ALGO_CTRL_SET_PB_CONFIG, b, 0, false, 0},
        {AWB_ALGO_CTRL_GET_POST_GAIN, nullptr, 0, true, 36},
        {AWB_ALGO_CTRL_INIT_DONE, nullptr, 0, true, 0},
        {AWB_ALGO_CTRL_GET_STAT_CONF, nullptr, 0, true, 340},
        {AWB_ALGO_CTRL_GET_STAT_BLK_CONF, nullptr, 0, true, 20},
        {AWB_ALGO_CTRL_GET_CB_STAT, nullptr, 0, true, 24},
        {AWB_ALGO_CTRL_GET_HDR_WB_METHOD, nullptr, 0, true, 4},
        {AWB_ALGO_CTRL_GET_DEFAULT_SETTING, nullptr, 0, true, 184},
        {AWB_ALGO_CTRL_GET_HDR_CB_STAT, nullptr, 0, true, 8},
        {AWB_ALGO_CTRL_GET_HDR_MODE, nullptr, 0, true, 4},
        {AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN, nullptr, 0, true, 16},
        {AWB_ALGO_CTRL_GET_HDR_RATIO, nullptr, 0, true, 4},
        {AWB_ALGO_CTRL_SET_AIFA_INFO, b, 4528, false, 0},
        {AWB_ALGO_CTRL_CAL_AWB_INFO, b, 12, true, 1048},
        {AWB_ALGO_CTRL_SET_AIFA_ENABLE, b, 3, false, 0},
        {AWB_ALGO_CTRL_DO_INFO_CONVERT, b, 8, true, 12},
        {AWB_ALGO_CTRL_GET_SE_HDR_ENABLE, nullptr, 0, true, 4},
        {AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT, b, 416, true, 400},
        {AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG, nullptr, 0, true, 4},
    };
    // Accepted calls may write results, so the output gets a buffer of its own; sharing one would
    // let a command overwrite the input record it is still reading.
    auto out_buf = std::make_unique<Buffer>();
    for (const Case& c : cases) {
        // Both buffers are cleared for each row, so no row sees input or output left by the one
        // before. Only the return code is checked in this loop; the values are the subject of
        // other tests.
        std::memset(buf->bytes, 0, sizeof buf->bytes);
        std::memset(out_buf->bytes, 0, sizeof out_buf->bytes);
        EXPECT_EQ(ctrl(c.command, c.in, c.in_size, c.out ? out_buf->bytes : nullptr, c.out_size), AWB_OK) << c.command;
    }
    // The statistic configuration through its pointer record.
    conf->win_num[0] = 40;
    // Mirrors the 16-byte record of the command on a 64-bit system: an 8-byte pointer and two
    // 32-bit words. The refused table sends the same size with a null pointer, so the pointer is
    // the only difference between the two outcomes.
    struct {
        const awb_stat_conf_t* conf;
        int32_t width, height;
    } record = {conf.get(), 0, 0};
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_STAT_CONF, &record, sizeof record, nullptr, 0), AWB_OK);
    // Reads the core rather than the return code, which shows that the configuration behind the
    // pointer arrived and not merely that the record was accepted.
    EXPECT_EQ(core->stat.conf.win_num[0], 40);
}

// Every reserved and unknown number, the three numbers the entry point serves itself among them
// when they reach the switch, is refused as not supported.
TEST_F(AwbCtrl, ReservedAndUnknownCommandsAreNotSupported) {
    // Used as both input and output, with a valid pointer and a plausible size, so that a refusal
    // can only come from the command number.
    int32_t word = 1;
    for (const uint32_t command : {0u, 63u, 69u, 70u, 72u, 73u, 74u, 78u, 79u, 1000u, 0xFFFFFFFFu}) {
        HostLog::lines().clear();
        // Calls the v7 switch directly with the slot. Going through awb_algo_ctrl would let the
        // entry point answer the numbers it serves itself, and they would not reach the switch.
        EXPECT_EQ(awb_algo_ctrl_v7_0(awb_get_slot(0), command, &word, sizeof word, &word, sizeof word),
                  AWB_E_BAD_ARGUMENT)
            << command;
        // The whole log is compared, so exactly one line is allowed per refused number. The number
        // is logged as signed, hence the cast: 0xFFFFFFFF is expected as -1, where to_string on
        // the unsigned value would give 4294967295.
        EXPECT_EQ(HostLog::lines(), (std::vector<LevelLine>{
                                        {1, "[0]Not supported ctrl enum (" + std::to_string(static_cast<int32_t>(command)) +
                                                ")\n"}}))
            << command;
    }
    // The name lookup takes any number: a known one gives its own name, and one far above the last
    // command gives the closing name instead of reading past the table.
    EXPECT_STREQ(awb_algo_ctrl_name(48), "AWB_ALGO_CTRL_INIT_DONE");
    EXPECT_STREQ(awb_algo_ctrl_name(500), "AWB_ALGO_CTRL_MAX_NUM");
}

// The host gives the ratio in thousandths; the core keeps it with 1024 = 1.0, rounded half away
// from zero, and writes the value it computed back over the bytes the host gave. Zero or a
// negative ratio is not kept.
TEST_F(AwbCtrl, RgbwRatioIsRoundedWrittenBackAndKeptWhenPositive) {
    // The kept column runs on from row to row, so the order counts. 1500 gives 1500 * 1024 / 1000
    // = 1536, and the 0 after it leaves 1536 in the core. 1001 gives 1025.024, rounded to 1025;
    // -1500 is written back as -1536 but the core still holds 1025. The two-byte row has the low
    // bytes of a little-endian word in mind.
    struct Case {
        int32_t ratio;
        uint32_t size;
        int32_t written;  // the whole word after the call (bytes beyond size stay as they were)
        int32_t kept;
    } cases[] = {
        {1500, 4, 1536, 1536}, {0, 4, 0, 1536}, {1001, 4, 1025, 1025}, {-1500, 4, -1536, 1025},
        // Two bytes: 1500 is 0x05DC, 1536 is 0x0600; the upper bytes of the word stay 0x7F7F.
        {0x7F7F05DC, 2, 0x7F7F0600, 1536},
        {1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, since the call writes its result into the word it was given.
        int32_t word = c.ratio;
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_RGBW_INFO, &word, c.size, nullptr, 0), AWB_OK) << c.ratio;
        EXPECT_EQ(word, c.written) << c.ratio;
        EXPECT_EQ(core->rgbw_ratio, c.kept) << c.ratio;
    }
}

// A colour-sensor reading goes to the slot of its direction, marked valid, with its line; any
// other direction stores nothing.
TEST_F(AwbCtrl, ColourSensorInformationBySlot) {
    // The fixture unsets the autotest property before the core is created, so the flag is set on
    // the core itself.
    core->props.autotest = 1;  // the lines' level
    awb_cs_info_t info = {};
    info.lv = 70;
    info.cct = 5000.5f;
    info.x = 0.25f;
    info.r = 1.5f;
    info.ir = 2.0f;
    info.lux = 300.0f;
    // The slots are 0 and 1, so these are the values just above and a step below the valid range.
    // The command still returns AWB_OK for them: a caller cannot tell from the return code that
    // the reading was dropped.
    for (const int32_t direction : {2, -1}) {
        info.direction = direction;
        EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_CS_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    }
    EXPECT_EQ(core->assist_info.cs[0].valid, 0);
    EXPECT_EQ(core->assist_info.cs[1].valid, 0);
    EXPECT_EQ(core->assist_info.cs_update[0] + core->assist_info.cs_update[1], 0);

    HostLog::lines().clear();
    // Same record as before with only the direction changed, so the stored reading below is owed
    // to the direction alone.
    info.direction = 1;
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_CS_INFO, &info, sizeof info, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->assist_info.cs[1].valid, 1);
    EXPECT_EQ(core->assist_info.cs[1].lv, 70);
    EXPECT_EQ(core->assist_info.cs_update[1], 1);
    EXPECT_EQ(core->assist_info.cs[0].valid, 0);
    // The values follow the order cct, x, r, ir, lux and then the integer lv. The fractions
    // chosen, such as 5000.5 and 0.25, are exact in binary, so their six printed decimals carry no
    // rounding.
    EXPECT_EQ(HostLog::lines(),
              (std::vector<LevelLine>{
                  {1, "in_sz:60 sizeof(awb_cs_info_t):60\n"},
                  {1, "[0][AWB_ALGO_CTRL_SET_CS_INFO] [direction:1]5000.500000 0.250000 1.500000 2.000000 300.000000 70\n"}}));

    // A short reading is zero-padded: its direction is 0.
    HostLog::lines().clear();
    // The struct still says direction 1, but that field lies beyond the 8 bytes passed, so the
    // padded copy has 0 and the reading goes to slot 0. The colour temperature is within those
    // bytes and survives as 5000.5; x is not, and becomes 0 although the struct holds 0.25.
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_CS_INFO, &info, 8, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->assist_info.cs[0].valid, 1);
    EXPECT_EQ(core->assist_info.cs[0].cct, 5000.5f);
    EXPECT_EQ(core->assist_info.cs[0].x, 0.0f);
}

// A face-detection record shorter than its 3,292 bytes is zero-padded: no face, so pending AI
// face information is dropped; a record with a face keeps it. The line logs the count and the
// first face's four box words.
TEST_F(AwbCtrl, ShortFaceAreaIsZeroPadded) {
    std::vector<uint8_t> aifa(4528, 0);
    std::vector<uint8_t> fd(3292, 0);
    const int32_t one_face = 1;
    const int32_t box[4] = {-100, 200, 300, 400};
    // The face count sits at byte 2944, behind the face boxes, and the first box starts at byte 0.
    // A record cut anywhere before 2944 therefore loses its count while it can keep its boxes.
    std::memcpy(fd.data() + 2944, &one_face, sizeof one_face);
    std::memcpy(fd.data(), box, sizeof box);
    // Makes AI face information pending, which is what the face records below then keep or drop.
    // Only 100 of the 4528 bytes are passed, so a short record is enough to mark it.
    ASSERT_EQ(ctrl(AWB_ALGO_CTRL_SET_AIFA_INFO, aifa.data(), 100, nullptr, 0), AWB_OK);
    ASSERT_EQ(core->assist_info.aifa_update, 1);
    HostLog::lines().clear();
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_FD_AREA, fd.data(), 3292, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->assist_info.aifa_update, 1);
    EXPECT_EQ(HostLog::with("[CAT][AWB] sensor_index:0 FDCount"),
              std::vector<std::string>{"[CAT][AWB] sensor_index:0 FDCount:1 FDAreaLeft:-100 FDAreaRight:200 "
                                       "FDAreaTop:300 FDAreaBottom:400 SetFDInfo:Stamp"});
    // 100 bytes: the face count at byte 2944 is not among them.
    HostLog::lines().clear();
    // The box words take the first 16 bytes and are still logged, while the count reads as 0 from
    // the padding. The count alone decides: the pending information is dropped even though box
    // values are present.
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_FD_AREA, fd.data(), 100, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->assist_info.aifa_update, 0);
    EXPECT_EQ(HostLog::with("[CAT][AWB] sensor_index:0 FDCount"),
              std::vector<std::string>{"[CAT][AWB] sensor_index:0 FDCount:0 FDAreaLeft:-100 FDAreaRight:200 "
                                       "FDAreaTop:300 FDAreaBottom:400 SetFDInfo:Stamp"});
}

// The small commands that the switch serves itself.
TEST_F(AwbCtrl, SmallCommands) {
    EXPECT_EQ(state(), AWB_SLOT_INITIALISED);
    EXPECT_EQ(cct(), 5000);

    // The light-area query further down is refused in mode 1 with "Not MWB Mode", so this switch
    // to mode 10 has to come first.
    int32_t mode = 10;
    HostLog::lines().clear();
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0), AWB_OK);
    EXPECT_EQ(HostLog::lines(), (std::vector<LevelLine>{{1, "[0] AWB Mode = 10 \n"}}));
    EXPECT_EQ(core->mode_changed, 1);
    int32_t temperature = 5000;
    int32_t area[4] = {-1, -1, -1, -1};
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, &temperature, 4, area, 16), AWB_OK);
    EXPECT_EQ(area[0], core->sub.pwb.manual_area[0]);
    // With the mode now right, the refusal can only come from the size: 15 bytes is one short of
    // the four words.
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, &temperature, 4, area, 15), AWB_E_BAD_ARGUMENT);

    // Three gains of three words make the 36 bytes the command wants. Checking blue of the third
    // gain looks at the very last word, so a copy that stopped early would leave the initial 0.
    // 512 stands for a gain of 1.0.
    awb_gain_triple gains[3] = {};
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_GET_POST_GAIN, nullptr, 0, gains, sizeof gains), AWB_OK);
    EXPECT_EQ(gains[2].b, 512);

    // Passes only 2 words of the 19 (76 bytes) the command takes; 77 bytes are refused. The words
    // given are stored, the last one, index 18, reads 0, and the setup is marked changed, which
    // makes the next update_common_var do its work again.
    const int32_t otp[2] = {3, 600};
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_OTP_GAIN, const_cast<int32_t*>(otp), sizeof otp, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->sensor_setup.otp[0], 3);
    EXPECT_EQ(core->sensor_setup.otp[1], 600);
    EXPECT_EQ(core->sensor_setup.otp[18], 0);
    EXPECT_EQ(core->sensor_setup.changed, 1);

    // Laid out by hand as the record's bytes: width 40 and height 30 as little-endian 16-bit
    // values, then filter width 3 and filter height 2. The checks take the first field and the
    // last, so a shifted layout would show.
    const uint8_t pb[6] = {40, 0, 30, 0, 3, 2};
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_PB_CONFIG, const_cast<uint8_t*>(pb), sizeof pb, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->sensor_setup.pb.pb_width, 40);
    EXPECT_EQ(core->sensor_setup.pb.filter_height, 2);

    // The SA information takes its first 64 bytes and is marked new.
    std::vector<int32_t> sa(20, 7);
    HostLog::lines().clear();
    // 80 bytes are passed and accepted, unlike most set commands, which refuse a size above their
    // record.
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_SA_INFO, sa.data(), 80, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->assist_info.sa.update, 1);
    EXPECT_EQ(core->assist_info.sa.map_ver, 7);
    EXPECT_EQ(HostLog::lines().back().text,
              "[CAT][AWB] sensor_index:0 MagicNum:7 Orientation:7 ZoomOfsX:7 ZoomOfsY:7 ZoomWidth:7 ZoomHeight:7 "
              "MapVer:7 SetSAInfo:Stamp");

    // A short SA record replaces the words it covers; a map address it covers only in part is none.
    core->assist_info.sa.map = reinterpret_cast<const uint8_t*>(sa.data());
    // 20 bytes end inside the map address, so the pointer would be a mix of new and old bytes; the
    // core sets it to null instead. The map was made non-null just before so that this can be
    // seen.
    std::vector<uint8_t> short_sa(20, 0x11);
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_SA_INFO, short_sa.data(), static_cast<uint32_t>(short_sa.size()), nullptr, 0),
              AWB_OK);
    EXPECT_EQ(core->assist_info.sa.magic, 0x11111111);
    EXPECT_EQ(core->assist_info.sa.map, nullptr);
    // Still 7 from the 80-byte record: a short SA record leaves the words it does not reach,
    // whereas short colour-sensor and face records are filled up with zeros. Callers who want a
    // field cleared must send it.
    EXPECT_EQ(core->assist_info.sa.map_ver, 7);
    EXPECT_EQ(core->assist_info.sa.update, 1);

    // An AI map named by half an address has none.
    uint8_t ma[12];
    // The 12 bytes stop halfway through the 8-byte map address. The non-zero fill matters: if the
    // partial address were kept, it would not compare equal to null.
    std::memset(ma, 0xAB, sizeof ma);
    EXPECT_EQ(ctrl(AWB_ALGO_CTRL_SET_MA_INFO, ma, sizeof ma, nullptr, 0), AWB_OK);
    EXPECT_EQ(core->assist_info.ma.map, nullptr);
    EXPECT_EQ(core->assist_info.ma.update, 1);
}

}  // namespace
