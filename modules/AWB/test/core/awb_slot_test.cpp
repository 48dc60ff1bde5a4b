// The slot accessors every layer finds its core context through.
#include <gtest/gtest.h>

#include <memory>

#include "base/awb_slot.h"
#include "core/awb_core_data.h"

namespace {

// Sensor indexes are taken as unsigned: negative ones are as far out of range as 20 and above.
TEST(AwbSlot, IndexesBeyondTheTableHaveNoSlot) {
    struct Case { int32_t sensor; bool has_slot; } cases[] = {
        {0, true}, {19, true}, {20, false}, {-1, false}, {INT32_MIN, false}, {INT32_MAX, false},
    };
    for (const Case& c : cases) {
        awb_algo_slot* slot = awb_get_slot(c.sensor);
        EXPECT_EQ(slot != nullptr, c.has_slot) << c.sensor;
        if (slot != nullptr) {
            EXPECT_EQ(slot, &awb_algo_slot_table[c.sensor]) << c.sensor;
        }
        EXPECT_EQ(awb_get_core_data(c.sensor), nullptr) << c.sensor;
        EXPECT_EQ(awb_get_submodule_data(c.sensor), nullptr) << c.sensor;
    }
}

// The sub-module area is the core context without its first eight bytes; a slot without a core
// context gives null for both.
TEST(AwbSlot, SubmoduleAreaLiesEightBytesIntoTheCoreContext) {
    auto core = std::make_unique<awb_core_data>();
    awb_algo_slot_table[7].core = core.get();
    EXPECT_EQ(awb_get_core_data(7), core.get());
    EXPECT_EQ(reinterpret_cast<char*>(awb_get_submodule_data(7)), reinterpret_cast<char*>(core.get()) + 8);
    EXPECT_EQ(awb_get_core_data(6), nullptr);
    EXPECT_EQ(awb_get_submodule_data(6), nullptr);
    awb_algo_slot_table[7].core = nullptr;
    EXPECT_EQ(awb_get_submodule_data(7), nullptr);
}

}  // namespace
