#include "ae_exp_setting.h"

#include <cinttypes>
#include <math.h>
#include <string.h>

#include "ae_fixed_point.h"
#include "ae_gain_arith.h"
#include "ae_log.h"
#include "ae_pline_rows.h"
#include "ae_ratio.h"

namespace {

uint32_t saturate32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

// (a x b + round) / d for d > 0: exact while the numerator fits 64 bits; an exposure (ns) times
// the gains passes that (a second at 16x AFE and 511x ISP gain), and the quotient is then formed in
// floating point and held to u64 instead of wrapping.
uint64_t scaled_quotient(uint64_t a, uint64_t b, uint64_t d, uint64_t round) {
    uint64_t n;
    if (!__builtin_mul_overflow(a, b, &n) && !__builtin_add_overflow(n, round, &n)) return n / d;
    return ae_trunc_u64((static_cast<double>(a) * static_cast<double>(b) + static_cast<double>(round)) /
                        static_cast<double>(d));
}
uint64_t scaled_quotient(uint64_t a, uint64_t b, uint64_t d) { return scaled_quotient(a, b, d, d / 2); }

// gain x exposure / new exposure: the gain that keeps the product after an exposure rounding
// (the gain itself when the new exposure is 0).
uint32_t gain_after_rounding(uint32_t gain, uint64_t exp, uint64_t rounded) {
    return rounded == 0 ? gain : saturate32(scaled_quotient(gain, exp, rounded, 0));
}

// A real gain or exposure rounded to the nearest whole number (halves away from zero).
uint32_t round_u32(double v) { return ae_trunc_u32(round(v)); }
uint64_t round_u64(double v) { return ae_trunc_u64(round(v)); }

// The lookup shared by get_exp_setting_v7_0 and get_exp_setting_fix_isp_v7_0; fix_isp selects the
// second one's rules.
int32_t lookup_exp_setting(ae_exp_entry* entry, const ae_pline_info* pline, const ae_device_info* device,
                           const ae_gain_table* gains, int32_t ev, uint32_t flicker_hz, uint32_t iris, bool fix_isp) {
    const char* tag = fix_isp ? "get_exp_setting_fix_isp_v7_0" : "get_exp_setting_v7_0";
    const uint32_t n = ae_pline_row_count(pline);
    if (n == 0) {
        AE_LOG("[%s] invalid rt pline, cnt:0\n", tag);
        return 0;
    }
    const uint32_t mode = pline->gain_mode;
    // Whether the rows are read as holding an ISP gain beside the AFE gain.
    const bool separate_rows = fix_isp ? (mode & AE_GAIN_MODE_TOTAL) == 0 : mode == AE_GAIN_MODE_SEPARATE;
    const ae_pline_row& first = pline->row[0];
    const ae_pline_row& last = pline->row[n - 1];
    const uint64_t floor_exp = first.exp_min > device->min_time_ns ? first.exp_min : device->min_time_ns;

    // The exposure and the two gains; outside separate rows the second gain starts as a copy of
    // the total gain in afe.
    uint64_t exp = 0;
    uint32_t afe = 0;
    uint32_t isp = 0;
    if (ev >= first.ev_max) {
        exp = floor_exp;
        afe = first.afe_min;
        isp = separate_rows ? first.isp_min : first.afe_min;
    } else if (ev <= last.ev_min) {
        exp = last.exp_max;
        afe = last.afe_max;
        isp = separate_rows ? last.isp_max : last.afe_max;
    } else {
        uint32_t idx = 0;
        while (idx < n && !(pline->row[idx].ev_min <= ev && ev <= pline->row[idx].ev_max)) ++idx;
        if (idx == n) {
            AE_LOG("[%s] invalid ev and rt pline, ev:%d\n", tag, ev);
            return 0;
        }
        const ae_pline_row& row = pline->row[idx];
        const uint32_t period = row.no_flicker ? 0 : ae_flicker_period_ns(flicker_hz);
        if (ev == row.ev_max) {
            exp = row.exp_min;
            afe = row.afe_min;
            isp = separate_rows ? row.isp_min : row.afe_min;
        } else if (ev == row.ev_min) {
            exp = row.exp_max;
            afe = row.afe_max;
            isp = separate_rows ? row.isp_max : row.afe_max;
        } else if (row.exp_max == row.exp_min) {
            exp = row.exp_min;
            const uint32_t g = round_u32(cal_gain_from_ev_v7_0(exp, device->iso_base, iris, ev));
            if (separate_rows) {
                if (row.afe_max == row.afe_min) {
                    afe = row.afe_max;
                    isp = ae_gain_beside(g, afe);
                } else if (row.isp_max == row.isp_min) {
                    isp = row.isp_max;
                    afe = quantize_gain_v7_0(device, gains, ae_gain_beside(g, isp));
                } else {
                    afe = quantize_gain_v7_0(device, gains, ae_gain_beside(g, row.isp_min));
                    isp = ae_gain_beside(g, afe);
                }
            } else {
                afe = isp = g;
            }
        } else if (!separate_rows && row.afe_min == row.afe_max) {
            // The exposure moves at one total gain: round it up to the flicker grid and lower the
            // gain to match, or down and raise the gain when that would fall below the minimum.
            const uint32_t g = row.afe_min;
            const uint64_t e = round_u64(cal_exp_from_ev_v7_0(device->iso_base, iris, ev, g));
            uint64_t x = ae_round_exp_to_flicker(e, period, ceil, device->exp_unit, row.exp_min);
            uint32_t t = gain_after_rounding(g, e, x);
            if (t < ae_min_total_gain(device)) {
                x = ae_round_exp_to_flicker(e, period, floor, device->exp_unit, row.exp_min);
                t = gain_after_rounding(g, e, x);
            }
            exp = x;
            afe = isp = t;
        } else if ((mode & AE_GAIN_MODE_SEPARATE) && row.afe_max == row.afe_min && row.isp_max == row.isp_min) {
            // The exposure moves at fixed AFE and ISP gains.
            const uint64_t e = round_u64(cal_exp_from_ev_v7_0(device->iso_base, iris, ev, ae_total_gain(row.afe_min, row.isp_min)));
            uint64_t x = ae_round_exp_to_flicker(e, period, fix_isp ? ae_round_fn(round) : ae_round_fn(ceil), device->exp_unit, floor_exp);
            if (x > last.exp_max || gain_after_rounding(row.afe_min, e, x) < device->min_gain) {
                x = ae_round_exp_to_flicker(e, period, floor, device->exp_unit, floor_exp);
            }
            const uint32_t g = ae_trunc_u32(cal_gain_from_ev_v7_0(x, device->iso_base, iris, ev));
            exp = x;
            afe = quantize_gain_v7_0(device, gains, ae_gain_beside(g, row.isp_min));
            isp = fix_isp ? row.isp_min : ae_clamp_isp(ae_gain_beside(g, afe));
            if (!fix_isp && mode != AE_GAIN_MODE_SEPARATE) isp = afe;  // the second gain copies the total
        } else {
            AE_LOG("[%s] invalid rt pline, idx:%d, exp:%d/%d, gain:%d/%d/%d/%d\n", tag, idx, ae_lo32(row.exp_min),
                   ae_lo32(row.exp_max), row.afe_min, row.afe_max, row.isp_min, row.isp_max);
            exp = 0;
            afe = isp = 0;
        }
    }

    // The gain-mode step: split a total gain T (afe) with its second value T2 (isp).
    if (fix_isp) {
        if (mode & AE_GAIN_MODE_TOTAL) {
            const uint32_t t = afe;
            afe = quantize_gain_v7_0(device, gains, t);
            isp = ae_clamp_isp(ae_gain_beside(t, afe));
        }
    } else if (mode != AE_GAIN_MODE_SEPARATE) {
        const uint32_t t = afe;
        const uint32_t t2 = isp;
        if (mode & AE_GAIN_MODE_TOTAL) {
            const uint32_t afe1 = quantize_gain_v7_0(device, gains, t2);
            const uint32_t isp1 = ae_clamp_isp(ae_gain_beside(t2, afe1));
            afe = quantize_gain_v7_0(device, gains, ae_gain_beside(t, isp1));
            isp = ae_clamp_isp(ae_gain_beside(t, afe));
        } else {
            afe = 1024;
            isp = (mode & AE_GAIN_MODE_ISP_ONLY) ? ae_clamp_isp(static_cast<uint64_t>(t) * 4) : AE_ISP_GAIN_MIN;
        }
        if (mode & AE_GAIN_MODE_AFE_REQUANT) afe = quantize_gain_v7_0(device, gains, t);
    }

    entry->exp = exp;
    entry->afe = afe;
    entry->isp = isp;
    entry->iso = cal_ev_ratio_floor(4096, device->iso_base, afe, isp, 1024);
    entry->ev = get_ev(exp, ae_total_gain(afe, isp), device->iso_base, iris);
    entry->iris = iris;
    entry->iso_base = device->iso_base;
    return 1;
}

}  // namespace

