// The device's debug list in its Main buffer and the debug block packed onto it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "af_core.h"
#include "af_debug_info.h"
#include "af_main.h"
#include "af_test_host.h"

using cam3a_test::LoggerCapture;

namespace {

constexpr uint32_t kDev = 4;

af_Main_Data* made() {
    AF_Create_Main(kDev);
    afc_initDebugBlock(kDev);
    return AF_GetBuf_Main(kDev);
}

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
    EXPECT_EQ(afc_addDebugInfo(kDev, 173, 5, 0), 0);
    EXPECT_EQ(afc_addDebugInfo(kDev, 173, 6, 1), 0);
    ASSERT_EQ(main->debug.list.count, 2);
    EXPECT_EQ(main->debug.list.entries[0].tag, 0x20000adu);
    EXPECT_EQ(main->debug.list.entries[0].value, 5u);
    EXPECT_EQ(main->debug.list.entries[1].tag, 0x28000adu);
    EXPECT_EQ(main->debug.list.entries[1].value, 6u);

    for (int i = 0; i < 2100; ++i) afc_addDebugInfo(kDev, 1, 1, 0);
    LoggerCapture::clear();
    EXPECT_EQ(afc_clearDebugInfo(kDev), 0);
    EXPECT_EQ(LoggerCapture::lines(), std::vector<std::string>{"Clear debug info.\n"});
    EXPECT_EQ(main->debug.list.count, 0);
    for (int i : {0, 1, 2046, 2047}) {
        EXPECT_EQ(main->debug.list.entries[i].tag, 0u) << i;
        EXPECT_EQ(main->debug.list.entries[i].value, 0u) << i;
    }

    for (uint32_t device : {kDev + 1, 20u}) {
        EXPECT_EQ(afc_addDebugInfo(device, 1, 1, 0), -1) << device;
        EXPECT_EQ(afc_clearDebugInfo(device), -1) << device;
        EXPECT_EQ(afc_packDebugBlock(device, nullptr, 0), 0) << device;
        afc_initDebugBlock(device);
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
    afc_addDebugInfo(kDev, 1, 77, 0);
    const int32_t bytes = afc_packDebugBlock(kDev, host.data(), 256);
    ASSERT_EQ(bytes, 4 + 72 + 4 + 5);
    EXPECT_EQ(std::vector<uint8_t>(host.begin(), host.begin() + 4), (std::vector<uint8_t>{13, 0, 72, 0}));
    EXPECT_EQ(std::vector<uint8_t>(host.begin() + 76, host.begin() + 80), (std::vector<uint8_t>{117, 0, 5, 0}));
    EXPECT_EQ(host[bytes], 0xee);
    EXPECT_EQ(debug.list.count, 1);

    memset(debug.pack_buffer, 0xcd, sizeof debug.pack_buffer);  // an earlier, longer stream
    EXPECT_EQ(afc_packDebugBlock(kDev, nullptr, 0), bytes);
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
    EXPECT_EQ(afc_packDebugBlock(kDev, host.data(), 79), 0);
    EXPECT_EQ(debug.list.count, 1 + words);
    AF_Delete_Main(kDev);
}
