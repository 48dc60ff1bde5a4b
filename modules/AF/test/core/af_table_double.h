// The focus table as the AF core's tests see it: its frame interface answers the words a test
// sets, and the calls the core hands it are recorded. Linked before the Table library, it replaces
// the table's frame interface and its answers to initialisation and the states.
#pragma once

#include <stdint.h>

#include <vector>

#include "af_main.h"
#include "af_table.h"

namespace af_table_double {

struct Table {
    af_Table_FrameWords words{};      // what the table answers, in and outside the frame's run
    int32_t convert_gain = 0;         // the zoom converter answers focus + gain x (target zoom - zoom)
    std::vector<int32_t> last_comp_set;                // every posture compensation recorded as moved by
    std::vector<std::vector<int32_t>> show_items;      // {temp error, switch, flags} of every publication
    std::vector<std::vector<int32_t>> common;          // {inf, posture comp} of every common-words call
};
Table& table();

// The frame's record as the frame's inputs step takes it, for a test that runs a state or a step
// without the frame around it.
inline void put_record(af_Main_Data* main) { main->flow.table_record = table().words; }

}  // namespace af_table_double
