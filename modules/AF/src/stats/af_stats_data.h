// The Stats module's working buffer and its parts: the limits of the window tables, the set-up
// block, the windows' sums and rectangles, the geometry, the hardware configuration's and the
// threshold calibration's state, and the tuning the module reads.
#pragma once

#include <stdint.h>

#include "af_hw_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_Stats_Tuning {
    const af_hwthres_View* hwthres;
};

// Limits of the window tables.
constexpr int32_t kStatsMultiMax = 25;    // multi windows
constexpr int32_t kStatsFullMax = 25;     // full windows; one extra slot follows them
constexpr int32_t kStatsZecMax = 36;      // ZEC and face-extension windows
constexpr int32_t kStatsFdlmMax = 6;      // face and landmark windows
constexpr int32_t kStatsSceneMax = 25;
constexpr int32_t kStatsMdCells = 256;    // MD-map cells
constexpr int32_t kStatsBankMax = 256;    // blocks per bank, the largest limit X
constexpr int32_t kStatsProfile = 384;    // green profile: columns then rows
constexpr int32_t kStatsLimitY = 128;

// The statistics mode's normal mode: 0, the debug-laser mark (bit 2) aside.
constexpr int32_t kStatsDebugLaserBit = 4;
inline bool stats_IsNormalMode(int32_t mode) { return (mode & ~kStatsDebugLaserBit) == 0; }

// What the core's statistics set-up asks of the windows, in this order.
struct af_StatsSetup {
    int32_t multi_enable;       // 0: the 2 x 2 default grid
    int32_t mode;               // 0 normal, 1 spot with centre sub-window, 3 face; bit 2 the debug-laser mark
    int32_t multi_grid[2];      // columns, rows (each taken as at least 1)
    int32_t multi_pct[2];       // multi-window size in percent of a cell; below 1: no change
    int32_t zec_enable;         // 1: the spot is also cut into up to 6 x 6 extension windows; no writer: 0
    int32_t hist_index;         // multi and full window whose histogram is kept (the PD sub-window)
    int32_t face_enable[2];     // both set in face mode: the G histogram takes the fourth face window
    int32_t full_grid[2];       // columns, rows
    int32_t region[5];          // statistics region in image pixels: x, y, width, height, spare
    int32_t face_rect[4][5];    // face, face extension, landmark, landmark extension: x, y, w, h, spare
    int32_t face_ref[5];        // the rectangle those face coordinates are relative to
    int32_t spot_size[2];       // spot width, height in blocks
    int32_t spot_origin[2];     // spot x, y in blocks
    int32_t centre_pct[2];      // centre sub-window size in percent of the spot
    int32_t centre_enable;
    int32_t scene_from_spot;    // non-zero: the scene windows take the spot values; no writer: 0
    int32_t hist_bin_active;    // the 256-bin histogram is kept
    int32_t md_enable[2];       // MD map replaces the spot window; replaces multi window 0
    uint32_t md_mask[8];        // bit k of word k / 32 selects MD cell k (row by row)
    int32_t md_grid[2];         // MD-map columns, rows
};
static_assert(sizeof(af_StatsSetup) == 252, "af_StatsSetup size");

// A window in blocks, both ends inclusive.
struct af_StatsRect {
    uint16_t x0, x1, y0, y1;
};

// Running totals of one bank up to a block: FVs 64-bit (H0, H1, H2, V, X1, X2), colours 32-bit.
enum { kFvH0, kFvH1, kFvH2, kFvV, kFvX1, kFvX2, kFvCount };
enum { kColG, kColR, kColB, kColSat, kColCount };
struct af_StatsPrefix {
    int64_t fv[kFvCount];
    uint32_t col[kColCount];
};

// Sums of one window kind's window.
struct af_StatsSums {
    int64_t fv[kFvCount];
    uint32_t col[kColCount];
    uint32_t gcnt;              // green pixels in the window
    uint32_t reserved;
};

struct af_StatsScene {
    uint32_t fv, g, r, b, sat;
};

// The geometry of the statistics in use and what the set-up derived from it.
struct af_StatsGeometry {
    af_AfoConfig config;
    int32_t tot_num;            // blkNumX x blkNumY
    int32_t blk_pixels;         // 16 bits
    int32_t blk_gcnt;           // BLK_GCNT: green pixels per block, 15 bits
    int32_t shift;              // normalisation of a block's green sum
    int32_t blk_bytes;          // effective bytes per block
    int32_t bank_bytes;         // 16 bits
    int32_t bank_block_num;
    int32_t first_blk, last_blk;
    int32_t bank_index;         // of the last bank read
};

// The statistics hardware configuration's state.
struct af_StatsHw {
    int32_t scale[4];            // region scaling: source width, height, target width, height
    int32_t config_number;       // frame of the last configuration
    int32_t last_iso;
    int32_t filter_type;         // 0 point light, 1 preview, 2 low contrast, 3 face
    int32_t sgg_slot;            // the AFHwSetSgg value of the last lookup
    int32_t tables[6][12];       // T0..T5: T0, T1, T2, T4 from the initial configuration, T3, T5 built in
    af_hwthres_View* hwthres;    // the loaded tuning record (its level count may be written back)
};

