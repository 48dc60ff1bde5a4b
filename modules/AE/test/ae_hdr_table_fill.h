// Fills an HDR tuning table of the tests from (x, y) points; the count is the number of points.
#pragma once

#include <initializer_list>
#include <utility>

#include "ae_param_Records.h"

inline void table(ae_hdr_table_Param* t, std::initializer_list<std::pair<int32_t, int32_t>> points) {
    t->cnt = 0;
    for (const auto& p : points) {
        t->x[t->cnt] = p.first;
        t->y[t->cnt] = p.second;
        ++t->cnt;
    }
}
