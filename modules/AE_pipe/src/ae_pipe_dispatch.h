// What the exported entry points do with an instance: the log mask, the perf hooks, the two
// controls every platform shares (Platform, SetFunc) and the call of the bound platform.
#pragma once

#include <stdint.h>

#include "ae_pipe_data.h"

void do_pipe_init(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size);
void do_pipe_main(ae_pipe_data* instance, const ae_algo_item_group* in, uint32_t in_size,
                  const ae_algo_item_group* out, uint32_t out_size);
void do_pipe_ctrl(uint32_t ctrl_id, ae_pipe_data* instance, const void* in, uint32_t in_size, void* out,
                  uint32_t out_size);
void do_pipe_reset(ae_pipe_data* instance);

// Binds the row of the instance's platform; an unsupported number keeps the binding as it was.
void do_platform_init(ae_pipe_data* instance);

// Installs the host's callbacks for the whole library (null entries replace nothing); the logi
// callback takes both loggers while "vendor.debug.ae.pipe.logi.enable" is non-zero. Returns 1.
int ae_pipe_set_ext_func(ext_log_fn log, ext_get_prop_fn get_prop, ext_set_prop_fn set_prop, ext_log_fn logi);
