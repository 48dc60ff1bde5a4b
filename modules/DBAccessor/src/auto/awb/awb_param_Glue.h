// Binds the white-balance group records to their BLOB columns: one record binding per member,
// under the member's column name, addressing the member inside the given group record (which
// must not move while the column map exists). Nothing else is bound: not the parameter-set id,
// "Version" or the size columns, so a read depends on each BLOB's own length alone: an empty
// BLOB changes nothing, a short one fills the head of its member, a long one is cut at the
// member's size. Each function empties the column map first, so running it again rebuilds the
// same entries.
#pragma once

#include "awb_param_Records.h"
#include "vaultrix/vaultrix.h"

void awb_param_mapGroupNormal(config::awb_groupnormal_Param* group, vaultrix::ColumnMap& columnMap);
void awb_param_mapGroupHwstat(config::awb_grouphwstat_Param* group, vaultrix::ColumnMap& columnMap);
void awb_param_mapGroupAisa(config::awb_groupaisa_Param* group, vaultrix::ColumnMap& columnMap);
void awb_param_mapGroupAima(config::awb_groupaima_Param* group, vaultrix::ColumnMap& columnMap);
void awb_param_mapGroupHdrwb(config::awb_grouphdrwb_Param* group, vaultrix::ColumnMap& columnMap);
void awb_param_mapGroupLite(config::awb_grouplite_Param* group, vaultrix::ColumnMap& columnMap);
