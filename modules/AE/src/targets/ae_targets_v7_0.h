// The metering targets' operations that only the targets call: the steps of the scene
// probabilities, the de-flicker target and the histogram-stretch target. The platform calls the
// seam (ae_target_seam.h).
#pragma once

#include <stdint.h>

#include "ae_scene_hist_v7_0.h"
#include "ae_target_state_v7_0.h"

struct ae_algo_data;
struct ae_meter_Param;
namespace config {
struct ae_group_Param;
}

// A weight or probability (x1024) from tuning, held to +-16,384x: a blend of two 32-bit values by
// it then stays within 64 bits.
inline int32_t ae_weight_held(int32_t w) { return w < -(1 << 24) ? -(1 << 24) : w > (1 << 24) ? (1 << 24) : w; }

// Log categories of the scene, target and flicker lines, of the touch lines and of the face lines.
#define AE_LOG_TARGET 0x20u
#define AE_LOG_TOUCH 0x40u
#define AE_LOG_FACE 0x80u

// Steps of cal_target_probs, in the order it calls them.
// Colour detection over the binned statistics (both platforms' meters): the saturation
// histograms and the saturations of their brightest share.
void cal_color_probs(ae_algo_data* instance);
void cal_hdr_detect_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist);
// HDR detection on a histogram at a BV, for any platform's state: the dark and bright means (held
// to 1..4095 with a line when clamp_means and either is beyond the 16-bit range), their EV
// difference and the highlight share.
void hdr_detect_measure(const ae_algo_data* instance, const config::ae_group_Param& tuning, int32_t bv,
                        ae_hist_ref hist, bool clamp_means, ae_v7_0_hdr_detect* out);
void cal_dr(ae_algo_data* instance, ae_hist_ref y_role, ae_hist_ref rgb_role, ae_hist_ref se_y);
void cal_ns_prob_v7_0(ae_algo_data* instance, ae_hist_ref hist);
// The dynamic range for any platform's target block: dark and mid tones of `tones`, the bright
// tone of `bright`, the short-exposure bright tone when se_y is given, the tuning's dark-tone clip
// when dark_clip.
void dr_measure(const ae_algo_data* instance, const ae_meter_Param& m, ae_target_info_v7_0* info, ae_hist_ref tones,
                ae_hist_ref bright, const ae_hist_ref* se_y, bool dark_clip);
// Night scene and flatness for any platform's target block at a BV: the dark, bright and flat
// measures on `hist`, the CDF level on `cdf_hist`; cdf_bv turns that level into the platform's BV.
typedef int32_t (*ae_cdf_bv_fn)(ae_algo_data* instance, int32_t level);
void ns_measure(ae_algo_data* instance, const ae_meter_Param& m, ae_target_info_v7_0* info, ae_hist_ref hist,
                ae_hist_ref cdf_hist, int32_t bv, ae_cdf_bv_fn cdf_bv);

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

// The face CWR for face threshold thd at face luminance y: (CWV x thd + (y when thd is below the
// metered face luminance)) / y, truncating; 0 when y is 0. The platform twins pass their own CWV
// and metered face luminance; a policy without a line buffer (v6_s) writes no line.
struct ae_platform_policy;
int32_t ae_fd_cwr(const ae_platform_policy& p, uint32_t cwv, int32_t thd, int32_t y, int32_t meter_fdy);
int32_t get_fd_cwr_v7_0(ae_algo_data* instance, int32_t thd, int32_t y);
int32_t get_fd_cwr_v7_s(ae_algo_data* instance, int32_t thd, int32_t y);

// The face target from the face luminance y of the frame (0: no face) and the normal target:
// writes it to *face_target and returns 1. Moves the face counters, the robust and unstable flags,
// the face state and the case number, and leaves the lock and the face target luminance for the
// convergence (face_track.target, nb.target.face). The v7_s member takes the face probability
// that get_face_weighting_v7_s left instead of computing one.
int32_t check_face_target_v7_0(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target);
int32_t check_face_target_v7_s(ae_algo_data* instance, int32_t y, int32_t normal, int32_t* face_target);
int32_t ae_check_face_target(ae_algo_data* instance, const ae_platform_policy& p, int32_t y, int32_t normal,
                             int32_t* face_target);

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
