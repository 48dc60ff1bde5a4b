// Stands in for the AISEG module until its own code comes, reporting it off.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_aiseg.h"

void AISEG_RunFrame(af_AISEG_Data*, const af_AISEG_FrameIn*, af_AISEG_FrameOut* out) {
    if (!out) return;
    out->enabled = 0;
    out->sky_ratio_pct = 0;
}

void AISEG_GetSceneEntries(const af_AISEG_Data*, int32_t roi[22][4], int32_t full[22][4]) {
    for (int32_t k = 0; k < 22; ++k)
        for (int32_t j = 0; j < 4; ++j) roi[k][j] = full[k][j] = 0;
}

void AISEG_Process(af_AISEG_Data*, const af_AISEG_Input*) {}

int32_t AISEG_GetRoiMap(af_AISEG_Data*, const af_AISEG_RoiQuery*, int32_t* width, int32_t* height, uint8_t*) {
    if (!width || !height) return 3;
    *width = 0;
    *height = 0;
    return 5;
}

int32_t AISEG_GetObjectRoi(af_AISEG_Data*, const af_Rect*, int32_t out[22][4]) {
    if (!out) return 3;
    for (int32_t k = 0; k < 22; ++k)
        for (int32_t j = 0; j < 4; ++j) out[k][j] = 0;
    return 0;
}
