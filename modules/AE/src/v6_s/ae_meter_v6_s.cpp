/*
 * Turns a frame's measured luminance into scene brightness, judges whether the exposure has
 * reached its target, and spreads a sub-step exposure change over the gains and exposure time.
 * Everything passes through the instance's meter state: the real BV computed from the CWV feeds
 * the history and the face thresholds, so update_bv_v6_s has to run before those. The convergence
 * gate asks for a threshold, compares it with the EV distance and stores the stable flags, which
 * select the thresholds of the next call. The finer-gain step feeds back as well: its fgain_off
 * raises a later threshold, and the frac it clears enters every BV and nits formula here.
 */
#include "ae_meter_v6_s.h"

#include <math.h>
#include <string.h>

#include "ae_ev_comp_v6_s.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_pline_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_table2d.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kYMax = 4095;
constexpr int32_t kUnity = 1024;
constexpr uint32_t kIspMin = 1024;
constexpr uint32_t kIspMax = 16384;
constexpr int32_t kNitsMax = 10000;
constexpr double kNitsPerLv = 107.64;  // nits at LV 10 ... times 2^(LV - 10)
constexpr int32_t kSoftOff = 65535;     // soft-stable threshold when soft stability is off
constexpr uint32_t kFlickerStep60 = 8333;  // exposure of one flicker half period, us
constexpr uint32_t kFlickerStep50 = 10000;

// Convergence reasons.
constexpr int32_t kReasonPlain = 2;
constexpr int32_t kReasonMeter = 9;
constexpr int32_t kReasonFace = 12;
constexpr int32_t kReasonFaceOut = 13;

// Sensor mode with thresholds of its own; face state of a stable face and of no face.
constexpr int32_t kSensorMode2 = 2;
constexpr int32_t kFaceStable = 2;
constexpr int32_t kFaceNone = 3;

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// Can be null. Callers then use neutral values: no BV offset, no BV floor, no case additions and
// no face metering.
const config::ae_group_Param* tuning(const ae_algo_data* instance) { return v6_s_state(instance)->res.nvram; }

// Without a calculation block the word reads as 0, so the brightness code carries on with a
// luminance of 0 instead of failing.
int32_t calc_word(const ae_algo_data* instance, size_t at) {
    const uint8_t* calc = v6_s_state(instance)->res.stat_calc;
    return calc ? static_cast<int32_t>(v6_s_load_u32(calc, at)) : 0;
}

// The finer step: EV x1000 per finer index.
int32_t finer_step(const ae_v6_s_pline_state& p) { return p.finer_step; }

// Whether face metering applies (ROI meter mode 2).
bool face_metering(const ae_algo_data* instance) {
    const config::ae_group_Param* t = tuning(instance);
    if (!t || t->flow.face_en != 1) return false;
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const ae_v6_s_meter_inputs& in = a.meter.in;
    // Without a tracked face the size decides, and the window is half open: a face of exactly
    // face_min passes, one of exactly face_max does not.
    if (in.face_track == 0) return a.face.face_size >= in.face_min && a.face.face_size < in.face_max;
    // With a tracked face the position is looked at only when fd_size_en is set, and then a zero
    // in either coordinate turns face metering off.
    return t->face.fd_size_en == 0 || (in.face_pos[0] != 0 && in.face_pos[1] != 0);
}

// s x the threshold words of sensor mode 2.
int64_t mode2_thd(const config::ae_group_Param& t, int64_t s, int32_t stable) {
    return s * (stable ? t.flow.mode2_thd[1] : t.flow.mode2_thd[0]);
}

// The BV/DR face thresholds: each BV row read over the dynamic range, then the rows over the BV.
// The in table is the first of the two (from byte 428), the out table the second.
void face_bvdr(const ae_algo_data* instance, const ae_face_Param& fp, int32_t* in_thd, int32_t* out_thd) {
    const ae_v6_s_meter_state& m = v6_s_state(instance)->algo.meter;
    const ae_table2d in_t = {fp.fd_bvdr_bv, ae_points_in(fp.fd_bvdr_rows, ae_kFaceStableBvMax), fp.fd_bvdr_dr,
                             ae_points_in(fp.fd_bvdr_cols, ae_kFaceStableDrMax), &fp.fd_bvdr_out[0][0],
                             ae_kFaceStableDrMax};
    // The copy shares both axes and the row stride, so only the value pointer has to change. The
    // two grids must therefore keep the same dimensions.
    ae_table2d out_t = in_t;
    out_t.values = &fp.fd_bvdr_in[0][0];
    *in_thd = ae_table2d_rows_first(&in_t, m.real_bv, m.in.dr);
    *out_thd = ae_table2d_rows_first(&out_t, m.real_bv, m.in.dr);
    AE_LOGI("[get_converge_thd_v6_s] BV:%d, DR:%d, outstableTH:%d, instableTH:%d\n", m.real_bv, m.in.dr, *out_thd,
            *in_thd);
}

