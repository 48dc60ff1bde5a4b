// The frame's histograms as the metering targets measure them, and the five measures they take.
//
// Roles: the Y role is the window luminance histogram of the long exposure (restored under
// EV-compensation restore), the RGB role its colour-mix histogram; with the tuning's ROI-map
// switch on, the ROI-map statistics supply both roles. The histograms are copied out of the host's
// buffer (which is not aligned for the library) once per frame.
#pragma once

#include <stdint.h>

#include "ae_stat_layout.h"

struct ae_algo_data;
struct ae_platform_policy;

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

// Fills the roles from the frame's statistics; without statistics everything is 0.
void load_scene_hists(const ae_algo_data* instance, ae_scene_hists* h);

// Means are 12-bit luminances, shares in per mille of the count.
int32_t hist_dark_mean(ae_hist_ref h, int32_t per_mille);    // the darkest p of the pixels
int32_t hist_bright_mean(ae_hist_ref h, int32_t per_mille);  // the brightest p
int32_t hist_mid_mean(ae_hist_ref h, int32_t lo, int32_t hi);  // between two percentiles
int32_t hist_level(ae_hist_ref h, int32_t per_mille);        // where the darkest p is reached
int32_t hist_bin_share(ae_hist_ref h, int32_t first_bin, int32_t last_bin);
