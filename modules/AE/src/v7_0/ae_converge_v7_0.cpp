/*
 * Decides each time it is asked whether the metered luminance (CWV) is close enough to its target
 * (CWR) for the exposure to count as stable. The distance is the difference of their log2 values,
 * in EV x1000, and the threshold depends on touch, face, de-flicker or normal metering.
 * update_converge_state_v7_0 first looks for a table bound, otherwise runs is_converged_v7, and
 * hands the result to update_stable_state_from. The stable flag stored there selects the in or out
 * threshold at the next call, which gives the decision its hysteresis. Computing a threshold also
 * writes the soft thresholds and the face counter, so it is not a mere query.
 */
#include "ae_converge_v7_0.h"

#include <limits.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_ev_comp_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_pline.h"
#include "ae_wide_arith.h"

namespace {

constexpr int64_t kYMax = AE_STAT_Y_MAX;
constexpr int32_t kFaceMeterCount = 2;  // face metering mode that lets the face-stable counter run
constexpr int32_t kFaceMeterReset = 3;  // face metering mode that clears the face-stable flag
constexpr int32_t kSoftIn = 10;         // soft thresholds without tuning, EV base units
constexpr int32_t kSoftOut = 15;

int32_t clamp_i32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// A point count taken from tuning, held to the table it counts.
uint32_t points(int32_t n, uint32_t max) { return n < 0 ? 0u : n > static_cast<int32_t>(max) ? max : static_cast<uint32_t>(n); }

// Whether the face case applies (case 2 of get_converge_case_v7_0).
bool is_face_case(const ae_algo_data* instance) {
    // Needs face_en to be 1. A present face counts if the size check is off or its area is not
    // zero; the product is taken in 64 bits so that large sizes cannot overflow.
    const config::ae_group_Param* t = ae_tuning_group_v7_0(instance);
    const ae_v7_0_face_link& f = v7_0_state(instance)->nb.target.face;
    if (t->flow.face_en != 1) return false;
    if (f.present != 0) return t->face.fd_size_en == 0 || static_cast<int64_t>(f.size[0]) * f.size[1] != 0;
    // No face present now: the face case holds while the face count word is past the frame
    // limit and the frame word is not.
    const uint32_t limit = static_cast<uint32_t>(t->face.lock_max_cnt);
    // With a limit of 30, count 31 and frame 30 keep the face case, and frame 31 ends it. The
    // comparison is unsigned, so a negative word counts as a very large one.
    return static_cast<uint32_t>(f.count) > limit && static_cast<uint32_t>(f.frame) <= limit;
}

// The BV/DR face thresholds (out, in) at the frame's BV and dynamic range.
void face_bvdr_thresholds(const ae_algo_data* instance, int32_t* out_thd, int32_t* in_thd) {
    const ae_face_Param& fp = ae_tuning_group_v7_0(instance)->face;
    // The row and column counts come from tuning. Holding them to the table size keeps the loop
    // inside the two local arrays and the lookups inside the tuning tables.
    const uint32_t rows = points(fp.fd_bvdr_rows, ae_kFaceStableBvMax);
    const uint32_t cols = points(fp.fd_bvdr_cols, ae_kFaceStableDrMax);
    const int32_t dr = v7_0_state(instance)->nb.target.dr;
    int32_t out_by_bv[ae_kFaceStableBvMax] = {0};
    int32_t in_by_bv[ae_kFaceStableBvMax] = {0};
    // Interpolates in two steps: each BV row is first reduced to one value at the frame's dynamic
    // range, and the resulting columns are then interpolated over BV.
    for (uint32_t r = 0; r < rows; ++r) {
        out_by_bv[r] = interpo_multi_seg_lin(fp.fd_bvdr_dr, fp.fd_bvdr_out[r], dr, cols);
        in_by_bv[r] = interpo_multi_seg_lin(fp.fd_bvdr_dr, fp.fd_bvdr_in[r], dr, cols);
    }
    const int32_t bv = v7_0_state(instance)->metering.bv.real_x1000;
    *out_thd = interpo_multi_seg_lin(fp.fd_bvdr_bv, out_by_bv, bv, rows);
    *in_thd = interpo_multi_seg_lin(fp.fd_bvdr_bv, in_by_bv, bv, rows);
    AE_LOGI("[get_converge_thd_v7_0] BV:%d, DR:%d, outstableTH:%d, instableTH:%d\n", bv, dr, *out_thd, *in_thd);
}

// The face case of the threshold; thd in, the face threshold out.
int64_t face_threshold(ae_algo_data* instance, int64_t thd, uint32_t cwv, uint32_t cwr) {
    const ae_face_Param& fp = ae_tuning_group_v7_0(instance)->face;
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_face_link& f = s.nb.target.face;
    const int64_t unit = s.common.evc.ev_base;
    const int32_t stable = s.common.stable.is_stable;

    AE_LOGI("[get_converge_thd_v7_0] BV_DR_Face stable enable:%d\n", fp.fd_bvdr_en);
    int32_t out_thd = 0, in_thd = 0;
    if (fp.fd_bvdr_en) face_bvdr_thresholds(instance, &out_thd, &in_thd);
    // The unit comes with the state (a host's debug image restores it) and the fixed threshold and
    // multipliers are tuning words: two products of 2^62 pass 64 bits together, so the sums are held.
    if (fp.fd_fix_thd_en != 0) thd = unit * fp.fd_fix_thd;
    AE_LOGI("[get_converge_thd_v7_0] NormalStable:%d Softstable:%d\n", stable, s.metering.conv.soft_stable);

    // With the BV/DR table enabled its values replace the fixed in and out multipliers; both kinds
    // count in EV base units.
    const int64_t in_mult = fp.fd_bvdr_en ? in_thd : fp.fd_in;
    // While the exposure is not stable the face counter starts over and the in threshold applies.
    // This return leaves f.out and f.prev_count as they were.
    if (stable != 1) {
        f.stable_cnt = 0;
        AE_LOGI("[get_converge_thd_v7_0] u4StableThd:%d/%d/%d\n", clamp_i32(thd), in_thd, fp.fd_in);
        return ae_sat_add_i64(thd, unit * in_mult);
    }
    const int64_t dist = abs64(static_cast<int64_t>(ae_log2_of(cwv)) - ae_log2_of(cwr));
    AE_LOGI("[get_converge_thd_v7_0] u4InThd:%d, u4StableThd:%d/%d\n", clamp_i32(ae_sat_add_i64(thd, unit * in_mult)), clamp_i32(thd),
            clamp_i32(in_mult));
    bool reset = false;
    // This check acts only when the counter stands exactly at its maximum, just before the out
    // threshold would take over. With a maximum of 5, a distance beyond the in threshold at count
    // 5 sends the counter back to 0; otherwise the next new face result takes it to 6 and the out
    // threshold applies from the following call.
    if (ae_sat_add_i64(thd, unit * in_mult) < dist && f.stable_cnt == fp.fd_stable_cnt_max) {
        AE_LOGI("[get_converge_thd_v7_0] NotRealStable, FaceStableCnt:%d\n", f.stable_cnt);
        f.stable_cnt = 0;
        reset = true;
    }
    if (!reset && f.stable_cnt > fp.fd_stable_cnt_max) {
        // Without the table the out multiplier depends on the direction: fd_out_gt when the frame
        // is darker than its target, fd_out_le when it is equal or brighter.
        const int64_t out_mult = fp.fd_bvdr_en ? out_thd : (cwv < cwr ? fp.fd_out_gt : fp.fd_out_le);
        thd = ae_sat_add_i64(thd, unit * out_mult);
        AE_LOGI("[get_converge_thd_v7_0] u4StableThd:%d, outThd:%d\n", clamp_i32(thd), clamp_i32(out_mult));
        f.out = 1;
    } else {
        thd = ae_sat_add_i64(thd, unit * in_mult);
        f.out = 0;
        AE_LOGI("[get_converge_thd_v7_0] FaceInThd:%d, FaceStableCnt:%d\n", clamp_i32(thd), f.stable_cnt);
    }
    // The counter runs while new face results arrive under face metering mode 2.
    if (f.count != f.prev_count && f.book[0] != f.book[1] && f.meter_mode == kFaceMeterCount && !reset &&
        (!f.lock || fp.fd_tmp_smooth == 1)) {
        ++f.stable_cnt;
    }
    // Stored after the comparison above, which would otherwise never see a new face result.
    f.prev_count = f.count;
    return thd;
}

}  // namespace

