// The Main module: the AF core's own per-device state. af_Main_Data holds the eighteen groups of
// the core's state in a fixed order; each group gets its fields with the code that uses them, and
// the buffer is allocated at its full size whatever the fields declared so far.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_debug_history.h"
#include "af_debug_list.h"
#include "af_debug_pack.h"
#include "af_db_Schema.h"
#include "af_ltc.h"
#include "af_mf.h"
#include "af_depthmap.h"
#include "af_fdaf.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_hybrid_frame.h"
#include "af_init_items.h"
#include "af_pointlight.h"
#include "af_process_items.h"
#include "af_search_Adapter.h"
#include "af_scene.h"
#include "af_search_Function.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "cam_debug_channel.h"
#include "af_tuning_slots.h"
#include "af_tuning_view.h"

// The lens-timing compensation's three exposure durations of the AF window, us (af_adp_comp.h).
struct af_AdpSpans {
    int32_t before;  // BeforeM: the lens had not started
    int32_t moving;  // MIng
    int32_t after;   // AfterM: the lens had arrived
};

struct af_db_DBHandle;
namespace config {
struct af_group_Param;
}  // namespace config

// The buffer's allocated size.
inline constexpr uint32_t kAfMainDataSize = 148432;

// The twenty tuning sub-blocks in use, in this order, all into the device's working copy of its
// tuning (UpdateAFParamPtr), taken from the loaded group record or from the Main copy of the
// NVRAM block. The lasercali block has none.
struct af_TuningPtrs {
    af_revs_View* revs;
    af_coefs_View* coefs;
    af_scene0_View* scene0;
    af_scene1_View* scene1;
    af_scene2_View* scene2;
    af_pd_View* pd;
    af_ld_View* ld;
    af_face_View* face;
    af_common_View* common;
    af_pl_View* pl;
    af_dual_View* dual;
    af_temperr_View* temperr;
    af_ze_View* ze;
    af_calitable_View* calitable;
    af_hbtable_View* hbtable;
    af_hwthres_View* hwthres;
    af_hb_View* hb;
    af_easytuning_View* easytuning;
    af_search_View* search;
    af_opticalzoom_View* opticalzoom;
};

// Group 4: the words that rewrite tuning after every choice of the parameter source, and the
// tuning-derived words.
struct af_MainTuningWords {
    int32_t preset;       // 2..8 select a preset; other values none
    int32_t verify_flow;  // "vendor.debug.pd_verify_flow.search_dump.enable"; above 0: the override
    int32_t max_dac;      // largest lens DAC of the init record; 0 until initialisation
    // From the common and coefs tuning blocks (afc_applyCommonParam).
    int32_t af_done_delay;        // frames
    int32_t fsc_frame_delay;      // frames
    int32_t default_frame_time;   // frameT, ms: the frame time before the first timestamp
    int32_t hw_config_latency;    // frames
    int32_t lens_group[6];        // {0, the three approach steps, the fourth, common word 20}
    int32_t fv_opt;               // "vendor.debug.af.fv_opt"
    int32_t common_word_44;
    int32_t spot_roi_w;           // percent of the image
    int32_t spot_roi_h;
    int32_t user_load_opt;
    int32_t adp_comp_enable;
    int32_t lens_moving_time_us;
    int32_t soft_ev_diff_thr;     // "vendor.debug.af.softEvDiffThr"
    int32_t lock_ev_range;        // "vendor.debug.af.lockEvRng"
    int32_t full_frame_w;         // full-frame AF size
    int32_t full_frame_h;
    int32_t full_frame_mode;      // 3 with a full-frame size of at least 2, else 0
    int32_t dzoom_check;          // digital-zoom check; also the zoom-ROI ISO limit from 16 up
    int32_t dzoom_ratio;          // x100; 0: from the focus area
    int32_t flat_fv_active_idx;   // 0..30: the published-table entry the flat-sky test compares with
    int32_t coefs_word_72;        // at least 1 (30 when the tuning gives less)
    // Per-frame words of the flow.
    int32_t hyperfocal_pos;       // DAC
    int32_t trigger_flag;         // mTrig: 1 after the trigger command in AF mode 1, 0 after cancel
};