int32_t get_ev(uint64_t exp_ns, uint32_t gain, uint32_t iso_base, uint32_t iris) {
    if (exp_ns == 0 || iso_base == 0) {
        AE_LOG("[get_ev] input is wrong, exp_ns:%d, gain_base:%d\n", ae_lo32(exp_ns), iso_base);
        return 0;
    }
    const double stops = 2.0 * log2(iris / 100.0) + log2(1e9 / static_cast<double>(exp_ns)) -
                         log2(static_cast<double>(iso_base) * gain / 1024.0 / 3.125);
    // A zero gain (or iris) makes the logarithm infinite: the EV is held at the end it runs to.
    return ae_trunc_i32(round(1000.0 * stops));
}

double cal_gain_from_ev_v7_0(uint64_t exp_ns, uint32_t iso_base, uint32_t iris, int32_t ev) {
    const double stops = 2.0 * log2(iris / 100.0) + log2(1e9 / static_cast<double>(exp_ns)) - ev / 1000.0;
    return exp2(stops) * 3.125 * 1024.0 / iso_base;
}

double cal_exp_from_ev_v7_0(uint32_t iso_base, uint32_t iris, int32_t ev, double gain) {
    const double stops = ev / 1000.0 + log2(iso_base * gain / 1024.0 / 3.125) - 2.0 * log2(iris / 100.0);
    return 1e9 / exp2(stops);
}