// The log lines are format strings held in a policy, so the compiler cannot check them at the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

const ae_converge_policy ae_converge_policy_v7_0 = {
    true,
    "[get_converge_thd_v7_0] de-flicker case, stable: %d, stable_thd: %d \n",
    "[get_converge_thd_v7_0] en:%d, SF_thd:%d/%d sf_stable:%d/%d \n",
    "[get_converge_thd_v7_0] soft stable disable en:%d, SF_thd:%d/%d sf_stable:%d/%d \n",
    "[get_converge_thd_v7_0] soft_stb4flk_en:%d,in_thd:%d,out_thd:%d,soft_flk_stable:%d,soft_flk_stable_thd:%d\n",
    "[get_converge_thd_v7_0] evc enabled, stable_thd:%d/%d, diff:%d/%d\n",
    "[is_converged_v7_0] app:%d, is_converged:%d, cwr:%d, cwv:%d, diff_ev:%d, diff_ev_fd:%d, stable_thd:%d, "
    "en_fd_stb_purcwr:%d\n",
};

// Touch takes precedence over face, and face over the two normal cases. The tuning's case_en is
// not consulted here; it gates only the choice of threshold in get_converge_thd_v7.
int32_t get_converge_case_v7_0(const ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    if (s.touch.touch == 1) return AE_CONVERGE_TOUCH;
    if (is_face_case(instance)) return AE_CONVERGE_FACE;
    return s.metering.conv.case_flag == 1 ? AE_CONVERGE_NORMAL_1 : AE_CONVERGE_NORMAL;
}

