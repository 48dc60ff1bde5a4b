// The metering targets' cores: what the frame's target is built of, for any platform. A platform
// adapter gathers a frame's histograms and state into the records below (ae_scene_hists,
// ae_target_frame in ae_target_steps.h, the *_io records), calls a core with the target state it
// keeps as members (ae_target_state.h) and the tuning group, and keeps what the core returns.
// No core here knows a platform or calls back into one: what a step needs of the platform comes
// in its record (a value, or the statistics' data the platform holds), and where the platform's
// part depends on what the step computed first (the night scene's CDF BV, the face probability,
// the contrast link) the step runs in two calls and the platform does its part between them.
//
// Units: luminances 12-bit unless said, CWRs up to 16 bits, BV x1000, weights and probabilities
// x1024, EV indexes x1000.
#pragma once

#include <stdint.h>

#include "ae_block_plane.h"
#include "ae_fdcwr_smooth.h"
#include "ae_stat_layout.h"
#include "ae_target_state.h"

struct ae_meter_Param;
struct ae_face_Param;
struct ae_platform_policy;
namespace config {
struct ae_group_Param;
}

// ---------------------------------------------------------------------------------------------
// The frame's histograms
//
// Roles: the Y role is the window luminance histogram of the long exposure (restored under
// EV-compensation restore), the RGB role its colour-mix histogram; with the tuning's ROI-map
// switch on, the ROI-map statistics supply both roles. The platform copies the histograms out of
// the host's buffer (which is not aligned for the library) once per frame, and says whether
// EV-compensation restore is in force (ae_scene_hists.restore).

struct ae_hist_ref {
    const uint32_t* bins;  // AE_HIST_BINS bins
    uint32_t count;        // pixel total; a zero count makes every measure 0
    const ae_platform_policy* policy = nullptr;  // the platform measuring it; none is v7_0
    uint32_t bin_count = AE_HIST_BINS;
};

struct ae_scene_hists {
    uint32_t y[AE_HIST_BINS];
    uint32_t rgb[AE_HIST_BINS];
    uint32_t se_y[AE_HIST_BINS];
    uint32_t y_cnt, rgb_cnt, se_cnt;
    uint32_t top_r, top_g, top_b;  // top-bin counts of the R, G and B histograms
    int32_t restore;               // EV-compensation restore in force
    int32_t roi;                   // the ROI-map histograms are in the roles
    const ae_platform_policy* policy;  // the platform measuring them; none (null) is v7_0
    ae_hist_ref y_role() const { return {y, y_cnt, policy}; }
    ae_hist_ref rgb_role() const { return {rgb, rgb_cnt, policy}; }
    ae_hist_ref se_role() const { return {se_y, se_cnt, policy}; }
};

// Means are 12-bit luminances, shares in per mille of the count.
int32_t hist_dark_mean(ae_hist_ref h, int32_t per_mille);    // the darkest p of the pixels
int32_t hist_bright_mean(ae_hist_ref h, int32_t per_mille);  // the brightest p
int32_t hist_mid_mean(ae_hist_ref h, int32_t lo, int32_t hi);  // between two percentiles
int32_t hist_level(ae_hist_ref h, int32_t per_mille);        // where the darkest p is reached
int32_t hist_bin_share(ae_hist_ref h, int32_t first_bin, int32_t last_bin);

// Colour detection on a binned grid of at most 16 x 16 blocks (row stride 16): the saturation of
// each block weighted by its brightness in BV (its largest channel against the CWV at the frame's
// BV) into the four histograms, and the saturation of their brightest share. The marks kept with
// the histograms say which bins the last frame counted; only those are cleared.
struct ae_color_blocks {
    const uint32_t* r;
    const uint32_t* g;
    const uint32_t* b;
    int32_t cols, rows;  // held to 0..16
    int32_t bv;          // x1000
    uint32_t cwv;
};
void color_measure(const ae_meter_Param& m, const ae_color_blocks& in, ae_color_state* c, ae_color_marks* marks);

// ---------------------------------------------------------------------------------------------
// Target steps

// A weight or probability (x1024) from tuning, held to +-16,384x: a blend of two 32-bit values by
// it then stays within 64 bits.
inline int32_t ae_weight_held(int32_t w) { return w < -(1 << 24) ? -(1 << 24) : w > (1 << 24) ? (1 << 24) : w; }

