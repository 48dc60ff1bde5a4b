// The face sub-module's lifecycle, per-frame input and enables.
#include <cstring>

#include "submodules/awb_assist_services.h"
#include "submodules/face/face_internal.h"

// Carries the face context from construction to teardown and takes in its tuning, per-frame input
// and enables. Construction copies the configuration, init resets the detection, window and AIFA
// state, and uninit releases the AIFA buffer. The setters copy the caller's data, so its memory
// need not outlive the call, and they reject null or oversized arguments before changing the
// context.
int32_t face_constr(face_ast_data* ctx, const face_ast_config* config, int32_t size) {
    if (ctx == nullptr || config == nullptr || size > static_cast<int32_t>(sizeof(face_ast_config))) {
        return FACE_E_ARGUMENT;
    }
    // Copies the whole record whatever size says, so config must point to a complete one.
    ctx->config = *config;
    return 0;
}

int32_t face_init(int32_t sensor, face_ast_data* ctx) {
    if (ctx == nullptr) return FACE_E_NULL;
    ctx->sensor = sensor;
    ctx->face_limit = FACE_MAX;
    ctx->penalty_mode = 0;
    ctx->penalty_factor = 32;
    ctx->fd = face_fd_info{};
    std::memset(ctx->fd_extra, 0, sizeof(ctx->fd_extra));
    std::memset(ctx->win, 0, sizeof(ctx->win));
    std::memset(ctx->stat_win, 0, sizeof(ctx->stat_win));
    std::memset(ctx->face_size, 0, sizeof(ctx->face_size));
    ctx->total_size = 0;
    ctx->face_count = 0;
    if (ctx->aifa_buf != nullptr) {
        FACE_LOG(ctx, "[%d][%s] Free AIFA buffer = 0x%X\n", sensor, "face_init",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx->aifa_buf)));
    }
    // Init may run again on a live context without leaking the buffer. Before the first init
    // aifa_buf must already be null or a heap pointer, since it is freed here.
    face_free_aifa_buffer(ctx);
    ctx->aifa_enable = 0;
    ctx->aifa_status = 0;
    // Indexed by skin-map byte value: byte 7 gives label 1, which is skin, while byte 1 gives
    // label 3.
    const int32_t label_map[8] = {0, 3, 4, 3, 3, 0, 0, 1};
    std::memcpy(ctx->aifa_label_map, label_map, sizeof(label_map));
    return 0;
}

int32_t face_uninit(int32_t sensor, face_ast_data* ctx) {
    // A context held for another sensor is left alone, and since sensor becomes -1 below,
    // repeating the call does nothing.
    if (ctx == nullptr || ctx->sensor != sensor) return 0;
    if (ctx->aifa_buf != nullptr) FACE_LOG(ctx, "[%d][%s] Free AIFA buffer\n", -1, "face_uninit");
    face_free_aifa_buffer(ctx);
    ctx->aifa_enable = 0;
    ctx->aifa_status = 0;
    ctx->sensor = -1;
    return 0;
}

int32_t face_set_param(face_ast_data* ctx, const void* param, int32_t size) {
    if (ctx == nullptr || param == nullptr || size < 0 || size > FACE_PARAM_BYTES) return FACE_E_ARGUMENT;
    // A short record replaces only its first bytes; the rest keeps the earlier tuning.
    std::memcpy(&ctx->param, param, static_cast<size_t>(size));
    ctx->cfg_aifa_switch = 1;
    return 0;
}

int32_t face_set_input(face_ast_data* ctx, const void* input, int32_t size) {
    if (ctx == nullptr || input == nullptr || size < 0 || size > static_cast<int32_t>(sizeof(face_input))) {
        return FACE_E_ARGUMENT;
    }
    // Cleared first so that words beyond a short input read as 0, not as last frame's values.
    ctx->input = face_input{};
    std::memcpy(&ctx->input, input, static_cast<size_t>(size));
    // Only a strobe word of exactly 1 clears first_light; a 4-byte input leaves that word 0 and so
    // gives 1.
    ctx->first_light = ctx->input.word[1] == 1 ? 0 : 1;
    return 0;
}

int32_t face_set_enable(face_ast_data* ctx, const int32_t* enables, int32_t size) {
    if (ctx == nullptr || enables == nullptr || size > 3 * static_cast<int32_t>(sizeof(int32_t))) return FACE_E_ARGUMENT;
    // Enables missing from a short array count as off: size 4 holding 1 gives 1, 0, 0, and size 0
    // turns all three off.
    int32_t flags[3] = {};
    if (size > 0) std::memcpy(flags, enables, static_cast<size_t>(size));
    ctx->pref_enable = flags[0];
    ctx->avoid_area_enable = flags[1];
    ctx->assist_enable = flags[2];
    return 0;
}

int32_t face_notify(face_ast_data* ctx, int32_t event) {
    if (ctx == nullptr) return FACE_E_NULL;
    if (event == 0) FACE_LOG2(ctx, "[%d][Face] Unknown event(%d) \n", ctx->sensor, event);
    return 0;
}
