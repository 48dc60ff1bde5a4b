/*
 * Translates between the estimation core's grids and settings and the records the sun/sky assist
 * takes, and writes its answers back into the core's arrays. The state that lasts between calls is
 * the assist's own, in core->sub.sunast; the grids built here are stack arrays that live for one
 * call. Some steps are gated here by mode or by the assist being enabled, while the others hand
 * the call straight on and leave that decision to the assist.
 */
#include "core/awb_sunsky_hooks.h"

#include <algorithm>
#include <cstring>

#include "assists/sunsky/sunsky.h"
#include "core/awb_core_data.h"
#include "core/awb_platform_types.h"
#include "core/awb_submodule_calls.h"

namespace {

// Gates the cell weights, the frame steps and the summary steps; the remaining hooks do not look
// at the mode.
bool automatic(const awb_core_data* core) { return core->sub.core.input.mode_word == 1; }
bool sa_active(const awb_core_data* core) { return sa_is_enabled(&core->sub.sunast) != 0; }

}  // namespace

void awb_sa_pass_scene(awb_core_data* core, const awb_sa_info* info) {
    sunast_map_record rec;
    // Zeroing comes first so that every field not set below reaches the assist as 0; with a null
    // info that is everything but the LV.
    std::memset(&rec, 0, sizeof(rec));
    rec.lv = core->scene_lv[0];
    if (info != nullptr) {
        const awb_stat_conf_t& conf = core->stat.conf;
        // With win_num {120, 90}, an orientation of 90 gives a map 90 wide and 120 high; 0 and 180
        // keep 120 by 90.
        const bool turned = info->orientation == 90 || info->orientation == 270;
        rec.frame = info->magic;
        rec.map = info->map;
        rec.rotation = info->orientation;
        rec.crop.tg_width = core->stat.in_sensor[0];
        rec.crop.tg_height = core->stat.in_sensor[1];
        rec.crop.crop_x = info->zoom_ofs_x;
        rec.crop.crop_y = info->zoom_ofs_y;
        rec.crop.crop_width = info->zoom_width;
        rec.crop.crop_height = info->zoom_height;
        rec.crop.map_width = turned ? conf.win_num[1] : conf.win_num[0];
        rec.crop.map_height = turned ? conf.win_num[0] : conf.win_num[1];
        rec.version = static_cast<uint8_t>(info->map_ver);
    }
    sa_set_map(&core->sub.sunast, &rec);
}

void awb_sa_cell_types(awb_core_data* core) {
    if (!sa_active(core)) return;
    const awb_core_state& cs = core->sub.core;
    const awb_pb_config& pb = core->sensor_setup.pb;
    // The clamp keeps both the reads of pb_stat and the writes to the stack array inside their
    // bounds. A negative size becomes 0, so the loops do nothing and the assist gets an empty
    // grid.
    const int32_t rows = std::clamp<int32_t>(pb.pb_height, 0, AWB_PB_STORE_ROWS);
    const int32_t cols = std::clamp<int32_t>(pb.pb_width, 0, AWB_PB_STORE_COLS);
    int32_t classes[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            awb_cell_record c;
            std::memcpy(&c, cs.pb_stat[i][j], sizeof(c));
            // Packed with the stride cols, not AWB_PB_STORE_COLS: with 4 columns, cell (2, 3) goes
            // to index 2 * 4 + 3 = 11. The assist is given the same rows and cols to read it back.
            classes[i * cols + j] = c.cls;
        }
    }
    sa_grid_scene_types(&core->sub.sunast, classes, rows, cols);
}

// The caller must keep rows and cols within the store's dimensions, since the local array has just
// that many entries. It is filled only while the assist is on, hence the test for each cell before
// reading it.
void awb_sa_cell_scenes(const awb_core_data* core, int32_t rows, int32_t cols, int32_t scenes[][AWB_PB_STORE_COLS]) {
    int32_t types[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
    const bool on = sa_active(core);
    if (on) sa_get_grid_scene_types(&core->sub.sunast, rows, cols, core->sensor_setup.pb.pb_width, types);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) scenes[i][j] = on ? types[i * cols + j] : -1;
    }
}

