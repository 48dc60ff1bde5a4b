// The tuning load of the v7 platforms: the per-sensor database handles, loading the tuning of a
// scenario key, the instance's exposure-table anchors from it, and the tuning-version log.
//
// The handles live in a process-wide table by sensor id (0..9): the first init of an id that
// brings a scenario key creates its handle, every later one resets its keys; no handle is ever
// freed. An instance only points at its id's handle. Ids above 9 have no handle and run on the
// built-in tuning.
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

struct ae_algo_data;
struct ae_db_DBHandle;

#define AE_DB_HANDLE_COUNT 10

// Process-wide and unguarded (the host serialises its inits); shared by v7_0 and v7_s.
extern ae_db_DBHandle* ae_db_handle_table[AE_DB_HANDLE_COUNT];

// Points the instance at its id's handle, creating it (lazy loading; both paths or the default
// databases) or resetting its keys (the paths are then not used). 0 when the instance already
// has a handle, -1 for an id above 9, else the accessor's result.
int init_ae_db_param(ae_algo_data* instance, const char* map_path, const char* param_path);

// Loads the tuning of a scenario key: 13 host key ids in ae_ParamMap order (the action id is
// not used for the choice). Without a handle the instance runs on its platform's built-in tuning.
void load_db_param(ae_algo_data* instance, const int32_t* key);

// The anchor table from the current pline tuning: anchors in ns, priorities from the prior table.
// Anchors beyond the new count keep what they held.
void load_db_pline(ae_algo_data* instance, ae_pline_anchor_table* anchors);

// Logs the versions of the current tuning ("[AE_NVRAM]", log-mask bit 0x1) and, for the
// auto-test tool, the tuning summary.
void print_nvram_param_v7_0(ae_algo_data* instance);

// Drops the instance's handle pointer; the handle stays in the table. Returns 0.
int reset_ae_db_param(ae_algo_data* instance);
