/*
 * Applies an exposure compensation in EV x100 to the pline index and to a 1024-based gain, and
 * takes compensation back out of the metering statistics. The state sits in algo.pline as two
 * index pairs, idx/idx_f for metering and out_idx/out_idx_f for output; the init, lock, normal and
 * reverse steps derive one pair from the other. The normal step also sets evc.gain, which
 * get_ev_comp_gain_v6_s multiplies into the ISP gain. The restore works from evc.ev_stat, not
 * evc.ev_comp: it rewrites the luminance planes in place, then rebuilds the histograms, block
 * means and averages from them. Tuning comes from the nvram record, which may be absent.
 */
#include "ae_ev_comp_v6_s.h"

#include <math.h>
#include <string.h>

#include "ae_ev_cfg.h"
#include "ae_ext_func.h"
#include "ae_fixed_point.h"
#include "ae_log.h"
#include "ae_wide_arith.h"
#include "ae_param_Records.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"

namespace {

// A gain or factor of 1.0 in 10-bit fixed point; products with it are shifted right by 10.
constexpr int32_t kUnity = 1024;
// From this LE value on a block counts as clipped, and its luminance is read from the SE plane
// instead.
constexpr uint32_t kLeSaturated = 4095;
// The largest restored value on the LE scale; shifted right by 4 it gives 4095 for the SE plane.
constexpr uint32_t kRestoredMax = 65535;

// The result points into the tuning record itself, so what get_ev_cfg_v6_s writes through it is
// seen by the later steps. It is null while no record is set, and callers must test for that.
ae_evc_cfg* evc_cfg(const ae_algo_data* instance) {
    config::ae_group_Param* nvram = v6_s_state(instance)->res.nvram;
    return nvram ? &nvram->flowft.evc : nullptr;
}

// The finer-index offset of a compensation e (EV x100): one finer index is 10 / base EV x100;
// bases above 10 carry nothing.
int32_t index_offset(int32_t e, int32_t base) {
    // The integer division fixes the step first: base 5 gives 2 per finer index, so e = 30 moves
    // 15 finer indices. A base above 10 gives 0 here, which the next line must catch before
    // dividing.
    const int32_t per_index = base > 0 ? 10 / base : 0;
    return per_index == 0 ? 0 : e / per_index;
}

// Takes 64 bits so that callers can add or subtract an offset without overflow before the limit.
// The lower bound is applied last and wins if the bounds cross.
int32_t clamp_i32(int64_t v, int32_t lo, int32_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return static_cast<int32_t>(v);
}

// The divisor from finer to pline index. A base of zero or less counts as 1, which keeps the
// divisions by it defined and makes both indices step alike.
int32_t base_of(const ae_v6_s_pline_state& p) { return p.finer_base > 0 ? p.finer_base : 1; }

// out finer := finer + offset within the finer range; out pline := out finer / base.
void set_output(ae_v6_s_pline_state* p, int32_t finer, int32_t offset) {
    // The pline index is derived from the already limited finer index, so the two outputs agree
    // even when the offset runs into a bound.
    p->out_idx_f = clamp_i32(static_cast<int64_t>(finer) + offset, p->idx_f_min, p->idx_f_max);
    p->out_idx = p->out_idx_f / base_of(*p);
}

// The in and out thresholds of the current compensation, in EV x1000.
void get_ev_stable_thd(ae_v6_s_algo* a, const ae_evc_cfg* cfg) {
    const int32_t e = a->evc.ev_comp;
    if (e == 0) {
        a->evc.in_thd = 0;
        a->evc.out_thd = 0;
        AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[get_ev_stable_thd] skip restore ev stat, ev=%d\n", e);
        return;
    }
    // The compensation against its full-effect level; without a level the full values apply.
    double q = 1.0;
    // A zero level must not reach the division. With a level of 100, e = 50 gives q = 0.5, and e =
    // 150 is limited to 100 and gives 1.0.
    if (cfg->stable_thd != 0) {
        const int32_t limited = e < cfg->stable_thd ? e : cfg->stable_thd;
        q = fabs(static_cast<double>(limited) / cfg->stable_thd);
    }
    const int32_t b = base_of(a->pline);
    // The tuning is scaled and cut to whole steps before the conversion to EV x1000: tuning 5 with
    // q = 0.5 gives 2, and with base 5 that is 40. A nonzero tuning that scales down to 0 still
    // gets 100 / b, here 20, so a small compensation does not close the threshold altogether.
    auto scaled = [&](int32_t tuning) {
        const double part = trunc(static_cast<double>(tuning) * q);
        const int32_t v = ae_trunc_i32(part * 100.0 / b);
        return v == 0 && tuning != 0 ? 100 / b : v;
    };
    a->evc.in_thd = scaled(cfg->stable_in);
    a->evc.out_thd = scaled(cfg->stable_out);
    AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[get_ev_stable_thd] ev:%d, ev_base:%d, in:%d/%d, out:%d/%d\n", e, b,
              cfg->stable_in, a->evc.in_thd, cfg->stable_out, a->evc.out_thd);
}

