// What platform v6_s calls of the metering targets: the scene probabilities with their region
// statistics, the LTM over-exposure ratio, the frame's target with its video and EV-compensation
// steps. They work on the v6_s state in place (ae_state_v6_s.h: algo.target).
#pragma once

#include <stdint.h>

#include "ae_v6_s_records.h"
#include "targets_frame.h"

struct ae_algo_data;

// Region statistics of the frame: the dark reference, the eight region means and their
// differences, ABL_DIFF and its probability, the centre-to-outer contrast, the flatness pair and
// the ABL weight of the tuning.
void get_scene_sts_v6_s(ae_algo_data* instance);

// The scene values of the frame: the region statistics above, then HDR detection on the scene
// histogram and the VHDR highlight share.
void cal_target_probs_v6_s(ae_algo_data* instance);

// The LTM over-exposure ratio (1/100,000) of the LTM statistic: 1 when it has fewer than 2 bins,
// no block or no pixel.
void calculate_ltm_oe(ae_algo_data* instance, const ae_ltm_stat_v6_s* ltm);

// The host's EV compensation applied to the AE exposure CWR and the face CWR (while the
// statistic restore is off).
void get_ev_comp_cwr_v6_s(ae_algo_data* instance);

// The frame's target: the AE exposure CWR (algo.target.exp_cwr) from the CWV, the scene values of
// cal_target_probs_v6_s, ABL, the main luminance, the histogram stretch, the night scene,
// de-flicker, the customer ratio, video smoothing and EV compensation.
void get_ae_target_v6_s(ae_algo_data* instance);

// Video smoothing of the AE exposure CWR (video mode only).
void get_video_cwr_v6_s(ae_algo_data* instance);

// One VSYNC touch record: its windows on the block grid of the raw statistics (the largest grid
// before any statistics came), into algo.touch; meter.in.touch_active follows the touch valid flag.
void set_touch_area_v6_s(ae_algo_data* instance, const ae_touch_info_v6_s* touch);

// The touch luminance of the stored touch windows (algo.touch, also meter.in.touch_y), measured
// whether or not touch metering holds. Returns 1.
int32_t cal_touch_y_v6_s(ae_algo_data* instance);

// The sorted block statistics' bright tone and over-exposed luminance: the rounded mean of the 22
// brightest of the 225 blocks, and of the n blocks after the brightest e (e = skip % of 225, n =
// pct % of 225 within the rest; 0 when the selection is empty). A block above 4,094 reads as its
// extended value unless the tuning's no-replacement switch is set.
struct ae_v6_s_sorted_oe {
    int32_t bt_y;        // the 22 brightest, with the replacement rule
    int32_t bt_y_ext;    // ... every clipped block replaced
    uint64_t bt_sum;
    int32_t oe_y;        // the selection, with the replacement rule
    int32_t oe_y_plain;  // ... without replacement
    int32_t skip_cnt, cnt;
};
void v6_s_sorted_oe(const ae_algo_data* instance, int32_t skip, int32_t pct, ae_v6_s_sorted_oe* out);

// The face link threshold (12-bit) of a face at luminance y, with its figures and the face's size
// factor (algo.target.fd_link).
int32_t fd_link_targ_v6_s(ae_algo_data* instance, int32_t y);

// Touch metering of the frame: 1 while it holds (the touch luminance within the band around the
// stable one), 0 after a reset; the touch CWR from the normal target, with the touch probability
// entries of the target's record.
int32_t check_touch_reset_v6_s(ae_algo_data* instance);
int32_t check_touch_target_v6_s(ae_algo_data* instance, int32_t normal, int32_t* touch_cwr);

// The night-scene probability that blends the face tables' night blocks in (0 with the night
// switch off).
int32_t v6_s_night_prob(const ae_algo_data* instance);

// The face CWR for face threshold thd at face luminance y over the v6_s statistics' CWV (no line).
int32_t get_fd_cwr_v6_s(ae_algo_data* instance, int32_t thd, int32_t y);

// The face target from the face luminance y of the frame (0: no face) and the normal target, as
// the v7_0 face target with the v6_s face state, the sorted block statistics for the
// face-balanced threshold, the HDR-mode-6 threshold by BV, the side-face hold and the flash
// return. Writes the target and returns 1.
int32_t check_face_target_v6_s(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target);

// The touch CWR while touch metering holds, else the face target, in place of the CWR.
int32_t cal_face_touch_target_v6_s(ae_algo_data* instance, int32_t cwr, int32_t fdy);

// The face link CWR of the frame (algo.target.face.face_cwr): the link threshold's CWR blended with
// the normal target by the face's size factor, cut at the face high bound and smoothed.
int32_t handle_fd_cwr_v6_s(ae_algo_data* instance, int32_t exp_cwr, int32_t normal, int32_t fdy);

// The exposure CWR (algo.target.face.exp_cwr) linked to the face CWR while the face is locked.
int32_t get_contrast_link_cwr_v6_s(ae_algo_data* instance);

// The face CWR smoothing's inputs as the v6_s state gives them.
ae_fdcwr_smooth_in fdcwr_smooth_inputs_v6_s(ae_algo_data* instance);
