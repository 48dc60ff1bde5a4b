// What the multi-camera sync reads and writes of v7 instances (v7_0 and v7_s run on one state):
// the view of an instance, the stability a slave takes from its master, the record the sync
// leaves in a master, and the v7_0 statistics the cameras' overlapping view is measured with.
#include <string.h>

#include "ae_algo_data.h"
#include "ae_instance_v7_0.h"
#include "ae_stat_v7_0.h"
#include "ae_sync_v7_0.h"

aesync_cam_view aesync_view_of(ae_algo_data* ae) {
    aesync_cam_view view = {};
    aesync_cam_view* v = &view;
    ae_v7_0_state* s = v7_0_state(ae);
    v->req_num = ae->req_num;
    v->frame_key = ae->frame_key;
    v->group = ae->group_param;
    v->grouppline = ae->grouppline_param;
    const ae_stat_calc_result& st = s->metering.stat;
    v->stat = {st.cwv_y, st.cwv_l, st.avg_y, st.avg_l};
    v->stat_exp = &s->flow.body.stat_exp;
    v->anchors = &s->flow.body.anchors;
    v->pline = &s->flow.body.pline;
    v->flicker_hz = s->flow.inputs.flicker_hz;
    v->iris = s->flow.inputs.iris;
    v->fps = s->flow.inputs.fps;
    v->gain_mode = s->ctrl.gain_mode;
    v->cwr = s->nb.target.cwr;
    v->calc = s->common.vsync.calc;
    v->lock = s->common.vsync.lock;
    v->sub_skip = s->common.sub_skip;
    v->record = &s->sync;
    return view;
}

void aesync_follow_master_v7_0(ae_algo_data* slave, const ae_algo_data* master) {
    ae_v7_0_state* cs = v7_0_state(slave);
    const ae_v7_0_state* ms = v7_0_state(master);
    cs->common.stable.is_stable = ms->common.stable.is_stable;
    cs->metering.conv.soft_stable = ms->metering.conv.soft_stable;
    cs->metering.conv.soft_flk_stable = ms->metering.conv.soft_flk_stable;
    cs->nb.target.own.flk.img_flk_state = ms->nb.target.own.flk.img_flk_state;
}

bool aesync_fov_window_v7_0(const aesync_fov_rect* f, uint32_t w, uint32_t h, aesync_window* out) {
    ae_raw_region region;
    init_aao_block(&region, f->x0, f->x1, f->y0, f->y1, f->raw_w, f->raw_h);
    if (region.w == 0 || region.h == 0) return false;
    ae_meter_window win;
    raw2aao_trans_v7_0(&win, &region, w, h);
    const int32_t xm = static_cast<int32_t>(w) - 1;
    const int32_t ym = static_cast<int32_t>(h) - 1;
    auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
    *out = {clamp(win.x_lo, xm), clamp(win.x_hi, xm), clamp(win.y_lo, ym), clamp(win.y_hi, ym)};
    return true;
}

void aesync_window_lum_v7_0(const aesync_window* window, const uint8_t* aao, aesync_lum* lum) {
    // Scratch of the weights: rebuilt for every window.
    static ae_weighting_table weight;
    static ae_stat_calc_result stat;
    const ae_meter_window win = {window->x_lo, window->x_hi, window->y_lo, window->y_hi};
    weight.update = 1;
    get_weighting_table_v7_0(&weight, &win, aao);
    get_stat_calc_7_0(&stat, &win, &weight, aao, nullptr, 1000);
    *lum = {stat.cwv_y, stat.cwv_l, stat.avg_y, stat.avg_l};
}
