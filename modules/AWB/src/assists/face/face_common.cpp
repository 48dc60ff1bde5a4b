// Face common: the face-detection information and the AIFA buffer's ownership.
#include <cstdlib>
#include <cstring>

#include "assists/face/face_internal.h"
#include "toolbox/awb_toolbox.h"

// Copies the host's face list into the context with a bounded count, and turns its skin map and
// block statistics into a per-block table, aifa_buf, that the context owns. fcmn_set_aifa_info
// drives the work: it checks the input, makes or reuses the table, gathers the rectangles, fills
// the table under them, shrinks them to the skin found and hands the face list to
// fcmn_set_fd_info. The fill must precede the shrink, which reads the labels just written.
// aifa_valid is raised only after at least one rectangle was filled; aifa_status records how the
// run ended.
int32_t fcmn_set_fd_info(face_ast_data* ctx, const face_fd_info* fd) {
    if (ctx == nullptr || fd == nullptr) return -1;
    // A face_limit outside 1..FACE_MAX counts as unset and gives FACE_MAX, so a limit of 0 does
    // not turn faces off.
    const int32_t limit = ctx->face_limit >= 1 && ctx->face_limit <= FACE_MAX ? ctx->face_limit : FACE_MAX;
    // The whole list is copied, entries past the bounded count included, so readers must go by
    // ctx->fd.count.
    ctx->fd = *fd;
    // A negative count from the host is no face at all.
    ctx->fd.count = awb_clamp(fd->count, 0, limit);
    FACE_LOG(ctx, "[%d][%s] FaceLimit(%d), FaceNum(%d -> %d)\n", ctx->sensor, "fcmn_set_fd_info", limit, fd->count,
             ctx->fd.count);
    return 0;
}

// Pointer, size and valid flag are reset together, so the next fcmn_set_aifa_info sees no buffer
// and allocates one. A second call is harmless because free accepts null. aifa_status stays as it
// was.
void face_free_aifa_buffer(face_ast_data* ctx) {
    std::free(ctx->aifa_buf);
    ctx->aifa_buf = nullptr;
    ctx->aifa_buf_bytes = 0;
    ctx->aifa_valid = 0;
}

namespace {

constexpr int32_t kAifaStatBytes = 1212424;
// Byte offsets of the three planes in the statistic block. Each plane is 16,384 four-byte values,
// 65,536 bytes, hence 8, 8 + 65,536 = 65,544 and 65,544 + 65,536 = 131,080.
constexpr size_t kStatPlane[3] = {8, 65544, 131080};
constexpr int32_t kAifaSkin = 1;

// Reads by memcpy because the byte pointer need not be aligned for a 32-bit load. Plane 1, block
// 10 is read at 65,544 + 40 = 65,584. Nothing is range-checked here: the grid limit in
// fcmn_set_aifa_info keeps the block inside its plane.
uint32_t stat_at(const uint8_t* stat, int32_t plane, int32_t block) {
    uint32_t v = 0;
    std::memcpy(&v, stat + kStatPlane[plane] + 4u * static_cast<size_t>(block), sizeof v);
    return v;
}

// Fills the buffer from the skin map and the statistic planes over every valid rectangle.
int32_t fill_aifa_map(face_ast_data* ctx, const face_aifa_info& in, bool v2, int32_t count) {
    const int32_t w = ctx->blocks_x, h = ctx->blocks_y;
    FACE_LOG(ctx,
             "[%d][%s] FAMagNum:%d AIFACount:%d, FDCount:%d, StatWH(%d, %d), MapBuffAddr=0x%x, LabelAddr=0x%x, "
             "ConfAddr=0x%x, StatAddr=0x%x StatBufSize=%d\n",
             ctx->sensor, v2 ? "fcmn_set_aifa_map_v2" : "fcmn_set_aifa_map_v1", in.magic, ctx->aifa_count,
             ctx->aifa_fd.count, w, h, static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx->aifa_buf)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(in.skin_map + w * h)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(in.skin_map)),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(in.stat)), in.stat_bytes);
    // Clears the whole allocation, which may exceed the present grid, so that no label of an
    // earlier frame survives outside the new rectangles.
    std::memset(ctx->aifa_buf, 0, static_cast<size_t>(ctx->aifa_buf_bytes));
    int32_t valid = 0;
    for (int32_t i = 0; i < count; ++i) {
        const face_aifa_record& r = ctx->aifa_rec[i];
        if (r.valid == 0) continue;
        // Both corners are inclusive, so with w = 64 an x1 of 63 passes and 64 does not. A
        // rectangle one block wide or high is also skipped. A skipped record stays in aifa_rec but
        // is not counted.
        if (r.x0 < 0 || r.x1 >= w || r.x0 >= r.x1 || r.y0 < 0 || r.y1 >= h || r.y0 >= r.y1) {
            FACE_LOG2(ctx, "[%d][%s]L(%d) AIFA info incorrect Idx(%d), X(%d, %d), Y(%d, %d)!\n", ctx->sensor,
                      v2 ? "fcmn_set_aifa_map_v2" : "fcmn_set_aifa_map_v1", v2 ? 990 : 916, i, r.x0, r.x1, r.y0,
                      r.y1);
            continue;
        }
        for (int32_t y = r.y0; y <= r.y1; ++y) {
            for (int32_t x = r.x0; x <= r.x1; ++x) {
                // Row-major block index, shared by the table, the skin map and the planes: with w
                // = 64, block (5, 2) is 2 * 64 + 5 = 133.
                const int32_t k = y * w + x;
                face_aifa_entry& e = ctx->aifa_buf[k];
                // The skin map is two byte planes of w * h each, confidence first and label
                // second, which is why its size must be twice the block count.
                e.confidence = in.skin_map[k];
                const uint8_t label = in.skin_map[w * h + k];
                // A label byte beyond the version-2 map is no skin.
                e.label = v2 ? (label < 8 ? ctx->aifa_label_map[label] : 0) : label;
                e.r = static_cast<int32_t>(stat_at(in.stat, 0, k));
                e.g = static_cast<int32_t>(stat_at(in.stat, 1, k));
                e.b = static_cast<int32_t>(stat_at(in.stat, 2, k));
            }
        }
        // Counts rectangles filled, whether or not they hold skin.
        ++valid;
    }
    return valid;
}