// The face branch of the threshold; base is the plain base, the result the frame's threshold.
int64_t face_threshold(ae_algo_data* instance, int64_t base, int32_t target, int32_t luminance) {
    // While the exposure is stable, face_stable_cnt decides which multiplier applies. With
    // fd_stable_cnt_max = 3, counts 0 to 3 use the in multiplier and the out multiplier starts at
    // 4. Count 3 is a checkpoint: a distance above the in threshold there sends the counter back
    // to 0, so the out multiplier is reached only after passing it.
    const ae_face_Param& fp = tuning(instance)->face;
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_meter_state& m = a.meter;
    const int64_t s = finer_step(a.pline);
    AE_LOGI("[get_converge_thd_v6_s] BV_DR_Face stable enable:%d\n", fp.fd_bvdr_en);
    int32_t in_i = 0, out_i = 0;
    if (fp.fd_bvdr_en) face_bvdr(instance, fp, &in_i, &out_i);
    // The fixed threshold and the multipliers are tuning words: two products of the step can
    // pass 64 bits together, so their sums are held.
    if (fp.fd_fix_thd_en) base = s * fp.fd_fix_thd;
    const int64_t in_mult = fp.fd_bvdr_en ? in_i : fp.fd_in;
    int64_t thd;
    if (a.flow.ae_stable) {
        // Distances are differences of logarithms, so they are EV x1000 whatever the luminance
        // level: a target of twice the luminance is about 1000 away.
        const int64_t dist = abs64(static_cast<int64_t>(ae_log2_of(target)) - ae_log2_of(luminance));
        if (ae_sat_add_i64(base, s * in_mult) < dist && m.face_stable_cnt == fp.fd_stable_cnt_max) {
            AE_LOGI("[get_converge_thd_v6_s] NotRealStable, FaceStableCnt:%d\n", m.face_stable_cnt);
            m.face_stable_cnt = 0;
        }
        if (m.face_stable_cnt > fp.fd_stable_cnt_max) {
            // Without the BV/DR table the out multiplier depends on the side: fd_out_gt when the
            // picture is brighter than the target, fd_out_le otherwise.
            const int64_t out_mult = fp.fd_bvdr_en ? out_i : (target < luminance ? fp.fd_out_gt : fp.fd_out_le);
            thd = ae_sat_add_i64(base, s * out_mult);
            AE_LOGI("[get_converge_thd_v6_s] u4StableThd:%d, outThd:%d\n", ae_sat_i32(thd), ae_sat_i32(out_mult));
        } else {
            thd = ae_sat_add_i64(base, s * in_mult);
            if (m.face_stable_cnt == fp.fd_stable_cnt_max) {
                AE_LOGI("[get_converge_thd_v6_s] FaceOutThd:%d, FaceStableCnt:%d\n", ae_sat_i32(thd), m.face_stable_cnt);
            } else {
                AE_LOGI("[get_converge_thd_v6_s] FaceInThd:%d, FaceStableCnt:%d\n", ae_sat_i32(thd), m.face_stable_cnt);
            }
        }
        // The counter runs while the face is stable and new face results arrive.
        if (a.face.fd_state == kFaceStable && m.in.face_frame != m.face_frame_prev && m.face_stable_cnt < INT32_MAX) {
            // Counted after the threshold was chosen, so a new count takes effect on the next
            // call.
            ++m.face_stable_cnt;
        }
    } else {
        // Losing stability restarts the count, so the face must pass the whole sequence again
        // before the out multiplier returns.
        m.face_stable_cnt = 0;
        thd = ae_sat_add_i64(base, s * in_mult);
        AE_LOGI("[get_converge_thd_v6_s] u4StableThd:%d/%d/%d\n", ae_sat_i32(thd), in_i, fp.fd_in);
    }
    // Stored on both paths, so a repeated call with the same face result does not count it twice.
    m.face_frame_prev = m.in.face_frame;
    return thd;
}

