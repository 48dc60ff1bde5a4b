// The focus table's frame interface: the words the AF core's per-frame steps hand the table and
// the records they read of it, taken whole so that no step asks the table field by field.
#include "af_table.h"

void Table_SetCommonWords(af_Table_Data* data, int32_t inf_pos, int32_t posture_comp) {
    if (!data) return;
    data->m_i4InitInf = inf_pos;
    data->m_i4PostureSetting = posture_comp;
}

// A null table answers zeros, so a caller that passes a record never reads stale index words from
// an earlier frame.
void Table_GetIndexWords(const af_Table_Data* data, af_Table_IndexWords* out) {
    if (!out) return;
    *out = data ? af_Table_IndexWords{data->m_i4InfIdxOfst, data->m_i4TableNormNum, data->m_i4McIdxOfst}
                : af_Table_IndexWords{};
}

// The record is cleared before the table is checked, so a null table yields zeros. A null
// zoom_factor costs only zoom_factor_dac, which stays 0.
void Table_GetFrameStart(const af_Table_Data* data, const int32_t* zoom_factor, af_Table_FrameStart* out) {
    if (!out) return;
    *out = {};
    if (!data) return;
    out->inf_pos = Table_GetInfPos(data);
    out->macro_pos = Table_GetMacroPos(data);
    Table_GetPostureOffset(data, &out->posture_offset);
    if (zoom_factor) out->zoom_factor_dac = ozoomZfGetData(data, *zoom_factor, OZ_ZDAC);
}

void Table_GetFrameWords(const af_Table_Data* data, af_Table_FrameWords* out) {
    if (!out) return;
    *out = {};
    if (!data) return;
    out->inf_pos = Table_GetInfPos(data);
    out->macro_pos = Table_GetMacroPos(data);
    Table_GetPosture(data, &out->posture);
    // The last argument selects the pair: 0 fills boundary, 1 fills hb_boundary.
    Table_GetTableBoundary(data, &out->boundary[0], &out->boundary[1], 0);
    Table_GetTableBoundary(data, &out->hb_boundary[0], &out->hb_boundary[1], 1);
    Table_GetLimits(data, &out->limits[0], &out->limits[1]);
    Table_GetZoomRange(data, &out->zoom_range[0], &out->zoom_range[1]);
    out->search_range = Table_GetSearchRange(data);
    Table_GetIndexWords(data, &out->index_words);
    Table_GetShowTable(data, &out->show);
}

// The order matters. Zoom information is handed over first, then the hyperfocal position is worked
// out from the frame's temperature error. With either input null, the caller gets a cleared
// record.
void Table_RunFrame(af_Table_Data* data, const af_Table_FrameIn* in, af_Table_FrameWords* out) {
    if (!out) return;
    *out = {};
    if (!data || !in) return;
    Table_SetZoomInfo(data, in->handle);
    const int32_t hyperfocal = HyperFocusFactor(data, in->temp_error);
    Table_GetFrameWords(data, out);
    // Stored last because Table_GetFrameWords clears the whole record; written earlier, the value
    // would be lost.
    out->hyperfocal_pos = hyperfocal;
}
