// Stands in for the FDAF module's initialisation and tuning until its own code comes: nothing kept, no window ratios.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_fdaf.h"

void FDAF_Init(af_FDAF_Data*) {}

void FDAF_SetParam(af_FDAF_Data*, const af_face_View*, int32_t) {}

void FDAF_GetStatRatios(const af_FDAF_Data*, int32_t* ratio_a, int32_t* ratio_b) {
    if (ratio_a) *ratio_a = 0;
    if (ratio_b) *ratio_b = 0;
}