// Held to [lo, hi] with the two lines of the transformation (above: "1", below: "2").
int32_t clamp_logged(int32_t v, int32_t lo, int32_t hi, const char* name, const char* max_name, const char* min_name) {
    if (v > hi) {
        AE_LOGI("[trans_next_pline_idx_v6_s] %s1:%d, %s:%d, %s:%d\n", name, v, max_name, hi, min_name, lo);
        return hi;
    }
    if (v < lo) {
        AE_LOGI("[trans_next_pline_idx_v6_s] %s2:%d, %s:%d, %s:%d\n", name, v, max_name, hi, min_name, lo);
        return lo;
    }
    return v;
}

// The division tests for overflow before multiplying; a product that does not fit becomes
// UINT64_MAX instead of wrapping to a small number.
uint64_t mul_sat(uint64_t a, uint64_t b) { return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// round(v / d); 0 for d = 0.
uint64_t div_round(uint64_t v, uint64_t d) {
    if (d == 0) return 0;
    // Halves round up: 7 / 2 gives 3 with remainder 1, and 1 * 2 >= 2 makes it 4.
    return v / d + ((v % d) * 2 >= d ? 1 : 0);
}

bool in_range(uint64_t v, uint64_t lo, uint64_t hi) { return v >= lo && v <= hi; }

}  // namespace

void reset_meter_v6_s(ae_v6_s_meter_state* m) {
    // The zeros matter to later calls: bv_hist_cnt = 0 makes the first smoothing fill the whole
    // history, and nits = 0 forces a first nits calculation even while an EV offset is in force.
    memset(m, 0, sizeof *m);
    m->stat_key = -1;
    m->isp_gain_out = kUnity;
}

// Corrects the BV of the exposure in use by how far the measured CWV lies from the reference grey,
// then subtracts the tuning offset (x10, hence * 100) and the fraction left by the finer gain.
// With pline.bv 5000, a CWV of 1504 (twice 752, about +1000), offset 2 and frac 0, real_bv is
// about 5800, bv_x10 is 58 and lv_x10 is 108.
void update_bv_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_meter_state& m = a.meter;
    const config::ae_group_Param* t = tuning(instance);
    const int32_t offset = t ? t->flow.bv_offset : 0;
    const int32_t bv_floor = t ? t->flow.bv_min : INT32_MIN;
    const int32_t cwv = calc_word(instance, AE_V6_S_CALC_CWV);
    const int32_t l_cwv = ae_log2_of(cwv);
    const int32_t l_ref = ae_log2_of(AE_V6_S_BV_REF_Y);
    m.real_bv = ae_sat_i32(static_cast<int64_t>(a.pline.bv) + l_cwv - l_ref - static_cast<int64_t>(offset) * 100 - m.frac);
    AE_LOGI("[update_real_bv] BVx1000:%d, CWV:%d/%d, Frac:%d, BVT:%d/%d, DeltaEV:%d, BVOffset:%d\n", m.real_bv, cwv, l_cwv,
            m.frac, a.pline.bv, l_ref, l_cwv - l_ref, offset);
    m.real_bv_x10 = ae_sat_i32((static_cast<int64_t>(m.real_bv) + 50) / 100);
    // The floor reaches bv_x10 and the LV derived from it; real_bv and real_bv_x10 stay unfloored
    // for the history and the face tables.
    m.bv_x10 = m.real_bv_x10 > bv_floor ? m.real_bv_x10 : bv_floor;
    // LV is BV + 5, which is 50 in tenths.
    m.lv_x10 = ae_sat_i32(static_cast<int64_t>(m.bv_x10) + 50);
    AE_LOGI("[update_bv_v6_s] BV:%d, Real:%d/%d\n", m.bv_x10, m.real_bv_x10, m.real_bv);
}

void update_bv_tmp_sm_v6_s(ae_algo_data* instance) {
    ae_v6_s_meter_state& m = v6_s_state(instance)->algo.meter;
    int32_t* h = m.bv_hist;
    if (m.bv_hist_cnt <= 0) {
        // The first value fills every slot, so the mean equals the real BV from the start instead
        // of being pulled towards zero by empty entries.
        for (int k = 0; k < AE_V6_S_BV_HISTORY; ++k) h[k] = m.real_bv;
        m.bv_hist_cnt = 1;
    } else {
        // Source and destination overlap, which memmove allows and memcpy does not. The oldest
        // entry drops off the end.
        memmove(h + 1, h, sizeof(h[0]) * (AE_V6_S_BV_HISTORY - 1));
        h[0] = m.real_bv;
        if (m.bv_hist_cnt < AE_V6_S_BV_HISTORY) ++m.bv_hist_cnt;
    }
    // Summed in 64 bits, because real_bv is only held to int32 and several such values could
    // overflow a 32-bit sum.
    int64_t sum = 0;
    for (int k = 0; k < AE_V6_S_BV_SMOOTH; ++k) sum += h[k];
    m.bv_sm = static_cast<int32_t>(sum / AE_V6_S_BV_SMOOTH);
    AE_LOGI("[update_bv_tmp_sm_v6_s] real_BV_tmp_sm:%d, real_BV[0~9]:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d \n", m.bv_sm, h[0],
            h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9]);
}

