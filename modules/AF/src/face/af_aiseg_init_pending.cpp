// Stands in for the AISEG module's initialisation and tuning until its own code comes: nothing kept.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_aiseg.h"

void AISEG_Reset(af_AISEG_Data*) {}

int32_t AISEG_SetParam(af_AISEG_Data*, const af_coefs_View* coefs) { return coefs ? 0 : 3; }