// The four index lines of the offset steps share their tail.
#define AE_EVC_INDEX_FORMAT "ev_idx:%d/%d, idx:%d/%d, idx_f:%d/%d, max:%d/%d, min:%d/%d\n"
#define AE_EVC_INDEX_ARGS(p, offset, per_index)                                                              \
    offset, per_index, (p).idx, (p).out_idx, (p).idx_f, (p).out_idx_f, (p).idx_max, (p).idx_f_max, (p).idx_min, \
        (p).idx_f_min

// The init and lock steps: one index pair taken from the other, then moved by the offset (init:
// the metering pair back from the output pair; lock: the output pair on from the metering pair).
void offset_step(ae_algo_data* instance, bool to_output, const char* tag) {
    ae_v6_s_algo* a = &v6_s_state(instance)->algo;
    ae_v6_s_pline_state& p = a->pline;
    const int32_t e = a->evc.ev_comp;
    // The source pair is copied whole before the zero test, so with no compensation both pairs end
    // up equal.
    if (to_output) {
        p.out_idx = p.idx;
        p.out_idx_f = p.idx_f;
    } else {
        p.idx = p.out_idx;
        p.idx_f = p.out_idx_f;
    }
    // Only this zero case writes the gain; with a nonzero compensation the step moves indices and
    // leaves evc.gain as it was.
    if (e == 0) {
        a->evc.gain = kUnity;
        AE_LOG("[%s] skip 0 ev comp, ev=%d\n", tag, e);
        return;
    }
    const int32_t b = base_of(p);
    const int32_t o = index_offset(e, b);
    if (to_output) {
        set_output(&p, p.idx_f, o);
    } else {
        // The inverse of set_output: with base 5 and e = 100 the offset is 50, so an output finer
        // index of 300 gives a metering index of 250 and a pline index of 50. Where the clamp
        // takes effect, adding the offset again no longer leads back to the same output.
        p.idx_f = clamp_i32(static_cast<int64_t>(p.out_idx_f) - o, p.idx_f_min, p.idx_f_max);
        p.idx = p.idx_f / b;
    }
    AE_LOG("[%s] ev_comp:%d, " AE_EVC_INDEX_FORMAT, tag, e, AE_EVC_INDEX_ARGS(p, o, 10 / b));
}

// ---- statistic restore ----

// The restore row of a factor r: row 0 up to its key, row 1 from its key, blended between.
ae_evc_lut_row get_ev_lut(const ae_evc_cfg* cfg, uint32_t r) {
    const ae_evc_lut_row& a = cfg->lut[0];
    const ae_evc_lut_row& b = cfg->lut[1];
    ae_evc_lut_row row;
    if (static_cast<int64_t>(r) <= a.ev) {
        // The first test wins, so a factor at or below the first key takes row 0 even if the keys
        // are equal or out of order.
        row = a;
    } else if (static_cast<int64_t>(r) >= b.ev) {
        row = b;
    } else {
        // a.ev < r < b.ev, so b.ev is positive.
        const int64_t num = static_cast<int64_t>(b.ev) - r;
        auto mix = [&](int32_t va, int32_t vb) { return ae_trunc_i32(va + (static_cast<double>(vb) - va) * num / b.ev); };
        row.ev = static_cast<int32_t>(r);
        for (int k = 0; k < 4; ++k) row.node[k] = mix(a.node[k], b.node[k]);
        for (int k = 0; k < 5; ++k) row.ratio[k] = mix(a.ratio[k], b.ratio[k]);
    }
    AE_LOG("[get_ev_lut] ev:%d, node:%d/%d/%d/%d, ratio:%d/%d/%d/%d/%d\n", static_cast<int32_t>(r), row.node[0],
           row.node[1], row.node[2], row.node[3], row.ratio[0], row.ratio[1], row.ratio[2], row.ratio[3], row.ratio[4]);
    return row;
}

