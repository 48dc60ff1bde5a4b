// The scene measures of any platform's target block: HDR detection on a histogram at a BV, the
// dynamic range of the tones, night scene and flatness.
#include "targets_frame.h"

#include <string.h>

#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_table2d.h"
#include "ae_wide_arith.h"

namespace {

// Limits the point count from the tuning before the BV curves of HDR detection are read.
constexpr int32_t kHdrdtAxisMax = 4;
constexpr int32_t kToneRangeMax = 65535;  // a tone above this is a measurement fault
constexpr int32_t kYMax = 4095;

// A two-point ramp stored x0, x1, y0, y1.
int32_t paired_ramp(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[1], r[2], r[3], x); }

// A two-point ramp stored x0, y0, x1, y1.
int32_t interleaved_ramp(const int32_t (&r)[4], int32_t x) { return interpo_one_seg_lin(r[0], r[2], r[1], r[3], x); }

// The lower bound is 1, not 0, so that the value has a logarithm.
int32_t clamp_tone(int32_t v) { return v < 1 ? 1 : v > kYMax ? kYMax : v; }

}  // namespace

// The percentiles and the bin range come either from curves over BV or from fixed tuning fields;
// the measurement after that is the same for both.
void hdr_detect_measure(const config::ae_group_Param& t, int32_t bv, ae_hist_ref hist,
                        bool clamp_means, ae_hdr_detect_info* out) {
    ae_hdr_detect_info& d = *out;
    int32_t dark_pct, bright_pct, first, last;
    if (t.rsv.hdrdt_bv_en == 1) {
        // One count serves all four curves because they share one BV axis.
        const uint32_t n = static_cast<uint32_t>(ae_points_in(t.rsv.hdrdt_bv_points, kHdrdtAxisMax));
        dark_pct = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_dark_pct, bv, n);
        bright_pct = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_bright_pct, bv, n);
        first = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_bin_lo, bv, n);
        last = interpo_multi_seg_lin(t.rsv.hdrdt_bv_axis, t.rsv.hdrdt_bin_hi, bv, n);
    } else {
        dark_pct = t.hdr.hdrdt_dark_pct;
        bright_pct = t.hdr.hdrdt_bright_pct;
        first = t.hdr.hdrdt_bin_lo;
        last = t.hdr.hdrdt_bin_hi;
    }
    d.dpy = hist_dark_mean(hist, dark_pct);
    d.bpy = hist_bright_mean(hist, bright_pct);
    // One mean out of range clamps both: 0 and 70000 become 1 and 4095. In a normal frame nothing
    // is clamped, and a dark mean of 0 stays 0.
    if (clamp_means && (d.dpy > kToneRangeMax || d.bpy > kToneRangeMax)) {
        AE_LOG("[cal_target_probs] Error out of range, hdrdt_evd_lowy:%d, hdrdt_evd_highy:%d\n", d.dpy, d.bpy);
        d.dpy = clamp_tone(d.dpy);
        d.bpy = clamp_tone(d.bpy);
    }
    // A difference of logarithms is the logarithm of the ratio, so scaling both tones by the same
    // factor leaves it about the same.
    d.evd = ae_log2_of(d.bpy) - ae_log2_of(d.dpy);
    d.hlpcnt = hist_bin_share(hist, first, last);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] HDRDT, bvtbl_en:%d, bv:%d, dpcnt:%d, dpy:%d, bpcnt:%d, bpy:%d, evd:%d, hlpcnt_start:%d, "
              "hlpcnt_end:%d, hlpcnt:%d\n",
              t.rsv.hdrdt_bv_en, bv, dark_pct, d.dpy, bright_pct, d.bpy, d.evd, first, last, d.hlpcnt);
}

