// The ZoomEffect module's part the frame's search steps drive: the enable, the lens position and
// step of the run being prepared, the prepare counter and the prepare window, and the CAF prepare
// frame's, a contrast-search step's and a hybrid step's window each in one call.
#include "af_zoomeffect.h"
#include "af_zoomeffect_parts.h"

namespace {

constexpr int32_t kRoiTouch = 1;
constexpr int32_t kRoiFace = 3;

}  // namespace

int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data* data, int32_t roi_sel) {
    if (!data || !data->ze || data->ze->enable == 0) return 0;
    return roi_sel == kRoiTouch || roi_sel == kRoiFace ? 1 : 0;
}

// The fine-search callers' name for the same answer.
int32_t ZoomEffect_IsEnabledInSearch(const af_ZoomEffect_Data* data, int32_t roi_sel) {
    return ZoomEffect_IsEnabled(data, roi_sel);
}

void ZoomEffect_SetLensPos(af_ZoomEffect_Data* data, int32_t lens_pos) {
    if (data) data->zec_pos = lens_pos;
}

void ZoomEffect_SetStepSize(af_ZoomEffect_Data* data, int32_t step_size) {
    if (data) data->prep_step = step_size;
}

int32_t ZoomEffect_GetPrepareCount(const af_ZoomEffect_Data* data) { return data ? data->search_dir : 0; }

void ZoomEffect_SetPrepareCount(af_ZoomEffect_Data* data, int32_t count) {
    if (data) data->search_dir = count;
}

void ZoomEffect_SetPrepareInputs(af_ZoomEffect_Data* data, const af_ZoomEffect_PrepareIn* in) {
    if (!data || !in) return;
    data->prev_pos = in->lens_pos;
    data->table_span = static_cast<uint32_t>(in->table_span);
    data->pos_min = in->bound_min;
    data->pos_max = in->bound_max;
    data->prev_roi[0] = in->area.x;
    data->prev_roi[1] = in->area.y;
    data->prev_roi[2] = in->area.w;
    data->prev_roi[3] = in->area.h;
    data->prev_roi[4] = in->area_type;
    data->zoom_crop = in->zoom_crop;
    data->zoom_crop_value = static_cast<uint32_t>(in->zoom_crop_value);
    data->image_w = in->image_w;
    data->image_h = in->image_h;
}

void ZoomEffect_GetPreparePos(af_ZoomEffect_Data* data, af_Rect* window) {
    if (!data || !window) return;
    // The first prepare frame keeps the window where it was set; later ones place it where the
    // search's first step will take the lens.
    const int64_t pos = data->search_dir == 0 ? int64_t{data->prev_pos} : int64_t{data->zec_pos} - data->prep_step;
    ze_window(data, pos, window);
}

void ZoomEffect_RunStep(af_ZoomEffect_Data* data, const af_ZoomEffect_FrameIn* in, af_ZoomEffect_FrameOut* out) {
    if (!out) return;
    *out = {};
    if (!data || !in) return;
    ZoomEffect_SetPrepareInputs(data, &in->where);
    ZoomEffect_SetStepInputs(data, &in->step);
    if (in->window_kind == kAfZeFineWindow) ZoomEffect_GetFinePos(data, &out->window);
    else ZoomEffect_GetStepPos(data, &out->window);
    out->enabled = ZoomEffect_IsEnabled(data, in->roi_sel);
}

// The prepare window of the frame: the counter is read before it advances.
void ZoomEffect_RunCafPrepare(af_ZoomEffect_Data* data, const af_ZoomEffect_CafPrepareIn* in,
                              af_ZoomEffect_CafPrepareOut* out) {
    if (!out) return;
    *out = {};
    if (!data || !in) return;
    data->zec_pos = in->lens_pos;
    data->prep_step = in->step_size;
    out->enabled = ZoomEffect_IsEnabled(data, in->roi_sel);
    if (out->enabled) {
        ZoomEffect_SetPrepareInputs(data, &in->where);
        ZoomEffect_GetPreparePos(data, &out->window);
        out->first_frame = data->search_dir == 0 ? 1 : 0;
    }
    // Advanced every prepare frame; it only has to tell 0 and 2 apart, so it never wraps to them.
    if (data->search_dir < INT32_MAX) ++data->search_dir;
}

void ZoomEffect_RunSearch(af_ZoomEffect_Data* data, const af_ZoomEffect_SearchIn* in, af_ZoomEffect_SearchOut* out) {
    if (!out) return;
    *out = {};
    if (!data || !in) return;
    if (data->search_dir != 2) {
        ZoomEffect_SetPrepareInputs(data, &in->where);
        ZoomEffect_SetTarget(data, in->target);
        ZoomEffect_GetSearchPos(data, in->target, in->reference, &out->window);
        out->enabled = ZoomEffect_IsEnabled(data, in->roi_sel);
        out->has_window = 1;
    }
    data->search_dir = 0;
}
