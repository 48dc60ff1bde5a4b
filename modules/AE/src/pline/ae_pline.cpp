#include "ae_pline.h"

#include <math.h>
#include <string.h>

#include "ae_exp_grid.h"
#include "ae_exp_setting.h"
#include "ae_ext_func.h"
#include "ae_fixed_point.h"
#include "ae_gain_arith.h"
#include "ae_log.h"
#include "ae_wide_arith.h"
#include "ae_pline_rows.h"

namespace {

constexpr uint64_t kNoFrameLimit = UINT64_MAX;

uint32_t anchor_count(const ae_pline_anchor_table* anchors) {
    return anchors->anchor_cnt < AE_PLINE_ANCHOR_MAX ? anchors->anchor_cnt : AE_PLINE_ANCHOR_MAX;
}

// Exposure limits of one build.
struct ExposureLimits {
    uint64_t exp_min;     // the device's shortest exposure
    uint64_t no_flicker;  // the longest exposure on the grid
    uint64_t limit;       // the longest exposure on the grid and on whole flicker periods
    uint64_t last_exp_max;  // the last anchor's exp_max (0 without anchors), for the log
    uint32_t period;      // flicker period ns, 0 without flicker
    uint32_t unit;
};

ExposureLimits exposure_limits(const ae_pline_anchor_table* anchors, const ae_device_info* device, uint32_t flicker_hz,
                               uint32_t fps) {
    ExposureLimits l = {};
    l.exp_min = device->min_time_ns;
    l.unit = device->exp_unit;
    l.period = ae_flicker_period_ns(flicker_hz);
    const uint32_t n = anchor_count(anchors);
    l.last_exp_max = n == 0 ? 0 : anchors->anchor[n - 1].exp_max;
    uint64_t frame_limit = kNoFrameLimit;
    if (fps != 0) {
        // A margin longer than the frame leaves no frame time at all, not a wrapped huge limit.
        const uint32_t frame = 1000000000u / fps;
        frame_limit = frame > device->exp_margin ? frame - device->exp_margin : 0;
    }
    const uint64_t raw = frame_limit < l.last_exp_max ? frame_limit : l.last_exp_max;
    if (raw < l.exp_min) {
        l.no_flicker = l.limit = l.exp_min;
        return l;
    }
    const int64_t lo = static_cast<int64_t>(l.exp_min);
    const int64_t aligned = ae_exp_grid(static_cast<double>(raw), l.exp_min, l.unit, round);
    l.no_flicker = static_cast<uint64_t>(aligned > lo ? aligned : lo);
    l.limit = l.no_flicker;
    if (l.period != 0 && aligned > static_cast<int64_t>(l.period)) {
        // Down to whole periods unless the last one is nearly full.
        const double k = ae_whole_periods(static_cast<double>(aligned), l.period, floor);
        const int64_t v = ae_exp_grid(k * l.period, l.exp_min, l.unit, round);
        l.limit = static_cast<uint64_t>(v > lo ? v : lo);
    }
    return l;
}

// The exposure a row takes from an anchor's exposure E.
uint64_t fixed_exposure(const ExposureLimits& l, uint32_t prior, uint64_t e) {
    if (prior & AE_PLINE_PRIOR_NO_FLICKER) return e < l.no_flicker ? e : l.no_flicker;
    if (e < l.exp_min) return l.exp_min;
    const uint64_t a = ae_round_exp_to_flicker(e, l.period, round, l.unit, l.exp_min);
    return a < l.limit ? a : l.limit;
}

void reset_table(ae_pline_info* pline, uint32_t gain_mode) {
    memset(pline, 0, sizeof *pline);
    pline->gain_mode = gain_mode;
    pline->ev_max = INT32_MIN;
    pline->ev_min = INT32_MAX;
}

void count_row(ae_pline_info* pline, const ae_pline_row& row) {
    pline->cnt++;
    if (row.ev_max > pline->ev_max) pline->ev_max = row.ev_max;
    if (row.ev_min < pline->ev_min) pline->ev_min = row.ev_min;
}

bool anchor_ends_build(const ae_pline_anchor& a) {
    return a.exp_max == 0 || a.exp_min == 0 || a.iso_max == 0 || a.iso_min == 0;
}

// Build logs of both builders (log-mask bit 0x8), then the rows.
void log_build(const char* tag, const ae_pline_anchor_table* anchors, const ae_pline_info* pline,
               const ae_device_info* device, const ae_gain_table* gains, const ExposureLimits& l, uint32_t flicker_hz,
               uint32_t iris, uint32_t fps) {
    AE_LOG_IF(AE_LOG_PLINE,
              "[%s] iris:%d, flk:%d, fps:%d, exp_unit:%d, exp_margin:%d, exp_min:%d, exp_max:%d, exp_limit:%d, "
              "gain_unit:%d, gain_min:%d, gain_max:%d, gain_cnt:%d\n",
              tag, iris, flicker_hz, fps, device->exp_unit, device->exp_margin, ae_lo32(l.exp_min), ae_lo32(l.last_exp_max),
              ae_lo32(l.limit), device->gain_step, device->min_gain, device->max_gain, gains != nullptr ? gains->count : 0);
    AE_LOG_IF(AE_LOG_PLINE, "[%s] anchor, index, exp_min, exp_max, iso_min, iso_max, prior\n", tag);
    const uint32_t n = anchor_count(anchors);
    for (uint32_t i = 0; i < n; ++i) {
        const ae_pline_anchor& a = anchors->anchor[i];
        AE_LOG_IF(AE_LOG_PLINE, "[%s] anchor, %2d, %10d, %10d, %7d, %7d, %6d\n", tag, i, ae_lo32(a.exp_min),
                  ae_lo32(a.exp_max), a.iso_min, a.iso_max, a.prior);
    }
    print_pline_info_v7_0(tag, pline);
}

// The row's EVs: ev_max at its short/low end, ev_min at its long/high end.
void set_row_evs(ae_pline_row& row, bool separate, const ae_device_info* device, uint32_t iris) {
    const uint32_t gain_low = separate ? ae_total_gain(row.afe_min, row.isp_min) : row.afe_min;
    const uint32_t gain_high = separate ? ae_total_gain(row.afe_max, row.isp_max) : row.afe_max;
    row.ev_max = get_ev(row.exp_min, gain_low, device->iso_base, iris);
    row.ev_min = get_ev(row.exp_max, gain_high, device->iso_base, iris);
}

// The "[AE_PLINE]" sweep: one lookup every 0.1 EV from the bright end to the dark end, on the
// prefixed log line.
void log_pline_sweep(const ae_pline_info* pline, const ae_device_info* device, const ae_gain_table* gains,
                     uint32_t flicker_hz, uint32_t iris) {
    if (ae_log_mask & AE_LOG_PARAM) {
        flush_prefixed_log_line(&ae_prefixed_log_line);
        set_log_line_prefix(&ae_prefixed_log_line, "[AE_PLINE][ev,exp_us,afe_gain,isp_gain,iso]");
    }
    // A sensor's table spans some forty stops; one built from a device record that no sensor has
    // (a zero gain holds an end at the int32 limit) would take billions of lookups: the sweep
    // ends 64 stops below the top.
    const int64_t span_max = 64000;
    const int64_t lowest = pline->ev_min > pline->ev_max - span_max ? pline->ev_min : pline->ev_max - span_max;
    ae_exp_entry entry = {};
    for (int64_t ev = pline->ev_max; ev >= lowest; ev -= 100) {
        get_exp_setting_v7_0(&entry, pline, device, gains, static_cast<int32_t>(ev), flicker_hz, iris);
        if (ae_log_mask & AE_LOG_PARAM) {
            append_prefixed_log_line(&ae_prefixed_log_line, "%d,%d,%d,%d,%d;", static_cast<int32_t>(ev),
                                     ae_lo32(entry.exp / 1000), entry.afe, entry.isp, entry.iso);
        }
    }
    if (ae_log_mask & AE_LOG_PARAM) flush_prefixed_log_line(&ae_prefixed_log_line);
}

}  // namespace

