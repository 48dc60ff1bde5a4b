// The frame's exposure step of platform v6_s (ae_smooth_v6_s.h). The raw delta is the EV
// difference in eighths of a fine step (positive when the scene is darker than the target); the
// case choice, the cases, the temporal rules and the limits are the shared control law, with a
// case step below one fine step rounded up to one. The new fine index is then held near the host
// reference by the limitor, and what is left of the EV difference below one fine step is carried
// as the fraction gain. The control law is the smoothing's cores (smooth_frame.h); this adapter
// gathers their inputs from the v6_s state and writes the step back.
#include "ae_smooth_v6_s.h"

#include <string.h>

#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_meter_v6_s.h"
#include "ae_smooth_v7_0.h"
#include "ae_stat_v6_s.h"
#include "ae_state_v6_s.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kEighths = 8;          // smoothing deltas per fine step
constexpr int32_t kFaceStateNone = AE_V6_S_FD_STATE_NONE;
constexpr int32_t kFaceLockModeOn = 1;
constexpr int32_t kGainOne = 1024;
constexpr int32_t kHdrModeVhdr = 6;      // target modes whose frames take the HDR smoothing steps
constexpr int32_t kHdrModeStagger = 7;   // ... this one when the HDR tuning asks for it
constexpr uint32_t kAfBudgetLock = 800;  // AF EV budgets up to this lock AE to AF's steps

// The limitor tuning at the head of the flow fine-tuning record: six ascending distance points,
// six free distances, the step caps up (positive) and down (negative) at each point, the band
// factor.
struct limitor_tuning {
    int32_t x[6];
    int32_t d[6];
    int32_t cap[6][2];
    int32_t factor;
};
static_assert(sizeof(limitor_tuning) == 100, "the limitor tuning is 25 words");

limitor_tuning limitor_of(const config::ae_group_Param& g) {
    limitor_tuning l;
    memcpy(&l, &g.flowft, sizeof l);
    return l;
}

struct Frame {
    ae_algo_data* instance;
    ae_v6_s_algo& a;
    ae_v6_s_smooth_state& sm;
    ae_smooth_work& w;
    const config::ae_group_Param& g;
    const ae_smooth_Param& t;
    uint32_t cwv;
    uint32_t cwr;
    ae_smooth_case_in in;
};

ae_smooth_face_now face_now(const ae_v6_s_algo& a) {
    return {static_cast<int32_t>(a.face_y.area.count), a.face.fd_state, a.face.face_case, a.face.lock};
}

// The case inputs of the frame: steps in eighths, the over case's non-linear ramps on.
ae_smooth_case_in case_in(const ae_v6_s_algo& a, const config::ae_group_Param& g) {
    ae_smooth_case_in in;
    in.unit = kEighths;
    in.bv = a.meter.real_bv;
    in.gyro = a.smooth.gyro;
    in.af_evd = a.flow.af_evd;
    in.face_lock_mode = g.face.fd_tmp_smooth;
    in.fd_state = a.face.fd_state;
    in.fd_lock = a.face.lock;
    in.fdy = a.face_y.fy.meter_fdy;
    in.face = ae_smooth_face_view_of(a.face_y.area, a.face_y.stb);
    in.nonlinear = true;
    return in;
}

uint32_t calc_word(const ae_v6_s_state* st, size_t at) { return st->res.stat_calc ? v6_s_load_u32(st->res.stat_calc, at) : 0; }
uint32_t block_word(const ae_v6_s_state* st, size_t at) {
    return st->res.stat_block ? v6_s_load_u32(st->res.stat_block, at) : 0;
}

