// EV offsets of the v6_s cameras: manual, module calibration (OTP) or golden-module tuning with
// the binning difference, or the two cameras' statistics at the exposures they were taken at,
// optionally blended with the calibration offset over the zoom ratio.
#include <math.h>
#include <string.h>

#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_sync_common.h"
#include "ae_sync_log.h"
#include "ae_sync_v6_s.h"
#include "ae_table2d.h"

namespace {

const config::ae_group_Param& tuning(const aesync_v6_s_slot* s) {
    // A camera without a tuning record reads as zero tuning: no offsets, no switches.
    static const config::ae_group_Param kNone{};
    return s->nvram ? *s->nvram : kNone;
}

// Copies the calibration words from the tuning record into the slot, where has_otp, the module
// offset and the logs read them. A camera without a record gets zeros, so has_otp then answers no.
void load_otp(aesync_v6_s_slot* s) {
    const config::ae_group_Param& t = tuning(s);
    s->otp_y = t.hw.otp_y;
    s->otp_exp = t.hw.otp_exp;
    s->otp_gain = t.hw.otp_gain;
    s->otp_en = t.sync.otp_en;
}

// The switch and all three words must be nonzero; a single zero word rules the camera's
// calibration out.
bool has_otp(const aesync_v6_s_slot* s) {
    return s->otp_en != 0 && s->otp_y != 0 && s->otp_exp != 0 && s->otp_gain != 0;
}

// The binning ratio a camera's statistics are scaled by, x1000.
int32_t bin_of(const aesync_v6_s_slot* s) { return s->en_bin && s->bin_rto >= 1001 ? s->bin_rto : 1000; }

// A ratio of two becomes a difference of logs, master minus slave. Equal ratios cancel to 0, and
// so do two cameras without binning, since both read as 1000.
int32_t bin_offset(const aesync_v6_s_area* area, const aesync_v6_s_slot* m, const aesync_v6_s_slot* s) {
    const int32_t b = ae_log2_at(area->log2_table, bin_of(m)) - ae_log2_at(area->log2_table, bin_of(s));
    AESYNC_LOG("[aesync_bin_ofst] en_bin:%d/%d, bin_rto:%d/%d, result:%d\n", m->en_bin, s->en_bin, m->bin_rto,
               s->bin_rto, b);
    return b;
}

int32_t golden_offset(const aesync_v6_s_slot* m, aesync_v6_s_slot* s) {
    const int32_t gm = tuning(m).sync.ev_ofst;
    const int32_t gs = tuning(s).sync.ev_ofst;
    // Subtracting as unsigned lets extreme tuning values wrap instead of overflowing a signed
    // integer. With 500 for the master and 200 for the slave the result is 300.
    s->golden = static_cast<int32_t>(static_cast<uint32_t>(gm) - static_cast<uint32_t>(gs));
    AESYNC_LOG("[aesync_golden_evofst][s][%d] ev_ofst:%d/%d/%d\n", s->cam_id, s->golden, gm, gs);
    return s->golden;
}

// Calibration offset: the module offset when both cameras carry calibration, else the golden one.
int32_t calibration_offset(const aesync_v6_s_slot* m, aesync_v6_s_slot* s, bool otp) {
    // Only the branch taken writes its field; otp_ofst or golden, whichever is not chosen, keeps
    // its earlier value.
    if (otp) {
        s->otp_ofst = aesync_module_evofst_v6_s(m, s);
        return s->otp_ofst;
    }
    return golden_offset(m, s);
}

// The exposure the camera's statistics were taken at, and their CWV.
struct stat_exposure {
    ae_ev_setting_v6_s exp;
    uint32_t cwv;
};
stat_exposure exposure_at_stat(const aesync_v6_s_slot* s) {
    stat_exposure r = {};
    aesync_stat_exposure_v6_s(s->ae, static_cast<uint32_t>(s->cam_id), &r.exp, &r.cwv);
    return r;
}

// exposure x AFE gain x ISP gain >> shift: exact while the product fits 64 bits; the host's words
// can take it to 2^96, which is then formed in floating point instead of wrapping.
double exposure_product(const ae_ev_setting_v6_s& e, int shift) {
    uint64_t p;
    // The first product is widened to 64 bits before multiplying, so two 32-bit words cannot
    // overflow it; only the step with the ISP gain needs the check.
    if (!__builtin_mul_overflow(static_cast<uint64_t>(e.exp) * e.afe_gain, static_cast<uint64_t>(e.isp_gain), &p)) {
        return static_cast<double>(p >> shift);
    }
    // The floor drops the fraction as the right shift does in the exact branch, so both branches
    // round alike.
    return floor(ldexp(static_cast<double>(e.exp) * e.afe_gain * e.isp_gain, -shift));
}

int32_t aao_offset(const aesync_v6_s_slot* m, const aesync_v6_s_slot* s) {
    const stat_exposure em = exposure_at_stat(m);
    const stat_exposure es = exposure_at_stat(s);
    const double g = exposure_product(em.exp, 0);
    const double f = exposure_product(es.exp, 10);
    double diff = 0.0;
    int32_t a = 0;
    // An unshifted master product above 1023 leaves at least 1 after the shift by 10. Together
    // with the nonzero slave CWV this keeps the divisor below from being zero; otherwise the
    // offset stays 0.
    if (es.cwv != 0 && g > 1023) {
        // Each CWV is divided by its own exposure, then master is compared with slave; the shift
        // by 10 is on both sides and cancels. At equal exposures, CWVs of 200 and 100 give a ratio
        // of 2.
        const double num = static_cast<double>(em.cwv) * f;
        const double den = static_cast<double>(es.cwv) * exposure_product(em.exp, 10);
        diff = num / den;
        a = aesync_log2_ratio_x1000(num, den);
    }
    AESYNC_LOG("[aesync_aao_evofst][s][%d] ev_ofst:%d, diff:%lf, ev_m:%ld, ev_s:%ld, m:%d/%d/%d/%d, s:%d/%d/%d/%d\n",
               s->cam_id, a, diff, aesync_log_long(g), aesync_log_long(f), em.cwv, em.exp.exp, em.exp.afe_gain,
               em.exp.isp_gain, es.cwv, es.exp.exp, es.exp.afe_gain, es.exp.isp_gain);
    return a;
}

int32_t slave_offset(const aesync_v6_s_area* area, aesync_v6_s_slot* m, aesync_v6_s_slot* s) {
    const ae_sync_Param& ps = tuning(s).sync;
    bool en_aao = m->with_aao && s->with_aao && ps.reg_en[0] != 0;
    // The exposure lookup goes through each camera's algorithm data, so if either is absent the
    // calibration path is used instead.
    if (en_aao && (!m->ae || !s->ae)) {
        AESYNC_LOG("[aesync_en_aao][%d] algo data is null\n", s->cam_id);
        en_aao = false;
    }
    AESYNC_LOG("[aesync_en_aao][%d] en_aao:%d, with_aao:%d/%d, reg_en:%d\n", s->cam_id, en_aao ? 1 : 0, m->with_aao,
               s->with_aao, ps.reg_en[0]);
    // Both slots are loaded before has_otp and the module offset, which read the slot fields and
    // not the tuning record.
    load_otp(m);
    load_otp(s);
    const bool otp = has_otp(m) && has_otp(s);
    AESYNC_LOG("[aesync_en_otp][%d] en_otp:%d, otp_y:%d, otp_exp:%d, otp_gain:%d, para_en:%d\n", s->cam_id,
               otp ? 1 : 0, s->otp_y, s->otp_exp, s->otp_gain, s->otp_en);
    // Computed on both paths for the log, but added to the result only when the statistics are not
    // used.
    s->bin = bin_offset(area, m, s);
    if (!en_aao) {
        s->aao = 0;
        const int32_t n = calibration_offset(m, s, otp);
        return static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(s->bin));
    }
    s->aao = aao_offset(m, s);
    int32_t total = s->aao;
    int32_t n = 0;
    int32_t r = 0;
    // The fixed offset takes precedence over blending; with neither switch set the statistics
    // offset stands alone.
    if (ps.reg_en[1] != 0) {
        total = ps.fix_evd;
    } else if (ps.en_blend != 0) {
        n = calibration_offset(m, s, otp);
        r = interpo_multi_seg_lin(ps.blend_axis, ps.blend_rto, area->zoom_ratio,
                                  static_cast<uint32_t>(ae_points_in(ps.blend_cnt, 90)));
        // The weight r is out of 1024: 1024 keeps only the statistics offset, 0 only the
        // calibration. With aao 400, n 200 and r 256 the sum is 102400 + 153600, which gives 250.
        // The 64-bit sum is clamped because a weight outside 0..1024 could carry it past 32 bits.
        const int64_t v = (static_cast<int64_t>(s->aao) * r + (1024 - static_cast<int64_t>(r)) * n) / 1024;
        total = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    }
    AESYNC_LOG("[aesync_aao][s][%d] result:%d, fix_evd:%d/%d, en_blend:%d, ev_ofs_naao:%d, ev_ofst_aao:%d, rto:%d\n",
               s->cam_id, total, ps.reg_en[1], ps.fix_evd, ps.en_blend, n, s->aao, r);
    return total;
}

}  // namespace

