// The steps of a frame's target that the platforms share: the mixed weighting, the main target,
// the mix of the weighted targets, the night-scene target and its smoothing, the histogram
// stretch and the video smoothing. Each works on a platform's frame as ae_target_frame hands it
// over; the platform's target keeps its own order and its own steps around them.
#pragma once

#include <stdint.h>

#include "targets_frame.h"
#include "ae_target_state.h"

namespace config {
struct ae_group_Param;
}

struct ae_target_frame {
    const config::ae_group_Param* tuning;
    ae_target_info* ti;  // the target-information block the steps read and write
    int32_t base;             // base target
    uint32_t cwv;
    int32_t bv;               // x1000
    int32_t gyro;             // gyro rotation of the frame (0 where the platform has no gyro)
};

// The four weights of the mixed weighting at (BV, DR_B2D, DR_Mid) as percentages.
void target_mixed_weighting(const ae_target_frame& f);

// The main target T_MT of the luminance main_y (the CWV, or a platform's own main luminance) and its
// weight; with an invalid CWV the base target with full weight.
void target_main(const ae_target_frame& f, int32_t main_y, int32_t* weight);

// The mix of the weighted targets (sum of target x weight over the weight total): the normal
// target, with the ABL, MT and HS probabilities of the record.
int32_t target_mix(const ae_target_frame& f, int64_t sum, int64_t total);

// The night-scene target T_NS on the bright-tone histogram, with the night values and probability
// entries 12..18.
void target_night(const ae_target_frame& f, ae_hist_ref hist);

// The night-scene temporal smoothing of t against the previous final CWR. hold_range: a previous
// final CWR beyond 16 bits or a t beyond 26 bits is logged and both are held to 1..4095 first.
int32_t target_night_smoothing(const ae_target_frame& f, int32_t t, bool hold_range);

// The night-scene step of the target t: the night target, its probability entries, the blend by
// Wet_NS (a full night scene restarts the main and stretch smoothing) and the smoothing.
int32_t target_night_step(const ae_target_frame& f, ae_hist_ref hist, int32_t t, bool hold_range);

// How a platform's histogram stretch differs from the separate-structure form.
struct ae_hs_options {
    bool sep_structure;   // the separate-structure bright tone is measured (and must be non-zero)
    bool counts_together; // a zero row or column count in any of the BT, MT, DT tables makes all six 1
    int32_t ltm_oe_ratio; // blended into the over-exposure ratio without restore; < 0: no blend
    bool green;           // the green scene limits the bright and mid final luminances
    int32_t green_bv_p;   // its BV probability (x1024)
    int32_t green_q;      // its green-share probability (x1024)
    int32_t green_pct;    // its limit, percent
    int32_t green_ratio;  // green share for the line (x1024)
};

// The histogram-stretch target and its weight, and the target itself (*hs_target unchanged when a
// bright mean is 0).
void target_histogram_stretch(const ae_target_frame& f, const ae_scene_hists& h, const ae_hs_options& o,
                              int32_t* hs_target, int32_t* hs_weight);
void target_hs(const ae_target_frame& f, const ae_scene_hists& h, const ae_hs_options& o, int32_t* hs_target);

// Video smoothing of the exposure CWR (*cwr) toward the previous video target (video mode only;
// the caller checks it); head: the function name the line carries.
void target_video(const config::ae_group_Param& g, const char* head, int32_t vdo_mode, int32_t* vdo_prev,
                  int32_t* cwr, int32_t* cwr_stb);
