// Stands in for the depth-map module's initialisation and tuning until its own code comes: the configuration not kept.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_mdaf.h"

int32_t af_md_setOtConfig(uint32_t, const af_md_OtConfig* config) { return config ? 0 : 2; }
