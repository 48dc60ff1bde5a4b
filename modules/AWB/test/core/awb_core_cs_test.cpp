// The estimation's colour-sensor hooks that stand on their own: the v20 preference's assist data
// and weight drawn from the frame's reading.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "core/awb_core_frame.h"

namespace {

struct AssistCase {
    const char* name;
    int32_t norm;
    int32_t type[3];
    int32_t coef[3];
    int32_t lut_count;
    int32_t data;
    int32_t weight;
};

// AST data = value0 coef0 - value1 coef1 (divided by value2 coef2 when normalised), then looked up
// in the weight table; a table of zero weights, or none, gives 0.
TEST(CoreCsHooks, PreferAssistWeight) {
    const AssistCase cases[] = {
        {"cct minus lux", 0, {1, 10, 0}, {1, 2, 0}, 3, 4000 - 2 * 300, 59},
        {"LV for type 0 and above 12", 0, {0, 13, 0}, {3, 1, 0}, 3, 3 * 95 - 95, 21},
        {"normalised by x", 1, {2, 3, 8}, {10, 0, 100}, 3, 2000 / 50, 8},
        {"the face value is 0 without a face", 0, {12, 4, 0}, {5, 1, 0}, 3, -40, 0},
        {"no weight table", 0, {1, 10, 0}, {1, 2, 0}, 0, 3400, 0},
        {"a table past 8 knots reads 8", 0, {1, 10, 0}, {2, 0, 0}, 99, 8000, 77},
    };
    for (const AssistCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<awb_core_data> core(new awb_core_data());
        awb_cs_info_t& info = core->assist_info.cs[0];
        info.lv = 95;
        info.cct = 4000;
        info.r = 200;
        info.g = 0;
        info.b = 40;
        info.x = 0.5f;
        info.lux = 300;
        std::unique_ptr<awb_prefercolorv20_View> v20(new awb_prefercolorv20_View());
        v20->assist_norm = c.norm;
        for (int32_t i = 0; i < 3; ++i) {
            v20->assist_select[i] = c.type[i];
            v20->assist_coef[i] = c.coef[i];
        }
        v20->assist_knot_count = c.lut_count;
        const int32_t xs[8] = {0, 100, 6800, 6900, 7000, 7100, 7200, 7300};
        const int32_t ys[8] = {0, 20, 100, 100, 100, 100, 100, 77};
        for (int32_t k = 0; k < 8; ++k) {
            v20->assist_knot[k] = xs[k];
            v20->assist_weight[k] = ys[k];
        }
        int32_t data = -1, weight = -1;
        awb_cs_prefer_assist(core.get(), *v20, &data, &weight);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(weight, c.weight);
    }
}

// An extra colour's weight scaled by the reading's factor (percent): the tuned weight may be any
// int32, so the product is formed wide and the result held to int32; a weight that fits gives
// the rounded percentage as ever.
TEST(CoreCsHooks, EntryFactorOfAnyWeight) {
    struct Case {
        int32_t g;
        int32_t low;  // the CCT triple's low knot (margin 0): readings at or above it count fully
        int32_t want;
    };
    const Case cases[] = {
        {1000, 1000, 1000},             // CCT 5000 above the ramp: 100 %
        {1001, 8000, 0},                // below the ramp: 0 %
        {INT32_MAX, 1000, INT32_MAX},   // 100 % of the largest weight
        {INT32_MIN, 1000, INT32_MIN},
        {INT32_MAX, 8000, 0},
        {-7, 1000, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        std::unique_ptr<awb_core_data> core(new awb_core_data());
        cs_ast_data& cs = core->sub.cs;
        cs.prev_enabled = 1;
        cs.status = CS_STATUS_VALID;
        cs.reading[0].cct = 5000.0f;
        const int32_t triples[3][3] = {{0, c.low, c.low + 1}, {0, 0, 0}, {0, 0, 0}};
        EXPECT_EQ(awb_cs_entry_factor(core.get(), 3, c.g, triples), c.want);
    }
}

}  // namespace
