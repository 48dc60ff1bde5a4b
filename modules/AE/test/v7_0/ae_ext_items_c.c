/* The extended-query records as a C11 host sees them: the header compiles as C and its layout
 * checks hold there too. */
#include "ae_ext_items.h"

CAM3A_ABI_ASSERT(sizeof(ae_pipe_info) == 1024);

size_t ae_ext_items_c_sizes(void) {
    return sizeof(ae_hist_win_input) + sizeof(ae_hist_win_cfg) + sizeof(ae_db_key_info) + sizeof(ae_aai_info) +
           sizeof(ae_exp_hdr_input) + sizeof(ae_exp_list) + sizeof(ae_pipe_info);
}
