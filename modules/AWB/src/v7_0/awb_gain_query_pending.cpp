// Interim gain commands and queries until they are built: each accepts its checked buffers and
// writes nothing.
#include "v7_0/awb_gain_query.h"

int32_t fwb_cal_result_gain(awb_core_data*, const void*, void*) { return 0; }
int32_t inv_comp_gain(awb_core_data*, void*, uint32_t, void*) { return 0; }
int32_t update_cust_gain(awb_core_data*, const void*, awb_output_t*) { return 0; }
int32_t set_speed_ctrl_info(awb_core_data*, const void*, uint32_t) { return 0; }
int32_t get_default_setting(awb_core_data*, void*) { return 0; }
int32_t cal_awb_info(awb_core_data*, const void*, void*) { return 0; }
int32_t do_info_convert(awb_core_data*, const void*, void*, uint32_t) { return 0; }
int32_t get_asd_info(awb_core_data*, void*) { return 0; }
int32_t get_light_prob(awb_core_data*, void*) { return 0; }
int32_t get_dbg_info(awb_core_data*, void*) { return 0; }
int32_t get_rtdbg_info(awb_core_data*, void*) { return 0; }
int32_t get_version_info(awb_core_data*, void*, uint32_t) { return 0; }
int32_t get_awb_info(awb_core_data*, void*) { return 0; }
int32_t get_awb_frm_info(awb_core_data*, void*) { return 0; }
