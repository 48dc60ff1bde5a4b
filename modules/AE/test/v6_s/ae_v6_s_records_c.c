/* The v6_s host records as a C compiler lays them out. */
#include "ae_v6_s_records.h"

CAM3A_ABI_ASSERT(sizeof(ae_init_record_v6_s) == 488);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, finer_base) == 192);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, flicker_mode) == 288);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, finer_table) == 464);
CAM3A_ABI_ASSERT(offsetof(ae_init_record_v6_s, third_table) == 472);
CAM3A_ABI_ASSERT(offsetof(ae_device_block_v6_s, gain_step) == 24);
CAM3A_ABI_ASSERT(sizeof(ae_ev_setting_v6_s) == 16);

/* The AE information and EXIF records, and the default synchronisation's records. */
#include "ae_sync_items.h"
#include "ae_v6_s_report_records.h"

CAM3A_ABI_ASSERT(sizeof(ae_main_out_v6_s) == 288);
CAM3A_ABI_ASSERT(offsetof(ae_info_v6_s, fd_state_byte) == 5464);
CAM3A_ABI_ASSERT(sizeof(ae_exif_data_v6_s) == 11576);
CAM3A_ABI_ASSERT(sizeof(aesync_main_in_v6_s) == 1344);
CAM3A_ABI_ASSERT(sizeof(aesync_vsync_v2_v6_s) == 2048);
