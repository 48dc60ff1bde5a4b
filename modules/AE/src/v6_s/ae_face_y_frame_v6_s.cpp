// The face luminance frame step of platform v6_s (ae_face_y_v6_s.h): the shared face measures on
// the v6_s grid, or in matched-frame mode the measures on the face result's own statistics frame;
// the reserve ROI of the last robust face measured beside them; the faces combined with the v6_s
// weighting; the stability decision with the v6_s rules (an unstable frame holds the last face
// luminance); the one shot and the smoothing history.
#include <string.h>

#include "ae_face_stability.h"
#include "ae_face_y_steps.h"
#include "ae_face_y_v6_s.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_platform_policy.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_table2d.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kCols = static_cast<int32_t>(AE_V6_S_RAW_MAX_COLS);  // the grid's row stride
constexpr int32_t kRows = static_cast<int32_t>(AE_V6_S_RAW_MAX_ROWS);
constexpr uint32_t kMultiWeights = 9;  // the tuning weighs the first nine faces
constexpr int32_t kDecayPoints = 16, kSizePoints = 5;
constexpr int32_t kFaceStateIn = 0, kFaceStateLost = 1, kFaceStateTarget = 2;
constexpr int32_t kCodeGyro = 6, kCodeAcc = 7, kCodeMotion = 2, kCodeScene = 31, kCodeType2 = 1, kCodeFront = 5;
constexpr int32_t kCodeNotMetered = 1;
constexpr const char* kHead = "cal_fd_y_v6_s";

// A 16-bit plane of the host's statistics on the v6_s grid (0 outside it or without one).
ae_block_plane raw_plane(const uint8_t* raw, uint32_t plane) {
    return {raw ? raw + plane : nullptr, 2u * AE_V6_S_RAW_PLANE_VALUES, 2u, kCols, kCols, kRows};
}

void ordered(const int32_t in[4], int32_t out[4]) {
    out[0] = in[0] < in[1] ? in[0] : in[1];
    out[1] = in[1];
    out[2] = in[2] < in[3] ? in[2] : in[3];
    out[3] = in[3];
}

// v brought from FDY index `from` to FDY index `to`.
int32_t rescale(int32_t v, int32_t to, int32_t from) {
    const int64_t g = exp2_gain_q10(ae_sat_i32(static_cast<int64_t>(to) - from), 100);
    return ae_sat_i32((static_cast<int64_t>(v) * g) >> 10);
}

struct frame {
    ae_algo_data* instance;
    ae_v6_s_algo& a;
    ae_v6_s_face_y_state& f;
    ae_face_y_state& fy;
    const ae_face_Param& t;
    uint32_t count;
    bool matched;  // matched-frame mode
    ae_block_plane y, ext;
    int32_t cwv;   // the statistics summary's CWV
};

ae_face_y_in steps_in(const frame& c, const int32_t* reserve) {
    return {kHead,
            &c.fy,
            &c.f.area,
            &c.t,
            c.count,
            kCols,
            kRows,
            c.y,
            c.ext,
            c.y,
            false,
            c.a.meter.real_bv_x10,
            c.instance->log2_table,
            &ae_policy_v6_s,
            true,
            reserve,
            c.fy.resv_flag};
}

// The reserve measures of set k (0: the current frame, 1: the match buffer): per face the mean and
// weighted mean over its reserve ROI, the first face's luminance over the reserve landmark window.
void reserve_measures(frame& c, const ae_block_plane& g, int k) {
    if (c.fy.resv_flag != 1) return;
    uint32_t counts[6] = {};
    for (uint32_t i = 0; i < c.count; ++i) {
        ae_v6_s_face_set2& s = c.f.set2[i];
        int32_t roi[4];
        ordered(c.f.resv_roi[i], roi);
        s.resv_avg[k] = ae_face_y_mean(ae_face_y_sum(g, roi), ae_face_y_area(roi));
        const uint32_t skipped = counts[5];
        int64_t sum = 0, weights = 0;
        s.resv_w[k] = ae_face_weighted_mean(g, roi, s.resv_avg[k], c.t, counts, &sum, &weights);
        if (k == 0) {
            for (uint32_t n = skipped; n < counts[5]; ++n) AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s] error tempy:%d\n", 0);
        }
    }
    int32_t lm[4];
    ordered(c.f.resv_lm, lm);
    c.f.resv_lmy[k] = ae_face_y_mean(ae_face_y_sum(g, lm), ae_face_y_area(lm));
}

