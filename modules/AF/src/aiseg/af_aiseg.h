// The AISEG module: AI segmentation. It turns the host AI engine's segmentation maps (a scene-class
// map and, with a face or a portrait ROI, a portrait-part map) into upright class maps with one
// probability per cell, and answers which cells of a rectangle hold a class, and how much of each
// class lies in a rectangle or in the whole view; the sky is down-weighted by the scene LV.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "af_frame_items.h"
#include "af_init_items.h"
#include "af_tuning_view.h"

inline constexpr int32_t kAisegSceneClasses = 22;    // scene classes 0..21; 0: none
inline constexpr int32_t kAisegPortraitClasses = 8;  // portrait classes 0..7; 0: none
inline constexpr int32_t kAisegClassPerson = 12;     // a query for it reads the portrait map when there is one
inline constexpr int32_t kAisegClassSky = 16;
inline constexpr int32_t kAisegNoObject = 23;        // entry 0's class when the map cannot be read
// The class maps' store: up to 192 rows of 256 cells.
inline constexpr int32_t kAisegMapRows = 192;
inline constexpr int32_t kAisegMapCols = 256;
// An ROI-map answer has rows of 256 bytes and may reach one row beyond the map: a buffer of this
// size holds any answer.
inline constexpr size_t kAisegRoiMapBytes = static_cast<size_t>(kAisegMapCols) * (kAisegMapRows + 1);

// One upright cell: its class (0 below the class's threshold) and probability percent.
struct af_AISEG_Cell {
    uint8_t cls;
    uint8_t prob;
};
// Rows 512 bytes apart.
struct af_AISEG_ClassMap {
    af_AISEG_Cell cells[kAisegMapRows][kAisegMapCols];
};
static_assert(sizeof(af_AISEG_ClassMap) == 98304, "af_AISEG_ClassMap size");

// One class's share of a rectangle or of the view (16 bytes).
struct AISEG_ObjInfo {
    int32_t valid;
    int32_t cls;
    int32_t prob;   // average probability percent
    int32_t area;   // percent of the cells
};
static_assert(sizeof(AISEG_ObjInfo) == 16, "AISEG_ObjInfo size");

// The frame's maps as the module publishes them after its step, read only: everything its
// queries read. Other code (the depth map) is handed this record and queries it directly.
struct af_AISEG_FrameRecord {
    int32_t enable;
    int32_t format;          // 0: no usable source
    int32_t has_scene_data;  // the source named scene data
    int32_t update;          // a new map came this frame (and the module is enabled)
    int32_t invalid;         // no new map for 30 frames
    int32_t scene_made;      // the scene class map was made in the last frame with an update
    int32_t portrait_made;   // likewise the portrait class map
    af_Rect crop;            // the part of the sensor frame the maps cover
    int32_t width, height;   // of the class maps made, cells; 0 when none was made
    int32_t map_size;        // bytes of the source map
    int32_t lv;              // the frame's scene LV
    int32_t sky_weight;      // percent, applied to the sky's probability
    af_AISEG_ClassMap scene;
    af_AISEG_ClassMap portrait;
};

// The map source of a frame.
struct af_AisegSource {
    int32_t device, sequence, orientation, size;
    int32_t update;            // valid and a new sequence number
    int32_t no_update_count;   // 0..30
    int32_t invalid;
    int32_t format;            // 1..5, 0: none
    int32_t width, height;     // cells of the format
    int32_t oriented_w, oriented_h;
    int32_t scene_version, portrait_version;  // -1 for the item-3 map
    af_Rect crop;
    int32_t scene_class_count;     // -1: none
    int32_t portrait_class_count;  // -1: none
    const uint8_t* scene_table;    // label -> class; null: none
    const uint8_t* portrait_table;
    // The host's buffers: read within AISEG_Process only, cleared after it.
    const uint8_t* scene_data;
    const uint8_t* portrait_data;
    int32_t scene_result, portrait_result;  // 0 made this frame, 1 not
};

// Cells and probability sum per class.
struct af_AISEG_Stat {
    int32_t cls, count, sum;
};

// The sky's weight by LV: a day ramp and a night ramp, each two points {lv, weight}.
struct af_AISEG_SkyRamp {
    int32_t day[2][2];
    int32_t night[2][2];
};

struct af_AISEG_Param {
    int32_t enable;
    af_AISEG_SkyRamp sky;
    uint8_t scene_thr[kAisegSceneClasses];        // probability percent a cell must pass
    uint8_t portrait_thr[kAisegPortraitClasses];
};

// The input head: what the core gave for the frame, kept as values.
struct af_AISEG_Head {
    af_Rect roi;          // the AF ROI
    int32_t roi_word;
    int32_t roi_type;     // the core's ROI select; 3: face
    int32_t face_count;   // the face module's usable face count
    int32_t debug_word;   // the AFAiSeg slot: bit 0 dumps the class map, bit 3 inverts the enable
    int32_t frame_number;
};