int32_t get_converge_thd_v7_0(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    return get_converge_thd_v7(instance, cwv, cwr, &ae_converge_policy_v7_0);
}

// Builds the threshold in layers: a base from the target's code step, a multiple of the EV base
// unit chosen by case and stable flag, and an extra under EV-compensation restore. It also leaves
// the soft thresholds in conv for is_converged_v7.
int32_t get_converge_thd_v7(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, const ae_converge_policy* policy) {
    const config::ae_group_Param* t = ae_tuning_group_v7_0(instance);
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_converge_state& conv = s.metering.conv;
    const int64_t unit = s.common.evc.ev_base;
    const int32_t stable = s.common.stable.is_stable;

    // The target's quantisation step: the threshold is never finer than one code of CWR.
    const int64_t r = cwr > kYMax ? kYMax : cwr;
    const int64_t l_r = ae_log2_of(r);
    // The neighbouring codes are held to the luminance range, so at the top code the upward step
    // is 0 and the downward one decides. At CWR 10 the steps are about 138 up and 152 down, so the
    // base is 152 unless the unit is larger.
    const int64_t up = abs64(ae_log2_of(r + 1 > kYMax ? kYMax : r + 1) - l_r);
    const int64_t down = abs64(ae_log2_of(r - 1 < 0 ? 0 : r - 1) - l_r);
    int64_t thd = up > down ? up : down;
    if (thd < unit) thd = unit;
    // The soft thresholds start from the same base as the main one, before any case multiplier is
    // added.
    int64_t soft = thd;
    int64_t soft_flk = thd;

    const bool cases = t->flow.case_en == 1;
    const bool touch = policy->touch_face_cases && cases && s.touch.touch == 1;
    // A touch rules out the face case even when its own threshold is switched off by stable_en;
    // the choice then falls to de-flicker or normal.
    const bool face = policy->touch_face_cases && cases && !touch && is_face_case(instance);
    if (touch && s.nb.target.touch.stable_en != 0) {
        // The separate touch thresholds apply only while an EV compensation is set.
        const bool own = t->face.touch_tbl_en != 0 && s.common.evc.ev_comp != 0;
        const int64_t in = own ? t->face.touch_tbl_in : t->face.touch_in;
        const int64_t out = own ? t->face.touch_tbl_out : t->face.touch_out;
        thd += unit * (stable ? out : in);
    } else if (face) {
        thd = face_threshold(instance, thd, cwv, cwr);
    } else if (cases && t->meter.deflk_en_a == 1 && t->meter.deflk_en_b == 1 && s.nb.target.deflicker == 1) {
        thd += unit * (stable ? t->meter.deflk_out : t->meter.deflk_in);
        AE_LOGI(policy->deflk_line, stable, clamp_i32(thd));
    } else {
        // With a unit of 10, a base of 10, stable_in 5 and stable_out 10, an unstable exposure
        // must come within 60 to settle, and a stable one may drift to 110 before it is released.
        thd += unit * (stable ? t->flow.stable_out : t->flow.stable_in);
    }

    const ae_flowft_Param& ft = t->flowft;
    // Each soft threshold follows its own stable flag, not the main one. With the tuning switch
    // off, the built-in multipliers 10 and 15 are used.
    if (ft.soft_en == 1) {
        soft += unit * (conv.soft_stable ? ft.soft_out : ft.soft_in);
        AE_LOGI(policy->soft_line, ft.soft_en, clamp_i32(soft),
                clamp_i32(thd), conv.soft_stable, stable);
    } else {
        soft += unit * (conv.soft_stable ? kSoftOut : kSoftIn);
        AE_LOGI(policy->soft_off_line, ft.soft_en, clamp_i32(soft), clamp_i32(thd), conv.soft_stable, stable);
    }
    if (ft.soft_flk_en == 1) {
        // Entry 0 is the out threshold, used while this flag is stable, and entry 1 the in
        // threshold.
        soft_flk += unit * (conv.soft_flk_stable ? ft.soft_flk_thd[0] : ft.soft_flk_thd[1]);
        if (!conv.soft_flk_stable) {
            AE_LOGI(policy->soft_flk_line, ft.soft_flk_en, ft.soft_flk_thd[0], ft.soft_flk_thd[1], conv.soft_flk_stable, clamp_i32(soft_flk));
        }
    } else {
        soft_flk += unit * (conv.soft_flk_stable ? kSoftOut : kSoftIn);
    }
    // Zero thresholds accept only equal log2 values. This comes before the compensation step, so
    // the extra below can still widen the main threshold.
    if (t->face.zero_thd == 1) thd = soft = soft_flk = 0;
    conv.soft_thd = clamp_i32(soft);
    conv.soft_flk_thd = clamp_i32(soft_flk);

    // The two restore thresholds are added as they are, not multiplied by the EV base unit.
    if (check_evc_restore_v7_0(instance)) {
        const int64_t extra = stable ? s.common.evc.out_thd : s.common.evc.in_thd;
        AE_LOGI(policy->evc_line, clamp_i32(ae_sat_add_i64(thd, extra)),
                clamp_i32(thd), s.common.evc.in_thd, s.common.evc.out_thd);
        thd = ae_sat_add_i64(thd, extra);
    }
    return clamp_i32(thd);
}

