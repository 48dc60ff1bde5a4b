// The steps of the frame's target after the scene target, for any platform: touch or face
// metering in place of the CWR, the face link CWR's tail, the contrast link, the face lock and the
// face steps that close the frame's target.
#include "targets_frame.h"

#include <math.h>

#include "ae_exp_log.h"
#include "ae_fdcwr_smooth.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "ae_table2d.h"
#include "ae_target_steps.h"
#include "ae_wide_arith.h"

namespace {

// Fixed-point 1.0 of the gains here: a link gain equal to it counts as neutral, and a maximum gain
// is divided by 1024 before it becomes an exponent.
constexpr int32_t kUnity = 1024;
constexpr int32_t kCwrMax = 65535;
constexpr int32_t kFaceCaseRobust = 1;
constexpr int32_t kFlagFaceTouch = 0x10;
constexpr int32_t kFaceStateLocked = 2;
// Limit handed to ae_points_in for both axes of the fdmin threshold table, so a tuned point count
// is checked against 10.
constexpr int32_t kFdminMax = 10;
// prob entries of the face link: probability, cut at h-bnd, h-bnd.
constexpr int kProbFlt = 27;
constexpr int kProbFltScaled = 27;

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A real value truncated into 32 bits, held at its ends (and 0 for a value that is no number).
int32_t trunc_i32(double v) {
    // NaN is the one value unequal to itself. It and the out-of-range values must be sorted out
    // before the cast, because converting them to int32_t is undefined in C++.
    if (!(v == v)) return 0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}

}  // namespace

// Touch wins over face metering. When neither applies, the CWR comes back unchanged, the EV offset
// is 0 and the flag word is left as it was.
int32_t ae_face_touch_target(const ae_face_touch_io& io, int32_t cwr) {
    *io.ev_ofs = 0;
    int32_t result = cwr;
    bool applied = false;
    if (io.touch) {
        result = io.touch_cwr;
        AE_LOG_IF(AE_LOG_TARGET, "[%s] touchcwr:%d\n", io.head, result);
        applied = true;
    } else {
        // A face target that differs from the CWR is the face metering's.
        const int32_t face = io.face_cwr;
        // A valid face target equal to the CWR is not counted as applied, so it sets neither the
        // flag nor an offset.
        if (io.face_valid != 0 && face != cwr) {
            result = face;
            applied = true;
        }
        if (io.face_line) AE_LOG_IF(AE_LOG_TARGET, "[%s] facecwr:%d\n", io.head, face);
    }
    // The offset is the log2 distance from the result to the original CWR, times 8/100, formed in
    // 64 bits and truncated toward zero: a distance of 50 table units gives 4, one of 12 gives 0.
    // The flag is only ORed in, so clearing it is left to the caller.
    if (applied) {
        *io.flags |= kFlagFaceTouch;
        *io.ev_ofs = ae_sat_i32((static_cast<int64_t>(ae_log2_of(cwr)) - ae_log2_of(result)) * 8 / 100);
    }
    return result;
}

// Caps the face target, rescales the probability entries, feeds the smoothing history and leaves
// the outcome in fr.face_cwr. The later steps depend on that field and on fr.h_bnd, so this has to
// run before target_face_lock and target_contrast_link in a frame.
int32_t face_link_finish(const ae_face_link_tail& io, int32_t face, int32_t exp_cwr) {
    const ae_face_Param& t = *io.t;
    ae_frame_target_state& fr = *io.fr;
    int32_t* prob = io.prob->prob;
    const bool v6 = io.pol == &ae_policy_v6_s;
    // bound_ratio[1] is a ratio in 1/1024 steps: 1536 on a base of 100 gives a bound of 150.
    fr.h_bnd = ae_sat_i32((static_cast<int64_t>(t.bound_ratio[1]) * io.base) >> 10);
    if (face > fr.h_bnd) {
        face = fr.h_bnd;
        prob[kProbFlt + 1] = 0;
        prob[kProbFlt + 2] = fr.h_bnd;
    }
    // Comes after the cap so that the bound entry written there is cleared as well, and before the
    // scaling so that a frame without a face passes the full 1024 as its factor.
    if (io.no_face) prob[kProbFlt] = prob[kProbFlt + 1] = prob[kProbFlt + 2] = 0;
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr] FLT prob:%d/%d/%d\n", prob[kProbFlt], prob[kProbFlt + 1],
                  prob[kProbFlt + 2]);
    } else {
        AE_LOG_IF(AE_LOG_FACE, "[handle_fd_cwr] FLT prob:%d/%d\n", prob[kProbFlt], prob[kProbFlt + 2]);
    }
    print_target_prob(v6 ? "handle_fd_cwr" : "handle_fd_cwr(before Face)", io.prob);
    // The factor is the share the face link leaves over: a face probability of 256 gives 768 out
    // of 1024.
    scale_idx_range(ae_sat_i32(static_cast<int64_t>(kUnity) - prob[kProbFlt]), prob, 0, kProbFltScaled);
    print_target_prob(v6 ? "handle_fd_cwr" : "handle_fd_cwr(after  Face)", io.prob);

    // The store call is not passed the face value, only the smoothing state, so link_cwr is set
    // first. It holds the value after the cap.
    io.sm->link_cwr = face;
    ae_fdcwr_smooth_store(io.sm, io.in, t.fdcwr_smooth_frm, *io.pol);
    // Storing and averaging run even with fd_smooth_cwr_en off; only the choice of the result
    // below depends on the switch.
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