uint32_t round_exp_to_flicker_v7_0(uint64_t exp_ns, uint32_t flicker_hz, ae_round_fn round_fn, uint32_t exp_unit,
                                   uint64_t base) {
    return saturate32(ae_round_exp_to_flicker(exp_ns, ae_flicker_period_ns(flicker_hz), round_fn, exp_unit, base));
}

int32_t get_exp_setting_v7_0(ae_exp_entry* entry, const ae_pline_info* pline, const ae_device_info* device,
                             const ae_gain_table* gains, int32_t ev, uint32_t flicker_hz, uint32_t iris) {
    return lookup_exp_setting(entry, pline, device, gains, ev, flicker_hz, iris, false);
}

int32_t get_exp_setting_fix_isp_v7_0(ae_exp_entry* entry, const ae_pline_info* pline, const ae_device_info* device,
                                     const ae_gain_table* gains, int32_t ev, uint32_t flicker_hz, uint32_t iris) {
    return lookup_exp_setting(entry, pline, device, gains, ev, flicker_hz, iris, true);
}

void get_valid_info_v7_0(ae_exp_entry* out, const ae_exp_entry* in, const ae_device_info* device, uint32_t iris,
                         uint32_t dcg) {
    static const char kTag[] = "get_valid_info_v7_0";
    if (out == nullptr || in == nullptr || device == nullptr) {
        AE_LOG("[%s] invalid null para, in:%p, out:%p, device:%p\n", kTag, static_cast<const void*>(in),
               static_cast<void*>(out), static_cast<const void*>(device));
        return;
    }
    if (in->valid == 0) return;
    if (in->exp == 0 || in->afe == 0 || in->isp == 0) {
        AE_LOG("[%s] invalid input setting, exp:%d, afe:%d, isp:%d\n", kTag, ae_lo32(in->exp), in->afe, in->isp);
        return;
    }
    const uint64_t exp = in->exp;
    const uint32_t afe = in->afe;
    const uint32_t isp = in->isp;
    out->exp = exp;
    out->afe = afe;
    out->isp = isp;
    out->iso = cal_ev_ratio_floor(4096, device->iso_base, afe, isp, dcg);
    out->ev = get_ev(exp, ae_total_gain(afe, isp), device->iso_base, iris);
    out->iris = iris;
    out->iso_base = device->iso_base;
}

