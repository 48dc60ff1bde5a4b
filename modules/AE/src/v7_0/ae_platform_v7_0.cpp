// The v7_0 row of the platform table: the front end reaches this platform through it alone.
#include "ae_ctrl_v7_0.h"
#include "ae_ext_v7_0.h"
#include "ae_init_v7_0.h"
#include "ae_main_v7_0.h"
#include "ae_perframe_v7_0.h"
#include "ae_platform.h"

const ae_platform_func_table ae_platform_row_v7_0 = {
    ae_algo_init_v7_0, ae_algo_main_v7_0, ae_algo_ctrl_v7_0, ae_algo_ext_v7_0, ae_algo_reset_v7_0,
};

const ae_platform_core_fn ae_platform_core_v7_0 = process_ae_perframe_v7_0;