// The AE inputs of a frame as the focus flow reads them.
struct af_MainAeInputs {
    int32_t threshold;       // the soft-AE-stable limit on |target difference|; negative: AE inputs raw
    int32_t target_diff;
    int32_t bv_base;         // -1 with the alternative source
    int32_t bv_base_in;      // the BV base as the host gave it
    int32_t ae_flag;         // 0..1
    int32_t bv;
    int32_t ae_stable;
    int32_t soft_ae_stable;
    int32_t lv_diff_large;
    int32_t need_conv;
};

// The 16 newest frame times, ms, by frame number modulo 16.
inline constexpr int32_t kAfFrameTimeRing = 16;

// Group 5: the per-frame control words.
struct af_MainFrameControl {
    // The lens control's memory.
    int32_t pushed_request;       // the bracket shift's request, DAC
    int32_t last_push_trigger;    // the bracket trigger of the last frame
    int32_t last_target;          // the last lens-control target (-1: none yet)
    int32_t last_written_target;  // the last lens-control target recorded in the debug information
    // The frame interval (frames between AF frames; 0 every frame).
    int32_t frame_interval;
    int32_t large_ap_ratio;       // percent; 0 takes 90
    int32_t large_ap_frames;      // 0 takes 2
    int32_t lv;                   // the frame's LV
    int32_t lens_temp;            // the frame's lens temperature
    int32_t tilt;                 // how far the camera faces up or down, percent
    af_MainAeInputs ae;
    // The frame-time estimate.
    int32_t prev_ts_valid;        // a timestamp has been seen
    int32_t prev_ts_sec;
    int32_t prev_ts_usec;
    int32_t frame_times[kAfFrameTimeRing];
    // One-shot bookkeeping after a capture request.
    int32_t one_shot_flag;
    int32_t one_shot_count;
    int32_t no_need_fs;
    int32_t no_need_fs_count;
    int32_t capture_intent;       // 1: a capture was requested; no record gives it: 0
    // Words the commands set (they arrive with the commands).
    int32_t af_request;           // the AF-request flag of the trigger command
    int32_t lock_flag;            // 1 after the lock command, 0 after unlock
    int32_t trigger_request;      // set by the trigger command, cleared at every frame's end
    // The scene statistics of the frame and the sync wait.
    int32_t histogram[12];        // Stats_GetHistogram's twelve results
    int32_t sync_wait;            // 3 a synchronised search started, 1 the first launch waits, 0 none
    int32_t soft_stable_search;   // a search may start on soft AE stability alone
    int32_t cali_start;           // the temperature calibration is to start
    // Words of the hybrid and tracking steps the scene input carries (their steps write them).
    int32_t hunting_timeout;      // the hybrid tracking's abort flag
    int32_t retrigger_caf;        // 1 after the hybrid step asked for a contrast search
    int32_t object_words[8];      // object tracking: valid, x, y, w, h, word, count, stable permission
    int32_t ot_last_valid_frame;  // the frame of the last valid tracking input
    int32_t ot_last_updated;      // the last "updated" answer, kept while the gap is short
    int32_t face_hist_thr[2];     // horizontal and vertical face-histogram thresholds; no record gives them: 0
    int32_t isd[10];              // the frame's scene summary for the debug information
    // The last statistics set-up's records as the host gave them (window statistics 1 and 2, the
    // 676-byte record), each with its given flag; the frame reads these copies.
    af_WinStatBuf setup_lists[2];
    af_AfoFrameRecord setup_record;
    int32_t setup_given[3];
    // The depth map's context, input record and result block.
    af_md_Context md_context;
    af_md_Input md_input;
    af_md_Output md_output;
    // The depth-map flag: this set-up's depth map took the foreground of the ROI's PD window (its
    // spot or multi-window flag); 0 while the hybrid's depth-map source is inactive.
    int32_t md_flag;
    // List A as the hybrid reads it while the depth map is on for the ROI: each window's result
    // the depth map gave (its foreground where it took it).
    af_WinStatBuf md_list;
};

