// Steps of the frame's target that follow the scene target: touch or face metering in place of
// the normal CWR, the face link CWR with its probabilities and smoothing, the video smoothing and
// the contrast link of the exposure CWR to the face CWR.
#include <math.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_fdcwr_smooth.h"
#include "ae_exp_log_v7_0.h"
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

// 1.0 in the 10-bit fixed point of the probabilities and gains; a product of two such values is
// shifted right by 10.
constexpr int32_t kUnity = 1024;
constexpr int32_t kFlagFaceTouch = 0x10;
constexpr int32_t kFaceStateNone = 3, kFaceStateLocked = 2;
constexpr int32_t kVideoMode = 2;
constexpr int32_t kFdminMax = 10;
constexpr int32_t kLut16Max = 16, kLut8Max = 8;
// prob entries of the face link: probability, cut at h-bnd, h-bnd.
constexpr int kProbFlt = 27;
constexpr int kProbFltScaled = 27;

// A real value truncated into 32 bits, held at its ends (and 0 for a value that is no number).
int32_t trunc_i32(double v) {
    if (!(v == v)) return 0;
    // The ends are tested before the cast because converting a double outside the int32 range is
    // undefined in C++.
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

// Touch goes before face: the face target is asked only when touch is off or its reset check
// returns 0. If neither applies, the CWR comes back unchanged with an offset of 0.
int32_t ae_face_touch_target(ae_algo_data* instance, const ae_face_touch_io& io, int32_t cwr, int32_t fdy) {
    *io.ev_ofs = 0;
    int32_t result = cwr;
    bool applied = false;
    // The reset check is called only while touch is on, so any state it keeps does not move
    // otherwise.
    if (io.touch_on == 1 && io.touch_reset(instance) != 0) {
        // Touch counts as applied even if it returns the same CWR, unlike the face target below,
        // which must differ.
        io.touch_target(instance, cwr, &result);
        AE_LOG_IF(AE_LOG_TARGET, "[%s] touchcwr:%d\n", io.head, result);
        applied = true;
    } else {
        // A face target that differs from the CWR is the face metering's.
        int32_t face = cwr;
        if (io.face_target(instance, fdy, cwr, &face) != 0 && face != cwr) {
            result = face;
            applied = true;
        }
        if (io.face_line) AE_LOG_IF(AE_LOG_TARGET, "[%s] facecwr:%d\n", io.head, face);
    }
    // The flag is only set here, not cleared. The offset is the log2 difference from the old to
    // the new CWR times 8 / 100, so a raised target gives a negative one: a difference of -300
    // becomes -24.
    if (applied) {
        *io.flags |= kFlagFaceTouch;
        *io.ev_ofs = ae_sat_i32((static_cast<int64_t>(ae_log2_of(cwr)) - ae_log2_of(result)) * 8 / 100);
    }
    return result;
}

int32_t cal_face_touch_target_v7_0(ae_algo_data* instance, int32_t cwr, int32_t fdy) {
    ae_v7_0_state& s = *v7_0_state(instance);
    // Filled by position, so the values must follow the field order of ae_face_touch_io.
    const ae_face_touch_io io = {"cal_face_touch_target_v7_0", false,           s.touch.touch,
                                 check_touch_reset_v7_0,       check_touch_target_v7_0, check_face_target_v7_0,
                                 &s.nb.target.own.info.flags,  &s.meter.frame.touch_face_ev_ofs};
    return ae_face_touch_target(instance, io, cwr, fdy);
}

// Works out the CWR that would give the face its target, blends it with the normal CWR by how far
// the face can be relied on, and leaves the bound, the probability table and the smoothing to
// face_link_finish.
int32_t handle_fd_cwr(ae_algo_data* instance, int32_t exp_cwr, int32_t normal, int32_t fdy) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_frame_target_state& fr = s.meter.frame;
    const ae_face_target_state& ft = s.face_track.target;
    int32_t* prob = s.nb.target.own.info.prob.prob;
    fr.link_target = fd_link_targ_v7_0(instance, fdy);
    // Needs link_target from the line before. With a centre-weighted value of 500, a target of
    // 1200 and a face luminance of 800, the pure CWR is 750.
    fr.link_pure = get_fd_cwr_v7_0(instance, fr.link_target, fdy);
    // With the table off the factor is unity and does not weaken the product below.
    fr.bv_prob = t.bv_lut.en != 0 ? interpo_multi_seg_lin(t.bv_lut.x, t.bv_lut.y, s.metering.bv.real_x1000,
                                                          static_cast<uint32_t>(ae_points_in(t.bv_lut.points, kLut8Max)))
                                  : kUnity;
    if (t.loc_lut.en != 0) {
        AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr] enable face loc LUT prob\n");
        fr.loc_prob = interpo_multi_seg_lin(t.loc_lut.x, t.loc_lut.y, ft.loc_ratio,
                                            static_cast<uint32_t>(ae_points_in(t.loc_lut.points, kLut8Max)));
    } else {
        fr.loc_prob = ft.loc_prob;
    }
    fr.size_prob = interpo_multi_seg_lin(t.link_size.x, t.link_size.y, ft.size_ratio,
                                         static_cast<uint32_t>(ae_points_in(t.link_size.points, kLut16Max)));
    // The three factors multiply in fixed point: location 512 and size 1024 give 512, and a BV
    // factor of 768 then gives a total of 384.
    const int32_t ls = ae_sat_i32((static_cast<int64_t>(fr.loc_prob) * fr.size_prob) >> 10);
    fr.total_prob = ae_weight_held(ae_sat_i32((static_cast<int64_t>(fr.bv_prob) * ls) >> 10));
    // The face takes total_prob and the normal CWR the rest of 1024. With 384, a pure CWR of 2000
    // and a normal one of 1000, this is (768000 + 640000) >> 10 = 1375.
    int32_t face = ae_sat_i32((static_cast<int64_t>(fr.link_pure) * fr.total_prob +
                               (static_cast<int64_t>(kUnity) - fr.total_prob) * normal) >> 10);
    AE_LOG_IF(AE_LOG_FACE,
              "[handle_fd_cwr][Face x Normal] face_link_blend_target:%d, face_link_pure_target:%d, normal_target:%d, "
              "face_total_prob:%d, bv_prob:%d, size_prob:%d, loc_prob:%d\n",
              face, fr.link_pure, normal, fr.total_prob, fr.bv_prob, fr.size_prob, fr.loc_prob);
    // Must be written before face_link_finish, which reads this entry to scale the other
    // probabilities.
    prob[kProbFlt] = fr.total_prob;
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

