// The built-in tuning of platform v7_0 and the way every step reaches an instance's tuning.
//
// An instance without a parameter database runs on the built-in records. They are one writable,
// process-wide copy shared by all such instances: the EV-compensation configuration is written
// into the group record an instance runs on, the built-in one included.
#pragma once

#include "ae_param_Records.h"

struct ae_algo_data;

extern config::ae_group_Param ae_default_group_v7_0;
// The EV-compensation configuration of the built-in group record, also the one the EV-compensation
// step writes back when the handling is switched off.
extern const ae_evc_cfg ae_default_evc_cfg_v7_0;
extern config::ae_grouppline_Param ae_default_pline_v7_0;

// The tuning records an instance runs on: its loaded records, or the built-in ones while it holds
// none (no load yet, or a load that left a record unset). Never null. Whether the instance holds
// its own records is has_db_param_v7_0's answer, which these do not change.
config::ae_group_Param* ae_tuning_group_v7_0(const ae_algo_data* instance);
config::ae_grouppline_Param* ae_tuning_pline_v7_0(const ae_algo_data* instance);
