// Steps of the frame's target that follow the scene target: touch or face metering in place of
// the normal CWR, the face link CWR with its probabilities and smoothing, the video smoothing and
// the contrast link of the exposure CWR to the face CWR.
#include <math.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_fdcwr_smooth.h"
#include "ae_exp_log.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "ae_table2d.h"
#include "ae_target_steps.h"
#include "ae_targets_v7_0.h"
#include "ae_wide_arith.h"

namespace {

// Probabilities and weights in this file are in 1/1024, so a product of two is shifted right by
// 10.
constexpr int32_t kUnity = 1024;
constexpr int32_t kFaceStateNone = 3;
constexpr int32_t kVideoMode = 2;
constexpr int32_t kLut16Max = 16, kLut8Max = 8;
// prob entries of the face link: probability, cut at h-bnd, h-bnd.
constexpr int kProbFlt = 27;

}  // namespace

// Touch takes precedence: the face check is not called in a frame that meters by touch. The shared
// ae_face_touch_target then picks the result from the gathered values and receives pointers to the
// instance's flags and EV offset.
int32_t cal_face_touch_target_v7_0(ae_algo_data* instance, int32_t cwr, int32_t fdy) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_face_touch_io io = {};
    io.head = "cal_face_touch_target_v7_0";
    io.face_line = false;
    // The reset check is called only while a touch is active, and it can still turn the frame back
    // to face metering.
    io.touch = s.touch.touch == 1 && check_touch_reset_v7_0(instance) != 0;
    // Both candidates start as the normal CWR, so the one whose check does not run carries a
    // neutral value.
    io.touch_cwr = io.face_cwr = cwr;
    if (io.touch) {
        check_touch_target_v7_0(instance, cwr, &io.touch_cwr);
    } else {
        io.face_valid = check_face_target_v7_0(instance, fdy, cwr, &io.face_cwr);
    }
    io.flags = &s.nb.target.own.info.flags;
    io.ev_ofs = &s.meter.frame.touch_face_ev_ofs;
    return ae_face_touch_target(io, cwr);
}

// Blends the pure face link CWR with the normal CWR by a total probability, then hands the blend
// and exp_cwr to face_link_finish, whose result is returned. The link target must be calculated
// first, since the pure face CWR is derived from it.
int32_t handle_fd_cwr(ae_algo_data* instance, int32_t exp_cwr, int32_t normal, int32_t fdy) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_frame_target_state& fr = s.meter.frame;
    const ae_face_target_state& ft = s.face_track.target;
    int32_t* prob = s.nb.target.own.info.prob.prob;
    fr.link_target = fd_link_targ_v7_0(instance, fdy);
    fr.link_pure = get_fd_cwr_v7_0(instance, fr.link_target, fdy);
    fr.bv_prob = t.bv_lut.en != 0 ? interpo_multi_seg_lin(t.bv_lut.x, t.bv_lut.y, s.metering.bv.real_x1000,
                                                          static_cast<uint32_t>(ae_points_in(t.bv_lut.points, kLut8Max)))
                                  : kUnity;
    if (t.loc_lut.en != 0) {
        AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr] enable face loc LUT prob\n");
        fr.loc_prob = interpo_multi_seg_lin(t.loc_lut.x, t.loc_lut.y, ft.loc_ratio,
                                            static_cast<uint32_t>(ae_points_in(t.loc_lut.points, kLut8Max)));
    } else {
        // Without the location table, the probability already held in the face target state is
        // used.
        fr.loc_prob = ft.loc_prob;
    }
    fr.size_prob = interpo_multi_seg_lin(t.link_size.x, t.link_size.y, ft.size_ratio,
                                         static_cast<uint32_t>(ae_points_in(t.link_size.points, kLut16Max)));
    // The three probabilities multiply, so a single 0 switches the face link off. Location 512 and
    // size 1024 give 512, and BV 768 then makes the total 384. The weight is held before the blend
    // because a total above 1024 would give the normal CWR a negative share.
    const int32_t ls = ae_sat_i32((static_cast<int64_t>(fr.loc_prob) * fr.size_prob) >> 10);
    fr.total_prob = ae_weight_held(ae_sat_i32((static_cast<int64_t>(fr.bv_prob) * ls) >> 10));
    // With a pure face CWR of 800, a normal CWR of 400 and a total of 384 the blend is (800 * 384
    // + 400 * 640) >> 10 = 550.
    int32_t face = ae_sat_i32((static_cast<int64_t>(fr.link_pure) * fr.total_prob +
                               (static_cast<int64_t>(kUnity) - fr.total_prob) * normal) >> 10);
    AE_LOG_IF(AE_LOG_FACE,
              "[handle_fd_cwr][Face x Normal] face_link_blend_target:%d, face_link_pure_target:%d, normal_target:%d, "
              "face_total_prob:%d, bv_prob:%d, size_prob:%d, loc_prob:%d\n",
              face, fr.link_pure, normal, fr.total_prob, fr.bv_prob, fr.size_prob, fr.loc_prob);
    // Stored before the tail runs, because face_link_finish receives the same probability record.
    prob[kProbFlt] = fr.total_prob;
    // Filled by position, so the order must follow ae_face_link_tail. The no-face condition needs
    // both a face count of 0 and the tracker's none state.
    ae_face_link_tail tail = {&t,
                              &ae_policy_v7_0,
                              &fr,
                              &s.nb.target.own.info.prob,
                              s.meter.base_target,
                              s.face.fd_num == 0 && s.face_track.fd_state == kFaceStateNone,
                              &s.face_track.cwr_smooth,
                              fdcwr_smooth_inputs_v7_0(instance)};
    return face_link_finish(tail, face, exp_cwr);
}