void update_nits_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_meter_state& m = a.meter;
    // An EV offset changes the exposure on purpose, so the last value is kept meanwhile. A value
    // of 0 is still recalculated, which gives a fresh instance its first result.
    if (m.nits != 0 && (a.evc.ev_comp != 0 || a.evc.ev_stat != 0)) {
        AE_LOGI("[update_nits_v6_s] skip nits calculate, nits:%d, ev:%d/%d\n", m.nits, a.evc.ev_comp, a.evc.ev_stat);
        return;
    }
    const config::ae_group_Param* t = tuning(instance);
    const int32_t offset = t ? t->flow.bv_offset : 0;
    const int32_t y = calc_word(instance, AE_V6_S_CALC_LINEAR_CWV);
    const int32_t l_y = ae_log2_of(y);
    const int32_t l_ref = ae_log2_of(AE_V6_S_BV_REF_Y);
    // e is the distance from the linear luminance up to full scale and f is the LV of that
    // luminance. In e + f the term l_y cancels, so the result is the level of a full-scale pixel
    // under the current exposure. With e + f = 12, nits is 107.64 * 2^2 = 430.56, stored as 431.
    const double e = (static_cast<double>(ae_log2_of(kYMax)) - l_y) / 1000.0;
    const double f = (static_cast<double>(a.pline.bv) + l_y - l_ref - static_cast<double>(offset) * 100.0 - m.frac) / 1000.0 + 5.0;
    const double nits = kNitsPerLv * pow(2.0, e + f - 10.0);
    const double rounded = floor(nits + 0.5);
    // Limited while still a double, since converting a double outside the int32 range is undefined
    // behaviour.
    m.nits = rounded <= 0.0 ? 0 : rounded >= kNitsMax ? kNitsMax : static_cast<int32_t>(rounded);
    AE_LOGI("[update_nits_v6_s] Nits:%d/%f, LV:%f/%f, CWV:%d/%d, Frac:%d, BVT:%d/%d, DeltaEV:%d, BVOffset:%d\n", m.nits,
            nits, e + f, f, y, l_y, m.frac, a.pline.bv, l_ref, l_y - l_ref, offset);
}

// Works from the pline index instead of pline.bv, so a caller can ask for the BV of a luminance of
// its choice. One index is 0.1 EV, and bv_max is in tenths. With bv_max 100, offset 0, index 40,
// frac 0 and a luminance of 752, the result is 10000 - 4000 = 6000.
int32_t get_bv_v6_s(ae_algo_data* instance, int32_t luminance) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const config::ae_group_Param* t = tuning(instance);
    const int32_t offset = t ? t->flow.bv_offset : 0;
    const int32_t l_y = ae_log2_of(luminance);
    const int32_t l_ref = ae_log2_of(AE_V6_S_BV_REF_Y);
    const int64_t index_ev = static_cast<int64_t>(a.pline.idx) * 100;
    const int64_t max_bv = (static_cast<int64_t>(a.pline.bv_max) - offset) * 100;
    const int32_t bv = ae_sat_i32(max_bv - (a.meter.frac + static_cast<int64_t>(l_ref) + index_ev - l_y));
    AE_LOGI("[get_bv_v6_s] BVx1000:%d, CWV:%d/%d, Frac:%d, BVT:%d/%d, Index*EVBase:%d, DeltaBV:%d, MaxBV:%d, "
            "BVOffset:%d\n",
            bv, luminance, l_y, a.meter.frac, a.pline.bv, l_ref, ae_sat_i32(index_ev), l_y - l_ref, a.pline.bv_max, offset);
    return bv;
}

int32_t get_roi_meter_mode_v6_s(const ae_algo_data* instance) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    if (a.meter.in.touch_active) return AE_V6_S_ROI_TOUCH;
    if (face_metering(instance)) return AE_V6_S_ROI_FACE;
    return a.flow.meter_mode == 1 ? AE_V6_S_ROI_METER : AE_V6_S_ROI_AVERAGE;
}

