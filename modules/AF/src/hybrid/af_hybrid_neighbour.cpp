// The hybrid table's step at a position, and the neighbour check of a PD window against the
// windows around it.
#include <stdlib.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

// Finds the first table entry at or above x and returns its distance to the entry before it. With
// positions 0, 40, 100, offset 10 and comp 5, x 60 passes 55, stops at 115 and gives 60. Beyond
// the end the last interval is used.
int32_t Hybrid_TableStep(const af_Hybrid_Data* data, int32_t x, int32_t comp, int32_t* index) {
    if (!data) return 0;
    const af_HybridParam& p = data->param;
    const int32_t c = af_ClampI32(p.hb_table_count, 0, kHybridTableMax);
    // i never drops below 1, so reading entry i - 1 stays within the array.
    int32_t i = c < 2 ? 1 : c - 1;
    for (int32_t k = 1; k < c; ++k) {
        if (static_cast<int64_t>(comp) + p.hb_table_offset + p.hb_table_pos[k] >= x) {
            i = k;
            break;
        }
    }
    if (index) *index = i;
    return af_SatI32(llabs(static_cast<int64_t>(p.hb_table_pos[i]) - p.hb_table_pos[i - 1]));
}

// Returns 101 if at least one adjacent window, diagonals included, lies close to the indexed one,
// 102 if none does, and -102 for unusable arguments.
int32_t Hybrid_NeighbourCheck(const af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t cols, int32_t rows,
                              int32_t index, int32_t pct) {
    if (!data || !list || index < 0 || index >= kHbPdListMax || cols < 1 || rows < 1) return -102;
    const int32_t dac = list[index].dac;
    // The tolerance follows the local table step: 50 percent of a step of 60 allows differences
    // below 30.
    const int32_t t = af_SatI32(static_cast<int64_t>(pct) * Hybrid_TableStep(data, dac, data->frame_in.lens_comp, nullptr) / 100);
    AF_LOG("[HB][N Check] tar %d dac %d thr %d. ", index, dac, t);
    const int32_t row = index / cols, col = index % cols;
    bool agree = false;
    for (int32_t r = row - 1; r <= row + 1; ++r) {
        if (r < 0 || r >= rows) continue;
        for (int32_t c = col - 1; c <= col + 1; ++c) {
            if (c < 0 || c >= cols || (r == row && c == col)) continue;
            const int64_t k = static_cast<int64_t>(r) * cols + c;
            if (k >= kHbPdListMax) continue;
            const bool near = abs(list[k].dac - dac) < t;
            agree = agree || near;
            AF_LOG("i%d(%d,%d)", static_cast<int32_t>(k), list[k].dac, near ? 1 : 0);
        }
    }
    AF_LOG("\n");
    return agree ? 101 : 102;
}
