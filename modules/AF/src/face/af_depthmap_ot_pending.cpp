// Stands in for the depth map's object-tracking configuration until its own code comes: the
// configuration not kept. Nothing may rely on these values; the depth-map issue replaces this file.
#include "af_depthmap.h"

int32_t af_md_setOtConfig(af_md_Context* context, const af_md_OtConfig* config) { return context && config ? 0 : 2; }
