// Interim panel damping until it is built: no damping ever applies, so the frame keeps the
// tuning's default smoothing speed.
#include "submodules/awb_assist_pending.h"
#include "submodules/awb_assist_services.h"

namespace {
constexpr int32_t kBadArgument = 5;
constexpr int32_t kBadStep = 6;
}

// The size limit and the code 5 for a bad argument are this module's own and go down to the shared
// constructor, so both must follow the record if the configuration changes.
int32_t pdamp_constr(awb_pdamp_ctx* ctx, const awb_pdamp_config* config, int32_t size) {
    return awb_pending_constr(ctx, config, size, static_cast<int32_t>(sizeof(awb_pdamp_config)), kBadArgument);
}

int32_t pdamp_init(int32_t sensor, awb_pdamp_ctx* ctx) { return awb_pending_init(sensor, ctx); }

int32_t pdamp_uninit(int32_t, awb_pdamp_ctx*) { return 0; }

int32_t pdamp_set_param(awb_pdamp_ctx* ctx, const awb_pdamp_param* param, int32_t size) {
    // A null pointer or a size other than 136 bytes leaves the earlier parameters in place, and
    // the call still returns 0, so the result does not tell a caller whether the record was taken.
    if (ctx != nullptr && param != nullptr && size == static_cast<int32_t>(sizeof(awb_pdamp_param))) ctx->param = *param;
    return 0;
}

int32_t pdamp_set_input(awb_pdamp_ctx* ctx, const awb_pdamp_input* input, int32_t size) {
    if (ctx != nullptr && input != nullptr && size == static_cast<int32_t>(sizeof(awb_pdamp_input))) ctx->input = *input;
    return 0;
}

int32_t pdamp_notify(awb_pdamp_ctx*, int32_t) { return 0; }

int32_t pdamp_ctrl(awb_pdamp_ctx* ctx, int32_t type, const void* in, int32_t in_size, void* out, int32_t out_size) {
    if (ctx == nullptr) return 4;
    if (type != PDAMP_CTRL_STEP) return 0;
    // Both sizes must match exactly, 60 bytes in and 28 out; a larger buffer is rejected as well.
    if (in == nullptr || out == nullptr || in_size != static_cast<int32_t>(sizeof(awb_pdamp_step_in)) ||
        out_size != static_cast<int32_t>(sizeof(awb_pdamp_step_out))) {
        return kBadStep;
    }
    // The output record is not written here, so its gain and speed still hold what the caller put
    // there. The caller has to go by this return value.
    return PDAMP_NOT_APPLIED;
}