void non_linear_ratio(const Frame& f) {
    const ae_v6_s_state* st = v6_s_state(f.instance);
    const uint32_t lin_cwv = calc_word(st, AE_V6_S_CALC_LINEAR_CWV);
    const uint32_t avg = calc_word(st, AE_V6_S_CALC_AVG_Y);
    const uint32_t lin_avg = calc_word(st, AE_V6_S_CALC_LINEAR_AVG_Y);
    AE_LOG_IF(kLogSmooth,
              "[get_non_linear_ratio] dbgsmooth CWV:%d, LinearCWV:%d, AVGY:%d, LinearAVGY:%d, OverExpY:%d, "
              "OverExpCnt:%d\n",
              f.cwv, lin_cwv, avg, lin_avg, block_word(st, AE_V6_S_BLOCK_OE_Y), block_word(st, AE_V6_S_BLOCK_OE_CNT));
    ae_smooth_nonlinear({f.cwv, lin_cwv, avg, lin_avg}, f.w);
}

// The frame's long-exposure luminance histogram and its pixel total.
void load_hist(const ae_v6_s_state* st, ae_smooth_hist* h) {
    if (!st->res.stat_raw) return;
    memcpy(h->bins, st->res.stat_raw + AE_V6_S_RAW_HIST_Y, sizeof h->bins);
    h->total = st->algo.flow.hist_total[AE_V6_S_HIST_TOTAL_Y];
}

void probabilities(const Frame& f) {
    const ae_v6_s_state* st = v6_s_state(f.instance);
    const ae_v6_s_pline_state& p = f.a.pline;
    ae_smooth_hist h;
    load_hist(st, &h);
    uint32_t blocks = 0;
    if (st->res.stat_raw) {
        const ae_v6_s_grid grid = v6_s_raw_grid(st->res.stat_raw);
        blocks = grid.cols * grid.rows;
    }
    const ae_smooth_prob_in in = {&h,
                                  f.cwv,
                                  calc_word(st, AE_V6_S_CALC_LINEAR_CWV),
                                  block_word(st, AE_V6_S_BLOCK_OE_CNT),
                                  blocks,
                                  f.a.meter.real_bv,
                                  p.idx_f == p.idx_f_max,
                                  p.idx_f == p.idx_f_min};
    const ae_smooth_prob_why why = ae_smooth_probabilities(in, f.w, f.t);
    AE_LOG_IF(kLogSmooth, "[get_extreme_overexp_prob] dbgsmooth ExtremeOverExpProb:%d, IndexF:%d, IndexFMax:%d\n",
              f.w.prob_eo, p.idx_f, p.idx_f_max);
    AE_LOG_IF(kLogSmooth, "[get_extreme_underexp_prob] dbgsmooth ExtremeUnderExpProb:%d, IndexF:%d, IndexFMin:%d\n",
              f.w.prob_eu, p.idx_f, p.idx_f_min);
    AE_LOG_IF(kLogSmooth,
              "[get_overexp_prob] dbgsmooth LightPixel:%d, u4FullYHistCount:%d, non_linear_ratio:%d, case_123:%d/%d/%d\n",
              why.oe_light, h.total, f.w.rto_cwv, why.oe_case[0], why.oe_case[1], why.oe_case[2]);
    AE_LOG_IF(kLogSmooth,
              "[get_overexp_pointlight_prob] dbgsmooth high_bnd:%d, light_pix:%d, dark_pix:%d, hist_cnt:%d, "
              "case_123456:%d/%d/%d/%d/%d/%d\n",
              f.t.opl_high_pct, why.opl_light, why.opl_dark, h.total, why.opl_case[0], why.opl_case[1], why.opl_case[2],
              why.opl_case[3], why.opl_case[4], why.opl_case[5]);
}

bool converged_v6_s(ae_algo_data* instance, uint32_t cwv, uint32_t cwr) {
    return is_converged_v6_s(instance, static_cast<int32_t>(cwv), static_cast<int32_t>(cwr)) != 0;
}

// The HDR modes' steps: the touch tuning, or the face (faces present) or normal tuning.
int32_t touch_hdr_step(const Frame& f) {
    return ae_smooth_hdr_step({f.a.meter.real_bv, AE_SMOOTH_CASE_TOUCH_NORMAL, "get_touch_hdr_delta_idx_v6_s"}, f.w,
                              f.g.hdr.delta_touch);
}

