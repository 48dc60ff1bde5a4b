// Depth-map AF: per PD window kind, the foreground or the whole window, and the depth-map object
// tracking. Its context, input record and result block live in the AF core's Main buffer; the
// core fills the input record each frame and runs the two steps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_hw_items.h"

// The AI sky query the depth map asks per sub-cell: the rectangle's five words, answers through
// the AI segmentation's object statistics.
typedef int32_t (*af_md_SkyQuery)(int32_t type, const int32_t* roi, void* map, void* out1, void* out2, void* result);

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
    const void* stat_list;
    const int32_t* fg;         // into the frame's af_md_Values: Fg, Bg, map records
    const int32_t* bg;
    const int32_t* map_records;
    int32_t slot_pd_index[8];
    int32_t slot_count;
    const int32_t* slot_valid;
    int32_t flat_sky;
    const int32_t* roi_map_source;  // set by the statistics set-up
    int32_t roi_kind;
    int32_t md_on;
    int32_t scene_words[4];    // the scene module's refocusRoi, maskedChange, maskedStable, refocusTarget
    int32_t full_cen_bg;
    af_md_SkyQuery sky_query;
};
static_assert(sizeof(void*) != 8 || sizeof(af_md_Input) == 280, "af_md_Input: 280 bytes");
static_assert(sizeof(void*) != 8 || offsetof(af_md_Input, pd_list) == 88, "af_md_Input pd_list");

// The context and the result block: the depth-map issue names their fields.
struct af_md_Context {
    uint8_t reserved[4640];
};
struct af_md_Output {
    uint8_t reserved[1804];
};

// The object-tracking vote, then the depth-map judgement; 2 for a missing argument, else 0.
int32_t af_md_processOt(af_md_Context* context, af_md_Input* input, af_md_Output* output);
int32_t af_md_processMdaf(af_md_Context* context, af_md_Input* input, af_md_Output* output);

// ---- object-tracking configuration ----

// The object-tracking configuration (80 bytes, 20 words, in this order), built by the core from
// the tuning at initialisation and reload.
struct af_md_OtConfig {
    int32_t otCnt;
    int32_t otSkipFaceEn;
    int32_t mdIsoThr;
    int32_t mdLvThr;
    int32_t stbThd;
    int32_t mdCurPosDiff;
    int32_t word6;  // not read
    int32_t mdMode;
    int32_t demoEn;
    int32_t fdDist;
    int32_t otOverlapThr;
    int32_t faceDepthRange;
    int32_t mdOutMode;
    int32_t mdChgCntIn;
    int32_t mdChgCntOut;
    int32_t mdChgCntInFD;
    int32_t mdChgCntOutFD;
    int32_t sky;
    int32_t skyRatioThr;
    int32_t word19;  // not read
};
static_assert(sizeof(af_md_OtConfig) == 80, "af_md_OtConfig is 20 words");

// Takes the configuration (its rules applied); 0, or 2 for a missing argument.
int32_t af_md_setOtConfig(af_md_Context* context, const af_md_OtConfig* config);
