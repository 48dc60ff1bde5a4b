// The statistic adaptor's face: what the front end and the sub-module registry call to turn the
// ISP's statistic into the algorithm statistic. Results: 0, 2 without a context, 3 for a null or
// oversized argument of the operation set; hw_adapt_ctrl 4 (input), 5 (output) or 6 (layout).
#ifndef AWB_HW_ADAPT_H
#define AWB_HW_ADAPT_H

#include <cstdint>

#include "hw_adapt/awb_hw_adapt_types.h"

// hw_adapt_ctrl types.
constexpr int32_t HW_ADAPT_CTRL_SET_LAYOUT = 0;          // awb_stat_layout in
constexpr int32_t HW_ADAPT_CTRL_SET_REQUESTS = 1;        // AAO and HLS requests in (88 bytes)
constexpr int32_t HW_ADAPT_CTRL_AAO_TO_HLS = 2;          // awb_aao_request in, awb_hls_desc out (read)
constexpr int32_t HW_ADAPT_CTRL_HLS_TO_ALGO = 3;         // awb_hls_request in, awb_algo_stat_desc out (read)
constexpr int32_t HW_ADAPT_CTRL_HOST_TO_ALGO = 4;        // AAO and HLS requests in, awb_algo_stat_desc out
constexpr int32_t HW_ADAPT_CTRL_GET_RESULT_KIND = 5;     // int32 out
constexpr int32_t HW_ADAPT_CTRL_GET_RESULT = 7;          // awb_parse_result out (at most 360 bytes)
constexpr int32_t HW_ADAPT_CTRL_HLS_BUFFER = 8;          // awb_aao_request in
constexpr int32_t HW_ADAPT_CTRL_HDR_WB_OUTPUT = 9;       // 76-byte compact record in, 400-byte record out
constexpr int32_t HW_ADAPT_CTRL_FREE_LOCAL_BUF = 10;
constexpr int32_t HW_ADAPT_CTRL_REMAP_HDR_WB_OUTPUT = 11;  // 416-byte record in, 400-byte record out
constexpr int32_t HW_ADAPT_CTRL_HLS_IMAGE_UNREAD = 13;  // int32 in: 1 when nothing reads type 4's HLS planes
// Type 2 with the block walk left waiting: the AAO bytes it reads copied into the caller's store
// (walked at once when they do not fit). awb_aao_deferred_request in, awb_hls_deferred_desc out.
constexpr int32_t HW_ADAPT_CTRL_AAO_TO_HLS_DEFERRED = 14;
constexpr int32_t HW_ADAPT_CTRL_PENDING_TO_HLS = 15;   // awb_hls_pending in: the walk into its HLS planes
// Type 3 for a buffer whose walk waits: the walk's runs converted as they come, the planes left
// unwritten. awb_pending_request in, awb_algo_stat_desc out.
constexpr int32_t HW_ADAPT_CTRL_PENDING_TO_ALGO = 16;
// awb_cell_request in: the cell sums the conversions gather from now on (a null record stops).
constexpr int32_t HW_ADAPT_CTRL_CELL_SUMS = 17;

// Size of the HDR white-balance record written into awb_output_t's private_info.
constexpr int32_t HW_ADAPT_HDR_WB_RECORD_SIZE = 400;

// Resets the adaptor (gains 512) and binds the statistic parser of the platform id.
int32_t hw_adapt_init(awb_hw_adapt_ctx* ctx);
// Stores platform id, sensor index and loggers; size at most 24.
int32_t hw_adapt_set_print_func(awb_hw_adapt_ctx* ctx, const awb_hw_adapt_print* print, int32_t size);
// Copies the statistic configuration; size at most 68.
int32_t hw_adapt_set_stat_config(awb_hw_adapt_ctx* ctx, const awb_stat_config* config, int32_t size);
// The registry's events; event 0 is logged as unknown.
int32_t hw_adapt_notify(awb_hw_adapt_ctx* ctx, int32_t event);
// Types 2, 3, 4, 5, 9, 11, 13, 14, 15, 16 and 17 take their records whole; 0, 1, 7 and 8 take a leading part. Types
// 2, 8 and 4 parse with the parser of the platform id bound at init; 4 converts through the
// adaptor's own HLS buffer (made once, kept until type 10), 0x80000306 when it cannot be had.
int32_t hw_adapt_ctrl(awb_hw_adapt_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out,
                      int32_t out_size);

// Does nothing; kept with the operation set.
int32_t hw_adapt_noop();

#endif  // AWB_HW_ADAPT_H
