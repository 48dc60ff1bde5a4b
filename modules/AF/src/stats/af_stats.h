// The Stats module: AFO statistics: the per-window sums of a frame and the statistics hardware configuration.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_customer_items.h"
#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_tuning_view.h"
#include "af_v1_items.h"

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

// What the core's statistics set-up asks of the windows, in this order.
struct af_StatsSetup {
    int32_t multi_enable;       // 0: the 2 x 2 default grid
    int32_t mode;               // 0 normal, 1 spot with centre sub-window, 3 face; bit 2 the debug-laser mark
    int32_t multi_grid[2];      // columns, rows (each taken as at least 1)
    int32_t multi_pct[2];       // multi-window size in percent of a cell; below 1: no change
    int32_t zec_enable;         // 1: the spot is also cut into up to 6 x 6 extension windows
    int32_t hist_index;         // multi window whose histogram is kept
    int32_t face_enable[2];     // both set in face mode: the G histogram takes the fourth face window
    int32_t full_grid[2];       // columns, rows
    int32_t region[5];          // statistics region in image pixels: x, y, width, height, spare
    int32_t face_rect[4][5];    // face, face extension, landmark, landmark extension: x, y, w, h, spare
    int32_t face_ref[5];        // the rectangle those face coordinates are relative to
    int32_t spot_size[2];       // spot width, height in blocks
    int32_t spot_origin[2];     // spot x, y in blocks
    int32_t centre_pct[2];      // centre sub-window size in percent of the spot
    int32_t centre_enable;
    int32_t scene_from_spot;    // non-zero: the scene windows take the spot values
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


// The window a frame step reads its statistics from (af_Stats_FrameIn::window).
enum {
    kStatsFrameSpot = 0,     // the spot
    kStatsFramePlA = 1,      // point-light window A
    kStatsFramePlB = 2,      // point-light window B
    kStatsFrameFull = 3,     // full window `index` (the slot at the count out of range)
    kStatsFrameFullAll = 4,  // all full windows together
};

// One frame's input, whole: the frame number, the lens position the frame was exposed at, and the
// window whose statistics the core's step reads.
struct af_Stats_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
    int32_t window;  // kStatsFrame*; any other value reads the spot
    int32_t index;   // full window for kStatsFrameFull
};

// One window's statistics of the frame, in blocks (corners inclusive): what Stats_GetWinStat and
// Stats_GetWinInfo give of the window, in one record.
struct af_Stats_FrameWindow {
    int32_t x0, y0, x1, y1;
    int32_t xnum, ynum;  // blocks across, blocks down (0 for a window not laid out)
    int32_t total;       // blocks of the window
    uint32_t gcnt;       // green pixels the window covers
    int64_t gsum;        // green sum
    int32_t scnt;        // saturated count
    int32_t reserved;
    int64_t plfv;        // its point-light FV item (16, 17, 18; of the full windows 48, 49)
    int32_t hist[32];    // its histogram ('$', '%', '&'; of the full windows ':', ';')
};

// One multi window's items of the frame: G sum, saturated count, saturated per mille, G count
// (Stats_GetWinStat items 4, 13, 14, 15).
struct af_Stats_FrameMulti {
    uint64_t g, sat, sat_ratio, gcnt;
};

// The frame's items the hybrid move reads every frame, as Stats_GetWinStat gives them: the scene
// windows' saturated sum (7), the spot's saturated count (9) and per mille (12), and multi window
// i for index i (an index past the multi windows reads the middle one, as the getter does).
struct af_Stats_FrameItems {
    uint64_t scene_sat;
    uint64_t spot_sat;
    uint64_t spot_sat_ratio;
    af_Stats_FrameMulti multi[kStatsMultiMax];
};