int32_t hdr_step(const Frame& f) {
    if (f.a.face_y.area.count != 0) {
        return ae_smooth_hdr_step({f.a.meter.real_bv, AE_SMOOTH_CASE_FACE, "get_hdr_face_delta_idx"}, f.w,
                                  f.g.hdr.delta_face);
    }
    return ae_smooth_hdr_step({f.a.meter.real_bv, AE_SMOOTH_CASE_NORMAL, "get_hdr_normal_delta_idx"}, f.w,
                              f.g.hdr.delta_normal);
}

// A step that moves at all moves at least one fine step.
int32_t at_least_one_step(int32_t step) {
    if (step > 0 && step < kEighths) return kEighths;
    if (step < 0 && step > -kEighths) return -kEighths;
    return step;
}

bool hdr_frame(const Frame& f) {
    const int32_t mode = f.a.flow.target_mode;
    return mode == kHdrModeVhdr || (mode == kHdrModeStagger && f.g.hdr.smooth_hdr7_en == 1);
}

void limits(const Frame& f, int32_t* step) {
    ae_smooth_work& w = f.w;
    const ae_smooth_face_now now = face_now(f.a);
    int32_t st = *step;
    if (w.raw == 0) {
        st = 0;
    } else if (st == 0) {
        st = w.cc <= 0 ? -kEighths : kEighths;
    } else if ((w.raw <= 0 && st < w.raw) || (w.raw > 0 && st > w.raw)) {
        st = w.cc;
    }
    AE_LOG_IF(kLogSmooth, "[get_temp_smooth_delta_idx] dbgsmooth temp smooth before normalize 8 i4DeltaIndex:%d\n", st);
    st = at_least_one_step(st);
    AE_LOG_IF(kLogSmooth,
              "[get_temp_smooth_delta_idx] dbgsmooth temp smooth final i4DeltaIndex:%d, fd_stat: %d %d, fd_case: %d "
              "%d, fd_lock: %d %d, fd_num:%d\n",
              st, now.state, w.prev_fd_state, now.fd_case, w.prev_fd_case, now.lock, w.prev_fd_lock, now.num);
    // A larger fine index is more exposure: the direction rule is the v7_0 one with CWV and CWR
    // exchanged.
    *step = ae_smooth_hold_and_direction({f.cwr, f.cwv, st}, w, f.t);
}

int32_t clamp_index(const ae_v6_s_pline_state& p, int64_t eighths) {
    int64_t x = eighths;
    const int64_t lo = static_cast<int64_t>(p.idx_f_min) * kEighths;
    const int64_t hi = static_cast<int64_t>(p.idx_f_max) * kEighths;
    if (x > hi) x = hi;
    if (x < lo) x = lo;
    if (x < 0) x = 0;
    return ae_sat_i32((x + kEighths / 2) / kEighths);
}

// D or the step cap at distance v over the six points: the end values beyond the ends, linear
// between with a truncating division. The segment is the one below the first point beyond v, so
// two equal points make a step to the upper point's value (never a division by 0).
int32_t limitor_interp(const int32_t x[6], const int32_t* y, int32_t y_stride, int64_t v) {
    if (v <= x[0]) return y[0];
    for (int i = 1; i < 6; ++i) {
        if (v >= x[i]) continue;
        const int64_t y0 = y[(i - 1) * y_stride];
        const int64_t y1 = y[i * y_stride];
        const int64_t dx = static_cast<int64_t>(x[i]) - x[i - 1];
        if (dx <= 0) return ae_sat_i32(y1);
        return ae_sat_i32(y0 + ae_smooth_sat_mul(v - x[i - 1], y1 - y0) / dx);
    }
    return y[5 * y_stride];
}

