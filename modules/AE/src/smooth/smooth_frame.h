// The convergence smoothing's cores: per frame, how far the exposure index moves toward the
// frame's target. A platform adapter gathers a frame's inputs from its own state into the input
// records below, calls a core with the smoothing state it keeps (ae_smooth_work) and the tuning
// view (ae_smooth_Param, or ae_hdr_delta_Param for the HDR steps), and writes what the core
// returns back into its state. No core here knows a platform.
//
// Units: indexes, deltas and EV differences are thousandths of a stop on v7_0 and v7_s, eighths of
// a fine step on v6_s (the platform's step unit says which); a positive raw delta means the index
// must grow. Ratios are per cent, temporal weights tenths (0..10), BV x1000.
#pragma once

#include <stdint.h>

#include "ae_hist_ring.h"
#include "ae_param_Records.h"
#include "ae_stat_layout.h"

// ---------------------------------------------------------------------------------------------
// State

// Smoothing case codes (ae_smooth_work.case_code).
#define AE_SMOOTH_CASE_FACE 1
#define AE_SMOOTH_CASE_SMALL_RANGE 2
#define AE_SMOOTH_CASE_EXTREME_OVER 3
#define AE_SMOOTH_CASE_EXTREME_UNDER 4
#define AE_SMOOTH_CASE_OVER 5
#define AE_SMOOTH_CASE_OVER_POINT_LIGHT 6
#define AE_SMOOTH_CASE_POINT_LIGHT 7
#define AE_SMOOTH_CASE_NORMAL 8
#define AE_SMOOTH_CASE_STABLE 9
#define AE_SMOOTH_CASE_TOUCH_EXTREME_OVER 10
#define AE_SMOOTH_CASE_TOUCH_EXTREME_UNDER 11
#define AE_SMOOTH_CASE_TOUCH_NORMAL 12
#define AE_SMOOTH_CASE_ONE_STEP 13
#define AE_SMOOTH_CASE_AF_LOCK 14

#define AE_SMOOTH_PROB_EXTREME 1024  // an extreme probability that holds

// The motion of the camera in a frame, from the host's accelerometer and gyro vectors.
struct ae_gyro_state {
    int32_t acc_motion;   // |change of the accelerometer vector| summed over its axes
    int32_t angle_level;  // tilt of the camera: the z share of gravity in per cent, signed
    int32_t prev_acc[3];  // the accelerometer vector of the previous frame
};

// Transition counters of the temporal smoothing: frames of special smoothing still to run.
enum ae_smooth_counter { AE_SM_CNT_ONE_STEP, AE_SM_CNT_FACE_OUT, AE_SM_CNT_FACE_IN, AE_SM_CNT_LOCK_TO_UNLOCK,
                         AE_SM_CNT_UNLOCK_TO_LOCK, AE_SM_CNT_FD_IN, AE_SM_COUNTERS };

#define AE_SMOOTH_HISTORY 5  // applied deltas the smoothing remembers

// What the smoothing keeps between frames and leaves for the flow. A platform state holds one as
// a named member; its layout is part of the platform's debug image.
struct ae_smooth_work {
    int32_t ev_diff;        // the frame's EV difference between CWV and CWR
    int32_t raw;            // the wanted index change (the over cases clamp it)
    int32_t cycle_sum;      // applied deltas not yet seen in the statistics
    int32_t cc;             // raw - cycle_sum
    int32_t case_code;      // 1 face .. 14 AF lock (AE_SMOOTH_CASE_*)
    int32_t prev_case;
    int32_t hist[AE_SMOOTH_HISTORY];  // applied deltas, newest first
    int32_t small_range;    // 1 after the small-range and point-light cases
    int32_t prob_eo;        // extreme over and extreme under: 0 or 1024
    int32_t prob_eu;
    int32_t prob_over;      // over-exposure, over-exposed point light, point light: 0..100
    int32_t prob_opl;
    int32_t prob_pl;
    int32_t rto_cwv;        // non-linear ratios, per cent, at least 100
    int32_t rto_avg;
    int32_t one_step;       // one-step latch
    int32_t cnt[AE_SM_COUNTERS];
    int32_t af_step;        // index distance moved while AF locks AE
    int32_t prev_af_evd;
    int32_t face_still;     // o_f: the face-still test of the face case held
    int32_t prev_fd_lock;
    int32_t prev_fd_state;
    int32_t prev_fd_case;
    int32_t limitor_override;  // non-zero: the limitor whatever the host asks
    int32_t limitor;        // AE limitor (the override, else the requested value)
    int32_t limitor_req;
};