// A window's focus value by filter set, with the module's vertical-FV weight, as Stats_GetValue
// gives it: sets 0 (H1), 1 (H0), 2 (H2), 3, and in the last slot any other set. The filter type in
// force is the set of the frame's value (af_Stats_FvOfSet(fv, filter)).
constexpr int32_t kStatsFvSets = 5;
struct af_Stats_FrameFv {
    int64_t set[kStatsFvSets];
};
inline int64_t af_Stats_FvOfSet(const af_Stats_FrameFv& fv, int32_t set) {
    return fv.set[set >= 0 && set < kStatsFvSets - 1 ? set : kStatsFvSets - 1];
}
// The slot of window `index` in a table of `count` windows with one slot after them: any index
// outside the table takes that last slot, which holds what the getters give such an index.
inline int32_t af_Stats_IndexSlot(int32_t index, int32_t count) { return index >= 0 && index < count ? index : count; }

// A window's items as the hybrid fine search weighs its samples, as Stats_GetWinStat gives them:
// green sum, saturated count, a saturation measure, point-light FV and corners in blocks.
struct af_Stats_FineItems {
    uint64_t g, sat, sat_measure, plfv;
    int32_t x0, y0, x1, y1;
};
struct af_Stats_FineWindow {
    af_Stats_FineItems items;
    int32_t hist[32];  // its 32-bin histogram (Stats_GetWinInfo)
};
// What the fine search reads of the frame: the windows of its kinds and the focus values of the
// window kinds it samples.
struct af_Stats_FrameFine {
    // The spot (saturation measure: its per mille; histogram '$'), point-light window A (measure:
    // the spot's per mille; histogram '%'), all full windows together (G, Scnt, per mille and
    // point-light FV summed; the first window's top-left and the last one's bottom-right corner;
    // histogram ';').
    af_Stats_FineWindow spot, pl_a, full_all;
    // Full window i (measure: Scnt x 1000 over its G count, or over 1 without one); the histogram
    // ':' of the full window of the histogram index whichever window is read.
    af_Stats_FineItems full[kStatsFullMax + 2];
    int32_t full_hist[32];
    // Focus values (Stats_GetValue): the spot (type 1), the centre sub-window (8), all full
    // windows (6), multi window i (3) and full window i (5), both indexed by af_Stats_IndexSlot.
    af_Stats_FrameFv fv_spot, fv_centre, fv_full_all;
    af_Stats_FrameFv fv_multi[kStatsMultiMax + 1];
    af_Stats_FrameFv fv_full[kStatsFullMax + 2];
};

// The scene windows as the scene-change input reads them: their count as the set-up gave it
// (Stats_GetSceneWinNum), window k's FV (Stats_GetValue type 7), G, R and B (window items 45, 46,
// 47), and the saturated per mille over the scene windows (item 8).
struct af_Stats_FrameScene {
    int32_t count;
    int32_t reserved;
    int64_t fv[kStatsSceneMax];
    uint64_t g[kStatsSceneMax], r[kStatsSceneMax], b[kStatsSceneMax];
    uint64_t sat_ratio;
};

// What the module has for the frame. `fv`, `items`, `fine`, `scene` and `face_fv` are filled
// whether or not a set-up laid the windows out, as the getters read them.
struct af_Stats_FrameOut {
    int32_t valid;    // 1: a set-up laid the windows out
    int32_t windows;  // windows with sums: spot, centre sub-window, multi, full and point-light windows
    af_Stats_FrameWindow window;  // the window af_Stats_FrameIn asked for
    af_Stats_FrameWindow pl[2];   // point-light windows A and B
    int64_t fv;                   // the spot's focus value (Stats_GetCurValue type 1)
    int32_t filter;               // the statistics filter type in force (Stats_GetFilterType)
    af_Stats_FrameItems items;
    af_Stats_FrameFine fine;
    af_Stats_FrameScene scene;
    int64_t face_fv[4];  // H1 + weight x V of the face, face extension, landmark and its extension (Stats_GetFaceFv)
};

int32_t AF_Create_Stats(uint32_t device);
int32_t AF_Delete_Stats(uint32_t device);
af_Stats_Data* AF_GetBuf_Stats(uint32_t device);

// One frame of the module.
void Stats_RunFrame(af_Stats_Data* data, const af_Stats_FrameIn* in, af_Stats_FrameOut* out);

// AF_INIT_HW_CONFIG_V2: the statistics hardware configuration for the request and the host's
// configuration `in`, written to `out`. Returns 0.
int32_t Stats_InitHwConfigV2(af_Stats_Data* data, const af_HwConfigRequest* request, const af_HwConfig* in,
                             af_HwConfig* out);
