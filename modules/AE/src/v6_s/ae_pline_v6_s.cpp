#include "ae_pline_v6_s.h"

#include <math.h>

#include "ae_exp_grid.h"
#include "ae_exp_setting.h"
#include "ae_fixed_point.h"
#include "ae_gain_arith.h"
#include "ae_log.h"

namespace {

constexpr uint32_t kUnity = 1024;
constexpr uint32_t kIspUnity = 4096;
constexpr uint32_t kIspMax = 2093056;  // 511x

// The shared EV formulas take the aperture as F-number x100.
uint32_t iris_x100(uint32_t fno_x10) { return ae_trunc_u32(static_cast<double>(fno_x10) * 10.0); }

// One point of the program: an exposure and its gains (total in total mode, sensor and ISP in
// separate mode).
struct point {
    uint64_t exp;
    uint32_t gain;
    uint32_t isp;
};

uint32_t clamp_u32(uint32_t v, uint32_t lo, uint32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
uint64_t clamp_u64(uint64_t v, uint64_t lo, uint64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The program's gain mode: the first gain type from the end of list 0, then of list 1.
int32_t program_gain_mode(const ae_pline_prog_v6_s prog[2]) {
    for (int l = 0; l < 2; ++l) {
        const uint32_t n = prog[l].count < AE_PLINE_PROG_TYPES_V6_S ? prog[l].count : AE_PLINE_PROG_TYPES_V6_S;
        for (uint32_t k = n; k-- > 0;) {
            const uint32_t t = prog[l].type[k];
            if (t == AE_PLINE_SEG_SENSOR_V6_S || t == AE_PLINE_SEG_ISP_V6_S) return AE_PLINE_GAIN_SEPARATE_V6_S;
            if (t == AE_PLINE_SEG_TOTAL_V6_S) return AE_PLINE_GAIN_TOTAL_V6_S;
        }
    }
    AE_LOG("[gen_pline_table_v6_s] gain mode not found\n");
    return AE_PLINE_GAIN_TOTAL_V6_S;
}

// The limits a segment type moves its quantity to.
struct program_limits {
    uint64_t min_exp;
    uint64_t max_exp;
    uint32_t min_gain;    // device minimum sensor gain (also the least total gain)
    uint32_t max_gain;    // device maximum sensor gain
    uint32_t max_total;   // maximum total gain
};

// The point a segment of type t reaches from p, towards the dark end (forward) or the bright end.
// A type the gain mode has no quantity for moves nothing.
point move_point(point p, uint32_t t, bool forward, int32_t mode, const program_limits& lim) {
    const bool separate = mode == AE_PLINE_GAIN_SEPARATE_V6_S;
    switch (t) {
        case AE_PLINE_SEG_EXP_V6_S: p.exp = forward ? lim.max_exp : lim.min_exp; break;
        case AE_PLINE_SEG_TOTAL_V6_S:
            if (!separate) p.gain = forward ? lim.max_total : lim.min_gain;
            break;
        case AE_PLINE_SEG_SENSOR_V6_S:
            if (separate) p.gain = forward ? lim.max_gain : lim.min_gain;
            break;
        case AE_PLINE_SEG_ISP_V6_S:
            if (separate) p.isp = forward ? ae_gain_beside(lim.max_total, lim.max_gain) : kIspUnity;
            break;
        default: break;
    }
    return p;
}

int32_t point_ev(const point& p, int32_t mode, const ae_device_block_v6_s* device) {
    const uint32_t total = mode == AE_PLINE_GAIN_SEPARATE_V6_S ? ae_total_gain(p.gain, p.isp) : p.gain;
    return get_ev_v6_s(p.exp, total, device->iso_base, device->fno_x10);
}

void set_segment(ae_pline_seg_v6_s* seg, const point& bright, const point& dark, int32_t mode,
                 const ae_device_block_v6_s* device) {
    seg->ev_bright = point_ev(bright, mode, device);
    seg->ev_dark = point_ev(dark, mode, device);
    seg->exp_bright = bright.exp;
    seg->exp_dark = dark.exp;
    seg->gain_bright = bright.gain;
    seg->isp_bright = bright.isp;
    seg->gain_dark = dark.gain;
    seg->isp_dark = dark.isp;
}

// The sensor gain the sensor can take for a wanted gain w: the last gain of the list not above
// w (1024 when none), or w in whole gain steps without a list; within the device's range and
// never 0, since gains are divided by it.
uint32_t sensor_gain_rule(uint32_t w, const ae_gain_table* gains, const ae_device_block_v6_s* device) {
    uint32_t g = kUnity;
    if (gains && gains->count > 0) {
        for (uint32_t k = 0; k < gains->count; ++k) {
            if (gains->gain[k] <= w) g = gains->gain[k];
        }
    } else {
        g = device->gain_step == 0 ? 0 : w / device->gain_step * device->gain_step;
    }
    g = g < device->min_gain ? device->min_gain : g;
    g = g > device->max_gain ? device->max_gain : g;
    return g == 0 ? 1 : g;
}

// The exposure snapping of the lookup: onto the step grid above the minimum with rule R and,
// when a flicker half period lies below that, onto whole half periods (R) and back onto the
// grid; at least the minimum. A step of 0 counts as 1 ns.
struct exposure_grid {
    uint64_t min_exp;
    uint32_t step;
    uint32_t period;  // flicker half period, 0 without flicker
};

uint64_t snap_exposure(uint64_t e, const exposure_grid& grid, ae_round_fn rule) {
    if (e < grid.min_exp) return grid.min_exp;
    int64_t e1 = ae_exp_grid(static_cast<double>(e), grid.min_exp, grid.step, rule);
    if (grid.period != 0 && static_cast<int64_t>(grid.period) < e1) {
        const double periods = rule(static_cast<double>(e1) / grid.period);
        e1 = ae_exp_grid(static_cast<double>(grid.period) * periods, grid.min_exp, grid.step, rule);
    }
    return e1 > static_cast<int64_t>(grid.min_exp) ? static_cast<uint64_t>(e1) : grid.min_exp;
}

uint32_t round_u32(double v) { return ae_trunc_u32(round(v)); }
uint64_t round_u64(double v) { return ae_trunc_u64(round(v)); }

// The gain that keeps gain x exact after the exposure became snapped.
uint32_t gain_at(uint32_t gain, uint64_t exact, uint64_t snapped) {
    if (snapped == 0) return gain;
    const double g = (static_cast<double>(gain) * static_cast<double>(exact) + static_cast<double>(snapped / 2)) /
                     static_cast<double>(snapped);
    return ae_trunc_u32(g);
}

}  // namespace

int32_t get_ev_v6_s(uint64_t exp_ns, uint32_t total_gain, uint32_t gain_base, uint32_t fno_x10) {
    return get_ev(exp_ns, total_gain, gain_base, iris_x100(fno_x10));
}

uint32_t get_flicker_hz_v6_s(uint32_t flicker_mode, uint32_t auto_result) {
    if (flicker_mode == AE_V6_S_FLICKER_60HZ) return 60;
    if (flicker_mode == AE_V6_S_FLICKER_AUTO && auto_result == 1) return 60;
    return 50;
}

int32_t gen_pline_table_v6_s(ae_pline_table_v6_s* table, const ae_pline_prog_v6_s prog[2],
                             const ae_ev_setting_v6_s* start, const ae_device_block_v6_s* device, uint64_t max_exp_ns,
                             uint64_t min_exp_ns, uint32_t max_total_gain) {
    const int32_t mode = program_gain_mode(prog);
    const program_limits lim = {min_exp_ns, max_exp_ns, device->min_gain, device->max_gain, max_total_gain};

    point origin;
    origin.exp = clamp_u64(static_cast<uint64_t>(start->exp) * 1000u, min_exp_ns, max_exp_ns);
    if (mode == AE_PLINE_GAIN_SEPARATE_V6_S) {
        origin.gain = start->afe_gain;
        origin.isp = start->isp_gain;
    } else {
        origin.gain = clamp_u32(ae_total_gain(start->afe_gain, start->isp_gain), device->min_gain, max_total_gain);
        origin.isp = 0;
    }

    // Never more types than a list holds: a larger count from the caller reads as the list.
    const uint32_t n0 = prog[0].count < AE_PLINE_PROG_TYPES_V6_S ? prog[0].count : AE_PLINE_PROG_TYPES_V6_S;
    const uint32_t n1 = prog[1].count < AE_PLINE_PROG_TYPES_V6_S ? prog[1].count : AE_PLINE_PROG_TYPES_V6_S;

    point cur = origin;
    for (uint32_t k = n0; k-- > 0;) {
        const point bright = move_point(cur, prog[0].type[k], false, mode, lim);
        set_segment(&table->seg[k], bright, cur, mode, device);
        cur = bright;
    }
    cur = origin;
    for (uint32_t k = 0; k < n1; ++k) {
        const point dark = move_point(cur, prog[1].type[k], true, mode, lim);
        set_segment(&table->seg[n0 + k], cur, dark, mode, device);
        cur = dark;
    }

    const int32_t n = static_cast<int32_t>(n0 + n1);
    table->n = n;
    table->gain_mode = mode;
    table->ev_bright = n > 0 ? table->seg[0].ev_bright : 0;
    table->ev_dark = n > 0 ? table->seg[n - 1].ev_dark : 0;
    for (int32_t i = 0; i < n; ++i) {
        const ae_pline_seg_v6_s& s = table->seg[i];
        AE_LOG_IF(AE_LOG_PLINE, "[gen_plinetb_v6s] i:%d, ev:%d/%d, exp:%d/%d, gain:%d/%d\n", i, s.ev_bright, s.ev_dark,
                  ae_lo32(s.exp_bright), ae_lo32(s.exp_dark), s.gain_bright, s.gain_dark);
    }
    return 1;
}

int32_t get_exp_setting_v6_s(ae_ev_setting_v6_s* out, const ae_pline_table_v6_s* table,
                             const ae_device_block_v6_s* device, const ae_gain_table* gains, int32_t ev,
                             uint32_t flicker_hz, uint32_t fno_x10, uint64_t min_exp_ns, uint32_t exp_step_ns) {
    if (table->n <= 0) return 0;
    const int32_t n = table->n < AE_PLINE_SEGS_V6_S ? table->n : AE_PLINE_SEGS_V6_S;
    const bool separate = table->gain_mode == AE_PLINE_GAIN_SEPARATE_V6_S;
    const exposure_grid grid = {min_exp_ns, exp_step_ns == 0 ? 1u : exp_step_ns, ae_flicker_period_ns(flicker_hz)};
    const uint32_t iris = iris_x100(fno_x10);
    const uint32_t base = device->iso_base;

    uint64_t exp = 0;
    uint32_t gain = 0;  // total gain (total mode) or sensor gain
    uint32_t isp = 0;   // separate mode
    const ae_pline_seg_v6_s& first = table->seg[0];
    const ae_pline_seg_v6_s& last = table->seg[n - 1];
    if (ev >= first.ev_bright) {
        exp = snap_exposure(first.exp_bright, grid, round);
        gain = first.gain_bright;
        isp = first.isp_bright;
    } else if (ev <= last.ev_dark) {
        exp = snap_exposure(last.exp_dark, grid, round);
        gain = last.gain_dark;
        isp = last.isp_dark;
    } else {
        int32_t i = 0;
        while (i < n && !(table->seg[i].ev_dark <= ev && ev <= table->seg[i].ev_bright)) ++i;
        if (i == n) return 0;
        const ae_pline_seg_v6_s& s = table->seg[i];
        const bool gain_segment = s.exp_bright == s.exp_dark;
        if (!separate) {
            if (ev == s.ev_bright) {
                exp = snap_exposure(s.exp_bright, grid, round);
                gain = s.gain_bright;
            } else if (ev == s.ev_dark) {
                exp = snap_exposure(s.exp_dark, grid, round);
                gain = s.gain_dark;
            } else if (gain_segment) {
                exp = snap_exposure(s.exp_bright, grid, round);
                gain = round_u32(cal_gain_from_ev_v7_0(exp, base, iris, ev));
            } else if (s.gain_bright == s.gain_dark) {
                // Up first, so the gain drops to keep the EV; down when that would leave it below 1x.
                const uint64_t exact = round_u64(cal_exp_from_ev_v7_0(base, iris, ev, s.gain_bright));
                exp = snap_exposure(exact, grid, ceil);
                gain = gain_at(s.gain_bright, exact, exp);
                if (gain < kUnity) {
                    exp = snap_exposure(exact, grid, floor);
                    gain = gain_at(s.gain_bright, exact, exp);
                }
            } else {
                // Both ends vary: no setting solves it, and an exposure of 0 must not reach the host.
                return 0;
            }
        } else if (gain_segment) {
            exp = snap_exposure(s.exp_bright, grid, round);
            const uint32_t total = round_u32(cal_gain_from_ev_v7_0(exp, base, iris, ev));
            if (s.gain_bright == s.gain_dark) {
                gain = s.gain_bright == 0 ? 1 : s.gain_bright;
                isp = ae_gain_beside(total, gain);
            } else if (s.isp_bright == s.isp_dark) {
                isp = s.isp_bright;
                gain = sensor_gain_rule(ae_gain_beside(total, isp), gains, device);
            } else {
                gain = kUnity;
                isp = kIspUnity;
            }
        } else if (ae_total_gain(s.gain_bright, s.isp_bright) == ae_total_gain(s.gain_dark, s.isp_dark)) {
            const uint32_t total = ae_total_gain(s.gain_dark, s.isp_dark);
            exp = snap_exposure(round_u64(cal_exp_from_ev_v7_0(base, iris, ev, total)), grid, round);
            gain = s.gain_dark;
            isp = s.isp_dark;
        } else {
            return 0;
        }
    }

    if (!separate) {
        // Split the total gain into what the sensor can take and the ISP gain for the rest.
        const uint32_t total = gain;
        gain = sensor_gain_rule(total, gains, device);
        isp = clamp_u32(ae_gain_beside(total, gain), kIspUnity, kIspMax);
    }
    const uint64_t us = (exp + 999u) / 1000u;
    out->exp = us > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(us);
    out->afe_gain = gain;
    out->isp_gain = isp;
    return 1;
}
