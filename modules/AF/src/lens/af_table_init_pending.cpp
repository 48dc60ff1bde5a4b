// Stands in for the Table module's initialisation and tuning until its own code comes: no table built, positions left as given.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_table.h"

void Table_Init(af_Table_Data*, const af_InitInput*, const af_Table_Tuning*) {}

void setAFParam(af_Table_Data*, const af_Table_Tuning*) {}

void Table_SetMaxDac(af_Table_Data*, int32_t) {}

void ozoom_loadOTP(af_Table_Data*, const int16_t (*)[4], int32_t) {}

void updateAFtableBoundary(af_Table_Data*, int32_t*, int32_t*, int32_t* first, int32_t* last) {
    if (first) *first = 0;
    if (last) *last = 0;
}

void Table_ApplyPostCompOffset(af_Table_Data*, int32_t*, const int32_t*) {}