// AF_INIT_HW_CONFIG: the same for the first-generation records.
void Stats_InitHwConfig(af_Stats_Data* data, const af_V1HwConfigIn* in, af_V1HwConfigOut* out);
// AF_DO_BANK_AFO: one bank of AFO statistics of `bank_bytes` bytes; `size` is the host's item
// size: a size shorter than the bank's blocks, 0 included, refuses the bank with a line.
void Stats_HandleBankAFO(af_Stats_Data* data, const void* bank, int32_t size, uint32_t bank_index,
                         uint32_t bank_bytes);
// A whole AFO statistics buffer (AF_DO_FULL_AFO, item 1 of AF_SETUP_AFO_V2) of `size` bytes: a
// bank not wholly inside it is skipped with a line; a size of 0 or less reads nothing.
void doFullAFO(af_Stats_Data* data, const void* buffer, int32_t size);
// The statistics word the host's debug information carries under id 7.
int32_t Stats_GetDebugWord(const af_Stats_Data* data);

// The four statistics words the statistics record carries under ids 116 .. 119.
void Stats_GetDebugWords(const af_Stats_Data* data, int32_t out[4]);

// ---- The statistic getters. Each takes the module's buffer (a loop over windows looks the
// device up once) or a device id (0 for a device without a buffer).

// The focus value of window kind `type` (0 all scene windows, 1 spot, 2 the spot's extra pair,
// 3 multi window, 4 the multi window's extra pair, 5 full window, 6 all full windows, 7 scene
// window, 8 centre sub-window; any other as 1) from filter set `set` (0 H1, 1 H0, 2 H2) plus
// `weight` x V. Index conventions: multi and scene windows out of range read the middle multi
// window, full windows the slot at the count; type 4 outside 0..24 reads 0.
int64_t Stats_GetValue(const af_Stats_Data* data, int32_t type, int32_t set, int32_t weight, int32_t index);
int64_t Stats_GetValue(uint32_t device, int32_t type, int32_t set, int32_t weight, int32_t index);
// With the module's vertical-FV weight.
int64_t Stats_GetValueOfSet(const af_Stats_Data* data, int32_t type, int32_t set, int32_t index);
int64_t Stats_GetValueOfSet(uint32_t device, int32_t type, int32_t set, int32_t index);
// With the filter type in force as the set and the module's weight.
int64_t Stats_GetCurValue(const af_Stats_Data* data, int32_t type, int32_t index);
int64_t Stats_GetCurValue(uint32_t device, int32_t type, int32_t index);
// H1 + weight x V of face/landmark window 0..5; 0 for any other.
int64_t Stats_GetCombinedValue(const af_Stats_Data* data, int32_t win);
int64_t Stats_GetCombinedValue(uint32_t device, int32_t win);
// Window statistic `item` (0..57) of window `index`, unsigned.
uint64_t Stats_GetWinStat(const af_Stats_Data* data, int32_t item, int32_t index);
uint64_t Stats_GetWinStat(uint32_t device, int32_t item, int32_t index);
// Copies the 32-bin histogram of `code` ('#' the histogram window, '$' the spot, '%' and '&' the
// point-light windows, ':' the full window of the histogram index, ';' the slot at the full-window
// count) into `out`; another code copies nothing.
void Stats_GetWinInfo(const af_Stats_Data* data, char code, int32_t out[32]);
void Stats_GetWinInfo(uint32_t device, char code, int32_t out[32]);
// The statistics coordinate system the core centres its focus region in.
int32_t Stats_GetImageWidth(const af_Stats_Data* data);
int32_t Stats_GetImageWidth(uint32_t device);
int32_t Stats_GetImageHeight(const af_Stats_Data* data);
int32_t Stats_GetImageHeight(uint32_t device);
int32_t Stats_GetSceneWinNum(uint32_t device);
// The configure number of the statistics in use (of the set-up's geometry).
int32_t Stats_GetConfigNumber(const af_Stats_Data* data);
// The frame of the last hardware configuration updateHwConfig made.
int32_t Stats_GetHwConfigNumber(const af_Stats_Data* data);
// The statistics filter type (0..3) the next configurations use.
void Stats_SetFilter(af_Stats_Data* data, int32_t filter);
// updateHwConfig: rebuilds the statistics hardware configuration `out` for the ISO and the AF
// area, with the AFHwSetSgg slot's value; for the face filter the region is also copied to
// `region_copy` when given. A zero-area region keeps `out` and only moves the configuration number.
void Stats_UpdateHwConfig(af_Stats_Data* data, int32_t iso, const af_Rect* area, int32_t sgg_slot, af_HwConfig* out,
                          int32_t region_copy[4]);
