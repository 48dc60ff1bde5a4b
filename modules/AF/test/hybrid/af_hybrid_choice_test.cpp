// The centre window choice: the pending-switch query the tracking step waits on.
#include <gtest/gtest.h>

#include "af_hybrid_test_module.h"

namespace {

TEST(AfHybridChoice, DynamicSwitchPending) {
    struct Case {
        const char* name;
        int32_t kind, mode, dyn_change, corner_result, corner_type, spot_result, spot_pd, customer;
        int32_t expected;
    };
    const Case cases[] = {
        {"quiet", 4, 1, 0, 102, 2, 102, 5, 0, 0},
        {"select changing", 4, 1, 1, 102, 0, 102, 0, 0, 1},
        {"merge changing", 4, 2, 2, 102, 0, 102, 0, 0, 1},
        {"spot mode ignores the dynamic counter", 4, 5, 1, 102, 0, 102, 0, 0, 0},
        {"corner pending", 4, 4, 0, 104, 3, 102, 0, 0, 1},
        {"corner pending without corners", 4, 4, 0, 104, 0, 102, 0, 0, 0},
        {"corner switched", 4, 4, 0, 101, 3, 102, 0, 0, 0},
        {"spot pending", 4, 5, 0, 102, 0, 104, 5, 0, 1},
        {"spot pending, spot off", 4, 5, 0, 102, 0, 104, 0, 0, 0},
        {"customer", 4, 1, 0, 102, 0, 102, 0, 1, 1},
        {"customer word 2", 4, 1, 0, 102, 0, 102, 0, 2, 0},
        {"other kind", 1, 1, 1, 104, 3, 104, 5, 1, 0},
    };
    for (const Case& c : cases) {
        HybridTestModule m;
        m.data->dafio_mode = c.mode;
        m.data->choice.dyn_change = c.dyn_change;
        m.data->choice.corner_result = c.corner_result;
        m.hb.corner_roi_type = c.corner_type;
        m.data->choice.spot_result = c.spot_result;
        m.hb.spot_pd = c.spot_pd;
        m.data->reception.customer_word = c.customer;
        EXPECT_EQ(Hybrid_IsDynamicSwitchPending(m.data.get(), c.kind), c.expected) << c.name;
    }
    EXPECT_EQ(Hybrid_IsDynamicSwitchPending(nullptr, 4), 0);
}

}  // namespace
