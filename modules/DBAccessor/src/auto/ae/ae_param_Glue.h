// Binds the auto-exposure group records to their BLOB columns: one record binding per
// sub-record, under the sub-record's short name, addressing the sub-record inside the given
// group record (which must not move while the column map exists). Nothing else is bound: not
// the parameter-set id, "Version", the whole-group columns or the size columns, so a read
// depends on each BLOB's own length alone.
#pragma once

#include "ae_param_Records.h"
#include "vaultrix/vaultrix.h"

// Empties the column map and binds the eleven sub-records of `group`.
void ae_param_mapGroup(config::ae_group_Param* group, vaultrix::ColumnMap& columnMap);
// Empties the column map and binds the three sub-records of `group`.
void ae_param_mapGroupPline(config::ae_grouppline_Param* group, vaultrix::ColumnMap& columnMap);
