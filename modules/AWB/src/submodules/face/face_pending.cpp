// Interim face sub-module until it is built: no face is ever seen, so the face assist leaves every
// light's P3 at 100 with a face probability of 0, and face preference never runs.
#include <cstring>

#include "submodules/awb_assist_pending.h"
#include "submodules/awb_assist_services.h"

namespace {
// Returned for a bad pointer or size; face_ctrl reports a null context as 3 instead.
constexpr int32_t kBadArgument = 4;
}

// A size below the full record is accepted, yet the helper still copies the whole record, so
// config must be complete.
int32_t face_constr(face_ast_data* ctx, const face_ast_config* config, int32_t size) {
    return awb_pending_constr(ctx, config, size, static_cast<int32_t>(sizeof(face_ast_config)), kBadArgument);
}

// Records the sensor and nothing else, so the enables keep their earlier values; a null context
// still returns 0.
int32_t face_init(int32_t sensor, face_ast_data* ctx) { return awb_pending_init(sensor, ctx); }

int32_t face_uninit(int32_t, face_ast_data*) { return 0; }

int32_t face_set_param(face_ast_data*, const void*, int32_t) { return 0; }

int32_t face_set_input(face_ast_data*, const void*, int32_t) { return 0; }

int32_t face_set_enable(face_ast_data* ctx, const int32_t* enables, int32_t size) {
    // The size must be exactly 12 bytes; on any other the stored enables stay unchanged.
    if (ctx == nullptr || enables == nullptr || size != 3 * static_cast<int32_t>(sizeof(int32_t))) return kBadArgument;
    ctx->pref_enable = enables[0];
    ctx->avoid_area_enable = enables[1];
    ctx->assist_enable = enables[2];
    return 0;
}

int32_t face_notify(face_ast_data*, int32_t) { return 0; }

int32_t face_ctrl(face_ast_data* ctx, int32_t type, const void*, int32_t, void* out, int32_t out_size) {
    if (ctx == nullptr) return 3;
    switch (type) {
        case FACE_CTRL_ASSIST_P3: {
            if (out == nullptr || out_size != 8) return kBadArgument;
            // Pface comes first, then P3, filling the 8 bytes that out_size must match exactly.
            const int32_t pface_p3[2] = {0, 100};
            std::memcpy(out, pface_p3, sizeof(pface_p3));
            return 0;
        }
        // These three queries share one answer, a 4-byte zero.
        case FACE_CTRL_QUERY_8:
        case FACE_CTRL_PREF_READY:
        case FACE_CTRL_AIFA_STATE: {
            if (out == nullptr || out_size != 4) return kBadArgument;
            const int32_t zero = 0;
            std::memcpy(out, &zero, sizeof(zero));
            return 0;
        }
        // Other types succeed without touching out, so a return of 0 does not prove that an answer
        // was written.
        default:
            return 0;
    }
}