int32_t get_flicker_ev_v7_0(const ae_pline_info* pline, const ae_device_info* device, const ae_gain_table* gains,
                            uint32_t flicker_hz, uint32_t iris) {
    const uint32_t n = ae_pline_row_count(pline);
    if (flicker_hz == 0 || n == 0) return 0;
    // One flicker period less one exposure line.
    const int64_t length = static_cast<int64_t>(ae_flicker_period_ns(flicker_hz)) - device->exp_unit;
    if (length < 0) return 0;
    const uint64_t l = static_cast<uint64_t>(length);
    uint32_t idx = 0;
    while (idx < n && !(pline->row[idx].exp_min <= l && l <= pline->row[idx].exp_max)) ++idx;
    if (idx == n) return 0;
    const ae_pline_row& row = pline->row[idx];
    if (row.ev_min > row.ev_max) return 0;
    ae_exp_entry entry = {};
    for (int64_t ev = row.ev_min; ev <= row.ev_max; ev += 10) {
        get_exp_setting_v7_0(&entry, pline, device, gains, static_cast<int32_t>(ev), flicker_hz, iris);
        if (entry.exp > l) {
            AE_LOG_IF(AE_LOG_PLINE, "[%s] found flicker ev:%d, exp range:%d/%d, ev range:%d/%d\n",
                      "get_flicker_ev_v7_0", static_cast<int32_t>(ev), ae_lo32(row.exp_min), ae_lo32(row.exp_max),
                      row.ev_min, row.ev_max);
            return static_cast<int32_t>(ev);
        }
    }
    return 0;
}

uint32_t get_exp_list_v7_0(uint64_t* list, uint32_t capacity, const ae_pline_info* pline, const ae_device_info* device,
                           const ae_gain_table* gains, uint32_t flicker_hz, uint32_t iris) {
    if (pline->ev_max < pline->ev_min || capacity == 0) return 0;
    uint32_t count = 0;
    uint64_t previous = 0;
    ae_exp_entry entry = {};
    for (int64_t ev = pline->ev_max; ev >= pline->ev_min; ev -= 100) {
        get_exp_setting_v7_0(&entry, pline, device, gains, static_cast<int32_t>(ev), flicker_hz, iris);
        if (entry.exp == previous) continue;
        previous = entry.exp;
        list[count++] = entry.exp;
        if (count == capacity) {
            AE_LOG_IF(AE_LOG_PLINE, "[%s] reach list boundary, ev:%d, ev range:%d/%d\n", "get_exp_list_v7_0",
                      static_cast<int32_t>(ev), pline->ev_min, pline->ev_max);
            break;
        }
    }
    return count;
}