int32_t is_converged_v7_0(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    return is_converged_v7(instance, cwv, cwr, &ae_converge_policy_v7_0);
}

int32_t is_converged_v7(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, const ae_converge_policy* policy) {
    const config::ae_group_Param* t = ae_tuning_group_v7_0(instance);
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_converge_state& conv = s.metering.conv;
    ae_v7_0_face_link& f = s.nb.target.face;

    const int32_t conv_case = get_converge_case_v7_0(instance);
    const int64_t diff_ev = abs64(static_cast<int64_t>(ae_log2_of(cwr)) - ae_log2_of(cwv));
    const int64_t diff_fd = abs64(static_cast<int64_t>(ae_log2_of(f.y)) - ae_log2_of(f.target_y));
    // Has to run before the soft flags are set at the end, because it refreshes the soft
    // thresholds they are compared with.
    const int64_t thd = get_converge_thd_v7(instance, cwv, cwr, policy);
    // Face metering mode 3 clears the face-stable flag, but if the face case applies, the branch
    // below sets it again from this frame's result.
    if (policy->touch_face_cases && f.meter_mode == kFaceMeterReset && f.present != 0) f.stable = 0;

    int32_t converged = 0;
    if (!policy->touch_face_cases) {
        // Faces do not count: the case is only logged.
        converged = diff_ev <= thd ? 1 : 0;
        conv.status = converged ? 2 : 0;
    } else if (conv_case == AE_CONVERGE_FACE) {
        // fd_stb_purcwr adds the face's own distance to its target. With a threshold of 60, a
        // frame distance of 40 converges alone, but not with a face distance of 30 added, since 70
        // exceeds 60.
        const int64_t d = t->face.fd_stb_purcwr != 0 ? diff_ev + diff_fd : diff_ev;
        converged = d <= thd ? 1 : 0;
        conv.status = converged ? 12 : 13;
        f.stable = converged;
    } else if (conv_case == AE_CONVERGE_NORMAL_1) {
        // This case records its result in status_case1 and leaves conv.status untouched, unlike
        // the final branch, which serves both touch and normal.
        converged = diff_ev <= thd ? 1 : 0;
        conv.status_case1 = converged ? 9 : 0;
    } else {
        converged = diff_ev <= thd ? 1 : 0;
        conv.status = converged ? 2 : 0;
    }
    AE_LOGI(policy->converged_line, conv_case, converged, cwr, cwv, clamp_i32(diff_ev), clamp_i32(diff_ev + diff_fd), clamp_i32(thd),
            t->face.fd_stb_purcwr);
    // The soft flags use the frame distance alone, without the face distance, even in the face
    // case. They select the soft in or out multiplier at the next call.
    conv.soft_stable = diff_ev <= conv.soft_thd ? 1 : 0;
    conv.soft_flk_stable = diff_ev <= conv.soft_flk_thd ? 1 : 0;
    return converged;
}

