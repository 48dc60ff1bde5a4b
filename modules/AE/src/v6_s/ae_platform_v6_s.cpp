// The v6_s row of the platform table: the front end reaches this platform through it alone. The
// platform has no extended queries.
#include "ae_ctrl_v6_s.h"
#include "ae_init_v6_s.h"
#include "ae_main_v6_s.h"
#include "ae_platform.h"

const ae_platform_func_table ae_platform_row_v6_s = {
    ae_algo_init_v6_s, ae_algo_main_v6_s, ae_algo_ctrl_v6_s, nullptr, ae_algo_reset_v6_s,
};
