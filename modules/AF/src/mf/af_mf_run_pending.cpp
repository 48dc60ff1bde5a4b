// Stands in for the manual-focus run until the module's own code comes: no target. The module's
// issue replaces this file.
#include "af_mf.h"

bool runMF(af_MF_Data*, const af_MF_RunInput*, int32_t* target) {
    *target = -1;
    return false;
}
