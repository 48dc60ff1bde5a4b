/*
 * Spreads per-frame values over rings by frame counter, and averages sorted samples without their
 * extremes. Push asks for the slot first, and a -1 for an oversized window turns its write into a
 * clear of the rings.
 */
#include "ae_hist_ring.h"

#include <string.h>

#include "ae_log.h"

int32_t ae_hist_ring_slot(int32_t window, uint32_t counter) {
    if (window > AE_HIST_RING_SLOTS) return -1;
    if (window < 2) return 0;
    // The window is at least 2 here, so the modulo never divides by zero; window 4 and counter 10
    // give slot 2.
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

int32_t ae_trimmed_mean(const uint32_t* sorted, int32_t n, int64_t* sum, int64_t* count) {
    int64_t total = 0, counted = 0;
    const int32_t first = n >= 3 ? 1 : 0, last = n >= 3 ? n - 1 : n;
    for (int32_t k = first; k < last; ++k) {
        if (sorted[k] == 0) continue;
        total += sorted[k];
        ++counted;
    }
    // With 0, 0, 0, 9 the middle holds only zeros, so this second pass takes the 9 and the mean is
    // 9 rather than 0.
    if (counted == 0) {
        for (int32_t k = 0; k < n; ++k) {
            if (sorted[k] == 0) continue;
            total += sorted[k];
            ++counted;
        }
    }
    *sum = total;
    *count = counted;
    if (counted == 0) return 0;
    const int64_t mean = total / counted;
    return mean > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mean);
}
