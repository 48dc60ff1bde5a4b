// Stands in for the Table module's queries of the state machine until its own code comes: no
// table built. Nothing may rely on these values; the module's issue replaces this file.
#include "af_table.h"

void Table_GetShowTable(const af_Table_Data*, af_Table_Show* out) {
    if (out) *out = {};
}

void Table_GetTableBoundary(const af_Table_Data*, int32_t* first, int32_t* last, int32_t) {
    if (first) *first = 0;
    if (last) *last = 0;
}

int32_t Table_GetInfPos(const af_Table_Data*) { return 0; }

int32_t Table_GetMacroPos(const af_Table_Data*) { return 0; }

int32_t Table_ConvertPosByZoom(const af_Table_Data*, int32_t, int32_t focus, int32_t) { return focus; }

void Table_GetPosture(const af_Table_Data*, af_Table_Posture* out) {
    if (out) *out = {};
}

void Table_SetLastPostComp(af_Table_Data*, int32_t) {}

void AFShowItem_AFTable(af_Table_Data*, int32_t, int32_t, int32_t) {}
