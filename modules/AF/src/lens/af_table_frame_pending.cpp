// Stands in for the Table module's per-frame words until its own code comes: an empty table.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_table.h"

void Table_SetCommonWords(af_Table_Data*, int32_t, int32_t) {}

void Table_GetIndexWords(const af_Table_Data*, af_Table_IndexWords* out) {
    if (out) *out = af_Table_IndexWords{};
}