uint32_t ae_gain_of_iso_ratio(const ae_device_info* device, uint32_t iso_ratio) {
    if (device->iso_base == 0) return 0;
    // The host's ISO ratio and minimum ISO take the product past 64 bits: held, and the gain held
    // at the u32 top rather than wrapped.
    const uint64_t g = ae_mul_div_u64(static_cast<uint64_t>(iso_ratio) * device->min_iso, 128, 125) / device->iso_base;
    return g > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(g);
}

void chk_anchor_tbl(const ae_pline_anchor_table* anchors) {
    static const char kTag[] = "chk_anchor_tbl";
    const uint32_t n = anchor_count(anchors);
    if (n == 0) AE_LOG("[%s] pline invalid, table_sie:%d\n", kTag, 0);
    for (uint32_t i = 0; i < n; ++i) {
        const ae_pline_anchor& a = anchors->anchor[i];
        const bool both_held = a.exp_max == a.exp_min && a.iso_max == a.iso_min;
        const bool both_reversed = a.exp_max < a.exp_min && a.iso_max < a.iso_min;
        if (both_held || both_reversed) {
            AE_LOG("[%s] anchor invalid, idx:%d, exp:%d/%d, iso:%d/%d\n", kTag, i, ae_lo32(a.exp_min), ae_lo32(a.exp_max),
                   a.iso_min, a.iso_max);
        }
        if (i == 0) continue;
        const ae_pline_anchor& p = anchors->anchor[i - 1];
        if (a.exp_max < p.exp_max || a.iso_max < p.iso_max) {
            AE_LOG("[%s] anchor set invalid, idx:%d, exp_max:%d/%d, exp_min:%d/%d, iso_max:%d/%d, iso_min:%d/%d\n", kTag,
                   i, ae_lo32(p.exp_max), ae_lo32(a.exp_max), ae_lo32(p.exp_min), ae_lo32(a.exp_min), p.iso_max, a.iso_max,
                   p.iso_min, a.iso_min);
        }
    }
}

