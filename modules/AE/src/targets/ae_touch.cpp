// Touch (spot) metering for any platform's touch record: the host's touch windows on the block
// grid, their weighted luminance every frame, the reset when the scene leaves the luminance the
// touch exposure settled at, and the touch CWR.
#include "targets_frame.h"

#include <string.h>

#include "ae_area.h"
#include "ae_exp_log.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kNoTouch = -1000;  // every edge at -1000: the host's "no touch" window
// Largest 12-bit luminance; touch_y_measure holds each window's mean to it.
constexpr int32_t kYMax = 4095;
// prob entries of touch metering: probability, in range, at the upper and at the lower bound.
constexpr int kProbTouch = 23;
constexpr int kProbScaled = 19;  // entries 0..18 are scaled by 1 - the touch probability

// Bounds a window count from the record, so loops over the window arrays stay within
// AE_TOUCH_WIN_MAX entries.
uint32_t window_count(uint32_t count) { return count > AE_TOUCH_WIN_MAX ? AE_TOUCH_WIN_MAX : count; }

bool all_edges(const ae_touch_window& w, int32_t v) { return w.x_lo == v && w.x_hi == v && w.y_lo == v && w.y_hi == v; }

// The difference is formed in 64 bits because two int32 edges far apart would overflow a 32-bit
// subtraction.
bool within_one(int32_t a, int32_t b) { return (a > b ? static_cast<int64_t>(a) - b : static_cast<int64_t>(b) - a) <= 1; }

bool same_window(const ae_touch_window& a, const ae_touch_window& b) {
    return within_one(a.x_lo, b.x_lo) && within_one(a.x_hi, b.x_hi) && within_one(a.y_lo, b.y_lo) &&
           within_one(a.y_hi, b.y_hi);
}

// Touch metering stops: no windows, no luminance.
void clear_touch(ae_touch_state& t) {
    memset(t.win, 0, sizeof t.win);
    t.touch = 0;
}

// An ICS coordinate on a grid of n blocks: n x (c + 1000) / 2000.
int32_t to_block(int32_t c, uint32_t n) { return ae_mul_div_i32(static_cast<int32_t>(n), c + 1000, 2000); }

}  // namespace

// Checks run in a fixed order: enable switch, conversion to ICS, search for a real window,
// comparison with the stored windows, then mapping to blocks. The comparison and the mapping both
// rely on the edges already being in ICS coordinates.
void touch_area_set(const config::ae_group_Param& t, const ae_touch_area_io& io, ae_touch_info* touch) {
    ae_touch_state& st = *io.touch;
    if (t.flow.touch_en == 0) {
        // With the flag at 0 the stored windows no longer count as unchanged, so the same record
        // starts touch metering afresh once the switch is on again.
        st.touch = 0;
        AE_LOG_IF(AE_LOG_TOUCH, "[%s] TouchAE not enabled\n", io.head);
        return;
    }
    // More windows than the record holds read as all of them.
    const uint32_t count = window_count(touch->count);
    if (io.tg) {
        for (uint32_t k = 0; k < count; ++k) {
            ae_touch_window& w = touch->win[k];
            const ae_area_rect in = {w.x_lo, w.x_hi, w.y_lo, w.y_hi};
            // The output starts as a copy of the input, so an edge the conversion does not write
            // keeps the host's value.
            ae_area_rect out = in;
            area_domain_tg_to_ics(&out, &in, io.tg);
            w.x_lo = out.x_start;
            w.x_hi = out.x_end;
            w.y_lo = out.y_start;
            w.y_hi = out.y_end;
        }
    }
    // The scan stops at the first window that is neither the host's "no touch" nor all zero.
    // Reaching count means no such window exists, which is also the outcome for a count of 0.
    uint32_t k = 0;
    for (; k < count; ++k) {
        if (all_edges(touch->win[k], kNoTouch)) {
            AE_LOG_IF(AE_LOG_TOUCH, "[check_touch_clear] touch roi reset to default\n");
            continue;
        }
        if (all_edges(touch->win[k], 0)) continue;
        break;
    }
    if (k == count) {
        clear_touch(st);
        // With a stored count of 0, touch_y_measure visits no window and leaves the touch
        // luminance at 0.
        st.stored_count = 0;
        *io.stable_y = 0;
        return;
    }
    // A record the host repeats every frame keeps the running touch; after a clear, a failed check
    // or a reset the same windows are a new tap and start touch metering again.
    bool unchanged = st.touch == 1;
    for (k = 0; k < count && unchanged; ++k) unchanged = same_window(touch->win[k], st.stored[k]);
    if (unchanged) return;

    st.stored_count = count;
    memset(st.win, 0, sizeof st.win);
    memcpy(st.stored, touch->win, sizeof st.stored);
    st.stored_count_word = touch->count;
    const uint32_t w = io.cols;
    const uint32_t h = io.rows;
    for (k = 0; k < count; ++k) {
        const ae_touch_window& win = touch->win[k];
        if (!check_ics_win(win.x_lo, win.x_hi, win.y_lo, win.y_hi)) {
            // One window failing the check ends touch metering for the whole record; since the
            // flag is 0, the next call evaluates the record again instead of returning as
            // unchanged.
            st.touch = 0;
            AE_LOG("[%s] error, check touch valid failed\n", io.head);
            return;
        }
        ae_touch_blocks& b = st.win[k];
        // ICS edges run from -1000 to 1000. On 16 columns an edge of -500 gives 16 x 500 / 2000 =
        // 4 and 500 gives 12, but 1000 gives 16, one past the last column, so high edges are cut
        // to the grid size less 1.
        const int32_t x_hi = to_block(win.x_hi, w);
        const int32_t y_hi = to_block(win.y_hi, h);
        b.x_lo = to_block(win.x_lo, w) < 0 ? 0 : to_block(win.x_lo, w);
        b.x_hi = x_hi > static_cast<int32_t>(w) - 1 ? static_cast<int32_t>(w) - 1 : x_hi;
        b.y_lo = to_block(win.y_lo, h) < 0 ? 0 : to_block(win.y_lo, h);
        b.y_hi = y_hi > static_cast<int32_t>(h) - 1 ? static_cast<int32_t>(h) - 1 : y_hi;
        b.weight = win.weight;
        AE_LOG_IF(AE_LOG_TOUCH, "[%s] Idx:%d, XLow:%d, XHi:%d, YLow:%d, YHi:%d, Weight:%d\n", io.head, k, b.x_lo,
                  b.x_hi, b.y_lo, b.y_hi, b.weight);
    }
    // Set only after every window passed the check and has its block range.
    st.touch = 1;
    *io.stable_y = 0;
    if (io.stable_word) *io.stable_word = 0;
}