// The per-face values the combination takes, of the set the mode measured.
struct face_values {
    int32_t fdy[AE_FACE_MAX];
    int32_t w[AE_FACE_MAX];
    int32_t r[AE_FACE_MAX];
};

void measure(frame& c, face_values& v) {
    // The first two faces' values of an earlier frame never stand in for this one's.
    for (uint32_t i = 0; i < 2; ++i) {
        ae_face_y_face& face = c.fy.face[i];
        face.fdy = face.w_mean = face.avg_fd = 0;
        memset(face.resv, 0, sizeof face.resv);
        ae_v6_s_face_set2& s = c.f.set2[i];
        memset(s.resv_avg, 0, sizeof s.resv_avg);
        memset(s.resv_w, 0, sizeof s.resv_w);
    }
    c.fy.lmy = c.f.lm2 = 0;
    memset(c.f.resv_lmy, 0, sizeof c.f.resv_lmy);
    memset(c.fy.wcount, 0, sizeof c.fy.wcount);

    int32_t reserve[AE_FACE_MAX] = {};
    ae_face_y_rois(steps_in(c, reserve));
    if (!c.matched) {
        const ae_face_y_in in = steps_in(c, reserve);
        ae_face_y_sums(in);
        ae_face_y_normalize(in);
        reserve_measures(c, in.y, 0);
        for (uint32_t i = 0; i < c.count; ++i) reserve[i] = c.f.set2[i].resv_avg[0];
        ae_face_y_weighted(in);
        for (uint32_t i = 0; i < c.count; ++i) {
            v.fdy[i] = c.fy.face[i].fdy;
            v.w[i] = c.fy.face[i].w_mean;
            v.r[i] = c.f.set2[i].resv_avg[0];
        }
        return;
    }
    fill_aao_fd_sync_data(c.instance);
    aao_fd_roi_sync(c.instance);
    cal_fdy_search(c.instance);
    ae_face_y_sums(steps_in(c, reserve));  // the current frame's sums, histogram and dynamic range
    reserve_measures(c, v6_s_match_plane(c.f), 1);
    cal_fdy_set2(c.instance);
    // The current frame's per-face values are not measured in this mode: the set-2 values stand
    // for them.
    for (uint32_t i = 0; i < c.count; ++i) {
        const ae_v6_s_face_set2& s = c.f.set2[i];
        c.fy.face[i].avg_fd = s.fdy2;
        v.fdy[i] = s.fdy2;
        v.w[i] = s.gau2;
        v.r[i] = s.resv_avg[1];
    }
}

int64_t face_weight(const frame& c, uint32_t i) { return i < kMultiWeights ? c.t.multi_wt[i] : 0; }

