/*
 * Checks the statistics a host hands over for a frame, publishes them to the instance state for
 * the rest of the exposure control, and can fill the same buffers with a synthetic test scene.
 * is_stat_ready_v6_s validates the buffers first, then tracks the frame key, then stores the
 * pointers and histogram totals that later steps such as the smoothing read. gen_stat_block works
 * on the host buffers alone and leaves the instance untouched, so its result reaches the state
 * only when the readiness check runs on those buffers. The two histogram statistics functions hand
 * their work to the shared v7 computation under the v6_s policy.
 */
#include "ae_stat_v6_s.h"

#include "ae_ev_comp_v6_s.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "ae_state_v6_s.h"

namespace {

constexpr uint32_t kHistBins = AE_V6_S_HIST_BINS;
constexpr uint32_t kHistCount = 12;  // LE R, G, B, mix, Y, centre Y, then the short exposure's six

// The test scene.
constexpr uint16_t kTestLe = 480;
constexpr uint16_t kTestSe = 30;
// Both bounds are inclusive, so the centre region is 36 rows over the full grid width.
constexpr uint32_t kTestCenRowFirst = 31;  // centre rows of the test histograms
constexpr uint32_t kTestCenRowLast = 66;
constexpr uint32_t kMeanMax = 4095;

// Maps a histogram number to its byte offset in the raw statistics. Numbers 0 to 5 lie back to
// back from the long-exposure start and 6 to 11 from the short-exposure start, each taking four
// bytes per bin; number 10 is thus four histograms past the short-exposure start. The totals in
// the calculated statistics use the same numbering without the split.
uint32_t hist_at(uint32_t index) {
    return index < 6 ? AE_V6_S_RAW_HIST_R + index * 4u * kHistBins : AE_V6_S_RAW_HIST_SE + (index - 6) * 4u * kHistBins;
}

// Means of parts x parts cells of the whole grid, each cell_w x cell_h blocks.
void test_means(uint8_t* block, size_t at, const uint8_t* raw, size_t plane, const ae_v6_s_grid& g, uint32_t parts) {
    // The division truncates, so columns and rows left over after parts whole cells enter no mean.
    // The grid needs at least parts columns and rows, because the cell area is the divisor below.
    const uint32_t cell_w = g.cols / parts;
    const uint32_t cell_h = g.rows / parts;
    for (uint32_t i = 0; i < parts; ++i) {
        for (uint32_t j = 0; j < parts; ++j) {
            uint64_t sum = 0;
            for (uint32_t r = i * cell_h; r < (i + 1) * cell_h; ++r) {
                for (uint32_t c = j * cell_w; c < (j + 1) * cell_w; ++c) sum += v6_s_load_u16(raw, v6_s_plane_at(plane, g, r, c));
            }
            uint64_t mean = sum / (static_cast<uint64_t>(cell_w) * cell_h);
            if (mean > kMeanMax) mean = kMeanMax;
            // Cells are stored row by row as 32-bit words, the layout that log_means reads back
            // and sort_copy takes as a flat list.
            v6_s_store_u32(block, at + 4u * (i * parts + j), static_cast<uint32_t>(mean));
        }
    }
}

// Takes 5 or 15 parts only: the row buffer holds 15 values, and whatever is not 5 is printed as a
// full row of 15.
void log_means(const uint8_t* block, size_t at, uint32_t parts, const char* title) {
    AE_LOG("[gen_stat_block] %s\n", title);
    for (uint32_t i = 0; i < parts; ++i) {
        uint32_t v[15];
        for (uint32_t j = 0; j < parts; ++j) v[j] = v6_s_load_u32(block, at + 4u * (i * parts + j));
        if (parts == 5) {
            AE_LOG("%d %d %d %d %d\n", v[0], v[1], v[2], v[3], v[4]);
        } else {
            AE_LOG("%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                   v[8], v[9], v[10], v[11], v[12], v[13], v[14]);
        }
    }
}

// The histogram of a plane over the grid (and over the centre rows when centre is not negative);
// the totals go to the calculated statistics.
void test_hist(uint8_t* raw, uint8_t* calc, const ae_v6_s_grid& g, size_t plane, uint32_t whole, int32_t centre) {
    // Index 0 counts the whole grid, index 1 the centre rows.
    uint32_t totals[2] = {0, 0};
    for (uint32_t r = 0; r < g.rows; ++r) {
        for (uint32_t c = 0; c < g.cols; ++c) {
            // Four neighbouring levels share a bin: the test values 480 and 30 fall into bins 120
            // and 7. Values beyond the last bin are counted in it, so the total still equals the
            // number of blocks.
            uint32_t bin = v6_s_load_u16(raw, v6_s_plane_at(plane, g, r, c)) / 4u;
            if (bin >= kHistBins) bin = kHistBins - 1;
            const size_t at = hist_at(whole) + 4u * bin;
            // Counts are added to what the buffer already holds, so the raw statistics must be
            // cleared before the first call.
            v6_s_store_u32(raw, at, v6_s_load_u32(raw, at) + 1u);
            ++totals[0];
            if (centre >= 0 && r >= kTestCenRowFirst && r <= kTestCenRowLast) {
                const size_t cen = hist_at(static_cast<uint32_t>(centre)) + 4u * bin;
                v6_s_store_u32(raw, cen, v6_s_load_u32(raw, cen) + 1u);
                ++totals[1];
            }
        }
    }
    v6_s_store_u32(calc, AE_V6_S_CALC_HIST_TOTALS + 4u * whole, totals[0]);
    if (centre >= 0) v6_s_store_u32(calc, AE_V6_S_CALC_HIST_TOTALS + 4u * static_cast<uint32_t>(centre), totals[1]);
}

// Writes an ascending copy of the 225 words of a 15x15 block table. Sorting happens in a local
// array, which leaves the source table in grid order.
void sort_copy(uint8_t* block, size_t from, size_t to) {
    uint32_t sorted[225];
    memcpy(sorted, block + from, sizeof sorted);
    shell_sort_uint_asc(225, sorted);
    memcpy(block + to, sorted, sizeof sorted);
}

}  // namespace

// Reads the grid size from the raw statistics and caps it at the largest size the layout has, so
// that loops over the planes stay inside them whatever the header words say. A size of 0 passes
// through.
ae_v6_s_grid v6_s_raw_grid(const uint8_t* raw) {
    ae_v6_s_grid g = {v6_s_load_u32(raw, AE_V6_S_RAW_COLS), v6_s_load_u32(raw, AE_V6_S_RAW_ROWS)};
    if (g.cols > AE_V6_S_RAW_MAX_COLS) g.cols = AE_V6_S_RAW_MAX_COLS;
    if (g.rows > AE_V6_S_RAW_MAX_ROWS) g.rows = AE_V6_S_RAW_MAX_ROWS;
    return g;
}

// Returns 1 when the frame can be used and 0 when a required buffer is missing or the MHDR data is
// not marked valid. A repeated or older frame key does not change the result; it is reported
// through flow.calc instead, so a caller has to look at both.
int32_t is_stat_ready_v6_s(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo* a = &s->algo;
    uint8_t* raw = host_address<uint8_t>(in->stat_raw);
    uint8_t* block = host_address<uint8_t>(in->stat_block);
    uint8_t* calc = host_address<uint8_t>(in->stat_calc);
    const ae_ltm_stat_v6_s* ltm = host_address<const ae_ltm_stat_v6_s>(in->ltm_stat);
    if (!raw || !block || !calc || !ltm) {
        AE_LOG("[is_stat_ready_v6_s] error, invalid para, raw:0x%08x, block:0x%08x, calc:0x%08x, ltm:0x%08x\n",
               static_cast<uint32_t>(in->stat_raw), static_cast<uint32_t>(in->stat_block),
               static_cast<uint32_t>(in->stat_calc), static_cast<uint32_t>(in->ltm_stat));
        return 0;
    }
    // An LTM record without a histogram is accepted only when it also declares itself empty, with
    // all three dimensions 0.
    if (!ltm->hist && (ltm->x_num != 0 || ltm->y_num != 0 || ltm->bin_num != 0)) {
        AE_LOG("[is_stat_ready_v6_s] error, invalid ltm para, hist:0x%08x, x:%d, y:%d, bin:%d\n",
               static_cast<uint32_t>(ltm->hist), ltm->x_num, ltm->y_num, ltm->bin_num);
        return 0;
    }
    int32_t ready = 1;
    ae_mhdr_stat_v6_s* mhdr = host_address<ae_mhdr_stat_v6_s>(in->mhdr_stat);
    // The MHDR statistics are required only in this mode. Otherwise a null pointer is accepted and
    // stored as it is.
    if (a->hdr.mvhdr) {
        if (!mhdr) {
            AE_LOG("[is_stat_ready_v6_s] error, in->mhdr_stat is NULL(%p)\n", static_cast<void*>(mhdr));
            return 0;
        }
        if (!mhdr->sensor_buf) {
            AE_LOG("[is_stat_ready_v6_s] error, in->mhdr_stat->a_pMHDRSensorStatsBuffer is NULL(%p)\n",
                   host_address<void>(mhdr->sensor_buf));
            return 0;
        }
        // Invalid MHDR data does not end the check: the key, pointers and totals below are still
        // updated before 0 is returned.
        ready = mhdr->valid == 1 ? 1 : 0;
    }

    ae_v6_s_meter_state& m = a->meter;
    const int32_t key = static_cast<int32_t>(v6_s_load_u32(calc, AE_V6_S_CALC_KEY));
    // A stored key of -1 means no frame has been taken yet, so there is nothing to measure a delay
    // against.
    if (m.stat_key == -1) {
        m.stat_key = m.stat_frame = key;
        m.stat_delay = 0;
        AE_LOGI("[is_stat_ready_v6_s] initial frame, key:%d, delay:%d\n", key, m.stat_delay);
    } else if (key > m.stat_key) {
        const int32_t before = m.stat_key;
        // The delay is the number of keys missed in between: key 12 after key 9 gives 2,
        // consecutive keys give 0. The 64-bit subtraction keeps a large key distance from
        // overflowing before the cast.
        m.stat_delay = static_cast<int32_t>(static_cast<int64_t>(key) - before - 1);
        m.stat_key = m.stat_frame = key;
        AE_LOGI("[is_stat_ready_v6_s] check frame, key:%d/%d, delay:%d\n", key, before, m.stat_delay);
    } else {
        // The stored key and delay stay those of the last new frame, so the next comparison is
        // still made against the newest key seen.
        a->flow.calc = 0;
        AE_LOGI("[is_stat_ready_v6_s] skip frame, key:%d/%d, cal:%d\n", key, m.stat_key, a->flow.calc);
    }
    instance->master_cam_id = static_cast<int32_t>(in->master_id);

    if (check_evc_restore_v6_s(instance)) {
        // The restore rescales the statistics in place: the host's buffers stay as they came.
        memcpy(s->stat_copy.raw, raw, sizeof s->stat_copy.raw);
        memcpy(s->stat_copy.block, block, sizeof s->stat_copy.block);
        memcpy(s->stat_copy.calc, calc, sizeof s->stat_copy.calc);
        raw = s->stat_copy.raw;
        block = s->stat_copy.block;
        calc = s->stat_copy.calc;
        AE_LOGI("[is_stat_ready_v6_s] backup stat for evc restore\n");
    }
    // Only pointers are kept, so the buffers must outlive their use in the frame. After a restore
    // backup the first three point into the instance's own copy, while the LTM and MHDR pointers
    // are still the host's.
    s->res.stat_raw = raw;
    s->res.stat_block = block;
    s->res.stat_calc = calc;
    s->res.stat_ltm = ltm;
    s->res.stat_mhdr = mhdr;

    const uint32_t cwv = v6_s_load_u32(calc, AE_V6_S_CALC_CWV);
    const uint32_t avg = v6_s_load_u32(calc, AE_V6_S_CALC_AVG_Y);
    const uint32_t cen = v6_s_load_u32(calc, AE_V6_S_CALC_CENTER);
    // Zero averages and, further down, zero histogram totals are only logged; the return value is
    // not affected.
    if (cwv == 0 || avg == 0 || cen == 0) {
        AE_LOG("[is_stat_ready_v6_s] warning, calc data with zero, cwv=%d, avg=%d, cen=%d\n", cwv, avg, cen);
    }
    // Entries 0 to 5 belong to the long exposure and 6 to 11 to the short one in the same order,
    // which is why the warning prints them in pairs six apart. The smoothing takes the luminance
    // entry as its pixel total.
    uint32_t* t = a->flow.hist_total;
    bool zero = false;
    for (uint32_t k = 0; k < kHistCount; ++k) {
        t[k] = v6_s_load_u32(calc, AE_V6_S_CALC_HIST_TOTALS + 4u * k);
        zero = zero || t[k] == 0;
    }
    if (zero) {
        AE_LOG("[is_stat_ready_v6_s] warning, hist data with zero, r=%d/%d, g=%d/%d, b=%d/%d, mix=%d/%d, y=%d/%d, "
               "cen_y=%d/%d\n",
               t[0], t[6], t[1], t[7], t[2], t[8], t[3], t[9], t[4], t[10], t[5], t[11]);
    }
    return ready;
}

int64_t cal_hist_sts_le_v6_s(ae_hist_sts_req_v6_s* req, const uint32_t* bins, uint32_t bin_count, uint32_t total) {
    return cal_hist_sts_le_v7(req, bins, bin_count, total, ae_policy_v6_s);
}

int64_t cal_hist_sts_se_v6_s(ae_hist_sts_req_v6_s* req, const uint32_t* bins, uint32_t bin_count, uint32_t total) {
    return cal_hist_sts_se_v7(req, bins, bin_count, total, ae_policy_v6_s);
}

// Overwrites the host's three statistics buffers with a uniform scene and returns 1, or returns 0
// without writing when one is missing. Each stage reads what an earlier one wrote: planes first,
// then histograms and block means, then the sorted tables.
int32_t gen_stat_block(ae_algo_data* instance, const ae_main_in_v6_s* in) {
    (void)instance;
    uint8_t* raw = host_address<uint8_t>(in->stat_raw);
    uint8_t* block = host_address<uint8_t>(in->stat_block);
    uint8_t* calc = host_address<uint8_t>(in->stat_calc);
    if (!raw || !block || !calc) {
        AE_LOG("[gen_stat_block] error, invalid para, raw:0x%08x, block:0x%08x, calc:0x%08x\n",
               static_cast<uint32_t>(in->stat_raw), static_cast<uint32_t>(in->stat_block),
               static_cast<uint32_t>(in->stat_calc));
        return 0;
    }
    memset(raw, 0, AE_V6_S_RAW_STAT_SIZE);
    memset(block, 0, AE_V6_S_BLOCK_STAT_SIZE);
    memset(calc, 0, AE_V6_S_CALC_STAT_SIZE);
    // The size words have to be stored before v6_s_raw_grid reads them back, since the clear above
    // left them 0 and the loops would then do nothing.
    v6_s_store_u32(raw, AE_V6_S_RAW_COLS, AE_V6_S_RAW_MAX_COLS);
    v6_s_store_u32(raw, AE_V6_S_RAW_ROWS, AE_V6_S_RAW_MAX_ROWS);
    const ae_v6_s_grid g = v6_s_raw_grid(raw);
    static const size_t kLePlanes[4] = {AE_V6_S_RAW_PLANE_R, AE_V6_S_RAW_PLANE_G, AE_V6_S_RAW_PLANE_B,
                                        AE_V6_S_RAW_PLANE_Y};
    for (uint32_t r = 0; r < g.rows; ++r) {
        for (uint32_t c = 0; c < g.cols; ++c) {
            for (size_t plane : kLePlanes) v6_s_store_u16(raw, v6_s_plane_at(plane, g, r, c), kTestLe);
            v6_s_store_u16(raw, v6_s_plane_at(AE_V6_S_RAW_PLANE_SE_Y, g, r, c), kTestSe);
        }
    }
    // Histograms in the calculated statistics' order: long-exposure R, G, B, mix, Y, centre Y, then
    // the short exposure's; the mix takes the luminance plane, and the short exposure has only a
    // luminance plane (the others stay empty, their totals counted as 1).
    test_hist(raw, calc, g, AE_V6_S_RAW_PLANE_R, 0, -1);
    test_hist(raw, calc, g, AE_V6_S_RAW_PLANE_G, 1, -1);
    test_hist(raw, calc, g, AE_V6_S_RAW_PLANE_B, 2, -1);
    test_hist(raw, calc, g, AE_V6_S_RAW_PLANE_Y, 3, -1);
    test_hist(raw, calc, g, AE_V6_S_RAW_PLANE_Y, 4, 5);
    test_hist(raw, calc, g, AE_V6_S_RAW_PLANE_SE_Y, 10, 11);
    // A total of 1 also keeps these empty histograms from raising the zero-total warning in
    // is_stat_ready_v6_s.
    for (uint32_t k = 0; k < kHistCount; ++k) {
        const size_t at = AE_V6_S_CALC_HIST_TOTALS + 4u * k;
        if (v6_s_load_u32(calc, at) == 0) v6_s_store_u32(calc, at, 1);
    }

    test_means(block, AE_V6_S_BLOCK_5X5, raw, AE_V6_S_RAW_PLANE_Y, g, 5);
    test_means(block, AE_V6_S_BLOCK_5X5_SE, raw, AE_V6_S_RAW_PLANE_SE_Y, g, 5);
    test_means(block, AE_V6_S_BLOCK_15X15, raw, AE_V6_S_RAW_PLANE_Y, g, 15);
    test_means(block, AE_V6_S_BLOCK_15X15_SE, raw, AE_V6_S_RAW_PLANE_SE_Y, g, 15);
    log_means(block, AE_V6_S_BLOCK_5X5, 5, "5x5 blockValue");
    log_means(block, AE_V6_S_BLOCK_5X5_SE, 5, "5x5 blockValue SE");
    log_means(block, AE_V6_S_BLOCK_15X15, 15, "15x15 blockValue");
    log_means(block, AE_V6_S_BLOCK_15X15_SE, 15, "15x15 blockValue SE");
    // Sorting needs the finished 15x15 means, so it comes after test_means.
    sort_copy(block, AE_V6_S_BLOCK_15X15, AE_V6_S_BLOCK_SORTED);
    sort_copy(block, AE_V6_S_BLOCK_15X15_SE, AE_V6_S_BLOCK_SORTED_SE);

    // A uniform frame: every average is the block value; the linear values come from the
    // extended short-exposure plane (x16).
    const uint32_t avg = kTestLe;
    const uint32_t avg_se = kTestSe;
    // 30 * 16 = 480, the long-exposure value, so the linear and the plain averages of the test
    // scene agree.
    const uint32_t linear = kTestSe * 16u;
    v6_s_store_u32(calc, AE_V6_S_CALC_CWV, avg);
    v6_s_store_u32(calc, AE_V6_S_CALC_LINEAR_CWV, linear);
    v6_s_store_u32(calc, AE_V6_S_CALC_AVG_Y, avg);
    v6_s_store_u32(calc, AE_V6_S_CALC_LINEAR_AVG_Y, linear);
    v6_s_store_u32(calc, AE_V6_S_CALC_CENTER, avg);
    v6_s_store_u32(calc, AE_V6_S_CALC_LINEAR_CWV_LIM, linear);
    AE_LOG("[gen_stat_calc] AvgY:%d AvgYSE:%d LinearCWV:%d CWV:%d CWVSE:%d\n", avg, avg_se, linear, avg, avg_se);
    return 1;
}