// Looks up the maximum link gain for a brightness, which is first raised to at least bv_min. The
// index runs from 0 to 18 in steps of ten, and every five indices span one segment of
// fd_lce_maxgain, so entries 0 to 4 must be present.
int32_t link_max_gain(const config::ae_group_Param& g, int32_t bv_x10) {
    const int32_t bv = bv_x10 < g.flow.bv_min ? g.flow.bv_min : bv_x10;
    // A value of 75 gives i = 12, which is 2/5 of the way from v[2] to v[3]. The lower guard sits
    // at -59 because the division truncates toward zero: -59 still yields 0, while -60 would yield
    // -1 and index before the table.
    const int32_t i = bv >= 140 ? 18 : bv < -59 ? 0 : (bv + 50) / 10;
    const int32_t* v = g.face.fd_lce_maxgain;
    return interpo_one_seg_lin(0, 5, v[i / 5], v[i / 5 + 1], i % 5);
}

// Combines the frame's target with the face target and returns the result. fr.exp_cwr itself is
// not changed here; target_face_steps_end stores the linked value it is handed. The intermediate
// values stay in fr for the later steps and logs.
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
    if (!face_stable) fr.exp_cwr_stb = back;
    const bool link = v6 ? fd_state == kFaceStateLocked
                         : fd_state == kFaceStateLocked && io.touch != 1 && g.flow.face_en != 0;
    if (!link) {
        if (face_stable) fr.exp_cwr_stb = back;
        return back;
    }
    fr.max_gain = link_max_gain(g, io.bv_x10);
    const int32_t max_gain = fr.max_gain;
    const int32_t dr = io.fd_dr;
    const int32_t bv = io.bv;
    const ae_table2d tbl = {t.fdmin_bv, ae_points_in(t.fdmin_bv_points, kFdminMax), t.fdmin_dr,
                            ae_points_in(t.fdmin_dr_points, kFdminMax), &t.fdmin_th[0][0], static_cast<uint32_t>(kFdminMax)};
    fr.fdmin_th = ae_table2d_rows_first(&tbl, bv, dr);
    const int32_t h_bnd = ae_sat_i32((static_cast<int64_t>(t.bound_ratio[1]) * io.base) >> 10);
    const int32_t fd_cwr = ae_fd_cwr(pol, io.cwv, fr.fdmin_th, io.meter_fdy, io.meter_fdy);
    // The face minimum is held to the same upper bound as the face target, so that raising to the
    // minimum cannot pass h_bnd.
    fr.fdmin_cwr = fd_cwr < h_bnd ? fd_cwr : h_bnd;
    AE_LOG_IF(AE_LOG_FACE, "[check_fdmin_cwr] dr:%d, bv:%d, fdmin_th:%d, fdmin_cwr:%d, max_cwr:%d\n", dr, bv, fr.fdmin_th,
              fr.fdmin_cwr, h_bnd);
    const int32_t link_gain = io.link_gain;
    const int32_t face = fr.face_cwr;
    if (v6) {
        AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] start cwr:%d, fd-cwr:%d, u4FinalFDLinkTarget:%d\n", back, face,
                  fr.fdmin_cwr);
    }
    // The minimum counts only at a link gain of exactly 1024. With any other gain it is skipped
    // here and again in the branch where the face target is the lower one.
    if (link_gain == kUnity) {
        AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] bef_cwr:%d, fd_cwr:%d, fdmin_cwr:%d, MaxGain:%d evc:%d\n", back, face,
                  fr.fdmin_cwr, max_gain, link_gain);
        if (back < fr.fdmin_cwr) back = fr.fdmin_cwr;
    }
    if (!v6) {
        if (g.meter.deflk_en_b != 0 && g.hdr.als_flk_en == 1 && io.als_flk_state != 0 && io.ev_comp == 0) {
            // With deflk_face_en off this falls back to the current target, so the bound cannot
            // exceed it and the raise below does nothing.
            const int32_t fd_deflk = t.deflk_face_en != 0 ? io.fd_deflk_cwr : back;
            // The bound is the smallest of three values and can only raise the target: 800 for the
            // face deflicker, 900 for the face and 850 for deflk_hbnd_cwr lift a target of 700 to
            // 800.
            int32_t bound = fd_deflk < face ? fd_deflk : face;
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
    if (back < face) {
        // The higher face target is divided by 2^(3.32 x gain / 1024), and the larger of that and
        // the current target wins. A face of 1000 gives 316 at gain 512 and 100 at gain 1024, so a
        // target of 200 becomes 316 in the first case and stays 200 in the second. Gain 0 yields
        // the face target itself; a gain above 1024 leaves the target as it is.
        if (max_gain <= kUnity) {
            const float e = static_cast<float>(max_gain) / 1024.0f * 3.32f;
            fr.max_link_cwr = trunc_i32(static_cast<double>(face) / pow(2.0, static_cast<double>(e)));
            if (fr.max_link_cwr > result) result = fr.max_link_cwr;
        }
        if (v6) {
            AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] cwr:%d, fd-cwr:%d, MaxLCEGainTarget:%d\n", back, face,
                      fr.max_link_cwr);
        }
    } else {
        // The target comes down to the face value, but no lower than the minimum at neutral gain:
        // target 500, face 300 and minimum 400 give 400, or 300 with another gain.
        result = face < fr.fdmin_cwr && link_gain == kUnity ? fr.fdmin_cwr : face;
        AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] FDLinkTarget:%d, cwr:%d, fd_cwr:%d, fdmin_cwr:%d, EVDiff:%d\n", result,
                  back, face, fr.fdmin_cwr, ae_log2_at(io.log2_table, back) - ae_log2_at(io.log2_table, face));
    }
    AE_LOG_IF(AE_LOG_FACE, "[process_cwr_fd_link] back cwr:%d, face cwr:%d, ae exp cwr:%d, Max link cwr:%d ,Link Gain:%d evc:%d\n",
              back, face, result, fr.max_link_cwr, max_gain, link_gain);
    // Only a locked face state gets past the early return, so face_stable decides here: a stable
    // face keeps the earlier copies, any other frame refreshes them.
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