// Group 6: the zoom crop last seen and what it makes of the focus area.
struct af_MainZoomConfig {
    af_Rect crop;
    int32_t crop_value;
    int32_t ratio;        // sensor output width x 100 / crop width
    int32_t roi_check;    // the zoom-ROI check flag: the centre ROI follows the zoomed spot window
};

// Group 3: the AF state history, oldest overwritten first. The current state is the entry at
// `index` (read clamped to 0..29).
inline constexpr int32_t kAfStateHistoryCount = 30;
struct af_StateHistoryEntry {
    int32_t frame;  // the frame number when the state was set
    int32_t state;  // af_StateEnum
};
struct af_MainStateHistory {
    af_StateHistoryEntry entries[kAfStateHistoryCount];
    int32_t index;  // the newest entry
};

// The AF mode: what a frame runs.
enum af_AlgoModeEnum : int32_t {
    kAfModeManual = 0,          // manual focus to the MF target
    kAfModeSingle = 1,          // single auto focus: a trigger starts one focus run
    kAfModeCafVideo = 2,        // continuous auto focus
    kAfModeCafPicture = 3,
    kAfModeAuto = 4,            // auto focus without the trigger flag
    kAfModeManualInf = 5,       // manual focus to the focus table's infinity reference
    kAfModeMF = 6,              // AF_ALGO_MODE_MF: manual focus
    kAfModeFullScan7 = 7,       // full scan
    kAfModeFullScan = 8,
    kAfModeCafAlias = 9,        // taken by AF_SET_MODE and stored as 2
    kAfModeCalibration = 10,    // temperature calibration
    kAfModeLocalFullScan = 11,  // local full scan
    kAfModeNone = 12,           // AF_SET_MODE without a mode; runs nothing, as every other value
};

// Group 7: the AF mode (af_AlgoModeEnum) and the one before it.
struct af_MainMode {
    int32_t mode;
    int32_t prev_mode;
};

// Group 9: the focus position asked for and the focus table's valid range, DAC.
struct af_MainFocus {
    int32_t requested_pos;
    int32_t range_max;
    int32_t range_min;
};

// The point-light walk's words (the core's own marks around the point-light module's search).
struct af_MainPlfWords {
    int32_t contrast_mark;  // the point-light contrast search ran in this search
    int32_t scene_flag;     // a confident point-light scene was seen
    int32_t at_start;       // the scene flag when the walk's entry check last ran
    int32_t searching;      // set by a direction change, cleared by each step
    int32_t plfv_max_stop;  // the walk stopped on the PLFV maximum
    int32_t full_path;      // the walk ran the whole table without a peak
    int32_t search_mode;    // 1 walks the table whatever the scene; no writer: 0
    int32_t prev_scnt;      // the Scnt of the last step
    int32_t moves;          // the walk's moves in this pass (a walk may take over mid-search)
};

