// The device's debug list in its Main buffer and the debug block packed onto it.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "af_core.h"
#include "af_debug_info.h"
#include "af_debug_test_device.h"
#include "af_main.h"
#include "af_test_host.h"

namespace af_debug_info_test {

using af_debug_test::Entry;
using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 4;

af_Main_Data* made() { return af_debug_test::made(kDev); }

void fill(af_MainDebug& debug, int32_t i, int32_t length) {
    for (int32_t k = 0; k < length; ++k) debug.items[i].data[k] = static_cast<uint8_t>(0x30 + i + 7 * k);
    debug.items[i].length = length;
}

}  // namespace

// Appending goes to the device's own list; clearing empties it whole and says so; a device
// without a Main buffer is refused.
TEST(AfDebugInfo, AddAndClearTheDevicesList) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    af_test::install(1);
    EXPECT_EQ(afc_addDebugInfo(af_Device(kDev), 173, 5, 0), 0);
    EXPECT_EQ(afc_addDebugInfo(af_Device(kDev), 173, 6, 1), 0);
    ASSERT_EQ(main->debug.list.count, 2);
    EXPECT_EQ(main->debug.list.entries[0].tag, 0x20000adu);
    EXPECT_EQ(main->debug.list.entries[0].value, 5u);
    EXPECT_EQ(main->debug.list.entries[1].tag, 0x28000adu);
    EXPECT_EQ(main->debug.list.entries[1].value, 6u);

    for (int i = 0; i < 2100; ++i) afc_addDebugInfo(af_Device(kDev), 1, 1, 0);
    LoggerCapture::clear();
    EXPECT_EQ(afc_clearDebugInfo(af_Device(kDev)), 0);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"Clear debug info.\n"});
    EXPECT_EQ(main->debug.list.count, 0);
    for (int i : {0, 1, 2046, 2047}) {
        EXPECT_EQ(main->debug.list.entries[i].tag, 0u) << i;
        EXPECT_EQ(main->debug.list.entries[i].value, 0u) << i;
    }

    for (uint32_t device : {kDev + 1, 20u}) {
        EXPECT_EQ(afc_addDebugInfo(af_Device(device), 1, 1, 0), -1) << device;
        EXPECT_EQ(afc_clearDebugInfo(af_Device(device)), -1) << device;
        EXPECT_EQ(afc_packDebugBlock(af_Device(device), nullptr, 0), 0) << device;
        afc_initDebugBlock(af_Device(device));
    }
    AF_Delete_Main(kDev);
}

// A laid-out block holds the frame record alone. Without a host buffer the stream travels in the
// list as id-274 words, four stream bytes to a word, low byte first, zero-padded, the first of
// every sixteen with the plain tag; with one, the stream goes there and the list stays as it was.
TEST(AfDebugInfo, PackedBlockGoesToTheHostOrIntoTheList) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    af_MainDebug& debug = main->debug;
    for (int32_t i = 0; i < kAfDebugItemCount; ++i) EXPECT_EQ(debug.items[i].length, i == kAfDbgFrame ? 72 : 0) << i;

    fill(debug, kAfDbgFrame, 72);
    fill(debug, 117, 5);
    std::vector<uint8_t> host(256, 0xee);
    afc_addDebugInfo(af_Device(kDev), 1, 77, 0);
    const int32_t bytes = afc_packDebugBlock(af_Device(kDev), host.data(), 256);
    ASSERT_EQ(bytes, 4 + 72 + 4 + 5);
    EXPECT_EQ(std::vector<uint8_t>(host.begin(), host.begin() + 4), (std::vector<uint8_t>{13, 0, 72, 0}));
    EXPECT_EQ(std::vector<uint8_t>(host.begin() + 76, host.begin() + 80), (std::vector<uint8_t>{117, 0, 5, 0}));
    EXPECT_EQ(host[bytes], 0xee);
    EXPECT_EQ(debug.list.count, 1);

    memset(debug.pack_buffer, 0xcd, sizeof debug.pack_buffer);  // an earlier, longer stream
    EXPECT_EQ(afc_packDebugBlock(af_Device(kDev), nullptr, 0), bytes);
    const int32_t words = (bytes + 3) / 4;
    ASSERT_EQ(debug.list.count, 1 + words);
    host.resize(static_cast<size_t>(words) * 4);
    for (int32_t k = bytes; k < words * 4; ++k) host[k] = 0;
    for (int32_t w = 0; w < words; ++w) {
        const af_DebugEntry& e = debug.list.entries[1 + w];
        EXPECT_EQ(e.tag, w % 16 == 0 ? 0x2000112u : 0x2800112u) << w;
        const uint32_t want = host[4 * w] | host[4 * w + 1] << 8 | host[4 * w + 2] << 16 | static_cast<uint32_t>(host[4 * w + 3]) << 24;
        EXPECT_EQ(e.value, want) << w;
    }

    // A host buffer too small for the first record gets nothing, and nothing goes to the list.
    EXPECT_EQ(afc_packDebugBlock(af_Device(kDev), host.data(), 79), 0);
    EXPECT_EQ(debug.list.count, 1 + words);
    AF_Delete_Main(kDev);
}

namespace {


std::vector<Entry> read_entries(const std::vector<uint8_t>& out, size_t n) {
    std::vector<Entry> entries(n);
    if (n > 0) memcpy(entries.data(), out.data(), 8 * n);
    return entries;
}



}  // namespace