// Repacks both grids from the store's fixed row length to cols entries per row, under the same
// size limit as the scene lookup. Neither the mode nor the enabled state is tested here.
void awb_sa_cell_windows(awb_core_data* core, const awb_xy_point xy[][AWB_PB_STORE_COLS],
                         const int32_t mean_g[][AWB_PB_STORE_COLS], int32_t rows, int32_t cols) {
    awb_xy_point points[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
    int32_t g[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            points[i * cols + j] = xy[i][j];
            g[i * cols + j] = mean_g[i][j];
        }
    }
    sa_check_grid_windows(&core->sub.sunast, points, g, rows, cols);
}

void awb_sa_cell_weights(awb_core_data* core, const awb_cell_record cells[][AWB_PB_STORE_COLS], int32_t rows,
                         int32_t cols, int32_t weights[][AWB_PB_STORE_COLS]) {
    // Cleared before the gate, so that an early return still leaves a defined weight in every cell
    // of the grid.
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) weights[i][j] = 0;
    }
    if (!automatic(core) || !sa_active(core)) return;
    sunast_block_input blocks[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
    int32_t out[AWB_PB_STORE_ROWS * AWB_PB_STORE_COLS];
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            const awb_cell_record& cell = cells[i][j];
            sunast_block_input& in = blocks[i * cols + j];
            in.column = static_cast<uint8_t>(j);
            in.row = static_cast<uint8_t>(i);
            // A class outside 0..15 is passed as 15, so -1 and 16 both become 15.
            in.light = static_cast<uint8_t>(cell.cls < 0 || cell.cls > 15 ? 15 : cell.cls);
            // Saturates instead of letting the 8-bit cast wrap: 300 becomes 255, where a bare cast
            // would give 44.
            in.count = static_cast<uint8_t>(cell.count < 0 ? 0 : cell.count > 255 ? 255 : cell.count);
            in.r = cell.r;
            in.g = cell.g;
            in.b = cell.b;
            in.x = cell.x;
            in.y = cell.y;
        }
    }
    sa_get_grid_block_weights(&core->sub.sunast, blocks, rows * cols, out);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) weights[i][j] = out[i * cols + j];
    }
}

void awb_sa_frame_steps(awb_core_data* core) {
    if (!automatic(core)) return;
    sunast_data* sa = &core->sub.sunast;
    const awb_light_stat& ls = core->sub.core.light;
    uint32_t valid = 0;
    // Only positive counts are added, as a negative one would wrap to a huge unsigned number: 5,
    // -2, 0, 3 give 8.
    for (int32_t pb : ls.pb) valid += pb > 0 ? static_cast<uint32_t>(pb) : 0;
    sa_calc_extra_color_weight(sa, valid);
    const awb_gain_triple d65 = awb_view_of<awb_d65gain_View>(core->sub.tuning.nvram.d65gain).gain;
    const int32_t scale[3] = {d65.r, d65.g, d65.b};
    sa_calc_extra_color_gain(sa, scale);
    sa_calc_gp_prob(sa);
    awb_sa_get_scene_prob(core);
}

void awb_sa_summary_steps(awb_core_data* core) {
    if (!automatic(core)) return;
    sa_fadeout_extra_color(&core->sub.sunast, core->scene_lv[0]);
    sa_calc_sky_weight(&core->sub.sunast, core->scene_lv[0]);
}

void awb_sa_damp_p2(awb_core_data* core) {
    awb_light_stat& ls = core->sub.core.light;
    // P2 is changed in place, one light at a time, through the pointer to its entry.
    for (int32_t i = 0; i < AWB_LIGHT_COUNT; ++i) sa_calc_extra_color_p2(&core->sub.sunast, i, &ls.p2[i]);
}

void awb_sa_day_prob(awb_core_data* core, int32_t light, int32_t* day_prob) {
    // Both calls work on the same value, so the second starts from what the first left there.
    sa_adjust_day_prob(&core->sub.sunast, light, day_prob);
    sa_calc_extra_color_day_prob(&core->sub.sunast, light, day_prob);
}

void awb_sa_blend_gain(awb_core_data* core, awb_gain_triple* gain) {
    // Input and output would otherwise be the same triple; the copy keeps the input intact while
    // the result is written.
    const awb_gain_triple in = *gain;
    sa_blend_extra_color_gain(&core->sub.sunast, core->scene_lv[1], &in, gain);
}

void awb_sa_apply_target(awb_core_data* core, awb_gain_triple* target) {
    awb_gain_triple out;
    // The target is replaced only when the assist returns 0; on any other result it keeps its
    // value and out, which starts uninitialised, is not read.
    if (sa_apply_extra_color_target(&core->sub.sunast, *target, &core->unit_gain, &out) == 0) *target = out;
}