struct af_AISEG_Body {
    af_AISEG_FrameRecord frame;
    af_AISEG_Head head;
    af_AisegSource source;
    af_AISEG_Stat scene_stats[kAisegSceneClasses];
    af_AISEG_Stat portrait_stats[kAisegPortraitClasses];
    af_AISEG_Param param;
    AISEG_ObjInfo roi_objects[kAisegSceneClasses];    // of the AF ROI
    AISEG_ObjInfo scene_objects[kAisegSceneClasses];  // of the whole view
};

// The working buffer (198,056 bytes, allocated zeroed at af_Init).
struct af_AISEG_Data : af_AISEG_Body {
    uint8_t reserved_end[198056 - sizeof(af_AISEG_Body)];
};
static_assert(sizeof(af_AISEG_Data) == 198056, "af_AISEG_Data size");

int32_t AF_Create_AISEG(uint32_t device);
int32_t AF_Delete_AISEG(uint32_t device);
af_AISEG_Data* AF_GetBuf_AISEG(uint32_t device);
int32_t AF_GetState_AISEG(uint32_t device);


// The frame's input of the per-frame step: the host's records whole, the area the AF looks at.
struct af_AISEG_Input {
    const af_HandleInput* frame;
    const af_AisegInfo* info;    // null: none; the map then comes as `map`
    af_coefs_View* coefs;        // null: none
    af_Rect area;                // the focus area, or the zoomed spot window for the centre ROI
    int32_t area_type;
    int32_t roi_sel;
    const void* face_records;    // the face module's usable face (af_FdInputBlock); null: none
    int32_t slot_value;          // the AFAiSeg tuning slot
    const void* map;             // the AI map item and its size
    int32_t map_size;
};
// What the later steps of the frame read of the module, answered by its per-frame step and kept by
// the core: the map's state, the AI scene table and the published record the queries read.
struct af_AISEG_FrameOut {
    int32_t updated;       // a new map came this frame
    int32_t valid;         // the map is valid
    // The AI scene table of the focus region and of the full view: 22 classes of {valid, class,
    // probability, area}.
    int32_t roi[22][4];
    int32_t full[22][4];
    const af_AISEG_FrameRecord* frame;  // in the module's buffer
};
// Takes the frame's input and runs the per-frame step: source, maps, scene and ROI objects; then
// answers the frame's record.
void AISEG_Process(af_AISEG_Data* data, const af_AISEG_Input* in, af_AISEG_FrameOut* out);
// The record as the module stands, for initialisation; zeroed without a buffer.
void AISEG_GetFrameOut(const af_AISEG_Data* data, af_AISEG_FrameOut* out);

// The record the frame's step published.
const af_AISEG_FrameRecord* AISEG_GetFrameRecord(const af_AISEG_Data* data);

// The cells of a rectangle that belong to a class, with a probability above `threshold_pct`:
// width and height of the answer and a map of rows of 256 bytes (kAisegRoiMapBytes hold any).
struct af_AISEG_RoiQuery {
    int32_t cls;
    int32_t threshold_pct;
    af_Rect rect;
    int32_t word;
};
// 0; 3 for a missing buffer; 5 when no map can be given (width and height 0). Without a new map
// this frame: 0 and nothing written.
int32_t AISEG_QueryRoiMap(const af_AISEG_FrameRecord* frame, const af_AISEG_RoiQuery* query, int32_t* width,
                          int32_t* height, uint8_t* map);
// Per-class statistics inside the rectangle: 22 entries. 0, or 3 for a missing buffer.
int32_t AISEG_QueryObjectRoi(const af_AISEG_FrameRecord* frame, const af_Rect* rect, AISEG_ObjInfo out[22]);
// The two queries on the device's published record.
int32_t AISEG_GetRoiMap(const af_AISEG_Data* data, const af_AISEG_RoiQuery* query, int32_t* width, int32_t* height,
                        uint8_t* map);
int32_t AISEG_GetObjectRoi(const af_AISEG_Data* data, const af_Rect* rect, AISEG_ObjInfo out[22]);


// The sky's weight (percent, 1..100) at scene LV `lv`.
int32_t AISEG_SkyWeight(const af_AISEG_SkyRamp* ramp, int32_t lv);

// Operations kept for the host interface's shape; they do nothing and return 0.
int32_t AISEG_Start(af_AISEG_Data* data);
int32_t AISEG_Stop(af_AISEG_Data* data);
int32_t AISEG_Flush(af_AISEG_Data* data);

// ---- initialisation and tuning ----

// Zeroes the buffer (tuning included) and marks the class tables absent.
void AISEG_Reset(af_AISEG_Data* data);
// Decodes the tuning and writes the normalised default threshold back into the record; 3 for a
// missing record, else 0.
int32_t AISEG_SetParam(af_AISEG_Data* data, af_coefs_View* coefs);
