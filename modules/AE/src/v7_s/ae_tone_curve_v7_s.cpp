// The v7_s tone curve. Products of a luminance and a gain are taken in 64 bits and saturated to
// the 32-bit word the result is stored in, so an extreme tone gain clips instead of wrapping;
// every division by zero gives 0. The curve samples and every resampling use the shared tone
// arithmetic (ae_tone_math_v7_s.h), whose precision makes the integers the same on every target.
#include "ae_tone_curve_v7_s.h"

#include <math.h>
#include <string.h>

#include "ae_cntrl_meter_v7_s.h"
#include "ae_const_math.h"
#include "ae_cp_hists_v7_s.h"
#include "ae_default_tuning_v7_0.h"
#include "ae_fixed_point.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_property.h"
#include "ae_targets_v7_0.h"
#include "ae_tone_math_v7_s.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kYMax = 4095;
constexpr int32_t kUnity = 1024;
constexpr int32_t kShoulder = 3600;  // X4 at least, Y3 = Y4
constexpr int32_t kMidY = 1228;      // the mid tone's ordinate before gamma
constexpr uint32_t kMaxDgn = 65535;
constexpr int32_t kNoHeadroom = 100000;
constexpr int32_t kSubPerc[4] = {250, 500, 750, 1000};
// Frame-log samples of the 17-point curves.
constexpr int kLogPoints[5] = {3, 6, 9, 12, 15};

// The log2-gamma table, built by the compiler. B^(x/4095) = 2^(x/4095 x log2 B), and
// log2 B = log2 4095 + ln(1 + 0.478/4095) / ln 2 (three terms of the series reach double
// precision for so small an argument).
struct Log2GammaTable {
    int32_t v[4096];
};

constexpr Log2GammaTable build_log2_gamma() {
    Log2GammaTable t{};
    const double log2_full = ae_const_math::log2_u32(4095);
    const double e = 0.478 / 4095.0;
    const double log2_b = log2_full + (e - e * e / 2.0 + e * e * e / 3.0) / ae_const_math::kLn2;
    for (uint32_t x = 1; x < 4096; ++x) {
        const double lg = static_cast<double>(x) / 4095.0 * log2_b;  // log2 of B^(x/4095)
        const double v = 4095.0 * ae_const_math::exp2((lg - log2_full) / 2.2);
        t.v[x] = static_cast<int32_t>(v + 0.5);
    }
    return t;
}

constexpr Log2GammaTable kLog2Gamma = build_log2_gamma();

uint32_t u32(int32_t v) { return static_cast<uint32_t>(v); }

// (a x b) >> 10 unsigned, saturated to 32 bits.
uint32_t mul10u(uint32_t a, uint32_t b) {
    const uint64_t p = (static_cast<uint64_t>(a) * b) >> 10;
    return p > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(p);
}

// (a x b) >> 10 signed, saturated.
int32_t mul10s(int64_t a, int64_t b) { return ae_sat_i32((a * b) >> 10); }

int32_t divs(int64_t a, int64_t b) { return b == 0 ? 0 : ae_sat_i32(a / b); }

uint32_t divu(uint64_t a, uint64_t b) {
    if (b == 0) return 0;
    const uint64_t q = a / b;
    return q > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(q);
}

int32_t G(int32_t v, int32_t range) { return ae_gamma_on(v, range); }
int32_t G(int32_t v) { return ae_gamma_on(v, kYMax); }

// 2^(ev / 1000) x 1024 truncated, the exponent rounded to single precision first.
double pow2_x1024(int64_t ev) {
    const float f = static_cast<float>(static_cast<double>(ev) / 1000.0);
    return pow(2.0, static_cast<double>(f)) * 1024.0;
}

struct Tone {
    ae_algo_data* instance;
    ae_v7_0_state& s;
    ae_cntrl_meter_v7_s& cp;
    ae_tone_state_v7_s& tone;
    ae_tone_work_v7_s& w;
    int32_t g;  // tone gain x1024
    explicit Tone(ae_algo_data* d)
        : instance(d), s(*v7_0_state(d)), cp(s.nb.v7_s.cntrl), tone(s.nb.v7_s.tone), w(tone.work), g(kUnity) {}
    int32_t a(int k) const { return cp.anchor[k]; }
    int32_t thd(int k) const { return cp.thd[k]; }
    int32_t prop(ae_prop_id id) const { return instance->props[id].current; }
    int32_t ratio() const { return static_cast<int32_t>(s.common.hdr_ratio[0]); }
};

