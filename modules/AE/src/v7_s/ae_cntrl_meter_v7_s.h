// What platform v7_s calls of the metering targets: the control-point meter with its target
// preprocess, the customer AE values of the pipe information, and the LTM anchors and curve that
// the tone curve builds on. All work on a v7_s instance (the v7_0 state) in place; the results
// stay in nb.v7_s (ae_cntrl_state_v7_s.h).
#pragma once

#include <stdint.h>

struct ae_algo_data;

// The LTM histogram of the frame, the missing-tuning flag and the EV-compensation gain; the face
// frame counter (reloaded while a face is present, counting down after).
void get_ae_target_preprocess(ae_algo_data* instance);

// Anchors, thresholds, gains and targets of the frame, and the exposure's target (the AE exposure
// CWR) with the shares the tone curve and LTM carry.
void cal_cntrl_meter_v7_s(ae_algo_data* instance);

// The customer AE values for the pipe information: mid tone, top of the tone range and the LTM
// anchors, with a zero working LTM curve. Nothing without statistics histograms.
void cal_cust_ae_info(ae_algo_data* instance);

// The HDR-detection measures of the frame on a histogram (cal_hdr_detect_prob_v7_0's).
void cal_hdr_detect_prob_v7_s(ae_algo_data* instance, const uint32_t* hist, uint32_t count);

// The touch target from the control CWR: returns the touch CWR, sets the touch flag of the target
// flags and the touch EV offset.
int32_t cal_touch_target_v7_s(ae_algo_data* instance, int32_t cwr);

// The built-in threshold tables of a tuning without control-point anchors, over
// ae_cp_builtin_bv (BV x1000); gains x1024.
#define AE_CP_BUILTIN_POINTS 8
extern const int32_t ae_cp_builtin_bv[AE_CP_BUILTIN_POINTS];
extern const int32_t ae_cp_builtin_bt_thd[AE_CP_BUILTIN_POINTS];
extern const int32_t ae_cp_builtin_mt_thd[AE_CP_BUILTIN_POINTS];
extern const int32_t ae_cp_builtin_ft_thd[AE_CP_BUILTIN_POINTS];
extern const int32_t ae_cp_builtin_dt_thd[AE_CP_BUILTIN_POINTS];
extern const int32_t ae_cp_builtin_max_tone_gain[AE_CP_BUILTIN_POINTS];
extern const int32_t ae_cp_builtin_max_dark_gain[AE_CP_BUILTIN_POINTS];
extern const int32_t ae_cp_builtin_max_dgain[AE_CP_BUILTIN_POINTS];

// The mean bin (0..1023) of a histogram's darkest (from_bright bit 0 clear) or brightest pixels,
// weighted toward the tail: the four sub-percentiles (per mille of the pixels, ascending) give four
// tail means a0..a3, and the result is their spacing-weighted mean (a3 when they coincide).
int32_t get_glb_anchor_axis(const uint32_t* hist, const int32_t* sub_perc, int32_t from_bright);

// The LTM anchors G1 (dark, blended over frames, the face's luminance while a face is present) and
// G2 (bright) for the tone gain (x1024) and exposure ratio (x1000); use_bld 1 takes the
// face-blended mid tone for a face, 0 the face luminance itself.
void get_unit_LTMC_anchor_v7_s(int32_t gain, ae_algo_data* instance, int32_t ratio, int32_t use_bld);

// The LTM curve (17 points on the tone axis) from the anchors and the top input le_max: a linear
// toe up to G1, then a cubic Bezier shoulder. x_samples and y_samples take its 31 Bezier samples.
void get_unit_gama_LTMC_V0_v7_s(int32_t le_max, ae_algo_data* instance, int32_t* ltm, int32_t* x_samples,
                                int32_t* y_samples);

// The top LTM input on the tone range (gain mode 1: what the LTM gain leaves of 4095).
int32_t get_le_max(ae_algo_data* instance);