// Group 11: the frame's clock and lens, and the bookkeeping of the running focus search.
struct af_MainFlow {
    int32_t frame_time;        // ms
    int32_t frame_number;      // 1 .. 9998, then 1 again
    int32_t lens_pos;          // where the focus lens is, DAC
    int32_t zoom_pos;          // where the zoom lens is
    int32_t zoom_target;       // the zoom position asked for
    int32_t lens_not_ready;    // 1: the focus output keeps its value
    int32_t zoom_not_ready;    // 1: the zoom output keeps its value
    int32_t iso;
    af_Rect af_area;           // the AF area of the frame
    int32_t af_area_type;
    // The frame's zoom words: zoom active (0 none, 1 the optical zoom alone, 2 a digital zoom),
    // optical zoom (1 on), digital ratio x100, zoom travel.
    int32_t zoom_words[4];
    int32_t search_type;       // 0 idle or Monitor, 1 hybrid Prepare, 2 hybrid fine search, 3 contrast, 4 INIT
    int32_t keep_lv_diff;
    int32_t keep_lv_diff_enable;  // no record gives it: 0, the search type never keeps the LV difference
    int32_t search_success;    // the last search found its peak
    int32_t search_finished;
    int32_t mf_target_sent;    // the manual move's own target went to the lens (its last approach)
    int32_t trigger_type;      // 0 none, 1 hybrid target, 2 contrast search
    int32_t latest_target[4];  // the hybrid's latest target: position, reserved, confidence, reserved
    int32_t fv_win_kind;       // 1 CAF ROI, 3 normal, 5 PD sub-window, 6 second AP window
    int32_t sub_win_index;     // the PD sub-window the FV is read from (kind 5)
    // The run's start on the published AF table.
    int32_t search_dir;        // +1, -1, 0 before the first search
    int32_t search_start;      // lens position the search starts from
    int32_t table_start_index;
    int32_t table_min;         // the published table's ends clamped to the focus range
    int32_t table_max;
    int32_t pl_boundary_pos;   // the point-light search's table bound
    int32_t step_index;
    int32_t plf_pass;
    int32_t back_jump_index;
    int32_t reverse_delay;     // frames before a reversal may start
    int32_t speed_move[2];     // reverse delays: the second when positive, else the first
    int32_t hw_check_countdown;
    int32_t bg_to_full;
    int32_t exif_written;
    int32_t ae_settle_count;   // i4AEsCdCnt: frames the CAF prepare waits for AE
    int32_t zec_active;        // zoom-effect compensation in the running search
    int32_t fine_search_status;
    int32_t fine_search_done;
    // The state machine's own words.
    int32_t run_counter;         // dispatcher calls, printed in the frame line
    int32_t frame_scratch;       // cleared at every dispatcher call
    int32_t trigger_target[4];   // the target a Prepare state acts on: position, reserved, confidence, reserved
    int32_t first_search;        // INIT may take the hybrid way for a face or object; no record gives it: 0
    int32_t skip_init;           // Monitor entered INIT with the ROI-update flag: INIT waits a frame
    int32_t last_trigger_frame;  // frame number of the last re-trigger
    int32_t zoom_track_request;  // the scene saw a settled zoom change; CAF Prepare consumes it
    int32_t ae_settle_enable;    // CAF Prepare waits for AE while this is on; no record gives it: 0
    int64_t monitor_fv;          // the focus value at the scene-change step, for the debug information
    int32_t target_info[2];      // the search end's target: position, reserved
    // What this frame's scene-change step decided, for the handlers after it.
    int32_t scene_change;        // refocus with a contrast search
    int32_t scene_hybrid;        // refocus with a hybrid move
    int32_t scene_zoom_tracking; // a zoom change has settled
    int32_t scene_face;          // face AF owns the focus region
    int32_t scene_object;        // object tracking owns the focus region
    // The frame's inputs the state machine reads (copied in by the per-frame flow).
    int32_t flash;               // 1 on a flash frame
    int32_t taf_area;            // 1 while the host marks a touch AF (the input's word 92)
    int32_t taf_target;          // the same word: non-zero lets a touch take the hybrid way
    int32_t image_w;             // sensor output size
    int32_t image_h;
    af_Rect zoom_crop;           // the frame's zoom crop and its value
    int32_t zoom_crop_value;
    // The search ROI of a contrast search, percent of the image.
    int32_t caf_roi_pct[2];      // from the statistics set-up
    int32_t caf_ext_iso;         // CAFWinFvExtISO: above it (and hybrid on) the extended size is used
    int32_t caf_ext_pct[2];      // CAFWinFvExtW, CAFWinFvExtH
    int32_t search_roi_pct[2];   // the sized and clamped search ROI
    int32_t search_roi_used[2];  // what the search uses: the point-light tuning's size where set
    // The hybrid windows INIT prepares for the hybrid Prepare states.
    int32_t hybrid_roi_pct[2];
    int32_t hybrid_win[4];
    af_Rect hybrid_full_roi;     // the hybrid window record: the AF area, or the full ROI in centre AF
    int32_t hybrid_full_roi_type;
    int32_t full_roi_pct[2];     // the full ROI's share of the image, percent
    int32_t full_roi_flag;
    int32_t pd_grid_rows;        // phase-detection window rows configured
    int32_t pd_win_type;         // of the hybrid result: 4 the sub-window grid
    int32_t pd_win_mode;         // of the hybrid result: 512 the second AP window
    // The host's frame as the per-frame flow keeps it.
    int32_t time_src;            // 0 the frame's timestamp, 1 none given
    uint32_t gyro_mag;           // the gyro vector's length
    int32_t stats_frame;         // the statistics' frame number: the input's, never negative
    int32_t iso_hw;              // the frame's ISO within the statistics' ISO list
    int32_t state_word;          // the input's word 92
    int32_t prev_roi_sel;        // the ROI selection of the last frame
    int32_t roi_sel_changed;
    int32_t equiv_pos;           // the position the lens is taken to be at
    int32_t remembered_pos;      // the focus output before this frame's lens control
    int32_t lens_moving_time;    // us, with optical zoom
    int32_t lock_level;          // the AFLockEn slot of this frame
    // The statistics set-up's words.
    int32_t hybrid_grid[2];      // the hybrid's multi-window grid: columns, rows
    int32_t stat_image[2];       // the statistics image of the set-up: width, height
    int32_t pl_stat_words[2];    // what the statistics set-up gave the point-light module
    // The PD sub-window table: the type-5 (corner) windows of the last centre PD block request.
    af_PdWindow pd_sub_windows[AF_PD_WINDOW_MAX];
    int32_t pd_sub_count;
    // The hybrid tracking state's words.
    af_Rect hybrid_step_win;     // the statistics window of the last hybrid step
    int32_t hybrid_step_win_type;
    int32_t pl_scene_words[3];   // IsCenPlScene, IsApPlScene, the Dafmov enable
    int32_t pl_scene_count;      // frames a point-light scene held during the move
    int32_t pl_scene_qualified;  // the last frame qualified
    int32_t pl_scnt_max[3];      // the largest Scnt: value, statistics word, lens position
    int32_t pl_scnt_min[3];      // the smallest non-zero Scnt
    int32_t pl_scnt_prev;        // the Scnt of the last step, the point-light reference
    // The hybrid frame's other two target records (PD, laser: position, reserved, confidence,
    // reserved) and the source it selected (2 PD, 4 laser).
    int32_t pd_target[4];
    int32_t ld_target[4];
    int32_t hybrid_selected;
    // The hybrid frame's PD words as the exchange took them: the scene input, the full scan, the
    // status data and the depth map read this copy.
    af_HybridFrameWords hybrid_words;
    int32_t window_lock;         // sub-window 0 and the dynamic fine-search window; no record gives it: 0
    af_MainPlfWords plf;         // the point-light walk
    // The statistics module's record of the frame, taken with hybrid AF on once the host's inputs
    // are in: the exchange, the hybrid move and its fine-search window choice read it.
    af_Stats_FrameOut stats_record;
    // The multi-camera sync's answer of the frame (36 bytes), taken at the sync input step: the
    // scene input, the monitor, the lens control, the logs and the sync output read it.
    af_SyncAF_FrameOut sync_record;
    // The manual-focus scan control as the mode forcing set it (40 bytes), its state kept current
    // by the answers of the frame's MF runs: the mode's run, the search type and the logs read it.
    af_MF_ScanControl mf_record;
    // The scene module's record (156 bytes), answered at the frame's start, by the scene-change
    // step and by every reference renewal: the frame's later steps and the state read it.
    af_Scene_FrameOut scene_record;
    // The focus table's and the lens temperature's records of the frame (16 + 196 + 8 bytes), taken
    // in the frame's inputs: the later steps and the state read them instead of asking again. The
    // start words are the table as the last frame left it, before this frame's zoom and posture.
    af_Table_FrameStart table_start;
    af_Table_FrameWords table_record;
    af_LTC_FrameOut ltc_record;
    // The face AF module's record of the frame (640 bytes), taken at the set-up's face step
    // and brought up to date by the calls that change it later (face FVs, face map, PD request, tuning).
    af_FDAF_FrameOut fdaf_record;
    // The AI segmentation's record of the frame (720 bytes), taken at its per-frame step.
    af_AISEG_FrameOut aiseg_record;
    // The hybrid module's record (12 bytes), taken after each load of the tuning: the frame steps
    // read here whether hybrid AF is on and the loaded switches of its windows.
    af_Hybrid_Record hybrid_record;
    // The point-light module's words of the frame (40 bytes), taken with the host's input bytes:
    // the hybrid exchange, the filter choice and the hybrid move (its scene test too) read them.
    af_PointLight_FrameWords pointlight_record;
};

