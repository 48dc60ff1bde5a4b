// Stands in for the face module's set-up steps and PD windows until its own code comes: no
// faces, no windows. Nothing may rely on these values; the module's issue replaces this file.
#include "af_fdaf.h"

void FDAF_SetInput(af_FDAF_Data*, const af_FDAF_Input*) {}
void FDAF_CheckInput(af_FDAF_Data*) {}
void FDAF_SelectFace(af_FDAF_Data*) {}
void FDAF_CalWin(af_FDAF_Data*) {}
void FDAF_GetAfWin(af_FDAF_Data*, int32_t) {}
void FDAF_OutputAfWin(af_FDAF_Data*) {}

void FDAF_GetStatWindows(const af_FDAF_Data*, af_FDAF_StatWindows* out) { *out = af_FDAF_StatWindows{}; }

void FDAF_GetOutputWindows(const af_FDAF_Data*, int32_t out[4][5]) {
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 5; ++j) out[i][j] = 0;
}

void FDAF_CalWinSummary(af_FDAF_Data*) {}
void FDAF_OutputPdWin(af_FDAF_Data*, af_PdBlockAnswer*) {}

void FDAF_GetHandleOutput(const af_FDAF_Data*, int32_t* count, af_Rect* rect, int32_t* word) {
    *count = 0;
    *rect = af_Rect{};
    *word = 0;
}

void FDAF_GetMapQuery(const af_FDAF_Data*, af_FDAF_MapQuery* out) { *out = af_FDAF_MapQuery{}; }
void FDAF_GetFaceMap(const af_FDAF_Data*, af_FDAF_FaceMap* out) { *out = af_FDAF_FaceMap{}; }
void FDAF_SetFaceMap(af_FDAF_Data*, const af_FDAF_FaceMap*) {}