// ---------------------------------------------------------------------------------------------
// Tuning view: ae_smooth_Param of the tuning group, and the built-in tuning a sensor runs on when
// its tuning brings none (the v7 platforms' built-in tuning, the loop tuning of the tests and the
// demo; a tuning database builder stores the same record).
//
// Every case takes half of what is left to move per frame, with the exposure already commanded
// but not yet seen in the statistics taken out in full (compensation ramps of 100 %); there is no
// extra temporal smoothing. The over, over-exposed point-light and point-light probabilities stay
// off (their pixel shares are 0), the one-step latch, the AF-lock case and the gyro tables are off.
// A two-stop step thus leaves 2000 / 2^k thousandths of a stop after k frames (rounded up).

#define AE_SMOOTH_DEFAULT_RATIO 50  // per cent of the remaining step taken per frame, every case

constexpr void ae_smooth_constant_ramp(int32_t (&ramp)[4], int32_t value) {
    ramp[0] = 0;
    ramp[1] = 0;
    ramp[2] = value;
    ramp[3] = value;
}

constexpr void ae_smooth_default_tuning(ae_smooth_Param& t) {
    constexpr int32_t r = AE_SMOOTH_DEFAULT_RATIO;
    t.small_range_thd = 10;  // within the convergence threshold: the flow is stable before it applies
    t.fd_small_range_thd = 10;
    t.cycle_hold = 0;
    t.over_prc = 95;
    t.under_prc = 5;
    t.eo_ratio = 100;  // at a table bound the step only presses against it
    ae_smooth_constant_ramp(t.eo_cwv_ramp, 100);
    t.eu_ratio = 100;
    ae_smooth_constant_ramp(t.eu_cwv_ramp, 100);
    t.over_fix_ratio = r;
    t.over_raw_max = 3000;
    ae_smooth_constant_ramp(t.over_prob_ramp, 100);
    ae_smooth_constant_ramp(t.over_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.over_avg_ramp, 100);
    t.opl_ratio = r;
    t.opl_raw_max = 3000;
    ae_smooth_constant_ramp(t.opl_prob_ramp, 100);
    ae_smooth_constant_ramp(t.opl_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.opl_avg_ramp, 100);
    t.pl_ratio = r;
    t.pl_step_max = 500;
    ae_smooth_constant_ramp(t.pl_prob_ramp, 100);
    ae_smooth_constant_ramp(t.pl_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.pl_avg_ramp, 100);
    t.normal_fix_neg = r;
    t.normal_fix_pos = r;
    ae_smooth_constant_ramp(t.normal_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.normal_avg_ramp, 100);
    ae_smooth_constant_ramp(t.normal_raw_ramp, 100);
    t.normal_comp_thd = 100;
    t.fd_cycle_wt = 100;
    ae_smooth_constant_ramp(t.fd_ramp_neg, r);
    ae_smooth_constant_ramp(t.fd_ramp_pos, r);
    t.teo_ratio = 100;
    ae_smooth_constant_ramp(t.teo_cwv_ramp, 100);
    t.teu_ratio = 100;
    ae_smooth_constant_ramp(t.teu_cwv_ramp, 100);
    t.tn_fix_neg = r;
    t.tn_fix_pos = r;
    ae_smooth_constant_ramp(t.tn_cwv_ramp, 100);
    ae_smooth_constant_ramp(t.tn_avg_ramp, 100);
    ae_smooth_constant_ramp(t.tn_raw_ramp, 100);
    t.didx_thd = 100;
}

// ---------------------------------------------------------------------------------------------
// Arithmetic the cores and their adapters share

// The ramp x0, x1, y0, y1 at x, and an 8-entry table at x with its point count held to 0..8
// (tuning counts are outside input).
int32_t ae_smooth_ramp(const int32_t ramp[4], int32_t x);
int32_t ae_smooth_table(const int32_t axis[8], const int32_t values[8], int32_t count, int32_t x);

