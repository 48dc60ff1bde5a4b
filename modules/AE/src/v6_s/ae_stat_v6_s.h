// The statistics of a v6_s frame as the host lays them out (ae_v6_s_records.h): accepting a frame's
// buffers, reading them, the histogram measure and a synthetic test scene.
//
// The host's grid words are outside input: every reader takes the grid through v6_s_raw_grid,
// which holds it to 120 x 90, so no loop reads past the fixed-size buffers.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ae_hist_sts.h"
#include "ae_v6_s_records.h"

struct ae_algo_data;

// The histogram request of the v6_s steps: the shared measure's record (side, kind, bins, shares,
// fraction, half window; mean, boundary and count out).
typedef ae_hist_sts ae_hist_sts_req_v6_s;

inline uint32_t v6_s_load_u32(const uint8_t* buf, size_t at) {
    uint32_t v;
    memcpy(&v, buf + at, sizeof v);
    return v;
}
inline void v6_s_store_u32(uint8_t* buf, size_t at, uint32_t v) { memcpy(buf + at, &v, sizeof v); }
inline uint16_t v6_s_load_u16(const uint8_t* buf, size_t at) {
    uint16_t v;
    memcpy(&v, buf + at, sizeof v);
    return v;
}
inline void v6_s_store_u16(uint8_t* buf, size_t at, uint16_t v) { memcpy(buf + at, &v, sizeof v); }

// The block grid of the raw statistics, held to AE_V6_S_RAW_MAX_COLS x AE_V6_S_RAW_MAX_ROWS.
struct ae_v6_s_grid {
    uint32_t cols;
    uint32_t rows;
};
ae_v6_s_grid v6_s_raw_grid(const uint8_t* raw);

// Byte offset of block (row, col) of a 16-bit plane.
inline size_t v6_s_plane_at(size_t plane, const ae_v6_s_grid& g, uint32_t row, uint32_t col) {
    return plane + 2u * (static_cast<size_t>(row) * g.cols + col);
}

// Whether the frame's statistics may be used: checks the addresses, takes the frame key (a key
// not newer than the last clears the calculate flag), the master id and the histogram totals, and
// points the instance at the buffers (at its own copies while the EV-compensation restore is on).
int32_t is_stat_ready_v6_s(ae_algo_data* instance, const ae_main_in_v6_s* in);

// The shared histogram measure with the v6_s rules: fewer than 64 bins are read as 64 bins of the
// width of 64. total: the pixel total, or AE_HIST_TOTAL_SUM to sum the bins. Returns the
// weighted sum x4.
int64_t cal_hist_sts_le_v6_s(ae_hist_sts_req_v6_s* req, const uint32_t* bins, uint32_t bin_count, uint32_t total);
// The short-exposure form (positions x16); no flow calls it.
int64_t cal_hist_sts_se_v6_s(ae_hist_sts_req_v6_s* req, const uint32_t* bins, uint32_t bin_count, uint32_t total);

// Fills the buffers the record addresses with a uniform test scene (blocks at 480, short exposure
// at 30) and its histograms, block means and calculated values. Returns 0 when an address is
// missing, else 1.
int32_t gen_stat_block(ae_algo_data* instance, const ae_main_in_v6_s* in);