int32_t get_video_cwr_v7_0(ae_algo_data* instance) {
    ae_frame_target_state& fr = v7_0_state(instance)->meter.frame;
    // Outside video mode the exposure CWR passes through, and the previous video target is left as
    // it was.
    if (fr.vdo_mode != kVideoMode) return fr.exp_cwr;
    target_video(*ae_tuning_group_v7_0(instance), "get_video_cwr_v7_0", fr.vdo_mode, &fr.vdo_prev_target, &fr.exp_cwr,
                 &fr.exp_cwr_stb);
    return fr.exp_cwr;
}

int32_t get_link_max_gain_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    // This gain takes BV in tenths, whereas the BV table of handle_fd_cwr takes thousandths; the
    // two must not be exchanged.
    s.meter.frame.max_gain = link_max_gain(*ae_tuning_group_v7_0(instance), s.metering.bv.real_x10);
    return s.meter.frame.max_gain;
}

// Collects the inputs of the shared contrast link from the frame's state. It must follow
// deflk_raise_tgt, which writes the de-flicker gain read here, and the ambient-light detector,
// which updates als_flk_state.
int32_t get_contrast_link_cwr(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_target_state& own = s.nb.target.own;
    ae_contrast_link_io io{};
    io.g = ae_tuning_group_v7_0(instance);
    io.fr = &s.meter.frame;
    io.log2_table = instance->log2_table;
    io.fd_state = s.face_track.fd_state;
    io.touch = s.touch.touch;
    io.face_stable = s.nb.target.face.stable;
    // BV is passed at both scales, tenths and thousandths, in separate fields.
    io.bv_x10 = s.metering.bv.real_x10;
    io.bv = s.metering.bv.real_x1000;
    io.fd_dr = s.face_track.fy.fd_dr;
    io.meter_fdy = s.face_track.fy.meter_fdy;
    io.cwv = s.metering.stat.cwv_y;
    io.base = s.meter.base_target;
    io.link_gain = own.info.deflk.gain;
    io.als_flk_state = own.flk.als_flk_state;
    io.ev_comp = s.common.evc.ev_comp;
    io.fd_deflk_cwr = own.deflk.fd_final_cwr;
    io.deflk_hbnd_cwr = own.deflk.hbnd_cwr;
    return target_contrast_link(ae_policy_v7_0, io);
}