// Shared by the platforms; the policy comparison changes only the log text here. exp_cwr is logged
// and plays no part in the result, which is also left in fr.face_cwr for target_contrast_link.
int32_t face_link_finish(const ae_face_link_tail& io, int32_t face, int32_t exp_cwr) {
    const ae_face_Param& t = *io.t;
    ae_frame_target_state& fr = *io.fr;
    int32_t* prob = io.prob->prob;
    const bool v6 = io.pol == &ae_policy_v6_s;
    // The bound is a 10-bit ratio of the base target: a ratio of 1536 and a base of 1000 give
    // 1500.
    fr.h_bnd = ae_sat_i32((static_cast<int64_t>(t.bound_ratio[1]) * io.base) >> 10);
    // The two entries after the face probability are written only when the bound cuts; otherwise
    // they stay as they came in.
    if (face > fr.h_bnd) {
        face = fr.h_bnd;
        prob[kProbFlt + 1] = 0;
        prob[kProbFlt + 2] = fr.h_bnd;
    }
    // Comes after the cut so that it also wipes the bound's entries. A face share of 0 then leaves
    // the other probabilities the full 1024 in the scaling below.
    if (io.no_face) prob[kProbFlt] = prob[kProbFlt + 1] = prob[kProbFlt + 2] = 0;
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr] FLT prob:%d/%d/%d\n", prob[kProbFlt], prob[kProbFlt + 1],
                  prob[kProbFlt + 2]);
    } else {
        AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr] FLT prob:%d/%d\n", prob[kProbFlt], prob[kProbFlt + 2]);
    }
    print_target_prob_v7_0(v6 ? "handle_fd_cwr" : "handle_fd_cwr(before Face)", io.prob);
    // The other probabilities shrink to what the face leaves over: with a face share of 384 they
    // are scaled by 640.
    scale_idx_range(ae_sat_i32(static_cast<int64_t>(kUnity) - prob[kProbFlt]), prob, 0, kProbFltScaled);
    print_target_prob_v7_0(v6 ? "handle_fd_cwr" : "handle_fd_cwr(after  Face)", io.prob);

    // The order is fixed: the store reads link_cwr, and the mean has to see the ring with this
    // frame in it. The value kept is the unsmoothed one, so the smoothing does not feed on its own
    // output.
    io.sm->link_cwr = face;
    ae_fdcwr_smooth_store(io.sm, io.in, t.fdcwr_smooth_frm, *io.pol);
    // Computed for the log in any case. It is 0 with the switch off, which is why the result is
    // taken over only under the switch test below.
    const int32_t smoothed = ae_fdcwr_smooth_mean(io.sm, io.in, *io.pol);
    AE_LOG_IF(AE_LOG_FACE,
              "[handle_fd_cwr] back cwr:%d, face link cwr:%d, face link cwr(smooth):%d, face link cwr(h-bnd):%d\n",
              exp_cwr, face, smoothed, fr.h_bnd);
    fr.face_cwr_before_smooth = face;
    // The instance keeps no one-shot flag of its own yet: the smoothing applies whenever it is on.
    if (t.fd_smooth_cwr_en == 1) face = smoothed;
    fr.face_cwr_after_smooth = face;
    fr.face_cwr = face;
    return face;
}

