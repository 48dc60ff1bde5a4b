// The estimation's colour-sensor hooks that stand on their own: the v20 preference's assist data
// and weight drawn from the frame's reading.
#include <gtest/gtest.h>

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

}  // namespace
