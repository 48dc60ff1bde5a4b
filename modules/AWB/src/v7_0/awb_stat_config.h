// The statistic set-up of the v7 core: the host's statistic configuration and how it reaches the
// assists and the statistic adaptor, the statistics the host hands over each frame, the working
// buffers and the statistic read-back commands.
#ifndef AWB_STAT_CONFIG_H
#define AWB_STAT_CONFIG_H

#include <cstdint>

#include "core/awb_core_data.h"
#include "tindle.h"

// Stores the configuration and passes it on; width and height are the in-sensor statistic size
// (0: derived from the windows).
void set_awb_stat_config(awb_core_data* core, const awb_stat_conf_t* conf, int32_t width, int32_t height);
// AWB_ALGO_CTRL_SET_STAT_INFO with its record (at least 48 bytes); 0 or AWB_E_BAD_ARGUMENT.
int32_t set_statistic_info(awb_core_data* core, const void* record);
// AWB_ALGO_CTRL_SET_HLS_BUF with its 72-byte record; 0 or AWB_E_BAD_ARGUMENT.
int32_t set_hls_buffer(awb_core_data* core, const void* record);
// AWB_ALGO_CTRL_SET_LTM_INFO with its 32-byte record; 0 or AWB_E_BAD_ARGUMENT.
int32_t Set_ltm_info(int32_t sensor, const void* record);
// Decides the HDR white-balance method and allocates its buffers.
void hdr_wb_allocate_working_buf(int32_t sensor);
// The statistic read-back commands. get_pb_stat copies the PB statistic of the last estimate
// row after row and reports the grid; AWB_E_BAD_ARGUMENT for a grid the store does not hold.
int32_t get_pb_stat(int32_t sensor, void* dst, int32_t* per_row, int32_t* rows);
// Copies the opt buffer when dst holds capacity bytes and those are enough.
void get_cb_stat(int32_t sensor, void* dst, int32_t capacity);
// Copies the short-exposure block statistic, when there is one.
void get_hdr_cb_stat(int32_t sensor, void* dst);
// The bytes of the short-exposure block statistic of the PB grid: 28 per filter block.
int64_t awb_se_cb_bytes(const awb_core_data* core);

#endif  // AWB_STAT_CONFIG_H