// An FD coordinate onto blocks 0..n - 1; the host's value is bounded to the face domain first.
int32_t fd_to_block(int32_t v, int32_t n) {
    // Maps -1000..1000 linearly onto the grid: with n = 65, -1000 gives 0, 0 gives 1000 * 64 /
    // 2000 = 32 and 1000 gives 64. Bounding v first also keeps the product within 32 bits.
    return awb_clamp(awb_div_round((awb_clamp(v, -1000, 1000) + 1000) * (n - 1), 2000), 0, n - 1);
}

// Tests the label as stored, after any version-2 mapping. The caller must keep x and y inside the
// grid.
bool skin_at(const face_ast_data* ctx, int32_t x, int32_t y) {
    return ctx->aifa_buf[y * ctx->blocks_x + x].label == kAifaSkin;
}

}  // namespace

// Shrinks each rectangle to the smallest one holding all its skin blocks, by scanning inwards from
// each side. With skin at (3, 2) and (5, 4) only, x 2..6 and y 1..5 become x 3..5 and y 2..4. A
// rectangle without skin keeps its size.
void fcmn_get_aifa_bound_box(face_ast_data* ctx, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        face_aifa_record& r = ctx->aifa_rec[i];
        // Records that the fill skipped still arrive here, and skin_at does no range check, so the
        // bounds are tested again.
        if (r.y1 < r.y0 || r.x1 < r.x0 || r.x0 < 0 || r.y0 < 0 || r.x1 >= ctx->blocks_x || r.y1 >= ctx->blocks_y) continue;
        int32_t top = -1, bottom = -1, left = -1, right = -1;
        for (int32_t y = r.y0; y <= r.y1 && top < 0; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                if (skin_at(ctx, x, y)) { top = y; break; }
        if (top < 0) {
            FACE_LOG(ctx, "[%d][%s] origRect(%d, %d, %d, %d) found B-BOX fail.\n", ctx->sensor,
                     "fcmn_get_aifa_bound_box", r.x0, r.x1, r.y0, r.y1);
            continue;
        }
        // A skin block is known to exist once top is set, so the remaining three scans must
        // succeed and need no failure test. They all use the original corners, which are replaced
        // only afterwards.
        for (int32_t y = r.y1; y >= r.y0 && bottom < 0; --y)
            for (int32_t x = r.x0; x <= r.x1; ++x)
                if (skin_at(ctx, x, y)) { bottom = y; break; }
        for (int32_t x = r.x0; x <= r.x1 && left < 0; ++x)
            for (int32_t y = r.y0; y <= r.y1; ++y)
                if (skin_at(ctx, x, y)) { left = x; break; }
        for (int32_t x = r.x1; x >= r.x0 && right < 0; --x)
            for (int32_t y = r.y0; y <= r.y1; ++y)
                if (skin_at(ctx, x, y)) { right = x; break; }
        FACE_LOG(ctx, "[%d][%s] BBox origRect(%d, %d, %d, %d), newRect(%d, %d, %d, %d)\n", ctx->sensor,
                 "fcmn_get_aifa_bound_box", r.x0, r.x1, r.y0, r.y1, left, right, top, bottom);
        r.x0 = left;
        r.x1 = right;
        r.y0 = top;
        r.y1 = bottom;
    }
}