// Starts from the smallest luminance change that can be seen, adds finer steps scaled by tuning
// for the current case, and then applies the overrides. The order counts: zero_thd clears both
// thresholds, while the EV-compensation margin is added afterwards and so survives it. The stable
// flag read here is the one the gate stored earlier, so entering and leaving stability can use
// different widths.
int32_t get_converge_thd_v6_s(ae_algo_data* instance, int32_t target, int32_t luminance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_meter_state& m = a.meter;
    const config::ae_group_Param* t = tuning(instance);
    const int64_t s = finer_step(a.pline);
    const int32_t stable = a.flow.ae_stable;

    // 1. The luminance steps k away from L, in EV x1000.
    const int32_t k = a.pline.finer_base == 1 ? 2 : 1;
    const int64_t l = luminance < 0 ? 0 : luminance > kYMax ? kYMax : luminance;
    const int64_t below = l < k ? 0 : l - k;
    // Held to the 12-bit range; at either end one neighbour falls onto the luminance itself and
    // gives distance 0, so the larger of the two distances is used.
    const int64_t above = l + k > kYMax ? kYMax : l + k;
    const int64_t ll = ae_log2_of(l);
    int64_t base = abs64(ae_log2_of(below) - ll);
    const int64_t up = abs64(ae_log2_of(above) - ll);
    if (up > base) base = up;
    // When the finer gain cannot fill in below a finer step, a tighter threshold would ask for
    // more precision than the exposure has. At luminance 1000 one level is only about 1 EV x1000,
    // so with finer base 10 the base rises to 10.
    if ((m.fgain_off || a.pline.finer_base != 1) && base < s) base = s;
    int64_t thd = base;
    int64_t soft = base;
    if (!t) {
        m.stable_thd = ae_sat_i32(thd);
        // 65535 lies far above the span of 12-bit luminances, about 12000 EV x1000, so a
        // difference within that range counts as soft stable.
        m.soft_thd = kSoftOff;
        return m.stable_thd;
    }

    // 2, 3. The additions of the cases.
    const int32_t mode = get_roi_meter_mode_v6_s(instance);
    if (t->flow.case_en != 1) {
        // With case_en off every ROI mode shares the plain multipliers, and the face counter in
        // face_threshold does not advance.
        thd += s * (stable ? t->flow.stable_out : t->flow.stable_in);
    } else if (mode == AE_V6_S_ROI_TOUCH) {
        if (a.flow.sensor_mode == kSensorMode2) {
            thd += mode2_thd(*t, s, stable);
        } else if (m.in.touch_y != 0) {
            // A touch_y of 0 skips this block, leaving a touch frame on the bare base threshold.
            const bool evc_table = t->face.touch_tbl_en != 0 && a.evc.ev_comp != 0;
            const int32_t mult = evc_table ? (stable ? t->face.touch_tbl_out : t->face.touch_tbl_in)
                                           : (stable ? t->face.touch_out : t->face.touch_in);
            thd += s * mult;
        }
    } else if (mode != AE_V6_S_ROI_FACE) {
        if (a.flow.sensor_mode == kSensorMode2) {
            thd += mode2_thd(*t, s, stable);
        } else if (t->meter.deflk_en_a == 1 && t->meter.deflk_en_b == 1 && m.in.flicker == 1) {
            const int32_t mult = stable ? t->meter.deflk_out : t->meter.deflk_in;
            thd += s * mult;
            AE_LOGI("[get_converge_thd_v6_s] de-flicker case, stable: %d, stable_thd: %d \n", stable, ae_sat_i32(thd));
        } else {
            thd += s * (stable ? t->flow.stable_out : t->flow.stable_in);
        }
    } else {
        // Gets base rather than adding to thd, because the face tuning may replace the base by a
        // fixed threshold.
        thd = face_threshold(instance, base, target, luminance);
    }

    // 4. Soft stability.
    const ae_flowft_Param& ft = t->flowft;
    if (ft.soft_en == 1) {
        // Built on the base, not on the case threshold, and switched by its own flag from the
        // previous is_converged_v6_s. With base 14, step 10 and soft_in 20 the soft threshold is
        // 214.
        soft += s * (m.soft_stable ? ft.soft_out : ft.soft_in);
        AE_LOGI("[get_converge_thd_v6_s] en:%d, SF_thd:%d/%d sf_stable:%d/%d \n", ft.soft_en, ae_sat_i32(soft),
                ae_sat_i32(thd), m.soft_stable, stable);
    } else {
        soft = kSoftOff;
        AE_LOGI("[get_converge_thd_v6_s] soft stable disable en:%d, SF_thd:%d/%d sf_stable:%d/%d \n", ft.soft_en,
                ae_sat_i32(soft), ae_sat_i32(thd), m.soft_stable, stable);
    }
    // 5. The override that zeroes both.
    if (t->face.zero_thd == 1) thd = soft = 0;
    // 6. The EV-compensation restore's own margin.
    if (check_evc_restore_v6_s(instance)) {
        const int32_t extra = stable ? a.evc.in_thd : a.evc.out_thd;
        // Already in EV x1000, so it is not multiplied by the finer step; the soft threshold does
        // not receive it.
        thd += extra;
        AE_LOGI("[get_converge_thd_v6_s] evc enabled, stable_thd:%d/%d, diff:%d/%d\n", ae_sat_i32(thd), extra,
                ae_log2_of(target), ae_log2_of(luminance));
    }
    m.stable_thd = ae_sat_i32(thd);
    m.soft_thd = ae_sat_i32(soft);
    return m.stable_thd;
}

