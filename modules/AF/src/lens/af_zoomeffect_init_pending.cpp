// Stands in for the ZoomEffect module's initialisation and tuning until its own code comes: nothing kept.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_zoomeffect.h"

void ZoomEffect_Init(af_ZoomEffect_Data*, const af_ze_View*) {}

void ZoomEffect_SetParam(af_ZoomEffect_Data*, const af_ze_View*) {}
