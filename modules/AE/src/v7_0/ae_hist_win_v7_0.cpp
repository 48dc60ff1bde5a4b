/*
 * Answers the host's query for the histogram windows. The run step checks that tuning is present,
 * copies the input, computes the configuration into a zeroed local record and writes that to the
 * output item. The computation first settles the zoom window on both axes, then derives the AAO
 * block window and the histograms' pixel edges from it, so both describe the same area. On the
 * way, the instance's AAO size is filled in if it has none yet.
 */
#include "ae_hist_win_v7_0.h"

#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_init_items.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_tuning_check_v7_0.h"

// get_hist_win_cfg walks the tuning rows and the output settings with one index, so the two counts
// have to agree.
static_assert(AE_HIST_WIN_COUNT == ae_kHistWinCount, "a histogram setting per tuning row");

namespace {

// One side of the zoom window: the offset and length used, at least one AAO block long.
struct zoom_side {
    uint32_t offset;
    uint32_t length;
};

// Example for the fit test with a 4000-pixel side and a length of 2000: offset 1001 gives 4002,
// rounded down to 4000, and is kept; offset 1002 gives 4004 and the whole side is taken.
zoom_side zoom_side_of(uint32_t in_offset, uint32_t in_length, uint32_t full, uint32_t block) {
    zoom_side z = {in_offset, in_length};
    // A window that, rounded down to 4 pixels and centred, would leave the frame takes the whole side.
    if (((in_length + 2u * in_offset) & ~3u) > full) z = {0, full};
    // A window shorter than a block is widened and centred, and the requested offset is dropped:
    // length 10 with a 33-pixel block on a 4000-pixel side becomes length 33 at offset 1983.
    if (z.length < block) {
        z.length = block;
        const int32_t centred = static_cast<int32_t>(full - block) / 2;
        z.offset = static_cast<uint32_t>(centred < 0 ? 0 : centred);
    }
    // An offset with its top bit set is read as a negative one and starts at 0.
    if (static_cast<int32_t>(z.offset) < 0) z.offset = 0;
    return z;
}

// The first and last AAO block that a pixel range touches; a zero frame size takes the whole grid.
void block_range(uint32_t blocks, uint32_t offset, uint32_t length, uint32_t full, uint32_t* lo, uint32_t* hi) {
    int32_t low = 0, high = static_cast<int32_t>(blocks);
    if (full != 0) {
        low = static_cast<int32_t>(blocks * offset / full);
        // Adding full - 1 rounds the end up, so a partly covered block counts. With 120 blocks
        // over 4000 pixels, an end at pixel 3000 gives 90 and an end at 3001 gives 91, before the
        // step to a zero-based index.
        high = static_cast<int32_t>((full + blocks * (offset + length) - 1u) / full);
    }
    *lo = static_cast<uint32_t>(low > 0 ? low - 1 : low);
    *hi = static_cast<uint32_t>(high > 0 ? high - 1 : high);
}

// A histogram edge: the ratio (percent) of the zoom side from its offset, as an inclusive pixel.
uint16_t hist_edge(uint32_t offset, uint32_t length, uint32_t ratio) {
    // On a 4000-pixel side at offset 0, 25 percent gives 1000 and is stored as 999, and 100
    // percent gives 3999, the last pixel. An edge of 0 stays 0, as subtracting 1 would wrap.
    const uint32_t edge = offset + static_cast<uint32_t>(static_cast<int32_t>(length * ratio) / 100);
    return static_cast<uint16_t>(edge != 0 ? edge - 1u : 0u);
}

// Returns 0 when the tuning is not ready and 1 otherwise, also when the caller gave no output
// item; in that case nothing is computed and the AAO size is not recorded.
int run_aaho_cfg(ae_algo_data* instance, const ae_ext_items* items) {
    const uint32_t id = instance->sensor_id;
    if (!has_db_param_v7_0(instance)) {
        AE_LOG("[ae_algo_ext][AAHOCfg][%d] warning, db is not ready\n", id);
        return 0;
    }
    const ae_algo_item* out = items->out[2];
    if (!out) return 1;
    ae_hist_win_input in;
    ae_ext_read_input(items, 1, &in, sizeof in);
    ae_hist_win_cfg cfg;
    // Cleared first because a zero AAO grid makes get_hist_win_cfg return early; the host then
    // receives zeros, not stack contents.
    memset(&cfg, 0, sizeof cfg);
    get_hist_win_cfg(instance, &in, &cfg);
    ae_ext_write_output(out, &cfg);
    ae_v7_0_common_state* c = &v7_0_state(instance)->common;
    // An AAO size already held by the instance is not overwritten by the query's.
    if (c->aao_w == 0 || c->aao_h == 0) {
        c->aao_w = in.aao_w;
        c->aao_h = in.aao_h;
        AE_LOGI("[ae_algo_ext][AAHOCfg][%d] update aao size, w/h:%d/%d\n", id, in.aao_w, in.aao_h);
    }
    return 1;
}

// Type 0 is the scenario key, the first size in the query's input row; the window input, type 1,
// is read in run_aaho_cfg.
void take_key_now(ae_algo_data* instance, uint32_t type, const ae_algo_item& item) {
    if (type == 0) ae_ext_load_scenario_key(instance, item);
}

}  // namespace