// Chooses between the targets remembered in fd_pre_cwr and fd_pre_link_cwr and those of the
// current frame, and maintains the FIR history of the face target. A remembered value of 0 means
// there is none, in which case the current one stands.
void target_face_lock(const ae_platform_policy& pol, const ae_face_lock_io& io) {
    const ae_face_Param& t = *io.t;
    ae_frame_target_state& fr = *io.fr;
    const bool v6 = &pol == &ae_policy_v6_s;
    const bool ev_changed = io.ev_changed;
    auto fir_store = [&](int32_t reset) { ae_fdcwr_fir_store(io.sm, io.in, t.fdcwr_fir_frm, reset, pol); };
    fr.reset_iir_f = 0;
    if (io.face_count == 0) fir_store(0);
    bool update = false;
    if (fr.cur_stat != kFaceCaseRobust) {
        if (io.lock != 0 && !ev_changed) {
            fr.exp_cwr = fr.fd_pre_cwr;
            if (fr.fd_pre_link_cwr != 0) fr.face_cwr = fr.fd_pre_link_cwr;
            AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_%s] lock in previoius target .\n", pol.name);
        } else {
            update = true;
        }
    } else if (!ev_changed) {
        ++io.sm->fir_counter;
        fir_store(0);
        const int32_t fir = ae_fdcwr_fir_mean(io.sm, io.in, pol);
        const int32_t up = fr.h_bnd;
        // Lower edge of the accepted band, a percentage below the remembered face target: 1000
        // with 20 percent gives 800. The product is formed in 64 bits so that it cannot overflow.
        const int32_t low = ae_sat_i32(fr.fd_pre_link_cwr - static_cast<int64_t>(fr.fd_pre_link_cwr) * t.fd_lock_low_pct / 100);
        if (v6) {
            AE_LOG_IF(AE_LOG_TARGET,
                      "[get_ae_target_v6_s] en:%d stb:%d up:%d low:%d fd_link_cwr:%d fd_pre_link_cwr:%d "
                      "fd_link_cwr_iir:%d \n",
                      t.fd_tar_dr_en, fr.cur_stb, up, low, fr.face_cwr, fr.fd_pre_link_cwr, fir);
        } else {
            AE_LOG_IF(AE_LOG_TARGET,
                      "[get_ae_target_%s] face link cwr(cur):%d face link cwr(pre):%d face link cwr(fir):%d up:%d "
                      "low:%d, en:%d stb:%d\n",
                      pol.name, fr.face_cwr, fr.fd_pre_link_cwr, fir, up, low, t.fd_tar_dr_en, fr.cur_stb);
        }
        // The remembered targets are held when fd_tar_dr_en is not 1, or when both the final
        // exposure state and the face are stable. With nothing remembered yet, the current target
        // becomes the reference.
        if (t.fd_tar_dr_en != 1 || (io.final_stable != 0 && fr.cur_stb != 0)) {
            if (fr.fd_pre_cwr != 0) {
                fr.exp_cwr = fr.fd_pre_cwr;
            } else {
                fr.fd_pre_cwr = fr.exp_cwr;
            }
            fr.exp_cwr_stb = fr.exp_cwr;
            if (fr.fd_pre_link_cwr != 0) fr.face_cwr = fr.fd_pre_link_cwr;
        } else {
            fr.fd_pre_cwr = fr.exp_cwr;
            // Outside the band the face target is taken at once as the new reference and the
            // history is stored with reset, so that older values do not drag on it. Inside, the
            // FIR mean replaces it, unless that mean is 0. With a band of 800 to 1500, 700 resets
            // while 900 is smoothed.
            if (fr.face_cwr < low || fr.face_cwr > up) {
                fr.fd_pre_link_cwr = fr.face_cwr;
                fir_store(1);
                fr.reset_iir_f = 1;
            } else {
                if (fir != 0) fr.face_cwr = fir;
                fr.fd_pre_link_cwr = fr.face_cwr;
            }
        }
    } else {
        update = true;
    }
    // The current targets become the reference. After an EV compensation change the history
    // restarts too, since its values belong to the former setting.
    if (update) {
        fr.fd_pre_cwr = fr.exp_cwr;
        fr.fd_pre_link_cwr = fr.face_cwr;
        if (ev_changed) {
            fir_store(1);
            AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_%s] clean iir buffer\n", pol.name);
        }
        AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_%s] update in curent target\n", pol.name);
    }
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_ae_target_%s] pre_stat:%d, cur_stat:%d, pre_stb:%d, cur_stb:%d, ae_cwr:%d, link_cwr:%d "
              "reset_iir_f:%d fd_pre_cwr:%d fd_pre_link_cwr:%d pre_evd:%d cur_evd:%d\n",
              pol.name, fr.pre_stat, fr.cur_stat, fr.pre_stb, fr.cur_stb, fr.exp_cwr, fr.face_cwr, fr.reset_iir_f,
              fr.fd_pre_cwr, fr.fd_pre_link_cwr, fr.prev_ev_comp, io.ev_comp);
}