// Clears the "opt active" flag: the statistics optimisation for a settled scene stops.
void Stats_ClearOptActive(af_Stats_Data* data);
// Asks for the statistics configuration to be rebuilt at the next set-up.
void Stats_RequestConfigUpdate(af_Stats_Data* data);

// ---- What the AF core's per-frame steps read of the module and ask of it.

// The vertical-FV weight (the common tuning's statistics gain).
void Stats_SetStatGain(af_Stats_Data* data, int32_t gain);
// Sets the "opt active" flag (Stats_ClearOptActive clears it): the statistics optimisation for a
// settled scene.
void Stats_SetOptActive(af_Stats_Data* data);
// The number of scene windows the set-up laid out.
int32_t Stats_GetSceneWinNum(const af_Stats_Data* data);
// The focus value of `type` from statistics set `set` at window `index`, with the module's weight
// (Stats_GetValueOfSet).
int64_t Stats_GetValue(const af_Stats_Data* data, int32_t type, int32_t set, int32_t index);
// The twelve G-histogram similarity results of the frame into `out` (calHistogramData, then a
// copy): 3 when they could not be computed (the previous results stay) or `out` is null, else 0.
int32_t Stats_GetHistogram(af_Stats_Data* data, int32_t out[12]);
// Computes the twelve results and rolls the profile histories; 0, or 3 for a G-histogram window
// beyond the limits (nothing changes).
int32_t calHistogramData(af_Stats_Data* data);
// The green-profile histories: taken from the current profile, or cleared.
void Stats_ResetFVHistory(af_Stats_Data* data);
void Stats_ClearFVHistory(af_Stats_Data* data);
// The 256-bin histogram histories: taken from the current histogram, or cleared.
void Stats_ResetHistHistory(af_Stats_Data* data);
void Stats_ClearHistHistory(af_Stats_Data* data);
// Prints "[s]", the `count` values (of `bits` 64, 32 or 16) each followed by a comma, and a newline.
void Stats_PrintList(const void* values, int32_t count, int32_t bits);
// Window helpers no caller uses yet: a block rectangle {x0, x1, y0, y1} grown by the multi-window
// extension against a bounding rectangle {x, y, w, h}; a rectangle {x, y, w, h} shrunk to
// percent of its size about its centre, as the centre sub-window is, w and h within 0..max.
void Stats_ExtendRect(uint16_t rect[4], int32_t ext_x, int32_t ext_y, const int32_t bound[4]);
void Stats_ScaleRect(int32_t pct_x, int32_t pct_y, uint16_t rect[4], int32_t max_w, int32_t max_h);
// Limit X (blocks per bank, block width), limit Y, the coordinate width and height, and the
// blocks per row the statistics hardware offers.
int32_t Stats_GetMaxBlkSzX(const af_Stats_Data* data);
int32_t Stats_GetMaxBlkSzY(const af_Stats_Data* data);
int32_t Stats_GetMaxWidth(const af_Stats_Data* data);
int32_t Stats_GetMaxHeight(const af_Stats_Data* data);
int32_t Stats_GetMaxBlkNumX(const af_Stats_Data* data);
// The spot window in image coordinates.
void Stats_GetSpotWindow(const af_Stats_Data* data, af_Rect* out);
// The face FV of statistics set `set` (0 face, 1 face extension, 2 landmark, 3 landmark extension):
// Stats_GetCombinedValue of that window.
int64_t Stats_GetFaceFv(const af_Stats_Data* data, int32_t set);

