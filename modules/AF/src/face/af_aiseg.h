// The AISEG module: AI segmentation: the sky and scene classes of the host's AI map.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_init_items.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_AISEG_Tuning {
    const af_coefs_View* coefs;
};

// The working buffer (198,056 bytes, allocated zeroed at af_Init); the module's own issue names
// its fields.
struct af_AISEG_Data {
    uint8_t reserved_0[198056];
};
static_assert(sizeof(af_AISEG_Data) == 198056, "af_AISEG_Data size");

// One frame's input, whole: the frame number and the lens position the frame was exposed at.
struct af_AISEG_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
};

// What the module decided for the frame.
struct af_AISEG_FrameOut {
    int32_t enabled;
    int32_t sky_ratio_pct;  // share of the window that is sky
};

int32_t AF_Create_AISEG(uint32_t device);
int32_t AF_Delete_AISEG(uint32_t device);
af_AISEG_Data* AF_GetBuf_AISEG(uint32_t device);
int32_t AF_GetState_AISEG(uint32_t device);

// One frame of the module.
void AISEG_RunFrame(af_AISEG_Data* data, const af_AISEG_FrameIn* in, af_AISEG_FrameOut* out);

// The AI scene table of the focus region and of the full view: 22 classes of {word, word,
// probability, area}.
void AISEG_GetSceneEntries(const af_AISEG_Data* data, int32_t roi[22][4], int32_t full[22][4]);

// The frame's input of the per-frame step: the host's records whole, the area the AF looks at.
struct af_AISEG_Input {
    const void* frame;           // the af_HandleInput of the frame
    const void* info;            // the af_AisegInfo item; null: none
    const af_coefs_View* coefs;
    af_Rect area;                // the focus area, or the zoomed spot window for the centre ROI
    int32_t area_type;
    int32_t roi_sel;
    const void* face_records;    // the face module's published face records; null: none
    int32_t slot_value;          // the AFAiSeg tuning slot
    const void* map;             // the AI map item and its size
    int32_t map_size;
};
// Takes the frame's input and runs the per-frame step.
void AISEG_Process(af_AISEG_Data* data, const af_AISEG_Input* in);

// The cells of a rectangle that belong to a class: width and height of the answer and a map of
// rows of 256 bytes. 0, 3 for a missing output, 5 when no map can be given (width, height 0).
struct af_AISEG_RoiQuery {
    int32_t cls;
    int32_t threshold_pct;
    af_Rect rect;
    int32_t word;
};
int32_t AISEG_GetRoiMap(af_AISEG_Data* data, const af_AISEG_RoiQuery* query, int32_t* width, int32_t* height,
                        uint8_t* map);
// Per-class statistics inside the rectangle: 22 entries {valid, class, probability, area}.
int32_t AISEG_GetObjectRoi(af_AISEG_Data* data, const af_Rect* rect, int32_t out[22][4]);

// Whether the frame brought a new map, and whether the map is valid.
void AISEG_GetMapStatus(const af_AISEG_Data* data, int32_t* updated, int32_t* valid);

// ---- initialisation and tuning ----

// Zeroes the buffer (tuning included) and marks the class tables absent.
void AISEG_Reset(af_AISEG_Data* data);
// Decodes the tuning; 3 for a missing record, else 0.
int32_t AISEG_SetParam(af_AISEG_Data* data, const af_coefs_View* coefs);
