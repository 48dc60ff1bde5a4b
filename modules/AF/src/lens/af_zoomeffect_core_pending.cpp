// Stands in for the ZoomEffect module's queries of the state machine until its own code comes:
// compensation off. Nothing may rely on these values; the module's issue replaces this file.
#include "af_zoomeffect.h"

int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data*, int32_t) { return 0; }
