// Depth-map AF: per PD window kind, the foreground or the whole window, and the depth-map object
// tracking. Its context, input record and result block live in the AF core's Main buffer; the
// core fills the input record each frame and runs the two steps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_aiseg.h"
#include "af_hw_items.h"
#include "af_pd_result.h"

inline constexpr int32_t kMdKinds = 36;    // per-kind tables, indexed by the PD window kind
inline constexpr int32_t kMdWindows = 36;  // PD windows of a result list
inline constexpr int32_t kMdSlotMax = 8;   // depth-map slots of the frame's af_md_Values
inline constexpr int32_t kMdKindCentre = 4;
inline constexpr int32_t kMdKindFace = 3;

// The per-frame input (280 bytes on a 64-bit build), in the order the depth-map code reads it.
struct af_md_Input {
    int32_t updated;           // the object-tracking input is valid this frame
    int32_t rect_valid;
    int32_t input_type;        // 1 an external tracker
    int32_t rect[5];           // the tracking rectangle x, y, w, h and its fifth word
    int32_t stability;
    int32_t face_count;        // the usable face count
    int32_t cur_pos;
    int32_t iso;
    int32_t lv;
    int32_t table_end;         // the last position of the active focus table
    int32_t hyperfocal;
    int32_t track_pos;
    int32_t track_conf;
    int32_t conf_limits[3];    // the hybrid confidence limits: low, high, output
    int32_t last_decision;     // the core's ROI selection is the tracked object
    int32_t reset;             // the AF request
    const af_WinStatBuf* pd_list;
    const int32_t* r_words;    // the list's per-window words from its byte 1,600
    int32_t frame_w;
    int32_t frame_h;
    int32_t stat_window[5];    // set by the statistics set-up
    int32_t grid[2];
    const void* stat_list;     // a record whose first word the active map takes; null: none
    const int32_t* fg;         // into the frame's af_md_Values: Fg, Bg (4 words a slot), map records
    const int32_t* bg;
    const af_md_MapRecord* map_records;
    int32_t slot_pd_index[8];
    int32_t slot_count;
    const int32_t* slot_valid;
    int32_t flat_sky;
    const af_md_MapRecord* roi_map_source;  // set by the statistics set-up
    int32_t roi_kind;
    int32_t md_on;
    int32_t scene_words[4];    // the scene module's refocusRoi, maskedChange, maskedStable, refocusTarget
    int32_t full_cen_bg;
    // The AI segmentation's published record of the frame: the sky query reads it; null: none.
    const af_AISEG_FrameRecord* ai_frame;
};
static_assert(sizeof(void*) != 8 || sizeof(af_md_Input) == 280, "af_md_Input: 280 bytes");
static_assert(sizeof(void*) != 8 || offsetof(af_md_Input, pd_list) == 88, "af_md_Input pd_list");


// The object-tracking output the core reads.
struct af_md_OtOutput {
    int32_t out_type;     // the input type the output came from
    int32_t valid;
    int32_t updated;
    int32_t rect[5];
    int32_t type1;        // the output came from an external tracker
    int32_t dac;          // 1 for an external tracker's output, else 0
    int32_t info_stable;  // the tracker calls the object stable
};
// The active map: the grid a tracked rectangle covers on the statistics window.
struct af_md_ActiveMap {
    int32_t map_num[2];   // columns, rows
    int32_t first_word;
    int32_t reserved[13];
};
static_assert(sizeof(af_md_ActiveMap) == 64, "af_md_ActiveMap size");
// The object-tracking vote of the frame.
struct af_md_Vote {
    int32_t multi_cnt;
    int32_t md_pos;       // the tracking position
    int32_t ref_pos;
    int32_t range;
    int32_t min_range;
    int32_t overlap_ok;
    int32_t rect_valid;
};

// The result block (1,804 bytes), shared with the AF core.
struct af_md_Output {
    af_md_OtOutput ot;
    af_md_ActiveMap active_map;
    int32_t in_status;    // stability x 1000 + input type x 100 + rectangle valid x 10 + updated
    int32_t out_status;   // isMultiCnt x 1e6 + faceIn x 1e5 + used x 1e4 + InfoStable x 1000 + type x 100 + valid x 10 + updated
    int32_t out_mode;
    af_md_Vote vote;
    af_PdWindowResult results[kMdWindows];  // one per PD window
    int32_t md_state[kMdKinds];          // by kind: 0 the whole window, 1 the foreground
    int32_t running;
    int32_t isMdForSpot;
    int32_t isMdForMul;
    af_md_MapRecord roi_map;
    uint8_t isMdDetpthMapChg;
    uint8_t cen_change;   // the centre kind's change counter is running
    int32_t roi_pd_index;
    int32_t roi_kind;
    int32_t roi_slot;
};
static_assert(sizeof(af_md_Output) == 1804, "af_md_Output size");
static_assert(offsetof(af_md_Output, results) == 148, "af_md_Output results");
static_assert(offsetof(af_md_Output, roi_pd_index) == 1792, "af_md_Output roi_pd_index");