int32_t is_converged_v6_s(ae_algo_data* instance, int32_t luminance, int32_t target) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_meter_state& m = a.meter;
    if (a.face.fd_state == kFaceNone && a.face.fail_cnt != 0) a.face.stable = 0;
    const int32_t app = get_roi_meter_mode_v6_s(instance);
    // Has to come before soft_stable is written below: this call reads the previous flag to choose
    // the soft multiplier and leaves the soft_thd that the new flag is tested against.
    const int32_t thd = get_converge_thd_v6_s(instance, target, luminance);
    const int64_t diff = abs64(static_cast<int64_t>(ae_log2_of(target)) - ae_log2_of(luminance));
    // Adds the gap between the two face targets, so with fd_stb_purcwr set a face frame converges
    // only when luminance and both targets lie close together.
    const int64_t fd_diff =
        diff + abs64(static_cast<int64_t>(ae_log2_of(m.in.face_cwr[0])) - ae_log2_of(m.in.face_cwr[1]));
    const config::ae_group_Param* t = tuning(instance);
    const int32_t purcwr = t ? t->face.fd_stb_purcwr : 0;
    int32_t converged;
    if (app == AE_V6_S_ROI_FACE) {
        converged = (purcwr ? fd_diff : diff) <= thd;
        m.conv_reason = converged ? kReasonFace : kReasonFaceOut;
        // Written only in face mode; in the other modes the last value stays until the face is
        // lost with a non-zero fail count.
        a.face.stable = converged;
    } else {
        // For target 752 and luminance 700 the difference is about 103. With a base and step of
        // 10, a stable_in of 8 gives threshold 90 and the frame is not converged, while a
        // stable_out of 12 gives 130 and an already stable frame stays so.
        converged = diff <= thd;
        m.conv_reason = converged ? (app == AE_V6_S_ROI_METER ? kReasonMeter : kReasonPlain) : 0;
    }
    m.soft_stable = m.soft_thd >= diff ? 1 : 0;
    AE_LOGI("[is_converged_v6_s] app:%d, is_converged:%d, cwr:%d, cwv:%d, diff_ev:%d, diff_ev_fd:%d, stable_thd:%d, "
            "en_fd_stb_purcwr:%d\n",
            app, converged, target, luminance, ae_sat_i32(diff), ae_sat_i32(fd_diff), thd, purcwr);
    return converged;
}

int32_t check_idx_reach_bound_v6_s(const ae_algo_data* instance) {
    const ae_v6_s_pline_state& p = v6_s_state(instance)->algo.pline;
    return p.idx_f == p.idx_f_max || p.idx_f == p.idx_f_min;
}

int32_t check_out_idx_reach_bound_v6_s(const ae_algo_data* instance) {
    const ae_v6_s_pline_state& p = v6_s_state(instance)->algo.pline;
    return p.out_idx_f == p.idx_f_max || p.out_idx_f == p.idx_f_min;
}

