/* The exposure records as a C11 host sees them: the header compiles as C and its layout checks
 * hold there too. */
#include "ae_pline_types.h"

CAM3A_ABI_ASSERT(sizeof(ae_exp_setting_info) == 1336);

size_t ae_pline_types_c_sizes(void) {
    return sizeof(ae_exp_entry) + sizeof(ae_exp_setting_info) + sizeof(ae_device_info) + sizeof(ae_pline_anchor_table) +
           sizeof(ae_para_info) + sizeof(ae_pline_info) + sizeof(ae_gain_table);
}