// The faces combined into F, W and R (fdy_multiwei).
void combine(frame& c, const face_values& v) {
    const ae_face_Param& t = c.t;
    const bool reserve = c.fy.resv_flag == 1;
    int32_t f, w, r;
    if (t.multi_en == 0) {
        f = v.fdy[0];
        w = v.w[0];
        r = reserve ? v.r[0] : 0;
    } else {
        int64_t wt[AE_FACE_MAX] = {};
        const int32_t decay_n = ae_points_in(t.fdy_decay_cnt, kDecayPoints);
        if (t.aifa_en == 0) {
            for (uint32_t i = 0; i < c.count; ++i) {
                wt[i] = face_weight(c, i);
                if (t.fdy_decay_en == 0 || i == 0) continue;
                const int32_t hi = v.fdy[i] > v.fdy[0] ? v.fdy[i] : v.fdy[0];
                const int32_t lo = v.fdy[i] < v.fdy[0] ? v.fdy[i] : v.fdy[0];
                const int32_t ra = ae_sat_i32(static_cast<int64_t>(hi) * 10 / (lo > 1 ? lo : 1));
                int32_t decay = interpo_multi_seg_lin(t.fdy_decay_x, t.fdy_decay_y, ra, static_cast<uint32_t>(decay_n));
                decay = decay < 1 ? 1 : decay;
                const int64_t before = wt[i];
                wt[i] = before / decay;
                AE_LOG_IF(AE_LOG_FACE, "[fdy_multiwei]fdy:%d/%d, ra:%d, decay:%d bef_wei:%d, after_wei:%d\n", v.fdy[i],
                          v.fdy[0], ra, decay, ae_sat_i32(before), ae_sat_i32(wt[i]));
            }
        } else {
            const int32_t cwv = c.cwv;
            int64_t evd_sum = 0;
            for (uint32_t i = 0; i < c.count; ++i) {
                const int32_t evd = ae_log2_at(c.instance->log2_table, v.fdy[i]) - ae_log2_at(c.instance->log2_table, cwv);
                const int32_t rf =
                    interpo_multi_seg_lin(t.fdy_decay_x, t.fdy_decay_y, evd, static_cast<uint32_t>(decay_n));
                // Held to 32 bits, so the weighted sums below stay within 64.
                wt[i] = ae_sat_i32(static_cast<int64_t>(rf) * face_weight(c, i));
                evd_sum += evd;
                AE_LOG_IF(AE_LOG_FACE, "[fdy_multiwei]evdiff:%d, fd_wei_rf:%d, fdwei:%d\n", evd, rf, ae_sat_i32(wt[i]));
            }
            const int32_t evd_avg = c.count == 0 ? 0 : ae_sat_i32(evd_sum / c.count);
            c.f.fdsz_ra = interpo_multi_seg_lin(t.skin_axis, t.skin_wt, evd_avg,
                                                static_cast<uint32_t>(ae_points_in(t.skin_points, kSizePoints)));
            AE_LOG_IF(AE_LOG_FACE, "[fdy_multiwei]AveYCropMatch:%d, AvgFdEvdCwv:%d, fdsz_ra:%d\n", v.fdy[0], evd_avg,
                      c.f.fdsz_ra);
        }
        int64_t sw = 0, sf = 0, sww = 0, sr = 0;
        // The face levels can reach the int32 ends through the tuning's blends: nine products of
        // 2^62 pass 64 bits, so the sums are held.
        for (uint32_t i = 0; i < c.count; ++i) {
            sw += wt[i];
            sf = ae_sat_add_i64(sf, wt[i] * v.fdy[i]);
            sww = ae_sat_add_i64(sww, wt[i] * v.w[i]);
            sr = ae_sat_add_i64(sr, wt[i] * v.r[i]);
        }
        if (sw == 0) sw = 1;
        f = ae_sat_i32(sf / sw);
        w = ae_sat_i32(sww / sw);
        r = reserve ? ae_sat_i32(sr / sw) : 0;
    }
    c.fy.f = f;
    c.f.w_fdy = w;
    c.f.r_fdy = r;
}

// The reserve ROI check and the reserve copies of the frame.
void reserve_after_combine(frame& c, const face_values& v) {
    ae_face_y_state& fy = c.fy;
    const int32_t* e0 = c.f.area.entry[0];
    if (fy.resv_flag == 1) {
        const int32_t* r = c.f.resv_roi[0];
        const bool left = r[0] < e0[AE_FE_X_LO] || e0[AE_FE_X_HI] < r[1] || r[2] < e0[AE_FE_Y_LO] || e0[AE_FE_Y_HI] < r[3];
        if (left || e0[AE_FE_ID] != fy.prev_id[0]) {
            fy.resv_flag = 0;
            AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s] reserve ROI rest");
        }
    }
    AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s] i4AveYCropMatch:%d\n", fy.f);
    if (c.a.face.stable == 1 && c.a.face.fd_state == kFaceStateTarget) return;
    const int k = c.matched ? 1 : 0;
    for (uint32_t i = 0; i < c.count; ++i) {
        ae_face_y_face& face = fy.face[i];
        const ae_v6_s_face_set2& s = c.f.set2[i];
        if (fy.resv_flag == 1) {
            face.resv[0] = s.resv_avg[k];
            face.resv[1] = s.resv_avg[k];
            face.resv[2] = c.f.resv_lmy[k];
            face.resv[3] = c.t.gau_fdy_en == 1 ? s.resv_w[k] : s.resv_avg[k];
        } else {
            face.resv[0] = face.avg_fd;
            face.resv[1] = v.fdy[i];
            face.resv[2] = c.matched ? c.f.lm2 : fy.lmy;
            face.resv[3] = c.t.gau_fdy_en == 1 ? v.w[i] : (c.matched ? s.avg2 : face.mean);
        }
    }
}

