/*
 * Bounds the number of rows that may be read and logs them. The printer loops to the bounded
 * count, so a cnt larger than the array cannot carry it past the last row.
 */
#include "ae_pline_rows.h"

#include "ae_gain_arith.h"
#include "ae_log.h"

uint32_t ae_pline_row_count(const ae_pline_info* pline) {
    return pline->cnt < AE_PLINE_ROW_MAX ? pline->cnt : AE_PLINE_ROW_MAX;
}

void print_pline_info_v7_0(const char* tag, const ae_pline_info* pline) {
    if (!(ae_log_mask & AE_LOG_PLINE)) return;
    const uint32_t n = ae_pline_row_count(pline);
    // The total-gain bit is tested first, so a mode carrying both bits prints without ISP columns;
    // with neither bit set, nothing is printed.
    if (pline->gain_mode & AE_GAIN_MODE_TOTAL) {
        AE_LOG("[%s] rt index, ev_max, ev_min, exp_min, exp_max, gain_min, gain_max\n", tag);
        for (uint32_t i = 0; i < n; ++i) {
            const ae_pline_row& r = pline->row[i];
            AE_LOG("[%s] %2d, %5d, %5d, %10d, %10d, %7d, %7d\n", tag, i, r.ev_max, r.ev_min, ae_lo32(r.exp_min),
                   ae_lo32(r.exp_max), r.afe_min, r.afe_max);
        }
    } else if (pline->gain_mode & AE_GAIN_MODE_SEPARATE) {
        AE_LOG("[%s] rt index, ev_max, ev_min, exp_min, exp_max, afe_min, afe_max, isp_min, isp_max\n", tag);
        for (uint32_t i = 0; i < n; ++i) {
            const ae_pline_row& r = pline->row[i];
            AE_LOG("[%s] %2d, %5d, %5d, %10d, %10d, %7d, %7d, %7d, %7d\n", tag, i, r.ev_max, r.ev_min, ae_lo32(r.exp_min),
                   ae_lo32(r.exp_max), r.afe_min, r.afe_max, r.isp_min, r.isp_max);
        }
    }
}
