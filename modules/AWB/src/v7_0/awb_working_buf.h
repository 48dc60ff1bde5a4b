// The working buffers of the v7 core: the opt buffer, the HDR short-exposure buffers, the
// internal statistic buffers and the buffers the face sub-module and the statistic adaptor keep.
#ifndef AWB_WORKING_BUF_H
#define AWB_WORKING_BUF_H

#include "core/awb_core_data.h"

// Frees every working buffer that is allocated and clears its pointer and size; no log line.
void awb_free_working_buffers(awb_core_data* core);

// AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF: the opt buffer when there is none (AWB_E_NO_CONTEXT when
// it cannot be had), the statistic buffers, the debug properties and the API dump's switch.
int32_t awb_ctrl_allocate_working_buf(awb_core_data* core);
// AWB_ALGO_CTRL_FREE_WORKING_BUF: frees every working buffer and forgets the estimate in
// progress and the assists' pending information.
int32_t awb_ctrl_free_working_buf(awb_core_data* core);
// AWB_ALGO_CTRL_TEST_HLS_CONVERT (48 bytes in, 0x20000 out): converts the latest statistic and
// copies the opt buffer out.
int32_t awb_ctrl_test_hls_convert(awb_core_data* core, const void* in, void* out);

#endif  // AWB_WORKING_BUF_H
