#include "awb_param_Glue.h"

#include "db_Convert.h"

#define AWB_BIND_MEMBER(G, name, size, offset) \
    db_bindColumn(columnMap, #name, db_recordPointer(&group->name));

void awb_param_mapGroupNormal(config::awb_groupnormal_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    AWB_GROUPNORMAL_MEMBERS(AWB_BIND_MEMBER, groupnormal)
}

void awb_param_mapGroupHwstat(config::awb_grouphwstat_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    AWB_GROUPHWSTAT_MEMBERS(AWB_BIND_MEMBER, grouphwstat)
}

void awb_param_mapGroupAisa(config::awb_groupaisa_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    AWB_GROUPAISA_MEMBERS(AWB_BIND_MEMBER, groupaisa)
}

void awb_param_mapGroupAima(config::awb_groupaima_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    AWB_GROUPAIMA_MEMBERS(AWB_BIND_MEMBER, groupaima)
}

void awb_param_mapGroupHdrwb(config::awb_grouphdrwb_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    AWB_GROUPHDRWB_MEMBERS(AWB_BIND_MEMBER, grouphdrwb)
}

void awb_param_mapGroupLite(config::awb_grouplite_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
    AWB_GROUPLITE_MEMBERS(AWB_BIND_MEMBER, grouplite)
}