// The first row holds the input item sizes by type, the second the output sizes. The positions
// must match the indices run_aaho_cfg uses: input 1 and output 2.
const ae_ext_query ae_ext_aaho_query = {
    {sizeof(ae_scenario_key), sizeof(ae_hist_win_input), 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, sizeof(ae_hist_win_cfg), 0, 0, 0, 0, 0, 0, 0},
    "[ae_algo_ext] Error, invalid parameters, id:AE_EXT_CTRL_GET_AAHO_CFG, ptr:%p/%p\n",
    "[ae_algo_ext][AAHOCfg] warning, unknown input ext item, idx:%d, type:%d\n",
    "[ae_algo_ext][AAHOCfg] warning, unknown output ext item, idx:%d, type:%d\n",
    take_key_now,
    run_aaho_cfg,
};

void get_hist_win_cfg(const ae_algo_data* instance, const ae_hist_win_input* in, ae_hist_win_cfg* cfg) {
    const uint32_t aao_w = in->aao_w, aao_h = in->aao_h;
    // Both grid sizes are divisors below, so a zero has to stop here.
    if (aao_w == 0 || aao_h == 0) {
        AE_LOG("[get_hist_win_cfg] error, aao_w:%d, aao_h:%d\n", aao_w, aao_h);
        return;
    }
    const uint32_t pw = in->in_pixel_w, ph = in->in_pixel_h;
    AE_LOGI("[get_hist_win_cfg] in_zoom_x:%d, in_zoom_y:%d, in_zoom_w:%d, in_zoom_h:%d, in_pixel_w:%d, in_pixel_h:%d, "
            "aao:%d/%d\n",
            in->in_zoom_x, in->in_zoom_y, in->in_zoom_w, in->in_zoom_h, pw, ph, aao_w, aao_h);
    // One block in pixels, to the nearest pixel: a zoom window is never narrower.
    const uint32_t bw = (pw + aao_w / 2u) / aao_w;
    // Adding half the divisor rounds to the nearest: 3000 pixels over 80 blocks give (3000 + 40) /
    // 80 = 38.
    const uint32_t bh = (ph + aao_h / 2u) / aao_h;

    // The full frame stands unless both zoom lengths are non-zero.
    zoom_side x = {0, pw}, y = {0, ph};
    if (in->in_zoom_w != 0 && in->in_zoom_h != 0) {
        x = zoom_side_of(in->in_zoom_x, in->in_zoom_w, pw, bw);
        y = zoom_side_of(in->in_zoom_y, in->in_zoom_h, ph, bh);
        // A window that is not exactly centred is reported but still used, as zoom_side_of left
        // it.
        if (in->in_zoom_w + 2u * in->in_zoom_x != pw || in->in_zoom_h + 2u * in->in_zoom_y != ph) {
            AE_LOG("[get_zoom_win] error, in_ofst_x:%d, in_ofst_y:%d, in_zoom_w:%d, in_zoom_h:%d, in_full_w:%d, "
                   "in_full_h:%d\n",
                   in->in_zoom_x, in->in_zoom_y, in->in_zoom_w, in->in_zoom_h, pw, ph);
        }
    }
    AE_LOGI("[get_zoom_win] out_ofst_x:%d, out_ofst_y:%d, out_zoom_w:%d, out_zoom_h:%d, min_w:%d, min_h:%d, "
            "min_block:%d/%d, max_block:%d/%d\n",
            x.offset, y.offset, x.length, y.length, bw, bh, 1, 1, aao_w, aao_h);
    AE_LOGI("[get_hist_win_cfg] zoom_x:%d, zoom_y:%d, zoom_w:%d, zoom_h:%d\n", x.offset, y.offset, x.length, y.length);

    block_range(aao_w, x.offset, x.length, pw, &cfg->xlow, &cfg->xhi);
    block_range(aao_h, y.offset, y.length, ph, &cfg->ylow, &cfg->yhi);
    AE_LOGI("[get_hist_win_cfg] aao config, xlow:%d, xhi:%d, ylow:%d, yhi:%d, aao:%d/%d\n", cfg->xlow, cfg->xhi,
            cfg->ylow, cfg->yhi, aao_w, aao_h);

    const ae_hist_Param& tuning = ae_tuning_group_v7_0(instance)->hist;
    for (uint32_t i = 0; i < AE_HIST_WIN_COUNT; ++i) {
        const ae_hist_win_Param& row = tuning.win[i];
        ae_hist_win_setting* h = &cfg->hist[i];
        h->enable = 1;
        h->mode = static_cast<uint8_t>(row.mode);
        h->bin_a = static_cast<uint8_t>(tuning.bin_a);
        h->bin_b = static_cast<uint8_t>(tuning.bin_b);
        h->x_start = hist_edge(x.offset, x.length, row.ratio_x_start);
        h->x_end = hist_edge(x.offset, x.length, row.ratio_x_end);
        h->y_start = hist_edge(y.offset, y.length, row.ratio_y_start);
        h->y_end = hist_edge(y.offset, y.length, row.ratio_y_end);
        AE_LOGI("[get_aaho_config] Hist[%d]: Bin:%d/%d Mode:%d RatioX:%d/%d, RatioY:%d/%d, HistX:%d/%d, HistY:%d/%d\n",
                i, h->bin_a, h->bin_b, h->mode, row.ratio_x_start, row.ratio_x_end, row.ratio_y_start, row.ratio_y_end,
                h->x_start, h->x_end, h->y_start, h->y_end);
    }
}
