// af_Init lays out the device's debug block: the frame record present, every other item absent;
// the host's request for the debug information on a user build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_command_table.h"
#include "af_front.h"
#include "af_if.h"
#include "af_log.h"
#include "af_main.h"
#include "log_capture.h"

using cam3a_test::LoggerCapture;

TEST(AfFrontDebug, InitLaysOutTheDebugBlock) {
    af_front_init(3, nullptr, 0, nullptr, nullptr);
    af_Main_Data* main = AF_GetBuf_Main(3);
    ASSERT_NE(main, nullptr);
    const af_MainDebug& debug = main->debug;
    int32_t next = 0;
    for (int32_t i = 0; i < kAfDebugItemCount; ++i) {
        EXPECT_EQ(debug.items[i].data, debug.area + next) << i;
        EXPECT_EQ(debug.items[i].length, i == kAfDbgFrame ? 72 : 0) << i;
        next += debug.items[i].capacity;
    }
    EXPECT_EQ(next, kAfDebugDataSize);
    af_front_finalize(3, nullptr, 0, nullptr, nullptr);
}

// AF_GET_DGB_INFO is skipped on a user build whose common block sets the user-load option: the
// host's buffer stays as it was, and the skip is logged (with the option) in frames 1 to 19 only.
// Any other build type, a zero option or no common block copies the list out.
TEST(AfFrontDebug, UserBuildSkipsTheDebugInformation) {
    struct Case { int32_t build; int32_t option; bool common; int32_t frame; int32_t level; bool skipped; bool logged; } cases[] = {
        {3, 1, true, 5, 1, true, true},   {3, 7, true, 1, 1, true, true},    {3, 7, true, 19, 1, true, true},
        {3, 7, true, 0, 1, true, false},  {3, 7, true, 20, 1, true, false},  {3, 7, true, 5, 0, true, false},
        {3, 0, true, 5, 1, false, false}, {2, 1, true, 5, 1, false, false},  {0, 1, true, 5, 1, false, false},
        {3, 1, false, 5, 1, false, false},
    };
    for (const auto& c : cases) {
        af_front_init(4, nullptr, 0, nullptr, nullptr);
        af_Main_Data* main = AF_GetBuf_Main(4);
        ASSERT_NE(main, nullptr);
        af_common_View common = {};
        common.user_load_opt = c.option;
        main->tuning.common = c.common ? &common : nullptr;
        main->locks.build_type = c.build;
        AF_GetBuf_IF(4)->frame_number = c.frame;
        g_af_log.active = LoggerCapture::log;
        g_af_log.level = c.level;
        LoggerCapture::clear();

        std::vector<uint8_t> out(64, 0xEE);
        af_ProcessItem items[1] = {{0, 0, out.data(), 64, 0}};
        af_ProcessParam param = {1, 0, items};
        af_front_process(4, AF_GET_DGB_INFO, &param, sizeof param);
        const uint32_t first_tag = static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[3]) << 24;
        EXPECT_EQ(first_tag, c.skipped ? 0xEE0000EEu : 0x02000007u) << c.build << " " << c.option << " " << c.frame;
        // A request served copies the monitor histories (none yet) into the block.
        const std::vector<std::string> want =
            c.logged ? std::vector<std::string>{"User load, skip get EXIF function " + std::to_string(c.option) + "\n"}
            : !c.skipped && c.level > 0 ? std::vector<std::string>{"Snapshot monitor frame info. EXIF 0.\n"}
                                        : std::vector<std::string>{};
        EXPECT_EQ(LoggerCapture::lines(), want) << c.build << " " << c.option << " " << c.frame;
        main->tuning.common = nullptr;
        af_front_finalize(4, nullptr, 0, nullptr, nullptr);
    }
}
