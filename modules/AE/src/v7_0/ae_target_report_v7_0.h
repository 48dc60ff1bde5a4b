// What the reports of a v7_0 instance (the "[AE_ALGO]" and "[CAT][AE]" lines, the EXIF block and
// the debug summary) show of the metering targets, gathered on request from the stage that keeps
// each value: the targets' information block and frame-target state, the face target and face
// luminance, the v7_s control-point meter, the smoothing. Nothing is kept in step here: a report
// reads the owner's current value. Units as the owners keep them.
#pragma once

#include <stdint.h>

#include "ae_instance_v7_0.h"

#define AE_REPORT_DR_WORDS 30  // the dynamic-range words of the scene measures and night scene

struct ae_target_report_v7_0 {
    // The frame's CWR, then the targets' own: AE exposure CWR and its stable copy, face link CWR
    // and its stable copy, the normal CWR, the final CW, the normal and colour targets, the main,
    // histogram-stretch and night-scene targets, the face target.
    int32_t cwr[13];
    int32_t tsfso[3];    // touch/face EV offset, the target's flags word, the night-scene case
    int32_t hist[4];     // histogram-stretch dark, mid and bright means, its over-exposure ratio
    uint32_t hist_cnt[2];  // the Y and colour-mix histogram counts the stretch read
    // The probability record: by group (AET, ABL, MT, NS, Touch, face FLT, Face), then in parts.
    int32_t scene_prob[7];
    int32_t prob[9];     // AET, ABL 1..5, MT, HS, NS
    int32_t hs_prob[3];  // HS 2..4
    int32_t ns_prob[7];  // NS 2..8
    int32_t toh_prob[3]; // in range, at the upper and at the lower bound
    int32_t fd_prob;     // the face probability
    int32_t mt_tg, mt_gn, mt_thd, mt_y;
    int32_t hs_tg[4], hs_gn[4], hs_thd[3], hs_fy[3], hs_y[3], oe_rto[5], hs_flat, hs_dry[3], hs_dro[2], hs_drc;
    int32_t ns_tg[3], ns_thd[4], ns_y[3];
    int32_t face_prob[4];  // face link: total, BV, size and location probabilities
    int32_t meter_y[6];    // face luminance: metered, current, face and skin (each also at the current exposure)
    int32_t thd[5];        // main, face, face link, face minimum and night bright-tone thresholds
    int32_t dr[3];         // bright to dark, bright to mid, mid to dark
    int32_t target[5];     // main, histogram-stretch, night-scene, normal and colour targets
    int32_t cae_cwr;       // the AE exposure CWR the target decided
    int32_t real_gain, tnc_gain[3], dark_gain;  // v7_s control-point meter: tone, LTM and exposure shares
    int32_t evc;           // the de-flicker link gain
    int32_t is_converged, ev_diff[3];  // smoothing: converged, L[CWR] - L[CWV], less the cycle sum, the step
    int32_t dr_words[AE_REPORT_DR_WORDS];
};

void get_target_report_v7_0(const ae_v7_0_state& s, ae_target_report_v7_0* out);
