// The 10-slot history rings of face metering (face luminance, face stability, face tone data, face
// ROI and face CWR smoothing). A ring has fixed slots and never shifts: a frame's value goes into
// the slot its frame counter picks, and a reader takes the first `window` slots.
#pragma once

#include <stdint.h>

#define AE_HIST_RING_SLOTS 10

struct ae_hist_ring {
    int32_t slot[AE_HIST_RING_SLOTS];
};

// The slot a frame writes for a window length: 0 for windows up to 1, counter mod window for
// 2..10; -1 for a window above 10 (the ring is to be cleared).
int32_t ae_hist_ring_slot(int32_t window, uint32_t counter);

// The slots a reader takes: the window held to 1..10.
int32_t ae_hist_ring_span(int32_t window);

// Puts values[i] into rings[i] (count parallel rings, e.g. the x and y of a motion) at the slot of
// the window and counter. A window above 10 clears the rings instead and logs over_line (a line
// without arguments) when ae_log_mask has any of log_bits. Returns the slot written, or -1.
int32_t ae_hist_ring_push(ae_hist_ring* rings, uint32_t count, int32_t window, uint32_t counter,
                          const int32_t* values, uint32_t log_bits, const char* over_line);

void ae_hist_ring_clear(ae_hist_ring* rings, uint32_t count);

// The trimmed mean of n ascending values: the non-zero ones among the middle n - 2 (the smallest
// and largest left out, n >= 3), or among all n when that leaves none; 0 when none is non-zero.
// sum and count receive what the mean was taken over.
int32_t ae_trimmed_mean(const uint32_t* sorted, int32_t n, int64_t* sum, int64_t* count);
