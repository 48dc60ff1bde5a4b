// The metering targets of platform v7_0 (and of v7_s, which runs on the v7_0 state): the adapters
// that feed the target cores (targets_frame.h) a v7_0 frame. First what the flow calls: scene
// probabilities, the frame's target, flicker detection, touch and face input, face and touch
// luminance, face tone data; all work on the instance in place and leave their results in it
// (ae_state_v7_0.h, ae_neighbour_state_v7_0.h). Then the steps they call of one another.
#pragma once

#include <stdint.h>

#include "ae_frame_items.h"
#include "targets_frame.h"

struct ae_algo_data;
struct ae_meter_Param;
struct ae_face_Param;
namespace config {
struct ae_group_Param;
}

// Scene probabilities of the frame (histogram stretch, night scene, flat and colour).
void cal_target_probs(ae_algo_data* instance);

// The frame's target luminance (CWR) from the CWV, the probabilities, face and touch.
void get_ae_target_v7_0(ae_algo_data* instance);

// Flicker state from the ambient-light sensor.
void als_flk_detect_ctrl_v7_0(ae_algo_data* instance);

// Flicker state from the image flicker detector: the two scores and whether it is active.
void img_flk_detect_ctrl_v7_0(ae_algo_data* instance, uint32_t score_a, uint32_t score_b, uint32_t active);

// One frame's touch request (the caller's copy: in domain 3 its windows are converted in place).
void set_touch_area_v7_0(ae_algo_data* instance, ae_touch_info* touch, int32_t domain);

// One frame's detected faces (the caller's copy: converted and smoothed boxes are written back);
// domain 3 converts the boxes from TG pixels first. Returns 1.
int32_t set_fd_area_v7_0(ae_algo_data* instance, ae_fd_info* faces, int32_t domain);

// The frame's face luminance from the face state and the statistics.
void cal_fd_y_v7_0(ae_algo_data* instance);

// Face skin value and levels for the tone path. Returns 1.
int32_t cal_face_tnc_data(ae_algo_data* instance);

// The weighted touch-region luminance while touch metering is active. Returns 1.
int32_t cal_touch_y_v7_0(ae_algo_data* instance);

// Fills the histogram roles from the frame's statistics; without statistics everything is 0.
void load_scene_hists(const ae_algo_data* instance, ae_scene_hists* h);
// The Y role alone (h->y_role() of load_scene_hists), its bins copied into bins (AE_HIST_BINS).
ae_hist_ref load_scene_y_role(const ae_algo_data* instance, uint32_t* bins);

// Steps of cal_target_probs, in the order it calls them.
// Colour detection over the binned statistics (both platforms' meters): the saturation
// histograms and the saturations of their brightest share.
void cal_color_probs(ae_algo_data* instance);
void cal_hdr_detect_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist);
void cal_dr(ae_algo_data* instance, ae_hist_ref y_role, ae_hist_ref rgb_role, ae_hist_ref se_y);
void cal_ns_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist);

// The CWR raised so that the exposure stays on the flicker-safe side while a flicker detector
// holds (12-bit in, at most 65,536 out). flicker_ev and cur_ev are EV indexes x1000 of the
// exposure table (larger is less exposure): the flicker-safe limit and the current exposure.
int32_t deflk_raise_tgt(ae_algo_data* instance, int32_t flicker_ev, int32_t cur_ev, int32_t cwv, int32_t cwr,
                        ae_deflk_info* info);

// A v7_0 frame as the shared target steps see it (ae_target_steps.h).
struct ae_target_frame;
ae_target_frame target_frame_v7_0(ae_algo_data* instance);

// The histogram-stretch target of the frame and its weight (x1024 of the weight scale).
void check_histogram_stretch(ae_algo_data* instance, int32_t* hs_target, int32_t* hs_weight);
void get_hs_target(ae_algo_data* instance, int32_t* hs_target, const ae_scene_hists* hists);

// Touch metering: 1 while it holds, 0 after a reset (the scene left the band around the stable
// touch luminance); the touch CWR from the normal target.
int32_t check_touch_reset_v7_0(ae_algo_data* instance);
int32_t check_touch_target_v7_0(ae_algo_data* instance, int32_t normal, int32_t* touch_cwr);

// Face CWR smoothing of the frame's face link CWR (face_track.cwr_smooth.link_cwr, set by the
// scene target): store into the trimmed-mean ring and read its mean; store into the FIR ring (or
// clear it on reset) and read its mean; the IIR form, which no flow calls.
void check_fdcwr_smooth_v7_0(ae_algo_data* instance, int32_t frames);
int32_t get_fdcwr_smooth_v7_0(ae_algo_data* instance);
void check_fdcwr_smooth_fir_v7_0(ae_algo_data* instance, int32_t frames, int32_t reset);
int32_t hist_fdcwr_smooth_fir(ae_algo_data* instance);
int32_t get_fdcwr_smooth_iir_v7_0(ae_algo_data* instance);
// The smoothing's inputs as the v7_0 state gives them.
ae_fdcwr_smooth_in fdcwr_smooth_inputs_v7_0(ae_algo_data* instance);

// The face CWR (ae_fd_cwr) of the platform's CWV and metered face luminance.
int32_t get_fd_cwr_v7_0(ae_algo_data* instance, int32_t thd, int32_t y);
int32_t get_fd_cwr_v7_s(ae_algo_data* instance, int32_t thd, int32_t y);

// The face target from the face luminance y of the frame (0: no face) and the normal target:
// writes it to *face_target and returns 1. Moves the face counters, the robust and unstable flags,
// the face state and the case number, and leaves the lock and the face target luminance for the
// convergence (face_track.target, nb.target.face). The v7_s member takes the face probability
// that get_face_weighting_v7_s left instead of computing one.
int32_t check_face_target_v7_0(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target);
int32_t check_face_target_v7_s(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target);

// The face probability of the first face by its size and its distance from the metering window's
// centre (x1024); kept with its figures in face_track.target.
int32_t get_face_prob(ae_algo_data* instance);

// The face link threshold (12-bit) of a face at luminance y, from its own threshold tables.
int32_t fd_link_targ_v7_0(ae_algo_data* instance, int32_t y);

// The v7_s face weighting: the face probability, and the BV, size and location probabilities
// with their product face_total_prob (face_track.weighting).
void get_face_weighting_v7_s(ae_algo_data* instance);

// Steps of the frame's target after the scene target. cal_face_touch_target_v7_0: the touch CWR
// while touch metering holds, else the face target, in place of the CWR (flag 0x10 and the
// touch/face EV offset when one applied). handle_fd_cwr: the face link CWR of the frame (the link
// threshold's CWR blended with the normal target by the face link probability, cut at the face
// high bound, smoothed), from the exposure CWR (for its line), the normal target and the face
// luminance. get_video_cwr_v7_0: the video smoothing of the exposure CWR. get_link_max_gain_v7_0:
// the contrast link's MaxGain by BV. get_contrast_link_cwr: the exposure CWR linked to the face CWR.
int32_t cal_face_touch_target_v7_0(ae_algo_data* instance, int32_t cwr, int32_t fdy);
int32_t handle_fd_cwr(ae_algo_data* instance, int32_t exp_cwr, int32_t normal, int32_t fdy);
int32_t get_video_cwr_v7_0(ae_algo_data* instance);
int32_t get_link_max_gain_v7_0(ae_algo_data* instance);
int32_t get_contrast_link_cwr(ae_algo_data* instance);