// The AE limitor: next is pulled toward the host reference by a cap that grows with the distance,
// and held within a band around the reference.
int32_t limitor(const Frame& f, int32_t next) {
    ae_v6_s_smooth_state& sm = f.sm;
    const limitor_tuning lt = limitor_of(f.g);
    const int32_t p = sm.lim_prev != 0 ? sm.lim_prev : next;
    const int32_t k = ae_sat_i32((static_cast<int64_t>(next) + p) >> 1);
    sm.lim_prev = k;
    const int64_t d = static_cast<int64_t>(k) - sm.last;
    int64_t l;
    if (d >= 0) {
        const int64_t dd = limitor_interp(lt.x, lt.d, 1, d);
        const int64_t u = limitor_interp(lt.x, &lt.cap[0][0], 2, d);
        const int64_t over = d - dd > 0 ? d - dd : 0;
        l = u < over ? u : over;
    } else {
        const int64_t dd = limitor_interp(lt.x, lt.d, 1, -d);
        const int64_t wcap = limitor_interp(lt.x, &lt.cap[0][1], 2, -d);
        const int64_t under = d + dd < 0 ? d + dd : 0;
        l = wcap > under ? wcap : under;
    }
    int64_t n = static_cast<int64_t>(k) - l;
    const int64_t b = ae_smooth_sat_mul(ae_smooth_abs(static_cast<int64_t>(sm.lastori) - k), lt.factor);
    const int64_t lo = static_cast<int64_t>(sm.last) - b;
    const int64_t hi = static_cast<int64_t>(sm.last) + b;
    if (n < lo) n = lo;
    if (n > hi) n = hi;
    sm.lim_idx = k;
    sm.lim_next = ae_sat_i32(n);
    sm.frac_gain = kGainOne;
    AE_LOG_IF(kLogSmooth, "[getLimitorRange] AE limitor index curr:%d, last:%d, lastori:%d, next:%d\n", k, sm.last,
              sm.lastori, sm.lim_next);
    return sm.lim_next;
}

void reset_fraction(ae_v6_s_smooth_state& sm) {
    sm.frac = sm.prev_frac = 0;
    sm.frac_gain = kGainOne;
}

// The EV fraction: what the whole fine steps leave of the EV difference, near convergence, as a
// gain; a fraction beyond one step moves the index by one more step in the direction it moves.
int32_t fraction(const Frame& f, int32_t next) {
    ae_v6_s_smooth_state& sm = f.sm;
    ae_smooth_work& w = f.w;
    ae_algo_data* instance = f.instance;
    const int32_t base = f.a.pline.finer_step;
    int64_t j = static_cast<int64_t>(next) - f.a.pline.idx_f;
    const int32_t pending = w.cycle_sum / kEighths;
    const int32_t thd = get_converge_thd_v6_s(instance, static_cast<int32_t>(f.cwr), static_cast<int32_t>(f.cwv));
    AE_LOG_IF(kLogSmooth, "[cal_fraction] dbgsmooth Frac idx, crnt_delta_idx:%d, pre_delta_idx:%d, converged_thd:%d\n",
              ae_sat_i32(j), pending, thd);
    if (check_idx_reach_bound_v6_s(instance)) {
        reset_fraction(sm);
        AE_LOG_IF(kLogSmooth,
                  "[cal_fraction] dbgsmooth Frac idx reach bound, crnt_delta_idx:%d, pre_delta_idx:%d, "
                  "converged_thd:%d\n",
                  ae_sat_i32(j), pending, thd);
    } else if (static_cast<int64_t>(thd) + base >= ae_smooth_abs(w.ev_diff) && f.a.flow.ae_stable == 0 &&
               !is_converged_v6_s(instance, static_cast<int32_t>(f.cwv), static_cast<int32_t>(f.cwr))) {
        if (check_idx_reach_bound_v6_s(instance)) {
            reset_fraction(sm);
        } else {
            int64_t fr = static_cast<int64_t>(w.ev_diff) + sm.prev_frac - (j + pending) * base;
            AE_LOG_IF(kLogSmooth, "[cal_fraction] dbgsmooth Frac update,Index:%d, 4EvDiffFrac:%d, pre_fFrac:%d\n", next,
                      ae_sat_i32(fr), sm.prev_frac);
            if (fr > base && j > 0) {
                fr -= base;
                ++next;
                ++j;
                AE_LOG_IF(kLogSmooth, "[cal_fraction] dbgsmooth Frac add,i4Index:%d, m_i4EvDiffFrac:%d\n", next,
                          ae_sat_i32(fr));
            }
            if (fr < 0 && j < 0) {
                fr += base;
                --next;
                --j;
                AE_LOG_IF(kLogSmooth, "[cal_fraction] dbgsmooth Frac less,i4Index:%d, m_i4EvDiffFrac:%d\n", next,
                          ae_sat_i32(fr));
            }
            if (fr > base - 1) fr = base - 1;
            if (fr < 1 - base) fr = 1 - base;
            sm.frac = sm.prev_frac = static_cast<int32_t>(fr);
            sm.frac_gain = exp2_gain_q10(sm.frac, 1000);
        }
    }
    AE_LOG_IF(kLogSmooth, "[cal_fraction] dbgsmooth apply EVfraction:%d, preEvDiffFrac:%d\n", sm.frac, sm.prev_frac);
    return next;
}

