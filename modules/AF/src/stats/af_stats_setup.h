// The statistics set-up of a frame and the AFO statistics' intake: the core's set-up input, the
// window layout, the banks and whole buffers of AFO statistics, the end-of-frame step, and what the
// core's set-up step reads besides.
#pragma once

#include <stdint.h>

#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_stats_data.h"

// AF_DO_BANK_AFO: one bank of AFO statistics of `bank_bytes` bytes; `size` is the host's item
// size: a size shorter than the bank's blocks, 0 included, refuses the bank with a line.
void Stats_HandleBankAFO(af_Stats_Data* data, const void* bank, int32_t size, uint32_t bank_index,
                         uint32_t bank_bytes);
// A whole AFO statistics buffer (AF_DO_FULL_AFO, item 1 of AF_SETUP_AFO_V2) of `size` bytes: a
// bank not wholly inside it is skipped with a line; a size of 0 or less reads nothing.
void doFullAFO(af_Stats_Data* data, const void* buffer, int32_t size);

// What the AF core's statistics set-up hands the module for a frame's windows; the module lays
// its windows out from it.
struct af_Stats_SetupInput {
    int32_t face_valid;          // the face module's statistics windows are valid
    int32_t face_count;
    int32_t face_win[4][5];      // face, face extension, landmark, landmark extension: x, y, w, h, spare
    int32_t face_stat_win[5];    // the face statistics' reference window
    int32_t stats_mode;          // the statistics mode: 0 normal, 1 spot with the centre sub-window, 3 face
    // RoiSel, the face flag, the ROI extension, the area type, the optical-zoom flag and the
    // depth-map window come with the set-up but lay out no window: no field of the set-up block
    // takes them.
    int32_t roi_sel;             // 1 touch, 2 tracked object, 3 face, 4 centre
    int32_t face_flag;           // RoiSel 3
    int32_t grid[2];             // the hybrid's multi-window grid: columns, rows
    int32_t multi_pct[2];        // each multi window's size in percent of its cell, X and Y (below 1: the cell)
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


// What the set-up gives back: its result (0, or 1 when the geometry has no blocks), the G counts
// of the two point-light windows (the statistics words the point-light module takes) and the spot
// in image pixels (the window the PD search and the contrast search share, which the next
// set-up's depth-map input falls back on).
struct af_Stats_SetupOut {
    int32_t result;
    int32_t pl_words[2];
    af_Rect spot_window;
};
// The frame's set-up: the core's set-up input becomes the set-up block (the fields it does not
// give keep their values), then the windows are laid out from the geometry and the sums cleared.
void Stats_RunSetup(af_Stats_Data* data, const af_AfoConfig* config, const af_Stats_SetupInput* in,
                    af_Stats_SetupOut* out);
// Lays out every window from `config` and the set-up block `data->setup` and clears the frame's
// sums: 0, or 1 (windows and sums as they were) when the geometry has no blocks.
int32_t stats_SetupAfoProcess(af_Stats_Data* data, const af_AfoConfig* config);
// The end-of-frame step before the sums are read.
void mf_my_checkAFO(af_Stats_Data* data);
// The frame number the module's logs and dumps use.
void Stats_SetFrameNumber(af_Stats_Data* data, int32_t frame_number);
// The first and last entry of the module's ISO list; false when the list is empty.
bool Stats_GetIsoRange(const af_Stats_Data* data, int32_t* first, int32_t* last);

// The phase-detection window of the statistics set-up, in image pixels.
void Stats_GetPdWindow(const af_Stats_Data* data, af_Rect* out);
