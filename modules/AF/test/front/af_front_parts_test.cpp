// The framing of af_Process in the parts the exports show only in part: which buffers a command
// needs, the batch, the AFO-buffer sizes, which buffer serves an item, the tuning queries.
#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_front.h"
#include "af_if.h"
#include "af_items.h"
#include "af_log.h"
#include "af_log_module.h"
#include "af_main.h"
#include "af_param_source.h"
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
        af_front_process(2, 21, nullptr, 0);  // no operation: only the refusal logs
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

// What serves an item, seen from inside: a copied item's local buffer holds the host's bytes over
// what an earlier call left, an output goes back from that buffer (the host's first min(size,
// defined) bytes equal it), and an item of the defined size is served by the host's buffer.
TEST(AfFrontParts, ItemsAreServedByTheirSlot) {
    af_front_init(5, nullptr, 0, nullptr, nullptr);
    const af_IF_Data* iface = AF_GetBuf_IF(5);
    ASSERT_NE(iface, nullptr);
    const int32_t in_slot = af_item_slot(AF_INIT_HW_CONFIG_V2, 0), out_slot = af_item_slot(AF_INIT_HW_CONFIG_V2, 2);
    ASSERT_GE(in_slot, 0);
    ASSERT_GE(out_slot, 0);
    EXPECT_EQ(af_item_slot(AF_CUSTOMER_INIT_HW_CONFIG, 1), af_item_slot(AF_INIT_HW_CONFIG, 1));
    EXPECT_LT(af_win_stat_slot(), kAfLocalItemSlots);
    struct Case { int32_t in_size; uint8_t in_fill; int32_t out_size; std::vector<uint8_t> want_in_head; } cases[] = {
        {40, 0x11, 400, std::vector<uint8_t>(32, 0x11)},
        {16, 0x22, 100, [] { std::vector<uint8_t> v(16, 0x22); v.resize(32, 0x11); return v; }()},
        {0, 0x33, 348, [] { std::vector<uint8_t> v(16, 0x22); v.resize(32, 0x11); return v; }()},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> in(static_cast<size_t>(c.in_size > 0 ? c.in_size : 1), c.in_fill), hw(348, 0x44),
            out(static_cast<size_t>(c.out_size), 0x55);
        af_ProcessItem items[3] = {{0, 0, in.data(), c.in_size, 0}, {0, 0, hw.data(), 348, 0}, {0, 0, out.data(), c.out_size, 0}};
        af_ProcessParam param = {3, 0, items};
        af_front_process(5, AF_INIT_HW_CONFIG_V2, &param, sizeof param);
        const uint8_t* local_in = static_cast<const uint8_t*>(iface->local_items[in_slot]);
        ASSERT_NE(local_in, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(local_in, local_in + 32), c.want_in_head) << c.in_size;
        const uint8_t* local_out = static_cast<const uint8_t*>(iface->local_items[out_slot]);
        if (c.out_size == 348) continue;  // served in place
        ASSERT_NE(local_out, nullptr);
        const size_t n = static_cast<size_t>(c.out_size < 348 ? c.out_size : 348);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<long>(n)), std::vector<uint8_t>(local_out, local_out + n))
            << c.out_size;
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(n), out.end()), std::vector<uint8_t>(out.size() - n, 0x55));
    }
    af_front_finalize(5, nullptr, 0, nullptr, nullptr);
}

// AF_SETUP_AFO_V2's item 3 is the library's window-statistics buffer once an AFO-buffer size and
// that buffer exist (bound like a host item of that size), else the host's item 3; items 2 to 4 as
// bound are copied for the frame's AF_HANDLE_V2.
TEST(AfFrontParts, SetupTakesTheLibrarysWindowStatistics) {
    struct Case { int32_t afo_size; bool alloc; bool library_serves; bool in_place; } cases[] = {
        {0, false, false, true}, {0, true, false, true}, {4096, false, false, true},
        {1888, true, true, true}, {1000, true, true, false}, {4096, true, true, false},
    };
    for (const auto& c : cases) {
        af_front_init(6, nullptr, 0, nullptr, nullptr);
        af_ProcessItem size_item = {0, 0, nullptr, c.afo_size, 0};
        af_ProcessParam size_param = {1, 0, &size_item};
        af_front_process(6, AF_SET_AFO_BUFFER_SIZE, &size_param, sizeof size_param);
        af_ProcessItem alloc_items[2] = {{0, 0, nullptr, 100, 0}, {}};
        af_ProcessParam alloc_param = {2, 0, alloc_items};
        if (c.alloc) af_front_process(6, AF_ALLOC_WIN_STAT_BUFFER, &alloc_param, sizeof alloc_param);
        std::vector<uint8_t> setup(440, 0), ws1(1888, 1), ws2(1888, 2), record(676, 3);
        af_ProcessItem items[5] = {{0, 0, setup.data(), 440, 0}, {0, 0, nullptr, 0, 0}, {0, 0, ws1.data(), 1888, 0},
                                   {0, 0, ws2.data(), 1888, 0}, {0, 0, record.data(), 676, 0}};
        af_ProcessParam param = {5, 0, items};
        af_front_process(6, AF_SETUP_AFO_V2, &param, sizeof param);
        // The frame keeps copies: list A's ones, list B's twos or the library buffer's zeros.
        const af_MainFrameControl& kept = AF_GetBuf_Main(6)->control;
        EXPECT_EQ(kept.setup_given[0] + kept.setup_given[1] + kept.setup_given[2], 3);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&kept.setup_lists[0])[100], 1);
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&kept.setup_lists[1])[100], c.library_serves ? 0 : 2)
            << c.afo_size << " " << c.alloc;
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(&kept.setup_record)[5], 3);
        if (c.library_serves && !c.in_place) {
            EXPECT_NE(AF_GetBuf_IF(6)->local_items[af_win_stat_slot()], nullptr);
        }
        af_front_finalize(6, nullptr, 0, nullptr, nullptr);
    }
}