// Dark and mid are measured on tones, the bright tone on bright. A null se_y skips se_bt_y, which
// then keeps its value.
void dr_measure(const ae_meter_Param& m, ae_target_info* info, ae_hist_ref tones,
                ae_hist_ref bright, const ae_hist_ref* se_y, bool dark_clip) {
    ae_target_info& ti = *info;
    const int32_t dark = hist_dark_mean(tones, m.dt_pct);
    // The floor keeps a nearly black dark tone from inflating the range: with a floor of 8, a mean
    // of 3 counts as 8.
    if (dark_clip && dark < m.dt_low_clip) {
        ti.dt_y = m.dt_low_clip;
        AE_LOG_IF(AE_LOG_TARGET, "[cal_dr] DR DT low Clip at:%d/bf:%d \n", m.dt_low_clip, dark);
    } else {
        ti.dt_y = dark;
    }
    ti.mt_y = hist_mid_mean(tones, m.mt_pct[0], m.mt_pct[1]);
    ti.bt_y = hist_bright_mean(bright, m.bt_pct);
    if (se_y) ti.se_bt_y = hist_bright_mean(*se_y, m.bt_pct);

    if (ti.dt_y > kToneRangeMax || ti.mt_y > kToneRangeMax || ti.bt_y > kToneRangeMax) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error out of range, Low:%d, Mid:%d, High:%d\n", ti.dt_y, ti.mt_y,
                  ti.bt_y);
        ti.dt_y = clamp_tone(ti.dt_y);
        ti.mt_y = clamp_tone(ti.mt_y);
        ti.bt_y = clamp_tone(ti.bt_y);
    }
    // The tones are forced into rising order, dark to mid first, because raising mid can push it
    // past bright: 50, 40, 45 becomes 50, 52, 54. Swapping the two checks would miss that case.
    if (ti.dt_y >= ti.mt_y) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error MT_Y<=DT_Y\n");
        ti.mt_y = ti.dt_y + 2;
    }
    if (ti.mt_y >= ti.bt_y) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error BT_Y<=MT_Y\n");
        ti.bt_y = ti.mt_y + 2;
    }
    const int32_t l_dt = ae_log2_of(ti.dt_y);
    const int32_t l_mt = ae_log2_of(ti.mt_y);
    const int32_t l_bt = ae_log2_of(ti.bt_y);
    ti.dr_b2d = l_bt - l_dt;
    ti.dr_b2m = l_bt - l_mt;
    ti.dr_m2d = l_mt - l_dt;
    // The range divides below and must not be 0, which can happen when two close tones share a
    // logarithm.
    if (ti.dr_b2d == 0) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Error zero DR_B2D:%d\n", ti.dr_b2d);
        ti.dr_b2d = 1;
    }
    // Position of mid between dark and bright in per mille of the range; half the divisor is added
    // for rounding. A mid 300 above dark in a range of 800 sits at 375.
    ti.ori_mid_ratio = ae_mul_div_i32(1, ti.dr_m2d * 1000 + ti.dr_b2d / 2, ti.dr_b2d);
    const int32_t c1 = paired_ramp(m.mid_corr_ramp, ti.dr_b2d);
    const int32_t c2 = paired_ramp(m.b2m_corr_ramp, ti.dr_b2d);
    // Both correction factors are in 1/1024: 1024 changes nothing, 512 halves.
    ti.corr_mid_ratio = ae_mul_shift_i32(ti.ori_mid_ratio, c1, 10);
    ti.corr_b2m_ratio = ae_mul_shift_i32(ti.dr_b2m, c2, 10);
    AE_LOG_IF(AE_LOG_TARGET, "[cal_target_probs] Low:%d/%d, Mid:%d/%d, High:%d, TotalDR:%d\n", ti.dt_y, ti.dr_m2d,
              ti.mt_y, ti.dr_b2m, ti.bt_y, ti.dr_b2d);
    AE_LOG_IF(AE_LOG_TARGET,
              "[cal_target_probs] Ori_MidRatio:%d, CorrRate:%d, CorrMidRatio:%d, Ori_DR_B2M:%d, CorrRate:%d, "
              "CorrB2MRatio:%d, Meter ver.:%d\n",
              ti.ori_mid_ratio, c1, ti.corr_mid_ratio, ti.dr_b2m, c2, ti.corr_b2m_ratio, m.ver[0]);
}

// Returns true when the weight still depends on the BV belonging to cdf_y. The caller then has to
// find that BV and pass it to ns_cdf_weight; on false, wet_ns is final.
bool ns_measure(const ae_meter_Param& m, ae_target_info* info, ae_hist_ref hist, ae_hist_ref cdf_hist, int32_t bv) {
    ae_target_info& ti = *info;
    ti.ns_dark_y = hist_dark_mean(hist, m.ns_dark_pct);
    ti.ns_bright_y = hist_bright_mean(hist, m.ns_bright_pct);
    const int32_t d = ae_log2_of(ti.ns_bright_y) - ae_log2_of(ti.ns_dark_y);
    ti.ns_dr = d < 0 ? -d : d;
    // The ramp is stored as x0, y0, x1, y1, while the interpolation wants separate axes.
    const int32_t flat_x[2] = {m.flat_ramp[0], m.flat_ramp[2]};
    const int32_t flat_y[2] = {m.flat_ramp[1], m.flat_ramp[3]};
    ti.flat_prob = interpo_multi_seg_lin(flat_x, flat_y, ti.ns_dr, 2);
    ti.ns_bv = bv;
    ti.ns_bv_prob = interleaved_ramp(m.ns_bv_ramp, ti.ns_bv);
    ti.wet_ns = ti.ns_bv_prob;
    // A zero BV probability would make the product zero anyway, so the level is not measured.
    if (m.cdf_en != 1 || ti.ns_bv_prob == 0) return false;
    ti.cdf_y = hist_level(cdf_hist, m.cdf_pct);
    return true;
}

// Only meaningful after ns_measure returned true in the same frame. It multiplies ns_bv_prob, not
// wet_ns, so a second call does not compound: 512 and 512 give 256.
void ns_cdf_weight(const ae_meter_Param& m, ae_target_info* info, int32_t cdf_bv) {
    ae_target_info& ti = *info;
    ti.cdf_bv = cdf_bv;
    ti.cdf_prob = paired_ramp(m.cdf_ramp, ti.cdf_bv);
    ti.wet_ns = static_cast<int32_t>((static_cast<int64_t>(ti.ns_bv_prob) * ti.cdf_prob) >> 10);
}