// First half of the face steps: unlock, face lock, then the decision on the contrast link. The
// returned step must reach target_face_steps_end in the same frame, with the linked target
// computed in between when step.link is set.
ae_face_link_step target_face_steps_begin(const ae_platform_policy& pol, const ae_face_steps_io& io) {
    const ae_face_Param& ft = *io.t;
    ae_frame_target_state& fr = *io.fr;
    // A reference into the caller's state, so that unlocking below outlasts this call.
    int32_t& lock = *io.lock;

    // EV-compensation unlock.
    const bool ev_changed = io.ev_comp != fr.prev_ev_comp;
    // While the lock holds, the target is taken from the metered cwv; a change of EV compensation
    // releases the lock instead and keeps the frame's own target.
    if (lock != 0) {
        if (!ev_changed) {
            fr.exp_cwr = static_cast<int32_t>(io.cwv);
        } else {
            lock = 0;
            AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_%s] EVcomp first change && unlock FaceAE\n", pol.name);
        }
    }
    fr.face_stable_cnt = io.face_stable == 1 ? ae_count_up(fr.face_stable_cnt) : 0;

    // Face lock.
    if (ft.fd_tmp_smooth == 1 && io.touch != 1) {
        // Built after the unlock above, so target_face_lock already sees a lock of 0 in the frame
        // where the compensation changes.
        const ae_face_lock_io lk = {&ft,         &fr,        lock,   io.face_count, io.final_stable,
                                    io.ev_comp,  ev_changed, io.sm,  io.in};
        target_face_lock(pol, lk);
    }
    // Remembered before the contrast link is applied, so that the next frame's lock works from
    // unlinked targets and the link does not build on its own output.
    fr.nor_cwr = fr.exp_cwr;
    fr.fd_pre_cwr = fr.exp_cwr;
    fr.fd_pre_link_cwr = fr.face_cwr;

    // The contrast link next, when it is on.
    ae_face_link_step step = {};
    step.on = ft.contrast_link_en != 0;
    if (step.on) {
        step.locked = lock != 0;
        const bool mode1 = ft.fd_tmp_smooth == 1;
        // With fd_tmp_smooth at 1 the link needs a nonzero face target and ignores the lock; in
        // the other modes it needs the lock to be open.
        step.link = (!mode1 && !step.locked) || (mode1 && fr.face_cwr != 0);
        step.back = fr.exp_cwr;
    }
    return step;
}

