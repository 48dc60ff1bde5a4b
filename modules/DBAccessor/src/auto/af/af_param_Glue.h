// Binds the auto-focus group record to its BLOB columns: one record binding per member, under
// the member's column name, addressing the member inside the given group record (which must not
// move while the column map exists). Nothing else is bound: not the parameter-set id, "Version",
// the whole-group column or the size columns, so a read depends on each BLOB's own length alone:
// an empty BLOB changes nothing, a short one fills the head of its member, a long one is cut at
// the member's size; a write gives exactly the member's bytes.
#pragma once

#include "af_param_Records.h"
#include "vaultrix/vaultrix.h"

// Empties the column map, then binds the 21 members of `group`: binding again into the same map
// leaves the same 21 entries, all addressing the last record given.
void af_param_mapPointers(config::af_group_Param* group, vaultrix::ColumnMap& columnMap);
