// The face measures the platforms' face luminance share: the deviation-weighted mean of a window
// and the face dynamic range of a face histogram. Each platform hands its own luminance plane and
// its histogram measuring rules.
#pragma once

#include <stdint.h>

#include "ae_block_plane.h"
#include "ae_param_Records.h"

struct ae_platform_policy;

// The deviation-weighted mean over the window (x low, x high, y low, y high, inclusive) about the
// reference m: each block, held to 4095, weighs by the band its deviation from m falls in; a
// block of 0 in the first band is skipped. counts (A..F) are added to; sum and weights receive
// what the mean was taken over (a weight sum below 2 counts as 1).
int32_t ae_face_weighted_mean(const ae_block_plane& g, const int32_t win[4], int32_t m, const ae_face_Param& t,
                              uint32_t counts[6], int64_t* sum, int64_t* weights);

// The face dynamic range (thousandths of a stop) of a face histogram (1,024 bins) over the crop
// window: the log2 distance of the means of its darkest and brightest shares, measured by the
// platform's rules (null: v7_0). The histogram is cleared afterwards. Logs its "[fd_dr_cal]" line.
int32_t ae_face_dr(uint32_t hist[1024], const int32_t crop[4], const ae_face_Param& t, const int32_t* log2_table,
                   const ae_platform_policy* policy);
