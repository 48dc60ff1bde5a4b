// Interim statistic adaptor until the statistic parsers are built: it keeps its records and
// checks its arguments as the adaptor does, parses nothing (the parse result stays "not parsed")
// and writes the HDR white-balance record as zeros.
#include <cstdlib>
#include <cstring>

#include "hw_adapt/awb_hw_adapt.h"

namespace {

// The codes tell the caller which check failed: 3 comes from the logger and configuration setters,
// 4 from the requests, 5 from reading the result and 6 from the layout.
constexpr int32_t kResultNoContext = 2;
constexpr int32_t kResultBadArgument = 3;
constexpr int32_t kResultBadInput = 4;
constexpr int32_t kResultBadOutput = 5;
constexpr int32_t kResultBadLayout = 6;

// Stat configuration reset values: pre-gains and both calibration gain sets 1x.
void reset_config(awb_stat_config* config) {
    std::memset(config, 0, sizeof(*config));
    for (int c = 0; c < 3; ++c) config->pregain[c] = config->cal_gain_a[c] = config->cal_gain_b[c] = 512;
}

// The limit is an upper bound, not an exact size: for a limit of 216, sizes 216 and 100 pass and
// 217 fails. Sizes of 0 and below pass too, which is why copy_in has its own test.
bool fits(const void* p, int32_t size, int32_t limit) { return p != nullptr && size <= limit; }

// Copies the caller's first size bytes (none for a size below 1).
void copy_in(void* dst, const void* src, int32_t size) {
    // Without this test a negative size would turn into a huge unsigned length in the cast: -1
    // becomes the largest size_t.
    if (size > 0) std::memcpy(dst, src, static_cast<size_t>(size));
}

}  // namespace

// Leaves platform, loggers and layout as they are, so hw_adapt_set_print_func may come before or
// after it. The zeroed result gives kind 0, not parsed, which later result queries return.
int32_t hw_adapt_init(int32_t sensor, awb_hw_adapt_ctx* ctx) {
    if (ctx == nullptr) return kResultNoContext;
    ctx->sensor = sensor;
    reset_config(&ctx->config);
    std::memset(&ctx->result, 0, sizeof(ctx->result));
    ctx->local_buf = nullptr;
    ctx->local_buf_size[0] = ctx->local_buf_size[1] = 0;
    std::memset(&ctx->aao_req, 0, sizeof(ctx->aao_req));
    std::memset(&ctx->hls_req, 0, sizeof(ctx->hls_req));
    std::memset(&ctx->hls_desc, 0, sizeof(ctx->hls_desc));
    std::memset(&ctx->algo_desc, 0, sizeof(ctx->algo_desc));
    return 0;
}

// The sensor index in print is not taken over; here it comes from hw_adapt_init.
int32_t hw_adapt_set_print_func(awb_hw_adapt_ctx* ctx, const awb_hw_adapt_print* print, int32_t size) {
    if (ctx == nullptr || !fits(print, size, static_cast<int32_t>(sizeof(awb_hw_adapt_print)))) {
        return kResultBadArgument;
    }
    ctx->platform = print->platform;
    ctx->log = print->log;
    ctx->err_log = print->err_log;
    return 0;
}

int32_t hw_adapt_set_stat_config(awb_hw_adapt_ctx* ctx, const awb_stat_config* config, int32_t size) {
    if (ctx == nullptr || !fits(config, size, static_cast<int32_t>(sizeof(awb_stat_config)))) {
        return kResultBadArgument;
    }
    // A short size replaces the leading words and keeps the rest: 8 bytes change vgamma_enable and
    // count_threshold_enable, while the gains stay at their earlier values.
    copy_in(&ctx->config, config, size);
    return 0;
}

int32_t hw_adapt_notify(awb_hw_adapt_ctx* ctx, int32_t event) {
    if (ctx == nullptr) return kResultNoContext;
    if (event == 0 && ctx->err_log != nullptr) {
        ctx->err_log("[%d][hw_adapt] Err: Unknown event(%d) \n", ctx->sensor, event);
    }
    return 0;
}