// The host's copy carries the list, then id 177 (while its gate is positive), id 7, the group 315
// record (while enabled) and the packed block as id-274 words, or the block in the second buffer
// instead; the list itself stays as it was. (Without the Stats and SyncAF buffers: id 7 is 0 and
// there is no synchronisation record.)
TEST(AfDebugInfo, GetAppendsForTheCopyOnly) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    af_MainDebug& debug = main->debug;
    fill(debug, kAfDbgFrame, 72);
    afc_addDebugInfo(af_Device(kDev), 20, 300, 0);
    afc_addDebugInfo(af_Device(kDev), 21, 301, 1);
    const std::vector<Entry> head = {{0x2000014, 300}, {0x2800015, 301}};
    std::vector<uint8_t> stream(80);  // the packer asks for room for a long header
    ASSERT_EQ(afc_packDebugBlock(af_Device(kDev), stream.data(), 80), 76);
    stream.resize(76);
    std::vector<Entry> block;
    for (int w = 0; w < 19; ++w) {
        uint32_t v;
        memcpy(&v, stream.data() + 4 * w, 4);
        block.push_back({w % 16 == 0 ? 0x2000112u : 0x2800112u, v});
    }
    std::vector<Entry> group315 = {{0x200013b, 1}};
    for (uint32_t v = 2; v <= 9; ++v) group315.push_back({0x280013b, v});

    struct Case { const char* name; int32_t gate; int32_t enable; bool second; std::vector<std::vector<Entry>> parts; } cases[] = {
        {"nothing gated", 0, 0, false, {head, {{0x2000007, 0}}, block}},
        {"177 and 315", 1, 1, false, {head, {{0x20000b1, 55}, {0x2000007, 0}}, group315, block}},
        {"gate negative", -1, 0, false, {head, {{0x2000007, 0}}, block}},
        {"second buffer", 1, 0, true, {head, {{0x20000b1, 55}, {0x2000007, 0}}}},
    };
    for (const auto& c : cases) {
        debug.id177_gate = c.gate;
        debug.id177_value = 55;
        debug.id315_enable = c.enable;
        for (int i = 0; i < 9; ++i) debug.id315_words[i] = i + 1;
        std::vector<Entry> want;
        for (const auto& p : c.parts) want.insert(want.end(), p.begin(), p.end());
        const auto before = std::make_unique<af_DebugInfo>(debug.list);

        std::vector<uint8_t> out(8 * 64, 0xee), second(128, 0xee);
        afc_getDebugInfo(af_Device(kDev), out.data(), 8 * 64, c.second ? second.data() : nullptr, 128);
        EXPECT_EQ(read_entries(out, want.size()), want) << c.name;
        EXPECT_EQ(read_entries(out, 64)[want.size()], (Entry{0, 0})) << c.name;
        EXPECT_EQ(read_entries(out, 64)[63], (Entry{0, 0})) << c.name;
        if (c.second) {
            EXPECT_EQ(std::vector<uint8_t>(second.begin(), second.begin() + 76), stream) << c.name;
            EXPECT_EQ(second[76], 0xee) << c.name;
        }
        EXPECT_EQ(memcmp(before.get(), &debug.list, sizeof debug.list), 0) << c.name;
    }
    AF_Delete_Main(kDev);
}

// The copy fills min(size / 8, 2,048) slots and not a byte more, the same on every call; a size
// below 8 (0, negative) writes nothing.
TEST(AfDebugInfo, GetFillsOnlyTheSlotsTheSizeHolds) {
    af_Main_Data* main = made();
    ASSERT_NE(main, nullptr);
    for (uint32_t i = 0; i < 40; ++i) afc_addDebugInfo(af_Device(kDev), 100 + i, i, 0);
    struct Case { int32_t size; int32_t slots; } cases[] = {
        {64, 8}, {70, 8}, {8, 1}, {7, 0}, {0, 0}, {-8, 0}, {-1, 0}, {8 * 3000, 2048},
    };
    for (const auto& c : cases) {
        const size_t room = c.size > 0 ? static_cast<size_t>(c.size) : 0;
        for (int call = 0; call < 2; ++call) {
            std::vector<uint8_t> out(room + 64, 0xee);
            afc_getDebugInfo(af_Device(kDev), out.data(), c.size, nullptr, 0);
            const std::vector<Entry> got = read_entries(out, static_cast<size_t>(c.slots));
            for (int32_t i = 0; i < c.slots; ++i) {
                const Entry want = i < 40 ? Entry{0x2000000u + 100 + i, static_cast<uint32_t>(i)} : got[i];
                EXPECT_EQ(got[i], want) << c.size << " slot " << i;
            }
            if (c.slots == 2048) {
                // Past the list and what the request added, the slots are zeros.
                EXPECT_EQ(got[2047], (Entry{0, 0})) << c.size;
            }
            for (size_t k = 8 * static_cast<size_t>(c.slots); k < out.size(); ++k) {
                ASSERT_EQ(out[k], 0xee) << c.size << " byte " << k;
            }
        }
    }
    EXPECT_EQ(main->debug.list.count, 40);
    afc_getDebugInfo(af_Device(kDev), nullptr, 64, nullptr, 0);
    EXPECT_EQ(main->debug.list.count, 40);
    AF_Delete_Main(kDev);
}

// Without a SyncAF buffer the request says so and goes on.
TEST(AfDebugInfo, GetWithoutSyncBufferLogsAndGoesOn) {
    made();
    af_test::install(1);
    LoggerCapture::clear();
    std::vector<uint8_t> out(64, 0xee);
    afc_getDebugInfo(af_Device(kDev), out.data(), 64, nullptr, 0);
    EXPECT_EQ(LoggerCapture::lines(), (std::vector<std::string>{"[SyncAF] vData_syncData_NULL error!!, dev=4",
                                                                "Snapshot monitor frame info. EXIF 0.\n"}));
    EXPECT_EQ(read_entries(out, 1)[0], (Entry{0x2000007, 0}));
    AF_Delete_Main(kDev);
}

}  // namespace af_debug_info_test
