// The words the AF core's per-frame steps hand the Table module and read of it.
#include "af_table.h"

void Table_SetCommonWords(af_Table_Data* data, int32_t inf_pos, int32_t posture_comp) {
    if (!data) return;
    data->m_i4InitInf = inf_pos;
    data->m_i4PostureSetting = posture_comp;
}

void Table_GetIndexWords(const af_Table_Data* data, af_Table_IndexWords* out) {
    if (!out) return;
    *out = data ? af_Table_IndexWords{data->m_i4InfIdxOfst, data->m_i4TableNormNum, data->m_i4McIdxOfst}
                : af_Table_IndexWords{};
}
