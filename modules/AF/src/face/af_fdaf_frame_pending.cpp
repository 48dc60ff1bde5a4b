// Stands in for the FDAF module's per-frame words until its own code comes: no face.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_fdaf.h"

void FDAF_GetSceneWords(const af_FDAF_Data*, int32_t face[32], int32_t* face_option1) {
    for (int32_t i = 0; i < 32; ++i) face[i] = 0;
    if (face_option1) *face_option1 = 0;
}

void FDAF_GetFvWords(const af_FDAF_Data*, af_FDAF_FvWords* out) {
    if (out) *out = af_FDAF_FvWords{};
}

void FDAF_SetFaceFvs(af_FDAF_Data*, const int64_t*, int64_t, int32_t) {}

const void* FDAF_GetFaceRecords(const af_FDAF_Data*) { return nullptr; }
