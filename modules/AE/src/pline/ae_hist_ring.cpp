#include "ae_hist_ring.h"

#include <string.h>

#include "ae_log.h"

int32_t ae_hist_ring_slot(int32_t window, uint32_t counter) {
    if (window > AE_HIST_RING_SLOTS) return -1;
    if (window < 2) return 0;
    return static_cast<int32_t>(counter % static_cast<uint32_t>(window));
}

int32_t ae_hist_ring_span(int32_t window) {
    return window < 1 ? 1 : window > AE_HIST_RING_SLOTS ? AE_HIST_RING_SLOTS : window;
}

int32_t ae_hist_ring_push(ae_hist_ring* rings, uint32_t count, int32_t window, uint32_t counter,
                          const int32_t* values, uint32_t log_bits, const char* over_line) {
    const int32_t slot = ae_hist_ring_slot(window, counter);
    if (slot < 0) {
        ae_hist_ring_clear(rings, count);
        AE_LOG_IF(log_bits, "%s", over_line);
        return -1;
    }
    for (uint32_t i = 0; i < count; ++i) rings[i].slot[slot] = values[i];
    return slot;
}

void ae_hist_ring_clear(ae_hist_ring* rings, uint32_t count) { memset(rings, 0, sizeof *rings * count); }
