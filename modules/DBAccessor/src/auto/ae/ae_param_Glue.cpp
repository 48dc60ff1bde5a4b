/*
 * Fills a column map with pointers into a caller-owned group record, pairing each sub-record with
 * the column name that its submodule index selects.
 */
#include "ae_param_Glue.h"

#include "ae_db_Schema.h"
#include "db_Table.h"

namespace {

// A sub-record's column is its submodule name.
template <class G, class R>
void bindSubRecord(vaultrix::ColumnMap& columnMap, const G* group, ae_SubmoduleIndex index, R* member) {
    // R is deduced from the member pointer, so nothing at compile time ties it to the index: a
    // mismatched pair still builds and puts a sub-record under another's column name.
    db_bindSubRecord(columnMap, group, ae_db_submoduleNames[index], member);
}

}  // namespace

void ae_param_mapGroup(config::ae_group_Param* group, vaultrix::ColumnMap& columnMap) {
    // Bindings left from an earlier call could still point into a different group record.
    columnMap.clear();
    bindSubRecord(columnMap, group, ae_kIndex_hw, &group->hw);
    bindSubRecord(columnMap, group, ae_kIndex_hist, &group->hist);
    bindSubRecord(columnMap, group, ae_kIndex_flow, &group->flow);
    bindSubRecord(columnMap, group, ae_kIndex_flowft, &group->flowft);
    bindSubRecord(columnMap, group, ae_kIndex_meter, &group->meter);
    bindSubRecord(columnMap, group, ae_kIndex_face, &group->face);
    bindSubRecord(columnMap, group, ae_kIndex_smooth, &group->smooth);
    // Calls follow the record's member order; the name comes from the index constant, not from the
    // call's position.
    bindSubRecord(columnMap, group, ae_kIndex_sync, &group->sync);
    bindSubRecord(columnMap, group, ae_kIndex_hdr, &group->hdr);
    bindSubRecord(columnMap, group, ae_kIndex_rsv, &group->rsv);
    bindSubRecord(columnMap, group, ae_kIndex_mshot, &group->mshot);
}

void ae_param_mapGroupPline(config::ae_grouppline_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    bindSubRecord(columnMap, group, ae_kIndex_pline, &group->pline);
    // Starts at byte 492 of the row: 8 + 30 anchors x 16 + 4.
    bindSubRecord(columnMap, group, ae_kIndex_iris, &group->iris);
    bindSubRecord(columnMap, group, ae_kIndex_prior, &group->prior);
}
