// Stands in for the Table module until its own code comes, reporting it empty: no table built.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_table.h"

void Table_RunFrame(af_Table_Data*, const af_Table_FrameIn*, af_Table_FrameOut* out) {
    if (!out) return;
    out->valid = 0;
    out->inf_pos = 0;
    out->macro_pos = 0;
}

bool Table_GetPostureOffset(const af_Table_Data*, int32_t*) { return false; }