void finish(const Frame& f, int32_t step, bool converged, bool af_case, int32_t af_step) {
    ae_v6_s_algo& a = f.a;
    ae_v6_s_pline_state& p = a.pline;
    ae_smooth_work& w = f.w;
    if (a.flow.af_doing == 0) w.af_step = 0;
    if (af_case) {
        step = af_step;
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v6_s] dbgsmooth af_lock_ae DeltaIndex:%d\n", step);
    }
    const int32_t old = p.idx_f;
    int32_t next = clamp_index(p, static_cast<int64_t>(old) * kEighths + step);
    if (f.sm.limitor_en == 1) {
        next = limitor(f, next);
    } else {
        f.sm.lim_prev = 0;
        f.sm.lim_next = 0;
    }
    next = clamp_index(p, static_cast<int64_t>(next) * kEighths);
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v6_s] dbgsmooth The AE index DeltaIdx:%d, AEFinerEVIdxBase:%d\n",
              step / kEighths, p.finer_base);
    if (!af_case) next = fraction(f, next);
    next = clamp_index(p, static_cast<int64_t>(next) * kEighths);
    p.idx_f = next;
    if (p.finer_base != 0) p.idx = next / p.finer_base;

    ae_smooth_record({ae_sat_i32((static_cast<int64_t>(next) - old) * kEighths), face_now(a), a.flow.af_evd}, w);
    AE_LOG_IF(kLogSmooth,
              "[get_ae_smooth_idx_v6_s] dbgsmooth isConverged:%d, CWV:%d, CWR:%d, Delta:%d, Y:%d, Index:%d, "
              "AEOneShot:%d, Stable:%d\n",
              converged ? 1 : 0, f.cwv, f.cwr, w.hist[0], calc_word(v6_s_state(f.instance), AE_V6_S_CALC_AVG_Y), p.idx,
              f.sm.one_shot != 0 ? 1 : 0, a.flow.ae_stable);
}

}  // namespace

int32_t cal_gyro_v6_s(ae_gyro_state* st, const int32_t acc[3], const int32_t gyro[3]) {
    return ae_smooth_gyro({{acc[0], acc[1], acc[2]}, {gyro[0], gyro[1], gyro[2]}, "cal_gyro_v6_s"}, *st);
}

void set_limitor_enable_v6_s(ae_algo_data* instance, int32_t value) {
    ae_v6_s_smooth_state& sm = v6_s_state(instance)->algo.smooth;
    sm.lastori = sm.lim_idx != 0 ? sm.lim_idx : value;
    sm.last = value;
    AE_LOG_IF(kLogSmooth, "[set_limitor_enable_v6_s] AE limitor last:%d, lastori:%d\n", value, sm.lastori);
}

