#include "ae_pipe_anchor.h"

#include "ae_log.h"
#include "ae_pipe_arith.h"
#include "ae_pipe_data.h"
#include "ae_pipe_tables.h"

// Gains are x1024 (1024 = 1x), levels 12-bit. Host and customer words are taken as unsigned
// 32-bit values and every product wraps by definition, so a word outside its range gives a
// meaningless level but never a fault.

namespace {

constexpr uint32_t kUnit = 1024;
constexpr int kBezierPoints = 32;

uint32_t u32(int32_t word) { return static_cast<uint32_t>(word); }

struct Gains {
    uint32_t mid_gain;
    uint32_t ltm_gain;
    uint32_t dt_gain;
};

// The gains that bring the mid level to its target, split between the sensor and the LTM curve,
// and the extra gain the dark level needs on top.
Gains anchor_gains(ae_pipe_info* info, const ae_pipe_area& area) {
    const uint32_t d = u32(area.dark_tone), m = u32(area.mid_tone);
    const uint32_t dt = u32(area.dark_tone_th), mt = u32(area.mid_tone_th);
    const bool dispatch = info->is_gain_dispatch != 0;
    const uint32_t ltm_cap = dispatch ? 2048 : 1024;
    const uint32_t gain_cap = dispatch ? 4096 : 102400;

    const uint32_t g = mt > m ? pipe_div(mt * kUnit, m) : kUnit;
    uint32_t ltm_gain = pipe_div(g * kUnit, g < gain_cap ? g : gain_cap);
    if (ltm_gain > ltm_cap) ltm_gain = ltm_cap;
    info->ltm_gain = static_cast<int32_t>(ltm_gain);
    const uint32_t mid_gain = pipe_div(g * kUnit, ltm_gain);
    const uint32_t dark = (d * mid_gain) >> 10;  // the dark level after the mid gain
    uint32_t dt_gain = kUnit;
    if (dt > dark) {
        const uint32_t t = pipe_div(dt * kUnit, dark);
        dt_gain = t <= kUnit ? kUnit : t >= 102400 ? 102400 : t;
    }
    AE_LOG_IF(AE_PIPE_LOG,
              "[%s]darkY:%d,darkYC:%d,darkYCC:%d,dark_tgt:%d,midY:%d,midYC:%d,mid_tgt:%d,brightY:%d,brightYC:%d,"
              "brightTarget:%d,dt_gain:%d,mid_gain:%d, ltm_gain:%d, bt_gain:%d\n",
              "anchor_process", area.dark_tone, area.dark_tone, static_cast<int32_t>(dark), area.dark_tone_th,
              area.mid_tone, area.mid_tone, area.mid_tone_th, area.bright_tone, area.bright_tone, area.bright_tone_th,
              static_cast<int32_t>(dt_gain), static_cast<int32_t>(mid_gain), static_cast<int32_t>(ltm_gain), 1024);
    return {mid_gain, ltm_gain, dt_gain};
}

// The three anchors, X on the statistics' scale and Y on the output's.
void anchors(ae_pipe_area& area, const ae_pipe_info& info, const Gains& gains) {
    const uint32_t m = u32(area.mid_tone), b = u32(area.bright_tone);
    const uint32_t max_x = u32(info.max_x);
    const uint32_t full = max_x < 4096 ? AE_PIPE_LEVEL_MAX : max_x;
    uint32_t e = pipe_div(m * kUnit, gains.dt_gain);
    if (e > m - 1) e = m - 1;  // the dark anchor stays below the mid anchor
    const uint32_t x[3] = {
        get_gamma22_value(pipe_div(pipe_div(e * kUnit, gains.mid_gain) * kUnit, gains.dt_gain), full),
        get_gamma22_value(pipe_div(m * kUnit, gains.mid_gain), full),
        get_gamma22_value(b, full),
    };
    const uint32_t y[3] = {get_gamma22_value(e, AE_PIPE_LEVEL_MAX), get_gamma22_value(m, AE_PIPE_LEVEL_MAX),
                           get_gamma22_value(b, AE_PIPE_LEVEL_MAX)};
    for (int i = 0; i < 3; ++i) {
        area.anchor_x[i] = static_cast<int32_t>(x[i]);
        area.anchor_y[i] = static_cast<int32_t>(y[i]);
    }
    AE_LOG_IF(AE_PIPE_LOG, "[anchor_process] tone anchorX %d %d %d\n", area.anchor_x[0], area.anchor_x[1],
              area.anchor_x[2]);
    AE_LOG_IF(AE_PIPE_LOG, "[anchor_process] tone anchorY %d %d %d\n", area.anchor_y[0], area.anchor_y[1],
              area.anchor_y[2]);
}

// The gains and the anchors; returns the LTM gain.
uint32_t anchor_process(ae_pipe_info* info, ae_pipe_area& area) {
    const Gains gains = anchor_gains(info, area);
    anchors(area, *info, gains);
    return gains.ltm_gain;
}

// The output level that the statistics' maximum reaches.
uint32_t get_le_max(const ae_pipe_info& info, uint32_t ltm_gain) {
    const uint32_t max_x = u32(info.max_x);
    uint32_t le_max;
    if (info.is_gain_dispatch != 0) {
        le_max = get_gamma22_value(pipe_div(AE_PIPE_LEVEL_MAX * kUnit, ltm_gain), max_x);
        AE_LOG_IF(AE_PIPE_LOG, "[get_le_max] sta_gct(max_x): %d, le_max: %d ,ltm_gain:%d", info.max_x,
                  static_cast<int32_t>(le_max), static_cast<int32_t>(ltm_gain));
    } else {
        le_max = max_x < 4096 ? AE_PIPE_LEVEL_MAX
                              : static_cast<uint32_t>(ae_gamma22_lut[AE_PIPE_LEVEL_MAX * AE_PIPE_LEVEL_MAX / max_x]);
        AE_LOG_IF(AE_PIPE_LOG, "[get_le_max] sta_gct(max_x): %d, le_max: %d ", info.max_x,
                  static_cast<int32_t>(le_max));
    }
    return le_max;
}

// The LTM curve: a Bezier through the two anchor gains (curve A) against the same curve with its
// control values stretched by 4096 / le_max (curve B), sampled at the curve axis.
void update_ltm_curve(ae_pipe_info* info, uint32_t le_max) {
    const uint32_t p0 = u32(info->anchor_g1);
    const uint32_t g2 = u32(info->anchor_g2);
    const uint32_t p1 = g2 > le_max ? g2 : le_max;
    const uint32_t s = pipe_div(4096u * kUnit, le_max);
    const uint32_t q0 = (s * p0) >> 10;
    uint32_t q1 = (s * p1) >> 10;
    if (q1 > AE_PIPE_LEVEL_MAX) q1 = AE_PIPE_LEVEL_MAX;
    uint32_t a[kBezierPoints];
    uint32_t b[kBezierPoints];
    for (uint32_t i = 0; i < kBezierPoints; ++i) {
        a[i] = pipe_bezier(i, p0, p1);
        b[i] = pipe_bezier(i, q0, q1);
    }
    b[kBezierPoints - 1] = AE_PIPE_LEVEL_MAX;

    uint32_t l[AE_PIPE_CURVE_POINTS];
    for (int k = 0; k < AE_PIPE_CURVE_POINTS; ++k) {
        const uint32_t x = ae_pipe_curve_axis[k];
        if (a[0] >= x) {
            l[k] = b[0];
        } else if (k == AE_PIPE_CURVE_POINTS - 1) {
            l[k] = AE_PIPE_LEVEL_MAX;
        } else {
            // The first sample of A beyond x; past sample 30 the curve ends at full scale.
            int e = 1;
            while (e < kBezierPoints - 1 && a[e] <= x) ++e;
            const uint32_t xb = e == kBezierPoints - 1 ? AE_PIPE_LEVEL_MAX : a[e];
            l[k] = pipe_segment(a[e - 1], b[e - 1], xb, b[e], x);
        }
        info->ae_ltm[k] = static_cast<int32_t>(l[k]);
    }
    const int32_t* c = info->ae_ltm;
    AE_LOG_IF(AE_PIPE_LOG, "[update_ltm_curve]ltm_curve:%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d/%d\n", c[0],
              c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16]);
}

}  // namespace

