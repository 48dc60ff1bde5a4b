// The statistic adaptor's operation set and numbered controls, and the dispatch to the parser of
// the context's statistic platform.
#include "hw_adapt/awb_hw_adapt.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hw_adapt/awb_hls_buffer.h"
#include "tindle.h"

namespace {

// Stat configuration reset values: pre-gains and both calibration gain sets 1x.
void reset_config(awb_stat_config* config) {
    std::memset(config, 0, sizeof(*config));
    for (int c = 0; c < 3; ++c) config->pregain[c] = config->cal_gain_a[c] = config->cal_gain_b[c] = 512;
}

// An argument a control reads or writes: present, and of a size between what the control needs
// and what its record holds.
bool fits(const void* p, int32_t size, int32_t least, int32_t most) {
    return p != nullptr && size >= least && size <= most;
}

// Copies the caller's first size bytes (none for a size below 1).
void copy_in(void* dst, const void* src, int32_t size) {
    if (size > 0) std::memcpy(dst, src, static_cast<size_t>(size));
}

unsigned ptr_bits(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

int32_t* result_words(awb_hw_adapt_ctx* ctx) { return &ctx->result.kind; }

void copy_layout_to_result(awb_hw_adapt_ctx* ctx) {
    std::memcpy(result_words(ctx) + kResultLayout, &ctx->layout, sizeof(ctx->layout));
}

constexpr int32_t kAaoRequestSize = static_cast<int32_t>(sizeof(awb_aao_request));
constexpr int32_t kHlsRequestSize = static_cast<int32_t>(sizeof(awb_hls_request));
constexpr int32_t kRequestsSize = kAaoRequestSize + kHlsRequestSize;
constexpr int32_t kHlsDescSize = static_cast<int32_t>(sizeof(awb_hls_desc));
constexpr int32_t kAlgoDescSize = static_cast<int32_t>(sizeof(awb_algo_stat_desc));
constexpr int32_t kLayoutSize = static_cast<int32_t>(sizeof(awb_stat_layout));
constexpr int32_t kResultSize = static_cast<int32_t>(sizeof(awb_parse_result));
constexpr int32_t kDeferredRequestSize = static_cast<int32_t>(sizeof(awb_aao_deferred_request));
constexpr int32_t kDeferredDescSize = static_cast<int32_t>(sizeof(awb_hls_deferred_desc));
constexpr int32_t kPendingSize = static_cast<int32_t>(sizeof(awb_hls_pending));
constexpr int32_t kPendingRequestSize = static_cast<int32_t>(sizeof(awb_pending_request));
constexpr int32_t kCellRequestSize = static_cast<int32_t>(sizeof(awb_cell_request));
constexpr int32_t kCompactHdrWbSize = 76;
constexpr int32_t kRemapHdrWbSize = 416;

// The two requests as one 88-byte input: the AAO request, then the HLS request.
void store_requests(awb_hw_adapt_ctx* ctx, const void* in, int32_t in_size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(in);
    copy_in(&ctx->aao_req, bytes, std::min(in_size, kAaoRequestSize));
    if (in_size > kAaoRequestSize) copy_in(&ctx->hls_req, bytes + kAaoRequestSize, in_size - kAaoRequestSize);
}

void do_plf_init(awb_hw_adapt_ctx* ctx) {
    const awb_stat_parser* parser = awb_stat_parser_for(ctx->platform);
    if (parser == nullptr) {
        hw_adapt_err(ctx, "[do_plf_init][%d] Error, unsupport platform:%d\n", ctx->sensor, ctx->platform);
        return;
    }
    ctx->parser = parser;
}

void do_pars_init(awb_hw_adapt_ctx* ctx) {
    if (ctx->parser == nullptr) {
        hw_adapt_err(ctx, "[do_pars_init][%d] Error, unsupport platform:%d\n", ctx->sensor, ctx->platform);
        return;
    }
    ctx->parser->init(ctx);
}

}  // namespace

void do_pars_aao_to_hls(awb_hw_adapt_ctx* ctx) {
    if (ctx->parser == nullptr) {
        hw_adapt_err(ctx, "[do_pars_aao_to_hls][%d] Error, unsupport platform:%d\n", ctx->sensor, ctx->platform);
        return;
    }
    ctx->parser->main(ctx);
    int32_t* w = result_words(ctx);
    w[kResultMultiExposure] = ctx->aao_req.multi_exposure;
    w[kResultHdrRatio] = ctx->aao_req.hdr_ratio;
    w[kResultHdrMode] = ctx->aao_req.hdr_mode;
}

void bind_parsed_hls(awb_hw_adapt_ctx* ctx) {
    ctx->hls_req.hls = ctx->hls_desc.hls;
    ctx->hls_req.size[0] = ctx->hls_desc.size[0];
    ctx->hls_req.size[1] = ctx->hls_desc.size[1];
    ctx->hls_req.result_flags = ctx->result.kind;
    ctx->algo_desc.flags = ctx->hls_desc.flags | 8;
}

namespace {

void do_pars_ctrl(awb_hw_adapt_ctx* ctx, int32_t type, void* in, int32_t in_size, void* out, int32_t out_size) {
    if (ctx->parser == nullptr) {
        hw_adapt_err(ctx, "[do_pars_ctrl][%d] Error, unsupport platform:%d\n", ctx->sensor, ctx->platform);
        return;
    }
    ctx->parser->ctrl(type, ctx, in, in_size, out, out_size);
}

// The per-frame path: the host's AAO through the adaptor's own HLS buffer into the algorithm
// statistic.
int32_t do_pars_main(awb_hw_adapt_ctx* ctx) {
    static const char kFn[] = "do_pars_main";
    const int32_t gate = ctx->aao_req.log_gate;
    if (ctx->local_buf != nullptr) {
        hw_adapt_log(ctx, gate, "[%d][%s] - Local_buf:%p Size:%d\n", ctx->sensor, kFn, ctx->local_buf,
                     ctx->local_buf_size[0]);
    } else {
        void* buf = std::calloc(1, kHlsMultiSize);
        if (buf == nullptr) {
            hw_adapt_err(ctx, "[%d][%s] - Create Local_buf fail Size:%d\n", ctx->sensor, kFn, kHlsMultiSize);
            return AWB_E_NO_CONTEXT;
        }
        ctx->local_buf = buf;
        ctx->local_buf_size[0] = ctx->local_buf_size[1] = kHlsMultiSize;
        hw_adapt_log(ctx, gate, "[%d][%s] - Create Local_buf:%p Size:%d\n", ctx->sensor, kFn, buf, kHlsMultiSize);
    }
    ctx->hls_desc.hls = ctx->local_buf;
    ctx->hls_desc.size[0] = ctx->hls_desc.size[1] = kHlsMultiSize;
    ctx->hls_desc.flags = (ctx->aao_req.multi_exposure != 0 ? 2 : 1) | ctx->algo_desc.flags;
    if (ctx->hls_image_unread != 1) {
        do_pars_aao_to_hls(ctx);
    } else if (do_pars_aao_to_algo(ctx)) {
        return 0;
    }
    bind_parsed_hls(ctx);
    do_pars_hls_to_algo(ctx);
    return 0;
}

void free_local_buf(awb_hw_adapt_ctx* ctx, int32_t type) {
    const int32_t gate = ctx->aao_req.log_gate;
    hw_adapt_log(ctx, gate, "[%d][hw_adapt] ctrl(%d) - Free Local_buf:%p Size:%d\n", ctx->sensor, type,
                 ctx->local_buf, ctx->local_buf_size[0]);
    std::free(ctx->local_buf);
    ctx->local_buf = nullptr;
    ctx->local_buf_size[0] = ctx->local_buf_size[1] = 0;
    hw_adapt_log(ctx, gate, "[%d][hw_adapt] ctrl(%d) - Free Local_buf:%p Size:%d and reset\n", ctx->sensor, type,
                 ctx->local_buf, ctx->local_buf_size[0]);
}

void in_error(const awb_hw_adapt_ctx* ctx, int32_t type, int32_t in_size, int32_t limit) {
    hw_adapt_err(ctx, "[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in:(%d, %d)\n", ctx->sensor, type,
                 in_size, limit);
}

void in_out_error(const awb_hw_adapt_ctx* ctx, int32_t type, const void* in, int32_t in_size, int32_t in_limit,
                  const void* out, int32_t out_size, int32_t out_limit) {
    hw_adapt_err(ctx, "[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in(%x):(%d, %d) out(%x):(%d, %d)\n",
                 ctx->sensor, type, ptr_bits(in), in_size, in_limit, ptr_bits(out), out_size, out_limit);
}

void out_error(const awb_hw_adapt_ctx* ctx, int32_t type, int32_t out_size, int32_t limit) {
    hw_adapt_err(ctx, "[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch out:(%d, %d)\n", ctx->sensor, type,
                 out_size, limit);
}

}  // namespace

void hw_adapt_log(const awb_hw_adapt_ctx* ctx, int32_t gate, const char* format, ...) {
    if (ctx->log == nullptr) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ctx->log(gate, "%s", text);
}

void hw_adapt_err(const awb_hw_adapt_ctx* ctx, const char* format, ...) {
    if (ctx->err_log == nullptr) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ctx->err_log("%s", text);
}

bool awb_layout_grid(const awb_stat_layout& layout, awb_grid* grid) {
    grid->x = layout.word[kLayoutBlocksX];
    grid->y = layout.word[kLayoutBlocksY];
    grid->n = layout.word[kLayoutBlockCount];
    return grid->x >= 1 && grid->y >= 1 && grid->n <= kHlsPlaneEntries &&
           static_cast<int64_t>(grid->x) * grid->y <= grid->n;
}

int32_t hw_adapt_init(awb_hw_adapt_ctx* ctx) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    reset_config(&ctx->config);
    std::memset(&ctx->result, 0, sizeof(ctx->result));
    copy_layout_to_result(ctx);
    // A context initialised again keeps no buffer of its last life.
    std::free(ctx->local_buf);
    ctx->local_buf = nullptr;
    ctx->local_buf_size[0] = ctx->local_buf_size[1] = 0;
    std::memset(&ctx->aao_req, 0, sizeof(ctx->aao_req));
    std::memset(&ctx->hls_req, 0, sizeof(ctx->hls_req));
    std::memset(&ctx->hls_desc, 0, sizeof(ctx->hls_desc));
    std::memset(&ctx->algo_desc, 0, sizeof(ctx->algo_desc));
    ctx->hls_image_unread = 0;
    ctx->run_sink = nullptr;
    ctx->defer = nullptr;
    ctx->pending = nullptr;
    ctx->cells = {};
    do_plf_init(ctx);
    do_pars_init(ctx);
    return 0;
}

