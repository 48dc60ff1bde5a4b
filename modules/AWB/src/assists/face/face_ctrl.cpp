// The face control switch: every face function the core, the front end and the debug path reach,
// each behind its size check.
#include <cstring>

#include "assists/face/face.h"
#include "assists/face/face_internal.h"

// Routes a control number with untyped input and output blocks to the matching face function.
// face_ctrl refuses a null context, then each case that uses a block tests its pointer and size
// through the helpers before touching it. Small blocks are mostly copied through locals, so the
// caller's memory needs no particular alignment there and short input is padded with zeros. Other
// cases pass the raw pointer on. Settings and results live in the shared context, so a control
// that reads state reports what earlier controls left there.
void face_setup_windows(face_ast_data* ctx);
int32_t face_setup_stat_windows(face_ast_data* ctx);

namespace {

// Largest block size accepted for each control, except kDebugBlockBytes, which must match exactly.
constexpr int32_t kFdInfoBytes = 3292;
constexpr int32_t kStatRequestBytes = 16;
constexpr int32_t kGeometryBytes = 16;
constexpr int32_t kDebugBlockBytes = 32;
constexpr int32_t kAifaInfoBytes = 4528;
constexpr int32_t kDebugPointBytes = 608;

// True means refuse. A block shorter than the limit is accepted, even one of 0 bytes if its
// pointer is not null, so the caller must cope with the missing tail.
bool bad_limited(const face_ast_data* ctx, int32_t type, const void* p, int32_t size, int32_t limit) {
    if (p != nullptr && size >= 0 && size <= limit) return false;
    FACE_LOG2(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch (%d, %d)\n", ctx->sensor, type, size, limit);
    return true;
}

bool bad_exact(const face_ast_data* ctx, int32_t type, const void* p, int32_t size, int32_t want) {
    if (p != nullptr && size == want) return false;
    FACE_LOG2(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch (%d, %d)\n", ctx->sensor, type, size, want);
    return true;
}

// A wanted size of 0 means that side is not looked at: with in_want 8 and out_want 0, a null or
// odd-sized output still passes.
bool bad_in_out(const face_ast_data* ctx, int32_t type, const void* in, int32_t in_size, int32_t in_want,
                const void* out, int32_t out_size, int32_t out_want) {
    const bool in_ok = in_want == 0 || (in != nullptr && in_size == in_want);
    const bool out_ok = out_want == 0 || (out != nullptr && out_size == out_want);
    if (in_ok && out_ok) return false;
    FACE_LOG2(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch(IN-%d, OUT-%d)\n", ctx->sensor, type, in_size, out_size);
    return true;
}

bool bad_word_out(const face_ast_data* ctx, int32_t type, const void* out, int32_t out_size) {
    if (out != nullptr && out_size == 4) return false;
    FACE_LOG2(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch(%d)\n", ctx->sensor, type, out_size);
    return true;
}

// Copies bytes instead of storing through an int32_t pointer, since out may be unaligned. The
// caller has already checked for four bytes.
void put_word(void* out, int32_t v) { std::memcpy(out, &v, sizeof v); }

void free_aifa(face_ast_data* ctx) {
    FACE_LOG(ctx, "[%d]Ctrl - Free AIFA buffer:%p Size:%d is_valid:%d\n", ctx->sensor,
             static_cast<void*>(ctx->aifa_buf), ctx->aifa_buf_bytes, ctx->aifa_valid);
    if (ctx->aifa_buf != nullptr) FACE_LOG(ctx, "[%d][%s] Free AIFA buffer\n", ctx->sensor, "face_ctrl");
    // Saved before the release, which zeroes the flag and the pointer that the last log line
    // needs.
    const int32_t was_valid = ctx->aifa_valid;
    void* const old = ctx->aifa_buf;
    face_free_aifa_buffer(ctx);
    if (was_valid == 1) {
        FACE_LOG(ctx, "[%d]Ctrl - Free AIFA buffer:%p Size:%d and reset is_valid:%d \n", ctx->sensor, old, 0, 0);
    }
}

}  // namespace

// Returns FACE_E_NULL or FACE_E_SIZE for refused arguments; otherwise 0 or the code of the
// function called.
int32_t face_ctrl(face_ast_data* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size) {
    if (ctx == nullptr) return FACE_E_NULL;
    switch (type) {
        case FACE_CTRL_SET_FD_INFO: {
            if (bad_limited(ctx, type, in, in_size, kFdInfoBytes)) return FACE_E_SIZE;
            // Zeroed first because in_size may be short: fields the host did not send then read as
            // 0, a missing count included.
            face_fd_info fd = {};
            std::memcpy(&fd, in, static_cast<size_t>(in_size));
            return fcmn_set_fd_info(ctx, &fd);
        }
        case FACE_CTRL_STAT_RESULT: {
            if (bad_limited(ctx, type, in, in_size, kStatRequestBytes)) return FACE_E_SIZE;
            uint8_t request[kStatRequestBytes] = {};
            std::memcpy(request, in, static_cast<size_t>(in_size));
            fcmn_get_stat_result(ctx, request);
            return 0;
        }
        case FACE_CTRL_SET_STAT_GEOMETRY: {
            if (bad_limited(ctx, type, in, in_size, kGeometryBytes)) return FACE_E_SIZE;
            // The host's words are two conversion values, then the grid, and the first two are
            // stored crosswise: {7, 9, 64, 48} gives blocks 64 x 48 and xy_conv {9, 7}. A block of
            // only 8 bytes sets the grid to 0 x 0.
            int32_t g[4] = {};
            std::memcpy(g, in, static_cast<size_t>(in_size));
            ctx->blocks_x = g[2];
            ctx->blocks_y = g[3];
            ctx->xy_conv[0] = g[1];
            ctx->xy_conv[1] = g[0];
            return 0;
        }
        case FACE_CTRL_FRAME_STEP:
            face_setup_windows(ctx);
            return 0;
        case FACE_CTRL_STAT_WINDOWS:
            return face_setup_stat_windows(ctx);
        case FACE_CTRL_WINDOW_LIST: {
            if (out == nullptr || out_size != static_cast<int32_t>(sizeof(face_window_list))) {
                FACE_LOG2(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch(%d)\n", ctx->sensor, type, out_size);
                return FACE_E_SIZE;
            }
            // Built in a local and copied out whole, so the caller's buffer is written once, with
            // unset fields as zero.
            face_window_list list = {};
            list.count = ctx->face_count & 0xFF;
            std::memcpy(list.window, ctx->stat_win, sizeof(list.window));
            std::memcpy(out, &list, sizeof(list));
            return 0;
        }
        case FACE_CTRL_DEBUG_BLOCKS:
            if (bad_exact(ctx, type, out, out_size, kDebugBlockBytes)) return FACE_E_SIZE;
            face_fill_debug_info(ctx, out);
            return 0;
        case FACE_CTRL_QUERY_8:
            if (bad_word_out(ctx, type, out, out_size)) return FACE_E_SIZE;
            put_word(out, ctx->assist_enable);
            return 0;
        case FACE_CTRL_ASSIST_INPUT:
            if (bad_in_out(ctx, type, in, in_size, 8, out, out_size, 0)) return FACE_E_SIZE;
            return face_assist_predict(ctx, in);
        case FACE_CTRL_ASSIST_P3: {
            if (bad_in_out(ctx, type, in, in_size, 24, out, out_size, 8)) return FACE_E_SIZE;
            // The output block is input as well: its present values are loaded before the call, so
            // whatever the callee leaves alone goes back unchanged.
            int32_t pair[2] = {};
            std::memcpy(pair, out, sizeof(pair));
            face_assist_calc_p3(ctx, in, pair);
            std::memcpy(out, pair, sizeof(pair));
            return 0;
        }
        case FACE_CTRL_PREDICTION:
            // Only the output is checked, at exactly 60 bytes; the input is ignored.
            if (bad_in_out(ctx, type, in, in_size, 0, out, out_size, 60)) return FACE_E_SIZE;
            fast_get_result(ctx, out);
            return 0;
        case FACE_CTRL_PREF_READY:
            if (bad_word_out(ctx, type, out, out_size)) return FACE_E_SIZE;
            put_word(out, ctx->pref_enable);
            return 0;
        case FACE_CTRL_PREF_PREDICT:
            if (bad_in_out(ctx, type, in, in_size, 60, out, out_size, 12)) return FACE_E_SIZE;
            fpref_predict_proc(ctx, in, out);
            return 0;
        case FACE_CTRL_SET_AIFA_INFO: {
            if (bad_limited(ctx, type, in, in_size, kAifaInfoBytes)) return FACE_E_SIZE;
            // The size goes along because a block shorter than the limit was let through above.
            const int32_t rc = fcmn_set_aifa_info(ctx, in, in_size);
            if (rc != 0) FACE_LOG(ctx, "[%d][%s] set AIFA fail, err(%d)\n", ctx->sensor, "face_ctrl", rc);
            return rc;
        }
        case FACE_CTRL_AIFA_STATE:
            if (bad_word_out(ctx, type, out, out_size)) return FACE_E_SIZE;
            put_word(out, ctx->aifa_enable != 0 && ctx->aifa_valid != 0 ? 1 : 0);
            return 0;
        case FACE_CTRL_SET_AIFA_ENABLE: {
            if (in == nullptr || in_size != 4) {
                FACE_LOG2(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch (%d)\n", ctx->sensor, type, in_size);
                return FACE_E_SIZE;
            }
            std::memcpy(&ctx->aifa_enable, in, sizeof(int32_t));
            // Switching off also withdraws the current data, so FACE_CTRL_AIFA_STATE reads 0 until
            // new data is accepted. The buffer itself is released only by FACE_CTRL_FREE_AIFA or a
            // regrowth.
            if (ctx->aifa_enable == 0) {
                ctx->aifa_valid = 0;
                ctx->aifa_status = 1;
            }
            return 0;
        }
        case FACE_CTRL_DEBUG_INFO:
            // A smaller output buffer is allowed, so its size is passed on with it.
            if (bad_limited(ctx, type, out, out_size, kDebugPointBytes)) return FACE_E_SIZE;
            face_get_debug_points(ctx, out, out_size);
            return 0;
        case FACE_CTRL_FREE_AIFA:
            free_aifa(ctx);
            return 0;
        default:
            // An unknown control number returns 0 and leaves out unwritten, so the result alone
            // does not show that a control was handled.
            return 0;
    }
}
