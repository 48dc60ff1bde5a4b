// The gain commands (flash, customer and conversion gains) and the information and debug
// queries of the v7 core. Each takes the command's checked buffers. Gains are Q9 triples.
#ifndef AWB_GAIN_QUERY_H
#define AWB_GAIN_QUERY_H

#include <cstdint>

#include "core/awb_core_data.h"

// Gain commands (awb_gain_cmd.cpp).

// The flash result gain of a strobe capture from the 256-byte awb_fwb_cal_t; 12 bytes out.
int32_t fwb_cal_result_gain(awb_core_data* core, const void* in, void* out);
// Moves the gain of the 28-byte awb_inv_comp_gain_t to the first post gain's stage, in place in
// the input when it holds the record whole, else in the (checked) output.
int32_t inv_comp_gain(awb_core_data* core, void* in, uint32_t in_size, void* out);
// Puts the host's 12-byte gain into the output record of the frame it belongs to.
int32_t update_cust_gain(awb_core_data* core, const void* in, awb_output_t* out);
// The host's smoothing speed (awb_speed_ctrl_t).
int32_t set_speed_ctrl_info(awb_core_data* core, const void* in, uint32_t in_size);
// 184 bytes out.
int32_t get_default_setting(awb_core_data* core, void* out);
// The colour temperature and the two light-area confidences of a 12-byte gain, into a 1,048-byte
// awb_info_t.
int32_t cal_awb_info(awb_core_data* core, const void* in, void* out);
// The gain of a colour temperature (awb_info_convert_t in, 12 bytes out); AWB_E_BAD_ARGUMENT
// without a 12-byte output.
int32_t do_info_convert(awb_core_data* core, const void* in, void* out, uint32_t out_size);

// The colour temperature (K) of an x coordinate in mireds between the five tuning knots, and the
// two light-area confidences of a y coordinate: the steps of cal_awb_info.
int32_t cal_awb_info_cct(awb_core_data* core, awb_gain_triple gain, awb_xy_point* xy);
void cal_awb_info_prob(const awb_core_data* core, int32_t y, int32_t* p1, int32_t* p2);

// Queries (awb_info_query.cpp).
int32_t get_asd_info(awb_core_data* core, void* out);                     // 28
int32_t get_light_prob(awb_core_data* core, void* out);                   // 224
int32_t get_dbg_info(awb_core_data* core, void* out);                     // 16: awb_dbg_info_dst_t
int32_t get_rtdbg_info(awb_core_data* core, void* out);                   // 220
int32_t get_version_info(awb_core_data* core, void* out, uint32_t size);  // at least 21
int32_t get_awb_info(awb_core_data* core, void* out);                     // 516
int32_t get_awb_frm_info(awb_core_data* core, void* out);                 // 28

#endif  // AWB_GAIN_QUERY_H
