// Stands in for the face windows' body fitting on the AI map until its own code comes: the PD
// windows stay as built. Nothing may rely on this; the body-fitting issue replaces this file.
#include "af_fdaf_parts.h"

void FDAF_FitBody(af_FDAF_Data*, int32_t, int32_t, int32_t) {}
