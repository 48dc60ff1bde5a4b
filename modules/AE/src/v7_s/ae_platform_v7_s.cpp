// The v7_s row of the platform table: the front end reaches this platform through it alone. The
// main, the controls and the extended queries come with the per-frame flow; until then the front
// end logs their calls as unsupported. The reset is v7_0's: the platform holds the same.
#include "ae_init_v7_0.h"
#include "ae_init_v7_s.h"
#include "ae_platform.h"

const ae_platform_func_table ae_platform_row_v7_s = {
    ae_algo_init_v7_s, nullptr, nullptr, nullptr, ae_algo_reset_v7_0,
};