// Gamma on the anchors, in the order X0, Y0, ..., X4, Y4, then X5 and Y5: the abscissae on the
// range 0..X5, the ordinates on 0..4095.
void gamma_anchors(int32_t* x, int32_t* y) {
    for (int i = 0; i < 5; ++i) {
        x[i] = G(x[i], x[5]);
        y[i] = G(y[i]);
    }
    x[5] = G(x[5], x[5]);
    y[5] = G(y[5]);
}

void resample_at_axis(const int32_t* x, const int32_t* y, int32_t n, int32_t* out) {
    ae_resample_polyline(x, y, n, ae_tone_axis, AE_TONE_POINTS, out);
}

// The quintic Bezier through all six anchors.
void gen_tone_curve_v2(Tone& t) {
    int32_t* x = t.w.anchor_x;
    int32_t* y = t.w.anchor_y;
    get_unit_gama_CTC(u32(t.g), t.instance, x, y);
    gamma_anchors(x, y);
    AE_LOG_IF(AE_LOG_TARGET, "[gen_tone_curve_v2] anchorX %d %d %d %d %d %d\n", x[0], x[1], x[2], x[3], x[4], x[5]);
    AE_LOG_IF(AE_LOG_TARGET, "[gen_tone_curve_v2] anchorY %d %d %d %d %d %d\n", y[0], y[1], y[2], y[3], y[4], y[5]);
    gen_bezier_curve(x, 6, t.w.curve_x, AE_TONE_SAMPLES);
    gen_bezier_curve(y, 6, t.w.curve_y, AE_TONE_SAMPLES);
    resample_at_axis(t.w.curve_x, t.w.curve_y, AE_TONE_SAMPLES, t.w.cnt);
}

// A quadratic toe up to the mid anchor, then a cubic that leaves the joint in the toe's direction.
void gen_tone_curve_v3(Tone& t) {
    int32_t* x = t.w.anchor_x;
    int32_t* y = t.w.anchor_y;
    get_unit_gama_CTC(u32(t.g), t.instance, x, y);
    gamma_anchors(x, y);
    const int32_t p = divs(static_cast<int64_t>(x[2]) * 1024, 131072);
    AE_LOG_IF(AE_LOG_TARGET, "[gen_tone_curve_v3] pointnum1/num2: %d/ %d\n", p, AE_TONE_SAMPLES - p);
    // u = j / p for the toe's samples 0..p-1: the first p of p + 1 samples over the whole toe.
    int32_t qx[AE_TONE_SAMPLES + 1];
    int32_t qy[AE_TONE_SAMPLES + 1];
    if (p > 0) {
        const int32_t px[3] = {0, x[1], x[2]};
        const int32_t py[3] = {0, y[1], y[2]};
        gen_bezier_curve(px, 3, qx, p + 1);
        gen_bezier_curve(py, 3, qy, p + 1);
        for (int32_t j = 0; j < p; ++j) {
            t.w.curve_x[j] = qx[j];
            t.w.curve_y[j] = qy[j];
        }
    }
    const int32_t slope = divs(static_cast<int64_t>(y[2] - y[1]) * 1024, static_cast<int64_t>(x[2]) - x[1]);
    const int32_t k = (y[4] - y[2]) / 2;
    const int32_t cx = slope == 0 ? x[2] : ae_sat_i32(x[2] + static_cast<int64_t>(divs(static_cast<int64_t>(k) * 1024, slope)));
    const int32_t cy = y[2] + k;
    // The cubic's samples at u = i / (31 - p); with p = 31 its only sample sits at u = 0 (a zero
    // spread would divide 0 by 0) and is then forced to the curve's end like every last sample.
    const int32_t n = AE_TONE_SAMPLES - p;
    const int32_t cxs[4] = {x[2], cx, x[4], x[5]};
    const int32_t cys[4] = {y[2], cy, y[4], y[5]};
    gen_bezier_curve(cxs, 4, t.w.curve_x + p, n);
    gen_bezier_curve(cys, 4, t.w.curve_y + p, n);
    t.w.curve_x[AE_TONE_SAMPLES - 1] = kYMax;
    t.w.curve_y[AE_TONE_SAMPLES - 1] = kYMax;
    AE_LOG_IF(AE_LOG_TARGET, "[gen_tone_curve_v3] anchorX %d %d %d %d %d %d\n", 0, x[1], x[2], cx, x[4], x[5]);
    AE_LOG_IF(AE_LOG_TARGET, "[gen_tone_curve_v3] anchorY %d %d %d %d %d %d\n", 0, y[1], y[2], cy, y[4], y[5]);
    resample_at_axis(t.w.curve_x, t.w.curve_y, AE_TONE_SAMPLES, t.w.cnt);
}

