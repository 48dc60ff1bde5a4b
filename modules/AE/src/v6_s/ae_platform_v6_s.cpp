// The v6_s row of the platform table: the front end reaches this platform through it alone. The
// main and the controls come with the per-frame flow; until then the front end logs their calls
// as unsupported. The platform has no extended queries.
#include "ae_init_v6_s.h"
#include "ae_platform.h"

const ae_platform_func_table ae_platform_row_v6_s = {
    ae_algo_init_v6_s, nullptr, nullptr, nullptr, ae_algo_reset_v6_s,
};
