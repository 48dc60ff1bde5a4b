// The Hybrid module: hybrid auto focus: phase detection, laser and contrast combined.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_frame_items.h"
#include "af_hybrid_frame.h"
#include "af_hybrid_input.h"
#include "af_hybrid_param.h"
#include "af_hybrid_track.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core. The
// loads write their normalised values back into them.
struct af_Hybrid_Tuning {
    af_hb_View* hb;
    af_pd_View* pd;
    af_ld_View* ld;
};

// The working buffer (15,216 bytes, allocated zeroed at af_Init). The tracking state and the PD
// reception block belong to the tracking and input stages; they are kept whole here and reset by
// InitHB.
inline constexpr int32_t kHybridHistoryMax = 20;

// The centre window choice's state from frame to frame: the weighted select's stored window, its
// change counter and outputs, and the distance select's window.
struct af_PdChoiceState {
    int32_t sel_index;
    int32_t sel_change;
    int32_t sel_dac, sel_conf, sel_pd;
    int32_t mul_index;
    int32_t sorted_count;                 // the last clustering's valid windows,
    int32_t sorted_dac[kHbPdListMax];     // their DACs ascending
    int32_t sorted_label[kHbPdListMax];   // and cluster labels
    int32_t corner_counter;               // 0..2
    int32_t corner_result;                // 101 switch, 102 no switch, 104 pending
    int32_t corner_index;
    int32_t spot_counter;                 // 0..2
    int32_t spot_result;                  // 101, 102, 104
    int32_t spot_thr;                     // 0..100
    int32_t spot_sat_limit;               // 4 or 5
    int32_t full_history[kHybridHistoryMax][4];  // newest first: centre DAC, conf, corner DAC, conf
    int32_t dyn_change;                   // the dynamic merge/select change counter
    int32_t sky_ratio;                    // the last sky ratio the host gave
};

struct af_Hybrid_Data {
    int32_t device;
    af_HybridTrackState track;     // the tracking moves' state and the core's input to them
    af_HybridTrackInput track_in;
    uint8_t track_reserved[1024 - sizeof(af_HybridTrackState) - sizeof(af_HybridTrackInput)];
    af_HybridParam param;
    af_PdReception reception;      // the PD reception block
    int32_t dafio_mode;            // DafIO mode of the reception (1 select, 2 merge, 5 spot, ...)
    int32_t assist_roi[3];         // "vendor.debug.af.assist_roi" bits 0, 1, 2
    int32_t pd_enabled, ld_enabled;
    const af_PdThresholdSet* thr_in_use;
    int32_t ap_window[5];          // x, y, w, h, tag of the last assist window
    uint8_t host_records[2][144];  // AF_SET_HYBRID_DATA1 and 2, opaque to the library
    int32_t status_read;           // 1 once AF_GET_STATUS read the records
    af_HybridTrackOutput track_out;
    uint8_t track_out_reserved[128 - sizeof(af_HybridTrackOutput)];
    int32_t mode_word;             // bit 1 PD, bit 2 LD, bit 3 stack mode
    int32_t pd_active, ld_active;
    int32_t selected;              // 2 PD, 4 LD
    int32_t fv_grid[2];            // FV sub-window grid: columns, rows
    int32_t multi_result[4];       // target DAC, value, confidence, source
    int32_t history_pos;           // newest entry + 1, 0..20
    int32_t history_target[kHybridHistoryMax];
    int32_t history_conf[kHybridHistoryMax];
    int32_t sensor_mode[3];
    af_HybridFrameInput frame_in;
    af_HybridFrameResult frame_out;
    af_PdChoiceState choice;
    // The frame input's sky-ratio context took 8 bytes of the reserve.
    // The frame result's PD words took their size of it.
    uint8_t reserved_end[2752 - sizeof(af_PdChoiceState) - sizeof(af_HybridFrameWords)];
};
static_assert(sizeof(af_Hybrid_Data) <= 15216, "af_Hybrid_Data fits its slot");
static_assert(sizeof(void*) != 8 || sizeof(af_Hybrid_Data) == 15216, "af_Hybrid_Data size");

