// The AI segmentation's inner steps, shared by its files; tests reach them here.
#pragma once

#include <stdint.h>

#include "af_aiseg.h"

// The item-3 map format of a map of `size` bytes (1..5, 0: none) with its cells.
int32_t aiseg_item3_format(int32_t size, int32_t* width, int32_t* height);
// Fills the source from the AI record or the map item (updateInputSource).
void AISEG_BuildSource(af_AISEG_Data* data, const af_AISEG_Input* in);
// The class maps of a frame with a new map, or the count towards an invalid map without one.
void AISEG_UpdateMaps(af_AISEG_Data* data);
// One class map from the source: the scene map (portrait 0) or the portrait map (portrait 1).
// Returns 1 when the map was made.
int32_t AISEG_CalMap(af_AISEG_Data* data, int32_t portrait);
// The whole view's class shares, from the scene statistics.
void AISEG_CalSceneObj(af_AISEG_Data* data, AISEG_ObjInfo out[22]);
// The class shares inside `rect`; `logging` adds the rectangle and summary lines.
void AISEG_CalRoiObj(const af_AISEG_FrameRecord* frame, const af_Rect* rect, AISEG_ObjInfo out[22], bool logging);
// The sky's weight applied to entry 16 of `out`.
void aiseg_weigh_sky(const af_AISEG_FrameRecord* frame, AISEG_ObjInfo out[22]);

// The answers the frame record is made of.
// The AI scene table of the focus region and of the full view: 22 classes of {valid, class,
// probability, area}.
void AISEG_GetSceneEntries(const af_AISEG_Data* data, int32_t roi[22][4], int32_t full[22][4]);
// Whether the frame brought a new map, and whether the map is valid.
void AISEG_GetMapStatus(const af_AISEG_Data* data, int32_t* updated, int32_t* valid);
