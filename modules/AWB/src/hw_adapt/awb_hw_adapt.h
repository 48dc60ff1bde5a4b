// The statistic adaptor's face: what the front end and the sub-module registry call to turn the
// ISP's statistic into the algorithm statistic. Results: 0, 2 without a context (3 for the
// loggers and the statistic configuration).
#ifndef AWB_HW_ADAPT_H
#define AWB_HW_ADAPT_H

#include <cstdint>

#include "hw_adapt/awb_hw_adapt_types.h"

// Size of the HDR white-balance record written into awb_output_t's private_info.
constexpr int32_t HW_ADAPT_HDR_WB_RECORD_SIZE = static_cast<int32_t>(sizeof(awb_hdr_wb_record));

// Resets the adaptor (gains 512) and binds the statistic parser of the platform id.
int32_t hw_adapt_init(awb_hw_adapt_ctx* ctx);
// Stores platform id, sensor index and loggers; 3 without a context.
int32_t hw_adapt_set_print_func(awb_hw_adapt_ctx* ctx, const awb_hw_adapt_print& print);
// Copies the statistic configuration, also into the result; 3 without a context.
int32_t hw_adapt_set_stat_config(awb_hw_adapt_ctx* ctx, const awb_stat_config& config);
// The registry's events; event 0 is logged as unknown.
int32_t hw_adapt_notify(awb_hw_adapt_ctx* ctx, int32_t event);
// The controls; each returns 2 without a context. The conversions parse with the parser of the
// platform id bound at init.
// The statistic layout.
int32_t hw_adapt_set_layout(awb_hw_adapt_ctx* ctx, const awb_stat_layout& layout);
// A new AAO statistic parsed into the HLS buffer hls names.
int32_t hw_adapt_aao_to_hls(awb_hw_adapt_ctx* ctx, const awb_aao_request& request, const awb_hls_desc& hls);
// hw_adapt_aao_to_hls with the block walk left waiting: the AAO bytes it reads copied into the
// request's store (walked at once when they do not fit); the waiting walk into desc.pending.
int32_t hw_adapt_aao_to_hls_deferred(awb_hw_adapt_ctx* ctx, const awb_aao_deferred_request& request,
                                     awb_hls_deferred_desc& desc);
// A waiting walk into its HLS planes.
int32_t hw_adapt_pending_to_hls(awb_hw_adapt_ctx* ctx, const awb_hls_pending& pending);
// hw_adapt_hls_to_algo for a buffer whose walk waits: the walk's runs converted as they come,
// the planes left unwritten.
int32_t hw_adapt_pending_to_algo(awb_hw_adapt_ctx* ctx, const awb_pending_request& request,
                                 const awb_algo_stat_desc& algo);
// Where the conversions gather the cell sums from now on (a null sums pointer stops).
int32_t hw_adapt_set_cell_sums(awb_hw_adapt_ctx* ctx, const awb_cell_request& cells);
// HLS into the algorithm statistic the descriptor names.
int32_t hw_adapt_hls_to_algo(awb_hw_adapt_ctx* ctx, const awb_hls_request& request, const awb_algo_stat_desc& algo);
// The per-frame path: the host's AAO through the adaptor's own HLS buffer (made once, kept until
// hw_adapt_free_local_buf) into the algorithm statistic; 0x80000306 when the buffer cannot be had.
int32_t hw_adapt_host_to_algo(awb_hw_adapt_ctx* ctx, const awb_aao_request& aao, const awb_hls_request& hls,
                              const awb_algo_stat_desc& algo);
// The last parse's result kind, and the whole result.
int32_t hw_adapt_get_result_kind(const awb_hw_adapt_ctx* ctx, int32_t& kind);
int32_t hw_adapt_get_result(const awb_hw_adapt_ctx* ctx, awb_parse_result& result);
// A new AAO statistic parsed into the HLS buffer the adaptor holds.
int32_t hw_adapt_hls_buffer(awb_hw_adapt_ctx* ctx, const awb_aao_request& request);
// The compact HDR white-balance record expanded into the host's record (v7 platforms; the others
// leave it alone); an unset range in the compact record becomes 1 there as well.
int32_t hw_adapt_hdr_wb_output(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out);
// The host's record with its range and slopes remapped into the short exposure's units (v7
// platforms; the others leave out alone).
int32_t hw_adapt_remap_hdr_wb_output(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out);
// 1 when nothing reads the HLS planes of hw_adapt_host_to_algo: it then converts straight from the
// parse.
int32_t hw_adapt_set_hls_image_unread(awb_hw_adapt_ctx* ctx, int32_t unread);
// Frees the adaptor's own HLS buffer.
int32_t hw_adapt_free_local_buf(awb_hw_adapt_ctx* ctx);

// Does nothing; kept with the operation set.
int32_t hw_adapt_noop();

#endif  // AWB_HW_ADAPT_H
