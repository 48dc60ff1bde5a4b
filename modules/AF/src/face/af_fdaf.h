// The FDAF module: face auto focus.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_init_items.h"
#include "af_frame_items.h"
#include "af_hw_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_FDAF_Tuning {
    const af_face_View* face;
    const af_easytuning_View* easytuning;
};

// The working buffer (53,736 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_FDAF_Data {
    uint8_t reserved_0[53736];
};
static_assert(sizeof(af_FDAF_Data) == 53736, "af_FDAF_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_FDAF_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_FDAF_FrameOut {
    int32_t enabled;
    int32_t face_count;  // faces followed
};

int32_t AF_Create_FDAF(uint32_t device);
int32_t AF_Delete_FDAF(uint32_t device);
af_FDAF_Data* AF_GetBuf_FDAF(uint32_t device);

// One frame of the module.
void FDAF_RunFrame(af_FDAF_Data* data, const af_FDAF_FrameIn* in, af_FDAF_FrameOut* out);

// The face tuning's statistics-filter option for a face ROI (0 .. 2).
int32_t FDAF_GetFaceOption0(const af_FDAF_Data* data);
// 1 when this frame's face input is valid (`fdValid`), else 0.
int32_t FDAF_IsInputValid(const af_FDAF_Data* data);
// The face tuning's `faceOption1` (0..2): 0 keeps a face ROI on the contrast search.
int32_t FDAF_GetFaceOption1(const af_FDAF_Data* data);
// A focus run starts: the face AF counters start again.
void FDAF_ResetCounters(af_FDAF_Data* data);

// The face words of the scene input: the face count, rectangles and landmarks with the
// face-information valid word last, and faceOption1.
void FDAF_GetSceneWords(const af_FDAF_Data* data, int32_t face[32], int32_t* face_option1);

// The face FV selection's words of the module.
struct af_FDAF_FvWords {
    int32_t lock_stat;        // lock-face-statistics flag
    int32_t hist_word;        // the face histogram word
    int32_t hold_force;       // the module holds the force-landmark-extension flag
    int32_t force_lm_ext;     // that flag as held
    int32_t lm_valid;         // a landmark is valid
    int32_t extendable;       // the face window may be extended
    int32_t face_count;       // the usable face count
    af_Rect face_rect;        // the face window of the debug words
};
void FDAF_GetFvWords(const af_FDAF_Data* data, af_FDAF_FvWords* out);
// The four face FVs of the frame (sets 0 face, 1 face extension, 2 landmark, 3 landmark extension),
// the FV chosen and the force flag decided.
void FDAF_SetFaceFvs(af_FDAF_Data* data, const int64_t fvs[4], int64_t fv, int32_t force_lm_ext);
// The module's published face records (null: none).
const void* FDAF_GetFaceRecords(const af_FDAF_Data* data);

// ---- The statistics set-up's face steps and the PD block requests.

// The face input of a frame: the core's words and the first 112 bytes of the set-up's
// face-detection block.
struct af_FDAF_Input {
    int32_t scene_retrigger;
    int32_t iso;                 // 1..999999
    int32_t image_w, image_h;    // 1..999999, given twice
    int32_t image_w2, image_h2;
    int32_t hyperfocal, inf_pos, macro_pos;
    uint8_t fd_block[112];
};
void FDAF_SetInput(af_FDAF_Data* data, const af_FDAF_Input* in);
void FDAF_CheckInput(af_FDAF_Data* data);
void FDAF_SelectFace(af_FDAF_Data* data);
void FDAF_CalWin(af_FDAF_Data* data);
// The AF window of output slot `slot`; marks the face output requested.
void FDAF_GetAfWin(af_FDAF_Data* data, int32_t slot);
void FDAF_OutputAfWin(af_FDAF_Data* data);
// The face module's statistics windows for the set-up, and its output windows as logged
// (pd3, pd5, pd6, pd8: valid, x, y, w, h).
struct af_FDAF_StatWindows {
    int32_t valid;
    int32_t count;
    int32_t win[4][5];
    int32_t stat_win[5];
};
void FDAF_GetStatWindows(const af_FDAF_Data* data, af_FDAF_StatWindows* out);
void FDAF_GetOutputWindows(const af_FDAF_Data* data, int32_t out[4][5]);
// The face PD windows of a request, appended to `out`.
void FDAF_CalWinSummary(af_FDAF_Data* data);
void FDAF_OutputPdWin(af_FDAF_Data* data, af_PdBlockAnswer* out);
// The frame's face words of af_HandleOutput: face count, rectangle, module word.
void FDAF_GetHandleOutput(const af_FDAF_Data* data, int32_t* count, af_Rect* rect, int32_t* word);
// The AI-scene face map: the query the core asks the AI segmentation with, and its result.
struct af_FDAF_MapQuery {
    int32_t faces;       // the module has faces
    int32_t prob_thr;    // the probability threshold
    af_Rect window;      // the face window
};
void FDAF_GetMapQuery(const af_FDAF_Data* data, af_FDAF_MapQuery* out);
struct af_FDAF_FaceMap {
    int32_t valid;
    int32_t invalid_count;   // 0..6
    af_Rect window;
    int32_t w_scale, h_scale;
};
void FDAF_GetFaceMap(const af_FDAF_Data* data, af_FDAF_FaceMap* out);
void FDAF_SetFaceMap(af_FDAF_Data* data, const af_FDAF_FaceMap* map);

// ---- initialisation and tuning ----

// Zeroes the buffer and sets the module's version word.
void FDAF_Init(af_FDAF_Data* data);
// The face tuning; `min_face_pct` is the easytuning block's smallest face, percent.
void FDAF_SetParam(af_FDAF_Data* data, const af_face_View* face, int32_t min_face_pct);
// The two ratios (percent) the face statistics window is scaled by; 0: not set.
void FDAF_GetStatRatios(const af_FDAF_Data* data, int32_t* ratio_a, int32_t* ratio_b);
