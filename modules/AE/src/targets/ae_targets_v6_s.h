// What platform v6_s calls of the metering targets: the scene probabilities with their region
// statistics, the LTM over-exposure ratio, the frame's target with its video and EV-compensation
// steps. They work on the v6_s state in place (ae_state_v6_s.h: algo.target).
#pragma once

#include <stdint.h>

#include "ae_v6_s_records.h"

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