int32_t AF_Create_Hybrid(uint32_t device);
int32_t AF_Delete_Hybrid(uint32_t device);
af_Hybrid_Data* AF_GetBuf_Hybrid(uint32_t device);
int32_t AF_GetState_Hybrid(uint32_t device);

// Host record `index` (0 or 1) from `bytes` of `record`, at most its 144 bytes; the rest of the
// record keeps what it held.
void Hybrid_SetHostRecord(af_Hybrid_Data* data, int32_t index, const void* record, int32_t bytes);
// AF_GET_STATUS's hybrid flag: 1 when both host records begin with a non-zero word; marks the
// records read.
int32_t Hybrid_ReadStatus(af_Hybrid_Data* data);

// 1 when PD or laser is enabled, else 0.
int32_t Hybrid_IsEnabled(const af_Hybrid_Data* data);

// The PD result group of one ROI kind (1 AP, 3 FD, 4 CEN) as the debug information copies it.
struct af_Hybrid_RoiDebug {
    int32_t enable;      // the group's enable word: PD active
    int32_t dac;         // its result's target position
    int32_t confidence;
    int32_t wait_count;  // frames since its last result
    int32_t source;      // its source choice: 1 list A, 2 list B
};
// False (and `out` zeroed) for another kind.
bool Hybrid_GetRoiDebug(const af_Hybrid_Data* data, int32_t roi_kind, af_Hybrid_RoiDebug* out);

// ROI kinds of the hybrid's PD sources: 1 AP (touch area), 2 OT, 3 FD, 4 centre; the same values
// as the core's ROI selection.
// 1 when the wait count of that kind's PD source is above `limit`, else 0 (0 for other kinds).
int32_t Hybrid_CheckTypeLimit(const af_Hybrid_Data* data, int32_t roi_kind, int32_t limit);
// 1 when that wait count is 0: a result arrived this frame.
int32_t Hybrid_IsTypeLimitZero(const af_Hybrid_Data* data, int32_t roi_kind);
// The threshold set in use: its weak (confidence) threshold and its wait max, the frames a Prepare
// state waits for a source.
void Hybrid_GetActiveThresholds(const af_Hybrid_Data* data, int32_t* confidence_threshold, int32_t* wait_max);
// A hybrid move begins at frame `frame_number` with the lens compensated by `compensation`.
void Hybrid_ResetTracking(af_Hybrid_Data* data, int32_t frame_number, int32_t compensation);

// ---- The records the AF core's frame steps exchange with the module: one call a step.

// The record the core keeps (af_Hybrid_Record): taken after each load of the tuning.
void Hybrid_GetRecord(const af_Hybrid_Data* data, af_Hybrid_Record* out);

// The scene input's call: the threshold set the frame chose, whether the ROI's PD source still
// waits, the spread of the target history, and the in-focus window and table step at the lens.
struct af_Hybrid_SceneIn {
    int32_t roi_kind;          // 1 AP, 2 OT, 3 FD, 4 centre
    int32_t lens_pos;
    int32_t lens_comp;         // the focus table's posture compensation
    // The focus table's copy of the hybrid table (count 0: none).
    const int32_t* table_pos;
    int32_t table_count;
    int32_t table_offset;
};
struct af_Hybrid_SceneOut {
    af_PdThresholdSet set;     // the set in use, zeros without one
    int32_t source_waiting;    // the ROI kind's source has had no result this frame
    int32_t spread;            // of the set's trigger count of newest targets above its weak threshold
    int32_t in_focus;          // the set's trigger share of the hybrid table's step at the lens
    int32_t range;             // the copy's step at the lens (0 below its first entry)
    int32_t table_index;       // and the entry it ends at
};
void Hybrid_RunSceneWords(af_Hybrid_Data* data, const af_Hybrid_SceneIn* in, af_Hybrid_SceneOut* out);