// AF_GET_TUNING_PARAM points each query at the block in use with its length in words; a type it
// does not serve, or a block not set yet, answers null and 0 with a warning; a query item too
// short for its 24 bytes is refused and left as it was; an empty list only warns.
TEST(AfFrontParts, TuningQueriesPointAtTheBlocksInUse) {
    af_front_init(7, nullptr, 0, nullptr, nullptr);
    g_af_log.active = LoggerCapture::log;
    g_af_log.level = 1;
    af_TuningQuery before = {AF_TUNING_COMMON, 0, &before, 5, 0};
    af_ProcessItem before_item = {0, 0, &before, sizeof before, 0};
    af_ProcessParam before_param = {1, 0, &before_item};
    LoggerCapture::clear();
    af_front_process(7, AF_GET_TUNING_PARAM, &before_param, sizeof before_param);
    EXPECT_EQ(before.data, nullptr);
    EXPECT_EQ(before.size, 0);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"AF_GET_TUNING_PARAM AF_Warning. af_TuningParamEnum=1 data is NULL\n"});

    // Each block's first word marks it.
    static af_NvramData nvram;
    struct Block { uint32_t type; size_t offset; int32_t words; } blocks[] = {
        {AF_TUNING_COMMON, offsetof(af_NvramData, common), 64},   {AF_TUNING_DUAL, offsetof(af_NvramData, dual), 64},
        {AF_TUNING_EASYTUNING, offsetof(af_NvramData, easytuning), 64}, {AF_TUNING_FACE, offsetof(af_NvramData, face), 64},
        {AF_TUNING_HB, offsetof(af_NvramData, hb), 128},          {AF_TUNING_LD, offsetof(af_NvramData, ld), 64},
        {AF_TUNING_PD, offsetof(af_NvramData, pd), 64},           {AF_TUNING_PL, offsetof(af_NvramData, pl), 128},
        {AF_TUNING_TEMPERR, offsetof(af_NvramData, temperr), 64}, {AF_TUNING_ZE, offsetof(af_NvramData, ze), 64},
        {AF_TUNING_CALITABLE, offsetof(af_NvramData, calitable), 46},
    };
    for (const auto& b : blocks) {
        const int32_t mark = 1000 + static_cast<int32_t>(b.type);
        memcpy(reinterpret_cast<uint8_t*>(&nvram) + b.offset, &mark, 4);
    }
    ASSERT_EQ(UpdateAFParamPtr(af_Device(7), &nvram), 0);

    std::vector<af_TuningQuery> queries;
    for (const auto& b : blocks) queries.push_back({b.type, 0, nullptr, -1, 0});
    for (const uint32_t unknown : {0u, 6u, 18u, 0xFFFFFFFFu}) queries.push_back({unknown, 0, &before, -1, 0});
    std::vector<af_ProcessItem> items;
    for (auto& q : queries) items.push_back({0, 0, &q, sizeof q, 0});
    af_TuningQuery stated_none = {AF_TUNING_PD, 0, nullptr, -1, 0}, short_item = {AF_TUNING_PD, 0, &before, 77, 0};
    items.push_back({0, 0, &stated_none, 0, 0});
    items.push_back({0, 0, &short_item, 20, 0});
    items.push_back({0, 0, nullptr, 24, 0});
    af_ProcessParam param = {static_cast<int32_t>(items.size()), 0, items.data()};
    LoggerCapture::clear();
    af_front_process(7, AF_GET_TUNING_PARAM, &param, sizeof param);
    for (size_t i = 0; i < sizeof blocks / sizeof blocks[0]; ++i) {
        ASSERT_NE(queries[i].data, nullptr) << blocks[i].type;
        int32_t mark;
        memcpy(&mark, queries[i].data, 4);
        EXPECT_EQ(mark, 1000 + static_cast<int32_t>(blocks[i].type));
        EXPECT_EQ(queries[i].size, blocks[i].words) << blocks[i].type;
    }
    for (size_t i = sizeof blocks / sizeof blocks[0]; i < queries.size(); ++i) {
        EXPECT_EQ(queries[i].data, nullptr) << queries[i].type;
        EXPECT_EQ(queries[i].size, 0) << queries[i].type;
    }
    EXPECT_EQ(stated_none.size, 64);
    EXPECT_EQ(short_item.data, &before);
    EXPECT_EQ(short_item.size, 77);
    EXPECT_EQ(LoggerCapture::lines(),
              (std::vector<std::string>{"AF_GET_TUNING_PARAM AF_Warning. af_TuningParamEnum=0 data is NULL\n",
                                        "AF_GET_TUNING_PARAM AF_Warning. af_TuningParamEnum=6 data is NULL\n",
                                        "AF_GET_TUNING_PARAM AF_Warning. af_TuningParamEnum=18 data is NULL\n",
                                        "AF_GET_TUNING_PARAM AF_Warning. af_TuningParamEnum=-1 data is NULL\n",
                                        "[afc_process][AF_GET_TUNING_PARAM][16] fail! size 20 below 24. skip item\n"}));
    af_ProcessParam empty = {0, 0, nullptr};
    LoggerCapture::clear();
    af_front_process(7, AF_GET_TUNING_PARAM, &empty, sizeof empty);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"AF_GET_TUNING_PARAM AF_Warning. Invalid param_in.number=0\n"});
    af_front_finalize(7, nullptr, 0, nullptr, nullptr);
}