// A failing check: the frame holds the last face luminance.
void hold(frame& c, int32_t code) {
    c.fy.crnt_fdy = c.fy.prev_crnt_fdy;
    c.f.rob_cnt = 0;
    c.f.fd_rob = 0;
    c.f.fd_ot = code;
}

// ... and gives up the reserve.
void fail(frame& c, int32_t code) {
    hold(c, code);
    c.fy.resv_flag = 0;
}

// The reserve flag turns on with the reserve ROI saved.
void take_reserve(frame& c) {
    if (c.fy.resv_flag == 1) return;
    c.fy.resv_flag = 1;
    save_fd_rsv_roi_v6_s(c.instance);
}

// The face luminance of a trusted measurement: R while a reserve is held, else F.
int32_t trusted_fdy(frame& c) {
    ae_face_y_state& fy = c.fy;
    int32_t v = fy.f;
    if (fy.resv_flag == 1) {
        v = c.f.r_fdy;
        AE_LOG_IF(AE_LOG_FACE, "[fdy_robust_handle][replace] FDY:%d, rsv_FDY:%d\n", fy.f, v);
    }
    fy.crnt_fdy = c.f.rsv_fdy = v;
    return v;
}

void decide(frame& c) {
    ae_face_y_state& fy = c.fy;
    const ae_face_stb_in stb = {&c.f.stb, &c.f.area, &c.t, c.a.face.fd_state, c.a.meter.real_bv, c.a.smooth.gyro,
                                c.a.smooth.motion.acc_motion};
    const ae_fdy_decide_in d = {stb,
                                c.instance->log2_table,
                                c.cwv,
                                c.a.face.stable,
                                fy.resv_flag == 1 ? c.f.r_fdy : fy.f,
                                fy.prev_crnt_fdy,
                                c.f.rsv_fdy,
                                fy.prev_id[1],
                                c.a.pline.finer_step,
                                c.a.smooth.one_shot2 == 0};
    switch (ae_fdy_decide(d)) {
    case AE_FDY_GYRO: fail(c, kCodeGyro); return;
    case AE_FDY_ACC: fail(c, kCodeAcc); return;
    case AE_FDY_MOTION: fail(c, kCodeMotion); return;
    case AE_FDY_FRONT_FAIL: fail(c, kCodeFront); return;
    case AE_FDY_SCENE:
        // The scene changed under a steady exposure: the reserve ROI measures the face from now on.
        hold(c, kCodeScene);
        take_reserve(c);
        return;
    case AE_FDY_TYPE2_FAIL:
        trusted_fdy(c);
        hold(c, kCodeType2);
        take_reserve(c);
        return;
    case AE_FDY_SIDE_KEEP: return;
    case AE_FDY_TYPE2_ROBUST:
    case AE_FDY_FRONT_ROBUST:
    case AE_FDY_SIDE_ROBUST: break;
    }
    trusted_fdy(c);
    c.f.fd_rob = 1;
    c.f.fd_ot = 0;
    take_reserve(c);
}