// A touch or face Prepare state's call: the threshold set's weak threshold and wait max, and the
// wait of the ROI kind's PD source, with the centre, AP and face sources' for the log.
struct af_Hybrid_PrepareWords {
    int32_t conf_threshold;
    int32_t wait_max;
    int32_t has_source;        // the ROI kind has a PD source (1 AP, 2 OT, 3 FD, 4 centre)
    int32_t wait_count;        // frames since its last result
    int32_t wait_cen, wait_ap, wait_fd;
};
void Hybrid_GetPrepareWords(const af_Hybrid_Data* data, int32_t roi_kind, af_Hybrid_PrepareWords* out);

// ---- What the AF core's per-frame steps read of the module.

// The frame's PD words (frame result `words`) from the reception block and the threshold set in
// use; run at the end of every frame.
void Hybrid_FillFrameWords(af_Hybrid_Data* data);

// ---- The host's trigger, the statistics set-up and the PD block requests.

// AF_TRIGGER outside the continuous modes: the tracking starts over.
void Hybrid_ResetOnTrigger(af_Hybrid_Data* data);
// The source mode of the frame from the set-up's requested mode, the manual mode of
// "vendor.debug.hybrid.mode" and the frame number.
void Hybrid_SetDafIOMode(af_Hybrid_Data* data, int32_t requested, int32_t manual, int32_t frame_number);
// What the statistics set-up reads of the module.
struct af_Hybrid_SetupWords {
    int32_t grid[2];           // the multi-window grid: columns, rows
    int32_t window_mode;       // 256: the depth-map windows
    int32_t md_source_active;  // the depth-map source is active
    int32_t ap2_size[2];       // the second AP window's size
    int32_t ap2_flag;
};
void Hybrid_GetSetupWords(const af_Hybrid_Data* data, af_Hybrid_SetupWords* out);
// The statistics set-up's call: the frame's source mode, then what the set-up reads of the module
// (out as Hybrid_GetSetupWords).
struct af_Hybrid_SetupIn {
    int32_t requested;     // the set-up's requested source mode
    int32_t manual;        // "vendor.debug.hybrid.mode"
    int32_t frame_number;
};
void Hybrid_RunSetup(af_Hybrid_Data* data, const af_Hybrid_SetupIn* in, af_Hybrid_SetupWords* out);
// The PD windows of a request, appended to `out` (its count names the entries written; at most
// AF_PD_WINDOW_MAX; each entry with its depth-map flag and serial number, index + 100): the touch
// area's AP window (stored as the module's AP window) and its enlarged AP2 window, the tracked
// object's OT window, and the centre ROI's grid of cells with, unless `no_extras` (a touch, object
// or face window was asked for too), its corner windows, then the spot, the depth-map OT and the
// 3x3 depth-map windows. The centre request stores the grid it used and the FV sub-window grid.
void getPdBlocks_HybridAP(af_Hybrid_Data* data, const uint8_t record[124], int32_t image_w, int32_t image_h,
                          const af_PdWindow* window, af_PdBlockAnswer* out);
void getPdBlocks_HybridOT(af_Hybrid_Data* data, const af_PdWindow* window, af_PdBlockAnswer* out);
void getPdBlocks_Hybrid(af_Hybrid_Data* data, int32_t no_extras, int32_t image_w, int32_t image_h,
                        const af_PdWindow* window, af_PdBlockAnswer* out);
// The centre window choice over `list` (the centre or the 3x3 depth-map list; `prev` the previous
// frame's) on a cols x rows grid. The weighted select ("PDSEL": spatial, confidence, distance and
// saturation weights, a new window taken after the PD smooth count of frames, the manual index)
// and the select by distance to the merged centre target ("PDMUL select", `base` the table step).
// 100, or 5 for a grid above 25 windows or without a DAC (the state then keeps its values).
int32_t Hybrid_PdSelect(af_Hybrid_Data* data, const af_PdWindowResult* list, const af_PdWindowResult* prev,
                        int32_t cols, int32_t rows);