// The restored value of a luminance y (LE scale, up to 16 x 4095); 0 for a band whose ratio is 0
// (the value is then kept).
uint32_t restore_value(const ae_evc_lut_row& lut, uint32_t r, uint32_t y) {
    uint32_t band = 0;
    // Counts the nodes strictly below y, which gives a band of 0 to 4; a y equal to a node stays
    // in the lower band. The count picks the right band only if the nodes rise.
    for (int k = 0; k < 4; ++k) {
        if (lut.node[k] < static_cast<int64_t>(y)) ++band;
    }
    // The ratio is a percentage that divides a factor below 1024 and multiplies one from 1024 up.
    // With r = 512 and ratio 100, k is 512 and y = 1000 becomes 500; with r = 2048 and ratio 50, k
    // is 1024 and y stays as it is.
    const int64_t ratio = lut.ratio[band];
    // A zero ratio would wipe the block out: the block keeps its value.
    if (ratio == 0 && (r < static_cast<uint32_t>(kUnity) || y != 0)) return 0;
    int64_t k;
    if (r < static_cast<uint32_t>(kUnity)) {
        // The zero test above has already returned for a zero ratio in this branch, so the
        // division is defined.
        k = static_cast<int64_t>(r) * 100 / ratio;
    } else {
        k = (y == 0 ? 70 : ratio) * static_cast<int64_t>(r) / 100;
    }
    // Far above what saturates the result, and small enough that k x y stays in 64 bits.
    if (k > (static_cast<int64_t>(1) << 40)) k = static_cast<int64_t>(1) << 40;
    if (k < 0) k = 0;  // a negative ratio from the tuning restores to the least value
    int64_t v = (k * y) >> 10;
    // The floor of 1 keeps 0 free as the sign for an unchanged block. A black block that is
    // restored therefore comes out as 1.
    if (v < 1) v = 1;
    if (v > kRestoredMax) v = kRestoredMax;
    return static_cast<uint32_t>(v);
}

// Samples every tenth row and, in each, columns 0, 10 up to 110; columns beyond the grid are
// logged as 0 and not read.
void log_grid(const uint8_t* raw, const ae_v6_s_grid& g) {
    static const size_t kPlanes[2] = {AE_V6_S_RAW_PLANE_Y, AE_V6_S_RAW_PLANE_SE_Y};
    for (int p = 0; p < 2; ++p) {
        for (uint32_t r = 0; r < g.rows; r += 10) {
            uint32_t v[12];
            for (uint32_t c = 0; c < 12; ++c) v[c] = c * 10 < g.cols ? v6_s_load_u16(raw, v6_s_plane_at(kPlanes[p], g, r, c * 10)) : 0;
            if (p == 0) {
                AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[restore_ev_raw] LE:Y[%d] %d %d %d %d | %d %d %d %d | %d %d %d %d\n", r,
                          v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
            } else {
                AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[restore_ev_raw] SE:Y[%d] %d %d %d %d | %d %d %d %d | %d %d %d %d\n", r,
                          v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
            }
        }
    }
}

// [first, end) of one axis of the statistics window (its ends inclusive) inside 0..count.
struct span {
    uint32_t first;
    uint32_t end;
};

// The inclusive end becomes exclusive and is cut to the grid: 3 to 20 on an axis of 16 gives [3,
// 16). An inverted window, or one wholly outside the grid, becomes an empty span, so the
// differences end - first taken later cannot wrap.
span window_axis(int32_t first, int32_t last, uint32_t count) {
    int64_t f = first < 0 ? 0 : first;
    int64_t e = static_cast<int64_t>(last) + 1;
    if (e > count) e = count;
    if (e < f) e = f;
    return {static_cast<uint32_t>(f), static_cast<uint32_t>(e)};
}