void print_exp_sweep_v7_0(const char* tag, const ae_pline_info* pline, const ae_device_info* device,
                          const ae_gain_table* gains, uint32_t flicker_hz, uint32_t iris, uint32_t dcg) {
    if (!(ae_log_mask & AE_LOG_PLINE)) return;
    AE_LOG("[%s] ev_in, ev_out, exp, afe, isp, iso\n", tag);
    ae_exp_entry entry = {};
    entry.valid = 1;  // so that the completion below runs
    for (int64_t ev = pline->ev_min; ev <= pline->ev_max; ev += 100) {
        get_exp_setting_v7_0(&entry, pline, device, gains, static_cast<int32_t>(ev), flicker_hz, iris);
        get_valid_info_v7_0(&entry, &entry, device, iris, dcg);
        AE_LOG("[%s] %5d, %5d, %10d, %7d, %7d, %7d\n", tag, static_cast<int32_t>(ev), entry.ev, ae_lo32(entry.exp),
               entry.afe, entry.isp, entry.iso);
    }
}

int32_t vhdr_cal_exp_by_rt_v7_0(ae_exp_entry* out, const ae_exp_entry* in, uint32_t ratio,
                                const ae_device_info* device, const ae_gain_table* gains, uint32_t flicker_hz,
                                uint64_t max_exp_ns, uint32_t iris, int32_t exp_group) {
    // 1000 x log2(ratio / 1000): a ratio above 1000 asks for a brighter frame. A zero ratio runs the
    // EV to its dark end.
    const int64_t target = int64_t{in->ev} + ae_trunc_i32(1000.0 * log2(static_cast<double>(ratio)) - 9965.784);
    const int32_t target_ev = static_cast<int32_t>(target < INT32_MIN ? INT32_MIN : (target > INT32_MAX ? INT32_MAX : target));

    // The longest exposure: down to the grid, down to whole flicker periods unless the last one is
    // nearly full, down to the grid again; at least exp_min.
    const uint64_t exp_min = device->min_time_ns;
    const uint64_t capped = in->exp < max_exp_ns ? in->exp : max_exp_ns;
    const uint32_t period = ae_flicker_period_ns(flicker_hz);
    int64_t h = ae_exp_grid(static_cast<double>(capped), exp_min, device->exp_unit, floor);
    if (period != 0 && h > static_cast<int64_t>(period)) {
        h = ae_exp_grid(ae_whole_periods(static_cast<double>(h), period, floor) * period, exp_min, device->exp_unit,
                        floor);
    }
    const uint64_t longest = h > static_cast<int64_t>(exp_min) ? static_cast<uint64_t>(h) : exp_min;

    const uint32_t afe_lo = quantize_gain_v7_0(device, gains, device->min_gain);
    const uint32_t afe_hi = quantize_gain_v7_0(device, gains, device->max_gain);
    ae_pline_info table;
    memset(&table, 0, sizeof table);
    table.gain_mode = AE_GAIN_MODE_SEPARATE;
    uint32_t rows = 0;
    if (!exp_group) {
        ae_pline_row& r = table.row[rows++];
        r.exp_min = exp_min;
        r.exp_max = longest;
        r.afe_min = r.afe_max = afe_lo;
        r.isp_min = r.isp_max = in->isp;
    }
    ae_pline_row& held = table.row[rows++];
    held.exp_min = held.exp_max = longest;
    held.afe_min = afe_lo;
    held.afe_max = afe_hi;
    held.isp_min = held.isp_max = in->isp;
    table.cnt = rows;
    for (uint32_t i = 0; i < rows; ++i) {
        ae_pline_row& r = table.row[i];
        r.ev_max = get_ev(r.exp_min, ae_total_gain(r.afe_min, r.isp_min), device->iso_base, iris);
        r.ev_min = get_ev(r.exp_max, ae_total_gain(r.afe_max, r.isp_max), device->iso_base, iris);
    }
    table.ev_max = table.row[0].ev_max;
    table.ev_min = table.row[rows - 1].ev_min;
    print_pline_info_v7_0("gen_pline_table_v7_0", &table);

    const int32_t result = get_exp_setting_fix_isp_v7_0(out, &table, device, gains, target_ev, flicker_hz, iris);

    uint32_t in_afe = in->afe;
    if (in->exp > max_exp_ns && max_exp_ns != 0) {
        // The gain the input would need at the capped exposure, as the log reports it.
        const uint64_t scaled = scaled_quotient(2 * static_cast<uint64_t>(in->afe), in->exp, max_exp_ns, 0);
        in_afe = scaled < device->max_gain ? static_cast<uint32_t>(scaled) : device->max_gain;
    }
    AE_LOG_IF(AE_LOG_PLINE,
              "[%s] in_evs:%d/%" PRId64 "/%d/%d/%d, out_evs:%d/%" PRId64 "/%d/%d/%d, target_ev:%d, max_exp_ns:%d, "
              "max_out_exp_ns:%d, exp_group:%d\n",
              "vhdr_cal_exp_by_rt_v7_0", in->ev, static_cast<int64_t>(capped), in_afe, in->isp, in->iso, out->ev,
              static_cast<int64_t>(out->exp), out->afe, out->isp, out->iso, target_ev, ae_lo32(longest), ae_lo32(max_exp_ns),
              exp_group);
    return result;
}