// Log categories of the scene, target and flicker lines, of the touch lines and of the face lines.
#define AE_LOG_TARGET 0x20u
#define AE_LOG_TOUCH 0x40u
#define AE_LOG_FACE 0x80u

// HDR detection on a histogram at a BV, for any platform's state: the dark and bright means (held
// to 1..4095 with a line when clamp_means and either is beyond the 16-bit range), their EV
// difference and the highlight share.
void hdr_detect_measure(const config::ae_group_Param& tuning, int32_t bv, ae_hist_ref hist, bool clamp_means,
                        ae_hdr_detect_info* out);

// The dynamic range for any platform's target block: dark and mid tones of `tones`, the bright
// tone of `bright`, the short-exposure bright tone when se_y is given, the tuning's dark-tone clip
// when dark_clip.
void dr_measure(const ae_meter_Param& m, ae_target_info* info, ae_hist_ref tones,
                ae_hist_ref bright, const ae_hist_ref* se_y, bool dark_clip);

// Night scene and flatness for any platform's target block at a BV, in two calls around the
// platform's BV of a luminance level: ns_measure takes the dark, bright and flat measures on
// `hist` and the night probability by BV; true when the CDF stage runs, with its level (on
// `cdf_hist`) in info->cdf_y. The platform then turns that level into its BV and hands it to
// ns_cdf_weight, which weighs the night probability by it.
bool ns_measure(const ae_meter_Param& m, ae_target_info* info, ae_hist_ref hist, ae_hist_ref cdf_hist, int32_t bv);
void ns_cdf_weight(const ae_meter_Param& m, ae_target_info* info, int32_t cdf_bv);

// The touch luminance of the stored windows for any platform's touch record, on the block
// luminance plane y and its grid (cols x rows); head names the caller in its lines. A window off
// the grid or off the plane is reported and left out.
struct ae_touch_state;
void touch_y_measure(ae_touch_state* touch, const char* head, const ae_block_plane& y);

// The touch windows of one record for any platform's touch state, mapped on a cols x rows block
// grid. tg, when given, converts the record's windows from TG pixels first (in place); stable_y
// (and stable_word when given) are cleared when touch metering starts anew; head names the caller
// in its lines.
struct ae_touch_info;
struct ae_size_pair;
struct ae_touch_area_io {
    ae_touch_state* touch;
    const char* head;
    const ae_size_pair* tg;
    uint32_t cols;
    uint32_t rows;
    int32_t* stable_y;
    int32_t* stable_word;
};
void touch_area_set(const config::ae_group_Param& t, const ae_touch_area_io& io, ae_touch_info* touch);

// Touch metering against the stable touch luminance: 1 while the touch luminance stays in the
// band around it (the face band with faces or EV compensation), 0 after a reset. The touch CWR
// from the normal target, with its probability entries. head names the caller in the lines and
// the probability prints.
int32_t touch_reset(const config::ae_group_Param& t, ae_touch_state* touch, const char* head, int32_t stable,
                    int32_t ev_comp, int32_t faces);
int32_t touch_target(const config::ae_group_Param& t, const ae_touch_state& touch, ae_target_prob_info* record,
                     const char* head, int32_t base, int32_t bv, uint32_t cwv, int32_t normal, int32_t* touch_cwr);

// The face CWR for face threshold thd at face luminance y: (CWV x thd + (y when thd is below the
// metered face luminance)) / y, truncating; 0 when y is 0. The platform twins pass their own CWV
// and metered face luminance; a policy without a line buffer (v6_s) writes no line.
int32_t ae_fd_cwr(const ae_platform_policy& p, uint32_t cwv, int32_t thd, int32_t y, int32_t meter_fdy);

