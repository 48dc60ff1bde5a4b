/* The report records as a C11 host sees them: the header compiles as C and its layout checks hold
 * there too. */
#include "ae_report_types.h"

CAM3A_ABI_ASSERT(sizeof(ae_exif_block) == 28680);

size_t ae_report_types_c_sizes(void) {
    return sizeof(ae_dump_ring_head) + sizeof(ae_info_record) + sizeof(ae_exif_block) + sizeof(ae_dbg_summary);
}
