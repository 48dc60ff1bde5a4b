// The focus table's double: the frame interface and the few answers outside the frame the core's
// tests need (initialisation's boundaries and positions, the zoom converter, the posture and the
// published table of the states). It stands in for the table's frame-interface and query files whole.
#include "af_table_double.h"

namespace af_table_double {

Table& table() {
    static Table t;
    return t;
}

}  // namespace af_table_double

using af_table_double::table;

// table/af_table_words.cpp
void Table_SetCommonWords(af_Table_Data*, int32_t inf_pos, int32_t posture_comp) {
    table().common.push_back({inf_pos, posture_comp});
}
void Table_GetIndexWords(const af_Table_Data*, af_Table_IndexWords* out) { *out = table().words.index_words; }
void Table_GetFrameStart(const af_Table_Data*, const int32_t*, af_Table_FrameStart* out) {
    const af_Table_FrameWords& w = table().words;
    *out = af_Table_FrameStart{w.inf_pos, w.macro_pos, w.posture.post_comp, 0};
}
void Table_GetFrameWords(const af_Table_Data*, af_Table_FrameWords* out) { *out = table().words; }
void Table_RunFrame(af_Table_Data*, const af_Table_FrameIn*, af_Table_FrameWords* out) { *out = table().words; }

// table/af_table_query.cpp
void Table_GetShowTable(const af_Table_Data*, af_Table_Show* out) { *out = table().words.show; }
void Table_GetTableBoundary(const af_Table_Data*, int32_t* first, int32_t* last, int32_t kind) {
    const int32_t* b = kind == 1 ? table().words.hb_boundary : table().words.boundary;
    if (first) *first = b[0];
    if (last) *last = b[1];
}
int32_t Table_GetInfPos(const af_Table_Data*) { return table().words.inf_pos; }
int32_t Table_GetMacroPos(const af_Table_Data*) { return table().words.macro_pos; }
int32_t Table_ConvertPosByZoom(const af_Table_Data*, int32_t zoom, int32_t focus, int32_t target_zoom) {
    return focus + table().convert_gain * (target_zoom - zoom);
}
void Table_GetPosture(const af_Table_Data*, af_Table_Posture* out) { *out = table().words.posture; }
void Table_SetLastPostComp(af_Table_Data*, int32_t last_comp) { table().last_comp_set.push_back(last_comp); }
void AFShowItem_AFTable(af_Table_Data*, int32_t temp_error, int32_t temp_switch, int32_t show_flags) {
    table().show_items.push_back({temp_error, temp_switch, show_flags});
}