int32_t is_pline_idx_at_bound_v7_0(const ae_algo_data* instance) {
    const ae_pline_info* pline = &v7_0_state(instance)->flow.body.pline;
    const int32_t ev = v7_0_state(instance)->common.evc.cur.ev_idx;
    return is_pline_idx_at_max_v7_0(pline, ev) || is_pline_idx_at_min_v7_0(pline, ev) ? 1 : 0;
}

int32_t update_converge_state_v7_0(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    // At a table bound is_converged_v7_0 is skipped, so the soft thresholds, the face counter and
    // the status words keep their earlier values.
    const int32_t converged = is_pline_idx_at_bound_v7_0(instance) ? 1 : is_converged_v7_0(instance, cwv, cwr);
    return update_stable_state_from(instance, cwv, cwr, converged);
}

int32_t update_stable_state_from(ae_algo_data* instance, uint32_t cwv, uint32_t cwr, int32_t converged) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_converge_state& conv = s.metering.conv;
    // The bound is tested again here because callers may bring their own converged result; at a
    // bound that argument is ignored.
    if (!is_pline_idx_at_bound_v7_0(instance)) {
        if (converged) {
            s.common.stable.is_stable = 1;
            conv.soft_stable = 1;
            conv.soft_flk_stable = 1;
            conv.stable_cwv = static_cast<int32_t>(cwv);
            return 1;
        }
        // Not converged: the remaining EV is cleared and the main flag drops, while the soft flags
        // keep what is_converged_v7 gave them.
        conv.remain_ev = 0;
        s.common.stable.is_stable = 0;
        return 0;
    }
    // At a table bound the exposure cannot move further: stable whatever the distance.
    s.common.stable.is_stable = 1;
    conv.soft_stable = 1;
    conv.soft_flk_stable = 1;
    // At a bound the target is recorded as the stable luminance, and the distance the exposure
    // could not cover goes to remain_ev. It is signed: CWR 800 with CWV 400 leaves about +1000,
    // one stop too dark.
    conv.stable_cwv = static_cast<int32_t>(cwr);
    conv.remain_ev = ae_log2_of(cwr) - ae_log2_of(cwv);
    return 1;
}

#pragma GCC diagnostic pop