int32_t Hybrid_PdMulSelect(af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t cols, int32_t rows,
                           int32_t base);

// The k-means clustering of the first min(n, 25) windows of `list` with a confidence of at least
// `min_conf` into `k` clusters (2..5) by DAC, weighted by confidence: 100, or -102 with fewer such
// windows than clusters. The sorted DACs and labels are kept in the choice state.
struct af_PdClusterResult {
    int32_t count;           // clusters
    int32_t centres[5];      // ascending by label; the last is the near cluster
    int32_t near_avg_dist;   // mean distance of the near cluster's windows to its centre (-1: none)
    int32_t near_avg_conf;   // their mean confidence (-1: none)
};
int32_t Hybrid_PdClassifyCluster(af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t n, int32_t k,
                                 int32_t min_conf, af_PdClusterResult* out);
// The search end's queries on the centre list: its clustering, and the median DAC of the windows
// with a confidence above `threshold` (1; 0 and a DAC of 0 when none).
int32_t Hybrid_RunPdClassify(af_Hybrid_Data* data, int32_t k, int32_t min_conf, af_PdClusterResult* out);
int32_t Hybrid_PdClassify(const af_Hybrid_Data* data, int32_t threshold, int32_t* dac);
// A failed touch search's position from the centre list, in one call: its `k` clusters at the weak
// threshold in use; `*best` becomes the near cluster's centre when its windows are on average
// more confident than the set's touch weak threshold (the confidence a touch PD result needs),
// else the median of the windows above that threshold, else keeps its value.
void Hybrid_PdFailPosition(af_Hybrid_Data* data, int32_t k, int32_t* best);

// The corner take-over check ("CornerPD") against the centre confidence `cen_conf`: the most
// confident corner window nearer than the target limit gains a frame when the centre is weak (or
// the sky track holds); two such frames switch (101, `*chosen` its index) unless the depth map is
// in use, one is pending (104), none 102.
int32_t Hybrid_CornerPdCheck(af_Hybrid_Data* data, int32_t cen_conf, int32_t* chosen);
// The full-ROI corner check ("FullPD", corner type 4) with the centre confidence and DAC and the
// previous mode (4: the corner in use, the centre threshold raised by 5): the corner gains while it
// is confident, steady over the last three frames and not split in depth, and the centre is weak.
// Results as CornerPD; `*chosen` the corner's place in the 3 x 3 layout.
int32_t Hybrid_FullPdCheck(af_Hybrid_Data* data, int32_t cen_conf, int32_t cen_dac, int32_t prev_mode,
                           int32_t* chosen);

// The spot checks: whether the spot window takes over, by its target nearer than the centre's
// `centre_dac` by more than the spot threshold (percent of the table span, a confident spot, the
// frame's saturation ratio below the limit), or by its saturation above the threshold. Two frames
// switch (101), one is pending (104), none 102; a winning spot (or a pending one under the previous
// mode `prev_mode` 5) lowers the threshold by 2 and the limit to 4.
int32_t Hybrid_SpotDistanceCheck(af_Hybrid_Data* data, int32_t centre_dac, int32_t prev_mode);
int32_t Hybrid_SpotSaturationCheck(af_Hybrid_Data* data, int32_t prev_mode);

// Whether the window choice for `roi_kind` is about to switch (a dynamic merge/select change, a
// pending corner or spot take-over, or the customer's word): the tracking step waits for it.
int32_t Hybrid_IsDynamicSwitchPending(const af_Hybrid_Data* data, int32_t roi_kind);