// v held to lo..hi.
inline int32_t ae_smooth_clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// +l when the sign value is positive, else -l (held to the int32 range).
inline int32_t ae_smooth_signed(int64_t sign, int32_t l) {
    const int64_t v = sign > 0 ? static_cast<int64_t>(l) : -static_cast<int64_t>(l);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// |v| in 64 bits (an int32 minimum has no int32 magnitude).
inline int64_t ae_smooth_abs(int64_t v) { return v < 0 ? -v : v; }

// a x b held to the int64 range (tuning ratios multiply freely).
int64_t ae_smooth_sat_mul(int64_t a, int64_t b);

// a + b held to the int32 range.
int32_t ae_smooth_ev_add(int32_t a, int64_t b);

// p per cent of n, compared as the unsigned values the statistics are (a negative tuning value
// wraps to a large threshold, as it always did).
uint32_t ae_smooth_pct_of(int32_t p, uint32_t n);

// x x 100 / (total + 1), 0 when that divisor wraps to 0.
int32_t ae_smooth_share_of(uint32_t x, uint32_t total);

// ---------------------------------------------------------------------------------------------
// The gyro input

struct ae_smooth_gyro_in {
    int32_t acc[3];    // accelerometer vector of the frame
    int32_t gyro[3];   // gyro vector of the frame
    const char* head;  // the calling platform's name for the log line
};

// The gyro rotation of the frame (the integer length of the gyro vector); the state takes the
// acceleration motion against the previous frame, the tilt and the new accelerometer vector.
int32_t ae_smooth_gyro(const ae_smooth_gyro_in& in, ae_gyro_state& st);

// ---------------------------------------------------------------------------------------------
// The frame's statistics: histogram tails, non-linear ratios, the five probabilities

// The frame's luminance histogram (bin = luminance / 4) and its pixel count; all zero without one.
struct ae_smooth_hist {
    uint32_t bins[AE_HIST_BINS] = {};
    uint32_t total = 0;
};

// The pixels in the bins above 1024 - 1024 p / 100 (above bin 0 for p over 100); none for p <= 0.
uint32_t ae_smooth_upper_tail(const ae_smooth_hist& h, int32_t p);

// The pixels in bins 0 .. 1024 p / 100 - 1 (at most 1022); none for p <= 0.
uint32_t ae_smooth_lower_head(const ae_smooth_hist& h, int32_t p);

struct ae_smooth_nonlinear_in {
    uint32_t cwv;
    uint32_t lin_cwv;  // the CWV computed without clipping
    uint32_t avg;
    uint32_t lin_avg;
};

// The non-linear ratios into the state: unclipped over clipped CWV and average, per cent; both 100
// when either clipped value is 0 (logged whatever the mask) or either ratio is below 100.
void ae_smooth_nonlinear(const ae_smooth_nonlinear_in& in, ae_smooth_work& w);

// What the probabilities read of the frame besides the state (the EV difference, the non-linear
// ratios).
struct ae_smooth_prob_in {
    const ae_smooth_hist* hist;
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

// The five probabilities of the frame into the state.
ae_smooth_prob_why ae_smooth_probabilities(const ae_smooth_prob_in& in, ae_smooth_work& w, const ae_smooth_Param& t);

// 1024 when the CWV is at or above the tuning's share of 4095 with the index at the exposure
// table's upper bound, else 0.
struct ae_smooth_extreme_over_in {
    uint32_t cwv;
    bool at_max;
};
int32_t ae_smooth_prob_extreme_over(const ae_smooth_extreme_over_in& in, const ae_smooth_Param& t);

// ---------------------------------------------------------------------------------------------
// The frame's start: cycle sum and one-step latch

struct ae_smooth_cycle_in {
    int32_t n;         // exposure updates issued but not yet in the statistics (0..3)
    const char* head;  // the calling step's name for the error line
};

// The cycle sum of the n newest applied deltas; another n logs the error under head and keeps the
// last sum.
void ae_smooth_cycle_sum(const ae_smooth_cycle_in& in, ae_smooth_work& w);

// converged: the platform's convergence test of the frame, which the platform runs (it may log)
// only when ae_smooth_one_step_asks says the latch may set.
struct ae_smooth_one_step_in {
    int32_t bv;
    int32_t angle;  // the gyro state's angle level
    bool faces;
    bool converged;
};

// Whether the one-step latch may set this frame, and so reads the convergence test: no faces, its
// switch on and a stable last frame.
bool ae_smooth_one_step_asks(bool faces, const ae_smooth_work& w, const ae_smooth_Param& t);

// The one-step latch: set after a stable frame on a small tilted move without faces, cleared by
// faces, by its switch and by a large move.
void ae_smooth_one_step_flag(const ae_smooth_one_step_in& in, ae_smooth_work& w, const ae_smooth_Param& t);

// ---------------------------------------------------------------------------------------------
// The cases: each returns the frame's step (before temporal smoothing and limits) and writes the
// case code and the small-range flag; some also change the cycle sum, the raw delta, the AF step
// sum or the face-still flag in the state.

// What the face case reads of the first face: its block window now (x low, x high, y low, y high)
// and its stability histories, and the face motion figures.
struct ae_smooth_face_view {
    int32_t box[4];
    const ae_hist_ring* gyro;     // the gyro check's ring
    const ae_hist_ring* motion;   // two rings: motion x, y
    const ae_hist_ring* size;     // four rings: block window x low, x high, y low, y high
    int32_t half_w, half_h;       // the face's half sizes
    int32_t change[4];            // size and centre changes x 1000 / w or h
};

// What a case reads of the frame besides the state and tuning.
struct ae_smooth_case_in {
    int32_t unit;            // the platform's index step: 1 (v7_0, v7_s), 8 eighths of a fine step (v6_s)
    int32_t bv;              // BV x1000
    int32_t gyro;            // gyro rotation of the frame
    int32_t af_evd;          // AF EV budget
    int32_t face_lock_mode;  // the face tuning's lock mode (1: lock mode)
    int32_t fd_state;        // face state byte
    int32_t fd_lock;         // face lock
    int32_t fdy;             // meter face luminance
    ae_smooth_face_view face;
    bool nonlinear;          // the over case's non-linear ratio ramps apply (false: logged as 100)
};

int32_t ae_smooth_touch_extreme_over(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_touch_extreme_under(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_touch_normal(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_af_lock(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_face_case(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_extreme_over(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_extreme_under(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_over(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_over_pointlight(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_pointlight(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);
int32_t ae_smooth_normal(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);

// The small-range case: one platform step toward the target.
int32_t ae_smooth_small_range(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);

// The normal path's choice of case: one step, small range (|raw| within unit x the threshold),
// the extreme and over cases by probability, point light, normal.
int32_t ae_smooth_normal_path(const ae_smooth_case_in& in, ae_smooth_work& w, const ae_smooth_Param& t);

// The HDR modes' step: a per-frame ratio ramped over |raw delta| with the pending cycle taken out
// in part, held to the largest step of its direction at the BV (a darkening step, raw below 1, to
// -limit). The adapter picks the touch, face or normal tuning.
struct ae_smooth_hdr_in {
    int32_t bv;        // BV x1000
    int32_t code;      // the case code the step is recorded as
    const char* head;  // the step's name for its log line
};
int32_t ae_smooth_hdr_step(const ae_smooth_hdr_in& in, ae_smooth_work& w, const ae_hdr_delta_Param& t);

// ---------------------------------------------------------------------------------------------
// After the case: temporal rules and limits

// The face state the temporal rules compare with the previous frame.
struct ae_smooth_face_now {
    int32_t num;
    int32_t state;
    int32_t fd_case;
    int32_t lock;
};

// The ruled temporal smoothing of a step with the newest applied delta (weight 0..10, held).
struct ae_smooth_ruled_in {
    int32_t step;
    int32_t weight;
};
int32_t ae_smooth_temp_ruled(const ae_smooth_ruled_in& in, const ae_smooth_work& w);

// The temporal rules: the first that holds smooths the step; a transition starts its counter.
struct ae_smooth_temporal_in {
    int32_t step;
    ae_smooth_face_now face;
};
int32_t ae_smooth_temporal(const ae_smooth_temporal_in& in, ae_smooth_work& w, const ae_smooth_Param& t);

// The step after the opposite-cycle hold (0 while the pending cycle points the other way and the
// step is small beside it) and the direction rule (0 when it points away from the target, that is
// when it has the sign of high - low against a higher high).
struct ae_smooth_direction_in {
    uint32_t high;  // v7_0, v7_s: CWV; v6_s, whose larger index is more exposure: CWR
    uint32_t low;   // the other
    int32_t step;
};
int32_t ae_smooth_hold_and_direction(const ae_smooth_direction_in& in, const ae_smooth_work& w,
                                     const ae_smooth_Param& t);

// The frame's applied delta into the state: the case becomes the previous case, the history
// shifts with the delta at its head, and the face state and AF budget are kept for the next frame.
struct ae_smooth_record_in {
    int32_t delta;
    ae_smooth_face_now face;
    int32_t af_evd;
};
void ae_smooth_record(const ae_smooth_record_in& in, ae_smooth_work& w);