void apply_switch_gain_v7_0(ae_exp_entry* entry, uint32_t switch_gain, const ae_device_info* device,
                            const ae_gain_table* gains, uint32_t flicker_hz, uint32_t iris, uint32_t dcg) {
    if (switch_gain <= 1024) return;
    const uint64_t s = switch_gain;
    const uint64_t afe = entry->afe;
    const uint64_t exp = entry->exp;
    const uint64_t isp = entry->isp;
    uint32_t new_afe;
    uint64_t new_exp = exp;
    // The AFE gain can give up the switch gain itself while it stays at or above min_gain (a zero
    // min_gain from the host leaves no lower limit).
    if (device->min_gain == 0 || s < afe * 1024 / device->min_gain) {
        new_afe = quantize_gain_v7_0(device, gains, saturate32((afe * 1024 + s / 2) / s));
    } else {
        // The AFE gain goes to min_gain and the exposure grows by the rest, up to the grid and to
        // whole flicker periods.
        new_afe = device->min_gain;
        const uint64_t d = s * device->min_gain;
        const uint64_t grown = scaled_quotient(afe * 1024, exp, d);
        const uint64_t exp_min = device->min_time_ns;
        new_exp = exp_min;
        if (grown >= exp_min) {
            const uint32_t period = ae_flicker_period_ns(flicker_hz);
            int64_t x = ae_exp_grid(static_cast<double>(grown), exp_min, device->exp_unit, ceil);
            if (period != 0 && x > static_cast<int64_t>(period)) {
                x = ae_exp_grid(ae_whole_periods(static_cast<double>(x), period, ceil) * period, exp_min,
                                device->exp_unit, ceil);
            }
            if (x > static_cast<int64_t>(exp_min)) new_exp = static_cast<uint64_t>(x);
        }
    }
    // Keep exposure x AFE x ISP: the ISP gain takes what the new exposure and AFE gain leave.
    uint64_t l;
    uint32_t new_isp;
    if (__builtin_mul_overflow(new_exp, static_cast<uint64_t>(new_afe), &l)) {
        const double wide = static_cast<double>(new_exp) * new_afe;
        new_isp = ae_clamp_isp(ae_trunc_u64((static_cast<double>(afe * isp) * static_cast<double>(exp) + wide / 2) / wide));
    } else {
        new_isp = l == 0 ? AE_ISP_GAIN_MAX : ae_clamp_isp(scaled_quotient(afe * isp, exp, l));
    }
    entry->exp = new_exp;
    entry->afe = new_afe;
    entry->isp = new_isp;
    get_valid_info_v7_0(entry, entry, device, iris, dcg);
}
