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

// ---- The working buffer (53,736 bytes, allocated zeroed at af_Init) ----

inline constexpr int32_t kFdafVersion = 22100601;
inline constexpr int32_t kFdafRing = 5;          // cv and rop medians, rectangle histories
inline constexpr int32_t kFdafWindows = 13;      // windows 0..12; 11 is never built
inline constexpr int32_t kFdafAfSlots = 5;       // hw, fd, fdext, lm, lmext
inline constexpr int32_t kFdafPdSlots = 4;       // PD types 3, 9, 10, 12
inline constexpr int32_t kFdafParamWords = 64;

// A window rectangle in sensor-frame pixels with the fifth word it carries (0 for built windows).
struct af_FDAF_Rect5 {
    int32_t x, y, w, h, word;
};

struct af_FDAF_Window {
    int32_t valid;
    af_FDAF_Rect5 rect;
};

// The last values pushed, newest at `newest`; `count` 0..5.
struct af_FDAF_Ring {
    int32_t values[kFdafRing];
    int32_t count;
    int32_t newest;
};

// Rectangles of the last frames with how many of their predecessors each overlapped.
struct af_FDAF_RectHistory {
    af_FDAF_Rect5 rects[kFdafRing];
    int32_t match[kFdafRing];
    int32_t count;
    int32_t newest;
};

// The frame context the statistics set-up writes before the input check.
struct af_FDAF_Frame {
    int32_t scene_retrigger;
    int32_t iso;            // 1..999,999
    int32_t tg_w, tg_h;     // sensor frame, 1..999,999
    af_FDAF_Rect5 image;    // 0, 0, tg_w, tg_h
    int32_t hyperfocal, macro_pos, inf_pos;
};

// The face tuning decoded (FDAF_SetParam); percentages of the reference rectangle.
struct af_FDAF_Param {
    int32_t raw[kFdafParamWords];
    int32_t face_option0, face_option1;
    int32_t hw_win_flags;         // bit 0 face extendable, bit 1 landmark check and AF windows 0..4
    int32_t hw_win_width_pct, hw_win_height_pct, hw_win_up_shift;
    int32_t big_face_thr, tiny_face_thr, ipe_face_thr;
    int32_t ext_c, ext_d, ext_e;  // window 4: width of the mouth spread, gap below the landmarks, face heights
    int32_t lm_width_pct, lm_height_pct;
    int32_t fd_ext_width_pct, fd_ext_height_pct, fd_width_pct, fd_height_pct;
    int32_t lm_cv_thr, stable_cv_thr, side_rop_start, side_rop_end, tilt_thr;
    int32_t stable_overlap_pct;
    int32_t hw_win_max_width_pct, hw_win_max_height_pct;
    int32_t fd_debug_flag, hist_diff_thr;
    int32_t ipe_width_pct, ipe_height_pct;
    // PD windows 7, 8, 9, 10: width %, height %, vertical shift magnitude (percent) and sign.
    int32_t pd_width_pct[4], pd_height_pct[4], pd_shift_mag[4], pd_shift_sign[4];
    int32_t pd5_enable, pd6_enable, pd8_enable;
    int32_t iso_tiny_width_pct, iso_tiny_height_pct, iso_width_pct, iso_height_pct;
    int32_t extreme_iso_thr, iso_shift_mag, iso_shift_sign;
    int32_t cv_start, cv_end;
    int32_t side_width_pct, side_height_pct, side_face_ratio, side_dyn_ratio_max, dynamic_enable;
    int32_t side_ext_y[2], side_ext_x[2], side_sft_x[2];  // groups A and B
    int32_t dev_mode, win_mode, fd_flags;
    int32_t min_face_pct, prob_thr;
};

// The judgement of the selected face and its lens-position hints.
struct af_FDAF_Judge {
    int32_t is_fd_stable;
    int32_t width_pct, height_pct;
    int32_t direction;            // 0, 90, -90 or -180
    int32_t is_big_face, is_small_face, is_tiny_face;
    int32_t is_side_face_ratio;   // 0..100
    int32_t is_tilt_face, is_lm_valid, is_face_extendable, is_extre_high_iso;
    int32_t is_fd_conf_usable_ratio;  // 0..100
    int32_t is_ipe_face_size, is_zov_face_detection;
    int32_t fail_pos, face_size_pos;
};

