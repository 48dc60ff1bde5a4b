/*
 * Generates the six group binders from the member lists, so a member added to a list is bound
 * without a change here.
 */
#include "awb_param_Glue.h"

#include "db_Table.h"

// For "d65gain" this binds column "d65gain" to &record->d65gain. The listed size and offset go
// unused, because the address comes from the record's own layout.
#define AWB_BIND_MEMBER(G, name, memberSize, offset) \
    db_bindSubRecord(columnMap, record, #name, &record->name);

#define AWB_DEFINE_MAP_GROUP(function, G, members)                                        \
    void function(config::awb_##G##_Param* record, vaultrix::ColumnMap& columnMap) { \
        columnMap.clear();                                                              \
        members(AWB_BIND_MEMBER, G)                                                     \
    }

AWB_DEFINE_MAP_GROUP(awb_param_mapGroupNormal, groupnormal, AWB_GROUPNORMAL_MEMBERS)
AWB_DEFINE_MAP_GROUP(awb_param_mapGroupHwstat, grouphwstat, AWB_GROUPHWSTAT_MEMBERS)
AWB_DEFINE_MAP_GROUP(awb_param_mapGroupAisa, groupaisa, AWB_GROUPAISA_MEMBERS)
AWB_DEFINE_MAP_GROUP(awb_param_mapGroupAima, groupaima, AWB_GROUPAIMA_MEMBERS)
AWB_DEFINE_MAP_GROUP(awb_param_mapGroupHdrwb, grouphdrwb, AWB_GROUPHDRWB_MEMBERS)
AWB_DEFINE_MAP_GROUP(awb_param_mapGroupLite, grouplite, AWB_GROUPLITE_MEMBERS)
