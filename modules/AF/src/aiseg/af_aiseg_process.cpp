// The AI segmentation's per-frame step and the module's questions on the record it publishes.
#include "af_aiseg_parts.h"
#include "af_hw_items.h"
#include "af_log.h"

// Runs one frame of the segmentation and answers queries from the record it leaves in data->frame.
// The head is filled first because AISEG_BuildSource reads its debug word and AISEG_UpdateMaps its
// face fields. The record's flags, crop and sky weight must be set before the object tables are
// computed, since those steps read them. With a null input no step runs, and `out` gets the
// answers already stored.
void AISEG_Process(af_AISEG_Data* data, const af_AISEG_Input* in, af_AISEG_FrameOut* out) {
    if (!data || !in) {
        AISEG_GetFrameOut(data, out);
        return;
    }
    af_AISEG_Head& head = data->head;
    head.roi = in->area;
    head.roi_word = in->area_type;
    head.roi_type = in->roi_sel;
    head.face_count = in->face_records ? static_cast<const af_FdInputBlock*>(in->face_records)->count : 0;
    head.debug_word = in->slot_value;
    head.frame_number = in->frame ? in->frame->frame_number : 0;
    AISEG_BuildSource(data, in);
    AISEG_UpdateMaps(data);

    const af_AisegSource& s = data->source;
    af_AISEG_FrameRecord& fr = data->frame;
    fr.enable = data->param.enable;
    fr.format = s.format;
    // Kept as a flag because the pointer itself is cleared at the end of the call.
    fr.has_scene_data = s.scene_data ? 1 : 0;
    fr.update = s.update;
    fr.invalid = s.invalid;
    // A result of 0 means made. It keeps its value on frames without a new map, so scene_made can
    // be 1 while update is 0.
    fr.scene_made = s.scene_result == 0 ? 1 : 0;
    fr.portrait_made = s.portrait_result == 0 ? 1 : 0;
    fr.crop = s.crop;
    fr.map_size = s.size;
    fr.lv = in->frame ? in->frame->lv : 0;
    fr.sky_weight = AISEG_SkyWeight(&data->param.sky, fr.lv);
    AISEG_CalSceneObj(data, data->scene_objects);
    AISEG_CalRoiObj(&fr, &head.roi, data->roi_objects, true);
    // The host's buffers are the host's again once the call returns.
    data->source.scene_data = nullptr;
    data->source.portrait_data = nullptr;
    AISEG_GetFrameOut(data, out);
}

void AISEG_GetFrameOut(const af_AISEG_Data* data, af_AISEG_FrameOut* out) {
    if (!out) return;
    if (!data) {
        *out = af_AISEG_FrameOut{};
        return;
    }
    AISEG_GetMapStatus(data, &out->updated, &out->valid);
    AISEG_GetSceneEntries(data, out->roi, out->full);
    // This points into `data` and is not a copy, so the next AISEG_Process changes what it shows.
    out->frame = AISEG_GetFrameRecord(data);
}

const af_AISEG_FrameRecord* AISEG_GetFrameRecord(const af_AISEG_Data* data) { return data ? &data->frame : nullptr; }

int32_t AISEG_GetRoiMap(const af_AISEG_Data* data, const af_AISEG_RoiQuery* query, int32_t* width, int32_t* height,
                        uint8_t* map) {
    // Null data becomes a null record, which the query answers with 3.
    return AISEG_QueryRoiMap(AISEG_GetFrameRecord(data), query, width, height, map);
}

int32_t AISEG_GetObjectRoi(const af_AISEG_Data* data, const af_Rect* rect, AISEG_ObjInfo out[22]) {
    return AISEG_QueryObjectRoi(AISEG_GetFrameRecord(data), rect, out);
}

void AISEG_GetMapStatus(const af_AISEG_Data* data, int32_t* updated, int32_t* valid) {
    if (updated) *updated = data ? data->frame.update : 0;
    if (valid) *valid = data && data->frame.invalid == 0 ? 1 : 0;
}

// Entries are copied even when not valid; their probability and area may then come from an earlier
// frame.
void AISEG_GetSceneEntries(const af_AISEG_Data* data, int32_t roi[22][4], int32_t full[22][4]) {
    for (int32_t k = 0; k < kAisegSceneClasses; ++k) {
        const AISEG_ObjInfo& r = data->roi_objects[k];
        const AISEG_ObjInfo& f = data->scene_objects[k];
        roi[k][0] = r.valid;
        roi[k][1] = r.cls;
        roi[k][2] = r.prob;
        roi[k][3] = r.area;
        full[k][0] = f.valid;
        full[k][1] = f.cls;
        full[k][2] = f.prob;
        full[k][3] = f.area;
    }
}

int32_t AISEG_Start(af_AISEG_Data*) { return 0; }
int32_t AISEG_Stop(af_AISEG_Data*) { return 0; }
int32_t AISEG_Flush(af_AISEG_Data*) { return 0; }