uint32_t pipe_bezier(uint32_t i, uint32_t p, uint32_t q) {
    const float t = static_cast<float>(i) / static_cast<float>(kBezierPoints - 1);
    const float u = 1.0f - t;
    const float tuu = t * u * u;
    const float ttu = t * t * u;
    const float ttt = t * t * t;
    // With p and q below 2^32 the sum stays below 3/4 of 2^32 plus 4095: it fits the result.
    const double sum = 3.0 * static_cast<float>(p) * tuu + 3.0 * static_cast<float>(q) * ttu + 4095.0 * ttt;
    return static_cast<uint32_t>(sum);
}

void pipe_anchor_mode(ae_pipe_info* info, ae_pipe_area* area) {
    info->anchor_lnr_tone[0] = area->dark_tone;
    info->anchor_lnr_tone[1] = area->mid_tone;
    info->anchor_lnr_tone[2] = area->bright_tone;
    info->anchor_lnr_th[0] = area->dark_tone_th;
    info->anchor_lnr_th[1] = area->mid_tone_th;
    info->anchor_lnr_th[2] = area->bright_tone_th;
    const uint32_t ltm_gain = anchor_process(info, *area);
    update_ltm_curve(info, get_le_max(*info, ltm_gain));
    for (int i = 0; i < 3; ++i) {
        info->anchor_tone[i] = area->anchor_x[i];
        info->anchor_th[i] = area->anchor_y[i];
    }
}