// Outside video mode the exposure CWR passes through untouched. In video mode target_video gets
// pointers to the CWR, its stable copy and the previous target, so the frame state itself is
// updated.
int32_t get_video_cwr_v7_0(ae_algo_data* instance) {
    ae_frame_target_state& fr = v7_0_state(instance)->meter.frame;
    if (fr.vdo_mode != kVideoMode) return fr.exp_cwr;
    target_video(*ae_tuning_group_v7_0(instance), "get_video_cwr_v7_0", fr.vdo_mode, &fr.vdo_prev_target, &fr.exp_cwr,
                 &fr.exp_cwr_stb);
    return fr.exp_cwr;
}

// Interpolates the gain from a tuning array whose entries lie 50 apart in bv_x10, starting at -50.
// The BV is first held to the tuning's minimum.
int32_t link_max_gain(const config::ae_group_Param& g, int32_t bv_x10) {
    const int32_t bv = bv_x10 < g.flow.bv_min ? g.flow.bv_min : bv_x10;
    // Each index is a step of 10. A BV of 75 gives 125 / 10 = 12, which lies two fifths of the way
    // from entry 2 to entry 3. The top index 18 reads entries 3 and 4, so five entries are needed.
    const int32_t i = bv >= 140 ? 18 : bv < -59 ? 0 : (bv + 50) / 10;
    const int32_t* v = g.face.fd_lce_maxgain;
    return interpo_one_seg_lin(0, 5, v[i / 5], v[i / 5 + 1], i % 5);
}

int32_t get_link_max_gain_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    s.meter.frame.max_gain = link_max_gain(*ae_tuning_group_v7_0(instance), s.metering.bv.real_x10);
    return s.meter.frame.max_gain;
}

