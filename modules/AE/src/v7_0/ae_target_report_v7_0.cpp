/*
 * Flattens the metering state of one instance into a fixed-layout record that reports can print
 * from. The work is one straight pass: clear the output, then copy values group by group from the
 * target information, frame target, face, control-point and smoothing states. The source state is
 * const and nothing is computed, so a value is only as fresh as the stage that last wrote it.
 * Readers find values by array position, so the order inside each local list is part of the
 * layout.
 */
#include "ae_target_report_v7_0.h"

#include <string.h>

namespace {

// Entries of the probability record: AET; ABL 5; MT; HS 4; NS 8; Face 4; Touch 4; FLT 3.
enum ProbEntry { kAet = 0, kAbl = 1, kMt = 6, kHs = 7, kNs = 11, kFace = 19, kTouch = 23, kFlt = 27 };

// n counts elements, not bytes, and nothing checks it against either array, so both must hold at
// least n entries.
void copy(int32_t* to, const int32_t* from, size_t n) { memcpy(to, from, n * sizeof *to); }

}  // namespace

// Call it after get_ae_target_v7_0 has finished: that function zeroes the probability record and
// resets the scene targets to the base target before refilling them, so a report taken midway
// would mix frames.
void get_target_report_v7_0(const ae_v7_0_state& s, ae_target_report_v7_0* out) {
    ae_target_report_v7_0& r = *out;
    // A field added to the report without a copy below then reads 0 instead of the caller's old
    // memory.
    memset(&r, 0, sizeof r);
    const ae_target_info& ti = s.nb.target.own.info;
    const ae_hs_values& hs = ti.hs;
    const ae_frame_target_state& fr = s.meter.frame;
    const ae_face_target_state& ft = s.face_track.target;
    const ae_face_y_state& fy = s.face_track.fy;
    const ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    const int32_t* p = ti.prob.prob;

    // A scene target whose step was skipped shows the base target here, not 0.
    const int32_t cwr[13] = {static_cast<int32_t>(s.nb.target.cwr), fr.exp_cwr, fr.exp_cwr_stb, fr.face_cwr,
                             fr.face_cwr_stb, fr.nor_cwr, fr.final_cw, fr.normal_target, fr.color_target, ti.t_mt,
                             ti.t_hs, ti.t_ns, ft.final_target};
    copy(r.cwr, cwr, 13);
    r.tsfso[0] = fr.touch_face_ev_ofs;
    r.tsfso[1] = ti.flags;
    r.tsfso[2] = ti.ns_case;
    copy(r.hist, hs.hs_y, 3);
    r.hist[3] = hs.oe_rto;
    // The source order is reversed: entry 4 goes first, entry 3 second.
    r.hist_cnt[0] = s.metering.check.hist_cnt[4];
    r.hist_cnt[1] = s.metering.check.hist_cnt[3];

    // Not in record order: Face, entry 19, goes last, after Touch (23) and FLT (27).
    const int32_t scene[7] = {p[kAet], p[kAbl], p[kMt], p[kNs], p[kTouch], p[kFlt], p[kFace]};
    copy(r.scene_prob, scene, 7);
    copy(r.prob, p, 8);  // AET, ABL 1..5, MT, HS
    // Entries 8 to 10 are the remaining HS parts, so NS, at 11, needs its own copy.
    r.prob[8] = p[kNs];
    copy(r.hs_prob, p + kHs + 1, 3);
    // Takes entries 12 to 18, stopping just before Face at 19.
    copy(r.ns_prob, p + kNs + 1, 7);
    copy(r.toh_prob, p + kTouch + 1, 3);
    r.fd_prob = p[kFace];

    r.mt_tg = ti.t_mt;
    r.mt_gn = ti.main_gain;
    r.mt_thd = ti.main_thd;
    r.mt_y = ti.main_y;
    copy(r.hs_tg, hs.target, 3);
    r.hs_tg[3] = hs.hs_target;
    copy(r.hs_gn, hs.gain, 3);
    r.hs_gn[3] = hs.hs_gain;
    copy(r.hs_thd, hs.thd, 3);
    copy(r.hs_fy, hs.final_y, 3);
    copy(r.hs_y, hs.hs_y, 3);
    const int32_t oe[5] = {hs.oe_rto, hs.oe_r, hs.oe_g, hs.oe_b, hs.oe_rgb};
    copy(r.oe_rto, oe, 5);
    r.hs_flat = ti.flat_prob;
    const int32_t dry[3] = {ti.dt_y, ti.mt_y, ti.bt_y};
    copy(r.hs_dry, dry, 3);
    r.hs_dro[0] = ti.ori_mid_ratio;
    r.hs_dro[1] = ti.corr_mid_ratio;
    r.hs_drc = ti.hs_diff;
    const int32_t ns_tg[3] = {ti.t_ns, ti.ns_target, ti.bright_target};
    copy(r.ns_tg, ns_tg, 3);
    const int32_t ns_thd[4] = {ti.ns_bt_thd, ti.bright_tone_thd, ti.ns_oe_thd, ti.ns_max};
    copy(r.ns_thd, ns_thd, 4);
    const int32_t ns_y[3] = {ti.ns_bt_y, ti.ns_y, ti.bright_tone_y};
    copy(r.ns_y, ns_y, 3);

    const int32_t face_prob[4] = {fr.total_prob, fr.bv_prob, fr.size_prob, fr.loc_prob};
    copy(r.face_prob, face_prob, 4);
    const int32_t meter_y[6] = {fy.meter_fdy, fy.crnt_fdy, fy.f, fy.fe, fy.k, fy.ke};
    copy(r.meter_y, meter_y, 6);
    const int32_t thd[5] = {ti.main_thd, ft.thd, fr.link_target, fr.fdmin_th, ti.ns_bt_thd};
    copy(r.thd, thd, 5);
    r.dr[0] = ti.dr_b2d;
    r.dr[1] = ti.dr_b2m;
    r.dr[2] = ti.dr_m2d;
    // The same values as cwr[9], [10], [11], [7] and [8], in that order.
    const int32_t target[5] = {ti.t_mt, ti.t_hs, ti.t_ns, fr.normal_target, fr.color_target};
    copy(r.target, target, 5);
    r.cae_cwr = fr.exp_cwr;
    r.real_gain = cp.real_gain;
    r.tnc_gain[0] = cp.tnc_gain;
    r.tnc_gain[1] = cp.ltm_gain;
    r.tnc_gain[2] = cp.evc_gain;
    r.dark_gain = cp.max_dark_gain;
    // Despite the field's name, this is the de-flicker gain, not the EV compensation.
    r.evc = ti.deflk.gain;
    r.is_converged = s.smooth.v7_s.converged;
    r.ev_diff[0] = s.smooth.work.ev_diff;
    r.ev_diff[1] = s.smooth.work.cc;
    r.ev_diff[2] = s.smooth.delta;
    // The scene measures and the night-scene values behind them, from the first copy of the
    // dynamic range to the bright-target correction.
    const int32_t dr_words[AE_REPORT_DR_WORDS] = {
        ti.hs_diff, ti.hs_dr_y[0], ti.hs_dr_y[1], ti.dt_y, ti.mt_y, ti.bt_y, ti.se_bt_y, ti.dr_b2d, ti.dr_b2m,
        ti.dr_m2d, ti.ori_mid_ratio, ti.corr_mid_ratio, ti.corr_b2m_ratio, ti.ns_bv, ti.ns_bv_prob, ti.cdf_y,
        ti.cdf_bv, ti.cdf_prob, ti.wet_ns, ti.ns_dr, ti.flat_prob, ti.ns_bt_thd0, ti.ns_floor, ti.ns_bt_thd,
        ti.bright_tone_y, ti.bright_thd0, ti.bright_thd_above, ti.bright_tone_thd, ti.bright_target,
        ti.ns_bv_corr_prob};
    // The list must keep exactly AE_REPORT_DR_WORDS values: a missing one would compile, shift its
    // successors and leave a 0 at the end.
    copy(r.dr_words, dr_words, AE_REPORT_DR_WORDS);
}