// What the face target reads and moves of a platform's state. The v6_s policy adds its own
// steps: the HDR-mode-6 threshold table at the HDR BV, the side-face hold (side) and the flash
// return (strobe).
struct ae_face_target_io {
    const config::ae_group_Param* g;
    int32_t bv;             // x1000
    uint32_t cwv;
    int32_t hdr_bv;         // x1000, and the CWV, of HDR mode 6 (v6_s)
    uint32_t hdr_cwv;
    int32_t night_p;        // night probability blending the night tables in (0: off)
    int32_t base;           // base target
    int32_t meter_fdy;      // the metered face luminance
    int32_t target_mode;    // HDR mode
    int32_t ae_state;       // AE state of the flow (3: AF then AE)
    int32_t ev_idx;         // for the frame's line
    int32_t sensor_id;      // for the frame's line
    int32_t rsv_fdy;        // the last robust face luminance, for the frame's line (v6_s)
    int32_t side, strobe;   // v6_s: side-face word, flash flag
    int32_t *found, *fail, *trust;
    int32_t* rbt;           // robust frame count (read unsigned)
    int32_t *rob, *ot, *fd_state, *fd_case;
    int32_t *face_stable, *final_stable;  // the flow's two face flags (cleared without a face)
    uint32_t* fir_counter;  // the target's face smoothing frame counter (cleared without a face)
    int32_t* lock;
    int32_t* target_y;      // the face threshold for the convergence (may be null)
    ae_face_target_state* ft;
    ae_target_prob_info* prob;
    const int32_t* entry0;  // the first face's state entry
    // The face-balanced threshold of the face at the frame's luminance, which the platform measures
    // beforehand when ae_face_target_wants_balanced says the target reads it.
    int32_t balanced;
    // The platform measures the face probability between the two calls (false: the probability a
    // face weighting left stands).
    bool face_prob;
};
bool ae_face_target_wants_balanced(const ae_platform_policy& p, const ae_face_target_io& io, int32_t y);

// The face target of a face at luminance y (0 or less: none) in two calls around the platform's
// face probability: ae_face_target_begin forms the threshold, the face CWR and its bounds; when
// its run wants_prob the platform then measures the face probability (which moves the target
// state's probability) and hands it to ae_face_target_end, which blends it in, runs the state
// machine and writes the results (1).
struct ae_face_target_run {
    int32_t y, thd, hdr_thd, face_cwr, lower, upper, target;
    int32_t in_range, at_upper, at_lower;  // the probability entries by where the face CWR fell
    bool wants_prob;
};
ae_face_target_run ae_face_target_begin(const ae_platform_policy& p, const ae_face_target_io& io, int32_t y);
int32_t ae_face_target_end(const ae_platform_policy& p, const ae_face_target_io& io, const ae_face_target_run& run,
                           int32_t face_prob, int32_t normal, int32_t* face_target);

// The face threshold tables of the face and face link targets, for every platform's member: the
// OE, face and minimum thresholds of a block at (BV, DR) and its OE skip and OE percentages at the
// BV, night-blended by p (0: day only); the threshold corrected by the OE luminance, held between
// the minimum and the face threshold (*corr: the corrected value); a 16- and an 8-point table; the DR of a
// luminance over the face luminance (both held to 160..65535).
struct ae_face_thd_Param;
struct ae_face_lut16_Param;
struct ae_face_lut8_Param;
struct ae_face_thd3 {
    int32_t oe, face, min;
};
ae_face_thd3 face_block_thresholds(const ae_face_thd_Param& day, const ae_face_thd_Param& night, int32_t bv,
                                   int32_t dr, int32_t p);
void face_block_oe_pct(const ae_face_thd_Param& day, const ae_face_thd_Param& night, int32_t bv, int32_t p,
                       int32_t* skip, int32_t* pct);
int32_t face_oe_corrected(const ae_face_thd3& v, int32_t oe_y, int32_t* corr);
int32_t face_lut16(const ae_face_lut16_Param& l, int32_t x);
int32_t face_lut8(const ae_face_lut8_Param& l, int32_t x);
int32_t face_dr(const int32_t* log2_table, int32_t l, int32_t y);
// The face-balanced threshold from the face target's OE luminance (ft->oe_y) at (BV, DR): the
// block thresholds, the OE correction and the face DR ratio at fd_dr, kept in ft.
int32_t face_fbt_threshold(const ae_face_Param& t, int32_t bv, int32_t p, int32_t dr, int32_t fd_dr,
                           ae_face_target_state* ft);
// The face link block's thresholds at (BV, the link's DR), night-blended by p, kept in the link's
// figures.
ae_face_thd3 face_link_thresholds(const ae_face_Param& t, int32_t bv, int32_t p, ae_face_link_state* lk);

// The face probability of the first face by its size and its distance from the metering window's
// centre (x1024), kept with its figures in ft: from the metering window (x low, x high, y low,
// y high), the first face's entry and area.
struct ae_face_prob_in {
    const ae_face_Param* t;
    int32_t bv;  // x1000
    const int32_t* win;
    const int32_t* entry0;
    uint64_t area0;
    int32_t meter_fdy;  // for the v6_s line
};
int32_t face_prob_measure(const ae_platform_policy& p, const ae_face_prob_in& in, ae_face_target_state* ft);

