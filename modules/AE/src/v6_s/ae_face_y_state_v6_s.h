// What the face luminance of platform v6_s keeps in the instance: the face input and stability
// histories it shares in shape with v7_0, and its own pairing of the face result with the
// statistics frame the face detector saw (a five-slot ring of luminance grids matched by magic
// number), the search around the face window in that frame, the second measure set on it and the
// reserve ROI of the last robust face.
//
// Luminances are 12-bit; FDY indexes are fine exposure indexes (a difference of 100 is one stop in
// the rescaling factor).
#pragma once

#include <stdint.h>

#include "ae_block_plane.h"
#include "ae_target_state.h"
#include "ae_v6_s_records.h"

#define AE_V6_S_AAO_SLOTS 5                         // statistics frames the ring keeps
#define AE_V6_S_AAO_WORDS AE_V6_S_RAW_PLANE_VALUES  // 120 x 90 luminance words
#define AE_V6_S_FDY_IDX_HISTORY 5                   // previous FDY indexes kept
#define AE_V6_S_SEARCH_WINDOWS 9                    // candidate windows of a search (radius 0 or 1)

// Which statistics frame a ring slot (or the match buffer) holds.
struct ae_v6_s_aao_header {
    int32_t aao_mag;  // the frame's statistics magic number
    int32_t fd_mag;   // the face result's magic number at that frame
    int32_t key;      // the frame key
    int32_t fdy_idx;  // the FDY index of the frame
};

// A frame's luminance grid copied out of the host's statistics: the ring never points into a
// host buffer, which is gone after the call.
struct ae_v6_s_aao_slot {
    uint16_t y[AE_V6_S_AAO_WORDS];
    ae_v6_s_aao_header hdr;
};

// The second measure set of one face, taken on the matched frame, and the reserve measures.
struct ae_v6_s_face_set2 {
    int32_t avg2;       // fdy_avg2: mean over the scaled ROI
    int32_t fdy2;       // per-face FDY of the set
    int32_t gau2;       // fdy_gau2: the deviation-weighted mean
    int32_t resv_avg[2];  // reserve ROI mean on the current frame (set 1) and the matched frame (set 2)
    int32_t resv_w[2];    // reserve ROI weighted mean, sets 1 and 2
};

struct ae_v6_s_face_y_state {
    // Inputs of the frame: the magic numbers the v6_s control keeps from the host's VSYNC words.
    int32_t aao_mag;          // the current statistics frame's magic number
    int32_t fd_mag;           // the magic number of the statistics frame the face result was computed on
    ae_face_area_state area;  // the face input of the frame
    ae_face_stb_state stb;    // the face stability histories
    ae_face_y_state fy;       // set-1 measures, smoothing history and the frame's FDY words
    // Stability outputs read by the face target.
    int32_t fd_rob;           // 1: this frame's face measurement is robust
    int32_t fd_ot;            // unstable code, 0 when robust
    int32_t rob_cnt;          // robust frame count
    int32_t rsv_fdy;          // the last robust face luminance
    // The FDY index: the fine index at which this frame's statistics were taken.
    int32_t fdy_idx;
    int32_t fdy_idx_prev[AE_V6_S_FDY_IDX_HISTORY];  // newest first
    // The ring and what it matched.
    ae_v6_s_aao_slot ring[AE_V6_S_AAO_SLOTS];
    uint16_t match[AE_V6_S_AAO_WORDS];
    ae_v6_s_aao_header match_hdr;  // header of the last matched slot
    int32_t no_match;
    int32_t multi_match;
    int32_t dff_idx;          // matched slot - previous matched slot
    int32_t frm_match;        // matched slot (the previous frame's slot when none matched)
    int32_t prev_frm_match;
    // Search around the first face's window in the matched frame.
    int32_t search_gau;       // fdy_search_gua: weighted mean of the chosen window
    int32_t search_avg;       // mean of the chosen window
    int32_t prev_search_gau;
    int32_t prev_search_avg;
    int32_t search_win[4];    // the chosen window
    uint32_t wcount3[6];      // weighted-mean counters of the search
    // Set 2 and the reserve.
    ae_v6_s_face_set2 set2[AE_FACE_MAX];
    int32_t lm2;              // fdy_LM2: landmark luminance of the first face in the matched frame
    int32_t prev_avg2, prev_gau2, prev_lm2;  // the first face's set-2 values of the previous frame
    int32_t resv_roi[AE_FACE_MAX][4];  // scaled ROI of the last robust face, per face
    int32_t resv_lm[4];       // the first face's landmark window then
    int32_t resv_lmy[2];      // the first face's reserve landmark luminance, current and matched frame
    int32_t w_fdy;            // W: the faces' weighted means combined (fy.f is F, their FDYs combined)
    int32_t r_fdy;            // R: the faces' reserve means combined (0 without a reserve)
    int32_t fdy_sel;          // the FDY fed to the smoothing history
    int32_t fdsz_ra;          // face-size ratio of the multi-face EV-difference weighting
};

// The match buffer as a plane on the v6_s grid: 0 outside it.
inline ae_block_plane v6_s_match_plane(const ae_v6_s_face_y_state& f) {
    return {reinterpret_cast<const uint8_t*>(f.match), sizeof f.match, 2u, static_cast<int32_t>(AE_V6_S_RAW_MAX_COLS),
            static_cast<int32_t>(AE_V6_S_RAW_MAX_COLS), static_cast<int32_t>(AE_V6_S_RAW_MAX_ROWS)};
}
