// The pipe's tuning: the per-id database handles and loading the tuning of a scenario key.
//
// The handles live in ae_pipe_data_table by instance id (0..9): the first init of an id creates
// its handle, every later one resets its keys (the paths are then not used); no handle is ever
// freed. An instance only borrows its id's handle. Ids outside 0..9 run without tuning.
#pragma once

#include <stdint.h>

struct ae_pipe_data;

// Points the instance at its id's handle, creating it (lazy loading; both paths or the default
// databases) or resetting its keys. 0 when the instance already has a handle, -1 for an id
// outside 0..9, else the accessor's result.
int init_pipe_db_param(ae_pipe_data* instance, const char* map_path, const char* param_path);

// Drops the instance's handle pointer; the handle stays for the id's next init. Returns 0.
int reset_pipe_db_param(ae_pipe_data* instance);

// Loads the tuning of a scenario key (13 key ids in ae_ParamMap order; the action does not
// choose the tuning). An unchanged key leaves the loaded records as they are.
void load_pipe_db_param(ae_pipe_data* instance, const int32_t* key);

// Both tuning records are loaded.
bool is_pipe_param_valid(const ae_pipe_data* instance);