namespace {

// The AFE and ISP gains that the anchors of a separate-gain table have reached so far.
struct RunningGains {
    uint32_t afe;
    uint32_t isp;
};

// The gains of a separate-gain row from its anchor; the exposures are already set.
void separate_gains(ae_pline_row& row, const ae_pline_anchor& a, const ae_device_info* device,
                    const ae_gain_table* gains, RunningGains& run) {
    const uint32_t g_max = ae_gain_of_iso_ratio(device, a.iso_max);
    const uint32_t g_min = ae_gain_of_iso_ratio(device, a.iso_min);
    if (a.exp_max != a.exp_min) {
        // The ISO is held: both ends at the AFE gain reached so far.
        row.afe_max = row.afe_min = run.afe;
        row.isp_max = row.isp_min = ae_clamp_isp(ae_gain_beside(g_max, run.afe));
    } else if (a.prior == 0 || a.prior == 1) {
        // Sensor gain first: the AFE gain takes what the ISP gain reached so far leaves.
        row.afe_max = quantize_gain_v7_0(device, gains, ae_gain_beside(g_max, run.isp));
        row.isp_max = ae_clamp_isp(ae_gain_beside(g_max, row.afe_max));
        row.afe_min = quantize_gain_v7_0(device, gains, ae_gain_beside(g_min, run.isp));
        row.isp_min = ae_clamp_isp(ae_gain_beside(g_min, row.afe_min));
        run.afe = row.afe_max;
        run.isp = row.isp_max;
    } else if (a.prior == 2) {
        // ISP gain first, beside the AFE gain reached so far.
        row.afe_max = row.afe_min = run.afe;
        row.isp_max = ae_clamp_isp(ae_gain_beside(g_max, run.afe));
        row.isp_min = ae_clamp_isp(ae_gain_beside(g_min, run.afe));
        run.isp = row.isp_max;
    }
    // Any other prior leaves the gains 0; get_ev gives such a row the largest EV.
}

// The two builders differ only in the gains of a row: one total gain, or AFE and ISP gains that
// build on the gains reached by the anchors before.
void build_pline(const char* tag, bool separate, ae_pline_anchor_table* anchors, ae_pline_info* pline,
                 const ae_device_info* device, const ae_gain_table* gains, uint32_t* flicker_ev, uint32_t flicker_hz,
                 uint32_t iris, uint32_t fps) {
    reset_table(pline, separate ? AE_GAIN_MODE_SEPARATE : AE_GAIN_MODE_TOTAL);
    chk_anchor_tbl(anchors);
    const ExposureLimits l = exposure_limits(anchors, device, flicker_hz, fps);
    RunningGains run = {1024, AE_ISP_GAIN_MIN};
    const uint32_t n = anchor_count(anchors);
    for (uint32_t i = 0; i < n; ++i) {
        const ae_pline_anchor& a = anchors->anchor[i];
        if (anchor_ends_build(a)) break;
        ae_pline_row& row = pline->row[pline->cnt];
        row.no_flicker = a.prior & AE_PLINE_PRIOR_NO_FLICKER;
        if (a.exp_max != a.exp_min && a.iso_max != a.iso_min) {
            // Exposure and ISO both move: a zero row that still counts.
            AE_LOG("[%s] pline anchor invalid, exp:%d/%d, iso:%d/%d\n", tag, ae_lo32(a.exp_min), ae_lo32(a.exp_max),
                   a.iso_min, a.iso_max);
        } else {
            // Either the exposure is held while the ISO moves or the ISO while the exposure moves.
            row.exp_max = fixed_exposure(l, a.prior, a.exp_max);
            row.exp_min = a.exp_max == a.exp_min ? row.exp_max : fixed_exposure(l, a.prior, a.exp_min);
            if (separate) {
                separate_gains(row, a, device, gains, run);
            } else {
                row.afe_max = ae_gain_of_iso_ratio(device, a.iso_max);
                row.afe_min = ae_gain_of_iso_ratio(device, a.iso_min);
            }
        }
        set_row_evs(row, separate, device, iris);
        count_row(pline, row);
    }
    *flicker_ev = static_cast<uint32_t>(get_flicker_ev_v7_0(pline, device, gains, flicker_hz, iris));
    log_build(tag, anchors, pline, device, gains, l, flicker_hz, iris, fps);
}

}  // namespace

