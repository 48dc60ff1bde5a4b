// The gain commands (flash, customer and conversion gains) and the information and debug
// queries of the v7 core. Each takes the command's checked buffers.
#ifndef AWB_GAIN_QUERY_H
#define AWB_GAIN_QUERY_H

#include <cstdint>

#include "base/awb_core_data.h"

// Gain commands.
int32_t fwb_cal_result_gain(awb_core_data* core, const void* in, void* out);              // 256 in, 12 out
int32_t inv_comp_gain(awb_core_data* core, void* in, uint32_t in_size, void* out);         // 28-byte record
int32_t update_cust_gain(awb_core_data* core, const void* in, awb_output_t* out);          // 12 in
int32_t set_speed_ctrl_info(awb_core_data* core, const void* in, uint32_t in_size);        // at least 8 in
int32_t get_default_setting(awb_core_data* core, void* out);                               // 184 out
int32_t cal_awb_info(awb_core_data* core, const void* in, void* out);                      // 12 in, 1,048 out
int32_t do_info_convert(awb_core_data* core, const void* in, void* out, uint32_t out_size);  // 8 in, 12 out

// Queries.
int32_t get_asd_info(awb_core_data* core, void* out);                     // 28
int32_t get_light_prob(awb_core_data* core, void* out);                   // 224
int32_t get_dbg_info(awb_core_data* core, void* out);                     // 16: two block pointers
int32_t get_rtdbg_info(awb_core_data* core, void* out);                   // 220
int32_t get_version_info(awb_core_data* core, void* out, uint32_t size);  // at least 21
int32_t get_awb_info(awb_core_data* core, void* out);                     // 516
int32_t get_awb_frm_info(awb_core_data* core, void* out);                 // 28

#endif  // AWB_GAIN_QUERY_H