// Takes the plain mean of each window's blocks, then the mean of those weighted by the window
// weights. Both results are zeroed first, so a skipped window reads 0 and adds no weight.
void touch_y_measure(ae_touch_state* touch, const char* head, const ae_block_plane& y) {
    const int32_t cols = y.cols, rows = y.rows;
    ae_touch_state& t = *touch;
    memset(t.win_y, 0, sizeof t.win_y);
    t.toh_y = 0;
    uint64_t weighted = 0;  // luminance x u32 weight needs 64 bits
    uint64_t weights = 0;
    const uint32_t count = window_count(t.stored_count);
    for (uint32_t k = 0; k < count; ++k) {
        const ae_touch_blocks& b = t.win[k];
        // A window must span at least two blocks each way and lie inside the plane; an entry left
        // all zero by the memset is skipped here as well.
        if (!(b.x_lo < b.x_hi && b.y_lo < b.y_hi) || b.x_lo < 0 || b.y_lo < 0 || b.x_hi >= cols || b.y_hi >= rows ||
            !ae_block_in(y, b.x_hi, b.y_hi)) {
            AE_LOG("[%s] error, invalid region x:%d/%d, y:%d/%d\n", head, b.x_lo, b.x_hi, b.y_lo, b.y_hi);
            continue;
        }
        uint64_t sum = 0;
        for (int32_t row = b.y_lo; row <= b.y_hi; ++row) {
            for (int32_t col = b.x_lo; col <= b.x_hi; ++col) sum += ae_block_at(y, col, row);
        }
        // Both edges are inclusive, hence the + 1. The test above makes n at least 4, so the
        // division is safe from zero.
        const uint64_t n = static_cast<uint64_t>(b.x_hi - b.x_lo + 1) * static_cast<uint64_t>(b.y_hi - b.y_lo + 1);
        const uint64_t y_mean = sum / n;
        t.win_y[k] = static_cast<int32_t>(y_mean > static_cast<uint64_t>(kYMax) ? kYMax : y_mean);
        weighted += static_cast<uint64_t>(t.win_y[k]) * b.weight;
        weights += b.weight;
        AE_LOG_IF(AE_LOG_TOUCH, "[%s] Roi:%d, MeterY:%d, Y:%d, Weight:%d\n", head, k, t.win_y[k], t.win_y[k], b.weight);
    }
    // Adding half the weights rounds to nearest: means 1000 and 2001 with weight 1 each give (3001
    // + 1) / 2 = 1501. With a weight sum of 0 the luminance stays 0.
    if (weights != 0 && count != 0) t.toh_y = static_cast<int32_t>((weighted + weights / 2) / weights);
}