// ---- object-tracking configuration ----

// The object-tracking configuration (80 bytes, 20 words, in this order), built by the core from
// the tuning at initialisation and reload.
struct af_md_OtConfig {
    int32_t otCnt;          // frames an external input waits after another source's output
    int32_t otSkipFaceEn;
    int32_t mdIsoThr;
    int32_t mdLvThr;
    int32_t stbThd;         // 0..1000
    int32_t mdCurPosDiff;   // percent of the table span
    int32_t word6;  // not read
    int32_t mdMode;         // non-zero: the scene module's abort words count
    int32_t demoEn;         // bit 0: the face does not stop the vote; bit 1: vote at all
    int32_t fdDist;         // percent of the table span, 2..50
    int32_t otOverlapThr;   // percent, 2..70
    int32_t faceDepthRange;
    int32_t mdOutMode;
    int32_t mdChgCntIn;     // frames to switch the centre kind in and out
    int32_t mdChgCntOut;
    int32_t mdChgCntInFD;   // likewise for every other kind
    int32_t mdChgCntOutFD;
    int32_t sky;            // 0 off; else 0..100 of the way from the table end to the hyperfocal position
    int32_t skyRatioThr;    // percent
    int32_t word19;  // not read
};
static_assert(sizeof(af_md_OtConfig) == 80, "af_md_OtConfig is 20 words");

// ---- the context ----

struct af_md_OtState {
    int32_t usable;           // this frame's input may be used
    int32_t face_hist[6];     // the newest first
    int32_t face_in;          // more than two of the six are non-zero
    int32_t face_in_copy;     // for the status word
    int32_t ot_chg_cnt;       // 0..121
    int32_t no_rect_cnt;      // 0..121
    int32_t rect_recent;
    int32_t multi_cnt;        // 0..3
    int32_t is_md;
    int32_t face_pd_pos;      // the DAC of the list's last face window
    int32_t md_abort;
    int32_t abort_pos;
    int32_t abort_stable;
    int32_t abort_change;
    af_md_OtOutput last;      // the last output
};

struct af_md_ContextBody {
    int32_t log_gate;         // logs only when not negative
    af_md_OtConfig config;
    af_md_Input in;           // copies for the duration of a call
    af_md_Output out;
    int32_t chg_cnt[kMdKinds];
    int32_t state[kMdKinds];
    int32_t sky_ratio[kMdKinds];
    af_PdWindowResult history[kMdWindows];  // the last written result of each PD window
    int32_t reset_latch;      // one word: the vote and every kind judged in a frame share it
    int32_t sky_failed;       // this frame's sky query failed
    int32_t sky_invalid;      // this frame's sky map is invalid
    af_md_OtState ot;
    af_md_MapRecord saved_roi_map;
    af_md_ActiveMap saved_active_map;
};
// 4,640 bytes on a 64-bit build.
struct af_md_Context : af_md_ContextBody {
    uint8_t reserved_end[4640 - sizeof(af_md_ContextBody)];
};
static_assert(sizeof(void*) != 8 || sizeof(af_md_Context) == 4640, "af_md_Context: 4,640 bytes");

// A zeroed context: 0, 2 for a missing out pointer, 6 out of memory. The core keeps its own in
// the Main buffer and uses none of these three.
int32_t af_md_createContext(af_md_Context** out);
// Frees it and clears the pointer.
int32_t af_md_destroyContext(af_md_Context** context);
// Zeroes it; 2 for a missing context.
int32_t af_md_resetContext(af_md_Context* context);

// Takes the configuration (its rules applied); 0, or 2 for a missing argument.
int32_t af_md_setOtConfig(af_md_Context* context, const af_md_OtConfig* config);

// The object-tracking vote, then the depth-map judgement; 2 for a missing argument, else 0.
int32_t af_md_processOt(af_md_Context* context, af_md_Input* input, af_md_Output* output);
int32_t af_md_processMdaf(af_md_Context* context, af_md_Input* input, af_md_Output* output);
// The frame's step: the object-tracking vote, then the depth-map judgement, on one input record
// into one result block; 2 for a missing argument, else 0.
int32_t af_md_RunFrame(af_md_Context* context, af_md_Input* input, af_md_Output* output);

// At statistics set-up: the depth-map record of the ROI kind. 2 for a missing argument or ROI map
// source, 1 without depth-map data, else 0.
int32_t md_processMap(af_md_Context* context, af_md_Input* input, af_md_Output* output);

// The active map of an external tracker's rectangle; 2 for a missing argument, else 0.
int32_t af_md_getActiveMap(af_md_Context* context, af_md_Input* input, af_md_Output* output);

// Lookups on the context's list: the first PD window of a kind (8 when none), the slot holding
// the first window of a kind or a PD window index (0 when none, with a warning); 2 without a list.
int32_t af_md_getPdIdxFromPdType(const af_md_Context* context, int32_t kind);
int32_t af_md_getMdIdxFromPdType(const af_md_Context* context, int32_t kind);
int32_t af_md_getMdIdxFromPdIdx(const af_md_Context* context, int32_t pd_index);