// Means of the window's blocks in parts x parts cells (cells ceil(span / parts) blocks wide).
void block_means(uint8_t* block, size_t at, size_t plane, const uint8_t* raw, const ae_v6_s_grid& g, span cols, span rows,
                 uint32_t parts) {
    // Rounding up lets the parts cover the whole span, with the last cells smaller: 17 blocks in 5
    // parts give widths 4, 4, 4, 4 and 1. The minimum of 1 applies to an empty span.
    const uint32_t cw = ((cols.end - cols.first) + parts - 1) / parts > 0 ? ((cols.end - cols.first) + parts - 1) / parts : 1;
    const uint32_t rh = ((rows.end - rows.first) + parts - 1) / parts > 0 ? ((rows.end - rows.first) + parts - 1) / parts : 1;
    for (uint32_t i = 0; i < parts; ++i) {
        for (uint32_t j = 0; j < parts; ++j) {
            uint64_t sum = 0;
            uint32_t n = 0;
            for (uint32_t r = rows.first + i * rh; r < rows.end && r < rows.first + (i + 1) * rh; ++r) {
                for (uint32_t c = cols.first + j * cw; c < cols.end && c < cols.first + (j + 1) * cw; ++c) {
                    sum += v6_s_load_u16(raw, v6_s_plane_at(plane, g, r, c));
                    ++n;
                }
            }
            // Cells are stored row by row as 32-bit words. A cell with no blocks stores 0, as
            // happens to cells 10 to 14 when a span of 10 is split into 15 parts.
            v6_s_store_u32(block, at + 4u * (i * parts + j), n == 0 ? 0u : static_cast<uint32_t>(sum / n));
        }
    }
}

// The histograms of one plane over the window and over its centre half; returns their totals.
void rebuild_histograms(uint8_t* raw, const ae_v6_s_grid& g, size_t plane, size_t hist, size_t cen_hist, span cols,
                        span rows, uint32_t totals[2]) {
    // The histograms lie in the same raw buffer as the planes and are counted up in place, so they
    // must start from zero.
    memset(raw + hist, 0, 4u * AE_V6_S_HIST_BINS);
    memset(raw + cen_hist, 0, 4u * AE_V6_S_HIST_BINS);
    const uint32_t w = cols.end - cols.first;
    const uint32_t h = rows.end - rows.first;
    // The middle half of each axis: a width of 10 gives columns 2 up to but not including 7. A
    // width of 1 gives an empty centre and a centre total of 0.
    const span cen_cols = {cols.first + w / 4, cols.first + w * 3 / 4};
    const span cen_rows = {rows.first + h / 4, rows.first + h * 3 / 4};
    totals[0] = totals[1] = 0;
    for (uint32_t r = rows.first; r < rows.end; ++r) {
        for (uint32_t c = cols.first; c < cols.end; ++c) {
            // Each bin spans four luminance levels, so 4095 falls in bin 1023; anything past the
            // table is counted in the last bin.
            uint32_t bin = v6_s_load_u16(raw, v6_s_plane_at(plane, g, r, c)) / 4u;
            if (bin >= AE_V6_S_HIST_BINS) bin = AE_V6_S_HIST_BINS - 1;
            v6_s_store_u32(raw, hist + 4u * bin, v6_s_load_u32(raw, hist + 4u * bin) + 1u);
            ++totals[0];
            if (r >= cen_rows.first && r < cen_rows.end && c >= cen_cols.first && c < cen_cols.end) {
                v6_s_store_u32(raw, cen_hist + 4u * bin, v6_s_load_u32(raw, cen_hist + 4u * bin) + 1u);
                ++totals[1];
            }
        }
    }
}

}  // namespace

// Turns a host code in steps of 0.1 EV into EV x100: code 5 gives 50 and code 41 gives -10.
int32_t conv_ev_comp_v6_s(uint32_t code) {
    // Codes above 40 are steps down: 41 is -0.1 EV.
    if (code <= 40) return static_cast<int32_t>(code) * 10;
    return ae_trunc_i32(400.0 - static_cast<double>(code) * 10.0);
}

// Reports whether a restore has anything to do: the tuning exists, the feature is enabled and the
// statistics carry a nonzero compensation.
int32_t check_evc_restore_v6_s(const ae_algo_data* instance) {
    const ae_evc_cfg* cfg = evc_cfg(instance);
    return cfg && cfg->en != 0 && v6_s_state(instance)->algo.evc.ev_stat != 0 ? 1 : 0;
}