// The dark gain that lifts darkYCC toward the dark target, within the largest dark gain d.
int32_t dark_gain_for(int64_t dark_tgt, int64_t dark_ycc, int64_t d) {
    if (dark_tgt > dark_ycc) {
        const int64_t r2 = dark_ycc == 0 ? 0 : dark_tgt * 1024 / dark_ycc;
        return ae_sat_i32(r2 > d ? d : (r2 > kUnity ? r2 : kUnity));
    }
    return ae_sat_i32(d < kUnity ? d : kUnity);
}

void get_unit_curve_anchor_v1(Tone& t) {
    const bool face = t.cp.face != 0;
    const uint32_t mid_y = u32(face ? t.a(AE_CP_BLD) : t.a(AE_CP_MT));
    const uint32_t mid_tgt = u32(face ? t.thd(AE_CP_BLD) : t.thd(AE_CP_MT));
    const uint32_t mid_yc = mul10u(mid_y, u32(t.g));
    const uint32_t r = mid_tgt > mid_yc ? divu(static_cast<uint64_t>(mid_tgt) * 1024, mid_yc) : kUnity;
    uint32_t l = u32(t.cp.max_tone_gain);
    if (t.prop(AE_PROP_GAIN_MODE) == 1) l = mul10u(l, u32(t.cp.ltm_gain));
    const uint32_t mt_gain = r > l ? l : (r > u32(kUnity) ? r : kUnity);
    const uint32_t face_gain = u32(t.cp.gain[AE_CP_FP]);
    const uint32_t blend_gain = u32(t.cp.gain[AE_CP_BLD]);
    uint32_t fd_mid = 0, q = mt_gain;
    if (face && face_gain > blend_gain) {
        fd_mid = divu(static_cast<uint64_t>(face_gain) * mt_gain, blend_gain);
        q = fd_mid;
    }
    // The colour step's EV drop comes back on the mid tone. A drop below zero (a colour step that
    // raised the target) is taken as the negative EV it is, a gain below 1x.
    const uint32_t color_gain = ae_trunc_u32(pow2_x1024(t.cp.color_ev_drop));
    const uint32_t mid_gain = mul10u(q, color_gain);
    const uint32_t dark_yc = mul10u(u32(t.a(AE_CP_DT)), u32(t.g));
    const uint32_t dark_ycc = mul10u(mid_gain, dark_yc);
    const uint32_t d = u32(t.cp.max_dark_gain);
    const uint32_t dt_tgt = u32(t.thd(AE_CP_DT));
    uint32_t dark;
    if (dt_tgt > dark_ycc) {
        const uint32_t r2 = divu(static_cast<uint64_t>(dt_tgt) * 1024, dark_ycc);
        dark = r2 > d ? d : (r2 > u32(kUnity) ? r2 : kUnity);
    } else {
        dark = d < u32(kUnity) ? d : kUnity;
    }
    t.w.mt_gain = static_cast<int32_t>(mt_gain);
    t.w.fd_mid_gain = static_cast<int32_t>(fd_mid);
    t.w.mid_gain = static_cast<int32_t>(mid_gain);
    t.w.dark_gain = static_cast<int32_t>(dark);
    AE_LOG_IF(AE_LOG_TARGET,
              "[%s]midY:%d,midYC:%d,mid_tgt:%d,darkY:%d,darkYC:%d,darkYCC:%d,dark_tgt:%d,mt_gain:%d/%d/%d,dt_gain:%d\n",
              "get_unit_curve_anchor_v1", mid_y, mid_yc, mid_tgt, t.a(AE_CP_DT), dark_yc, dark_ycc, dt_tgt, mt_gain,
              fd_mid, mid_gain, dark);
}

