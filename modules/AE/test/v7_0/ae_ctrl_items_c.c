/* The control items as a C11 host sees them: the header compiles as C and its layout checks hold
 * there too. */
#include "ae_ctrl_items.h"

CAM3A_ABI_ASSERT(sizeof(ae_vsync_stat_exp_item) == 1344);

size_t ae_ctrl_items_c_sizes(void) {
    return sizeof(ae_vsync_state_item) + sizeof(ae_vsync_touch_item) + sizeof(ae_vsync_sa_item) +
           sizeof(ae_vsync_fa_item) + sizeof(ae_vsync_color_item) + sizeof(ae_runtime_mode_item) +
           sizeof(ae_runtime_device_item) + sizeof(ae_runtime_pline_item) + sizeof(ae_runtime_weight_item) +
           sizeof(ae_runtime_seamless_item) + sizeof(ae_last_result_item);
}
