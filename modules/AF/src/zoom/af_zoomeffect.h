// The ZoomEffect module: zoom effect compensation: the change of magnification over the lens travel.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_init_items.h"
#include "af_tuning_view.h"

// The working buffer (112 bytes on 64-bit hosts, allocated zeroed at af_Init). "State" fields are
// the ones the search states fill before they ask for a window; the getters advance the
// compensated lens position `zec_pos` and rescale the window set at `prev_pos` for it.
struct af_ZoomEffect_Data {
    af_ze_View* ze;          // the device's tuning record (its enable is cleared without scale data)
    int32_t step_cur;        // state: where a search step starts
    uint8_t step_mode;       // state: 0 step toward the target, 1 step by the ZEC step
    uint8_t reserved_13[3];
    int32_t step_size;       // state: largest step toward the target
    int32_t zec_step;        // state: the ZEC step
    int32_t fine_base;       // state: base position of the hybrid fine search
    int32_t fine_ref;        // state: its reference
    int32_t target;          // state: requested focus position of the frame
    uint32_t table_span;     // state: last minus first entry of the published AF table
    int32_t pos_min;         // state: bounds of the compensated position
    int32_t pos_max;
    int32_t prev_roi[5];     // state: the window set at prev_pos: x, y, w, h and a word passed through
    af_Rect zoom_crop;       // state: the frame's zoom crop (kept, not used)
    uint32_t zoom_crop_value;
    int32_t image_w;         // state: the statistics image
    int32_t image_h;
    int32_t prev_pos;        // state: lens position at which prev_roi was set
    int32_t zec_pos;         // the compensated lens position
    int32_t search_dir;      // state: the prepare counter; non-zero once a search runs from the prepare step
    int32_t prep_step;       // state: the search step of the prepare and search steps
};
static_assert(sizeof(af_ZoomEffect_Data) <= 112, "af_ZoomEffect_Data fits its 112 bytes");
static_assert(sizeof(void*) != 8 || sizeof(af_ZoomEffect_Data) == 112, "af_ZoomEffect_Data is 112 bytes on 64-bit hosts");

int32_t AF_Create_ZoomEffect(uint32_t device);
int32_t AF_Delete_ZoomEffect(uint32_t device);
af_ZoomEffect_Data* AF_GetBuf_ZoomEffect(uint32_t device);
int32_t AF_GetState_ZoomEffect(uint32_t device);

// 1 when the compensation is enabled (the tuning's enable word) and the ROI selection `roi_sel`
// is 1 (touch) or 3 (face), else 0. The second serves the fine-search callers.
int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data* data, int32_t roi_sel);
int32_t ZoomEffect_IsEnabledInSearch(const af_ZoomEffect_Data* data, int32_t roi_sel);

// The lens position the compensation restarts from (a state's start).
void ZoomEffect_SetLensPos(af_ZoomEffect_Data* data, int32_t lens_pos);
// The search step of the run that is being prepared, DAC.
void ZoomEffect_SetStepSize(af_ZoomEffect_Data* data, int32_t step_size);
// The prepare counter: 0 on the first CAF prepare frame of a run, advanced every prepare frame.
int32_t ZoomEffect_GetPrepareCount(const af_ZoomEffect_Data* data);
void ZoomEffect_SetPrepareCount(af_ZoomEffect_Data* data, int32_t count);
// What the prepare window is computed from.
struct af_ZoomEffect_PrepareIn {
    int32_t lens_pos;
    int32_t table_span;      // last minus first position of the published AF table
    int32_t bound_min;       // the hybrid table's boundary
    int32_t bound_max;
    af_Rect area;            // the AF area and its type
    int32_t area_type;
    af_Rect zoom_crop;       // the frame's zoom crop and its value
    int32_t zoom_crop_value;
    int32_t image_w;
    int32_t image_h;
};
void ZoomEffect_SetPrepareInputs(af_ZoomEffect_Data* data, const af_ZoomEffect_PrepareIn* in);
// The AF window moved for the compensated lens position of the prepare step: the prepare inputs'
// lens position on the first prepare frame, else one search step below the compensated position.
void ZoomEffect_GetPreparePos(af_ZoomEffect_Data* data, af_Rect* window);
// The requested focus position of the frame (the search state's output position).
void ZoomEffect_SetTarget(af_ZoomEffect_Data* data, int32_t target);
// The search state's window: `position` when the target is the reference, else the compensated
// position one search step toward the target.
void ZoomEffect_GetSearchPos(af_ZoomEffect_Data* data, int32_t position, int32_t reference, af_Rect* window);

