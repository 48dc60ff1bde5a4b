// Face common: the face-detection information and the AIFA buffer's ownership.
#include <cstdlib>
#include <cstring>

#include "core/toolbox/awb_toolbox.h"
#include "submodules/face/face_internal.h"

int32_t fcmn_set_fd_info(face_ast_data* ctx, const face_fd_info* fd) {
    if (ctx == nullptr || fd == nullptr) return -1;
    const int32_t limit = ctx->face_limit >= 1 && ctx->face_limit <= FACE_MAX ? ctx->face_limit : FACE_MAX;
    ctx->fd = *fd;
    // A negative count from the host is no face at all.
    ctx->fd.count = awb_clamp(fd->count, 0, limit);
    FACE_LOG(ctx, "[%d][%s] FaceLimit(%d), FaceNum(%d -> %d)\n", ctx->sensor, "fcmn_set_fd_info", limit, fd->count,
             ctx->fd.count);
    return 0;
}

void face_free_aifa_buffer(face_ast_data* ctx) {
    std::free(ctx->aifa_buf);
    ctx->aifa_buf = nullptr;
    ctx->aifa_buf_bytes = 0;
    ctx->aifa_valid = 0;
}