int32_t get_ev_cfg_v6_s(ae_algo_data* instance) {
    ae_evc_cfg* cfg = evc_cfg(instance);
    if (!cfg) return 1;  // no tuning record before the init
    // The current value is passed as the default and the result is written back to the record, so
    // it holds for the later steps too.
    cfg->en = ae_get_prop_int("vendor.debug.ae.ev.enable", cfg->en);
    read_ev_cfg_props(cfg);
    log_ev_cfg(cfg);
    // The thresholds use both the tuning just read and the current evc.ev_comp, so they follow the
    // property reads, and a later change of the compensation needs another call.
    get_ev_stable_thd(&v6_s_state(instance)->algo, cfg);
    return 1;
}

void cal_init_ev_comp_v6_s(ae_algo_data* instance) { offset_step(instance, false, "cal_init_ev_comp_v6_s"); }

void cal_lock_ev_comp_v6_s(ae_algo_data* instance) { offset_step(instance, true, "cal_lock_ev_comp_v6_s"); }

void cal_normal_ev_comp_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo* a = &v6_s_state(instance)->algo;
    ae_v6_s_pline_state& p = a->pline;
    const ae_evc_cfg* cfg = evc_cfg(instance);
    const int32_t e = a->evc.ev_comp;
    // The output starts as a copy of the metering pair, so the early returns below leave it
    // without compensation.
    p.out_idx = p.idx;
    p.out_idx_f = p.idx_f;
    if (e == 0) {
        a->evc.gain = kUnity;
        AE_LOG("[cal_normal_ev_comp_v6_s] skip 0 ev comp, ev=%d\n", e);
        return;
    }
    const int32_t trans = cfg ? cfg->trans_thd : 0;
    int32_t index_part;
    int32_t gain_part;
    if (cfg && cfg->en != 0) {
        // The offset carries the compensation up to the transition threshold, the gain the rest.
        index_part = e < trans ? e : trans;
        gain_part = e > trans ? ae_sat_i32(static_cast<int64_t>(e) - trans) : 0;  // the threshold is a tuning word
    } else if (a->flow.lock[0] == 0) {
        // With the split disabled or no tuning, compensation is applied here only while lock[0] is
        // set, and then through the index alone.
        a->evc.gain = kUnity;
        AE_LOG("[cal_normal_ev_comp_v6_s] skip ev comp without lock, ev=%d\n", e);
        return;
    } else {
        index_part = e;
        gain_part = 0;
    }
    const int32_t b = base_of(p);
    const int32_t o = index_offset(index_part, b);
    set_output(&p, p.idx_f, o);
    // The gain never carries more than the pline steps left above the output index (0.1 EV each).
    const int64_t headroom = (static_cast<int64_t>(p.idx_max) - p.out_idx) * 10;
    const int64_t carried = gain_part < headroom ? gain_part : headroom;
    a->evc.gain = gain_part != 0 ? ae_trunc_i32(pow(2.0, static_cast<double>(carried) / 100.0) * kUnity) : kUnity;
    AE_LOG("[cal_normal_ev_comp_v6_s] ev_comp:%d, ev_gain:%d/%d, trans_thd:%d, gain_comp:%d, " AE_EVC_INDEX_FORMAT, e,
           a->evc.gain, ae_trunc_i32(static_cast<double>(headroom)), trans, gain_part,
           AE_EVC_INDEX_ARGS(p, o, 10 / b));
}