// Second half: applies the linked target, carries state over to the next frame and holds the final
// target in range. linked_cwr is ignored unless step.link is set.
void target_face_steps_end(const ae_platform_policy& pol, const ae_face_steps_io& io, const ae_face_link_step& step,
                           int32_t linked_cwr) {
    const ae_face_Param& ft = *io.t;
    ae_frame_target_state& fr = *io.fr;
    const bool v6 = &pol == &ae_policy_v6_s;

    // Contrast link.
    if (step.on) {
        const bool locked = step.locked;
        const bool mode1 = ft.fd_tmp_smooth == 1;
        const bool link = step.link;
        const int32_t back = step.back;
        if (link) {
            fr.exp_cwr = linked_cwr;
            fr.exp_cwr_stb = fr.exp_cwr;
        }
        if (!v6) {
            if (link) {
                AE_LOG_IF(AE_LOG_TARGET,
                          "[get_ae_target_v7_0] is_fd_lock:%d, back cwr:%d, ae exp cwr:%d, face cwr:%d, min cwr:%d, ae "
                          "exp cwr(stb):%d, face cwr(stb):%d, fd_tmp_smooth:%d\n",
                          locked ? 1 : 0, back, fr.exp_cwr, fr.face_cwr, fr.fdmin_cwr, fr.exp_cwr_stb, fr.face_cwr_stb,
                          ft.fd_tmp_smooth);
            }
        } else {
            if (mode1) {
                AE_LOG_IF(AE_LOG_TARGET,
                          "[get_ae_target_v6_s] fd_tmp_smooth:%d, m_is_fd_lock:%d, m_u4CWRecommend:%d, m_fd_link_cwr:%d\n",
                          ft.fd_tmp_smooth, locked ? 1 : 0, fr.exp_cwr, fr.face_cwr);
            } else if (link) {
                AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_v6_s] m_is_fd_lock:%d, m_u4CWRecommend:%d\n", locked ? 1 : 0,
                          fr.exp_cwr);
            }
            // Face to target ratio in percent, used only in the log: 300 against 200 gives 150. A
            // zero target is caught before the division.
            const int32_t link_gain =
                fr.exp_cwr_stb == 0 ? 0 : ae_sat_i32(static_cast<int64_t>(fr.face_cwr_stb) * 100 / fr.exp_cwr_stb);
            AE_LOG_IF(AE_LOG_TARGET,
                      "[get_ae_target_v6_s] is_fd_lock:%d, pure_cwr:%d, ae_cwr:%d, fd_cwr:%d, fdmin_cwr:%d, "
                      "stb_cwr:%d, stb_fd_cwr:%d, link_gain:%d\n",
                      locked ? 1 : 0, fr.nor_cwr, fr.exp_cwr, fr.face_cwr, fr.fdmin_cwr, fr.exp_cwr_stb,
                      fr.face_cwr_stb, link_gain);
        }
    }

    if (ft.fd_tmp_smooth == 1) {
        fr.pre_stat = fr.cur_stat;
        fr.pre_stb = fr.cur_stb;
    }
    // Updated in every mode and only at the end, because target_face_steps_begin detects a change
    // by comparing against the previous frame's value.
    fr.prev_ev_comp = io.ev_comp;

    // Manual target: a host value, held to the range the smoother can index.
    if (io.man_target[0] != 0) {
        // Overrides all earlier steps, the link included. The lower limit is 1, so a manual 0
        // becomes 1 and 70000 becomes 65535.
        fr.exp_cwr = clamp(io.man_target[1], 1, kCwrMax);
        fr.exp_cwr_stb = fr.exp_cwr;
        AE_LOG_IF(AE_LOG_TARGET, "[get_ae_target_%s] manual target:%d\n", pol.name, fr.exp_cwr);
    }
    // The last hold on the target allows 0, unlike the manual one, and touches exp_cwr only, not
    // its stable copy.
    if (fr.exp_cwr < 0) fr.exp_cwr = 0;
    if (fr.exp_cwr > kCwrMax) fr.exp_cwr = kCwrMax;
}
