// Stands in for the ZoomEffect module's queries of the state machine until its own code comes:
// compensation off. Nothing may rely on these values; the module's issue replaces this file.
#include "af_zoomeffect.h"

int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data*, int32_t) { return 0; }

void ZoomEffect_SetLensPos(af_ZoomEffect_Data*, int32_t) {}

void ZoomEffect_SetStepSize(af_ZoomEffect_Data*, int32_t) {}

int32_t ZoomEffect_GetPrepareCount(const af_ZoomEffect_Data*) { return 0; }

void ZoomEffect_SetPrepareCount(af_ZoomEffect_Data*, int32_t) {}

void ZoomEffect_SetPrepareInputs(af_ZoomEffect_Data*, const af_ZoomEffect_PrepareIn*) {}

void ZoomEffect_GetPreparePos(af_ZoomEffect_Data*, af_Rect* window) {
    if (window) *window = af_Rect{};
}
