// Touch metering of a v6_s frame: the host's touch windows on the block grid, and the touch
// luminance of the stored windows over the long-exposure luminance plane of the raw statistics.
#include <string.h>

#include "ae_frame_items.h"
#include "ae_param_Records.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_targets_v6_s.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kHdr4CellMvhdr = 6;  // the HDR target mode with its own metering

}  // namespace

void set_touch_area_v6_s(ae_algo_data* instance, const ae_touch_info_v6_s* touch) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    if (!s->res.nvram) return;
    static_assert(sizeof(ae_touch_info::win) == sizeof(ae_touch_info_v6_s::win), "touch windows differ");
    ae_touch_info rec = {};
    memcpy(rec.win, touch->win, sizeof rec.win);
    rec.count = touch->count;
    const ae_v6_s_grid g = s->res.stat_raw ? v6_s_raw_grid(s->res.stat_raw)
                                           : ae_v6_s_grid{AE_V6_S_RAW_MAX_COLS, AE_V6_S_RAW_MAX_ROWS};
    const ae_touch_area_io io = {&a.touch, "set_touch_area_v6_s", nullptr, g.cols, g.rows, &a.meter.in.touch_stable_y,
                                 nullptr};
    touch_area_set(*s->res.nvram, io, &rec);
    a.meter.in.touch_active = a.touch.touch;
}

int32_t cal_touch_y_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    const uint8_t* raw = s->res.stat_raw;
    // The plane keeps its fixed row stride whatever the grid; the grid (held to the plane) bounds
    // the windows.
    const ae_v6_s_grid g = raw ? v6_s_raw_grid(raw) : ae_v6_s_grid{0, 0};
    const ae_block_plane y = {raw ? raw + AE_V6_S_RAW_PLANE_Y : nullptr, 2u * AE_V6_S_RAW_PLANE_VALUES, 2u,
                              static_cast<int32_t>(AE_V6_S_RAW_MAX_COLS), static_cast<int32_t>(g.cols),
                              static_cast<int32_t>(g.rows)};
    touch_y_measure(&a.touch, "cal_touch_y_v6_s", y);
    a.meter.in.touch_y = a.touch.toh_y;
    return 1;
}

int32_t check_touch_reset_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    if (!s->res.nvram) return 0;
    const int32_t held = touch_reset(*s->res.nvram, &a.touch, "check_touch_reset_v6_s", a.meter.in.touch_stable_y,
                                     a.evc.ev_comp, a.meter.in.face_num);
    a.meter.in.touch_y = a.touch.toh_y;
    a.meter.in.touch_active = a.touch.touch;
    return held;
}

int32_t check_touch_target_v6_s(ae_algo_data* instance, int32_t normal, int32_t* touch_cwr) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_algo& a = s->algo;
    const config::ae_group_Param* tune = s->res.nvram;
    if (!tune || !s->res.stat_calc) {
        *touch_cwr = normal;
        return 1;
    }
    // In 4-cell mVHDR the touch threshold and the touch CWR follow the HDR metering (its BV is
    // kept x10), as the exposure does.
    const bool hdr6 = a.flow.target_mode == kHdr4CellMvhdr;
    const int32_t bv = hdr6 ? ae_sat_i32(int64_t{a.hdr.run.hdr_bv} * 100) : a.meter.real_bv;
    const uint32_t cwv = hdr6 ? static_cast<uint32_t>(a.hdr.run.cwv) : v6_s_load_u32(s->res.stat_calc, AE_V6_S_CALC_CWV);
    return touch_target(*tune, a.touch, &a.target.info.prob, "check_touch_target_v6_s", tune->meter.base_target, bv,
                        cwv, normal, touch_cwr);
}
