// The statistic adaptor's operation set and numbered controls, and the dispatch to the parser of
// the context's statistic platform.
#include "hw_adapt/awb_hw_adapt.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hw_adapt/awb_hls_buffer.h"
#include "tindle.h"

namespace {

// Stat configuration reset values: pre-gains and both calibration gain sets 1x.
void reset_config(awb_stat_config* config) {
    // The zeroed words leave every enable flag off; the gains are then set apart from that,
    // because they are Q9 factors and a 0 would multiply a channel away. 512 / 512 = 1x.
    std::memset(config, 0, sizeof(*config));
    for (int c = 0; c < 3; ++c) config->pregain[c] = config->cal_gain_a[c] = config->cal_gain_b[c] = 512;
}

// Views the result as one run of 32-bit words with kind as word 0, so the kResult... offsets count
// from kind: word k for k >= 1 is result.word[k - 1].
int32_t* result_words(awb_hw_adapt_ctx* ctx) { return &ctx->result.kind; }

void copy_layout_to_result(awb_hw_adapt_ctx* ctx) {
    std::memcpy(result_words(ctx) + kResultLayout, &ctx->layout, sizeof(ctx->layout));
}

// Looks the parser up by ctx->platform, which hw_adapt_set_print_func stores, so that call has to
// come before hw_adapt_init. A platform id stored later does not change the bound parser until the
// next init.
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

// Shared by the immediate, deferred and per-frame paths. It takes its input from aao_req and its
// target from hls_desc, so callers fill both before the call.
void do_pars_aao_to_hls(awb_hw_adapt_ctx* ctx) {
    if (ctx->parser == nullptr) {
        hw_adapt_err(ctx, "[do_pars_aao_to_hls][%d] Error, unsupport platform:%d\n", ctx->sensor, ctx->platform);
        return;
    }
    ctx->parser->main(ctx);
    // Written after the parser's main, so the request's exposure and HDR values stand in the
    // result whatever main left in these words.
    int32_t* w = result_words(ctx);
    w[kResultMultiExposure] = ctx->aao_req.multi_exposure;
    w[kResultHdrRatio] = ctx->aao_req.hdr_ratio;
    w[kResultHdrMode] = ctx->aao_req.hdr_mode;
}

// Turns the output of the parse into the input of the conversion: the buffer just described by
// hls_desc becomes the one hls_req reads. The result kind can serve as flags because kind 1 is bit
// 0 (single exposure) and kind 2 is bit 1 (multi exposure). Bit 3 marks the conversion as
// requested.
void bind_parsed_hls(awb_hw_adapt_ctx* ctx) {
    ctx->hls_req.hls = ctx->hls_desc.hls;
    ctx->hls_req.size[0] = ctx->hls_desc.size[0];
    ctx->hls_req.size[1] = ctx->hls_desc.size[1];
    ctx->hls_req.result_flags = ctx->result.kind;
    ctx->algo_desc.flags = ctx->hls_desc.flags | 8;
}

namespace {

// The platform's HDR white-balance operations; false (logged) without a parser.
bool have_parser_for_records(const awb_hw_adapt_ctx* ctx) {
    if (ctx->parser != nullptr) return true;
    hw_adapt_err(ctx, "[do_pars_ctrl][%d] Error, unsupport platform:%d\n", ctx->sensor, ctx->platform);
    return false;
}

// The per-frame path: the host's AAO through the adaptor's own HLS buffer into the algorithm
// statistic.
int32_t do_pars_main(awb_hw_adapt_ctx* ctx) {
    static const char kFn[] = "do_pars_main";
    const int32_t gate = ctx->aao_req.log_gate;
    // The buffer is made on the first frame and reused on later ones, so the allocation cost is
    // paid once per init or free.
    if (ctx->local_buf != nullptr) {
        hw_adapt_log(ctx, gate, "[%d][%s] - Local_buf:%p Size:%d\n", ctx->sensor, kFn, ctx->local_buf,
                     ctx->local_buf_size[0]);
    } else {
        void* buf = std::calloc(1, kHlsMultiSize);
        if (buf == nullptr) {
            hw_adapt_err(ctx, "[%d][%s] - Create Local_buf fail Size:%d\n", ctx->sensor, kFn, kHlsMultiSize);
            // Nothing has been parsed or converted at this point; the descriptors keep the
            // caller's values and the next frame tries the allocation again.
            return AWB_E_NO_CONTEXT;
        }
        ctx->local_buf = buf;
        ctx->local_buf_size[0] = ctx->local_buf_size[1] = kHlsMultiSize;
        hw_adapt_log(ctx, gate, "[%d][%s] - Create Local_buf:%p Size:%d\n", ctx->sensor, kFn, buf, kHlsMultiSize);
    }
    ctx->hls_desc.hls = ctx->local_buf;
    ctx->hls_desc.size[0] = ctx->hls_desc.size[1] = kHlsMultiSize;
    // Adds the exposure bit to the caller's flags: a multi-exposure frame with algo flags 8 gives
    // 2 | 8 = 10, a single-exposure one 1 | 8 = 9.
    ctx->hls_desc.flags = (ctx->aao_req.multi_exposure != 0 ? 2 : 1) | ctx->algo_desc.flags;
    // Just the value 1 selects the direct conversion. When that one returns false, control falls
    // through to the conversion from the HLS buffer, as on the ordinary path.
    if (ctx->hls_image_unread != 1) {
        do_pars_aao_to_hls(ctx);
    } else if (do_pars_aao_to_algo(ctx)) {
        return 0;
    }
    bind_parsed_hls(ctx);
    do_pars_hls_to_algo(ctx);
    return 0;
}

// The freeing's log lines name it control 10.
constexpr int32_t kFreeLocalBufCtrl = 10;

// Works without a buffer too, since free accepts null. Pointer and sizes are cleared together
// because do_pars_main takes a non-null local_buf as ready for use; after this call it allocates
// afresh.
void free_local_buf(awb_hw_adapt_ctx* ctx) {
    const int32_t gate = ctx->aao_req.log_gate;
    hw_adapt_log(ctx, gate, "[%d][hw_adapt] ctrl(%d) - Free Local_buf:%p Size:%d\n", ctx->sensor, kFreeLocalBufCtrl,
                 ctx->local_buf, ctx->local_buf_size[0]);
    std::free(ctx->local_buf);
    ctx->local_buf = nullptr;
    ctx->local_buf_size[0] = ctx->local_buf_size[1] = 0;
    hw_adapt_log(ctx, gate, "[%d][hw_adapt] ctrl(%d) - Free Local_buf:%p Size:%d and reset\n", ctx->sensor,
                 kFreeLocalBufCtrl, ctx->local_buf, ctx->local_buf_size[0]);
}

}  // namespace

// Formats here because the logger takes variable arguments, not a va_list. Text beyond 1023
// characters is cut off, and ctx itself must not be null.
void hw_adapt_log(const awb_hw_adapt_ctx* ctx, int32_t gate, const char* format, ...) {
    if (ctx->log == nullptr) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Handed on through "%s" so that a percent sign in the finished text is not read as a format
    // again.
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

// Fills grid even when it returns false, so callers must test the result before using the numbers.
// A block count below 1 fails as well, since x * y is at least 1 by then.
bool awb_layout_grid(const awb_stat_layout& layout, awb_grid* grid) {
    grid->x = layout.word[kLayoutBlocksX];
    grid->y = layout.word[kLayoutBlocksY];
    grid->n = layout.word[kLayoutBlockCount];
    return grid->x >= 1 && grid->y >= 1 && grid->n <= kHlsPlaneEntries &&
           static_cast<int64_t>(grid->x) * grid->y <= grid->n;
}

// Platform, sensor, loggers and layout survive this call; they are set by their own functions.
// Because the old local_buf is freed, a context used for the first time must come in with that
// pointer null.
int32_t hw_adapt_init(awb_hw_adapt_ctx* ctx) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    reset_config(&ctx->config);
    std::memset(&ctx->result, 0, sizeof(ctx->result));
    // Clearing the result wiped its layout words, so they are copied back from the layout that the
    // context still holds.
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
    // These point to objects owned by others and are meant for a single parse, so none may carry
    // over into a new life.
    ctx->run_sink = nullptr;
    ctx->defer = nullptr;
    ctx->pending = nullptr;
    ctx->cells = {};
    // The parser is bound and initialised last, so that what its init writes into the context is
    // not cleared by the resets above.
    do_plf_init(ctx);
    do_pars_init(ctx);
    return 0;
}

int32_t hw_adapt_set_print_func(awb_hw_adapt_ctx* ctx, const awb_hw_adapt_print& print) {
    if (ctx == nullptr) return kHwAdaptBadArgument;
    ctx->platform = print.platform;
    ctx->sensor = print.sensor;
    ctx->log = print.log;
    ctx->err_log = print.err_log;
    return 0;
}

// The copy in the result lets hw_adapt_get_result return the configuration together with the
// parse.
int32_t hw_adapt_set_stat_config(awb_hw_adapt_ctx* ctx, const awb_stat_config& config) {
    if (ctx == nullptr) return kHwAdaptBadArgument;
    ctx->config = config;
    std::memcpy(result_words(ctx) + kResultConfig, &config, sizeof config);
    return 0;
}

// Event 0 is logged but still answered with 0; other events have no effect.
int32_t hw_adapt_notify(awb_hw_adapt_ctx* ctx, int32_t event) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    if (event == 0) hw_adapt_err(ctx, "[%d][hw_adapt] Err: Unknown event(%d) \n", ctx->sensor, event);
    return 0;
}

