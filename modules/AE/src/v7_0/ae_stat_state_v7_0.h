// The metering state of a v7_0 instance: what the statistics checks, the metering statistics, the
// brightness values, the convergence test and the per-frame core keep between frames, and the
// records those steps fill. Kept inside ae_v7_0_state (ae_state_v7_0.h).
//
// Units as everywhere in the platform: EV and BV x1000 unless a name says x10, luminances 12-bit
// (0..4095) unless a name says otherwise, AWB gains 512 = 1x, digital gains 4096 = 1x.
#pragma once

#include <stdint.h>

#include "ae_stat_layout.h"

#define AE_BIN_SIDE 8u        // blocks per side of one bin of the binned statistics
#define AE_BIN_MAX 256u       // bins of a 128 x 128 grid: 16 x 16
#define AE_AAI_TUNING_MAX 256u  // values of the AAI tuning table
#define AE_AIFA_SKIN_MAX 16u  // face-skin boxes of the AI-face statistics
#define AE_BV_HISTORY 10u     // BV values the smoothing keeps
#define AE_STAT_CHECKED_NONE INT32_MIN  // checked key before the first checked frame

// The regions of one statistics buffer as a ready check found them. The addresses point into the
// host's buffer (valid only within the call that handed it over) or into the instance's copy.
struct ae_stat_regions {
    uint8_t* aao;     // AAO block data
    uint8_t* hist;    // histogram block
    uint8_t* map;     // metering map
    uint8_t* ext[2];  // the two further blocks (metering targets; the second starts with the raw statistics)
};

// A copy of the three regions that the metering reads and the EV-compensation restore rewrites.
struct ae_stat_copy {
    uint8_t aao[AE_STAT_AAO_SIZE];
    uint8_t hist[AE_STAT_HIST_SIZE];
    uint8_t map[AE_STAT_MAP_SIZE];
};

// The statistics addresses of the current call (the face and AI-face addresses live in their
// statistics records) and the copies taken under EV-compensation restore. Not working state:
// refreshed by every ready check, never saved or restored.
struct ae_v7_0_stat_links {
    ae_stat_regions main;
    ae_stat_regions aisa;
    ae_stat_copy main_copy;
    ae_stat_copy face_copy;
};

// A metering window in AAO blocks, inclusive on both ends.
struct ae_meter_window {
    int32_t x_lo;
    int32_t x_hi;
    int32_t y_lo;
    int32_t y_hi;
};

// A raw-image rectangle and the raw image it lies in (pixels).
struct ae_raw_region {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
    int32_t raw_w;
    int32_t raw_h;
};

// Gaussian weights of the metering window over the AAO grid: weight of block (row, column) at
// row x grid width + column; 4096 at the window's centre, 0 outside it. Rebuilt only while update
// is non-zero (whoever moves the window sets it).
struct ae_weighting_table {
    uint32_t update;
    uint32_t weight[AE_AAO_BLOCK_MAX];
};

// Which 8 x 8-block bin each block of the grid falls in; rebuilt when the grid size changes.
struct ae_binning_map {
    int32_t aao_w;
    int32_t aao_h;
    int32_t bin_w;  // aao_w / 8
    int32_t bin_h;
    int32_t reserved[2];
    int32_t idx[AE_AAO_BLOCK_MAX];  // 16 x (row / 8) + column / 8
};

// Binned statistics: per bin the mean of its 64 blocks (4095 when the sum passes 0x3ffff), the
// colour planes weighted by the AWB pre-gains.
struct ae_bin_stat {
    ae_binning_map map;
    uint32_t r[AE_BIN_MAX];
    uint32_t g[AE_BIN_MAX];
    uint32_t b[AE_BIN_MAX];
    uint32_t y[AE_BIN_MAX];
    uint32_t l[AE_BIN_MAX];  // second luminance plane
    uint32_t avg_y;  // mean over all blocks, at most 4095
    uint32_t avg_l;
};

// The metering statistics of a frame (get_stat_calc_7_0). "L" is the second luminance plane x16
// (at most 65,535); the HDR forms are scaled by the HDR ratio x1000.
struct ae_stat_calc_result {
    uint32_t cwv_y;       // weighted mean of Y
    uint32_t cwv_l;       // weighted mean of L
    uint32_t cwv_l_hdr;
    uint32_t avg_y;       // plain mean of Y
    uint32_t avg_l;
    uint32_t avg_l_hdr;
    uint32_t cwv_l_max;   // min(cwv_l, 65,535)
    uint32_t reserved;
    uint64_t sat_l_sum;   // L summed over saturated blocks (Y at 4095)
    uint32_t sat_cnt;
    uint32_t blocks;      // blocks counted
    uint32_t blocks2;     // the same count, where the targets read it
    uint32_t hist_y[AE_HIST_BINS];  // Y >> 2
    uint32_t hist_l[AE_HIST_BINS];  // L >> 6
};

