// The hybrid table's step and the neighbour check of a window on the grid.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "af_hybrid.h"
#include "af_test_host.h"

namespace {

std::unique_ptr<af_Hybrid_Data> withTable(std::vector<int32_t> pos, int32_t offset) {
    af_test::install(1);
    std::unique_ptr<af_Hybrid_Data> d(new af_Hybrid_Data());
    d->param.hb_table_offset = offset;
    d->param.hb_table_count = static_cast<int32_t>(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) d->param.hb_table_pos[i] = pos[i];
    return d;
}

TEST(AfHybridNeighbour, TableStepTable) {
    const struct Case {
        std::vector<int32_t> pos;
        int32_t offset, x, comp, step, index;
    } cases[] = {
        {{0, 50, 150, 250, 350}, 100, 220, 0, 100, 2},
        {{0, 50, 150, 250, 350}, 100, 0, 0, 50, 1},
        {{0, 50, 150, 250, 350}, 100, 5000, 0, 100, 4},  // beyond the last: the last gap
        {{0, 50, 150, 250, 350}, 100, 220, 100, 50, 1},   // compensation moves the table
        {{30}, 0, 100, 0, 30, 1},                         // one point: index 1
        {{}, 0, 100, 0, 0, 1},
    };
    for (const Case& c : cases) {
        auto d = withTable(c.pos, c.offset);
        int32_t index = -1;
        EXPECT_EQ(Hybrid_TableStep(d.get(), c.x, c.comp, &index), c.step) << c.x;
        EXPECT_EQ(index, c.index) << c.x;
    }
}

// A 3 x 3 grid on a table of steps of 100: at 50 % a neighbour within 50 agrees.
TEST(AfHybridNeighbour, NeighbourCheckTable) {
    const struct Case {
        const char* name;
        int32_t index, other, other_dac, cols, rows, result;
    } cases[] = {
        {"no neighbour near", 4, 0, 400, 3, 3, 102},
        {"diagonal neighbour", 4, 0, 280, 3, 3, 101},
        {"left neighbour", 4, 3, 220, 3, 3, 101},
        {"at the threshold", 4, 5, 300, 3, 3, 102},
        {"not a neighbour", 0, 8, 250, 3, 3, 102},
        {"below in the column", 1, 7, 260, 3, 3, 102},  // two rows down
        {"edge window", 2, 5, 270, 3, 3, 101},
        {"index beyond the list", 25, 0, 250, 5, 5, -102},
    };
    for (const Case& c : cases) {
        auto d = withTable({0, 100, 200, 300, 400, 500}, 0);
        af_PdWindowResult list[kHbPdListMax] = {};
        for (auto& w : list) w.dac = 600;
        if (c.index < kHbPdListMax) list[c.index].dac = 250;
        list[c.other].dac = static_cast<uint16_t>(c.other_dac);
        EXPECT_EQ(Hybrid_NeighbourCheck(d.get(), list, c.cols, c.rows, c.index, 50), c.result) << c.name;
    }
}

}  // namespace
