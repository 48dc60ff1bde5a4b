#include "af_param_Glue.h"

#include "db_Convert.h"

void af_param_mapPointers(config::af_group_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
#define AF_BIND_MEMBER(name, size, offset) \
    db_bindColumn(columnMap, #name, db_recordPointer(&group->name));
    AF_GROUP_MEMBERS(AF_BIND_MEMBER)
#undef AF_BIND_MEMBER
}
