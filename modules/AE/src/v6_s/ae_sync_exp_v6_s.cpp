// The v6_s slaves' exposures: the gain range, the exposure on the slave's finer table or aligned
// to the master's exposure time, the HDR exposures, the indexes and the HDR ratios.
#include <math.h>
#include <string.h>

#include "ae_hdr_v6_s.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_ratio.h"
#include "ae_sync_log.h"
#include "ae_sync_v6_s.h"

namespace {

constexpr uint32_t kIspUnit = 4096;  // ISP gain 1x in the records
// This is 511 times kIspUnit (511 * 4096 = 2093056), the ISP ceiling gain_range uses when it takes
// its limits from the device block.
constexpr uint32_t kIspMax = 2093056;

// The records carry host addresses as 64-bit words. The cast goes through uintptr_t so that it
// also builds where pointers are narrower; nothing is checked here, so callers test the word or
// the pointer themselves.
template <typename T>
const T* address_of(uint64_t word) {
    return reinterpret_cast<const T*>(static_cast<uintptr_t>(word));
}

// Returns a reference to an empty static record when the slot has no nvram, so callers can read
// tuning fields without testing the pointer.
const ae_sync_Param& sync_tuning(const aesync_v6_s_slot* s) {
    static const ae_sync_Param kNone{};
    return s->nvram ? s->nvram->sync : kNone;
}

const ae_device_block_v6_s& device_of(const aesync_v6_s_slot* s) {
    static const ae_device_block_v6_s kNone{};
    return s->device ? *s->device : kNone;
}

// Total exposure as one number, for ratios and log2 differences. It is computed in double because
// three 32-bit factors can exceed 64 bits. Both sides of a comparison must hold their ISP gain in
// the same unit, which is why table rows come through fine_row first.
double product(const ae_ev_setting_v6_s& e) {
    return static_cast<double>(e.exp) * static_cast<double>(e.afe_gain) * static_cast<double>(e.isp_gain);
}

// Takes a 64-bit value so that callers can add or multiply without wrapping and narrow only after
// the limits are applied.
int32_t clamp_i(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

// Index bounds of a table: rows 0..max are the host's; a minimum outside them is held to them.
void bounds(int32_t min, int32_t max, int32_t* lo, int32_t* hi) {
    *hi = max < 0 ? 0 : max;
    *lo = min < 0 ? 0 : min > *hi ? *hi : min;
}
void fine_bounds(const aesync_pline_v6_s* p, int32_t* lo, int32_t* hi) { bounds(p->idx_f_min, p->idx_f_max, lo, hi); }

// A host table's ISP gain in the records' unit, held at the u32 top rather than wrapped.
uint32_t isp_x4(uint32_t isp_gain) { return isp_gain > UINT32_MAX / 4 ? UINT32_MAX : isp_gain * 4; }

// A finer-table row with its ISP gain in the records' unit.
ae_ev_setting_v6_s fine_row(const aesync_pline_v6_s* p, int32_t i) {
    // The index must already lie within fine_bounds. The row is copied before its gain is scaled,
    // so the host's table stays as it was; a table ISP gain of 1024 becomes 4096, which is
    // kIspUnit.
    ae_ev_setting_v6_s r = address_of<ae_ev_setting_v6_s>(p->finer_table)[i];
    r.isp_gain = isp_x4(r.isp_gain);
    return r;
}

// The ISP gain has to be in the records' unit here, since kIspUnit is passed as its 1x; a raw
// table gain would give a quarter of the intended gain.
uint32_t iso_of(const aesync_v6_s_slot* s, uint32_t afe, uint32_t isp) {
    return cal_ev_ratio(kIspUnit, device_of(s).iso_base, afe, isp);
}

aesync_gain_range_v6_s gain_range(const aesync_v6_s_slot* s) {
    aesync_gain_range_v6_s g = {};
    const aesync_pline_v6_s* p = s->pline;
    const int32_t range_sel = sync_tuning(s).range_sel;
    const ae_device_block_v6_s& d = device_of(s);
    // With range_sel 0 the limits come from the two end rows of the preview table. The rows
    // between are not searched, so the table is expected to run from its lowest gain to its
    // highest. Any other range_sel, or a missing table, falls to the device limits below.
    if (p && range_sel == 0 && p->preview_table) {
        const ae_ev_setting_v6_s* t = address_of<ae_ev_setting_v6_s>(p->preview_table);
        int32_t lo, hi;
        bounds(p->idx_min, p->idx_max, &lo, &hi);
        g.afe_min = t[lo].afe_gain;
        g.afe_max = t[hi].afe_gain;
        g.isp_min = isp_x4(t[lo].isp_gain);
        g.isp_max = isp_x4(t[hi].isp_gain);
        // The combined limits are products in double. aesync_exp_align_v6_s divides the wanted
        // exposure by them to find the shortest and longest exposure time the gains can serve.
        g.min = static_cast<double>(g.afe_min) * g.isp_min;
        g.max = static_cast<double>(g.afe_max) * g.isp_max;
        AESYNC_LOG("[aesync_gain_range] gain_sel:%d, en_pline:%d, pline_idx:%d/%d/%d, device_gain:%d/%d, gain:%ld/%ld, "
                   "again:%d/%d, dgain:%d/%d\n",
                   range_sel, 1, p->idx, lo, hi, d.min_gain, d.max_gain, aesync_log_long(g.min),
                   aesync_log_long(g.max), g.afe_min, g.afe_max, g.isp_min, g.isp_max);
    } else {
        g.afe_min = d.min_gain;
        g.afe_max = d.max_gain;
        g.isp_min = kIspUnit;
        g.isp_max = kIspMax;
        g.min = static_cast<double>(g.afe_min) * g.isp_min;
        g.max = static_cast<double>(g.afe_max) * g.isp_max;
        AESYNC_LOG("[aesync_gain_range] gain_sel:%d, en_pline:%d, device_gain:%d/%d, gain:%ld/%ld, again:%d/%d, "
                   "dgain:%d/%d\n",
                   range_sel, p ? 1 : 0, d.min_gain, d.max_gain, aesync_log_long(g.min), aesync_log_long(g.max),
                   g.afe_min, g.afe_max, g.isp_min, g.isp_max);
    }
    // A maximum below its minimum is raised to it, so the later clamps of the analog and ISP gain
    // work on a range that holds at least one value.
    if (g.afe_max < g.afe_min) g.afe_max = g.afe_min;
    if (g.isp_max < g.isp_min) g.isp_max = g.isp_min;
    return g;
}

// The slave's indexes for its new exposure, from its finer table at its current index.
void cal_index(const aesync_v6_s_slot* s, const ae_ev_setting_v6_s& e, ae_main_out_v6_s* out) {
    const aesync_pline_v6_s* p = s->pline;
    int32_t lo, hi;
    fine_bounds(p, &lo, &hi);
    // The start is the index the slave reported with its own result, not one found from the new
    // exposure; it is held to the table before a row is read.
    const int32_t i = clamp_i(s->in->idx_f, lo, hi);
    const ae_ev_setting_v6_s row = fine_row(p, i);
    // Binning as an offset in thousandths of an EV: a bin_rto of 2000 (2x) gives 1000 * log2(2) =
    // 1000. A ratio of zero or less counts as 1x and adds nothing.
    const int32_t b = s->en_bin ? static_cast<int32_t>(1000.0 * log2(s->bin_rto > 0 ? s->bin_rto / 1000.0 : 1.0)) : 0;
    const double pe = product(e);
    const double pr = product(row);
    // Distance of the new exposure from the current row, also in thousandths of an EV. If either
    // product is zero there is no logarithm to take and the index moves by the binning offset
    // alone.
    const int32_t c = pe > 0.0 && pr > 0.0 ? static_cast<int32_t>(1000.0 * log2(pe / pr)) : 0;
    const int32_t step = p->finer_ev_base < 1 ? 1 : p->finer_ev_base;
    // finer_ev_base is the size of one finer row in thousandths of an EV. From row 200 with b =
    // 1000, c = -500 and a step of 10, the result is 200 + 500 / 10 = 250. The division drops the
    // remainder, unlike aesync_pline, which rounds.
    const int32_t j = clamp_i(static_cast<int64_t>(i) + (static_cast<int64_t>(b) + c) / step, lo, hi);
    const int32_t base = p->finer_base < 1 ? 1 : p->finer_base;
    int32_t ilo, ihi;
    bounds(p->idx_min, p->idx_max, &ilo, &ihi);
    out->idx_f = j;
    // finer_base finer rows make one row of the main table, so finer index 250 with a base of 10
    // gives index 25, then held to that table's own bounds.
    out->idx = clamp_i(j / base, ilo, ihi);
    AESYNC_LOG("[aesync_cal_index] idxf:%d/%d, index:%d, cur_ev:%d/%d/%d, bin_rto:%d/%d, evd:%d/%d, cal_ev:%d/%d/%d, "
               "pline_ev:%d/%d/%d\n",
               i, j, out->idx, row.exp, row.afe_gain, row.isp_gain, s->en_bin, s->bin_rto, b, c, e.exp, e.afe_gain,
               e.isp_gain, row.exp, row.afe_gain, row.isp_gain);
}

// d moved by an HDR ratio (percent) of the master.
int32_t hdr_ev(const aesync_v6_s_area* area, int32_t d, int32_t ratio) {
    // The master's ratio becomes a logarithm relative to 100 percent, so a ratio of 100 leaves d
    // unchanged. The sum is made in 64 bits and clamped, because d comes from outside this
    // function.
    return clamp_i(static_cast<int64_t>(d) + ae_log2_at(area->log2_table, ratio) - ae_log2_at(area->log2_table, 100),
                   INT32_MIN, INT32_MAX);
}

// The HDR exposures of an HDR slave of a plain master: its new exposure split at its own HDR
// ratio. The slave keeps its own HDR exposures when the split gives none.
void hdr_split(const aesync_v6_s_slot* s, const ae_ev_setting_v6_s& e,
               ae_main_out_v6_s* o) {
    // A camera without an AE instance leaves this view zeroed, which selects 50 Hz and sensor mode
    // 0 below.
    aesync_v6_s_view a = {};
    if (s->ae) a = aesync_view_v6_s(s->ae);
    const bool hz60 = a.flicker_60hz != 0;
    aesync_hdr_split_in_v6_s info = {};
    info.device = &device_of(s);
    info.gains = s->pline ? address_of<ae_gain_table>(s->pline->gain_table) : nullptr;
    info.flicker_hz = hz60 ? 60 : 50;
    info.sensor_mode = a.sensor_mode;
    info.target_mode = s->tg_mode;
    info.stg_type = static_cast<uint32_t>(s->stg_type);
    info.ratio_pct = s->in->ratio_aec;
    info.exp_offset_us = static_cast<uint32_t>(s->exp_ofst_us);
    info.readout_ns = static_cast<uint32_t>(s->read_out_t_ns);
    info.bin_sum_en = s->en_bin != 0 ? 1 : 0;
    info.bin_sum_ratio = static_cast<uint32_t>(s->bin_rto);
    // The split works in the host tables' ISP unit, so the gain is divided by 4 on the way in and
    // multiplied by 4 again on the way out: 8192 goes in as 2048.
    info.ne = {e.exp, e.afe_gain, e.isp_gain / 4, e.extra};
    aesync_hdr_split_out_v6_s split = {};
    // Returning here leaves o->hdr untouched. It still holds the slave's own exposures because
    // aesync_cal_slave_settings_v6_s copied the input result into the output beforehand.
    if (!aesync_hdr_split_v6_s(&info, &split)) return;
    for (int k = 0; k < 3; ++k) {
        const ae_ev_setting_v6_s& x = split.e[k];
        const uint32_t isp = x.isp_gain > UINT32_MAX / 4 ? UINT32_MAX : x.isp_gain * 4;
        // An ISO given by the split is kept; a zero is replaced by one worked out from the two
        // gains.
        o->hdr[k] = {x.exp, x.afe_gain, isp, x.extra ? x.extra : iso_of(s, x.afe_gain, isp)};
    }
    AESYNC_LOG("[aesync_cal_hdr_settings][%d] le_exp:%d/%d/%d/%d, me_exp:%d/%d/%d/%d, se_exp:%d/%d/%d/%d, "
               "ne/me_rt:%d, ne/se_rt:%d, flk_exp_base:%d, exp_trans:%d, max_exp_total/m/s:%d/%d/%d, "
               "exp_offset_ns:%d\n",
               s->cam_id, o->hdr[0].exp, o->hdr[0].afe_gain, o->hdr[0].isp_gain, o->hdr[0].extra, o->hdr[1].exp,
               o->hdr[1].afe_gain, o->hdr[1].isp_gain, o->hdr[1].extra, o->hdr[2].exp, o->hdr[2].afe_gain,
               o->hdr[2].isp_gain, o->hdr[2].extra, split.ratio2, split.ratio, hz60 ? 8333333 : 10000000,
               s->exp_trans, 0, 0, 0, static_cast<int32_t>(static_cast<int64_t>(s->exp_ofst_us) * 1000));
}

// An exposure group of the result as a setting (extra = ISO), and back.
ae_ev_setting_v6_s setting_of(const ae_out_exp_v6_s& g) { return {g.exp, g.afe_gain, g.isp_gain, g.extra}; }
void set_group(ae_out_exp_v6_s* g, const ae_ev_setting_v6_s& e) { *g = {e.exp, e.afe_gain, e.isp_gain, e.extra}; }

void slave_settings(const aesync_v6_s_area* area, aesync_v6_s_slot* m, aesync_v6_s_slot* s) {
    const aesync_gain_range_v6_s range = gain_range(s);
    const int32_t d = s->total;
    const ae_main_out_v6_s& mi = *m->in;
    const ae_main_out_v6_s& si = *s->in;
    // The reference starts as the master's main exposure, read from its input result. The HDR
    // branch may swap it for one of the master's HDR exposures, while ev carries the offset that
    // goes with that choice.
    ae_ev_setting_v6_s ref = {mi.exp, mi.afe_gain, mi.isp_gain, mi.real_iso};
    int32_t ev = d;
    ae_ev_setting_v6_s e = {};
    // Aligning two cameras of the same mode needs both the host's exp_trans flag and the tuning's
    // exp_tran[0]; with either one off, the slave goes through its finer table.
    const bool align = s->exp_trans != 0 && sync_tuning(s).exp_tran[0] != 0;
    int32_t ratio = 0;
    // An HDR slave of a plain master gets its total exposure from its own finer table, whatever
    // align says; hdr_split divides it further down.
    if (!m->is_hdr && s->is_hdr) {
        aesync_pline(d, si.idx_f, s, ref, &e);
    } else if (m->is_hdr && !s->is_hdr) {
        // Ratios up to 100 are treated as 100, which makes the logarithm term in hdr_ev vanish.
        ratio = mi.ratio_aec < 101 ? 100 : clamp_i(mi.ratio_aec, 0, INT32_MAX);
        // hdr_sync_type picks which of the master's exposures a plain slave follows: 3 the short
        // one, 2 the middle one, 1 the long one. The short and middle ones are raised by the HDR
        // ratio in hdr_ev, the long one is used with d alone.
        switch (s->hdr_sync_type) {
            case 3:
                ref = setting_of(mi.hdr[2]);
                ev = hdr_ev(area, d, ratio);
                break;
            case 2: {
                // The middle exposure gets the square root of the ratio: for 400 percent, the root
                // of 100 * 400 = 40000 is 200 percent. The product is clamped to the int32 range
                // before it reaches int_sqrt.
                const int64_t r = static_cast<int64_t>(int_sqrt(clamp_i(100LL * ratio, 0, INT32_MAX)));
                ratio = r < 101 ? 100 : static_cast<int32_t>(r);
                ref = setting_of(mi.hdr[1]);
                ev = hdr_ev(area, d, ratio);
                break;
            }
            case 1:
                ref = setting_of(mi.hdr[0]);
                break;
            default:
                // With another type the slave matches the master's main exposure exactly, so the
                // offset d is dropped as well.
                ev = 0;
                break;
        }
        aesync_exp_align_v6_s(ev, range, m, s, ref, &e);
    } else if (align) {
        aesync_exp_align_v6_s(d, range, m, s, ref, &e);
    } else {
        aesync_pline(d, si.idx_f, s, ref, &e);
    }
    ae_main_out_v6_s& o = s->out;
    cal_index(s, e, &o);
    AESYNC_LOG("[aesync_cal_ae_settings][s][%d] hdr_en:%d/%d, hdr_sync:%d, is_exp_align:%d/%d, evd:%d/%d/%d, "
               "ratio:%d\n",
               s->cam_id, m->is_hdr, s->is_hdr, s->hdr_sync_type, s->exp_trans, sync_tuning(s).exp_tran[0], d, ev,
               s->bin, ratio);
    o.exp = e.exp;
    o.afe_gain = e.afe_gain;
    o.isp_gain = e.isp_gain;
    o.real_iso = e.extra;
    // A plain slave of an HDR master has one exposure, so its three HDR groups repeat it and the
    // ratio is 100.
    if (m->is_hdr && !s->is_hdr) {
        for (int k = 0; k < 3; ++k) set_group(&o.hdr[k], e);
        o.ratio_aec = 100;
    } else if (m->is_hdr == s->is_hdr) {
        // When both cameras are in the same mode, the master's three HDR groups are aligned one by
        // one with the same offset d. Their mutual ratio is meant to carry over, hence the
        // master's ratio_aec below.
        for (int k = 0; k < 3; ++k) {
            ae_ev_setting_v6_s g;
            aesync_exp_align_v6_s(d, range, m, s, setting_of(mi.hdr[k]), &g);
            set_group(&o.hdr[k], g);
        }
        o.ratio_aec = mi.ratio_aec;
    }
    // This case skipped both branches above, so o still has the slave's own ratio_aec and HDR
    // groups until the split replaces the groups.
    if (!m->is_hdr && s->is_hdr) hdr_split(s, e, &o);
    if (s->en_bin) {
        for (int k = 0; k < 3; ++k) {
            // Binning raises the ISO of the HDR groups: ISO 100 with a bin_rto of 2000 becomes
            // 200. The product is 64 bits wide and the result is held at the u32 top. This has to
            // precede the ISO word below, which reads hdr[2].
            const uint64_t iso = static_cast<uint64_t>(o.hdr[k].extra) * static_cast<uint32_t>(s->bin_rto) / 1000;
            o.hdr[k].extra = iso > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(iso);
        }
    }
    // The HDR ISO word: the short exposure's ISO at the AE HDR ratio.
    o.hdr_words[0] = static_cast<uint32_t>((static_cast<uint64_t>(o.hdr[2].extra) * o.ratio_aec + 50) / 100);
}

}  // namespace

uint32_t aesync_quantize_gain_v6_s(uint32_t gain, const ae_gain_table* table, uint32_t lo, uint32_t hi,
                                   uint32_t step) {
    uint32_t g = gain;
    if (table && table->count > 0) {
        g = table->gain[0];
        // Takes the last entry not above the gain and stops at the first larger one, so the table
        // must ascend. With entries 1024, 1100 and 1200, a gain of 1150 gives 1100; a gain below
        // the first entry gives the first.
        for (uint32_t i = 0; i < table->count && table->gain[i] <= gain; ++i) g = table->gain[i];
    } else if (step > 0) {
        // Without a table the gain is cut to a multiple of the step: 1150 with a step of 16 gives
        // 71 * 16 = 1136. With a step of 0 it passes unchanged.
        g = gain / step * step;
    }
    // The limits are applied after the rounding, so a result held at lo or hi need not be a table
    // entry or a multiple of the step.
    return g < lo ? lo : g > hi ? hi : g;
}

void aesync_pline(int32_t d, int32_t index, const aesync_v6_s_slot* slave, const ae_ev_setting_v6_s& ref,
                  ae_ev_setting_v6_s* out) {
    const double pm = product(ref);
    const aesync_pline_v6_s* p = slave->pline;
    // A zero master exposure has no logarithm, so the reference is handed through as it is, ISO
    // included, and d is ignored.
    if (pm <= 0.0) {
        *out = ref;
        AESYNC_LOG("[aesync_pline] master ev is 0, exp:%d, again:%d, dgain:%d\n", ref.exp, ref.afe_gain, ref.isp_gain);
        return;
    }
    int32_t lo, hi;
    fine_bounds(p, &lo, &hi);
    const int32_t i = clamp_i(index, lo, hi);
    const ae_ev_setting_v6_s row = fine_row(p, i);
    const double pi = product(row);
    // How far the master's exposure lies above the slave's current row, in thousandths of an EV; d
    // is then added to it, so the target is the master's exposure moved by d.
    const int32_t x = pi > 0.0 ? static_cast<int32_t>(1000.0 * log2(pm / pi)) : 0;
    const int32_t step = p->finer_ev_base < 1 ? 1 : p->finer_ev_base;
    // With d = 300, x = -55 and a step of 10, q is 24.5 and k becomes 25; from row 200 the slave
    // moves to row 225. A q of -2.5 gives -3.
    const double q = (static_cast<double>(d) + x) / step;
    const int64_t k = static_cast<int64_t>(q < 0 ? q - 0.5 : q + 0.5);  // halves away from zero
    const int32_t j = clamp_i(static_cast<int64_t>(i) + k, lo, hi);
    *out = fine_row(p, j);
    // The row's own extra word is replaced by the ISO of its gains, since callers read extra as
    // the ISO.
    out->extra = iso_of(slave, out->afe_gain, out->isp_gain);
    AESYNC_LOG("[aesync_pline] ev_m:%d/%d/%d/%d, ev_s:%d/%d/%d/%d, iso_gain:%d, evd:%d/%d/%d, idx_limit:%d/%d, "
               "finer_ev_base:%d\n",
               ref.exp, ref.afe_gain, ref.isp_gain, ref.extra, out->exp, out->afe_gain, out->isp_gain, out->extra,
               device_of(slave).iso_base, d, x, static_cast<int32_t>(k), lo, hi, step);
}

void aesync_exp_align_v6_s(int32_t d, const aesync_gain_range_v6_s& range, const aesync_v6_s_slot* master,
                           const aesync_v6_s_slot* slave, const ae_ev_setting_v6_s& ref, ae_ev_setting_v6_s* out) {
    const double pm = product(ref);
    if (pm <= 0.0) {
        *out = ref;
        AESYNC_LOG("[aesync_exp_align] master exp settings is 0, exp:%d, again:%d, dgain:%d\n", ref.exp, ref.afe_gain,
                   ref.isp_gain);
        return;
    }
    const ae_sync_Param& ps = sync_tuning(slave);
    // The wanted total exposure: d is in thousandths of an EV, so d = 1000 doubles the master's
    // product. The exposure time is settled first, then the analog gain, and the ISP gain takes
    // what is left.
    const double v = exp2(d / 1000.0) * pm;
    double t = ref.exp;
    // Lengthening the exposure time beyond the master's is barred when the host asked for aligned
    // exposures through exp_trans; shortening depends on the tuning alone.
    const bool en_extend = ps.exp_tran[1] != 0 && slave->exp_trans == 0;
    const bool en_shrink = ps.exp_tran[2] != 0;
    const double max_gp = range.max > 0.0 ? range.max : 1.0;
    const double min_gp = range.min > 0.0 ? range.min : 1.0;
    const aesync_pline_v6_s* mp = master->pline;
    int32_t lo = 0, hi = 0;
    if (mp && mp->finer_table) fine_bounds(mp, &lo, &hi);
    // Even the highest gain cannot reach v in the master's time, so the master's finer table is
    // climbed to the first row that is long enough. If 15000 is needed and the rows hold 10000,
    // 12000 and 16000, the time is 16000; if none suffices, the last row is used.
    if (mp && mp->finer_table && en_extend && t < v / max_gp) {
        int32_t i = lo;
        while (i < hi && fine_row(mp, i).exp < v / max_gp) ++i;
        t = fine_row(mp, i).exp;
    } else if (mp && mp->finer_table && en_shrink && v / min_gp < t) {
        // The opposite case: the lowest gain still gives too much. The table is descended to the
        // first row not above v / min_gp. If at most 4000 is allowed and the rows going down hold
        // 6000, 5000 and 3000, the time is 3000, or the lowest row's if none is short enough.
        int32_t i = hi;
        while (i > lo && fine_row(mp, i).exp > v / min_gp) --i;
        t = fine_row(mp, i).exp;
    }
    // The time is a divisor twice below, so it may not be zero.
    if (t < 1.0) t = 1.0;
    const double isp_min = range.isp_min > 0 ? range.isp_min : kIspUnit;
    // The gain still needed is put on the analog side first, with the ISP gain assumed at its
    // minimum. It is held at the u32 top before the cast, as converting a larger double would be
    // undefined.
    const double afe_raw = v / (t * isp_min);
    const uint32_t afe_in = afe_raw > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(afe_raw);
    const ae_gain_table* gains = slave->pline ? address_of<ae_gain_table>(slave->pline->gain_table) : nullptr;
    uint32_t afe = aesync_quantize_gain_v6_s(afe_in, gains, range.afe_min, range.afe_max, device_of(slave).gain_step);
    if (afe == 0) afe = 1;
    // The ISP gain makes up what rounding the analog gain lost. If 1150 was needed at an ISP gain
    // of 4096 and the table gave 1100, the ISP gain becomes 1150 * 4096 / 1100, stored as 4282. If
    // the clamp below applies, v is missed.
    const double isp_raw = v / (t * afe);
    const double isp = isp_raw < range.isp_min ? range.isp_min : isp_raw > range.isp_max ? range.isp_max : isp_raw;
    out->exp = t > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(t);
    out->afe_gain = afe;
    out->isp_gain = static_cast<uint32_t>(isp);
    out->extra = iso_of(slave, out->afe_gain, out->isp_gain);
    AESYNC_LOG("[aesync_exp_align] en_extend:%d, en_shrink:%d, evgain_m:%ld, evgain_s:%ld, exp:%d, exp_min:%d, "
               "exp_max:%d\n",
               en_extend ? 1 : 0, en_shrink ? 1 : 0, aesync_log_long(pm), aesync_log_long(v), out->exp,
               mp && mp->finer_table ? fine_row(mp, lo).exp : 0, mp && mp->finer_table ? fine_row(mp, hi).exp : 0);
    AESYNC_LOG("[aesync_exp_align] ev_m:%d/%d/%d/%d, ev_s:%d/%d/%d/%d, iso_gain:%d\n", ref.exp, ref.afe_gain,
               ref.isp_gain, ref.extra, out->exp, out->afe_gain, out->isp_gain, out->extra, device_of(slave).iso_base);
}

void aesync_cal_slave_settings_v6_s(aesync_v6_s_area* area, aesync_v6_s_slot* master) {
    for (int32_t i = 0; i < area->order_cnt; ++i) {
        // Main stores -1 for a camera that found no slot.
        if (area->order[i] < 0) continue;
        aesync_v6_s_slot* s = &area->slot[area->order[i]];
        if (!s->usable) continue;
        // The output starts as the camera's own result, so fields slave_settings does not write,
        // such as hdr[3], keep the camera's values.
        s->out = *s->in;
        // The master keeps its own exposure but still passes through the ratio loop below. Slaves
        // read master->in and not its output, so the order of the cameras does not affect them.
        if (s != master) slave_settings(area, master, s);
        ae_main_out_v6_s& o = s->out;
        for (int k = 0; k < 3; ++k) {
            const ae_out_exp_v6_s& a = o.hdr[k];
            // Neighbouring groups are compared, so the last pass reads hdr[3]. The three ratios
            // stay in the slot for the GetHDRInfo control.
            const ae_out_exp_v6_s& b = o.hdr[k + 1];
            s->hdr_rto[k] = static_cast<int32_t>(ae_vhdr_cal_rto_from_exp_afe_v6_s(a.exp, a.afe_gain, b.exp, b.afe_gain) / 10);
        }
        AESYNC_LOG("[aesync_ev_decision][%d] hdr_rto:%d, hdr_iso:%d, index:%d/%d, ae_exp:%d/%d/%d/%d\n", s->cam_id,
                   o.ratio_aec, o.hdr_words[0], o.idx, o.idx_f, o.exp, o.afe_gain, o.isp_gain, o.real_iso);
        AESYNC_LOG("[aesync_ev_decision][%d] le_exp:%d/%d/%d/%d, me_exp:%d/%d/%d/%d, se_exp:%d/%d/%d/%d\n", s->cam_id,
                   o.hdr[0].exp, o.hdr[0].afe_gain, o.hdr[0].isp_gain, o.hdr[0].extra, o.hdr[1].exp,
                   o.hdr[1].afe_gain, o.hdr[1].isp_gain, o.hdr[1].extra, o.hdr[2].exp, o.hdr[2].afe_gain,
                   o.hdr[2].isp_gain, o.hdr[2].extra);
    }
}