// The hybrid table's step at position `x` with the compensation `comp`: the gap below the first
// entry at or beyond x (the last gap when none is); `*index` that entry (may be null).
int32_t Hybrid_TableStep(const af_Hybrid_Data* data, int32_t x, int32_t comp, int32_t* index);
// The neighbour check ("N Check") of window `index` of `list` on a cols x rows grid: 101 when a
// window around it lies within `pct` percent of the table step at its DAC, else 102; -102 for an
// index beyond the kept list.
int32_t Hybrid_NeighbourCheck(const af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t cols, int32_t rows,
                              int32_t index, int32_t pct);

// Appends `w` with its depth-map flag to `out` (kept within `capacity`, itself at most
// AF_PD_WINDOW_MAX): past the capacity the last entry is replaced; a capacity below 1 takes
// nothing. The entry's index, or -1. `label` (null for none) and the entry are logged.
int32_t Hybrid_AppendPdWindow(af_PdBlockAnswer* out, int32_t capacity, const af_PdWindow& w, int32_t md_flag,
                              const char* label);
// The corner windows (kind 5) of corner `type` with the corner size, the offsets and the image
// size; returns the next index (the count of `out`).
int32_t Hybrid_AddCornerWindows(int32_t type, int32_t corner_w, int32_t corner_h, int32_t offset_x, int32_t offset_y,
                                int32_t image_w, int32_t image_h, int32_t md_flag, int32_t capacity,
                                af_PdBlockAnswer* out);
// `in` scaled by `pct_x` and `pct_y` percent around its centre and clipped to the image; kind and
// word are kept.
void Hybrid_ScaleWindow(int32_t pct_x, int32_t pct_y, const af_PdWindow* in, int32_t image_w, int32_t image_h,
                        af_PdWindow* out);
// The lens-at-target check: in AF states 10 and 5 with a positive `min_conf`, `*flag` becomes 1
// when `position` lies within `threshold` per mille of the range [range_a, range_b] (its span
// held to 1..1000) from the frame's PD target and that target's confidence exceeds `min_conf`;
// otherwise `*flag` keeps its value.
void Hybrid_CheckLensMove(const af_Hybrid_Data* data, int32_t position, int32_t af_state, int32_t threshold,
                          int32_t min_conf, int32_t* flag, int32_t range_a, int32_t range_b);

// ---- initialisation and tuning ----

// The PD and laser enables of the pd and ld blocks.
void Hybrid_SetParam(af_Hybrid_Data* data, int32_t pd_enable, int32_t ld_enable);

// What the core hands the module when hybrid AF is on (initAF_hybrid).
struct af_Hybrid_Setup {
    af_Hybrid_Tuning tuning;
    int32_t local_fs_mode;       // AFFullScanMode
    int32_t local_fs_param[2];   // AFFullScanParam values 1 and 2: width, height
    int32_t table_first;         // the active table's boundary pair
    int32_t table_last;
    int32_t table_span;          // its last minus its first position
    int32_t limit_a;             // 9999
    int32_t limit_b;             // 120
    int32_t assist_roi;          // "vendor.debug.af.assist_roi"
    int32_t scalable_pd;         // "vendor.debug.af.scalable_pd"
    int32_t nxn_roi;             // "vendor.debug.af.nxn_roi"
    int32_t md3x3;               // "vendor.debug.af.md3x3" (-1 when unset)
    int32_t filter_words[2];     // two words of the statistics filter set
    int32_t hb_table_offset;     // the hybrid table: offset, point count and positions
    int32_t hb_table_count;
    const int32_t* hb_table_pos;
    int32_t iso_first;           // statistics ISO of the first and of the last ISO level
    int32_t iso_last;
    int32_t sensor_mode[3];      // the core's three sensor-mode words
};
void Hybrid_Setup(af_Hybrid_Data* data, const af_Hybrid_Setup* setup);
void Hybrid_ResetHistory(af_Hybrid_Data* data);
void InitHB(af_Hybrid_Data* data);

// ---- the frame ----