// What a hybrid tracking or fine-search step hands the module before it asks for a window.
struct af_ZoomEffect_StepIn {
    int32_t step_cur;
    int32_t step_mode;  // bit 0 is kept
    int32_t step_size;
    int32_t zec_step;
    int32_t fine_base;
    int32_t fine_ref;
    int32_t target;
};
void ZoomEffect_SetStepInputs(af_ZoomEffect_Data* data, const af_ZoomEffect_StepIn* in);
// The window after a hybrid tracking step: mode 0 from step_cur toward the target by at most
// step_size; mode 1 the compensated position moved by zec_step, up when the target lies below
// step_cur, else down.
void ZoomEffect_GetStepPos(af_ZoomEffect_Data* data, af_Rect* window);
// The window after a hybrid fine-search step: fine_base while the reference is the target, else
// the compensated position moved by their difference.
void ZoomEffect_GetFinePos(af_ZoomEffect_Data* data, af_Rect* window);
// One search step of the frame: where the lens is and where the step goes in, the window for the
// step's compensated position and the compensation's enable for the ROI selection out.
inline constexpr int32_t kAfZeStepWindow = 0;  // a hybrid tracking step (as ZoomEffect_GetStepPos)
inline constexpr int32_t kAfZeFineWindow = 1;  // a hybrid fine-search step (as ZoomEffect_GetFinePos)
struct af_ZoomEffect_FrameIn {
    int32_t window_kind;
    int32_t roi_sel;
    af_ZoomEffect_PrepareIn where;
    af_ZoomEffect_StepIn step;
};
struct af_ZoomEffect_FrameOut {
    int32_t enabled;  // as ZoomEffect_IsEnabled: the window is the statistics region only when set
    af_Rect window;
};
void ZoomEffect_RunStep(af_ZoomEffect_Data* data, const af_ZoomEffect_FrameIn* in, af_ZoomEffect_FrameOut* out);
// One CAF prepare frame: the lens position the compensation restarts from, the step of the search
// being prepared and what the prepare window is computed from. While the compensation is enabled
// for the ROI selection the window is computed and answered; the prepare counter advances either
// way.
struct af_ZoomEffect_CafPrepareIn {
    int32_t lens_pos;
    int32_t step_size;  // DAC
    int32_t roi_sel;
    af_ZoomEffect_PrepareIn where;
};
struct af_ZoomEffect_CafPrepareOut {
    int32_t enabled;      // the compensation applies: the window is the statistics region
    int32_t first_frame;  // the counter was 0: the moved window's statistics are still to come
    af_Rect window;       // as ZoomEffect_GetPreparePos, when enabled
};
void ZoomEffect_RunCafPrepare(af_ZoomEffect_Data* data, const af_ZoomEffect_CafPrepareIn* in,
                              af_ZoomEffect_CafPrepareOut* out);
// One contrast-search step: the frame's requested focus position becomes the target and, unless
// the prepare step's window stands for this step (the counter at 2), the window for it is
// answered (as ZoomEffect_GetSearchPos from the target); the prepare counter is cleared either way.
struct af_ZoomEffect_SearchIn {
    int32_t target;     // the search state's output position
    int32_t reference;  // the search's reference position
    int32_t roi_sel;
    af_ZoomEffect_PrepareIn where;
};
struct af_ZoomEffect_SearchOut {
    int32_t has_window;  // 0: the prepare step's window stands, nothing else is set
    int32_t enabled;     // as ZoomEffect_IsEnabled: the window is the statistics region only when set
    af_Rect window;
};
void ZoomEffect_RunSearch(af_ZoomEffect_Data* data, const af_ZoomEffect_SearchIn* in, af_ZoomEffect_SearchOut* out);
// The previous window rescaled about the image centre for the compensated lens position (x and y
// move; the size and the passed-through word stay); the five words x, y, w, h, word.
void ZoomEffect_RescaleRoi(const af_ZoomEffect_Data* data, int32_t out[5]);
// a moved toward b by at most c (b itself within c).
int32_t ZoomEffect_StepToward(int32_t a, int32_t b, int32_t c);
// The image size the module's windows are given in.
void ZoomEffect_GetImageSize(const af_ZoomEffect_Data* data, int32_t* width, int32_t* height);

// ---- initialisation and tuning ----
// Keeps the tuning record; a scale ratio of 0 clears its enable word ("[ZEC] No scale ratio data !!").
void ZoomEffect_Init(af_ZoomEffect_Data* data, af_ze_View* ze);
void ZoomEffect_SetParam(af_ZoomEffect_Data* data, af_ze_View* ze);
