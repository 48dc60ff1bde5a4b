// The tagged debug list: its tags, its bound and what a full list does with further entries.
#include <gtest/gtest.h>

#include <memory>

#include "af_debug_list.h"

// A tag is the base, the id's low 16 bits and the follow bit taken from bit 0 of the flag only.
TEST(AfDebugList, TagsCarryIdAndFollowBit) {
    struct Case { uint32_t id; uint32_t value; uint32_t flag; uint32_t tag; } cases[] = {
        {173, 5, 0, 0x20000ad}, {173, 5, 1, 0x28000ad}, {0x146, 0xffffffff, 0, 0x2000146},
        {0x10146, 7, 0, 0x2000146}, {274, 1, 2, 0x2000112}, {274, 1, 3, 0x2800112},
    };
    for (const auto& c : cases) {
        auto list = std::make_unique<af_DebugInfo>();
        af_debugAppend(list.get(), c.id, c.value, c.flag);
        EXPECT_EQ(list->count, 1) << c.id;
        EXPECT_EQ(list->entries[0].tag, c.tag) << c.id << " flag " << c.flag;
        EXPECT_EQ(list->entries[0].value, c.value) << c.id;
    }
}

// The count stops at 2,047: the first 2,047 entries stay as appended, and every later one lands
// in the last slot, so after 2,100 appends that slot holds the last.
TEST(AfDebugList, FullListOverwritesItsLastSlot) {
    auto list = std::make_unique<af_DebugInfo>();
    for (uint32_t i = 0; i < 2100; ++i) af_debugAppend(list.get(), i & 0xff, 1000 + i, i & 1);
    EXPECT_EQ(list->count, 2047);
    for (uint32_t i : {0u, 1u, 1000u, 2046u}) {
        EXPECT_EQ(list->entries[i].tag, af_debugTag(i & 0xff, i & 1)) << i;
        EXPECT_EQ(list->entries[i].value, 1000 + i) << i;
    }
    EXPECT_EQ(list->entries[2047].tag, af_debugTag(2099 & 0xff, 1));
    EXPECT_EQ(list->entries[2047].value, 1000u + 2099);

    // A count out of its range (a list not set up by the appender) never writes outside it.
    struct Case { int32_t count; int32_t slot; int32_t after; } cases[] = {{-5, 0, 1}, {5000, 2047, 2047}};
    for (const auto& c : cases) {
        list->count = c.count;
        af_debugAppend(list.get(), 9, 99, 0);
        EXPECT_EQ(list->count, c.after) << c.count;
        EXPECT_EQ(list->entries[c.slot].value, 99u) << c.count;
    }
}

// A record is one plain entry followed by entries with the follow bit.
TEST(AfDebugList, GroupFollowsItsFirstEntry) {
    auto list = std::make_unique<af_DebugInfo>();
    af_debugAppend(list.get(), 1, 11, 0);
    const uint32_t values[] = {7, 8, 9};
    af_debugAppendGroup(list.get(), 315, values, 3);
    af_debugAppendGroup(list.get(), 315, nullptr, 3);
    ASSERT_EQ(list->count, 4);
    const af_DebugEntry want[] = {{0x2000001, 11}, {0x200013b, 7}, {0x280013b, 8}, {0x280013b, 9}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->entries[i].tag, want[i].tag) << i;
        EXPECT_EQ(list->entries[i].value, want[i].value) << i;
    }
}