// Touch and face metering in place of the CWR (flag 0x10 and the touch/face EV offset when one
// applied). The platform decides beforehand which one the frame runs (touch while touch metering
// holds, else the face) and computes that target; head names the caller in its lines (face_line:
// the face branch logs its target too).
struct ae_face_touch_io {
    const char* head;
    bool face_line;
    bool touch;          // touch metering holds (touch on and not reset): touch_cwr, else the face
    int32_t touch_cwr;   // the touch target
    int32_t face_valid;  // the face target's answer (non-zero: a face target was given)
    int32_t face_cwr;    // the face target
    int32_t* flags;   // the target block's flags word
    int32_t* ev_ofs;  // the touch/face EV offset
};
int32_t ae_face_touch_target(const ae_face_touch_io& io, int32_t cwr);

// The face link CWR after its blend: cut at the face high bound (probability entries 28 and 29),
// the FLT entries cleared without a face, the record scaled by the face link probability (entry
// 27, which the caller sets), then stored into the smoothing ring and smoothed.
struct ae_face_link_tail {
    const ae_face_Param* t;
    const ae_platform_policy* pol;
    ae_frame_target_state* fr;
    ae_target_prob_info* prob;
    int32_t base;
    bool no_face;
    ae_fdcwr_smooth_state* sm;
    ae_fdcwr_smooth_in in;
};
int32_t face_link_finish(const ae_face_link_tail& io, int32_t face, int32_t exp_cwr);

// The contrast link's MaxGain by BV (x10), and the link of the exposure CWR (fr->exp_cwr) to the
// face CWR. The v6_s policy links whenever the face state is locked, holds no stability condition
// and no de-flicker bound.
int32_t link_max_gain(const config::ae_group_Param& g, int32_t bv_x10);
struct ae_contrast_link_io {
    const config::ae_group_Param* g;
    ae_frame_target_state* fr;
    const int32_t* log2_table;
    int32_t fd_state, touch, face_stable;
    int32_t bv_x10, bv;
    int32_t fd_dr, meter_fdy, base;
    uint32_t cwv;
    int32_t link_gain;  // the de-flicker gain (1024: none)
    // The de-flicker bound (v7_0).
    int32_t als_flk_state, ev_comp, fd_deflk_cwr, deflk_hbnd_cwr;
};
int32_t target_contrast_link(const ae_platform_policy& p, const ae_contrast_link_io& io);

// The face lock between frames: the exposure and face CWRs held at the previous frame's while the
// face stays locked, or within the lock-in window around the previous face CWR with the FIR
// smoothing; head and the lock-in line by the policy.
struct ae_face_lock_io {
    const ae_face_Param* t;
    ae_frame_target_state* fr;
    int32_t lock;
    uint32_t face_count;
    int32_t final_stable;  // the second face-stable flag
    int32_t ev_comp;
    bool ev_changed;
    ae_fdcwr_smooth_state* sm;
    ae_fdcwr_smooth_in in;
};
void target_face_lock(const ae_platform_policy& p, const ae_face_lock_io& io);

// The face steps after the face link and video smoothing, on the face-step record, in two calls
// around the platform's contrast link: target_face_steps_begin runs the EV-compensation unlock of
// the face lock (the exposure CWR at the CWV while locked) and the face lock, and says whether the
// contrast link runs; when its step links, the platform then computes the linked exposure CWR (on
// the state the first call left) and hands it to target_face_steps_end, which takes it and runs
// the manual target and the exposure CWR held to 16 bits.
struct ae_face_steps_io {
    const ae_face_Param* t;
    ae_frame_target_state* fr;
    int32_t* lock;
    int32_t face_stable;   // the face's own stable flag
    int32_t final_stable;  // the second face-stable flag
    int32_t touch;         // touch valid flag
    uint32_t face_count;
    int32_t ev_comp;
    uint32_t cwv;
    const int32_t* man_target;  // switch and value
    ae_fdcwr_smooth_state* sm;
    ae_fdcwr_smooth_in in;
};
struct ae_face_link_step {
    bool on;      // the contrast link is switched on
    bool link;    // and runs this frame
    bool locked;  // the face lock as the link found it
    int32_t back; // the exposure CWR before the link
};
ae_face_link_step target_face_steps_begin(const ae_platform_policy& p, const ae_face_steps_io& io);
void target_face_steps_end(const ae_platform_policy& p, const ae_face_steps_io& io, const ae_face_link_step& step,
                           int32_t linked_cwr);