int32_t fcmn_set_aifa_info(face_ast_data* ctx, const face_aifa_info& in) {
    static const char* const kFn = "fcmn_set_aifa_info";
    // Cleared before the first check, so every early return leaves the AIFA data marked unusable.
    ctx->aifa_valid = 0;
    if (ctx->aifa_enable == 0 || ctx->param.cmn.aifa_switch == 0) {
        ctx->aifa_status = 1;
        return 6;
    }
    if (in.skin_map == nullptr || in.stat == nullptr) {
        ctx->aifa_status = 2;
        return 3;
    }
    const int32_t w = ctx->blocks_x, h = ctx->blocks_y;
    // The statistic planes hold 16,384 blocks; a larger or empty grid cannot be read.
    const int64_t blocks = static_cast<int64_t>(w) * h;
    // The skin map must match the grid exactly: 64 x 48 is 3,072 blocks and needs 6,144 bytes. The
    // 64-bit product keeps a huge grid from overflowing before it is refused.
    if (w <= 0 || h <= 0 || blocks > FACE_MAX_GRID_BLOCKS || in.skin_map_bytes != 2 * blocks) {
        ctx->aifa_status = 4;
        return 5;
    }
    if (in.stat_bytes != kAifaStatBytes) {
        ctx->aifa_status = 3;
        return 7;
    }
    const int32_t need = static_cast<int32_t>(blocks) * static_cast<int32_t>(sizeof(face_aifa_entry));
    // The grid may have grown since the buffer was made: a smaller buffer is made anew.
    if (ctx->aifa_buf != nullptr && ctx->aifa_buf_bytes < need) face_free_aifa_buffer(ctx);
    // The buffer is kept from frame to frame and reused while it is large enough.
    if (ctx->aifa_buf == nullptr) {
        ctx->aifa_buf = static_cast<face_aifa_entry*>(std::malloc(static_cast<size_t>(need)));
        FACE_LOG(ctx, "[%d][%s] FAMagNum:%d malloc AIFA buffer = 0x%X, size=%d \n", ctx->sensor, kFn, in.magic,
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx->aifa_buf)), need);
        if (ctx->aifa_buf == nullptr) {
            ctx->aifa_status = 7;
            ctx->aifa_buf_bytes = 0;
            FACE_LOG2(ctx, "[%d][%s] AIFA malloc fail \n", ctx->sensor, kFn);
            return 3;
        }
        ctx->aifa_buf_bytes = need;
    } else {
        FACE_LOG(ctx, "[%d][%s] FAMagNum:%d Existed AIFA buffer = 0x%X, size=%d MapWH:%d/%d \n", ctx->sensor, kFn,
                 in.magic, static_cast<unsigned>(reinterpret_cast<uintptr_t>(ctx->aifa_buf)), ctx->aifa_buf_bytes, w,
                 h);
    }
    // A non-zero orientation is only logged; the data is still used as it comes.
    if (in.orientation != 0) {
        FACE_LOG2(ctx, "[%d][%s]L(%d) AIFA orientation(%d) incorrect!\n", ctx->sensor, kFn, 1173, in.orientation);
    }
    ctx->aifa_magic = in.magic;
    ctx->aifa_stat_magic = in.stat_magic;
    ctx->aifa_orientation = in.orientation;
    ctx->aifa_kept24 = in.kept24;
    ctx->aifa_map_version = in.map_version;
    ctx->aifa_fd = in.fd;
    std::memset(ctx->aifa_rec, 0, sizeof(ctx->aifa_rec));

    int32_t aifa_count = in.aifa_count;
    if (aifa_count > FACE_AIFA_RECORDS_IN || aifa_count < 0) {
        FACE_LOG2(ctx, "[%d][%s] AIFA count(%d) beyond capacity(%d)\n", ctx->sensor, kFn, aifa_count,
                  FACE_AIFA_RECORDS_IN);
        aifa_count = aifa_count < 0 ? 0 : FACE_AIFA_RECORDS_IN;
    }
    int32_t valid = 0;
    if (in.map_version == 0 || in.map_version == 2) {
        ctx->aifa_count = aifa_count;
        ctx->aifa_record_count = aifa_count;
        // No faces is a success with status 6: aifa_valid stays 0, and the table is not cleared on
        // this path.
        if (aifa_count == 0) {
            ctx->aifa_status = 6;
            return 0;
        }
        std::memcpy(ctx->aifa_rec, in.record, sizeof(in.record));
        valid = fill_aifa_map(ctx, in, false, aifa_count);
    } else if (in.map_version == 4) {
        int32_t fd_count = in.fd.count;
        if (fd_count > FACE_MAX || fd_count < 0) {
            FACE_LOG2(ctx, "[%d][%s] FD count(%d) beyond capacity(%d)\n", ctx->sensor, kFn, fd_count, FACE_MAX);
            fd_count = fd_count < 0 ? 0 : FACE_MAX;
            // The bounded count is written back because aifa_fd is later handed to
            // fcmn_set_fd_info.
            ctx->aifa_fd.count = fd_count;
        }
        ctx->aifa_count = aifa_count;
        ctx->aifa_record_count = fd_count;
        if (fd_count == 0) {
            ctx->aifa_status = 6;
            return 0;
        }
        std::memcpy(ctx->aifa_rec, in.record, sizeof(in.record));
        // Faces without a host record get one from their FD box. With aifa_count 2 and fd_count 5,
        // records 2, 3 and 4 are built here; with aifa_count at or above fd_count none are.
        for (int32_t i = aifa_count; i < fd_count; ++i) {
            const int32_t* b = in.fd.face[i].box;
            face_aifa_record& r = ctx->aifa_rec[i];
            r = face_aifa_record{};
            r.valid = 1;
            r.index = static_cast<int16_t>(i);
            r.x0 = fd_to_block(b[0], w);
            r.y0 = fd_to_block(b[1], h);
            r.x1 = fd_to_block(b[2], w);
            r.y1 = fd_to_block(b[3], h);
        }
        valid = fill_aifa_map(ctx, in, true, fd_count);
    } else {
        // An unknown version also returns 0, so callers must look at aifa_valid rather than the
        // result.
        ctx->aifa_status = 4;
        FACE_LOG(ctx, "[%d][%s]L(%d) AIFA map version(%d) incorrect!\n", ctx->sensor, kFn, 1217, in.map_version);
        return 0;
    }
    ctx->aifa_status = 0;
    fcmn_get_aifa_bound_box(ctx, ctx->aifa_record_count);
    // The face list is replaced only when a rectangle was filled; otherwise ctx->fd keeps its
    // earlier content. What is passed on is the host's list, not the shrunk rectangles.
    if (valid > 0) {
        fcmn_set_fd_info(ctx, &ctx->aifa_fd);
        ctx->aifa_valid = 1;
    } else {
        ctx->aifa_status = 7;
    }
    FACE_LOG(ctx,
             "[%d][%s] FAMagNum:%d AIFACount:%d ValidFaceCount:%d, Orient:%d StatMagNum:%d FdInfoCount:%d, FABuf:%p, "
             "FABufSize:%d\n",
             ctx->sensor, kFn, in.magic, ctx->aifa_count, valid, in.orientation, in.stat_magic, ctx->aifa_fd.count,
             static_cast<void*>(ctx->aifa_buf), ctx->aifa_buf_bytes);
    return 0;
}