// The Bezier of the anchors 0, X1, X2, X4, X5 (31 samples at u = i / 30) squeezed between anchor 1
// and anchor `top`, as curve samples first..first+n-1.
void squeezed_quartic(Tone& t, int top, int first, int32_t n) {
    const int32_t* x = t.w.anchor_x;
    const int32_t* y = t.w.anchor_y;
    const int32_t px[5] = {0, x[1], x[2], x[4], x[5]};
    const int32_t py[5] = {0, y[1], y[2], y[4], y[5]};
    int32_t bx[AE_TONE_SAMPLES];
    int32_t by[AE_TONE_SAMPLES];
    gen_bezier_curve(px, 5, bx, n);
    gen_bezier_curve(py, 5, by, n);
    const int64_t wx = static_cast<int64_t>(x[top]) - x[1];
    const int64_t wy = static_cast<int64_t>(y[top]) - y[1];
    for (int32_t i = 0; i < n; ++i) {
        t.w.curve_x[first + i] = ae_sat_i32(x[1] + ((bx[i] * wx) >> 12));
        t.w.curve_y[first + i] = ae_sat_i32(y[1] + ((by[i] * wy) >> 12));
    }
}

void gen_tone_curve_v1(Tone& t) {
    get_unit_curve_anchor_v1(t);
    int32_t* x = t.w.anchor_x;
    int32_t* y = t.w.anchor_y;
    const uint64_t top = static_cast<uint64_t>(u32(t.a(AE_CP_GCT))) * u32(t.g);
    t.tone.info.max_x = top >= 4096ull * 1024 ? static_cast<int32_t>(mul10u(u32(t.a(AE_CP_GCT)), u32(t.g))) : kYMax;
    x[5] = t.tone.info.max_x;
    x[0] = 0;
    x[3] = x[4] = kShoulder;
    const int64_t mid = t.w.mid_gain, dark = t.w.dark_gain;
    const int32_t fv = t.s.nb.target.face_pipe.tone[0];
    int32_t cap = kMidY - 1;
    y[2] = kMidY;
    if (t.cp.face && fv != 0) {
        const uint32_t reach = divu(static_cast<uint64_t>(kMidY) * 1024, u32(t.w.mid_gain));
        y[2] = reach > u32(fv) ? kMidY : mul10s(fv, mid);
        cap = y[2];
    }
    const int32_t y1 = divs(static_cast<int64_t>(y[2]) * 1024, dark);
    y[1] = y1 < cap ? y1 : cap;
    x[2] = divs(static_cast<int64_t>(y[2]) * 1024, mid);
    x[1] = divs(static_cast<int64_t>(divs(static_cast<int64_t>(y[1]) * 1024, mid)) * 1024, dark);
    y[0] = 0;
    y[3] = y[4] = kShoulder;
    y[5] = kYMax;
    AE_LOG_IF(AE_LOG_TARGET, "[gen_tone_curve]slope1:%d,slope2:%d,anchorX:%d/%d/%d/%d/%d,anchorY:%d/%d/%d/%d/%d\n",
              t.w.mid_gain, t.w.dark_gain, 0, x[1], x[2], kShoulder, t.tone.info.max_x, 0, y[1], y[2], kShoulder, kYMax);
    AE_LOG_IF(AE_LOG_TARGET, "[get_ae_tone_curve_v1] tone anchorX %d %d %d %d \n", x[1], x[2], x[4], t.tone.info.max_x);
    gamma_anchors(x, y);
    const int idx[3] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) {
        t.w.anchor_tone[k] = x[idx[k]];
        t.w.anchor_th[k] = y[idx[k]];
    }
    AE_LOG_IF(AE_LOG_TARGET, "[%s] anchorX %d %d %d %d %d\n", "gen_tone_curve_v1", 0, x[1], x[2], x[4], x[5]);
    AE_LOG_IF(AE_LOG_TARGET, "[%s] anchorY %d %d %d %d %d\n", "gen_tone_curve_v1", 0, y[1], y[2], y[4], y[5]);
    squeezed_quartic(t, 5, 1, AE_TONE_SAMPLES - 1);
    resample_at_axis(t.w.curve_x, t.w.curve_y, AE_TONE_SAMPLES, t.w.cnt);
}

