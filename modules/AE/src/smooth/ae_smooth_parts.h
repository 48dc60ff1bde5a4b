// The pieces of the convergence smoothing that the v7_0 step and the reduced v7_s step share: the
// histogram tail counts, the cycle sum, the extreme-over probability, the opposite-cycle hold and
// direction rule, and the move of the EV index within the exposure table with the history shift.
// Each platform's step decides which of them run and logs under its own head.
#pragma once

#include <stdint.h>

#include "ae_instance_v7_0.h"
#include "ae_param_Records.h"
#include "ae_smooth_cases.h"

// The frame's luminance histogram (bin = luminance / 4) and its pixel count, from the host's
// histogram block, which is not aligned for the library. All zero without a block.
struct ae_smooth_hist {
    uint32_t bins[AE_HIST_BINS] = {};
    uint32_t total = 0;
};
void ae_smooth_load_hist(const ae_v7_0_state& s, ae_smooth_hist* h);

// The pixels in the bins above 1024 - 1024 p / 100 (above bin 0 for p over 100); none for p <= 0.
uint32_t ae_smooth_upper_tail(const ae_smooth_hist& h, int32_t p);

// p per cent of n, compared as the unsigned values the statistics are (a negative tuning value
// wraps to a large threshold, as it always did).
uint32_t ae_smooth_pct_of(int32_t p, uint32_t n);

// x x 100 / (total + 1), 0 when that divisor wraps to 0.
int32_t ae_smooth_share_of(uint32_t x, uint32_t total);

// The pixels in bins 0 .. 1024 p / 100 - 1 (at most 1022); none for p <= 0.
uint32_t ae_smooth_lower_head(const ae_smooth_hist& h, int32_t p);

// The non-linear ratios: unclipped over clipped CWV and average, per cent; both 100 when either
// clipped value is 0 (logged whatever the mask) or either ratio is below 100.
void ae_smooth_nonlinear(ae_smooth_work& w, uint32_t cwv, uint32_t lin_cwv, uint32_t avg, uint32_t lin_avg);

// What the probabilities read of the frame besides the histogram and the work (the raw delta's EV
// difference, the non-linear ratios).
struct ae_smooth_prob_in {
    uint32_t cwv;
    uint32_t lin_cwv;   // the CWV computed without clipping
    uint32_t sat_cnt;   // saturated blocks
    uint32_t blocks;
    int32_t bv;         // x1000
    bool at_max;        // the index is at the exposure table's upper bound
    bool at_min;
};

// The tests behind the over-exposure and over-exposed point-light probabilities, for the logs.
struct ae_smooth_prob_why {
    uint32_t oe_light;
    int32_t oe_case[3];
    uint32_t opl_light;
    uint32_t opl_dark;
    int32_t opl_case[6];  // BV, CWV ratio, unclipped CWV, saturated blocks, light and dark pixels
};

// The five probabilities of the frame into the work.
void ae_smooth_probabilities(ae_smooth_work& w, const ae_smooth_Param& t, const ae_smooth_hist& h,
                             const ae_smooth_prob_in& in, ae_smooth_prob_why* why);

// The platform's convergence test, asked only when the one-step latch may set.
struct ae_smooth_converged_test {
    ae_algo_data* instance;
    uint32_t cwv;
    uint32_t cwr;
    bool (*converged)(ae_algo_data* instance, uint32_t cwv, uint32_t cwr);
};

// The one-step latch: set after a stable frame on a small tilted move without faces, cleared by
// faces, by its switch and by a large move.
void ae_smooth_one_step_flag(ae_smooth_work& w, const ae_smooth_Param& t, int32_t bv, int32_t angle, bool faces,
                             const ae_smooth_converged_test& test);

// The cycle sum of the n newest applied deltas (n 0..3); another n logs the error under head and
// keeps the last sum.
void ae_smooth_cycle_sum(ae_smooth_work& w, int32_t n, const char* head);

// 1024 when the CWV is at or above the tuning's share of 4095 with the EV index at the exposure
// table's upper bound, else 0.
int32_t ae_smooth_prob_extreme_over(const ae_v7_0_state& s, const ae_smooth_Param& t, uint32_t cwv);

// The step after the opposite-cycle hold (0 while the pending cycle points the other way and the
// step is small beside it) and the direction rule (0 when it points away from the target).
int32_t ae_smooth_hold_and_direction(const ae_smooth_work& w, const ae_smooth_Param& t, uint32_t cwv, uint32_t cwr,
                                     int32_t step);

// The v7_0 face state the temporal rules compare with the previous frame.
ae_smooth_face_now ae_smooth_face(const ae_v7_0_state& s);

// The move of a frame: cur + step, the target index cur + raw and the normal index (from the
// normal CWR when the tuning enables it, else the target).
struct ae_smooth_move {
    int32_t cur;
    int32_t next;
    int32_t target;
    int32_t normal;
};
ae_smooth_move ae_smooth_plan_move(const ae_algo_data* instance, const ae_v7_0_state& s, uint32_t cwv, int32_t nor_cwr,
                                   int32_t step);

// Applies a planned move: the reference index (normal at a table bound, else next), the normal
// index, next held to the table, the history shift with the frame's delta, and the EV index.
void ae_smooth_apply_move(ae_v7_0_state& s, const ae_smooth_move& m);

// a x b held to the int64 range (tuning ratios multiply freely).
int64_t ae_smooth_sat_mul(int64_t a, int64_t b);

// a + b held to the int32 range.
int32_t ae_smooth_ev_add(int32_t a, int64_t b);

// The over case's step (case 5) with the per-frame ratio from its BV table or fixed; nonlinear
// false leaves the non-linear ratio ramps out (logged as 100).
void ae_smooth_over_step(ae_algo_data* instance, int32_t* step, bool nonlinear);

// A platform's named case operations that the normal path chooses between.
struct ae_smooth_case_ops {
    void (*extreme_over)(ae_algo_data* instance, int32_t* step);
    void (*extreme_under)(ae_algo_data* instance, int32_t* step);
    void (*over)(ae_algo_data* instance, int32_t* step);
    void (*over_pointlight)(ae_algo_data* instance, int32_t* step);
    void (*pointlight)(ae_algo_data* instance, int32_t* step);
    void (*normal)(ae_algo_data* instance, int32_t* step);
};

// The small-range case: one index step toward the target, unit being the platform's step (1 on
// v7_0, 8 eighths of a fine step on v6_s).
void ae_smooth_small_range_step(ae_smooth_work& w, int32_t unit, int32_t* step);

// The normal path's choice of case: one step, small range (|raw| within unit x the threshold),
// the extreme and over cases by probability, point light, normal.
void ae_smooth_normal_path(ae_algo_data* instance, ae_smooth_work& w, const ae_smooth_Param& t, int32_t unit,
                           const ae_smooth_case_ops& ops, int32_t* step);