// The hardware threshold calibration's state: an SGG scan per ISO level and a threshold scan per
// filter item, driven frame by frame by the calibration slots.
constexpr int32_t kStatsCalibLevels = 8;
constexpr int32_t kStatsCalibSteps = 80;
constexpr int32_t kStatsCalibBins = 256;
struct af_StatsCalib {
    int32_t last_trigger;
    int32_t thresholds_off;      // 1: every threshold of the configuration is 0
    int32_t sgg_preset;          // the SGG preset in use (0: from the tuning)
    int32_t run_state;           // 0 idle, 1 start, 2 or 3 running
    int32_t countdown;           // settle frames left
    int32_t step;                // threshold step; -1 before the first
    int32_t low_count;           // low responses of the item, 0..3
    int32_t sub_state;           // item: 0 done, 1 start, 2 measure, 3 next threshold
    int32_t item;                // 1..6
    int32_t level;               // ISO level 0..8
    int32_t print_step;          // 0..14
    int32_t applied;             // the apply modes acted
    int32_t results[kStatsCalibLevels][7];  // threshold per level and item (columns 1..6)
    int32_t curve[kStatsCalibBins];         // focus value per brightness bin
    int32_t step_fv[kStatsCalibSteps];      // focus value per threshold step
    int32_t scores[24];                     // per SGG preset
    int32_t chosen[kStatsCalibLevels];      // preset number per ISO level
    int32_t iso[kStatsCalibLevels];         // ISO of each level
};

// Which windows of the three grid kinds (multi, full, ZEC) may lie on a block row: the lowest and
// highest index of those whose rows hold it (lo above hi: none). Built with the windows at set-up
// for the grid's rows (at most kStatsRowLists), so that a bank row tests those few and not every
// window; other rows, a buffer never built and counts changed since test every window.
constexpr int32_t kStatsRowLists = kStatsLimitY;
struct af_StatsRowWindows {
    uint32_t multi_lo : 5, multi_hi : 5, full_lo : 5, full_hi : 5, zec_lo : 6, zec_hi : 6;
};
static_assert(sizeof(af_StatsRowWindows) == 4, "af_StatsRowWindows packs into a word");
struct af_StatsRowIndex {
    uint8_t rows;                          // rows listed; 0 until a set-up laid the windows out
    uint8_t multi_num, full_num, zec_num;  // the window counts it saw
    af_StatsRowWindows row[kStatsRowLists];
};

// The working buffer (39,952 bytes, allocated zeroed at af_Init).
struct af_Stats_Data {
    int32_t device;
    int32_t afo_version;
    af_StatsSetup setup;
    int32_t pl_request[2][4];   // point-light windows A and B: width, height, x, y in blocks
    int32_t logstat;            // "vendor.debug.af.logstat": dump period in frames, 0 off
    int32_t frame_number;
    int32_t opt_active;         // FV and histogram work skipped, colour sums kept
    int32_t stat_gain;          // i4StatGain: weight of the vertical FV
    int32_t hist_bin_active;    // the set-up's 256-bin histogram request in force
    int32_t fv_history[4][kStatsProfile];  // previous, two ago, three ago, reference
    uint16_t hist_history[2][256];         // previous frame, reference
    int32_t similarity[12];
    af_StatsHw hw;               // the statistics hardware configuration's state
    af_StatsCalib calib;
    af_hwthres_View own_hwthres;  // the built-in threshold record, this device's copy (the calibration may write it)
    af_StatsRowIndex rows;        // the per-row window lists, in the hardware part's spare room
    uint8_t hw_spare[3132 - sizeof(af_StatsHw) - sizeof(af_StatsCalib) - sizeof(af_hwthres_View) -
                     sizeof(af_StatsRowIndex)];
    int32_t spot_num;
    int32_t centre_enable;
    af_StatsSums spot;
    uint32_t spot_hist[32];
    uint32_t spot_sat_total;
    af_StatsSums centre;
    int32_t mul_win_num;
    af_StatsSums multi[kStatsMultiMax];
    int32_t full_win_num;
    af_StatsSums full[kStatsFullMax + 1];  // the slot at the count has no rectangle
    uint32_t full_hist[2][32];             // the full window of the histogram index; the slot at the count
    int32_t zec_ext_tot_blk;
    int64_t zec_fv[kStatsZecMax][2];       // H1, V
    int32_t face_win_ext_num;
    int64_t face_ext_fv[kStatsZecMax][2];
    int32_t fdlm_win_num;
    int64_t fdlm_fv[kStatsFdlmMax][2];
    int32_t scene_win_num;
    af_StatsScene scene[kStatsSceneMax];
    int32_t md_win_num_all;
    int32_t md_win_num;                    // cells selected
    af_StatsSums pl[2];
    uint32_t pl_hist[2][32];
    int32_t profile[kStatsProfile];        // the current green profile
    uint16_t hist256[256];
    int32_t hist_index;
    uint32_t hist_sat_total;
    uint32_t hist32[32];
    af_StatsPrefix prefix[kStatsBankMax + 1];
    uint32_t blk_green[kStatsBankMax];     // normalised greens of the current bank
    af_StatsRect spot_rect, centre_rect, ghist_rect;
    af_StatsRect multi_rect[kStatsMultiMax];
    af_StatsRect full_rect[kStatsFullMax + 1];
    af_StatsRect zec_rect[kStatsZecMax];
    af_StatsRect fdlm_rect[kStatsFdlmMax];
    af_StatsRect md_rect[kStatsMdCells];
    af_StatsRect pl_rect[2];               // stored x0, y0, x1, y1
    af_StatsGeometry geo;
    uint8_t spare_256[256];
    int32_t spot_px[4];                    // the spot in image pixels: x, y, width, height
    int32_t mode;
    int32_t wide_mode;
    int32_t limit_x, limit_y;
    int32_t coord_w, coord_h;
    const void* tuning_slots;
};
static_assert(sizeof(af_Stats_Data) <= 39952, "af_Stats_Data fits its slot");
static_assert(sizeof(void*) != 8 || sizeof(af_Stats_Data) == 39952, "af_Stats_Data size");
