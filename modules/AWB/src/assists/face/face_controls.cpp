// The face controls: every face function the core, the front end and the debug path reach.
#include <cstring>

#include "assists/face/face.h"
#include "assists/face/face_internal.h"

namespace {

// The lines of the AIFA controls name the function the host's log readers know them by.
constexpr const char* kCtrlName = "face_ctrl";

}  // namespace

// Takes the list by reference, so only the context can be null here; the count is bounded in
// fcmn_set_fd_info.
int32_t face_set_fd_info(face_ast_data* ctx, const face_fd_info& fd) {
    if (ctx == nullptr) return FACE_E_NULL;
    return fcmn_set_fd_info(ctx, &fd);
}

int32_t face_get_stat_result(face_ast_data* ctx, const face_stat_request& request) {
    if (ctx == nullptr) return FACE_E_NULL;
    fcmn_get_stat_result(ctx, request);
    return 0;
}

// Stores the grid unchecked. fcmn_set_aifa_info reads it to size its table and index the skin map,
// so it must be set before the AIFA data of the same frame.
int32_t face_set_stat_geometry(face_ast_data* ctx, const face_stat_geometry& geometry) {
    if (ctx == nullptr) return FACE_E_NULL;
    ctx->blocks_x = geometry.blocks_x;
    ctx->blocks_y = geometry.blocks_y;
    ctx->xy_conv[0] = geometry.rotation[0];
    ctx->xy_conv[1] = geometry.rotation[1];
    return 0;
}

int32_t face_set_windows(face_ast_data* ctx) {
    if (ctx == nullptr) return FACE_E_NULL;
    face_setup_windows(ctx);
    return 0;
}

// Hands back the result of the setup, unlike face_set_windows, which reports 0 once the context is
// there.
int32_t face_set_stat_windows(face_ast_data* ctx) {
    if (ctx == nullptr) return FACE_E_NULL;
    return face_setup_stat_windows(ctx);
}

int32_t face_get_window_list(const face_ast_data* ctx, face_window_list& list) {
    if (ctx == nullptr) return FACE_E_NULL;
    list = face_window_list{};
    // Only the low byte of the count is reported, so 256 would read as 0.
    list.count = ctx->face_count & 0xFF;
    // The whole window array is copied whatever the count, so entries past list.count carry no
    // promise.
    std::memcpy(list.window, ctx->stat_win, sizeof(list.window));
    return 0;
}

int32_t face_write_debug(face_ast_data* ctx, const awb_dbg_blocks& blocks) {
    if (ctx == nullptr) return FACE_E_NULL;
    face_fill_debug_info(ctx, blocks);
    return 0;
}

int32_t face_get_assist_enable(const face_ast_data* ctx, int32_t& enable) {
    if (ctx == nullptr) return FACE_E_NULL;
    enable = ctx->assist_enable;
    return 0;
}

int32_t face_assist_predict(face_ast_data* ctx, const int32_t (&levels)[2]) {
    if (ctx == nullptr) return FACE_E_NULL;
    return fast_predict_frame(ctx, levels);
}

// out is passed straight through, so the callee works on the caller's own pair.
int32_t face_calc_p3(face_ast_data* ctx, const face_p3_input& in, int32_t (&out)[2]) {
    if (ctx == nullptr) return FACE_E_NULL;
    face_assist_calc_p3(ctx, in, out);
    return 0;
}

int32_t face_get_assist_result(face_ast_data* ctx, face_assist_result& out) {
    if (ctx == nullptr) return FACE_E_NULL;
    fast_get_result(ctx, out);
    return 0;
}

int32_t face_get_pref_enable(const face_ast_data* ctx, int32_t& enable) {
    if (ctx == nullptr) return FACE_E_NULL;
    enable = ctx->pref_enable;
    return 0;
}

int32_t face_pref_predict(face_ast_data* ctx, const face_pref_input& in, int32_t (&gain)[3]) {
    if (ctx == nullptr) return FACE_E_NULL;
    fpref_predict_proc(ctx, in, gain);
    return 0;
}

// A result of 0 does not mean usable data: an empty face list or an unknown map version returns 0
// too. face_get_aifa_state gives that answer.
int32_t face_set_aifa_info(face_ast_data* ctx, const face_aifa_info& info) {
    if (ctx == nullptr) return FACE_E_NULL;
    const int32_t rc = fcmn_set_aifa_info(ctx, info);
    if (rc != 0) FACE_LOG(ctx, "[%d][%s] set AIFA fail, err(%d)\n", ctx->sensor, kCtrlName, rc);
    return rc;
}

// Reports 1 only while the switch is on and the last AIFA data was accepted; state is left
// untouched on a null context.
int32_t face_get_aifa_state(const face_ast_data* ctx, int32_t& state) {
    if (ctx == nullptr) return FACE_E_NULL;
    state = ctx->aifa_enable != 0 && ctx->aifa_valid != 0 ? 1 : 0;
    return 0;
}

// Switching off drops the validity at once but keeps the buffer for reuse. Switching on does not
// restore it: the state stays 0 until face_set_aifa_info succeeds with a filled rectangle.
int32_t face_set_aifa_enable(face_ast_data* ctx, int32_t enable) {
    if (ctx == nullptr) return FACE_E_NULL;
    ctx->aifa_enable = enable;
    if (enable == 0) {
        ctx->aifa_valid = 0;
        ctx->aifa_status = 1;
    }
    return 0;
}

int32_t face_get_debug_points(const face_ast_data* ctx, face_dbg_points& points) {
    if (ctx == nullptr) return FACE_E_NULL;
    face_fill_debug_points(ctx, points);
    return 0;
}

// Releases the table but leaves aifa_enable alone, so the next accepted AIFA data allocates it
// again.
int32_t face_free_aifa(face_ast_data* ctx) {
    if (ctx == nullptr) return FACE_E_NULL;
    FACE_LOG(ctx, "[%d]Ctrl - Free AIFA buffer:%p Size:%d is_valid:%d\n", ctx->sensor,
             static_cast<void*>(ctx->aifa_buf), ctx->aifa_buf_bytes, ctx->aifa_valid);
    if (ctx->aifa_buf != nullptr) FACE_LOG(ctx, "[%d][%s] Free AIFA buffer\n", ctx->sensor, kCtrlName);
    // Flag and address are saved first because face_free_aifa_buffer resets both; the old address
    // is only printed.
    const int32_t was_valid = ctx->aifa_valid;
    void* const old = ctx->aifa_buf;
    face_free_aifa_buffer(ctx);
    if (was_valid == 1) {
        FACE_LOG(ctx, "[%d]Ctrl - Free AIFA buffer:%p Size:%d and reset is_valid:%d \n", ctx->sensor, old, 0, 0);
    }
    return 0;
}