// One frame of hybrid work on the filled frame input: 100, or -999 without a buffer.
int32_t Hybrid_ProcessFrame(af_Hybrid_Data* data);
// The PD thresholds of the frame (weak by LV or moving track, TAF and point-light strong).
void UpdatePdCfg(af_Hybrid_Data* data);
// The laser-or-PD choice of the frame and its result.
void Hybrid_ChooseSource(af_Hybrid_Data* data);
void Hybrid_SourceResult(af_Hybrid_Data* data);
// The threshold set for the selected source and the frame's ROI kind.
void Hybrid_ChooseThresholds(af_Hybrid_Data* data);
// The input stages: the PD results of the frame (100), and the laser's given the frame's PD target
// and confidence (100).
int32_t Hybrid_DafIOInput(af_Hybrid_Data* data);
int32_t Hybrid_LaserInput(af_Hybrid_Data* data, int32_t pd_target, int32_t pd_confidence);
// The reception block to its start state (InitHB).
void Hybrid_ResetReception(af_Hybrid_Data* data);
// The confidence of `kind` in `list` of age `age` (the previous confidence `prev` at age 1, 0 when
// older); for kinds 4 and 11 with outputs, the grid's merged (or first) DAC, confidence, PD value.
int32_t Hybrid_GatherPdKind(af_Hybrid_Data* data, const af_WinStatBuf* list, int32_t kind, int32_t prev, int32_t age,
                            int32_t* dac, int32_t* conf, int32_t* pd_value);
// The PDMUL merge of a cols x rows grid of gathered windows: 100, or -999 when nothing merged.
int32_t Hybrid_PdMulMerge(af_Hybrid_Data* data, int32_t cols, int32_t rows, const af_PdWindowResult* list,
                          const af_PdWindowResult* prev, int32_t* dac, int32_t* conf, int32_t* pd_value);
// A list B window's raw confidence on the module's 0..100 scale.
int32_t Hybrid_RemapConfidence(const af_Hybrid_Data* data, int32_t kind, int32_t saturation, int32_t raw);
// List A or B for a kind (kChoiceCen, kChoiceAp, kChoiceFd, kChoiceCor): 1 A, 2 B, 0 none; the
// kind's source choice takes the decision.
struct af_PdSourceAsk {
    int32_t slot;          // kChoice*
    int32_t a, b;          // the lists may be chosen
    int32_t conf_a, conf_b;
    int32_t strong, weak;  // the kind's thresholds
    int32_t q1, q2;        // the kind's level-1 and level-2 values
};
int32_t Hybrid_ChoosePdSource(af_Hybrid_Data* data, const af_PdSourceAsk* ask);
// The window choice among the centre (or 3x3) windows: DAC, confidence, PD value, curve range,
// sub-window index and DafIO mode.
struct af_PdWindowChoice {
    int32_t dac, confidence, pd_value, curve_range, sub_index, mode;
};
// The centre choice over `list` (`prev` the previous frame's) on a cols x rows grid after the
// previous mode `prev_mode`: one window, the weighted select (mode 1), the merge with the distance
// select's window (2) or the spot (5) by the Merge/Select option and the dynamic check, the spot
// when forced, then a corner taking over (4). An option outside 1..5 keeps `prev_mode` with the
// values the selects stored last.
void Hybrid_ChooseCentrePd(af_Hybrid_Data* data, const af_PdWindowResult* list, const af_PdWindowResult* prev,
                           int32_t cols, int32_t rows, int32_t prev_mode, af_PdWindowChoice* out);
// The dynamic merge/select check ("Dynamic M/S") between the requested mode and the current one:
// select (1) when the weighted select's window lies in the near cluster, agrees with its
// neighbours, is confident, is not sky and the clusters lie far enough apart; else the requested
// mode. A change is taken once it persists for the HB smooth count (half of it while requested
// and current differ); above the HB dynamic ISO the requested mode is taken at once. The sky
// ratio is asked at most once per call. Returns the mode.
int32_t SelectSky(af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t cols, int32_t rows, int32_t requested,
                  int32_t current);
