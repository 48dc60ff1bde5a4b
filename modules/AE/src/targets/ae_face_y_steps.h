// The face luminance steps the platforms share: per face the luminance ROIs oriented by the face's
// roll, the sums with the face histogram and dynamic range, the plain and landmark-blended means
// and the deviation-weighted mean. Each platform's face luminance fills the input record from its
// own state and statistics and runs these in its order; what it does around them (AI-face skin,
// the matched-frame pairing, the reserve ROI, the combination, the smoothing) stays its own.
#pragma once

#include <stdint.h>

#include "ae_face_measure.h"
#include "ae_param_Records.h"
#include "ae_target_state.h"

struct ae_platform_policy;

struct ae_face_y_in {
    const char* head;                 // the platform step's name, the head of its lines
    ae_face_y_state* fy;              // per-face measures, histogram, landmark luminance, counters
    const ae_face_area_state* area;   // the face windows of the frame
    const ae_face_Param* t;
    uint32_t count;                   // faces measured, at most AE_FACE_MAX
    int32_t w, h;                     // the grid the windows lie on, blocks
    ae_block_plane y;                 // the current 12-bit luminance
    ae_block_plane ext;               // the current extended luminance (block luminance / 16)
    ae_block_plane match;             // the face-matched frame's luminance (read when db_match)
    bool db_match;                    // the face-matched frame replaces the current one in the means
    int32_t bv_x10;                   // the second landmark blend's BV gate
    const int32_t* log2_table;
    const ae_platform_policy* policy;  // histogram rules of the dynamic range (null: v7_0)
    // A platform keeping a reserve ROI: its ROI head line has no "gau", its per-face line names
    // the face's reserve value (reserve, indexed by face) and the reserve flag.
    bool reserve_lines;
    const int32_t* reserve;
    int32_t resv_flag;
};

// Scaled, crop and Gaussian-crop ROI of every face.
void ae_face_y_rois(const ae_face_y_in& in);

// Per face the sums over its scaled ROI and the face histogram over its crop ROI with the face
// dynamic range (fy->fd_dr, the last face's); the first face's landmark sum.
void ae_face_y_sums(const ae_face_y_in& in);

// The face histogram bin (1,024 bins) of block (x, y) of the current frame by the 12-bit switch.
uint32_t ae_face_y_hist_bin(const ae_face_y_in& in, int32_t x, int32_t y);

// Face means (the per-face FDY), matched-frame and Gaussian-crop means, the landmark luminance
// and its blends into the first face's FDY.
void ae_face_y_normalize(const ae_face_y_in& in);

// Per face the deviation-weighted mean, the per-face FDY it may replace and the average FD.
void ae_face_y_weighted(const ae_face_y_in& in);

// The mean of sum over a window (x low, x high, y low, y high; each low side taken as at most its
// high side), held to 4095; 0 for an empty area.
int64_t ae_face_y_area(const int32_t r[4]);
int32_t ae_face_y_mean(int64_t sum, int64_t area);

// The sum of a plane over a window, inclusive.
int64_t ae_face_y_sum(const ae_block_plane& g, const int32_t r[4]);

// The end of a frame: the meter and current FDY, unstable code ot, face count and first face's
// id become the previous frame's (the id kept so far moves one step back), and per face the sum
// and the scaled ROI.
void ae_face_y_keep_previous(ae_face_y_state& fy, uint32_t count, int32_t ot, int32_t first_id);

// The first lines of the parameter log under the platform step's head (the last line, the
// smoothing switches, is each platform's own).
void ae_face_y_log_parameters(const char* head, const ae_face_Param& t);