int32_t hw_adapt_noop() { return 0; }

int32_t hw_adapt_set_layout(awb_hw_adapt_ctx* ctx, const awb_stat_layout& layout) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->layout = layout;
    copy_layout_to_result(ctx);
    return 0;
}

int32_t hw_adapt_aao_to_hls(awb_hw_adapt_ctx* ctx, const awb_aao_request& request, const awb_hls_desc& hls) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->aao_req = request;
    ctx->hls_desc = hls;
    do_pars_aao_to_hls(ctx);
    return 0;
}

// Besides the usual parse inputs, it lends the parser the store and the place for the waiting
// walk, both through the context.
int32_t hw_adapt_aao_to_hls_deferred(awb_hw_adapt_ctx* ctx, const awb_aao_deferred_request& request,
                                     awb_hls_deferred_desc& desc) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->aao_req = request.aao;
    ctx->hls_desc = desc.hls;
    // Cleared first, so valid reads 0 when the parse leaves no walk waiting, for instance without
    // a parser.
    std::memset(&desc.pending, 0, sizeof(desc.pending));
    ctx->defer = &request;
    ctx->pending = &desc.pending;
    do_pars_aao_to_hls(ctx);
    // Both pointers refer to the caller's objects. Left bound, the next ordinary parse would be
    // deferred into a store that may be gone.
    ctx->defer = nullptr;
    ctx->pending = nullptr;
    return 0;
}