// The LTM curve of the frame (anchors, then the curve), with le_max from the top of the range.
void build_ltm(Tone& t, int32_t le_max) {
    get_unit_LTMC_anchor_v7_s(t.g, t.instance, t.ratio(), 1);
    get_unit_gama_LTMC_V0_v7_s(le_max, t.instance, t.tone.ltm, t.w.ltm_x, t.w.ltm_y);
}

// The LTM curve in the linear domain: a cubic through the histogram's dark and bright anchors.
void get_linear_LTMC(Tone& t, int32_t le_max) {
    ae_cp_hists h;
    load_cp_hists(t.instance, &h);
    const int32_t hg1 = get_glb_anchor_axis(h.se_mix, kSubPerc, 0);
    const int32_t hg2 = get_glb_anchor_axis(h.se_mix, kSubPerc, 1);
    const int32_t max_x = t.tone.info.max_x;
    const int32_t a1 = divs(static_cast<int64_t>(mul10s(static_cast<int64_t>(hg1) * 4, t.g)) * t.ratio(), 1000);
    const int32_t a2 = divs(static_cast<int64_t>(mul10s(static_cast<int64_t>(hg2) * 4, t.g)) * t.ratio(), 1000);
    const int32_t m = a2 > le_max ? a2 : le_max;
    const int32_t n = m < max_x ? m : max_x;
    AE_LOG_IF(AE_LOG_TARGET, "[get_linear_LTMC] hist_G1 %d Anchor_G1 %d hist_G2 %d Anchor_G2 %d le_max %d hdr_ratio %d\n",
              hg1, a1, hg2, a2, le_max, t.ratio());
    AE_LOG_IF(AE_LOG_TARGET, "[get_linear_LTMC] anchorX gama %d %d %d %d \n", 0, a1, m, max_x);
    AE_LOG_IF(AE_LOG_TARGET, "[get_linear_LTMC] anchorY gama %d %d %d %d \n", 0, a1, n, max_x);
    const int32_t px[4] = {0, a1, m, max_x};
    const int32_t py[4] = {0, a1, n, max_x};
    gen_bezier_curve(px, 4, t.w.lnr_x, AE_TONE_SAMPLES);
    gen_bezier_curve(py, 4, t.w.lnr_y, AE_TONE_SAMPLES);
}

void get_unit_curve_anchor_v4(Tone& t, int32_t mt_y_ltm, int32_t dt_y_ltm) {
    const int64_t l = t.cp.max_tone_gain;
    const int32_t mid_yc = mul10s(mt_y_ltm, t.g);
    const int32_t mid_tgt = t.thd(AE_CP_MT);
    int64_t mid;
    if (mid_tgt > mid_yc) {
        const int64_t r = divs(static_cast<int64_t>(mid_tgt) * 1024, mid_yc);
        mid = r > l ? l : (r > kUnity ? r : kUnity);
    } else {
        mid = l < kUnity ? l : kUnity;
    }
    const int64_t rd = divu(static_cast<uint64_t>(u32(t.cp.max_tone_gain)) * 1024, static_cast<uint64_t>(mid));
    const int32_t dark_yc = mul10s(dt_y_ltm, t.g);
    const int32_t dark_ycc = mul10s(mid, dark_yc);
    t.w.mid_gain = ae_sat_i32(mid);
    t.w.dark_gain = dark_gain_for(t.thd(AE_CP_DT), dark_ycc, rd);
    AE_LOG_IF(AE_LOG_TARGET,
              "[%s]midY:%d,midYC:%d,mid_tgt:%d,darkY:%d,darkYC:%d,darkYCC:%d,dark_tgt:%d,mid_gain:%d,dt_gain:%d\n",
              "get_unit_curve_anchor_v4", mt_y_ltm, mid_yc, mid_tgt, dt_y_ltm, dark_yc, dark_ycc, t.thd(AE_CP_DT),
              t.w.mid_gain, t.w.dark_gain);
}

