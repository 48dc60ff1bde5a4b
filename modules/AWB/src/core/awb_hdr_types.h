// The HDR white balance's state in the core context: the short-exposure (SE) nodes and the
// histogram curves they come from, the blended SE estimate and the smoothed SE outputs. Types
// only, so that the base can hold them without calling the core.
#ifndef AWB_HDR_TYPES_H
#define AWB_HDR_TYPES_H

#include <cstdint>

#include "toolbox/awb_toolbox.h"

constexpr int32_t AWB_HDR_HIST_BINS = 1024;
constexpr int32_t AWB_HDR_OUTPUT_SETS = 4;  // one per output set (frame mode) of the per-frame main

// One estimate's three gains (target, target before the preference, statistic gain).
struct awb_hdr_target {
    awb_gain_triple target;
    awb_gain_triple target_no_pref;
    awb_gain_triple stat_gain;
};

struct awb_hdr_state {
    int32_t vhdr_en;
    int32_t se_hdr_en;
    int32_t se_valid;  // 1 once an SE estimate filled the blended record for the frame

    // Nodes of the SE brightness range (0..4095) and what the histogram steps kept.
    int32_t n1;
    int32_t n2;
    int32_t se_lv_offset;
    int32_t aaho_ratio;
    int32_t ai_shift_ratio;
    int32_t tp_h;  // turning point: mean brightness, top-part brightness, their cumulative shares, O
    int32_t tp_g;
    int32_t tp_low;
    int32_t tp_high;
    int32_t tp_o;
    int64_t total_b;
    int64_t total_c;
    int16_t cum_b[AWB_HDR_HIST_BINS];  // per mille
    int16_t cum_c[AWB_HDR_HIST_BINS];

    awb_hdr_target blended;
    awb_gain_triple se_out[AWB_HDR_OUTPUT_SETS][2];  // smoothed SE gain and second gain per output set
    int32_t se_stable;

    // What the conversion and the protection wrote for the debug information.
    awb_gain_triple debug_out[4];
    awb_gain_triple debug_first[3];
    awb_gain_triple protected_gain;
    int32_t protect_flag;
    int32_t slope[3];
};

#endif  // AWB_HDR_TYPES_H
