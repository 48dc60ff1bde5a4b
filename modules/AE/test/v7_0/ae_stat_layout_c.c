/* The statistics layout and the frame records as a C11 host sees them: the headers compile as C
 * and their layout checks hold there too. */
#include "ae_frame_items.h"
#include "ae_stat_layout.h"

CAM3A_ABI_ASSERT(sizeof(ae_stat_desc) >= 12);

size_t ae_stat_layout_c_sizes(void) {
    return sizeof(ae_stat_desc) + sizeof(ae_fd_info) + sizeof(ae_touch_info) + sizeof(ae_stg_hdr_info);
}