// Works on the calibration words already in the slots, so load_otp must have run for both cameras.
int32_t aesync_module_evofst_v6_s(const aesync_v6_s_slot* master, const aesync_v6_s_slot* slave) {
    return aesync_otp_evofst("[aesync_module_evofst][s][%d] ev_ofst:%d, diff:%lf, ev_m:%ld, ev_s:%ld, "
                             "otp_m:%d/%d/%d, otp_s:%d/%d/%d\n",
                             slave->cam_id, {master->otp_y, master->otp_exp, master->otp_gain},
                             {slave->otp_y, slave->otp_exp, slave->otp_gain});
}

// Except in manual mode, master must be non-null and point into the area's slots, because it is
// recognised by address. Unusable slots keep their previous total.
void aesync_evofst_v6_s(aesync_v6_s_area* area, aesync_v6_s_slot* master) {
    for (int32_t i = 0; i < area->order_cnt; ++i) {
        if (area->order[i] < 0) continue;
        aesync_v6_s_slot* s = &area->slot[area->order[i]];
        if (!s->usable) continue;
        // Tested before the master check, so the manual offset also goes to the master, and it is
        // not clamped to max_evd.
        if (area->manual != 0) {
            s->total = area->manual_evofst;
            AESYNC_LOG("[aesync_evofst][manual][%d] evofst:%d\n", s->cam_id, s->total);
            continue;
        }
        if (s == master) {
            s->total = 0;
            AESYNC_LOG("[aesync_evofst][m][%d] evofst:%d\n", s->cam_id, s->total);
            continue;
        }
        const ae_sync_Param& ps = tuning(s).sync;
        s->total = aesync_clamp_evd(slave_offset(area, master, s), ps.max_evd);
        AESYNC_LOG("[aesync_evofst][s][%d] evofst:%d/%d, aao:%d/%d, otp:%d/%d, golden:%d, bin:%d, max_evofst:%d, "
                   "fix_evd:%d/%d\n",
                   s->cam_id, s->total, master->total, s->aao, master->aao, s->otp_ofst, master->otp_ofst, s->golden,
                   s->bin, ps.max_evd, ps.reg_en[1], ps.fix_evd);
    }
}
