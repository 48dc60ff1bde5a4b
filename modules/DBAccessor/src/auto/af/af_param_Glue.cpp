/*
 * Generates one binding call per member from the member list, so the list alone decides what is
 * bound.
 */
#include "af_param_Glue.h"

#include "db_Table.h"

void af_param_mapPointers(config::af_group_Param* group, vaultrix::ColumnMap& columnMap) {
    columnMap.clear();
#define AF_BIND_MEMBER(name, size, offset) \
    db_bindSubRecord(columnMap, group, #name, &group->name);
    AF_GROUP_MEMBERS(AF_BIND_MEMBER)
#undef AF_BIND_MEMBER
}
