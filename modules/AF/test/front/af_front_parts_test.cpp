// The framing of af_Process in the parts the exports show only in part: which buffers a command
// needs, the batch, the AFO-buffer sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_front.h"
#include "af_if.h"
#include "af_log.h"
#include "af_log_module.h"
#include "af_main.h"
#include "af_stats.h"
#include "log_capture.h"

using cam3a_test::LoggerCapture;

namespace {
const std::string kRefused = "Working buffer not created. skip all af_Process. dev 2\n";
}

// Every command but 23 and 45 needs the IF, Main and Stats buffers.
TEST(AfFrontParts, CommandsNeedIfMainAndStats) {
    struct Case { const char* missing; int32_t (*remove)(uint32_t); bool refused; } cases[] = {
        {"none", nullptr, false}, {"IF", AF_Delete_IF, true}, {"Main", AF_Delete_Main, true},
        {"Stats", AF_Delete_Stats, true},
    };
    for (const auto& c : cases) {
        af_front_init(2, nullptr, 0, nullptr, nullptr);
        if (c.remove) c.remove(2);
        g_af_log.active = LoggerCapture::log;
        g_af_log.level = 1;
        LoggerCapture::clear();
        af_front_process(2, AF_TRIGGER, nullptr, 0);
        af_front_process(2, 47, nullptr, 0);
        const std::vector<std::string> want = c.refused ? std::vector<std::string>{kRefused, kRefused} : std::vector<std::string>{};
        EXPECT_EQ(LoggerCapture::lines(), want) << c.missing;
        af_front_finalize(2, nullptr, 0, nullptr, nullptr);
    }
}

// AF_SET_AFO_BUFFER_SIZE takes item 0's size for ids 0..19 with or without buffers; a param
// too short to hold its items' address, or without items, sets nothing; af_Init clears the size.
TEST(AfFrontParts, AfoBufferSizeNeedsNoBuffers) {
    af_ProcessItem item = {0, 0, nullptr, 4096, 0};
    af_ProcessParam param = {1, 0, &item};
    af_front_process(3, AF_SET_AFO_BUFFER_SIZE, &param, sizeof param);
    EXPECT_EQ(af_front_afo_buffer_size(3), 4096);
    item.size = 77;
    af_front_process(3, AF_SET_AFO_BUFFER_SIZE, &param, 12);
    af_front_process(20, AF_SET_AFO_BUFFER_SIZE, &param, sizeof param);
    param.number = 0;
    af_front_process(3, AF_SET_AFO_BUFFER_SIZE, &param, sizeof param);
    EXPECT_EQ(af_front_afo_buffer_size(3), 4096);
    EXPECT_EQ(af_front_afo_buffer_size(20), 0);
    af_front_init(3, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(af_front_afo_buffer_size(3), 0);
    af_front_finalize(3, nullptr, 0, nullptr, nullptr);
}

// A batch runs its commands in order with the same device; a batch inside a batch is refused
// rather than run without end.
TEST(AfFrontParts, BatchRunsOneLevelDeep) {
    af_front_init(1, nullptr, 0, nullptr, nullptr);
    af_ProcessItem size_item = {0, 0, nullptr, 512, 0};
    af_ProcessParam size_param = {1, 0, &size_item};
    af_ProcessItem items[2] = {};
    af_ProcessParam batch = {2, 0, items};
    items[0] = {AF_PROCESS_BATCH, 0, &batch, sizeof batch, 0};
    items[1] = {AF_SET_AFO_BUFFER_SIZE, 0, &size_param, sizeof size_param, 0};
    g_af_log.active = LoggerCapture::log;
    g_af_log.level = 1;
    LoggerCapture::clear();
    af_front_process(1, AF_PROCESS_BATCH, &batch, sizeof batch);
    EXPECT_EQ(af_front_afo_buffer_size(1), 512);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"[AF_PROCESS_BATCH] fail! item 0 is a batch. skip. dev 1\n"});
    af_front_finalize(1, nullptr, 0, nullptr, nullptr);
}

// af_Init copies as much of the create record as its item holds; a path the item holds only in
// part is no path. A param too short to hold its items' address has no items.
TEST(AfFrontParts, CreateRecordIsReadWithinItsItem) {
    static const char kMap[] = "map.db";
    static const char kParam[] = "param.db";
    struct Case { int32_t item_size; uint32_t param_size; bool map; bool param; uint32_t disable; } cases[] = {
        {24, 16, true, true, 0x12}, {20, 16, true, true, 0x12}, {17, 16, true, true, 0x12},
        {16, 16, true, true, 0},    {15, 16, true, false, 0},   {8, 16, true, false, 0},
        {7, 16, false, false, 0},   {0, 16, false, false, 0},   {-1, 16, false, false, 0},
        {24, 12, false, false, 0},
    };
    for (const auto& c : cases) {
        af_CreateInfo info = {kMap, kParam, 0x12, 0};
        af_ProcessItem item = {0, 0, &info, c.item_size, 0};
        af_ProcessParam param = {1, 0, &item};
        af_front_init(8, &param, c.param_size, nullptr, nullptr);
        const af_IF_Data* data = AF_GetBuf_IF(8);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->create_info.map_db_path, c.map ? kMap : nullptr) << c.item_size;
        EXPECT_EQ(data->create_info.param_db_path, c.param ? kParam : nullptr) << c.item_size;
        EXPECT_EQ(data->create_info.disable_modules, c.disable) << c.item_size;
        af_front_finalize(8, nullptr, 0, nullptr, nullptr);
    }
}
