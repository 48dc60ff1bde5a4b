// Measurement areas in the three coordinate domains of the library: TG (pixels of the sensor's
// output image), AAO (blocks of the statistics grid) and ICS (normalised, -1000 at the left or top
// edge to 1000 at the right or bottom edge). Checks and transforms between them.
#pragma once

#include <stdint.h>

// Both ends inclusive; a well-formed area has start below end on each axis.
struct ae_area_rect {
    int32_t x_start;
    int32_t x_end;
    int32_t y_start;
    int32_t y_end;
};

struct ae_size_pair {
    uint32_t width;
    uint32_t height;
};

// 1 when 0 <= start < end < grid size on both axes (signed); else logs (whatever the log mask) and
// returns 0.
int32_t check_aao_win(int32_t x_start, int32_t x_end, int32_t y_start, int32_t y_end, int32_t width, int32_t height);

// 1 when -1000 <= start < end <= 1000 on both axes; else logs (whatever the log mask) and returns 0.
int32_t check_ics_win(int32_t x_start, int32_t x_end, int32_t y_start, int32_t y_end);

// The transforms write out as x start, x end, y start, y end; on each axis a start above its end
// becomes end - 1. Products are 32-bit, divisions unsigned. A TG size with a zero side is logged
// (whatever the log mask) and leaves out unchanged.
// Each coordinate c becomes min(c * grid / tg, grid - 1).
void area_domain_tg_to_aao(ae_area_rect* out, const ae_area_rect* in, const ae_size_pair* grid, const ae_size_pair* tg);
// Each coordinate c becomes c * 2000 / tg - 1000, clamped to -1000..1000.
void area_domain_tg_to_ics(ae_area_rect* out, const ae_area_rect* in, const ae_size_pair* tg);
// No size check. Each coordinate c becomes min((c + 1001) * grid / 2000, grid - 1).
void area_domain_ics_to_aao(ae_area_rect* out, const ae_area_rect* in, const ae_size_pair* grid);