void reverse_normal_ev_comp_v6_s(ae_algo_data* instance, int32_t idx, int32_t idx_f) {
    ae_v6_s_pline_state& p = v6_s_state(instance)->algo.pline;
    // The distances to the old output must be taken before it is overwritten below. The metering
    // pair moves by the same distance: with idx 100 and output 110, a given 105 makes idx 95,
    // which keeps the gap of 10 unless a bound cuts it.
    const int64_t d = static_cast<int64_t>(idx) - p.out_idx;
    const int64_t d_f = static_cast<int64_t>(idx_f) - p.out_idx_f;
    const int32_t before = p.idx;
    const int32_t before_f = p.idx_f;
    p.idx = clamp_i32(p.idx + d, p.idx_min, p.idx_max);
    p.idx_f = clamp_i32(p.idx_f + d_f, p.idx_f_min, p.idx_f_max);
    const int32_t before_ext = p.out_idx;
    const int32_t before_f_ext = p.out_idx_f;
    // The given output is taken as it is; only the metering pair is limited to the index range.
    p.out_idx = idx;
    p.out_idx_f = idx_f;
    AE_LOG("[reverse_normal_ev_comp_v6_s] offset:%d/%d, sign:%d/%d, idx:%d/%d, idx_ext:%d/%d, idx_f:%d/%d, "
           "idx_f_ext:%d/%d\n",
           ae_trunc_i32(static_cast<double>(d < 0 ? -d : d)), ae_trunc_i32(static_cast<double>(d_f < 0 ? -d_f : d_f)),
           d < 0 ? -1 : 1, d_f < 0 ? -1 : 1, before, p.idx, before_ext, p.out_idx, before_f, p.idx_f, before_f_ext,
           p.out_idx_f);
}

void get_ev_comp_gain_v6_s(const ae_algo_data* instance, uint32_t* isp_gain) {
    const int32_t gain = v6_s_state(instance)->algo.evc.gain;
    // A gain of 1024 or less leaves the ISP gain alone. The product is formed in 64 bits and
    // saturates: an ISP gain of 2048 with 1448 gives 2896.
    if (gain > kUnity) {
        const uint32_t before = *isp_gain;
        const uint64_t g = (static_cast<uint64_t>(before) * static_cast<uint32_t>(gain)) >> 10;
        *isp_gain = g > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(g);
        AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[get_ev_comp_gain_v6_s] ev_gain:%d, isp_gain:%d/%d\n", gain, before, *isp_gain);
    }
}