// Group 8: the frame's results, kept whole to be copied out.
struct af_MainResults {
    af_HandleOutput output;
    af_HwConfig hw_config;
};

// Group 12: the device's parameter database.
struct af_MainDatabase {
    af_db_DBHandle* handle;
    config::af_ParamMap* row;       // the handle's current parameter-map row
    config::af_group_Param* group;  // the loaded group record, only read; null until a set is loaded
};

// Group 13: the debug information. The list is what the host reads; the block's items are packed
// into it (or into a buffer of the host) when the host asks.
inline constexpr int32_t kAfDebugPackBufferSize = 8192;
struct af_MainDebug {
    af_DebugInfo list;
    af_DebugInfo saved;  // the list as the host's request found it, put back after the copy out
    af_DebugItem items[kAfDebugItemCount];
    uint8_t area[kAfDebugDataSize];  // the items' bytes
    uint8_t pack_buffer[kAfDebugPackBufferSize];
    // Words the host's request adds to the list while their gates are set. Nothing the library
    // keeps writes them: both gates stay 0 and neither record goes out.
    int32_t id177_gate;       // id 177 goes out while this is positive
    int32_t id177_value;
    int32_t id315_enable;     // the group 315 record goes out while this is non-zero
    int32_t id315_words[9];
    int32_t date_done;        // the database's date has been read (it is read once)
    af_DebugSearchFrames search_frames;
    af_DebugMonitor monitor;
    int32_t search_countdown;  // frames still recorded as search frames after a search ends
    af_AfInfoSummary summary;  // what AF_GET_AF_INFO returns
    af_DebugStateWords state_words;
    af_DebugDynHistory dyn_history;
};

