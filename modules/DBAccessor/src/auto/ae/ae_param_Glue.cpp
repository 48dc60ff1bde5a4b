#include "ae_param_Glue.h"

#include <utility>

#include "ae_db_Schema.h"
#include "db_Convert.h"

namespace {

// A sub-record's column is its submodule name.
void bindSubRecord(vaultrix::ColumnMap& columnMap, ae_SubmoduleIndex index,
                   vaultrix::Pointer binding) {
    db_bindColumn(columnMap, ae_db_submoduleNames[index], std::move(binding));
}

}  // namespace

void ae_param_mapGroup(config::ae_group_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    bindSubRecord(columnMap, ae_kIndex_hw, db_recordPointer(&group->hw));
    bindSubRecord(columnMap, ae_kIndex_hist, db_recordPointer(&group->hist));
    bindSubRecord(columnMap, ae_kIndex_flow, db_recordPointer(&group->flow));
    bindSubRecord(columnMap, ae_kIndex_flowft, db_recordPointer(&group->flowft));
    bindSubRecord(columnMap, ae_kIndex_meter, db_recordPointer(&group->meter));
    bindSubRecord(columnMap, ae_kIndex_face, db_recordPointer(&group->face));
    bindSubRecord(columnMap, ae_kIndex_smooth, db_recordPointer(&group->smooth));
    bindSubRecord(columnMap, ae_kIndex_sync, db_recordPointer(&group->sync));
    bindSubRecord(columnMap, ae_kIndex_hdr, db_recordPointer(&group->hdr));
    bindSubRecord(columnMap, ae_kIndex_rsv, db_recordPointer(&group->rsv));
    bindSubRecord(columnMap, ae_kIndex_mshot, db_recordPointer(&group->mshot));
}

void ae_param_mapGroupPline(config::ae_grouppline_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    bindSubRecord(columnMap, ae_kIndex_pline, db_recordPointer(&group->pline));
    bindSubRecord(columnMap, ae_kIndex_iris, db_recordPointer(&group->iris));
    bindSubRecord(columnMap, ae_kIndex_prior, db_recordPointer(&group->prior));
}