// Compares the touch luminance with the stable one as a percentage and ends touch metering when it
// leaves the tuned band.
int32_t touch_reset(const config::ae_group_Param& t, ae_touch_state* touch, const char* head, int32_t stable,
                    int32_t ev_comp, int32_t faces) {
    // For example, 600 against a stable 400 gives 150. A stable luminance of 0 has no ratio yet
    // and counts as 100, an unchanged scene.
    const uint32_t r = stable == 0 ? 100u
                                   : static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(touch->toh_y)) * 100 /
                                                           static_cast<uint32_t>(stable));
    const bool gyro_still = t.smooth.gyro_thd != 0 && t.smooth.gyro_en == 1;
    // The face limits apply when the face touch table is on with a nonzero EV compensation, or
    // when there are faces, unless the gyro threshold is set and gyro_en is 1.
    const bool face_band = (t.face.touch_tbl_en != 0 && ev_comp != 0) || (faces > 0 && !gyro_still);
    const int32_t max = face_band ? t.face.touch_band[0] : t.flow.touch_band[0];
    const int32_t min = face_band ? t.face.touch_band[1] : t.flow.touch_band[1];
    // Entry 0 of a band is the upper limit and entry 1 the lower; a ratio equal to either stays
    // in. The 64-bit comparison keeps a negative limit from turning into a large unsigned value.
    if (static_cast<int64_t>(r) < min || static_cast<int64_t>(r) > max) {
        AE_LOG_IF(AE_LOG_TOUCH, "[%s] Reset metering mode, MeterY:%d, StableY:%d, Max:%d, Min:%d\n", head, touch->toh_y,
                  stable, max, min);
        touch->toh_y = 0;
        memset(touch->win, 0, sizeof touch->win);
        touch->touch = 0;
        return 0;
    }
    AE_LOG_IF(AE_LOG_TOUCH, "[%s] stable touch:%d/%d, min/max:%d/%d\n", head, touch->toh_y, stable, min, max);
    return 1;
}

int32_t touch_target(const config::ae_group_Param& t, const ae_touch_state& touch, ae_target_prob_info* record,
                     const char* head, int32_t base, int32_t bv, uint32_t cwv, int32_t normal, int32_t* touch_cwr) {
    // The threshold runs from touch_thd[0] at BV 0 to touch_thd[1] at BV 4000.
    const int32_t thd = interpo_one_seg_lin(0, 4000, t.flow.touch_thd[0], t.flow.touch_thd[1], bv);
    const int64_t c = cwv;
    // A luminance of 0 counts as 1 to avoid dividing by zero; the very large CWR that can follow
    // is saturated and then cut at the upper limit.
    const int64_t y = touch.toh_y == 0 ? 1 : touch.toh_y;
    // The CWR that brings the touched area to the threshold, rounded: threshold 1200, CWV 500 and
    // luminance 800 give 600400 / 800 = 750.
    int32_t cwr = ae_sat_i32((thd * c + y / 2) / y);
    // The limits are x1024 ratios of base: with base 600, a ratio of 2048 allows up to 1200 and
    // one of 512 down to 300.
    const int32_t upper = ae_sat_i32((static_cast<int64_t>(base) * t.flow.touch_ratio[1]) >> 10);
    const int32_t lower = ae_sat_i32((static_cast<int64_t>(base) * t.flow.touch_ratio[0]) >> 10);
    // From 1 to 1023 it blends the limited touch CWR with the normal target: p 256, CWR 750 and
    // normal 550 give 600. Outside that range the limited touch CWR stands alone.
    const int32_t p = t.flow.touch_prob;
    // Exactly one of the three carries p, showing whether the CWR was within the limits, cut at
    // the upper or raised to the lower.
    int32_t in_range = p, at_upper = 0, at_lower = 0;
    if (cwr > upper) {
        AE_LOG_IF(AE_LOG_TOUCH, "[%s] TouchCWR:%d, upper limit:%d\n", head, cwr, upper);
        cwr = upper;
        in_range = 0;
        at_upper = p;
    } else if (cwr < lower) {
        AE_LOG_IF(AE_LOG_TOUCH, "[%s] TouchCWR:%d, lower limit:%d\n", head, cwr, lower);
        cwr = lower;
        in_range = 0;
        at_lower = p;
    }
    *touch_cwr = p >= 1 && p <= 1023
                     ? ae_sat_i32((static_cast<int64_t>(p) * cwr + static_cast<int64_t>(1024 - p) * normal + 512) >> 10)
                     : cwr;
    int32_t* prob = record->prob;
    // Entries 23 to 26 lie beyond the scaled range, so the touch values keep their size while the
    // others shrink; p 256 leaves those 768/1024 of theirs.
    prob[kProbTouch] = p;
    prob[kProbTouch + 1] = in_range;
    prob[kProbTouch + 2] = at_upper;
    prob[kProbTouch + 3] = at_lower;
    AE_LOG_IF(AE_LOG_TOUCH, "[%s] Touch prob:%d/%d/%d/%d, TouchY:%d, TouchCWR:%d\n", head, p, in_range, at_upper, at_lower,
              touch.toh_y, *touch_cwr);
    print_target_prob(head, record);
    // The probability is a tuning word: 1024 - p is formed in 64 bits and held to int32.
    scale_idx_range(ae_sat_i32(int64_t{1024} - p), prob, 0, kProbScaled);
    print_target_prob(head, record);
    return 1;
}