// Group 14: the parameter-map rows of AF_SET_PARAM_MAP_KEY_ORG: the current one and the one it
// replaced.
struct af_MainParamRows {
    config::af_ParamMap previous;
    config::af_ParamMap current;
};

// Group 15: the contrast search: its handle, the adapter that drives it (holding its copy of the
// interface) and the camera-debug channel the adapter serves the tuning commands on.
inline constexpr int32_t kAfSearchSteps = 30;
// The temperature-calibration run (AF mode 10): a contrast search, then a fine scan that records
// second by second where the best focus lies while the module warms up. Its state word is
// af_MainFrameControl::cali_start (1 triggered, 2 coarse search, 3 fine scan, 0 idle).
inline constexpr int32_t kAfCaliDirHistory = 100;
inline constexpr int32_t kAfCaliPosHistory = 64;
struct af_MainCali {
    int32_t wait;                         // frames before the next step, 0..11
    int32_t dir;                          // +1 / -1
    int64_t prev_fv;
    int32_t step_pct;                     // 20..100
    int32_t step;                         // 1..20 DAC
    int32_t dir_history[kAfCaliDirHistory];  // newest first
    int32_t pos_history[kAfCaliPosHistory];  // ring
    int32_t pos_count;                    // entries written
    int32_t trigger_elapsed;              // seconds since the warm-up start at the trigger
    int32_t duration;                     // seconds (the LTC module's setting); outside 1..1799: 1800
    int32_t log_switch;                   // LTClog lines (the LTC module's log setting)
    int32_t reference;                    // the coarse search's final target
    af_LTC_CaliEntry table[kAfLtcCaliSeconds];
};
// The hybrid fine search (state 11): its samples and its window.
inline constexpr int32_t kAfFsSamples = 30;
inline constexpr int32_t kAfFsSubWindows = 25;
struct af_MainFineSearch {
    int32_t count;                    // samples taken, 0..29 (wrapping)
    int32_t pos[kAfFsSamples];        // lens position of each sample
    int32_t eq_pos[kAfFsSamples];     // equivalent lens position
    int32_t target[kAfFsSamples];     // the hybrid's latest target at that sample
    int32_t conf[kAfFsSamples];       // and its confidence
    int64_t fv[kAfFsSamples];
    int64_t plv[kAfFsSamples];        // point-light FV
    int64_t win_fv[kAfFsSamples];     // the window's second FV
    int64_t scnt[kAfFsSamples];
    int64_t word[kAfFsSamples];       // the window's third statistics word
    int64_t fv_max, fv_min, scnt_max, scnt_min;
    int32_t scnt_min_index;
    int32_t state;                    // hbState: 1 running, 2 adapter done, 3 time-out, 7 point-light fit, 11 waiting
    int32_t frames;                   // frames of the fine search
    int32_t dir;                      // +1 / -1
    int32_t dyn_sub_win;              // the dynamic sub-window is in use
    int32_t win_type;                 // the hybrid's window type at the start
    int32_t fv_kind;                  // the FV window kind (3, 5, 6)
    int32_t sub_index;                // sub-window k
    af_Rect win;                      // the FV window, for the debug information
    int32_t win_code;
    int32_t roi_pct[2];               // the hybrid ROI, percent
    int32_t win_pct[2];               // its window values
    int32_t ext_pct[2];               // the ROI extension, percent
    int32_t pl_permit;                // the point-light fine search may run
    int32_t pl_bound;                 // the point-light boundary position
    af_Rect sub_wins[kAfFsSubWindows];  // the centre sub-windows
    int32_t sub_count;
    int32_t adapter_steps;            // the adapter's step counter of the fine search
};