// The index tests come first, and at an end of the table is_converged_v6_s is not called: the
// thresholds, the convergence reason and the face and soft flags then keep their earlier values.
// The ae_stable stored here selects the multipliers of the next get_converge_thd_v6_s.
int32_t check_converge_or_bound_v6_s(ae_algo_data* instance, int32_t luminance, int32_t target) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_meter_state& m = a.meter;
    if (!check_idx_reach_bound_v6_s(instance) && !check_out_idx_reach_bound_v6_s(instance)) {
        const int32_t converged = is_converged_v6_s(instance, luminance, target);
        if (converged) {
            a.flow.ae_stable = m.stable = 1;
            m.conv_idx = a.pline.idx_f;
        } else {
            m.conv_diff = 0;
            a.flow.ae_stable = m.stable = 0;
        }
        return converged;
    }
    // At an end of the table the exposure cannot move further: that counts as converged.
    a.flow.ae_stable = m.stable = 1;
    m.conv_idx = target;
    // Signed, unlike the distance in the convergence test: positive when the target is brighter
    // than the table's end can deliver.
    m.conv_diff = ae_log2_of(target) - ae_log2_of(luminance);
    return 1;
}

// Tries ISP gain first, then sensor gain, and exposure time last because that may be tied to the
// flicker grid. For exposure 10000, both gains 1024 and a finer gain of 1075, the ISP gain alone
// becomes 1075. If nothing can carry the change, the setting stays untouched and the gain returns
// to 1024.
void get_ev_finer_grad_v6_s(ae_algo_data* instance, ae_ev_setting_v6_s* setting, int32_t* out_gain, int32_t gain) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_v6_s_meter_state& m = a.meter;
    const config::ae_group_Param* t = tuning(instance);
    const int32_t mode = a.flow.target_mode;
    // Leaves before anything is written, *out_gain included, so the caller must have given it a
    // value.
    if ((mode == 7 || mode == 8) && (!t || t->hdr.finer_gain_hdr_en == 0)) return;
    const int32_t zero_thd = t ? t->face.zero_thd : 0;
    m.fgain_off = 0;
    AE_LOGI("[get_ev_finer_grad_v6_s] +fgain:%d, Exp:%d, AfeGain:%d, IspGain:%d, MaxISPGain:%d, RealISO:%d/%d/%d\n", gain,
            setting->exp, setting->afe_gain, setting->isp_gain, kIspMax, a.flow.real_iso_mode, a.flow.real_iso, zero_thd);

    const uint64_t exp = setting->exp;
    const uint64_t afe = setting->afe_gain;
    const uint64_t isp = setting->isp_gain;
    // A gain of 0 counts as no gain. A zero quantity has no usable product, and an ISP gain
    // already at its maximum is left alone.
    const bool idle = gain == 0 || gain == kUnity || exp == 0 || afe == 0 || isp == 0 || isp >= kIspMax;
    if (!idle) {
        const uint32_t dev_min = a.device.min_gain;
        const uint32_t dev_max = a.device.max_gain;
        auto switch_off = [&]() {
            // The flag makes a later get_converge_thd_v6_s raise its base to a whole finer step.
            // Each call that gets past the target-mode check clears it first.
            m.fgain_off = 1;
            gain = kUnity;
        };
        // A non-zero real_iso always blocks the finer gain; real_iso_mode blocks it only while
        // zero_thd is not 1.
        if ((a.flow.real_iso_mode != 0 && zero_thd != 1) || a.flow.real_iso != 0) {
            switch_off();
        } else {
            // The exposure product with the gain, and what each quantity alone would need to carry it.
            const uint64_t g = gain < 0 ? 0u : static_cast<uint64_t>(gain);
            // Four factors can exceed 64 bits, so the product saturates. Adding 512 before the
            // shift by 10 rounds the division by 1024.
            const uint64_t prod = mul_sat(mul_sat(mul_sat(afe, isp), g), exp);
            const uint64_t v = (prod > UINT64_MAX - 512 ? UINT64_MAX : prod + 512) >> 10;
            const uint64_t cand_isp = div_round(v, mul_sat(exp, afe));
            const uint64_t cand_afe = div_round(v, mul_sat(exp, isp));
            const uint64_t cand_exp = div_round(v, mul_sat(afe, isp));
            if (in_range(cand_isp, kIspMin, kIspMax)) {
                setting->isp_gain = static_cast<uint32_t>(cand_isp);
            } else if (in_range(cand_afe, dev_min, dev_max)) {
                setting->afe_gain = static_cast<uint32_t>(cand_afe);
            } else if (a.flow.meter_mode == 1 || a.flow.finer_gain_exp != 1) {
                // Exposure time may move only when the meter mode is not 1 and finer_gain_exp is
                // 1.
                switch_off();
            } else {
                const uint64_t h =
                    get_flicker_hz_v6_s(a.flow.flicker_mode, a.flow.flicker_auto) == 60 ? kFlickerStep60 : kFlickerStep50;
                if (h < exp) {
                    // Whole flicker steps: down (or one step up when the gains could not make up the rest) for
                    // a smaller gain, up to one step less for a larger one whose gains are out of range.
                    const uint64_t steps = cand_exp / h;
                    uint64_t next;
                    if (gain < kUnity) {
                        next = cand_isp >= kIspMin && cand_afe >= dev_min ? steps * h : h + steps * h;
                    } else {
                        next = steps * h;
                        if ((cand_isp > kIspMax || cand_afe > dev_max) && cand_exp > 2 * h) next = (steps - 1) * h;
                    }
                    // No whole step fits: the exposure cannot move on the flicker grid.
                    const uint64_t isp_next = next == 0 ? 0 : div_round(v, mul_sat(next, afe));
                    const uint64_t afe_next = next == 0 ? 0 : div_round(v, mul_sat(next, isp));
                    // Exposure and gain are written as a pair, the gain being recomputed from the
                    // same product v, so the total stays as requested apart from rounding. ISP
                    // gain is again preferred to sensor gain.
                    if (next != 0 && next <= UINT32_MAX && in_range(isp_next, kIspMin, kIspMax)) {
                        setting->exp = static_cast<uint32_t>(next);
                        setting->isp_gain = static_cast<uint32_t>(isp_next);
                    } else if (next != 0 && next <= UINT32_MAX && in_range(afe_next, dev_min, dev_max)) {
                        setting->exp = static_cast<uint32_t>(next);
                        setting->afe_gain = static_cast<uint32_t>(afe_next);
                    } else {
                        switch_off();
                    }
                } else {
                    // At or below one flicker step there is no grid to keep, so the exposure takes
                    // the whole change. Exposure 10000 with both gains 1024 and finer gain 975
                    // gives 9521, provided the device minimum rules out a sensor gain of 975.
                    setting->exp = cand_exp > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(cand_exp);
                }
            }
        }
    }
    AE_LOGI("[get_ev_finer_grad_v6_s] -fgain:%d, Exp:%d, AfeGain:%d, IspGain:%d\n", gain, setting->exp, setting->afe_gain,
            setting->isp_gain);
    // With no finer gain in force no sub-step remainder is left, and a stale frac would shift the
    // next BV and nits. For another gain frac is left as it was.
    if (gain == kUnity) m.frac = 0;
    m.isp_gain_out = setting->isp_gain;
    *out_gain = gain;
}

