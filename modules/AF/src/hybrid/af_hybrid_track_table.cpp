// The table steps the tracking and the core read: a percentage of the local step of the hybrid
// table, and the step search on the focus table's own copy.
#include <stdlib.h>

#include "af_hybrid.h"
#include "af_numeric.h"

int32_t Hybrid_TableStepScaled(const af_Hybrid_Data* data, int32_t x, int32_t comp, int32_t first, int32_t last,
                               int32_t n) {
    if (!data) return 0;
    int32_t i = 0;
    const int64_t step = Hybrid_TableStep(data, x, comp, &i);
    const int64_t v = i == 0 || i >= n ? first : (static_cast<int64_t>(last) * i + static_cast<int64_t>(first) * (n - i)) / n;
    return af_SatI32(v * step / 100);
}

int32_t Hybrid_CalcWeightedTarget(const af_Hybrid_Data* data, int32_t x, int32_t comp, int32_t first, int32_t last,
                                  int32_t n) {
    return Hybrid_TableStepScaled(data, x, comp, first, last, n);
}

int32_t Hybrid_FindTableIndex(const int32_t* pos, int32_t count, int32_t offset, int32_t x, int32_t comp,
                              int32_t* index) {
    int32_t i = 0;
    if (pos && count >= 2) {
        for (int32_t k = 1; k < count; ++k) {
            if (static_cast<int64_t>(comp) + offset + pos[k] >= x) {
                i = k;
                break;
            }
        }
    }
    if (index) *index = i;
    // Index 0 has no interval below it.
    return i == 0 ? 0 : af_SatI32(llabs(static_cast<int64_t>(pos[i]) - pos[i - 1]));
}
