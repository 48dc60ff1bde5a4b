// The Stats module's per-frame interface: the frame's input and output records, one frame of the
// module, the statistics words of the debug information, what the per-frame steps read of the
// frame and set in the module, the G-histogram similarity with its histories, and the dumps.
#pragma once

#include <stdint.h>

#include "af_init_items.h"
#include "af_stats_data.h"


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
    int64_t plfv;        // its point-light FV: its G count (items 16, 17, 18; of the full windows 48, 49)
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
// The debug frame reads the scene windows' G sum (0) and multi window i's saturated count (13)
// for any index: the slot after the multi windows holds what an index outside them reads.
struct af_Stats_FrameItems {
    uint64_t scene_sat;
    uint64_t spot_sat;
    uint64_t spot_sat_ratio;
    uint64_t scene_g;
    af_Stats_FrameMulti multi[kStatsMultiMax + 1];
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
    // The statistics' frame number (the debug word beside the saturated-count extremes) and the
    // configure number of the set-up's geometry: both stand until the next set-up or frame.
    int32_t debug_word;
    int32_t config_number;
    // The first and last entry of the ISO list the hardware's ISO is held to (iso_range_valid 0:
    // the tuning has no list, and the ISO is taken as it is).
    int32_t iso_range_valid;
    int32_t iso_range[2];
    af_Rect spot_window;  // the spot in image pixels (Stats_GetPdWindow), as the last set-up laid it out
    int32_t image_size[2];  // the statistics coordinate system: width, height (Stats_GetImageWidth, ...Height)
    int32_t debug_words[4];  // the statistics record's words (Stats_GetDebugWords)
};

// The saturated counts of the frame a step reads by window statistics item, as Stats_GetWinStat
// gives them: all full windows together (43), full window `index` (40), multi window `index` (13)
// and the spot (9); any other item reads 0.
inline uint64_t af_Stats_ScntItem(const af_Stats_FrameOut& rec, int32_t item, int32_t index) {
    switch (item) {
        case 43: return rec.fine.full_all.items.sat;
        case 40: return rec.fine.full[af_Stats_IndexSlot(index, kStatsFullMax + 1)].sat;
        case 13: return rec.items.multi[af_Stats_IndexSlot(index, kStatsMultiMax)].sat;
        case 9: return rec.items.spot_sat;
        default: return 0;
    }
}

// One frame of the module.
void Stats_RunFrame(af_Stats_Data* data, const af_Stats_FrameIn* in, af_Stats_FrameOut* out);

// The frame's first statistics step, as the host's inputs come in: the sums of the last bank are
// checked (mf_my_checkAFO), the frame number the module's logs, dumps and configurations carry is
// taken, then the frame's record is made as Stats_RunFrame makes it.
struct af_Stats_FrameStart {
    af_Stats_FrameIn frame;
    int32_t stats_frame;
};
void Stats_StartFrame(af_Stats_Data* data, const af_Stats_FrameStart* in, af_Stats_FrameOut* out);

// The statistics word the host's debug information carries under id 7.
int32_t Stats_GetDebugWord(const af_Stats_Data* data);

// The four statistics words the statistics record carries under ids 116 .. 119.
void Stats_GetDebugWords(const af_Stats_Data* data, int32_t out[4]);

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
// The scene step's statistics in one call: the green-profile histories taken from the current
// profile (reset) and/or cleared (clear), in that order, as the scene module asked, then the
// twelve results as Stats_GetHistogram gives them (and its return value).
struct af_Stats_HistoryRequests {
    int32_t reset;
    int32_t clear;
};
int32_t Stats_RunHistogramStep(af_Stats_Data* data, const af_Stats_HistoryRequests* requests, int32_t out[12]);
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

// The spot window in image coordinates.
void Stats_GetSpotWindow(const af_Stats_Data* data, af_Rect* out);
// The face FV of statistics set `set` (0 face, 1 face extension, 2 landmark, 3 landmark extension):
// Stats_GetCombinedValue of that window.
int64_t Stats_GetFaceFv(const af_Stats_Data* data, int32_t set);

// Frames between statistics dumps ("vendor.debug.af.logstat"); 0: none.
void Stats_SetDumpInterval(af_Stats_Data* data, int32_t frames);