// The HB distance percentage at the lens position: the Dist values at inf and at mac interpolated.
int32_t Hybrid_DistAtLens(const af_Hybrid_Data* data);

// Target history operations.
enum {
    kHybridHistReset = 0,
    kHybridHistCheck = 1,
    kHybridHistPush = 2,
    kHybridHistWeighted = 3,
    kHybridHistSpread = 4,
    kHybridHistTable = 5,
};
struct af_HybridHistoryEntry {
    int32_t target, unused, confidence;
};
// 100, or -999 without a buffer; the weighted targets and the spread go to `result`.
int32_t Hybrid_UpdateHistory(af_Hybrid_Data* data, int32_t op, const af_HybridHistoryEntry* entry, int32_t count,
                             int32_t min_conf, int32_t* result);
// The hybrid fine search's start: the weighted target of the history's last three entries (the
// lens position when none weighs) and the threshold set's weak threshold and wait max
// (Hybrid_GetActiveThresholds), which the core's permission test of the point-light search reads.
struct af_Hybrid_FineStart {
    int32_t weighted_target;
    int32_t conf_threshold, wait_max;
};
void Hybrid_StartFineSearch(af_Hybrid_Data* data, int32_t position, af_Hybrid_FineStart* out);

// ---- the tracking move ----

// One frame of the hybrid move on the filled tracking input: the next lens position and whether
// the move goes on, stops, or hands over to a fine or a contrast search, in the tracking output.
// 100, or -999 without a buffer.
int32_t Hybrid_RunTracking(af_Hybrid_Data* data);
// The one-shot step of a move: its next position and the move state (kTrack*), from the frame's
// target, the threshold set in use and the core's stability bytes.
int32_t OneShot(af_Hybrid_Data* data);

// The step plan of the move mode: how far (distance), how fast (percent of the distance per frame)
// and which way (+1 toward mac, -1 toward inf) the lens goes toward `target` of confidence `conf`;
// `step_cur` and `step_tar` the table steps at the lens and at the target.
struct af_HybridStepPlan {
    int32_t mode, speed, distance, direction;
};
void Hybrid_StepPlan(af_Hybrid_Data* data, int32_t target, int32_t conf, int32_t step_cur, int32_t step_tar,
                     af_HybridStepPlan* out);
// Whether a fine search must follow the move ("HBTrackM4"): 101 needed, 102 not; the check bits go
// to the tracking output and `*abnormal_ok` (may be null) says whether the abnormal-window check
// passed.
int32_t Hybrid_FineSearchCheck(af_Hybrid_Data* data, int32_t conf, int32_t* abnormal_ok);
// The convergence threshold F at the lens position, in DAC.
int32_t Hybrid_ConvThreshold(const af_Hybrid_Data* data, int32_t conf, int32_t need_fs);
// The hunting check ("move hunt") of a frame toward `target`: 1 when the lens has reversed toward a
// confident far target the HB hunt count of times within the HB hunt itv frames.
int32_t Hybrid_MoveHunt(af_Hybrid_Data* data, int32_t target, int32_t conf);

// The table steps. Scaled: the step at `x` times a percentage moving from `first` at the table's
// infinity end to `last` at index n, over 100.
int32_t Hybrid_TableStepScaled(const af_Hybrid_Data* data, int32_t x, int32_t comp, int32_t first, int32_t last,
                               int32_t n);
// The same percentage of the step, as the scene input reads it (the in-focus window of a position).
int32_t Hybrid_CalcWeightedTarget(const af_Hybrid_Data* data, int32_t x, int32_t comp, int32_t first, int32_t last,
                                  int32_t n);
// The step search on another copy of the hybrid table (`count` positions `pos` relative to
// `offset`, as the focus table keeps it): the step and `*index` (may be null) of the first entry at
// or beyond x; index 0 and step 0 when none is, or with fewer than two points.
int32_t Hybrid_FindTableIndex(const int32_t* pos, int32_t count, int32_t offset, int32_t x, int32_t comp,
                              int32_t* index);