// The smoothed face luminance: the window's selected values (in matched-frame mode brought to the
// exposure of the newest slot), sorted, the smallest and largest left out, the mean of the
// non-zero rest.
int32_t fdy_smooth(frame& c, int32_t window) {
    const ae_face_y_state& fy = c.fy;
    const int32_t n = ae_hist_ring_span(window);
    const int32_t newest = ae_hist_ring_slot(window, c.f.area.frame_counter);
    const int32_t to = fy.fdy_hist[1].slot[newest < 0 ? 0 : newest];
    AE_LOG_IF(AE_LOG_FACE, "[get_fdy_smooth] en:%d, frm:%d\n", c.t.fd_smooth_fdy_en, window);
    uint32_t v[AE_HIST_RING_SLOTS];
    for (int32_t k = 0; k < n; ++k) {
        int32_t x = fy.fdy_hist[0].slot[k];
        AE_LOG_IF(AE_LOG_FACE, "[get_fdy_smooth] fdytmp[%d]:%d\n", k, x);
        if (c.matched) {
            x = rescale(x, to, fy.fdy_hist[1].slot[k]);
            AE_LOG_IF(AE_LOG_FACE, "[get_fdy_smooth] fdytmp_comp_ev[%d]:%d\n", k, x);
        }
        v[k] = x < 0 ? 0u : static_cast<uint32_t>(x);
    }
    shell_sort_uint_asc(n, v);
    int64_t sum = 0, count = 0;
    const int32_t avg = ae_trimmed_mean(v, n, &sum, &count);
    AE_LOG_IF(AE_LOG_FACE, "[get_fdy_smooth] avg:%d sum:%d count:%d\n", avg, ae_sat_i32(sum), ae_sat_i32(count));
    return avg;
}

void smooth(frame& c) {
    ae_face_y_state& fy = c.fy;
    const int32_t n = c.t.fdy_smooth_win;
    if (c.t.fd_smooth_fdy_en != 1) {
        fy.meter_fdy = fy.crnt_fdy;
        return;
    }
    if (c.count == 0) {
        ae_hist_ring_clear(fy.fdy_hist, 2);
    } else {
        const int32_t v[2] = {c.f.fdy_sel, c.f.fdy_idx};
        ae_hist_ring_push(fy.fdy_hist, 2, n, c.f.area.frame_counter, v, AE_LOG_FACE,
                          "[check_fdy_smooth] Fdy smooth Frame Parameter Detection support<10 frame\n");
    }
    fy.meter_fdy = c.a.smooth.one_shot == 1 ? fy.crnt_fdy : fdy_smooth(c, n);
}

void log_parameters(const ae_face_Param& t) {
    ae_face_y_log_parameters(kHead, t);
    AE_LOG_IF(AE_LOG_FACE,
              "[cal_fd_y_v6_s][Para] en_fd_smth:%d/%d, en_fcwr_smth:%d/%d, en:%d/%d/%d pureLEen:%d decay_en:%d/%d\n",
              t.fd_smooth_fdy_en, t.fdy_smooth_win, t.fd_smooth_cwr_en, t.fdcwr_smooth_frm, t.gau_fdy_en, t.resv_en,
              t.fd_1st_stb_en, t.pure_le_en, t.fdy_decay_en, t.fdy_decay_cnt);
}

void bookkeeping(frame& c) {
    ae_face_y_state& fy = c.fy;
    const int32_t* e0 = c.f.area.entry[0];
    ae_face_y_keep_previous(fy, c.count, c.f.fd_ot, e0[AE_FE_ID]);
    fdy_sync_bookkeeping(c.instance);
    for (uint32_t i = 0; i < c.count && i < 2; ++i) {
        const int32_t* e = c.f.area.entry[i];
        const ae_face_y_face& f = fy.face[i];
        AE_LOG_IF(AE_LOG_FACE,
                  "[cal_fd_y_v6_s] id:%d, FNum:%d, FDY:%d, FaceId:%d, FType:%d, ROP:%d, XLow:%d, XHi:%d, YLow:%d, YHi:%d, "
                  "FW:%d, FH:%d, FMotionX:%d, FMotionY:%d, ScaleFD:%d/%d/%d/%d avg_y_crp_gau:%d \n",
                  i, c.count, fy.meter_fdy, e[AE_FE_ID], e[AE_FE_TYPE], e[AE_FE_ROP], e[AE_FE_X_LO], e[AE_FE_X_HI],
                  e[AE_FE_Y_LO], e[AE_FE_Y_HI], e0[AE_FE_X_HI] - e0[AE_FE_X_LO], e0[AE_FE_Y_HI] - e0[AE_FE_Y_LO],
                  e[AE_FE_MOTION_X], e[AE_FE_MOTION_Y], f.scaled[0], f.scaled[1], f.scaled[2], f.scaled[3], f.gau_mean);
    }
    ++c.f.area.frame_counter;
}

}  // namespace