void get_ae_smooth_idx_v6_s(ae_algo_data* instance, const uint32_t* cwv, const uint32_t* cwr, int32_t n) {
    ae_v6_s_state* st = v6_s_state(instance);
    if (!st->res.nvram) {
        AE_LOG("[get_ae_smooth_idx_v6_s] no tuning, the index stays\n");
        return;
    }
    ae_v6_s_algo& a = st->algo;
    const config::ae_group_Param& g = *st->res.nvram;
    const Frame f = {instance, a, a.smooth, a.smooth.work, g, g.smooth, *cwv, *cwr, case_in(a, g)};
    ae_smooth_work& w = f.w;

    const bool converged = converged_v6_s(instance, f.cwv, f.cwr);
    ae_smooth_cycle_sum({n, "get_ae_smooth_idx_v6_s"}, w);
    w.ev_diff = ae_log2_of(f.cwr) - ae_log2_of(f.cwv);
    const int32_t base = a.pline.finer_step;
    if (base >= 1) {
        w.raw = ae_sat_i32(static_cast<int64_t>(w.ev_diff / base) * kEighths);
        w.cc = ae_sat_i32(static_cast<int64_t>(w.raw) - w.cycle_sum);
    } else {
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v6_s] dbgsmooth error, finer ev zero,  finer_ev_base:%d\n", base);
    }
    non_linear_ratio(f);
    probabilities(f);
    const ae_smooth_face_now now = face_now(a);
    // The latch asks the convergence test again (and it logs again) only when it may set.
    const bool faces = now.num != 0;
    const bool again = ae_smooth_one_step_asks(faces, w, f.t) && converged_v6_s(instance, f.cwv, f.cwr);
    ae_smooth_one_step_flag({a.meter.real_bv, a.smooth.motion.angle_level, faces, again}, w, f.t);

    const int32_t lock_mode = g.face.fd_tmp_smooth;
    int32_t step = 0;
    if (converged || (now.lock != 0 && lock_mode != kFaceLockModeOn)) {
        w.case_code = AE_SMOOTH_CASE_STABLE;
        w.hist[0] = w.hist[1] = w.hist[2] = 0;
        AE_LOG_IF(kLogSmooth,
                  "[get_ae_smooth_idx_v6_s] dbgsmooth Final stable 0000000000000000000000000000000000000000\n");
        finish(f, 0, converged, false, 0);
        return;
    }
    if (a.smooth.one_shot != 0) {
        step = w.raw;
        AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v6_s] dbgsmooth notperframe DeltaIndex:%d\n", step);
        finish(f, step, converged, false, 0);
        return;
    }

    bool af_case = false;
    int32_t af_step = 0;
    if (g.flow.afae_perframe == 1 && get_roi_meter_mode_v6_s(instance) == AE_V6_S_ROI_TOUCH) {
        if (hdr_frame(f)) {
            step = touch_hdr_step(f);
        } else if (w.prob_eo != 0) {
            step = ae_smooth_touch_extreme_over(f.in, w, f.t);
        } else if (w.prob_eu != 0) {
            step = ae_smooth_touch_extreme_under(f.in, w, f.t);
        } else {
            step = ae_smooth_touch_normal(f.in, w, f.t);
        }
    } else if (static_cast<uint32_t>(a.flow.af_evd) <= kAfBudgetLock && f.t.af_lock_en == 1) {
        step = ae_smooth_af_lock(f.in, w, f.t);
        af_case = true;
        af_step = step;
    } else if (hdr_frame(f)) {
        step = hdr_step(f);
    } else if ((now.num == 0 && lock_mode != kFaceLockModeOn) || (now.state == kFaceStateNone && lock_mode == kFaceLockModeOn) ||
               g.flow.face_en != 1) {
        step = ae_smooth_normal_path(f.in, w, f.t);
    } else if (ae_smooth_abs(w.raw) > static_cast<int64_t>(kEighths) * f.t.fd_small_range_thd) {
        step = ae_smooth_face_case(f.in, w, f.t);
    } else {
        step = ae_smooth_small_range(f.in, w, f.t);
    }
    step = at_least_one_step(step);
    AE_LOG_IF(kLogSmooth, "[get_ae_smooth_idx_v6_s] dbgsmooth DeltaIndex_org:%d\n", step);

    step = ae_smooth_temporal({step, now}, w, f.t);
    limits(f, &step);
    finish(f, step, converged, af_case, af_step);
}