// Raw colour means of a frame.
struct ae_raw_stat_result {
    uint32_t r;
    uint32_t g;
    uint32_t b;
};

// The face statistics that the face luminance uses: which frame's statistics (those the face
// result was found on when they arrived, else the current frame's) and the EV indexes of both.
struct ae_fd_stat {
    ae_stat_regions regions;  // set by the face ready check, or the current frame's
    int32_t fd_ev_idx;        // EV index of the face result's frame (face item); 0: unknown
    int32_t cur_idx;
    int32_t fd_idx;
    int32_t match;            // 1: the regions are those of the face result's frame
};

// One face-skin box of the AI-face result, in blocks: x_lo..x_hi, y_lo..y_hi.
struct ae_aifa_skin {
    int32_t valid;
    int32_t x_lo;
    int32_t y_lo;
    int32_t x_hi;
    int32_t y_hi;
};

// The AI-face statistics: as the face statistics, and the AI-face masks and skin boxes.
struct ae_aifa_stat {
    ae_stat_regions regions;
    int32_t aifa_ev_idx;  // EV index of the AI-face result's frame; 0: unknown
    int32_t cur_idx;
    int32_t aifa_idx;
    int32_t match;
    int32_t valid;        // the AI-face result is valid
    int32_t skin_cnt;     // boxes in skin; more than AE_AIFA_SKIN_MAX reads as that many
    ae_aifa_skin skin[AE_AIFA_SKIN_MAX];
    int32_t dbg_skin_y;
    uint8_t mask_in[2 * AE_AAO_BLOCK_MAX];  // two masks as they arrive: grid w x h bytes each, packed
    uint8_t mask[2][AE_AAO_BLOCK_MAX];      // the working masks, row stride = grid width
};

// Frame bookkeeping of the main ready check.
struct ae_v7_0_stat_check {
    int32_t last_key;    // magic key of the last statistics seen
    int32_t dump_frame;  // 1: the next ready frame is taken as it comes (debug-state replay)
    int32_t calc;        // cleared when a frame is skipped
    int32_t hist_valid;  // all twelve histogram counts non-zero
    uint32_t hist_cnt[AE_HIST_COUNT];  // r, g, b, mix, y, centre y of both histogram sets
};

// Inputs that the controls keep for the metering.
struct ae_v7_0_meter_inputs {
    int32_t ev_idx_stat;        // EV index the statistics were taken at (ev_comp_stat beside it)
    int32_t avg_meter[2];       // either non-zero: plain averages replace the weighted values
    uint32_t awb_gain[3];       // R, G, B pre-gains of the frame, 512 = 1x
    uint32_t flk_score[2];      // image flicker scores (50 Hz, 60 Hz)
    uint32_t flk_active;        // image flicker detection active
    uint32_t iris_fixed;        // iris the host fixed in its run-time information; 0: none
};

// Brightness values of the frame.
struct ae_v7_0_bv_state {
    int32_t real_x1000;
    int32_t real_x10;       // (real_x1000 + 50) / 100, truncated toward zero
    int32_t real_x10_rep;   // the reported real value
    int32_t real_x10_dbg;   // the copy the debug block carries
    int32_t bv_x10;         // reported: at least the tuning's BV floor
    int32_t bv_x10_p50;     // reported + 50
    int32_t history[AE_BV_HISTORY];  // real_x1000, newest first
    int32_t history_cnt;    // 0..10; 0 refills the whole history from the next value
    int32_t sm_x1000;       // mean of the five newest
    int32_t nits;           // scene luminance, 0..10,000
};

// The convergence test's state beside the stable flags of the flow.
struct ae_v7_0_converge_state {
    int32_t case_flag;       // 1: the normal case reports case 1
    int32_t status;          // touch, normal and face cases: 0, 2, 12 or 13
    int32_t status_case1;    // case 1: 0 or 9
    int32_t soft_stable;
    int32_t soft_thd;
    int32_t soft_flk_stable;
    int32_t soft_flk_thd;
    int32_t stable_cwv;      // the luminance the flow last became stable at
    int32_t remain_ev;       // EV distance left when the table bound stopped the flow
};

// The iris choice of the per-frame core (mode and current iris are the exposure-table inputs).
struct ae_v7_0_iris_choice {
    int32_t request;  // 1: choose the target iris on the next check
    int32_t target;   // f-number x100
};

struct ae_v7_0_metering {
    ae_v7_0_meter_inputs in;
    ae_v7_0_stat_check check;
    ae_weighting_table weight;
    uint8_t aai[AE_AAO_BLOCK_MAX];  // AAI value of each block
    ae_stat_calc_result stat;
    ae_bin_stat bin;
    ae_raw_stat_result raw;
    ae_fd_stat fd;
    ae_aifa_stat aifa;
    ae_v7_0_bv_state bv;
    ae_v7_0_converge_state conv;
    ae_v7_0_iris_choice iris;
};
