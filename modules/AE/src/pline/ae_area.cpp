/*
 * Converts measurement rectangles between the TG, AAO and ICS domains and checks AAO and ICS
 * windows. Each public transform hands map_area a per-coordinate function, which is applied to
 * both ends of both axes. The two transforms from TG first reject a zero-sided size, because their
 * functions divide by it. The checks are separate: no transform calls them, so a caller that needs
 * a valid window has to ask.
 */
#include "ae_area.h"

#include "ae_fixed_point.h"
#include "ae_log.h"

namespace {

// Written once for the three transforms: the x and y coordinates map alike, each with its own
// side of the sizes.
typedef int32_t (*coord_map)(int32_t c, uint32_t grid_side, uint32_t tg_side);

void map_area(ae_area_rect* out, const ae_area_rect* in, const ae_size_pair* grid, const ae_size_pair* tg, coord_map map) {
    const uint32_t gw = grid != nullptr ? grid->width : 0;
    const uint32_t gh = grid != nullptr ? grid->height : 0;
    const uint32_t tw = tg != nullptr ? tg->width : 0;
    const uint32_t th = tg != nullptr ? tg->height : 0;
    // Built in a local and copied at the end, so out may be the same rectangle as in.
    ae_area_rect r;
    r.x_start = map(in->x_start, gw, tw);
    r.x_end = map(in->x_end, gw, tw);
    r.y_start = map(in->y_start, gh, th);
    r.y_end = map(in->y_end, gh, th);
    // Only a start above its end is moved; equal ends stay equal. On a 128-block grid over 4000
    // pixels, 100 and 110 both map to block 3, and check_aao_win refuses such an area.
    if (r.x_start > r.x_end) r.x_start = ae_sub32(r.x_end, 1);
    if (r.y_start > r.y_end) r.y_start = ae_sub32(r.y_end, 1);
    *out = r;
}

int32_t cap_to_grid(uint32_t v, uint32_t grid_side) { return ae_wrap32(v < grid_side - 1 ? v : grid_side - 1); }

int32_t tg_to_aao(int32_t c, uint32_t grid_side, uint32_t tg_side) {
    // With 128 blocks over 4000 pixels, 2000 gives block 64, while 4000 gives 128 and is capped to
    // 127, the last block.
    return cap_to_grid(static_cast<uint32_t>(c) * grid_side / tg_side, grid_side);
}

int32_t tg_to_ics(int32_t c, uint32_t, uint32_t tg_side) {
    // The width spans 2000 steps, shifted so that the centre is 0: pixel 1000 of 4000 gives 500 -
    // 1000 = -500.
    const int32_t v = ae_sub32(ae_wrap32(static_cast<uint32_t>(c) * 2000u / tg_side), 1000);
    return v < -1000 ? -1000 : (v > 1000 ? 1000 : v);
}

int32_t ics_to_aao(int32_t c, uint32_t grid_side, uint32_t) {
    // On 128 blocks, -1000 gives 128 / 2000 = block 0, and 1000 gives 2001 x 128 / 2000 = 128,
    // capped to 127.
    return cap_to_grid(static_cast<uint32_t>(ae_add32(c, 1001)) * grid_side / 2000u, grid_side);
}

bool tg_size_valid(const ae_size_pair* tg) {
    if (tg->width != 0 && tg->height != 0) return true;
    AE_LOG("[area_domain_tg_to_aao] tg_size error: x/y:%d/%d\n", tg->width, tg->height);
    return false;
}

}  // namespace

int32_t check_aao_win(int32_t x_start, int32_t x_end, int32_t y_start, int32_t y_end, int32_t width, int32_t height) {
    // Ends are inclusive block numbers, so the largest end allowed is the size minus 1, unlike the
    // ICS check, where an end may equal 1000.
    if (x_start >= 0 && x_end < width && y_start >= 0 && y_end < height && x_start < x_end && y_start < y_end) return 1;
    AE_LOG("error: check aao win failed, x:(%d, %d), y:(%d, %d)\n", x_start, x_end, y_start, y_end);
    return 0;
}

int32_t check_ics_win(int32_t x_start, int32_t x_end, int32_t y_start, int32_t y_end) {
    if (x_start >= -1000 && x_end <= 1000 && y_start >= -1000 && y_end <= 1000 && x_start < x_end && y_start < y_end) {
        return 1;
    }
    AE_LOG("error: check ics win failed, x:(%d, %d), y:(%d, %d)\n", x_start, x_end, y_start, y_end);
    return 0;
}

void area_domain_tg_to_aao(ae_area_rect* out, const ae_area_rect* in, const ae_size_pair* grid, const ae_size_pair* tg) {
    if (!tg_size_valid(tg)) return;
    map_area(out, in, grid, tg, tg_to_aao);
}

void area_domain_tg_to_ics(ae_area_rect* out, const ae_area_rect* in, const ae_size_pair* tg) {
    if (!tg_size_valid(tg)) return;
    map_area(out, in, nullptr, tg, tg_to_ics);
}

void area_domain_ics_to_aao(ae_area_rect* out, const ae_area_rect* in, const ae_size_pair* grid) {
    map_area(out, in, grid, nullptr, ics_to_aao);
}