// One entry for the numbered controls: each case checks pointers and sizes first, logs a mismatch
// and returns its code before anything in the context changes. Accepted requests are stored, but
// no statistic buffer is read or written.
int32_t hw_adapt_ctrl(awb_hw_adapt_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out,
                      int32_t out_size) {
    if (ctx == nullptr) return kResultNoContext;
    // May be null, so each message below tests it first; the return codes are the same with or
    // without a logger.
    const awb_log_func err = ctx->err_log;
    switch (type) {
        case HW_ADAPT_CTRL_SET_LAYOUT:
            if (!fits(in, in_size, 216)) {
                if (err) err("[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in:(%d, %d)\n", ctx->sensor, type,
                             in_size, 216);
                return kResultBadLayout;
            }
            // A shorter layout overwrites its first bytes alone: with in_size 100, the remaining
            // 116 of the 216 bytes keep the previous layout.
            copy_in(&ctx->layout, in, in_size);
            return 0;
        case HW_ADAPT_CTRL_SET_REQUESTS:
            if (!fits(in, in_size, 88)) {
                if (err) err("[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in:(%d, %d)\n", ctx->sensor, type,
                             in_size, 88);
                return kResultBadInput;
            }
            // The request is checked for pointer and size and then dropped; nothing in the context
            // records it.
            return 0;
        case HW_ADAPT_CTRL_AAO_TO_HLS:
        case HW_ADAPT_CTRL_HLS_TO_ALGO:
        case HW_ADAPT_CTRL_HOST_TO_ALGO: {
            // The limits follow the records of each conversion: AAO to HLS takes 32 bytes in and
            // 24 out, HLS to algorithm 56 and 40, the host path 88 and 40.
            const int32_t in_limit = type == HW_ADAPT_CTRL_AAO_TO_HLS ? 32 : type == HW_ADAPT_CTRL_HLS_TO_ALGO ? 56 : 88;
            const int32_t out_limit = type == HW_ADAPT_CTRL_AAO_TO_HLS ? 24 : 40;
            if (!fits(in, in_size, in_limit) || !fits(out, out_size, out_limit)) {
                if (err) {
                    // Pointers are printed as their low 32 bits to match %x, so on a 64-bit
                    // platform the log shows half of the address.
                    err("[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in(%x):(%d, %d) out(%x):(%d, %d)\n",
                        ctx->sensor, type, static_cast<unsigned>(reinterpret_cast<uintptr_t>(in)), in_size, in_limit,
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(out)), out_size, out_limit);
                }
                return kResultBadInput;
            }
            if (type == HW_ADAPT_CTRL_AAO_TO_HLS) {
                copy_in(&ctx->aao_req, in, in_size);
                // Although named out, this argument is read: it holds the descriptor that names
                // the target buffers, and the descriptor is what gets stored.
                copy_in(&ctx->hls_desc, out, out_size);
            } else if (type == HW_ADAPT_CTRL_HLS_TO_ALGO) {
                copy_in(&ctx->hls_req, in, in_size);
                copy_in(&ctx->algo_desc, out, out_size);
            } else {
                // On the host path the descriptor is kept, while the input is checked but not
                // stored.
                copy_in(&ctx->algo_desc, out, out_size);
            }
            return 0;
        }
        case HW_ADAPT_CTRL_GET_RESULT_KIND:
        case HW_ADAPT_CTRL_GET_RESULT: {
            // One copy serves both queries because kind is the first member of the result: 4 bytes
            // give the kind, 360 the whole record.
            const int32_t limit = type == HW_ADAPT_CTRL_GET_RESULT_KIND ? 4 : 360;
            if (!fits(out, out_size, limit)) {
                if (err) err("[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch out:(%d, %d)\n", ctx->sensor, type,
                             out_size, limit);
                return kResultBadOutput;
            }
            copy_in(out, &ctx->result, out_size);
            return 0;
        }
        case HW_ADAPT_CTRL_HLS_BUFFER:
            if (!fits(in, in_size, 32)) {
                if (err) err("[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in(%x):(%d, %d)\n", ctx->sensor,
                             type, static_cast<unsigned>(reinterpret_cast<uintptr_t>(in)), in_size, 32);
                return kResultBadInput;
            }
            // Stores the AAO request alone; hls_desc keeps what an earlier AAO-to-HLS control put
            // there.
            copy_in(&ctx->aao_req, in, in_size);
            return 0;
        case HW_ADAPT_CTRL_HDR_WB_OUTPUT:
        case HW_ADAPT_CTRL_REMAP_HDR_WB_OUTPUT: {
            const int32_t limit = type == HW_ADAPT_CTRL_HDR_WB_OUTPUT ? 76 : 416;
            if (!fits(in, in_size, limit) || out == nullptr) {
                if (err) err("[%d][hw_adapt] Err: ctrl(%d) - nullptr or size mismatch in(%x):(%d, %d) out(%x)\n",
                             ctx->sensor, type, static_cast<unsigned>(reinterpret_cast<uintptr_t>(in)), in_size, limit,
                             static_cast<unsigned>(reinterpret_cast<uintptr_t>(out)));
                return kResultBadInput;
            }
            // Clears the full 400-byte record whatever out_size says, so out must have room for
            // all of it. The input is checked for pointer and size, but its contents do not affect
            // the record.
            std::memset(out, 0, HW_ADAPT_HDR_WB_RECORD_SIZE);
            return 0;
        }
        case HW_ADAPT_CTRL_FREE_LOCAL_BUF:
            // Freeing null does nothing, and the pointer is cleared afterwards, so the control can
            // be repeated.
            std::free(ctx->local_buf);
            ctx->local_buf = nullptr;
            ctx->local_buf_size[0] = ctx->local_buf_size[1] = 0;
            return 0;
        default:
            // An unknown control number is accepted silently: no log line, no change to the
            // context, and the same 0 as success.
            return 0;
    }
}