struct af_FDAF_AfSlot {
    af_FDAF_Rect5 rect;
    int32_t valid;
    int32_t used;    // set by the core's face-FV step
    int32_t select;  // the window chosen
};

struct af_FDAF_PdSlot {
    int32_t type;    // 3, 9, 10, 12
    af_FDAF_Rect5 rect;
    int32_t choice;  // the FDAF_WinSelect type that fills it: 6, 7, 8, 9
    int32_t valid;
    int32_t used;    // set by the core's hybrid exchange
    int32_t value;   // stored by that exchange, not read here
    af_FDAF_RectHistory history;
};

// The words the core's face-FV step keeps in the buffer; this module does not read them.
struct af_FDAF_FvState {
    int64_t fvs[4];
    int64_t fv;
    int32_t force_lm_ext, hold_force, lock_stat, hist_word;
    int32_t hist_diff[2];         // horizontal and vertical histogram differences
    int32_t hybrid_select;
};

// The AI map's body cells over window 0, as the core's FD/AI step asked for them.
struct af_FDAF_FaceMap {
    int32_t valid;
    int32_t invalid_count;   // 0..6
    af_Rect window;          // the map area: window 0 when the map was asked for
    int32_t w_scale, h_scale;  // pixels per cell, at least 1
    int32_t map_w, map_h;      // cells of the map; a row and a column beyond the AI map may count
};
// The body cells: non-zero for a body cell, rows of 256 bytes; room for any AI ROI-map answer.
inline constexpr int32_t kFdafMapRows = 193;
inline constexpr int32_t kFdafMapCols = 256;

struct af_FDAF_Data {
    int32_t version;
    af_FDAF_Param param;
    af_FDAF_Frame frame;
    af_FdInputBlock raw;          // the host's face record as given
    af_FdInputBlock usable;       // clamped into the image, or cleared
    af_FdInputBlock selected;     // the usable face with the median cv and rop
    int32_t usable_flag;          // the frame's face passed the input check
    af_FDAF_Ring cv_ring, rop_ring;
    af_FDAF_RectHistory face_history;
    int32_t non_face_counter;     // 0..100
    af_FDAF_Judge judge;
    af_FDAF_Window windows[kFdafWindows];
    af_FDAF_AfSlot af_slots[kFdafAfSlots];
    int32_t out_direction, out_lm_valid, out_extendable;
    int32_t af_requested;         // the statistics set-up took AF slot 0
    af_FDAF_PdSlot pd_slots[kFdafPdSlots];
    int32_t choice_select[10];    // per choice type: the window it gave
    af_FDAF_Rect5 face_out;       // window 5 as handed out
    int32_t face_out_select;
    af_FDAF_FvState fv;
    af_FDAF_FaceMap face_map;
    uint8_t face_map_cells[kFdafMapRows][kFdafMapCols];
    uint8_t reserved_end[1752];
};
static_assert(sizeof(af_FDAF_Data) <= 53736, "af_FDAF_Data fits its slot");
static_assert(sizeof(void*) != 8 || sizeof(af_FDAF_Data) == 53736, "af_FDAF_Data size");

int32_t AF_Create_FDAF(uint32_t device);
int32_t AF_Delete_FDAF(uint32_t device);
af_FDAF_Data* AF_GetBuf_FDAF(uint32_t device);

// A focus run starts: the face AF counters start again.
void FDAF_ResetCounters(af_FDAF_Data* data);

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
// The face module's statistics windows for the set-up.
struct af_FDAF_StatWindows {
    int32_t valid;               // AF slot 0 (hw) is valid
    int32_t count;               // the usable face count
    int32_t win[4][5];           // AF slots 1..4 (fd, fdext, lm, lmext): x, y, w, h, fifth word
    int32_t stat_win[5];         // AF slot 0, the reference of the others
    int32_t slot_valid[5];       // AF slots 0..4
};
// The face PD windows of a request, appended to `out`.
// The PD windows 7..10 (12 with the body fitting) of the selected face.
int32_t FDAF_CalWinSummary(af_FDAF_Data* data);
// The PD output slots, each valid one appended to `out` (see FDAF_AppendPdEntries).
int32_t FDAF_OutputPdWin(af_FDAF_Data* data, af_PdBlockAnswer* out);
// The AI-scene face map: the query the core asks the AI segmentation with; the core hands back
// the map it made of the answer.
struct af_FDAF_MapQuery {
    int32_t faces;       // the module has faces
    int32_t prob_thr;    // the probability threshold
    af_Rect window;      // the map area: window 0, or the face before window 0 is built
};
void FDAF_SetFaceMap(af_FDAF_Data* data, const af_FDAF_FaceMap* map);