struct af_MainSearch {
    af_search_Handle handle;
    AFSearch_Data adapter;
    cam_debug_channel channel;
    // The running contrast search, one entry per step.
    int32_t best_index;                 // [AppAF][M]: the first step above every earlier one
    int32_t pos[kAfSearchSteps];        // lens position of each step, DAC
    int64_t fv[kAfSearchSteps];         // window-1 focus value
    int32_t eq_pos[kAfSearchSteps];     // equivalent lens position
    int32_t adp_alarm;                  // the last step's equivalent step was too large
    af_AdpSpans spans;                  // this frame's exposure durations, us
    int32_t prev_lens_pos;              // the lens position of the last frame (the move's start)
    int32_t next_pos;                   // the adapter's next position
    int32_t best_pos;                   // BestPos
    int32_t final_target;               // of the search end
    int32_t move_delay;                 // frames still to wait at the final target
    // Back jump and speed move: no record gives them (0), so a search end goes straight to its
    // target unless the back-jump slot asks for a jump.
    int32_t back_jump_table[4];         // T1 < T2 < T3 < T4, DAC: thresholds and step sizes
    int32_t back_jump_ratio;            // weight << 16 | percent of the table range
    int32_t speed_move_pct;
    int32_t speed_move_enable;
    int32_t exposure_offset_us;         // the AF exposure offset; the init record holds none: 0
    int32_t config_delay;               // statistics configuration delay, frames; the init record holds none: 0
    int32_t first_sample_config;        // the configuration number the search asked for
    // The reference position of the point-light walk's first direction and of the zoom effect's
    // search window: the lens position as the focus run started (AppVAFC). The contrast search's
    // reference is lens_command.
    int32_t reference_pos;
    int32_t lens_command;               // the focus position the host was given last frame (0 before any)
    int32_t hold_word;                  // the contrast search's hold override; no record gives it: 0
    int32_t ignore_pos;                 // positive: the search end takes its target as reached; no record gives it: 0
    int32_t curve_range;                // the hybrid's curve range of the frame, copied by the hybrid exchange;
                                        // the search step's macro-scene test reads it
    AFSearch_Run run;                   // kept frame to frame: a paused call leaves its output
    af_MainCali cali;
    af_MainFineSearch fine;             // the hybrid fine search
};