int32_t update_pline_info_sep_gain_v7_0(ae_pline_anchor_table* anchors, ae_pline_info* pline,
                                        const ae_device_info* device, const ae_gain_table* gains,
                                        uint32_t* flicker_ev, uint32_t flicker_hz, uint32_t iris, uint32_t fps) {
    build_pline("update_pline_info_sep_gain_v7_0", true, anchors, pline, device, gains, flicker_ev, flicker_hz, iris,
                fps);
    return 1;
}

int32_t update_pline_info_total_gain_v7_0(ae_pline_anchor_table* anchors, ae_pline_info* pline,
                                          const ae_device_info* device, const ae_gain_table* gains,
                                          uint32_t* flicker_ev, uint32_t flicker_hz, uint32_t iris, uint32_t fps) {
    build_pline("update_pline_info_total_gain_v7_0", false, anchors, pline, device, gains, flicker_ev, flicker_hz,
                iris, fps);
    return 1;
}

int32_t comp_pline_info_v7_0(ae_pline_info* pline) {
    const uint32_t n = ae_pline_row_count(pline);
    for (uint32_t i = 1; i < n; ++i) {
        ae_pline_row& row = pline->row[i];
        if (row.exp_max == 0 || row.exp_min == 0 || row.afe_max == 0 || row.afe_min == 0) break;
        const int32_t prev_ev_min = pline->row[i - 1].ev_min;
        if (row.ev_max < prev_ev_min) row.ev_max = prev_ev_min;
    }
    print_pline_info_v7_0("comp_pline_info_v7_0", pline);
    return 1;
}

int32_t update_pline_info_v7_0(ae_pline_anchor_table* anchors, ae_pline_info* pline, const ae_device_info* device,
                               const ae_gain_table* gains, uint32_t* flicker_ev, uint32_t flicker_hz, uint32_t iris,
                               uint32_t fps, uint32_t gain_mode) {
    bool separate = false;
    const uint32_t n = anchor_count(anchors);
    for (uint32_t i = 0; i < n; ++i) {
        if (anchors->anchor[i].prior == 1 || anchors->anchor[i].prior == 2) separate = true;
    }
    if (separate) {
        update_pline_info_sep_gain_v7_0(anchors, pline, device, gains, flicker_ev, flicker_hz, iris, fps);
    } else {
        update_pline_info_total_gain_v7_0(anchors, pline, device, gains, flicker_ev, flicker_hz, iris, fps);
        if (gain_mode > 1) {
            pline->gain_mode = gain_mode;
            AE_LOG_IF(AE_LOG_PLINE, "[%s] set special gain_mode:%d", "update_pline_info_v7_0", gain_mode);
        } else {
            pline->gain_mode = AE_GAIN_MODE_TOTAL;
        }
    }
    comp_pline_info_v7_0(pline);
    if (ae_get_prop_int("vendor.debug.ae.pline.table.log", 0) != 0) {
        log_pline_sweep(pline, device, gains, flicker_hz, iris);
    }
    return 1;
}