// LTM first, then the tone curve in the linear domain; the TNC curve is that tone curve itself
// and the contrast curve is left as an earlier generation made it.
void gen_tone_curve_v4(Tone& t) {
    const uint64_t top = static_cast<uint64_t>(u32(t.a(AE_CP_GCT))) * u32(t.g);
    t.tone.info.max_x = top >= 4095ull * 1024 ? static_cast<int32_t>(mul10u(u32(t.a(AE_CP_GCT)), u32(t.g))) : kYMax;
    const int32_t le_max = get_le_max(t.instance);
    build_ltm(t, le_max);
    get_linear_LTMC(t, le_max);
    int32_t mt_y = 0, dt_y = 0;
    const int32_t mt = t.a(AE_CP_MT), dt = t.a(AE_CP_DT);
    ae_resample_polyline(t.w.lnr_x, t.w.lnr_y, AE_TONE_SAMPLES, &mt, 1, &mt_y);
    ae_resample_polyline(t.w.lnr_x, t.w.lnr_y, AE_TONE_SAMPLES, &dt, 1, &dt_y);
    AE_LOG_IF(AE_LOG_TARGET, "[get_ae_tone_curve_v4] mt_y_ltm dt_y_ltm %d %d\n", mt_y, dt_y);
    get_unit_curve_anchor_v4(t, mt_y, dt_y);

    int32_t* x = t.w.anchor_x;
    int32_t* y = t.w.anchor_y;
    const int64_t mid = t.w.mid_gain, dark = t.w.dark_gain;
    const int32_t y1 = divs(static_cast<int64_t>(kMidY) * 1024, dark);
    y[1] = y1 < kMidY - 1 ? y1 : kMidY - 1;
    x[2] = divs(static_cast<int64_t>(kMidY) * 1024, mid);
    x[1] = divs(static_cast<int64_t>(divs(static_cast<int64_t>(y[1]) * 1024, mid)) * 1024, dark);
    x[0] = y[0] = 0;
    x[3] = x[4] = kShoulder;
    x[5] = kYMax;
    y[2] = kMidY;
    y[3] = y[4] = kShoulder;
    y[5] = kYMax;
    AE_LOG_IF(AE_LOG_TARGET, "[gen_tone_curve]slope1:%d,slope2:%d,anchorX:%d/%d/%d/%d/%d,anchorY:%d/%d/%d/%d/%d\n",
              t.w.mid_gain, t.w.dark_gain, 0, x[1], x[2], kShoulder, kYMax, 0, y[1], kMidY, kShoulder, kYMax);
    AE_LOG_IF(AE_LOG_TARGET, "[%s] anchorX %d %d %d %d %d\n", "gen_tone_curve_v4", 0, x[1], x[2], x[4], x[5]);
    AE_LOG_IF(AE_LOG_TARGET, "[%s] anchorY %d %d %d %d %d\n", "gen_tone_curve_v4", 0, y[1], y[2], y[4], y[5]);

    t.w.curve_x[1] = x[1] >> 1;
    t.w.curve_y[1] = y[1] >> 1;
    // 29 samples at u = i / 28 between anchors 1 and 4, as curve samples 2..30.
    squeezed_quartic(t, 4, 2, 29);
    t.w.curve_x[AE_TONE_SAMPLES - 1] = kYMax;
    t.w.curve_y[AE_TONE_SAMPLES - 1] = kYMax;
    for (int i = 0; i < AE_TONE_SAMPLES; ++i) {
        t.w.curve_x[i] = G(t.w.curve_x[i]);
        t.w.curve_y[i] = G(t.w.curve_y[i]);
    }
    resample_at_axis(t.w.curve_x, t.w.curve_y, AE_TONE_SAMPLES, t.w.tnc);
}