// ---- The frame interface: what the core hands the module in a frame and the record it keeps.

// The face input of the set-up, answered with the windows as they stand once the face is checked
// (the set-up's log shows them before this frame's selection builds new ones).
struct af_FDAF_InputCheck {
    af_FDAF_StatWindows stat_windows;
    int32_t output_windows[4][5];
};
void FDAF_TakeInput(af_FDAF_Data* data, const af_FDAF_Input* in, af_FDAF_InputCheck* out);

// The set-up's face step: whether the AF output slots 1..4 are due this frame (they wait while a
// restarted search has no history of the frame before).
struct af_FDAF_FrameIn {
    int32_t output_due;
};
// Everything the later steps of the frame read of the module, taken once after the set-up's face
// step and kept by the core: the statistics and output windows, the scene input's face words, the
// usable face, the host's face words, the face-FV words, the AI face map's query and state, and
// the tuning words the state machine and the hybrid exchange act on.
struct af_FDAF_FrameOut {
    af_FDAF_StatWindows stat_windows;
    int32_t output_windows[4][5];    // pd3, pd5, pd6, pd8: valid, x, y, w, h
    // The scene input's face words: 0 the usable face count, 1..4 its rectangle, 5..16 the eye and
    // mouth points, 17 cv, 18 rop, 19 rip, 20 type, 31 its valid word.
    int32_t scene_face[32];
    af_FDAF_FvWords fv_words;
    af_FdInputBlock face_record;     // the usable face, as the AI segmentation is handed it
    int32_t handle_count;            // the host's face count, rectangle and module word
    af_Rect handle_rect;
    int32_t handle_word;
    af_FDAF_MapQuery map_query;
    af_FDAF_FaceMap face_map;
    uint8_t* map_cells;              // the store the body cells of the face map are written into
    int32_t input_valid;             // this frame's face input is valid (`fdValid`)
    // The face's fail position (its size-based lens hint), valid when the face tuning lets the
    // contrast search fall back to it (fdFlags bit 1).
    int32_t fail_pos_valid;
    int32_t fail_pos;
    int32_t stat_ratio[2];           // percent the face statistics window is scaled by; 0: not set
    // The face tuning's statistics-filter option for a face ROI, and `faceOption1` (0 keeps a
    // face ROI on the contrast search); both 0..2.
    int32_t face_option0, face_option1;
    int32_t pd6_enable, pd8_enable;  // the face PD windows the hybrid exchange blends or marks
};
// Selects the face, builds its windows and AF slot 0, the output slots 1..4 when due, and answers
// the frame's record.
void FDAF_RunFrame(af_FDAF_Data* data, const af_FDAF_FrameIn* in, af_FDAF_FrameOut* out);
// The record as the module stands, for the commands that change it outside the frame (tuning,
// a PD block request); zeroed without a buffer.
void FDAF_GetFrameOut(af_FDAF_Data* data, af_FDAF_FrameOut* out);

// The face FVs of the frame handed to the module (sets 0 face, 1 face extension, 2 landmark,
// 3 landmark extension), the FV chosen and the force flag decided; answered with the face-FV
// words as they stand after.
struct af_FDAF_FaceFvs {
    int64_t fvs[4];
    int64_t fv;
    int32_t force_lm_ext;
};
void FDAF_TakeFaceFvs(af_FDAF_Data* data, const af_FDAF_FaceFvs* in, af_FDAF_FvWords* words);

// ---- initialisation and tuning ----

// Zeroes the buffer and sets the module's version word.
int32_t FDAF_Init(af_FDAF_Data* data);
// The face tuning; `min_face_pct` is the easytuning block's smallest face, percent.
int32_t FDAF_SetParam(af_FDAF_Data* data, const af_face_View* face, int32_t min_face_pct);

// a / b rounded to the nearest integer (half away from zero for positive quotients), 0 for b 0.
int32_t FDAF_RoundDivide(int32_t a, int32_t b);