int32_t update_anchor_evcomp_v7_0(ae_pline_anchor_table* anchors, int32_t prev_ev_comp, int32_t new_ev_comp,
                                  int32_t extend_ev) {
    static const char kTag[] = "update_anchor_evcomp_v7_0";
    const uint32_t n = anchor_count(anchors);
    if (n == 0 || extend_ev == 0) return 0;
    if (prev_ev_comp == 0 && new_ev_comp != 0) {
        if (n == AE_PLINE_ANCHOR_MAX) {
            AE_LOG("[%s] anchor table full, anchor_cnt:%d\n", kTag, n);
            return 0;
        }
        const ae_pline_anchor& last = anchors->anchor[n - 1];
        // The factor is a whole number: an extension of 1.5 EV doubles the ISO.
        const float stops = static_cast<float>(extend_ev) / 1000.0f;
        const uint32_t factor = ae_trunc_u32(exp2(static_cast<double>(stops)));
        ae_pline_anchor& added = anchors->anchor[n];
        memset(&added, 0, sizeof added);
        added.exp_max = added.exp_min = last.exp_max;
        added.iso_min = last.iso_max;
        // The host's ISO ratio times the factor is held at the u32 top, not wrapped below the anchor's.
        const uint64_t iso = static_cast<uint64_t>(last.iso_max) * factor;
        added.iso_max = iso > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(iso);
        added.prior = 0;
        anchors->anchor_cnt = n + 1;
        AE_LOG_IF(AE_LOG_PLINE, "[%s]anchor_cnt:%d/%d,end_node:%d/%d/%d/%d/%d,extend_ev:%d\n", kTag, n + 1, n,
                  ae_lo32(added.exp_min), ae_lo32(added.exp_max), added.iso_min, added.iso_max, 0, extend_ev);
        return 1;
    }
    if (prev_ev_comp != 0 && new_ev_comp == 0) {
        ae_pline_anchor& last = anchors->anchor[n - 1];
        last.exp_max = last.exp_min = 0;
        last.iso_max = last.iso_min = 0;
        last.prior = 0;
        anchors->anchor_cnt = n - 1;
        AE_LOG_IF(AE_LOG_PLINE, "[%s] restore to original pline table\n", kTag);
        return 1;
    }
    return 0;
}

namespace {

// One end of a reference-based row: exposure and the two gains (total-gain mode keeps the total
// in afe).
struct RowEnd {
    uint64_t exp;
    uint32_t afe;
    uint32_t isp;
};

// Moves one quantity of one end to its limit: pass 0 the short/low end toward the bright limit,
// pass 1 the long/high end toward the dark limit. A step that does not belong to the mode leaves
// the end alone.
struct GenLimits {
    bool separate;
    uint64_t exp_min;
    uint64_t exp_long;  // the longest exposure, on the grid and whole flicker periods
    uint32_t total_min;
    uint32_t total_max;
    uint32_t afe_min;   // quantize(total_min)
    uint32_t afe_max;   // quantize(total_max)
    uint32_t isp_for_max;  // (total_max << 12) / max_gain
};

void apply_step(RowEnd& end, uint32_t code, int pass, const GenLimits& g) {
    if (code == AE_PLINE_STEP_EXP) {
        end.exp = pass == 0 ? g.exp_min : g.exp_long;
    } else if (code == AE_PLINE_STEP_TOTAL_GAIN && !g.separate) {
        end.afe = pass == 0 ? g.total_min : g.total_max;
    } else if (code == AE_PLINE_STEP_AFE_GAIN && g.separate) {
        end.afe = pass == 0 ? g.afe_min : g.afe_max;
    } else if (code == AE_PLINE_STEP_ISP_GAIN && g.separate) {
        end.isp = pass == 0 ? AE_ISP_GAIN_MIN : (end.isp > g.isp_for_max ? end.isp : g.isp_for_max);
    }
}

// The gain mode of the step lists: the last gain step of the first list, else of the second.
int gen_gain_mode(const ae_pline_step_list steps[2]) {
    for (int list = 0; list < 2; ++list) {
        const uint32_t n = steps[list].count < AE_PLINE_STEP_MAX ? steps[list].count : AE_PLINE_STEP_MAX;
        for (uint32_t i = n; i-- > 0;) {
            const uint32_t code = steps[list].steps[i];
            if (code == AE_PLINE_STEP_AFE_GAIN || code == AE_PLINE_STEP_ISP_GAIN) return AE_GAIN_MODE_SEPARATE;
            if (code == AE_PLINE_STEP_TOTAL_GAIN) return AE_GAIN_MODE_TOTAL;
        }
    }
    return 0;
}

}  // namespace

