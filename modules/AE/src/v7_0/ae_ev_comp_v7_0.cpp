#include "ae_ev_comp_v7_0.h"

#include <math.h>
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_ev_cfg.h"
#include "ae_ext_func.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_wide_arith.h"
#include "ae_stat_layout.h"

// The log lines are format strings held in a policy or passed along, so the compiler cannot check
// them at the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

namespace {

constexpr uint32_t kLeSaturated = AE_STAT_Y_MAX;
constexpr uint32_t kRestoredMax = 65535;

// Statistics are host buffers read at byte offsets: no alignment is assumed.
uint32_t load_u32(const uint8_t* block, size_t offset) {
    uint32_t v;
    memcpy(&v, block + offset, sizeof v);
    return v;
}

void store_u32(uint8_t* block, size_t offset, uint32_t v) { memcpy(block + offset, &v, sizeof v); }

// EV sums wrap at 32 bits rather than overflow: the indexes come from the host.
int32_t ev_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t ev_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// A real number truncated toward zero into int32, held at the ends (0 for NaN).
int32_t saturate_i32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A multiplier of the convergence threshold scaled by r, in units of ev_base; a multiplier that
// rounds to nothing still gives one unit.
int32_t scaled_threshold(int32_t multiplier, float r, int32_t ev_base) {
    const double rounded = round(static_cast<double>(multiplier) * static_cast<double>(r));
    const int32_t v = saturate_i32(rounded * static_cast<double>(ev_base));
    return v == 0 && multiplier != 0 ? ev_base : v;
}

// The in and out thresholds of the compensation asked for now.
void get_ev_stable_thd(ae_v7_0_evc_state* evc, const ae_evc_cfg* cfg) {
    if (evc->ev_comp == 0) {
        evc->in_thd = 0;
        evc->out_thd = 0;
        AE_LOG_IF(AE_LOG_EV_COMP, "[get_ev_stable_thd] skip restore ev stat, ev=%d\n", 0);
        return;
    }
    // The compensation against its full-effect level; without a level the full multipliers apply.
    float r = 1.0f;
    if (cfg->stable_thd != 0) {
        const int32_t limited = evc->ev_comp < cfg->stable_thd ? evc->ev_comp : cfg->stable_thd;
        r = fabsf(static_cast<float>(limited) / static_cast<float>(cfg->stable_thd));
    }
    evc->in_thd = scaled_threshold(cfg->stable_in, r, evc->ev_base);
    evc->out_thd = scaled_threshold(cfg->stable_out, r, evc->ev_base);
    AE_LOG_IF(AE_LOG_EV_COMP, "[get_ev_stable_thd] ev:%d, ev_base:%d, in:%d/%d, out:%d/%d\n", evc->ev_comp,
              evc->ev_base, cfg->stable_in, evc->in_thd, cfg->stable_out, evc->out_thd);
}

// The AAO grid as the statistics give it, held to the planes' 128 x 128 blocks.
struct aao_grid {
    uint32_t cols;
    uint32_t rows;
};

aao_grid grid_of(const uint8_t* aao) {
    aao_grid g = {aao[AE_AAO_GRID_W], aao[AE_AAO_GRID_H]};
    if (g.cols > AE_AAO_GRID_MAX) g.cols = AE_AAO_GRID_MAX;
    if (g.rows > AE_AAO_GRID_MAX) g.rows = AE_AAO_GRID_MAX;
    return g;
}

// [begin, end) of a window range inside 0..count.
struct block_range {
    uint32_t begin;
    uint32_t end;
};

block_range clip(int64_t first, int64_t end, uint32_t count) {
    if (first < 0) first = 0;
    if (end > count) end = count;
    if (end < first) end = first;
    return {static_cast<uint32_t>(first), static_cast<uint32_t>(end)};
}

size_t le_at(const aao_grid& g, uint32_t row, uint32_t col) { return AE_AAO_PLANE_Y + 4u * (row * g.cols + col); }
size_t se_at(const aao_grid& g, uint32_t row, uint32_t col) { return AE_AAO_PLANE_L + 4u * (row * g.cols + col); }

// A sample of one plane: every tenth row, columns 0, 10, ..., 110, on the row line given.
void log_plane_sample(const uint8_t* aao, const aao_grid& g, size_t plane, const char* row_line) {
    for (uint32_t r = 0; r < g.rows; r += 10) {
        uint32_t v[12];
        for (uint32_t c = 0; c < 12; ++c) v[c] = load_u32(aao, plane + 4u * (r * g.cols + c * 10));
        AE_LOG_IF(AE_LOG_STAT_RAW, row_line, r, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    }
}

constexpr const char* kRestoredLeRow = "[restore_ev_raw] LE:Y[%d] %d %d %d %d | %d %d %d %d | %d %d %d %d\n";
constexpr const char* kRestoredSeRow = "[restore_ev_raw] SE:Y[%d] %d %d %d %d | %d %d %d %d | %d %d %d %d\n";

void log_planes(const uint8_t* aao, const aao_grid& g, const char* le_row, const char* se_row) {
    log_plane_sample(aao, g, AE_AAO_PLANE_Y, le_row);
    log_plane_sample(aao, g, AE_AAO_PLANE_L, se_row);
}

// Averages over the metering window (both ends included) before the restore.
void get_evc_avg(ae_v7_0_evc_state* evc, const uint8_t* aao, const aao_grid& g, const int32_t win[4]) {
    const block_range cols = clip(win[0], static_cast<int64_t>(win[1]) + 1, g.cols);
    const block_range rows = clip(win[2], static_cast<int64_t>(win[3]) + 1, g.rows);
    uint64_t le_sum = 0;
    uint64_t se_sum = 0;
    uint64_t n = 0;
    for (uint32_t r = rows.begin; r < rows.end; ++r) {
        for (uint32_t c = cols.begin; c < cols.end; ++c) {
            const uint64_t le = load_u32(aao, le_at(g, r, c));
            const uint64_t se = static_cast<uint64_t>(load_u32(aao, se_at(g, r, c))) * 16u;
            le_sum += le < kLeSaturated ? le : kLeSaturated;
            se_sum += se < kRestoredMax ? se : kRestoredMax;
            ++n;
        }
    }
    if (n == 0) n = 1;
    evc->win_le_avg = static_cast<int32_t>((le_sum + n / 2) / n);
    evc->win_se_avg = static_cast<int32_t>((se_sum + n / 2) / n);
    AE_LOG_IF(AE_LOG_EV_COMP, "[get_evc_avg] avg_y:%d/%d\n", evc->win_le_avg, evc->win_se_avg);
}

// The restore factor of a compensation: 2^(-e / 1000) x 1024, truncated (e = +1000 gives 512).
uint32_t restore_factor(int32_t e, float* exponent) {
    *exponent = static_cast<float>(e) / -1000.0f;
    const double w = pow(2.0, static_cast<double>(*exponent)) * 1024.0;
    return w >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(w);
}

// The LUT row of a restore factor: row A up to its ev, row B from its ev, interpolated between.
ae_evc_lut_row get_ev_lut(const ae_evc_cfg* cfg, uint32_t w) {
    const ae_evc_lut_row& a = cfg->lut[0];
    const ae_evc_lut_row& b = cfg->lut[1];
    ae_evc_lut_row row;
    int32_t shown_ev;
    if (static_cast<int64_t>(w) <= a.ev) {
        row = a;
        shown_ev = a.ev;
    } else if (static_cast<int64_t>(w) >= b.ev) {
        row = b;
        shown_ev = b.ev;
    } else {
        // a.ev < w < b.ev: the span is positive.
        const int64_t num = static_cast<int64_t>(w) - a.ev;
        const int64_t span = static_cast<int64_t>(b.ev) - a.ev;
        // The rows are tuning words: (vb - va) x num reaches 2^64 at their ends, and is held.
        auto mix = [&](int32_t va, int32_t vb) {
            return ae_sat_i32(va + ae_sat_mul_i64(static_cast<int64_t>(vb) - va, num) / span);
        };
        row.ev = static_cast<int32_t>(w);
        for (int k = 0; k < 4; ++k) row.node[k] = mix(a.node[k], b.node[k]);
        for (int k = 0; k < 5; ++k) row.ratio[k] = mix(a.ratio[k], b.ratio[k]);
        shown_ev = static_cast<int32_t>(w);
    }
    AE_LOG_IF(AE_LOG_EV_COMP, "[get_ev_lut] ev:%d, node:%d/%d/%d/%d, ratio:%d/%d/%d/%d/%d\n", shown_ev, row.node[0],
              row.node[1], row.node[2], row.node[3], row.ratio[0], row.ratio[1], row.ratio[2], row.ratio[3],
              row.ratio[4]);
    return row;
}

// The ratio of the band a luminance falls in: the first node at or above it, else the fifth.
int32_t band_ratio(const ae_evc_lut_row& lut, uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        if (static_cast<uint32_t>(lut.node[k]) >= v) return lut.ratio[k];
    }
    return lut.ratio[4];
}

// Rescales every block; a grid without blocks keeps the frame averages as they were.
void restore_blocks(ae_v7_0_evc_state* evc, uint8_t* aao, const aao_grid& g, const ae_evc_lut_row& lut, uint32_t w) {
    uint64_t le_sum = 0;
    uint64_t sat_se_sum = 0;
    for (uint32_t r = 0; r < g.rows; ++r) {
        for (uint32_t c = 0; c < g.cols; ++c) {
            const uint32_t le = load_u32(aao, le_at(g, r, c));
            const uint32_t se = load_u32(aao, se_at(g, r, c));
            uint32_t v = le;
            if (le >= kLeSaturated) {
                v = se * 16u;  // wraps by definition; SE values are 12-bit
                sat_se_sum += se;
            }
            const uint32_t ratio = static_cast<uint32_t>(band_ratio(lut, v));
            // Brightened statistics (w < 1024) are darkened by w / ratio %, darkened ones brightened by ratio % of w.
            uint32_t f;
            if (w < 1024u) {
                f = ratio == 0 ? 0u : static_cast<uint32_t>(static_cast<uint64_t>(w) * 100u / ratio);
            } else {
                f = static_cast<uint32_t>(static_cast<uint64_t>(ratio) * w / 100u);
            }
            uint32_t restored = (f * v) >> 10;  // 32-bit product, wrapping by definition
            if (restored < 1u) restored = 1u;
            if (restored > kRestoredMax) restored = kRestoredMax;
            store_u32(aao, le_at(g, r, c), restored < kLeSaturated ? restored : kLeSaturated);
            store_u32(aao, se_at(g, r, c), restored / 16u);
            le_sum += le;
        }
    }
    const uint64_t n = static_cast<uint64_t>(g.rows) * g.cols;
    if (n == 0) return;
    evc->frame_le_avg = static_cast<int32_t>((le_sum + n / 2) / n);
    evc->frame_sat_se_avg = static_cast<int32_t>((sat_se_sum + n / 2) / n);
}

// Byte offsets of histogram k of the histogram block, and of its count.
size_t hist_at(uint32_t k) { return 4u * AE_HIST_BINS * k; }
size_t count_at(uint32_t k) { return AE_HIST_COUNTS + 4u * k; }

void add_to_bin(uint8_t* aaho, uint32_t hist, uint32_t bin) {
    if (bin >= AE_HIST_BINS) bin = AE_HIST_BINS - 1u;
    const size_t at = hist_at(hist) + 4u * bin;
    store_u32(aaho, at, load_u32(aaho, at) + 1u);
}

void add_block(uint8_t* aaho, uint32_t hist, uint32_t value) { add_to_bin(aaho, hist, value / 4u); }

// One block into the two histograms of a region: LE into the first; into the second the SE block,
// or (second_from_le) the LE block on the coarse 64-step scale.
void add_block_pair(uint8_t* aaho, const uint32_t hist[2], const uint8_t* aao, const aao_grid& g, uint32_t r, uint32_t c,
                    bool second_from_le) {
    const uint32_t le = load_u32(aao, le_at(g, r, c));
    add_to_bin(aaho, hist[0], (le < kLeSaturated ? le : kLeSaturated) / 4u);
    if (second_from_le) {
        add_to_bin(aaho, hist[1], le / 64u);
    } else {
        add_block(aaho, hist[1], load_u32(aao, se_at(g, r, c)));
    }
}

// Rebuilds the four histograms from the restored blocks: the metering window (its far ends left
// out) and the centre half of the grid.
void rebuild_histograms(ae_v7_0_evc_state* evc, const uint8_t* aao, uint8_t* aaho, const aao_grid& g,
                        const int32_t win[4], bool second_from_le) {
    static const uint32_t kWin[2] = {AE_HIST_WIN_LE, AE_HIST_WIN_SE};
    static const uint32_t kCen[2] = {AE_HIST_CEN_LE, AE_HIST_CEN_SE};
    static const uint32_t kHist[4] = {AE_HIST_WIN_LE, AE_HIST_CEN_LE, AE_HIST_WIN_SE, AE_HIST_CEN_SE};
    for (uint32_t h : kHist) memset(aaho + hist_at(h), 0, 4u * AE_HIST_BINS);

    const block_range win_cols = clip(win[0], win[1], g.cols);
    const block_range win_rows = clip(win[2], win[3], g.rows);
    for (uint32_t r = win_rows.begin; r < win_rows.end; ++r) {
        for (uint32_t c = win_cols.begin; c < win_cols.end; ++c) add_block_pair(aaho, kWin, aao, g, r, c, second_from_le);
    }
    for (uint32_t r = g.rows / 4; r < g.rows * 75 / 100; ++r) {
        for (uint32_t c = g.cols / 4; c < g.cols * 75 / 100; ++c) add_block_pair(aaho, kCen, aao, g, r, c, second_from_le);
    }
    for (int h = 0; h < 4; ++h) {
        uint32_t total = 0;
        for (uint32_t bin = 0; bin < AE_HIST_BINS; ++bin) total += load_u32(aaho, hist_at(kHist[h]) + 4u * bin);
        store_u32(aaho, count_at(kHist[h]), total);
        evc->hist_total[h] = static_cast<int32_t>(total);
    }
}

void log_histogram(const uint8_t* aaho, const int32_t win[4]) {
    AE_LOG_IF(AE_LOG_STAT_RAW, "[restore_ev_hist] restore AE histogram, x:(%d/%d), y:(%d/%d)\n", win[0], win[1], win[2],
              win[3]);
    for (uint32_t i = 0; i < AE_HIST_BINS; i += 16) {
        uint32_t b[16];
        for (uint32_t k = 0; k < 16; ++k) b[k] = load_u32(aaho, hist_at(AE_HIST_WIN_LE) + 4u * (i + k));
        AE_LOG_IF(AE_LOG_STAT_RAW, "[restore_ev_hist] Y[%d] %d %d %d %d | %d %d %d %d | %d %d %d %d | %d %d %d %d\n", i,
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    }
}

}  // namespace

int32_t check_evc_restore_v7_0(const ae_algo_data* instance) {
    const ae_evc_cfg& cfg = ae_tuning_group_v7_0(instance)->flowft.evc;
    return cfg.en != 0 && v7_0_state(instance)->common.evc.ev_comp_stat != 0 ? 1 : 0;
}

int32_t get_ev_cfg(ae_algo_data* instance) {
    ae_evc_cfg* cfg = &ae_tuning_group_v7_0(instance)->flowft.evc;
    cfg->en = ae_get_prop_int("vendor.debug.ae.ev.enable", cfg->en);
    if (cfg->en != 0) {
        read_ev_cfg_props(cfg);
    } else {
        AE_LOG_IF(AE_LOG_EV_COMP, "[get_ev_cfg] evc disable, run default para\n");
        // Switched on again, so that the next frame reads the properties with these as defaults.
        *cfg = ae_default_evc_cfg_v7_0;
    }
    log_ev_cfg(cfg);
    get_ev_stable_thd(&v7_0_state(instance)->common.evc, cfg);
    return 1;
}

const ae_evc_policy ae_evc_policy_v7_0 = {
    "[rev_ev_comp_v7_0] ev_idx:%d/%d, ev_ext:%d/%d, ev_comp:%d\n",
    "[cal_ev_comp_v7_0] ev_idx:%d/%d, ev_ext:%d/%d, ev_comp:%d\n",
    "[get_ev_comp_gain_v7_0] ev_gain:%d, isp_gain:%d/%d\n",
    "[restore_ev_stat_v7_0] skip ev comp, en=%d\n",
    "[restore_ev_stat_v7_0] skip restore ev stat, ev=%d\n",
    "[restore_ev_raw] original AE raw\n",
    kRestoredLeRow,
    kRestoredSeRow,
    0,
};

int32_t restore_ev_stat_v7_0(ae_algo_data* instance) { return restore_ev_stat_v7(instance, &ae_evc_policy_v7_0); }
int32_t rev_ev_comp_v7_0(ae_algo_data* instance) { return rev_ev_comp_v7(instance, &ae_evc_policy_v7_0); }
int32_t cal_ev_comp_v7_0(ae_algo_data* instance) { return cal_ev_comp_v7(instance, &ae_evc_policy_v7_0); }
int32_t get_ev_comp_gain_v7_0(const ae_algo_data* instance, uint32_t* isp_gain) {
    return get_ev_comp_gain_v7(instance, isp_gain, &ae_evc_policy_v7_0);
}

int32_t restore_ev_stat_v7(ae_algo_data* instance, const ae_evc_policy* policy) {
    const ae_evc_cfg* cfg = &ae_tuning_group_v7_0(instance)->flowft.evc;
    ae_v7_0_evc_state* evc = &v7_0_state(instance)->common.evc;
    if (cfg->en == 0) {
        AE_LOG_IF(AE_LOG_EV_COMP, policy->skip_en_line, 0);
        return 1;
    }
    uint8_t* aao = v7_0_state(instance)->links.aao_stat;
    uint8_t* aaho = v7_0_state(instance)->links.aaho_stat;
    if (!aao || !aaho) return 1;  // no statistics this frame
    const aao_grid g = grid_of(aao);
    AE_LOG_IF(AE_LOG_STAT_RAW, policy->orig_line);
    log_planes(aao, g, policy->orig_le_row, policy->orig_se_row);

    const int32_t e = evc->ev_comp_stat;
    if (e == 0) {
        AE_LOG_IF(AE_LOG_EV_COMP, policy->skip_ev_line, 0);
        return 1;
    }
    const int32_t* win = v7_0_state(instance)->stat.meter_win;
    get_evc_avg(evc, aao, g, win);
    float exponent;
    const uint32_t w = restore_factor(e, &exponent);
    const ae_evc_lut_row lut = get_ev_lut(cfg, w);
    restore_blocks(evc, aao, g, lut, w);

    AE_LOG_IF(AE_LOG_STAT_RAW, "[restore_ev_raw] ev comp:%d, ev ratio:%f, ev val:%d\n", e,
              static_cast<double>(exponent), w);
    AE_LOG_IF(AE_LOG_STAT_RAW, "[restore_ev_raw] restore AE raw\n");
    log_planes(aao, g, kRestoredLeRow, kRestoredSeRow);

    rebuild_histograms(evc, aao, aaho, g, win, policy->second_hist_from_le != 0);
    log_histogram(aaho, win);
    return 1;
}

int32_t rev_ev_comp_v7(ae_algo_data* instance, const ae_evc_policy* policy) {
    ae_v7_0_evc_state* evc = &v7_0_state(instance)->common.evc;
    const int32_t e = evc->cur.ev_ext;
    const int32_t idx = ev_add(e, evc->ev_comp);
    evc->real.ev_ext = e;
    evc->normal.ev_ext = e;
    evc->cur.ev_idx = idx;
    evc->real.ev_idx = idx;
    evc->normal.ev_idx = idx;
    AE_LOG_IF(AE_LOG_EV_COMP, policy->rev_line, idx, idx, e, e,
              evc->ev_comp);
    return 1;
}

int32_t cal_ev_comp_v7(ae_algo_data* instance, const ae_evc_policy* policy) {
    ae_v7_0_evc_state* evc = &v7_0_state(instance)->common.evc;
    ae_ev_pair* pairs[] = {&evc->cur, &evc->real, &evc->normal};
    for (ae_ev_pair* pair : pairs) pair->ev_ext = ev_sub(pair->ev_idx, evc->ev_comp);
    AE_LOG_IF(AE_LOG_EV_COMP, policy->cal_line, evc->cur.ev_idx,
              evc->real.ev_idx, evc->cur.ev_ext, evc->real.ev_ext, evc->ev_comp);
    return 1;
}

int32_t get_ev_comp_gain_v7(const ae_algo_data* instance, uint32_t* isp_gain, const ae_evc_policy* policy) {
    const int32_t gain = v7_0_state(instance)->common.evc.gain;
    if (gain > 1024) {
        const uint32_t before = *isp_gain;
        *isp_gain = (before * static_cast<uint32_t>(gain)) >> 10;  // 32-bit product, wrapping by definition
        AE_LOG_IF(AE_LOG_EV_COMP, policy->gain_line, gain, before, *isp_gain);
    }
    return 1;
}

#pragma GCC diagnostic pop