// ---- The statistics set-up and the per-frame flow's requests.

// What the AF core's statistics set-up hands the module for a frame's windows; the module lays
// its windows out from it.
struct af_Stats_SetupInput {
    int32_t face_valid;          // the face module's statistics windows are valid
    int32_t face_count;
    int32_t face_win[4][5];      // face, face extension, landmark, landmark extension: x, y, w, h, spare
    int32_t face_stat_win[5];    // the face statistics' reference window
    int32_t source_mode;         // the hybrid source mode (the set-up flags)
    int32_t roi_sel;             // 1 touch, 2 tracked object, 3 face, 4 centre
    int32_t face_flag;           // RoiSel 3
    int32_t grid[2];             // the hybrid's multi-window grid: columns, rows
    int32_t roi_ext;             // the ROI extension (the zoom-ROI check)
    int32_t sub_win_index;       // the PD sub-window the FV is read from
    int32_t grid_flag;           // the hybrid is on
    af_Rect af_area;
    int32_t af_area_type;
    int32_t hw_roi[4];           // the statistics region: x, y, width, height
    int32_t cen_win[2][4];       // the two centre windows: x, y, width, height
    int32_t ap2_size[2];         // the hybrid's second AP window, already scaled to 70 %
    int32_t ap2_flag;
    int32_t ozoom_flag;          // optical zoom is on
    int32_t scene1_flag;
    int32_t md_window[5];        // the depth map's window: x, y, w, h, type
    int32_t md_enable[2];        // the depth map took the spot's foreground; took the centre grid's
    uint32_t md_mask[8];         // the depth map's cells of the ROI (bit k of word k / 32: cell k)
    int32_t md_grid[2];          // the depth map's columns, rows
};
// Index conventions of the getters: a multi window out of range is the middle one, a full
// window the slot at the count, a scene window the middle multi window.
int32_t stats_MultiIndex(const af_Stats_Data* data, int32_t index);
int32_t stats_FullIndex(const af_Stats_Data* data, int32_t index);
int32_t stats_SceneIndex(const af_Stats_Data* data, int32_t index);

// Lays out the frame's windows from the geometry and the set-up input, clears the sums. 0, or
// 1 when the geometry has no blocks. `pl_words` gets the two statistics words the point-light
// module takes.
// The core's set-up input becomes the set-up block (the fields it does not give keep their
// values), then the windows are laid out. `pl_words` gets the G counts of the two point-light
// windows.
int32_t stats_SetupAfoProcess(af_Stats_Data* data, const af_AfoConfig* config, const af_Stats_SetupInput* in,
                              int32_t pl_words[2]);
// Lays out every window from `config` and the set-up block `data->setup` and clears the frame's
// sums: 0, or 1 (windows and sums as they were) when the geometry has no blocks.
int32_t stats_SetupAfoProcess(af_Stats_Data* data, const af_AfoConfig* config);
// The end-of-frame step before the sums are read.
void mf_my_checkAFO(af_Stats_Data* data);
// The frame number the module's logs and dumps use.
void Stats_SetFrameNumber(af_Stats_Data* data, int32_t frame_number);
// The first and last entry of the module's ISO list; false when the list is empty.
bool Stats_GetIsoRange(const af_Stats_Data* data, int32_t* first, int32_t* last);
// The ISO band of `iso` over the eight ISO limits I1..I8 of the threshold tuning: k when
// I(k+1) <= iso < I(k+2) (k = 0..6), -1 below I1, at or above I8 or without tuning.
inline constexpr int32_t kStatsIsoLimits = 8;
int32_t Stats_GetIsoBand(const af_Stats_Data* data, int32_t iso);
// The ISO the hardware configuration in use was built for.
int32_t Stats_GetHwIso(const af_Stats_Data* data);
struct af_Stats_SlotValues;
// The hardware threshold calibration's step of the frame, by the calibration slots' values; the
// configurations it makes go to `hw` for the focus region `area` (see Stats_UpdateHwConfig).
void Stats_RunHwCalib(af_Stats_Data* data, const af_Stats_SlotValues* slots, af_HwConfig* hw, int32_t iso,
                      const af_Rect* area, int32_t region_copy[4]);