int32_t hw_adapt_set_print_func(awb_hw_adapt_ctx* ctx, const awb_hw_adapt_print* print, int32_t size) {
    if (ctx == nullptr || print == nullptr || size > static_cast<int32_t>(sizeof(awb_hw_adapt_print))) {
        return kHwAdaptBadArgument;
    }
    awb_hw_adapt_print p = {};
    copy_in(&p, print, size);
    ctx->platform = p.platform;
    ctx->sensor = p.sensor;
    ctx->log = p.log;
    ctx->err_log = p.err_log;
    return 0;
}

int32_t hw_adapt_set_stat_config(awb_hw_adapt_ctx* ctx, const awb_stat_config* config, int32_t size) {
    if (ctx == nullptr || config == nullptr || size > static_cast<int32_t>(sizeof(awb_stat_config))) {
        return kHwAdaptBadArgument;
    }
    copy_in(&ctx->config, config, size);
    copy_in(result_words(ctx) + kResultConfig, config, size);
    return 0;
}

int32_t hw_adapt_notify(awb_hw_adapt_ctx* ctx, int32_t event) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    if (event == 0) hw_adapt_err(ctx, "[%d][hw_adapt] Err: Unknown event(%d) \n", ctx->sensor, event);
    return 0;
}

int32_t hw_adapt_noop() { return 0; }