int32_t hw_adapt_pending_to_hls(awb_hw_adapt_ctx* ctx, const awb_hls_pending& pending) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    // The waiting walk carries its own inputs and target buffer, so the context is checked but not
    // read. The null argument means no run sink: the runs go into the planes.
    awb_hls_pending_walk(pending, nullptr);
    return 0;
}

int32_t hw_adapt_pending_to_algo(awb_hw_adapt_ctx* ctx, const awb_pending_request& request,
                                 const awb_algo_stat_desc& algo) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->hls_req = request.hls;
    ctx->algo_desc = algo;
    // If the direct conversion declines, the planes are still unwritten, so the walk has to fill
    // them before do_pars_hls_to_algo reads them.
    if (!do_pars_pending_to_algo(ctx, request.pending)) {
        awb_hls_pending_walk(request.pending, nullptr);
        do_pars_hls_to_algo(ctx);
    }
    return 0;
}

// Copies the request but not the sums it points to; that storage must stay alive until another
// request replaces it or hw_adapt_init clears it.
int32_t hw_adapt_set_cell_sums(awb_hw_adapt_ctx* ctx, const awb_cell_request& cells) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->cells = cells;
    return 0;
}

int32_t hw_adapt_hls_to_algo(awb_hw_adapt_ctx* ctx, const awb_hls_request& request, const awb_algo_stat_desc& algo) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->hls_req = request;
    ctx->algo_desc = algo;
    do_pars_hls_to_algo(ctx);
    return 0;
}

// The buffer pointer, sizes and result_flags in hls are replaced by bind_parsed_hls once the
// planes are parsed; the other fields, such as sw_3ill and high_bit, reach the conversion as
// given.
int32_t hw_adapt_host_to_algo(awb_hw_adapt_ctx* ctx, const awb_aao_request& aao, const awb_hls_request& hls,
                              const awb_algo_stat_desc& algo) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->aao_req = aao;
    ctx->hls_req = hls;
    ctx->algo_desc = algo;
    return do_pars_main(ctx);
}

int32_t hw_adapt_get_result_kind(const awb_hw_adapt_ctx* ctx, int32_t& kind) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    kind = ctx->result.kind;
    return 0;
}

int32_t hw_adapt_get_result(const awb_hw_adapt_ctx* ctx, awb_parse_result& result) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    result = ctx->result;
    return 0;
}

// Reuses hls_desc from an earlier call, so hw_adapt_aao_to_hls or another call that sets it must
// have come first; after init it names no buffer.
int32_t hw_adapt_hls_buffer(awb_hw_adapt_ctx* ctx, const awb_aao_request& request) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->aao_req = request;
    do_pars_aao_to_hls(ctx);
    return 0;
}

// Without a parser the error is logged, out keeps its contents and the return value is still 0, so
// success does not prove that the record was written.
int32_t hw_adapt_hdr_wb_output(awb_hw_adapt_ctx* ctx, awb_hdr_wb_compact& compact, awb_hdr_wb_record& out) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    if (have_parser_for_records(ctx)) ctx->parser->hdr_wb_expand(ctx, compact, out);
    return 0;
}

int32_t hw_adapt_remap_hdr_wb_output(awb_hw_adapt_ctx* ctx, const awb_hdr_wb_remap_input& in, awb_hdr_wb_record& out) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    if (have_parser_for_records(ctx)) ctx->parser->hdr_wb_remap(ctx, in, out);
    return 0;
}

int32_t hw_adapt_set_hls_image_unread(awb_hw_adapt_ctx* ctx, int32_t unread) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    ctx->hls_image_unread = unread;
    return 0;
}

int32_t hw_adapt_free_local_buf(awb_hw_adapt_ctx* ctx) {
    if (ctx == nullptr) return kHwAdaptNoContext;
    free_local_buf(ctx);
    return 0;
}