// Moves both indices by the change of the BV maximum so that the same scene BV is met in the next
// table. One index is a tenth of an EV, as are the maxima. From 100 to 110 with finer base 10,
// index 40 becomes 50 and finer index 405 becomes 505; 110 - 50 equals the former 100 - 40.
int32_t trans_next_pline_idx_v6_s(ae_algo_data* instance, const ae_ev_setting_v6_s* next_table, int32_t old_bv_max,
                                  int32_t new_bv_max, int32_t idx_max, int32_t idx_min, int32_t idx_f_max,
                                  int32_t idx_f_min, int32_t idx, int32_t idx_f, int32_t* out_idx, int32_t* out_idx_f) {
    if (!next_table) {
        AE_LOGI("[trans_next_pline_idx_v6_s] No preview table\n");
        return 0;
    }
    const int32_t base = v6_s_state(instance)->algo.pline.finer_base;
    const int64_t delta = static_cast<int64_t>(new_bv_max) - old_bv_max;
    int32_t i, f;
    // Both indices drop to 0 together, and the clamps below may still lift them to their minimums.
    if (idx + delta < 0) {
        i = f = 0;
        AE_LOGI("[trans_next_pline_idx_v6_s] pline minimum index limitation!\n");
    } else {
        i = ae_sat_i32(idx + delta);
        f = ae_sat_i32(idx_f + delta * base);
    }
    i = clamp_logged(i, idx_min, idx_max, "m_u4Index", "m_u4IndexMax", "m_u4IndexMin");
    f = clamp_logged(f, idx_f_min, idx_f_max, "m_u4IndexF", "m_u4IndexFMax", "m_u4IndexFMin");
    *out_idx = i;
    *out_idx_f = f;
    // The table entry is read only for the log line, but the read is real: idx_max must lie within
    // next_table.
    if (i != idx && i >= 0) {
        const ae_ev_setting_v6_s& e = next_table[i];
        AE_LOGI("[trans_next_pline_idx_v6_s] Current Index_f:%d->%d, Exp/Afe/Isp:%d/%d/%d\n", idx, i, e.exp, e.afe_gain,
                e.isp_gain);
    }
    return 1;
}