// What initialisation keeps of the init record and of the properties it reads.
struct af_MainInitWords {
    int32_t focus_lock;           // 1 keeps the focus output where it is; -1 after initialisation
    int32_t zoom_lock;            // 1 keeps the zoom output where it is; -1 after initialisation
    int32_t camera_id;            // the init record's camera id
    int32_t stats_value_valid;    // 1: stats_value holds the init record's value
    int64_t stats_value;
    int32_t roi_select;           // 1 touch, 2 tracked object, 3 face, 4 centre
    int32_t pd_sub_index;         // "vendor.debug.af.pdsubidx"
    int32_t hybrid_mode;          // "vendor.debug.hybrid.mode"
    int32_t fsc_frame_delay;      // "vendor.debug.FscFrmDelay"
    int32_t lens_move_time_prop;  // "vendor.debug.af.lensmovetime"
    int32_t dump_data;            // "vendor.debug.af.dumpdata": forces a full scan
    int32_t pl_override;          // the point-light override word ("vendor.debug.af.plnvram")
    int32_t autotest;             // "vendor.autotesttool.enable", taken every frame
};

// Group 17: the lock words, the build type and the property-reading words; the locks come with
// the state machine.
inline constexpr int32_t kAfBuildUser = 3;
struct af_MainLocks {
    int32_t build_type;  // 0 unknown, 1 "eng", 2 "userdebug", kAfBuildUser "user"; 0 until initialisation
    af_MainInitWords init;
};

struct af_Main_Data {
    int32_t device;                  // 1
    af_TuningPtrs tuning;            // 2
    af_MainStateHistory history;     // 3
    af_MainTuningWords tuning_words; // 4
    af_MainFrameControl control;     // 5
    af_MainZoomConfig zoom;          // 6
    af_MainMode mode;                // 7
    af_MainResults results;          // 8
    af_MainFocus focus;              // 9
    af_NvramData nvram;              // 10: the last NVRAM block given, or zeros
    af_MainFlow flow;                // 11; the focus areas come with the per-frame flow
    af_MainDatabase db;              // 12
    af_MainDebug debug;              // 13
    af_MainParamRows param_rows;     // 14
    af_MainSearch search;            // 15
    int32_t device_copy;             // 16
    af_MainLocks locks;              // 17
    af_TuningSlots slots;            // 18: the debug overrides
    // The tuning the device works on: its source copied at every choice of the parameter source,
    // then rewritten by the presets, the overrides and the modules' loads. The loaded group
    // record and the NVRAM copy stay as read, so the next reader of either sees the tuning given.
    af_NvramData tuning_copy;
};
static_assert(sizeof(af_Main_Data) <= kAfMainDataSize, "af_Main_Data fits its buffer");

int32_t AF_Create_Main(uint32_t device);
int32_t AF_Delete_Main(uint32_t device);
af_Main_Data* AF_GetBuf_Main(uint32_t device);
int32_t AF_GetState_Main(uint32_t device);