// Settles the final exposure CWR from the exposure CWR, the face CWR and the face minimum. It
// reads fr.face_cwr, so face_link_finish must have run before it. The result is returned;
// fr.exp_cwr itself is not rewritten.
int32_t target_contrast_link(const ae_platform_policy& pol, const ae_contrast_link_io& io) {
    const config::ae_group_Param& g = *io.g;
    const ae_face_Param& t = g.face;
    ae_frame_target_state& fr = *io.fr;
    const bool v6 = &pol == &ae_policy_v6_s;
    const int32_t fd_state = io.fd_state;
    // The v6_s link holds no stability condition: its stable copies follow every frame.
    const bool face_stable = !v6 && io.face_stable == 1;
    int32_t back = fr.exp_cwr;
    if (v6) AE_LOG_IF(AE_LOG_FACE, "[get_contrast_link_cwr] m_u4CWRecommend:%d\n", back);
    // While the face is not stable, the stable copy follows the frame, also on the early return
    // below.
    if (!face_stable) fr.exp_cwr_stb = back;
    const bool link = v6 ? fd_state == kFaceStateLocked
                         : fd_state == kFaceStateLocked && io.touch != 1 && g.flow.face_en != 0;
    // Without a link the CWR is returned as it is, and between this and the line above the stable
    // copy equals it in either case.
    if (!link) {
        if (face_stable) fr.exp_cwr_stb = back;
        return back;
    }
    fr.max_gain = link_max_gain(g, io.bv_x10);
    const int32_t max_gain = fr.max_gain;
    const int32_t dr = io.fd_dr;
    const int32_t bv = io.bv;
    // The thresholds lie in rows of kFdminMax entries whatever the point counts say, so the stride
    // is the array width and not the number of points in use.
    const ae_table2d tbl = {t.fdmin_bv, ae_points_in(t.fdmin_bv_points, kFdminMax), t.fdmin_dr,
                            ae_points_in(t.fdmin_dr_points, kFdminMax), &t.fdmin_th[0][0], static_cast<uint32_t>(kFdminMax)};
    fr.fdmin_th = ae_table2d_rows_first(&tbl, bv, dr);
    const int32_t h_bnd = ae_sat_i32((static_cast<int64_t>(t.bound_ratio[1]) * io.base) >> 10);
    // The metered face luminance serves both as the divisor and as the level to compare with. When
    // it is 0 or less, ae_fd_cwr returns 0.
    const int32_t fd_cwr = ae_fd_cwr(pol, io.cwv, fr.fdmin_th, io.meter_fdy, io.meter_fdy);
    // Held to the same upper bound as the face CWR, so that the minimum cannot lift the target
    // past it.
    fr.fdmin_cwr = fd_cwr < h_bnd ? fd_cwr : h_bnd;
    AE_LOG_IF(AE_LOG_FACE, "[check_fdmin_cwr] dr:%d, bv:%d, fdmin_th:%d, fdmin_cwr:%d, max_cwr:%d\n", dr, bv, fr.fdmin_th,
              fr.fdmin_cwr, h_bnd);
    const int32_t link_gain = io.link_gain;
    const int32_t face = fr.face_cwr;
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] start cwr:%d, fd-cwr:%d, u4FinalFDLinkTarget:%d\n", back, face,
                  fr.fdmin_cwr);
    }
    // The face minimum acts as a floor only while the link gain is exactly unity.
    if (link_gain == kUnity) {
        AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] bef_cwr:%d, fd_cwr:%d, fdmin_cwr:%d, MaxGain:%d evc:%d\n", back, face,
                  fr.fdmin_cwr, max_gain, link_gain);
        if (back < fr.fdmin_cwr) back = fr.fdmin_cwr;
    }
    if (!v6) {
        if (g.meter.deflk_en_b != 0 && g.hdr.als_flk_en == 1 && io.als_flk_state != 0 && io.ev_comp == 0) {
            // With deflk_face_en off this is the current CWR, so the bound cannot exceed it and
            // nothing is raised.
            const int32_t fd_deflk = t.deflk_face_en != 0 ? io.fd_deflk_cwr : back;
            int32_t bound = fd_deflk < face ? fd_deflk : face;
            // The lowest of the three limits wins and can only raise the CWR: 900, a face CWR of
            // 1000 and a bound of 850 lift 700 to 850. As the face CWR is one of the limits, the
            // lift does not pass it.
            if (io.deflk_hbnd_cwr < bound) bound = io.deflk_hbnd_cwr;
            AE_LOG_IF(AE_LOG_FACE,
                      "[process_cwr_fd_link] bef_deflk_cwr:%d, fd_cwr:%d, fd_deflk_cwr:%d, fd_deflk_cwr(hbnd):%d, "
                      "deflk_cwr(hbnd):%d, MaxGain:%d, evc:%d\n",
                      back, face, fd_deflk, io.fd_deflk_cwr, io.deflk_hbnd_cwr, max_gain, link_gain);
            if (back < bound) back = bound;
        }
        AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] m_als_flk_state:%d, after deflk_cwr:%d\n", io.als_flk_state, back);
    }
    int32_t result = back;
    fr.max_link_cwr = 0;
    // When the face wants more than the exposure CWR, the result rises only as far as needed to
    // leave the face within the maximum gain. In the other branch it comes down to the face CWR,
    // or to the face minimum if that is higher and the link gain is unity.
    if (back < face) {
        if (max_gain <= kUnity) {
            // A larger gain means a smaller CWR. A gain of 512 gives an exponent of 1.66 and a
            // divisor of about 3.16, so a face CWR of 2000 needs at least 632; a gain of 0 divides
            // by 1 and asks for the full face CWR.
            const float e = static_cast<float>(max_gain) / 1024.0f * 3.32f;
            fr.max_link_cwr = trunc_i32(static_cast<double>(face) / pow(2.0, static_cast<double>(e)));
            if (fr.max_link_cwr > result) result = fr.max_link_cwr;
        }
        if (v6) {
            AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] cwr:%d, fd-cwr:%d, MaxLCEGainTarget:%d\n", back, face,
                      fr.max_link_cwr);
        }
    } else {
        result = face < fr.fdmin_cwr && link_gain == kUnity ? fr.fdmin_cwr : face;
        AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] FDLinkTarget:%d, cwr:%d, fd_cwr:%d, fdmin_cwr:%d, EVDiff:%d\n", result,
                  back, face, fr.fdmin_cwr, ae_log2_at(io.log2_table, back) - ae_log2_at(io.log2_table, face));
    }
    AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] back cwr:%d, face cwr:%d, ae exp cwr:%d, Max link cwr:%d ,Link Gain:%d evc:%d\n",
              back, face, result, fr.max_link_cwr, max_gain, link_gain);
    // While the face is stable, both stable copies keep the values of the last frame that was not.
    if (!(face_stable && fd_state == kFaceStateLocked)) {
        fr.exp_cwr_stb = result;
        fr.face_cwr_stb = face;
    }
    AE_LOG_IF(AE_LOG_FACE,
              "[get_contrast_link_cwr] back cwr:%d, face link cwr:%d, face link cwr(stb):%d, AE exp cwr:%d, "
              "is_fd_stable:%d, FaceState:%d, face_enable:%d\n",
              fr.exp_cwr, face, fr.face_cwr_stb, result, face_stable ? 1 : 0, fd_state, g.flow.face_en);
    return result;
}

// Gathers the v7_0 state for the shared link. The log2 table comes from the instance, the tuning
// from its group.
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
    // The BV goes in at two scales: times 10 for the maximum gain and times 1000 for the face
    // minimum table.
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