// Returns 1 on every path, so the result does not tell whether anything was restored. The planes
// are rewritten in place, so a second call on the same statistics would apply the factor again.
int32_t restore_ev_stat_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    const ae_evc_cfg* cfg = evc_cfg(instance);
    if (!cfg || cfg->en == 0) {
        AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[restore_ev_stat_v6_s] skip ev comp, en=%d\n", cfg ? cfg->en : 0);
        return 1;
    }
    uint8_t* raw = s->res.stat_raw;
    uint8_t* block = s->res.stat_block;
    uint8_t* calc = s->res.stat_calc;
    if (!raw || !block || !calc) return 1;  // no statistics this frame
    const ae_v6_s_grid g = v6_s_raw_grid(raw);
    AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[restore_ev_raw] original AE raw\n");
    log_grid(raw, g);

    const int32_t ev = s->algo.evc.ev_stat;
    if (ev == 0) {
        AE_LOG("[restore_ev_stat_v6_s] skip restore ev stat, ev=%d\n", ev);
        return 1;
    }
    // The sign is turned because the compensation is taken out: ev = 100 gives r = 512, which
    // halves the luminance, and ev = -100 gives 2048.
    const double exponent = -static_cast<double>(ev) / 100.0;
    const uint32_t r = ae_trunc_u32(pow(2.0, exponent) * kUnity);
    const ae_evc_lut_row lut = get_ev_lut(cfg, r);

    for (uint32_t row = 0; row < g.rows; ++row) {
        for (uint32_t col = 0; col < g.cols; ++col) {
            const size_t le_at = v6_s_plane_at(AE_V6_S_RAW_PLANE_Y, g, row, col);
            const size_t se_at = v6_s_plane_at(AE_V6_S_RAW_PLANE_SE_Y, g, row, col);
            const uint32_t le = v6_s_load_u16(raw, le_at);
            // SE values count 16 LE steps. With LE at 4095 and SE at 500, y is 8000; at r = 512
            // and ratio 100 it is restored to 4000, stored as LE 4000 and SE 250.
            const uint32_t y = le >= kLeSaturated ? v6_s_load_u16(raw, se_at) * 16u : le;
            const uint32_t v = restore_value(lut, r, y);
            // Both planes of the block stay untouched, so the pair remains consistent.
            if (v == 0) continue;
            v6_s_store_u16(raw, se_at, static_cast<uint16_t>(v >> 4));
            v6_s_store_u16(raw, le_at, static_cast<uint16_t>(v < kLeSaturated ? v : kLeSaturated));
        }
    }
    AE_LOG("[restore_ev_raw] ev comp:%d, ev ratio:%f, ev val:%d\n", ev, exponent, r);
    AE_LOG_IF(AE_LOG_EV_COMP_V6_S, "[restore_ev_raw] restore AE raw\n");
    log_grid(raw, g);

    // The window holds first and last column, then first and last row. Everything rebuilt from
    // here on reads the planes as restored above, so it must come after that loop.
    int32_t win[4];
    memcpy(win, calc + AE_V6_S_CALC_WIN, sizeof win);
    const span cols = window_axis(win[0], win[1], g.cols);
    const span rows = window_axis(win[2], win[3], g.rows);

    uint32_t le_totals[2];
    uint32_t se_totals[2];
    rebuild_histograms(raw, g, AE_V6_S_RAW_PLANE_Y, AE_V6_S_RAW_HIST_Y, AE_V6_S_RAW_HIST_CEN_Y, cols, rows, le_totals);
    rebuild_histograms(raw, g, AE_V6_S_RAW_PLANE_SE_Y, AE_V6_S_RAW_HIST_SE_Y, AE_V6_S_RAW_HIST_SE_CEN_Y, cols, rows,
                       se_totals);
    const uint32_t totals[4][2] = {{AE_V6_S_HIST_TOTAL_Y, le_totals[0]},
                                   {AE_V6_S_HIST_TOTAL_CEN_Y, le_totals[1]},
                                   {AE_V6_S_HIST_TOTAL_SE_Y, se_totals[0]},
                                   {AE_V6_S_HIST_TOTAL_SE_CEN_Y, se_totals[1]}};
    // The same index addresses the totals in the calc record and in the flow state, and both are
    // written to keep them equal.
    for (const auto& t : totals) {
        v6_s_store_u32(calc, AE_V6_S_CALC_HIST_TOTALS + 4u * t[0], t[1]);
        s->algo.flow.hist_total[t[0]] = t[1];
    }

    block_means(block, AE_V6_S_BLOCK_5X5, AE_V6_S_RAW_PLANE_Y, raw, g, cols, rows, 5);
    block_means(block, AE_V6_S_BLOCK_5X5_SE, AE_V6_S_RAW_PLANE_SE_Y, raw, g, cols, rows, 5);
    block_means(block, AE_V6_S_BLOCK_15X15, AE_V6_S_RAW_PLANE_Y, raw, g, cols, rows, 15);
    block_means(block, AE_V6_S_BLOCK_15X15_SE, AE_V6_S_RAW_PLANE_SE_Y, raw, g, cols, rows, 15);

    // The averages as the restored blocks give them; the CWV restored as a block of its value.
    uint64_t sum = 0;
    for (uint32_t row = rows.first; row < rows.end; ++row) {
        for (uint32_t col = cols.first; col < cols.end; ++col) sum += v6_s_load_u16(raw, v6_s_plane_at(AE_V6_S_RAW_PLANE_Y, g, row, col));
    }
    // An empty window gives 0 here, and the average then keeps its earlier value, which also
    // avoids a division by zero.
    const uint32_t n = (cols.end - cols.first) * (rows.end - rows.first);
    const uint32_t avg_before = v6_s_load_u32(calc, AE_V6_S_CALC_AVG_Y);
    const uint32_t cwv_before = v6_s_load_u32(calc, AE_V6_S_CALC_CWV);
    const uint32_t avg = n == 0 ? avg_before : static_cast<uint32_t>(sum / n);
    const uint32_t cwv_restored = restore_value(lut, r, cwv_before);
    // A result of 0 means keep, as for the blocks; other results are limited to the LE range.
    const uint32_t cwv = cwv_restored == 0 ? cwv_before : (cwv_restored < kLeSaturated ? cwv_restored : kLeSaturated);
    v6_s_store_u32(calc, AE_V6_S_CALC_AVG_Y, avg);
    v6_s_store_u32(calc, AE_V6_S_CALC_CWV, cwv);
    AE_LOG("[restore_ev_blk] avg y:(%d/%d), cwv:(%d/%d)\n", avg_before, avg, cwv_before, cwv);
    return 1;
}
