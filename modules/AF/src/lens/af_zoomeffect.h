// The ZoomEffect module: zoom effect compensation: the change of magnification over the lens travel.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_init_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_ZoomEffect_Tuning {
    const af_ze_View* ze;
};

// The working buffer (112 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_ZoomEffect_Data {
    uint8_t reserved_0[112];
};
static_assert(sizeof(af_ZoomEffect_Data) == 112, "af_ZoomEffect_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_ZoomEffect_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_ZoomEffect_FrameOut {
    int32_t enabled;
    int32_t scale_x10000;  // magnification, 10,000 = 1x
};

int32_t AF_Create_ZoomEffect(uint32_t device);
int32_t AF_Delete_ZoomEffect(uint32_t device);
af_ZoomEffect_Data* AF_GetBuf_ZoomEffect(uint32_t device);
int32_t AF_GetState_ZoomEffect(uint32_t device);

// One frame of the module.
void ZoomEffect_RunFrame(af_ZoomEffect_Data* data, const af_ZoomEffect_FrameIn* in, af_ZoomEffect_FrameOut* out);

// 1 when the compensation is enabled for the ROI selection `roi_sel`, else 0.
int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data* data, int32_t roi_sel);

// The lens position the current search step starts from.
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
// The AF window moved for the compensated lens position of the prepare step.
void ZoomEffect_GetPreparePos(af_ZoomEffect_Data* data, af_Rect* window);
// The image size the module's windows are given in.
void ZoomEffect_GetImageSize(const af_ZoomEffect_Data* data, int32_t* width, int32_t* height);

// ---- initialisation and tuning ----
void ZoomEffect_Init(af_ZoomEffect_Data* data, const af_ze_View* ze);
void ZoomEffect_SetParam(af_ZoomEffect_Data* data, const af_ze_View* ze);