void log_curve(const char* head, const int32_t* c) {
    AE_LOG_IF(AE_LOG_TARGET, "[get_ae_tone_curve] %s: %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n", head, c[0],
              c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16]);
}

// The samples the frame log and the debug record show of the tone result.
void publish_to_meter(Tone& t) {
    ae_v7_0_meter_state& m = t.s.meter;
    const ae_tone_curve_info& info = t.tone.info;
    for (int k = 0; k < 3; ++k) {
        m.anchor_tone[k] = t.w.anchor_tone[k];
        m.anchor_th[k] = t.w.anchor_th[k];
    }
    m.mid = info.mid;
    for (int k = 0; k < 5; ++k) {
        m.cae[k] = info.cnt_y[kLogPoints[k]];
        m.ltm[k] = info.ltm_y[kLogPoints[k]];
        m.tnc[k] = t.w.tnc[kLogPoints[k]];
    }
    m.max_x = info.max_x;
    m.g1 = info.anchor_g1;
    m.dgn[0] = static_cast<int32_t>(t.w.dgn_gain);
    m.dgn[1] = t.w.dgain_index;
    m.ltm_gain = t.cp.ltm_gain;
}

}  // namespace

const int32_t (&ae_log2_gamma_lut)[4096] = kLog2Gamma.v;

void get_unit_gama_CTC(uint32_t gain, ae_algo_data* instance, int32_t* x, int32_t* y) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    x[0] = y[0] = 0;
    x[1] = static_cast<int32_t>(mul10u(u32(cp.anchor[AE_CP_DT]), gain));
    y[1] = cp.thd[AE_CP_DT];
    x[2] = static_cast<int32_t>(mul10u(u32(cp.anchor[AE_CP_MT]), gain));
    y[2] = cp.thd[AE_CP_MT];
    x[4] = static_cast<int32_t>(mul10u(u32(cp.anchor[AE_CP_BT]), gain));
    y[4] = kShoulder;
    x[5] = static_cast<int32_t>(mul10u(u32(cp.anchor[AE_CP_GCT]), gain));
    y[5] = kYMax;
    AE_LOG_IF(AE_LOG_TARGET, "[get_unit_gama_CTC] anchorX brfore gama %d %d %d %d %d \n", x[0], x[1], x[2], x[4], x[5]);
    AE_LOG_IF(AE_LOG_TARGET, "[get_unit_gama_CTC] anchorY brfore gama %d %d %d %d %d \n", y[0], y[1], y[2], y[4], y[5]);
    s.nb.v7_s.tone.info.max_x = x[5];

    int64_t f = kUnity;
    if (y[2] > x[2]) {
        const int64_t q = divs(static_cast<int64_t>(y[2]) * 1024, x[2]);
        if (q >= 1025) f = q >= 8192 ? 8192 : q;
    }
    int64_t l = kUnity;
    const int32_t h = mul10s(f, x[1]);
    if (y[1] > h) {
        const int64_t q = divs(static_cast<int64_t>(y[1]) * 1024, h);
        if (q >= 1025) l = q > 4095 ? 4096 : q;
    }
    y[2] = mul10s(f, x[2]);
    y[1] = mul10s(mul10s(x[1], f), l);
    if (x[4] < kShoulder) x[4] = kShoulder;
    y[3] = y[4];
    x[3] = divs(static_cast<int64_t>(y[4]) * 1024, f);
}

