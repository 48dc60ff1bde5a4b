// The built-in tuning of the v7 platforms and the way every step reaches an instance's tuning.
//
// An instance without a parameter database runs on the built-in records of its platform. Each
// platform (v7_0, v7_s) has one writable, process-wide copy shared by all its instances, built
// from the same contents: the EV-compensation configuration is written into the group record an
// instance runs on, the built-in one included, and a v7_s instance must not change what a v7_0
// instance runs on.
#pragma once

#include "ae_param_Records.h"

struct ae_algo_data;

extern config::ae_group_Param ae_default_group_v7_0;
// The EV-compensation configuration of the built-in group record, also the one the EV-compensation
// step writes back when the handling is switched off.
extern const ae_evc_cfg ae_default_evc_cfg_v7_0;
extern config::ae_grouppline_Param ae_default_pline_v7_0;
extern config::ae_group_Param ae_default_group_v7_s;
extern config::ae_grouppline_Param ae_default_pline_v7_s;

// The built-in records of the instance's platform: v7_s's for an instance whose platform id is
// v7_s, v7_0's for any other.
config::ae_group_Param* ae_default_group_of(const ae_algo_data* instance);
config::ae_grouppline_Param* ae_default_pline_of(const ae_algo_data* instance);

// The tuning records an instance runs on: its loaded records, or the built-in ones while it holds
// none (no load yet, or a load that left a record unset). Never null. Whether the instance holds
// its own records is has_db_param_v7_0's answer, which these do not change.
config::ae_group_Param* ae_tuning_group_v7_0(const ae_algo_data* instance);
config::ae_grouppline_Param* ae_tuning_pline_v7_0(const ae_algo_data* instance);