void gen_pline_table_v7_0(ae_pline_info* pline, const ae_pline_step_list steps[2], const ae_exp_entry* reference,
                          const ae_device_info* device, uint64_t max_exp_ns, uint32_t max_total_gain,
                          uint32_t flicker_hz, const ae_gain_table* gains) {
    static const char kTag[] = "gen_pline_table_v7_0";
    int mode = gen_gain_mode(steps);
    if (mode == 0) {
        AE_LOG("[%s] gain mode not found\n", kTag);
        mode = AE_GAIN_MODE_TOTAL;
    }
    GenLimits g = {};
    g.separate = mode == AE_GAIN_MODE_SEPARATE;
    g.exp_min = device->min_time_ns;
    g.total_min = ae_min_total_gain(device);
    g.total_max = max_total_gain;
    g.afe_min = quantize_gain_v7_0(device, gains, g.total_min);
    g.afe_max = quantize_gain_v7_0(device, gains, g.total_max);
    if (g.afe_max > device->max_gain) g.afe_max = device->max_gain;
    g.isp_for_max = device->max_gain == 0 ? AE_ISP_GAIN_MAX : ae_gain_beside(max_total_gain, device->max_gain);
    // The longest exposure: down to the grid, down to whole flicker periods unless the last one is
    // nearly full, down to the grid again; at least exp_min.
    const uint32_t period = ae_flicker_period_ns(flicker_hz);
    int64_t longest = ae_exp_grid(static_cast<double>(max_exp_ns), g.exp_min, device->exp_unit, floor);
    if (period != 0 && longest > static_cast<int64_t>(period)) {
        longest = ae_exp_grid(ae_whole_periods(static_cast<double>(longest), period, floor) * period, g.exp_min,
                              device->exp_unit, floor);
    }
    g.exp_long = longest > static_cast<int64_t>(g.exp_min) ? static_cast<uint64_t>(longest) : g.exp_min;

    RowEnd start = {};
    start.exp = reference->exp < max_exp_ns ? reference->exp : max_exp_ns;
    if (g.separate) {
        start.afe = reference->afe;
        start.isp = reference->isp;
    } else {
        if (start.exp < g.exp_min) start.exp = g.exp_min;
        const uint32_t product = ae_total_gain(reference->afe, reference->isp);
        start.afe = product > max_total_gain ? max_total_gain : (product > g.total_min ? product : g.total_min);
    }

    int32_t last = -1;
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t n = steps[pass].count < AE_PLINE_STEP_MAX ? steps[pass].count : AE_PLINE_STEP_MAX;
        const uint32_t first_count = steps[0].count < AE_PLINE_STEP_MAX ? steps[0].count : AE_PLINE_STEP_MAX;
        RowEnd cur = start;
        for (uint32_t k = 0; k < n; ++k) {
            const int32_t idx = pass == 0 ? static_cast<int32_t>(n - 1 - k) : static_cast<int32_t>(first_count + k);
            ae_pline_row& row = pline->row[idx];
            RowEnd low = cur;
            RowEnd high = cur;
            apply_step(pass == 0 ? low : high, steps[pass].steps[k], pass, g);
            cur = pass == 0 ? low : high;
            row.exp_min = low.exp;
            row.exp_max = high.exp;
            row.afe_min = low.afe;
            row.afe_max = high.afe;
            if (g.separate) {
                row.isp_min = low.isp;
                row.isp_max = high.isp;
            }
            set_row_evs(row, g.separate, device, device->fno);
            if (idx > last) last = idx;
        }
    }
    pline->cnt = static_cast<uint32_t>(last + 1);
    pline->gain_mode = static_cast<uint32_t>(mode);
    if (last >= 0) {
        pline->ev_max = pline->row[0].ev_max;
        pline->ev_min = pline->row[last].ev_min;
    }
    print_pline_info_v7_0(kTag, pline);
}

int32_t get_pline_max_idx_v7_0(const ae_pline_info* pline) { return pline->ev_max; }
int32_t get_pline_min_idx_v7_0(const ae_pline_info* pline) { return pline->ev_min; }
int32_t is_pline_idx_at_max_v7_0(const ae_pline_info* pline, int32_t ev) { return ev >= pline->ev_max ? 1 : 0; }
int32_t is_pline_idx_at_min_v7_0(const ae_pline_info* pline, int32_t ev) { return ev <= pline->ev_min ? 1 : 0; }
int32_t clamp_pline_idx_v7_0(const ae_pline_info* pline, int32_t ev) {
    if (ev > pline->ev_max) return pline->ev_max;
    return ev > pline->ev_min ? ev : pline->ev_min;
}
