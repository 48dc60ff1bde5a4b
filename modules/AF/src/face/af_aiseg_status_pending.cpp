// Stands in for the AI segmentation's map status until its own code comes: no map. The module's
// issue replaces this file.
#include "af_aiseg.h"

void AISEG_GetMapStatus(const af_AISEG_Data*, int32_t* updated, int32_t* valid) {
    *updated = 0;
    *valid = 0;
}