// The phase-detection window of the statistics set-up, in image pixels.
void Stats_GetPdWindow(const af_Stats_Data* data, af_Rect* out);

// ---- The customer algorithm's statistics and hardware configuration.

// AF_CUSTOMER_PARSE_HW_STATS: the AFO buffer of `in` unpacked block by block into `out` (at most
// AF_CUSTOMER_MAX_BLOCKS records). `afo_size` is the buffer's size: banks not wholly inside it are
// skipped with a line; below 1 the parse is refused with a line and leaves module and output as
// they were.
void ParseCustomerAFO(af_Stats_Data* data, const af_CusStatsInput* in, af_CusStatsOutput* out, int64_t afo_size);
// After Stats_InitHwConfig for the customer init: the built-in threshold record, the region
// scaling from the record and the filter tables from its request tables.
void Stats_InitCustomerHwConfig(af_Stats_Data* data, const af_V1HwConfigIn* in, const af_V1HwConfigOut* rec);
// Stats_UpdateHwConfig on the first-generation record's request for `region` (x, y, w, h, fifth
// word) with the AFHwSetSgg slot's value; for the face filter the 20 region bytes also go to
// `region_copy` when given.
void updateHwConfig_Customer(af_Stats_Data* data, int32_t iso, const int32_t region[5], int32_t sgg_slot,
                             af_V1HwConfigOut* rec, int32_t region_copy[5]);
// The customer's thresholds, saturation thresholds and configuration frame into the record; 0, or
// 7 when `request` or `rec` is missing.
int32_t updateCustomerHwConfig(af_Stats_Data* data, const af_CusHwConfig* request, af_V1HwConfigOut* rec);
// The hardware threshold of `kind` (4 horizontal, 5 vertical, ...) at `iso` (getHW_TH).
int32_t Stats_GetHwThreshold(af_Stats_Data* data, int32_t iso, int32_t kind);

// ---- initialisation and tuning ----

// The tuning-slot values the module reads, handed in with the calls that read them.
struct af_Stats_SlotValues {
    int32_t hw_cali_param[3];  // scan mode, interval, range
    int32_t hw_cali_trigger;
    int32_t hw_set_filter;
    int32_t hw_set_min_thr;
    int32_t hw_set_sgg;
};
// The start values initialisation gives those slots.
inline constexpr af_Stats_SlotValues kAfStatsSlotStart = {{0, 4, 60}, 0, -1, 3000, 0};

// AF_INIT_V2: keeps the tuning record (the ISO lookup may write its level count back) and the
// initial configuration's filter tables; clears the calibration state. Returns 1.
int32_t Stats_Init(af_Stats_Data* data, const af_InitInput* in, const af_HwConfig* hw, af_hwthres_View* hwthres);
// A reloaded tuning record.
void Stats_SetParam(af_Stats_Data* data, af_hwthres_View* hwthres);
// Frames between statistics dumps ("vendor.debug.af.logstat"); 0: none.
void Stats_SetDumpInterval(af_Stats_Data* data, int32_t frames);
// Makes the record consistent before it goes to the host: block counts 16..32 x 16..128, block
// sizes within the limits and the image, grid mode 2..3, options and effective width by the image
// width. A record whose apply flag is 0 stays as it is.
void Stats_OutputHwConfig(af_Stats_Data* data, af_HwConfig* hw);
// The same for the first-generation record, whose hardware part it also fills.
void Stats_ApplyHwConfig(af_Stats_Data* data, af_V1HwConfigOut* rec);
// The mapped fields of the first-generation record into the second-generation one, and back into
// the request part.
void Stats_ConvertV1InitConfig(const af_V1HwConfigOut* rec, af_HwConfig* hw);
void Stats_ConvertV1AfoConfig(const af_HwConfig* hw, af_V1HwConfigOut* rec);
// The statistics filter type in force (0 point light, 1 preview, 2 low contrast, 3 face).
int32_t Stats_GetFilterType(const af_Stats_Data* data);