int32_t hw_adapt_ctrl(awb_hw_adapt_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out,
                      int32_t out_size) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    switch (type) {
        case HW_ADAPT_CTRL_SET_LAYOUT:
            if (!fits(in, in_size, 0, kLayoutSize)) {
                in_error(ctx, type, in_size, kLayoutSize);
                return kHwAdaptBadLayout;
            }
            copy_in(&ctx->layout, in, in_size);
            copy_layout_to_result(ctx);
            return 0;
        case HW_ADAPT_CTRL_SET_REQUESTS:
            if (!fits(in, in_size, 0, kRequestsSize)) {
                in_error(ctx, type, in_size, kRequestsSize);
                return kHwAdaptBadInput;
            }
            store_requests(ctx, in, in_size);
            return 0;
        case HW_ADAPT_CTRL_AAO_TO_HLS:
            if (!fits(in, in_size, kAaoRequestSize, kAaoRequestSize) || !fits(out, out_size, kHlsDescSize, kHlsDescSize)) {
                in_out_error(ctx, type, in, in_size, kAaoRequestSize, out, out_size, kHlsDescSize);
                return kHwAdaptBadInput;
            }
            copy_in(&ctx->aao_req, in, in_size);
            copy_in(&ctx->hls_desc, out, out_size);
            do_pars_aao_to_hls(ctx);
            return 0;
        case HW_ADAPT_CTRL_AAO_TO_HLS_DEFERRED: {
            if (!fits(in, in_size, kDeferredRequestSize, kDeferredRequestSize) ||
                !fits(out, out_size, kDeferredDescSize, kDeferredDescSize)) {
                in_out_error(ctx, type, in, in_size, kDeferredRequestSize, out, out_size, kDeferredDescSize);
                return kHwAdaptBadInput;
            }
            awb_aao_deferred_request request;
            std::memcpy(&request, in, sizeof(request));
            awb_hls_deferred_desc* desc = static_cast<awb_hls_deferred_desc*>(out);
            copy_in(&ctx->aao_req, &request.aao, kAaoRequestSize);
            copy_in(&ctx->hls_desc, &desc->hls, kHlsDescSize);
            std::memset(&desc->pending, 0, sizeof(desc->pending));
            ctx->defer = &request;
            ctx->pending = &desc->pending;
            do_pars_aao_to_hls(ctx);
            ctx->defer = nullptr;
            ctx->pending = nullptr;
            return 0;
        }
        case HW_ADAPT_CTRL_PENDING_TO_HLS: {
            if (!fits(in, in_size, kPendingSize, kPendingSize)) {
                in_error(ctx, type, in_size, kPendingSize);
                return kHwAdaptBadInput;
            }
            awb_hls_pending pending;
            std::memcpy(&pending, in, sizeof(pending));
            awb_hls_pending_walk(pending, nullptr);
            return 0;
        }
        case HW_ADAPT_CTRL_PENDING_TO_ALGO: {
            if (!fits(in, in_size, kPendingRequestSize, kPendingRequestSize) ||
                !fits(out, out_size, kAlgoDescSize, kAlgoDescSize)) {
                in_out_error(ctx, type, in, in_size, kPendingRequestSize, out, out_size, kAlgoDescSize);
                return kHwAdaptBadInput;
            }
            awb_pending_request request;
            std::memcpy(&request, in, sizeof(request));
            copy_in(&ctx->hls_req, &request.hls, kHlsRequestSize);
            copy_in(&ctx->algo_desc, out, out_size);
            if (!do_pars_pending_to_algo(ctx, request.pending)) {
                awb_hls_pending_walk(request.pending, nullptr);
                do_pars_hls_to_algo(ctx);
            }
            return 0;
        }
        case HW_ADAPT_CTRL_CELL_SUMS:
            if (!fits(in, in_size, kCellRequestSize, kCellRequestSize)) {
                in_error(ctx, type, in_size, kCellRequestSize);
                return kHwAdaptBadInput;
            }
            std::memcpy(&ctx->cells, in, sizeof(ctx->cells));
            return 0;
        case HW_ADAPT_CTRL_HLS_TO_ALGO:
            if (!fits(in, in_size, kHlsRequestSize, kHlsRequestSize) || !fits(out, out_size, kAlgoDescSize, kAlgoDescSize)) {
                in_out_error(ctx, type, in, in_size, kHlsRequestSize, out, out_size, kAlgoDescSize);
                return kHwAdaptBadInput;
            }
            copy_in(&ctx->hls_req, in, in_size);
            copy_in(&ctx->algo_desc, out, out_size);
            do_pars_hls_to_algo(ctx);
            return 0;
        case HW_ADAPT_CTRL_HOST_TO_ALGO:
            if (!fits(in, in_size, kRequestsSize, kRequestsSize) || !fits(out, out_size, kAlgoDescSize, kAlgoDescSize)) {
                in_out_error(ctx, type, in, in_size, kRequestsSize, out, out_size, kAlgoDescSize);
                return kHwAdaptBadInput;
            }
            store_requests(ctx, in, in_size);
            copy_in(&ctx->algo_desc, out, out_size);
            return do_pars_main(ctx);
        case HW_ADAPT_CTRL_GET_RESULT_KIND:
            if (!fits(out, out_size, 4, 4)) {
                out_error(ctx, type, out_size, 4);
                return kHwAdaptBadOutput;
            }
            std::memcpy(out, &ctx->result.kind, 4);
            return 0;
        case HW_ADAPT_CTRL_GET_RESULT:
            if (!fits(out, out_size, 0, kResultSize)) {
                out_error(ctx, type, out_size, kResultSize);
                return kHwAdaptBadOutput;
            }
            copy_in(out, &ctx->result, out_size);
            return 0;
        case HW_ADAPT_CTRL_HLS_BUFFER:
            if (!fits(in, in_size, 0, kAaoRequestSize)) {
                hw_adapt_err(ctx, "[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in(%x):(%d, %d)\n",
                             ctx->sensor, type, ptr_bits(in), in_size, kAaoRequestSize);
                return kHwAdaptBadInput;
            }
            copy_in(&ctx->aao_req, in, in_size);
            do_pars_aao_to_hls(ctx);
            return 0;
        case HW_ADAPT_CTRL_HDR_WB_OUTPUT:
        case HW_ADAPT_CTRL_REMAP_HDR_WB_OUTPUT: {
            // Both write the whole 400-byte record; the remap reads its whole 416-byte input.
            const int32_t limit = type == HW_ADAPT_CTRL_HDR_WB_OUTPUT ? kCompactHdrWbSize : kRemapHdrWbSize;
            if (!fits(in, in_size, limit, limit) || !fits(out, out_size, HW_ADAPT_HDR_WB_RECORD_SIZE, INT32_MAX)) {
                hw_adapt_err(ctx, "[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in(%x):(%d, %d) out(%x)\n",
                             ctx->sensor, type, ptr_bits(in), in_size, limit, ptr_bits(out));
                return kHwAdaptBadInput;
            }
            // The compact record's unset range words are set to 1 in the caller's record as well.
            do_pars_ctrl(ctx, type, const_cast<void*>(in), in_size, out, out_size);
            return 0;
        }
        case HW_ADAPT_CTRL_HLS_IMAGE_UNREAD:
            if (!fits(in, in_size, 4, 4)) {
                in_error(ctx, type, in_size, 4);
                return kHwAdaptBadInput;
            }
            std::memcpy(&ctx->hls_image_unread, in, 4);
            return 0;
        case HW_ADAPT_CTRL_FREE_LOCAL_BUF:
            free_local_buf(ctx, type);
            return 0;
        default:
            return 0;
    }
}