void get_dgn_gain_target(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_cntrl_meter_v7_s& cp = s.nb.v7_s.cntrl;
    ae_tone_work_v7_s& w = s.nb.v7_s.tone.work;
    if (instance->props[AE_PROP_GAIN_MODE].current == 1 || s.touch.touch != 0) {
        w.dgain_index = 0;
        w.dgn_gain = kUnity;
        return;
    }
    const uint32_t tnc = u32(cp.tnc_gain);
    const uint32_t ori = divu(static_cast<uint64_t>(u32(cp.real_gain)) << 10, tnc);
    const uint32_t mid_tgt = u32(cp.face ? cp.thd[AE_CP_BLD] : cp.thd[AE_CP_MT]);
    const uint32_t pure = cp.pure_min != 0 ? u32(cp.pure_min) : 1;
    const uint32_t lim = divu(static_cast<uint64_t>(divu(static_cast<uint64_t>(mid_tgt) << 10, tnc)) << 10, pure);
    uint32_t d = ori < u32(cp.max_dgain) ? ori : u32(cp.max_dgain);
    if (lim < d) d = lim;
    if (d < u32(kUnity)) d = kUnity;
    if (d > kMaxDgn) d = kMaxDgn;
    w.dgn_gain = d;
    int32_t v = ae_log2_at(instance->log2_table, d) - ae_log2_at(instance->log2_table, kUnity);

    const config::ae_group_Param& t = *ae_tuning_group_v7_0(instance);
    const ae_flicker_state_v7_0& f = s.nb.target.own.flk;
    const bool a = (t.hdr.als_flk_en == 1 && f.als_flk_state == 1) || (t.flowft.img_flk_en == 1 && f.img_flk_state == 1);
    const bool none = t.hdr.als_flk_en == 0 && t.flowft.img_flk_en == 0;
    const int64_t room = static_cast<int64_t>(s.flow.inputs.flicker_ev) - s.common.evc.cur.ev_idx;
    const int32_t h = (a || none) && room >= 0 ? ae_sat_i32(room) : kNoHeadroom;
    const int32_t deflk = t.meter.deflk_en_b;
    if (deflk == 1) {
        if (h < v) v = h;
        w.dgn_gain = ae_trunc_u32(pow2_x1024(v));
    }
    w.dgain_index = -v;
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_dgn_gain_target] dgain_index:%d,dgn_gain:%d,ori_dgn_gain:%d,max_dgn_lim:%d,de_flk_en:%d,"
              "max_trans_ev_deflk:%d\n",
              v, w.dgn_gain, ori, lim, deflk, h);
}

void get_ae_tone_curve(ae_algo_data* instance) {
    Tone t(instance);
    const ae_smooth_out_v7_s& sm = t.s.smooth.v7_s;
    const int64_t e = static_cast<int64_t>(sm.neg_step) + sm.prev_ev_sum;
    t.g = ae_trunc_i32(pow2_x1024(e));
    t.tone.info.mid_lnr = static_cast<int32_t>(mul10u(u32(t.a(AE_CP_MT)), u32(t.g)));

    get_dgn_gain_target(instance);

    const int32_t version = t.prop(AE_PROP_CNTRL_VER);
    if (version == 4) {
        gen_tone_curve_v4(t);
    } else {
        if (version == 2) {
            gen_tone_curve_v2(t);
        } else if (version == 3) {
            gen_tone_curve_v3(t);
        } else {
            gen_tone_curve_v1(t);
        }
        const int32_t le_max = get_le_max(instance);
        build_ltm(t, le_max);
        // LTM followed by TNC gives the contrast curve: TNC is the contrast curve over the LTM curve.
        resample_at_axis(t.tone.ltm, t.w.cnt, AE_TONE_POINTS, t.w.tnc);
    }

    ae_tone_curve_info& info = t.tone.info;
    log_curve("gama uni x", ae_tone_axis);
    log_curve("gama cnt y", t.w.cnt);
    log_curve("gama ltm y", t.tone.ltm);
    log_curve("gama tnc y", t.w.tnc);
    for (int k = 0; k < AE_TONE_POINTS; ++k) info.unilog2gam[k] = kLog2Gamma.v[ae_tone_axis[k]];
    ae_resample_polyline(ae_tone_axis, t.w.tnc, AE_TONE_POINTS, info.unilog2gam, AE_TONE_POINTS, info.log2gamtnc);
    log_curve("unilog2gam", info.unilog2gam);
    log_curve("log2gamtnc", info.log2gamtnc);
    memcpy(info.uni_x, ae_tone_axis, sizeof info.uni_x);
    memcpy(info.cnt_y, t.w.cnt, sizeof info.cnt_y);
    memcpy(info.ltm_y, t.tone.ltm, sizeof info.ltm_y);
    info.mid = G(info.mid_lnr);
    t.w.tone_ev = ae_sat_i32(e);
    t.w.tone_gain = t.g;
    publish_to_meter(t);
}