int32_t cal_fd_y_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* st = v6_s_state(instance);
    ae_v6_s_algo& a = st->algo;
    ae_v6_s_face_y_state& f = a.face_y;
    const ae_face_Param& t = st->res.nvram->face;
    const uint32_t count = f.area.count > AE_FACE_MAX ? AE_FACE_MAX : f.area.count;
    frame c = {instance,
               a,
               f,
               f.fy,
               t,
               count,
               t.fdy_v2_f == 1,
               raw_plane(st->res.stat_raw, AE_V6_S_RAW_PLANE_Y),
               raw_plane(st->res.stat_raw, AE_V6_S_RAW_PLANE_SE_Y),
               st->res.stat_calc ? static_cast<int32_t>(v6_s_load_u32(st->res.stat_calc, AE_V6_S_CALC_CWV)) : 0};
    ae_face_y_state& fy = f.fy;

    AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s] fdy_v2_f:%d\n", t.fdy_v2_f);
    if (t.resv_en == 0) fy.resv_flag = 0;
    if (f.area.frame_counter == 1) log_parameters(t);
    update_fd_stat_para_v6_s(instance);
    cal_fdy_idx(instance);

    const int32_t* e0 = f.area.entry[0];
    const int32_t type = e0[AE_FE_TYPE];
    bool one_shot_step = true;
    if (count == 0) {
        f.fd_rob = f.fd_ot = f.rob_cnt = 0;
        fy.resv_flag = 0;
        f.search_gau = f.search_avg = f.prev_search_gau = f.prev_search_avg = 0;
        f.rsv_fdy = 0;
        fy.crnt_fdy = fy.prev_crnt_fdy = 0;
        fy.f = f.w_fdy = f.r_fdy = 0;
        one_shot_step = false;
    } else if ((type != 0 && type != 2) || (type == 2 && t.type2_excl_en != 0)) {
        fail(c, kCodeNotMetered);
        fy.f = f.w_fdy = f.r_fdy = 0;
    } else {
        face_values v = {};
        measure(c, v);
        combine(c, v);
        reserve_after_combine(c, v);
        check_scenediff_v6_s(instance, fy.resv_flag == 1 ? f.r_fdy : fy.f, c.cwv, a.smooth.work.hist[0]);
        if (fy.f == 0 && e0[AE_FE_X_LO] == 0 && e0[AE_FE_X_HI] == 0) {
            if (fy.prev_crnt_fdy != 0) {
                fail(c, kCodeNotMetered);
            } else {
                fy.crnt_fdy = 0;
            }
        } else {
            decide(c);
        }
    }
    if (one_shot_step && (a.smooth.one_shot == 1 || a.smooth.one_shot2 != 0)) {
        fy.resv_flag = 0;
        fy.crnt_fdy = f.rsv_fdy = fy.f;
        AE_LOG_IF(AE_LOG_FACE, "[cal_fd_y_v6_s] case14, One shot\n");
    }

    if (t.multi_en != 0 && count != fy.prev_count) fy.multi_hold = 0;
    if (fy.prev_count == 0 && count > 0) a.face.fd_state = kFaceStateIn;
    if (fy.prev_count > 0 && count == 0) a.face.fd_state = kFaceStateLost;

    if (c.matched && count != 0) {
        fdy_ev_comp(instance);
        f.fdy_sel = fdy_select(instance, f.w_fdy);
    } else {
        f.fdy_sel = f.w_fdy;
    }
    AE_LOG_IF(AE_LOG_FACE, "[calFDY_v4p0] fdy_sel=%d\n", f.fdy_sel);
    smooth(c);
    bookkeeping(c);
    return 0;
}
