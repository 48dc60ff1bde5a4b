// The v7_s row of the platform table: the front end reaches this platform through it alone. The
// reset is v7_0's: the platform holds the same state.
#include "ae_init_v7_0.h"
#include "ae_init_v7_s.h"
#include "ae_main_v7_s.h"
#include "ae_perframe_v7_s.h"
#include "ae_pipe_info_v7_s.h"
#include "ae_platform.h"

const ae_platform_func_table ae_platform_row_v7_s = {
    ae_algo_init_v7_s, ae_algo_main_v7_s, ae_algo_ctrl_v7_s, ae_algo_ext_v7_s, ae_algo_reset_v7_0,
};

const ae_platform_core_fn ae_platform_core_v7_s = process_ae_perframe_v7_s;
