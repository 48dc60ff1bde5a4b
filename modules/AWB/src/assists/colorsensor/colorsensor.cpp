// The colour-sensor assist: construction, tuning, enable, the per-frame property refresh and the
// controls (a sensor reading turned into confidences, the neutral point its colour temperature
// stands for, the debug words).
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "assists/colorsensor/colorsensor_internal.h"
#include "base/awb_default_func.h"

namespace {

constexpr int32_t kBadRecord = 4;
constexpr int32_t kBadArgument = 5;
constexpr int32_t kInfoBytes = static_cast<int32_t>(sizeof(awb_cs_info_t));
constexpr int32_t kListFill = 0x3F3F3F3F;


float finite_or_zero(float v) { return std::isnan(v) ? 0.0f : v; }

int32_t abs_sat(int64_t v) { return cs_sat(v < 0 ? -v : v); }

void evaluate_enable(cs_ast_data* ctx) {
    if (ctx->mode == 2) {
        ctx->enabled = 0;
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] Force disable CS! (%d) \n", 0);
    } else if (ctx->mode == 1) {
        ctx->enabled = 1;
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] Force enable CS! (%d) \n", 1);
    } else {
        ctx->enabled = cs_tuning(ctx).head.enable != 0 ? 1 : 0;
    }
}

void fill_list(cs_ast_data* ctx) {
    ctx->list_count = 0;
    ctx->list_valid = 0;
    for (int32_t& v : ctx->list) v = kListFill;
}

void clear_sums(cs_ast_data* ctx) {
    std::memset(ctx->sum, 0, sizeof(ctx->sum));
    std::memset(ctx->count, 0, sizeof(ctx->count));
    std::memset(ctx->wsum, 0, sizeof(ctx->wsum));
    std::memset(ctx->wcount, 0, sizeof(ctx->wcount));
}

void read_property(const cs_ast_data* ctx, const char* name, int32_t* value) {
    int length = 0;
    const int32_t v = awb_read_int_property(ctx->config.get_prop, name, &length);
    if (length > 0) *value = v;
}

// Duv of a chromaticity by Ohno's polynomial over the angle about the locus centre.
float ohno_duv(float x, float y) {
    const float d = -2.0f * x + 12.0f * y + 3.0f;
    const float u = d == 0.0f ? 0.0f : 4.0f * x / d;
    const float v = d == 0.0f ? 0.0f : 6.0f * y / d;
    const double du = static_cast<double>(u) - 0.292;
    const double dv = static_cast<double>(v) - 0.24;
    const double lfp = std::sqrt(du * du + dv * dv);
    double a = 0.0;
    if (lfp > 0.0) {
        double c = du / lfp;
        // Rounding may carry the cosine a hair past 1.
        c = c > 1.0 ? 1.0 : c < -1.0 ? -1.0 : c;
        a = std::acos(c);
    }
    const double lbb = -0.00616793 * std::pow(a, 6) + 0.0893944 * std::pow(a, 5) - 0.5179722 * std::pow(a, 4) +
                       1.5317403 * std::pow(a, 3) - 2.4243787 * a * a + 1.925865 * a - 0.471106;
    return static_cast<float>(lfp - lbb);
}

const int32_t* descriptor(const cs_ast_data* ctx, int32_t sensor) {
    const awb_colorsensor_View& t = cs_tuning(ctx);
    return sensor == 0 ? t.ir_descriptor : t.inv_ir_descriptor;
}

int32_t calc_ir_level(cs_ast_data* ctx, int32_t sensor, int32_t ir, const int32_t* lmh) {
    const int32_t l = lmh[0], m = lmh[1], h = lmh[2];
    int32_t* level = ctx->ir_level[sensor];
    int32_t* index = ctx->ir_index[sensor];
    int32_t conf = 0;
    if (ir <= l) {
        level[0] = level[1] = l;
        index[0] = index[1] = 0;
        conf = 0;
    } else if (ir <= m) {
        level[0] = l;
        level[1] = m;
        index[0] = 0;
        index[1] = 1;
        conf = awb_interp_clamped(ir, l, m, 0, 50);
    } else if (ir <= h) {
        level[0] = m;
        level[1] = h;
        index[0] = 1;
        index[1] = 2;
        conf = awb_interp_clamped(ir, m, h, 50, 100);
    } else {
        level[0] = level[1] = h;
        index[0] = index[1] = 2;
        conf = 100;
    }
    ctx->ir_conf[sensor] = conf;
    return conf;
}

// The confidences of the colour temperature/Duv table at the IR level's two bracketing levels.
void calc_cct_duv_conf(int32_t cct, int32_t duv, int32_t ir, const awb_cs_cct_duv_table& table, const int32_t* lmh,
                       int32_t* first, int32_t* second) {
    const int32_t* knots = table.cct_knots;
    int32_t lo = 0, hi = 0;
    awb_find_interval(cct, &lo, &hi, knots, 9);
    int32_t conf[3];
    for (int32_t k = 0; k < 3; ++k) {
        const awb_cs_duv_level& level = table.level[k];
        auto at = [&](const int32_t* row) { return awb_interp_clamped(cct, knots[lo], knots[hi], row[lo], row[hi]); };
        const int32_t centre = at(level.centre), inner = at(level.inner), outer = at(level.outer);
        conf[k] = awb_interp_clamped(abs_sat(static_cast<int64_t>(duv) - centre), inner, outer, 100, 0);
    }
    int32_t a = 2, b = 2;
    if (ir < lmh[0]) {
        a = b = 0;
    } else if (ir < lmh[1]) {
        a = 0;
        b = 1;
    } else if (ir < lmh[2]) {
        a = 1;
        b = 2;
    }
    *first = conf[a];
    *second = conf[b];
}

// 100 minus this is how much a special scene entry keeps of P1.
int32_t calc_digger_prob(const cs_ast_data* ctx, int32_t i) {
    const awb_cs_special_scene& w = cs_tuning(ctx).special_scene[i];
    const cs_sensor_reading& s = ctx->reading[0];
    int32_t a = 100;
    if (w.cct_low == 0 && w.cct_high == 0) {
        if (w.cct10k_low == 0 && w.cct10k_high == 0 && w.ir_low == 0 && w.ir_high == 0 && w.lv_low == 0 &&
            w.lv_high == 0) {
            return 0;
        }
    } else {
        a = cs_ramp(cs_trunc(s.cct), s.cct < w.cct_low, w.cct_low, w.cct_high, w.cct_margin, w.cct_margin);
    }
    const double b_in = static_cast<double>(s.cct) * 10000.0;
    const int32_t b = w.cct10k_low == 0 && w.cct10k_high == 0
                          ? 100
                          : cs_ramp(cs_trunc(b_in), b_in < w.cct10k_low, w.cct10k_low, w.cct10k_high, w.cct10k_switch,
                                    w.cct_margin);
    const int32_t c = w.ir_low == 0 && w.ir_high == 0
                          ? 100
                          : cs_ramp(cs_trunc(s.ir), s.ir < w.ir_low, w.ir_low, w.ir_high, w.ir_margin, w.ir_margin);
    const int32_t d = w.lv_low == 0 && w.lv_high == 0
                          ? 100
                          : cs_ramp(ctx->lv, ctx->lv < w.lv_low, w.lv_low, w.lv_high, w.lv_margin, w.lv_margin);
    return cs_mul_div(static_cast<int64_t>(a) * b, static_cast<int64_t>(c) * d, 1000000);
}

void log_descriptor(const cs_ast_data* ctx) {
    const int32_t* d = descriptor(ctx, 0);
    CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor: [%d %d %d]  IR scaler:[%d]\n", d[0], d[1], d[2],
           cs_tuning(ctx).head.cs_ir_scaling_factor);
}

// A reading for a sensor the record does not hold: the line of a record it cannot take.
int32_t refused_reading(cs_ast_data* ctx) {
    CS_LOG2(ctx, "[%d]Ctrl(%d) - nullptr or size mismatch sizeof(awb_cs_info_t):%d data_in_size:%d \n", ctx->sensor, 1,
            kInfoBytes, kInfoBytes);
    return kBadArgument;
}

// P1 from the colour temperature/Duv table and the special scenes (IR-level form).
void p1_ir_level(cs_ast_data* ctx, int32_t cct, int32_t duv, int32_t ir) {
    int32_t first = 0, second = 0;
    calc_cct_duv_conf(cct, duv, ir, cs_tuning(ctx).cct_duv_table, descriptor(ctx, 0), &first, &second);
    const int32_t c = cs_interp_ir(ctx, 0, ir, first, second);
    CS_LOG(ctx, ctx->log_enable, "[%d][[cs_idx:%d]][AWB_CS]  cct-duv conf:%d \n", ctx->sensor, 0, c);
    int32_t group[4];
    for (int32_t g = 0; g < 4; ++g) {
        int64_t product = 1;
        for (int32_t k = 0; k < 4; ++k) product *= 100 - calc_digger_prob(ctx, 4 * g + k);
        group[g] = cs_mul_div(product, 1, 1000000);
    }
    const int32_t weight = cs_mul_div(static_cast<int64_t>(group[0]) * group[1], static_cast<int64_t>(group[2]) * group[3],
                                      1000000);
    ctx->p1 = cs_mul_div(weight, c, 100);
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS] final_digger_weight: %d P1-conf:%d \n", ctx->sensor, weight, ctx->p1);
}

}  // namespace

// Takes one reading; the sensor's entry and the confidences of the main sensor.
int32_t cs_set_info(cs_ast_data* ctx, const awb_cs_info_t& in) {
    if (ctx == nullptr) return kBadRecord;
    awb_cs_info_t info = in;
    const int32_t dir = info.direction;
    // The record holds the main and the inverse sensor only.
    if (dir != 0 && dir != 1) return refused_reading(ctx);
    for (float* f : {&info.cct, &info.r, &info.g, &info.b, &info.c, &info.w, &info.ir, &info.x, &info.y, &info.lux}) {
        *f = finite_or_zero(*f);
    }
    CS_LOG(ctx, ctx->log_enable, "[AWB_CS][%d] sizeof(awb_cs_info_t):%d    data_in_size:%d \n", ctx->sensor, kInfoBytes,
           kInfoBytes);
    CS_LOG(ctx, ctx->log_enable,
           "[AWB_CS][%d] color sensor info from mgr, R(%f) G(%f) B(%f) C(%f) W(%f) x(%f) y(%f) IR(%f) lux(%f) cct(%f) "
           "lv(%d) dir(%d)\n",
           ctx->sensor, info.r, info.g, info.b, info.c, info.w, info.x, info.y, info.ir, info.lux, info.cct, info.lv, dir);
    ctx->lv = info.lv;
    ctx->lv_index = cs_sat(static_cast<int64_t>(info.lv) + 40);
    cs_sensor_reading& s = ctx->reading[dir];
    s.cct = info.cct;
    s.r = info.r;
    s.g = info.g;
    s.b = info.b;
    s.c = info.c;
    s.w = info.w;
    s.ir = info.ir;
    s.x = info.x;
    s.y = info.y;
    s.lux = info.lux;
    ctx->inv_valid = 1;

    bool passed = true;
    auto fail = [&]() {
        passed = false;
        if (dir == 0) {
            ctx->status = CS_STATUS_ABNORMAL;
            return true;
        }
        CS_LOG(ctx, ctx->log_enable,
               "[cs_idx:%d][AWB_CS] If enable_double_cs param is enabled, please make sure there's valid inverse CS "
               "data pass into algo!!! \n",
               dir);
        ctx->inv_valid = 0;
        return false;
    };
    if (s.cct <= 0) {
        CS_LOG(ctx, ctx->log_enable, "[cs_idx:%d][AWB_CS] Abnormal CCT value %f  \n", dir, s.cct);
        if (fail()) return 0;
    }
    if (s.r < 0 || s.g < 0 || s.b < 0 || s.c < 0 || s.w < 0) {
        CS_LOG(ctx, ctx->log_enable, "[cs_idx:%d][AWB_CS] Abnormal Color sensor channel value RGBCW: (%f, %f, %f, %f, %f)\n",
               dir, s.r, s.g, s.b, s.c, s.w);
        if (fail()) return 0;
    }
    if (s.x < 0 || s.x > 1 || s.y < 0 || s.y > 1) {
        CS_LOG(ctx, ctx->log_enable, "[cs_idx:%d][AWB_CS] Abnormal cie-x/y value : (%f/%f)\n", dir, s.x, s.y);
        if (fail()) return 0;
    }
    if (s.ir < 0) {
        CS_LOG(ctx, ctx->log_enable, "[cs_idx:%d][AWB_CS] Abnormal IR ratio value : (%f)\n", dir, s.ir);
        if (fail()) return 0;
    }
    const awb_colorsensor_View& tuning = cs_tuning(ctx);
    const bool double_cs = tuning.enable_double_cs == 1;
    if (dir == 0 || (passed && double_cs)) s.duv = ohno_duv(s.x, s.y);
    CS_LOG(ctx, ctx->log_enable,
           "[cs_idx:%d][AWB_CS][%d] color sensor info into alg, R(%f) G(%f) B(%f) C(%f) W(%f) x(%f) y(%f) IR(%f) "
           "IR_scaled(%f) lux(%f) cct(%f) lv:%d\n",
           dir, ctx->sensor, s.r, s.g, s.b, s.c, s.w, s.x, s.y, s.ir, s.ir_scaled, s.lux, s.cct, ctx->lv);

    if (ctx->enabled == 0) {
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] feature disable \n");
        ctx->status = CS_STATUS_DISABLED;
        ctx->prev_enabled = 0;
        return 0;
    }
    if (ctx->prev_enabled == 0) CS_LOG(ctx, ctx->log_enable, "[AWB_CS] feature enable (startup) \n");
    ctx->prev_enabled = ctx->enabled;
    const int32_t factor = tuning.head.cs_ir_scaling_factor;
    CS_LOG(ctx, ctx->log_enable, "[AWB_CS] ph->nvram.cs_ir_scaling_factor %d\n", factor);

    const int32_t cct = cs_trunc(s.cct);
    const int32_t duv = cs_trunc(static_cast<double>(s.duv) * 10000.0);
    const int32_t ir = cs_trunc(s.ir);
    if (dir == 1) {
        if (double_cs) {
            if (ctx->inv_valid == 1) {
                calc_ir_level(ctx, 1, ir, descriptor(ctx, 1));
                int32_t first = 0, second = 0;
                calc_cct_duv_conf(cct, duv, ir, tuning.inv_cct_duv_table, descriptor(ctx, 1), &first, &second);
                ctx->inv_conf = cs_interp_ir(ctx, 1, ir, first, second);
                CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS]  inverse cct-duv conf:%d \n", ctx->sensor, ctx->inv_conf);
            } else {
                ctx->inv_conf = 0;
            }
        }
        return 0;
    }

    s.ir_scaled = factor == 0 ? s.ir : s.ir / static_cast<float>(factor);
    if (!(s.ir_scaled <= 90.0f)) s.ir_scaled = 90.0f;
    const int32_t* lmh = descriptor(ctx, 0);
    if (lmh[0] != 0 && lmh[1] != 0 && lmh[2] != 0) {
        ctx->is_full_descriptor = 1;
        s.ir_scaled = 0.0f;
        CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS]  Use IR descriptor: L/M/H = %d/%d/%d \n", ctx->sensor, lmh[0], lmh[1],
               lmh[2]);
    }
    const bool full = ctx->is_full_descriptor == 1;
    const int32_t ir_scaled = cs_trunc(s.ir_scaled);
    if (full) {
        calc_ir_level(ctx, 0, ir, lmh);
    } else if (factor != 0) {
        awb_get_interp_index(ir_scaled, &ctx->ir_index[0][0], &ctx->ir_index[0][1], 9, 10);
    } else {
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor not filled! please fill it. \n");
        log_descriptor(ctx);
        ctx->status = CS_STATUS_DISABLED;
    }

    // P0: how far the colour temperature can be trusted at this IR.
    int32_t lo = 0, hi = 0;
    if (full) {
        ctx->p0 = 100;
    } else if (factor == 0) {
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor not filled! please fill it. \n");
        log_descriptor(ctx);
        ctx->p0 = 0;
        ctx->status = CS_STATUS_DISABLED;
        return 0;
    } else {
        const int32_t* knots = tuning.head.p0_cct_knots;
        awb_find_interval(cct, &lo, &hi, knots, 29);
        int32_t v[2];
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t* row = tuning.head.p0_table[ctx->ir_index[0][k]];
            v[k] = awb_interp_clamped(cct, knots[lo], knots[hi], row[lo], row[hi]);
        }
        ctx->p0 = awb_interp_clamped(ir_scaled, ctx->ir_index[0][0] * 10, ctx->ir_index[0][1] * 10, v[0], v[1]);
    }

    // P1: how far the Duv can be trusted.
    const int32_t p1_mode = tuning.p1_lut_mod;
    CS_LOG(ctx, ctx->log_enable, "[AWB_CS] ph->is_full_descriptor. %d  ph->nvram.p1_lut_mod:%d\n", ctx->is_full_descriptor,
           p1_mode);
    if (full && p1_mode == 1) {
        p1_ir_level(ctx, cct, duv, ir);
    } else if (factor == 0) {
        CS_LOG(ctx, ctx->log_enable,
               "[AWB_CS] IR descriptor not filled or p1_ver2_mode not enabled! please correct these params. \n");
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor: [%d %d %d]  IR scaler:[%d] p1_ver2_mode:[%d]\n", lmh[0], lmh[1],
               lmh[2], factor, p1_mode);
        ctx->p1 = 0;
        ctx->status = CS_STATUS_DISABLED;
        return 0;
    } else {
        const int32_t d = awb_clamp(duv, -50, 200) + 50;
        int32_t rlo = 0, rhi = 0;
        awb_get_interp_index(d, &rlo, &rhi, 25, 10);
        const int32_t* knots = tuning.head.p1_cct_knots;
        int32_t v[2];
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t* row = tuning.head.p1_table[k == 0 ? rlo : rhi];
            v[k] = awb_interp_clamped(cct, knots[lo], knots[hi], row[lo], row[hi]);
        }
        ctx->p1 = awb_interp_clamped(d, rlo * 10, rhi * 10, v[0], v[1]);
    }

    // P2: how far the lux agrees with the camera's LV.
    if (full) {
        const int32_t e = cs_sat(static_cast<int64_t>(ctx->lv) + 40 - cs_lux_level(s.lux));
        int32_t rlo = 0, rhi = 0;
        awb_get_interp_index(e, &rlo, &rhi, 8, 10);
        const int32_t* table = tuning.p2_lv_diff;
        ctx->p2 = awb_interp_clamped(e, rlo * 10, rhi * 10, table[rlo], table[rhi]);
    } else if (factor == 0) {
        CS_LOG(ctx, ctx->log_enable, "[AWB_CS] IR descriptor not filled ! please correct these params1. \n");
        log_descriptor(ctx);
        ctx->p2 = 0;
        ctx->status = CS_STATUS_DISABLED;
        return 0;
    } else {
        int32_t rlo = 0, rhi = 0;
        awb_get_interp_index(ctx->lv, &rlo, &rhi, 18, 10);
        int32_t v[2];
        for (int32_t k = 0; k < 2; ++k) {
            const awb_cs_p2_row& row = tuning.head.p2_table[k == 0 ? rlo : rhi];
            v[k] = awb_lookup_knot_table(cs_trunc(s.lux), row.lux_knots, row.values, 8);
        }
        ctx->p2 = awb_interp_clamped(ctx->lv, rlo * 10, rhi * 10, v[0], v[1]);
    }
    ctx->p = cs_mul_div(static_cast<int64_t>(ctx->p0) * ctx->p2, ctx->p1, 10000);
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS]  conf p0:%d,   p1:%d,   p2:%d   P:%d\n", ctx->sensor, ctx->p0, ctx->p1,
           ctx->p2, ctx->p);
    ctx->status = CS_STATUS_VALID;
    return 0;
}

namespace {

// The neutral point of one sensor's colour temperature, linear in reciprocal temperature between
// the rows of the table, with its light box, gain and channel ratios.
void map_result(cs_ast_data* ctx, int32_t sensor) {
    const awb_cs_neutral_row* t = cs_tuning(ctx).head.cct_to_neutral;
    auto temp = [&](int32_t row) { return t[row].cct[sensor]; };
    auto xr = [&](int32_t row) { return t[row].xr; };
    auto yr = [&](int32_t row) { return t[row].yr; };
    const int32_t c = cs_trunc(ctx->reading[sensor].cct);
    int32_t x = 0, y = 0;
    if (c <= temp(0)) {
        x = xr(0);
        y = yr(0);
    } else if (c >= temp(6)) {
        x = xr(6);
        y = yr(6);
    } else {
        int32_t b = 1;
        while (b < 6 && temp(b) < c) ++b;
        const int32_t a = b - 1;
        // A zero temperature, or two equal ones, has no reciprocal step: the guarded division is 0.
        auto recip = [](int64_t k) { return k == 0 ? 0 : 1000000 / k; };
        const int64_t num = recip(c) - recip(temp(a));
        const int64_t den = recip(temp(b)) - recip(temp(a));
        x = cs_sat(xr(a) + (den == 0 ? 0 : (static_cast<int64_t>(xr(b)) - xr(a)) * num / den));
        y = awb_interp_clamped(x, xr(a), xr(b), yr(a), yr(b));
    }
    ctx->xr[sensor] = x;
    ctx->yr[sensor] = y;
    ctx->predicted_light = awb_classify_point_box(x, y, &ctx->geometry.boxes);
    const awb_xy_point rel = {cs_sat(static_cast<int64_t>(x) - xr(5)), cs_sat(static_cast<int64_t>(y) - yr(5))};
    const int32_t ra = ctx->geometry.rotation[0], rb = ctx->geometry.rotation[1];
    awb_xy_to_gain(rel, &ctx->cs_gain[sensor], ra, rb);
    awb_xy_to_rgb_ratio(rel, &ctx->nr[sensor], 100, &ctx->nb[sensor], ra, rb);
    ctx->ng[sensor] = 100;
    CS_LOG(ctx, ctx->log_enable, "[%d][cs_idx:%d][AWB_CS][map_result] neutral Xr/Yr:(%d,%d) gain R/B:(%d,%d)\n",
           ctx->sensor, sensor, x, y, ctx->cs_gain[sensor].r, ctx->cs_gain[sensor].b);
}

}  // namespace

int32_t cs_get_prediction(cs_ast_data* ctx, cs_neutral_result& out) {
    if (ctx == nullptr) return kBadRecord;
    const bool inverse = cs_tuning(ctx).enable_double_cs == 1 && ctx->inv_valid == 1;
    map_result(ctx, 0);
    if (inverse) map_result(ctx, 1);
    const int32_t s = inverse ? 1 : 0;
    out = {ctx->predicted_light, ctx->cs_gain[s].r, ctx->cs_gain[s].g, ctx->cs_gain[s].b,
           ctx->nr[s],          ctx->ng[s],         ctx->nb[s]};
    for (int32_t k = 0; k <= s; ++k) {
        CS_LOG(ctx, ctx->log_enable, "[%d][cs_idx: %d][AWB_CS]   neutral r/g/b: (%d/%d/%d)   cs_gain r/g/b (%d/%d/%d)\n",
               ctx->sensor, k, ctx->nr[k], ctx->ng[k], ctx->nb[k], ctx->cs_gain[k].r, ctx->cs_gain[k].g,
               ctx->cs_gain[k].b);
    }
    return 0;
}

namespace {

// Low 16 bits x + 5000, high 16 bits y + 5000, as the debug readers unpack them.
int32_t pack(awb_xy_point p) {
    const uint32_t v = ((static_cast<uint32_t>(p.y) << 16) | ((static_cast<uint32_t>(p.x) + 5000u) & 0xFFFFu)) +
                       327680000u;
    return static_cast<int32_t>(v);
}

cs_dbg_reading debug_reading(const cs_sensor_reading& s) {
    return {cs_trunc(s.r),   cs_trunc(s.g),   cs_trunc(s.b),
            cs_trunc(s.c),   cs_trunc(s.w),   cs_trunc(s.ir),
            cs_trunc(s.lux), cs_trunc(s.cct), cs_trunc(s.duv * 10000.0),
            cs_trunc(s.x * 10000.0), cs_trunc(s.y * 10000.0)};
}

}  // namespace

int32_t cs_write_debug(const cs_ast_data* ctx, const awb_dbg_blocks& blocks) {
    if (ctx == nullptr) return kBadRecord;
    uint8_t* const block = static_cast<uint8_t*>(blocks.block1);
    if (block == nullptr || blocks.size1 < CS_DBG_MIN_SIZE) return 0;
    cs_dbg_section d;
    std::memcpy(&d, block + CS_DBG_FIRST, sizeof(d));
    d.enable = static_cast<int32_t>(static_cast<uint32_t>(ctx->enabled) |
                                    (static_cast<uint32_t>(cs_tuning(ctx).enable_double_cs) << 1));
    d.main = debug_reading(ctx->reading[0]);
    for (int32_t l = 0; l < AWB_LIGHT_COUNT; ++l) {
        d.light_xy[l] = {pack(ctx->cs_xy[l]), pack(ctx->cv_xy[l])};
        d.sta_ratio[l] = ctx->sta_ratio[l];
        d.p5[l] = ctx->p5[l];
        d.postlight[l] = static_cast<uint8_t>(ctx->postlight[l]);
    }
    d.p5_ratio = ctx->p5_ratio;
    d.r_value0 = ctx->r_value[0];
    d.xr = ctx->xr[0];
    d.yr = ctx->yr[0];
    d.gain_r = ctx->cs_gain[0].r;
    d.gain_b = ctx->cs_gain[0].b;
    d.p0 = ctx->p0;
    d.p1 = ctx->p1;
    d.p2 = ctx->p2;
    d.p = ctx->p;
    d.inverse = debug_reading(ctx->reading[1]);
    d.r_value2 = ctx->r_value[2];
    d.r_value1 = ctx->r_value[1];
    d.inv_xr = ctx->xr[1];
    d.inv_yr = ctx->yr[1];
    d.inv_r = ctx->nr[1];
    d.inv_b = ctx->nb[1];
    std::memcpy(d.dp, ctx->dp, sizeof(d.dp));
    d.dp_all = ctx->dp_all;
    if (ctx->queue_count > 0 && ctx->queue_tail >= 0) {
        const cs_queue_entry& e = ctx->queue[ctx->queue_tail];
        d.queue_cct_inv = e.cct_inv;
        d.queue_ir_inv = e.ir_inv;
        d.queue_lux_inv = e.lux_inv;
        d.queue_cct_main = e.cct_main;
        d.queue_ir_main = e.ir_main;
        d.queue_lux_main = e.lux_main;
    }
    std::memcpy(block + CS_DBG_FIRST, &d, sizeof(d));
    return 0;
}

int32_t cs_trunc(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t cs_sat(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

int32_t cs_mul_div(int64_t a, int64_t b, int64_t c) {
    // Tuning values are outside input: the product may pass 64 bits only through a hostile
    // table, where holding it is enough.
    const long double p = static_cast<long double>(a) * static_cast<long double>(b);
    if (p > 9.0e18L || p < -9.0e18L) return p > 0 ? INT32_MAX : INT32_MIN;
    return cs_sat(awb_div_round_long(a * b, c));
}

int32_t cs_ramp(int32_t v, bool below_low, int32_t low, int32_t high, int32_t s, int32_t margin) {
    if (s < 1) return awb_interp_clamped(v, low, high, 0, 100);
    if (below_low) return awb_interp_clamped(v, cs_sat(static_cast<int64_t>(low) - margin), low, 0, 100);
    return awb_interp_clamped(v, high, cs_sat(static_cast<int64_t>(high) + margin), 100, 0);
}

int32_t cs_triple_factor(double v, const int32_t triple[3]) {
    const int32_t margin = triple[0], low = triple[1], high = triple[2];
    if (low == 0 && high == 0) return 100;
    return cs_ramp(cs_trunc(v), v < low, low, high, margin, margin);
}

int32_t cs_lux_level(float lux) {
    const int32_t l = cs_trunc(lux);
    if (l < 1) return 11;
    const int32_t t = cs_trunc(100.0 * std::log2(l / 0.45));
    return t / 10 + (t % 10 > 4 ? 1 : 0);
}

int32_t cs_interp_ir(const cs_ast_data* ctx, int32_t sensor, int32_t v, int32_t at_lo, int32_t at_hi) {
    return awb_interp_clamped(v, ctx->ir_level[sensor][0], ctx->ir_level[sensor][1], at_lo, at_hi);
}

int32_t cs_constr(cs_ast_data* ctx, const cs_ast_config& config) {
    if (ctx == nullptr) return kBadArgument;
    ctx->config = config;
    return 0;
}

int32_t cs_init(cs_ast_data* ctx) {
    if (ctx == nullptr) return 0;
    const cs_ast_config config = ctx->config;
    std::memset(ctx, 0, sizeof(*ctx));
    ctx->config = config;
    ctx->sensor = config.sensor;
    ctx->lv = ctx->lv_index = 80;
    ctx->status = CS_STATUS_DISABLED;
    ctx->log_level = 1;
    for (awb_gain_triple& g : ctx->cs_gain) g = {512, 512, 512};
    fill_list(ctx);
    ctx->queue_head = ctx->queue_tail = -1;
    return 0;
}

int32_t cs_uninit(cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadRecord;
    const int32_t sensor = ctx->config.sensor;
    if (sensor != ctx->sensor) {
        CS_LOG2(ctx, "Illegal uninit calling (%d) != (%d)\n", sensor, ctx->sensor);
        return 0;
    }
    ctx->queue_head = ctx->queue_tail = -1;
    ctx->queue_count = 0;
    std::memset(ctx->queue, 0, sizeof(ctx->queue));
    return 0;
}

namespace {

// The checks and the lines of a tuning just copied in.
int32_t take_param(cs_ast_data* ctx, const cs_light_geometry* geometry) {
    if (ctx->nvram.revision <= CS_DB_REVISION - 1) {
        CS_LOG(ctx, 1, "[%d][Error] Wrong revision, revision:(%d) \n", ctx->sensor, ctx->nvram.revision);
        return kBadArgument;
    }
    if (geometry != nullptr) ctx->geometry = *geometry;
    const int32_t* lmh = descriptor(ctx, 0);
    if (lmh[0] == 0 && lmh[1] == 0 && lmh[2] == 0 && cs_tuning(ctx).head.cs_ir_scaling_factor == 0) {
        CS_LOG(ctx, 1, "[%d][Error] Wrong IR configuration, IR descriptor should not be all zero \n", ctx->sensor);
        return kBadArgument;
    }
    ctx->enabled = static_cast<int8_t>(cs_tuning(ctx).head.enable & 0xFF);
    CS_LOG(ctx, ctx->log_enable, "[AWBCS][%d] color sensor set parameter, enable:(%d)\n", ctx->sensor, ctx->enabled);
    CS_LOG(ctx, ctx->log_enable, "[AWBCS][%d] color sensor set parameter, revision:(%d)\n", ctx->sensor, ctx->nvram.revision);
    CS_LOG(ctx, ctx->log_enable, "[AWBCS][%d] color sensor set parameter, doublecs:(%d)\n", ctx->sensor,
           cs_tuning(ctx).enable_double_cs);
    return 0;
}

}  // namespace

// Both records land in the tuning copy over what it held; its room beyond a record keeps its bytes.
int32_t cs_set_param(cs_ast_data* ctx, const awb_cs_nvram_block& block, const cs_light_geometry* geometry) {
    static_assert(sizeof(awb_cs_nvram_block) <= sizeof(cs_tuning_copy), "the NVRAM block fits the tuning copy");
    if (ctx == nullptr) return kBadArgument;
    std::memcpy(&ctx->nvram, &block, sizeof block);
    return take_param(ctx, geometry);
}

int32_t cs_set_param(cs_ast_data* ctx, const awb_colorsensor_Param& record, const cs_light_geometry* geometry) {
    static_assert(sizeof(awb_colorsensor_Param) <= CS_TUNING_BYTES, "the database record fits the tuning copy");
    if (ctx == nullptr) return kBadArgument;
    std::memcpy(&ctx->nvram.record, &record, sizeof record);
    ctx->nvram.revision = CS_DB_REVISION;
    return take_param(ctx, geometry);
}

int32_t cs_set_enable(cs_ast_data* ctx) {
    if (ctx == nullptr) return kBadArgument;
    evaluate_enable(ctx);
    return 0;
}

int32_t cs_notify(cs_ast_data* ctx, int32_t event) {
    if (ctx == nullptr) return kBadRecord;
    CS_LOG(ctx, ctx->log_enable, "[%d][AWB_CS] Event(%d) \n", ctx->sensor, event);
    if (event == 0) {
        CS_LOG2(ctx, "[AWB_CS] Unknown event(%d) \n", event);
    } else if (event == 4) {
        fill_list(ctx);
        clear_sums(ctx);
        read_property(ctx, "vendor.debug.awb.cs.log.enable", &ctx->log_enable);
        read_property(ctx, "vendor.debug.awb.cs.log.level", &ctx->log_level);
        read_property(ctx, "vendor.debug.awb.cs.mode", &ctx->mode);
        evaluate_enable(ctx);
    }
    return 0;
}

bool cs_is_enabled(const cs_ast_data* ctx) {
    return ctx != nullptr && ctx->prev_enabled != 0 && ctx->status == CS_STATUS_VALID;
}

bool cs_is_double_cs(const cs_ast_data* ctx) {
    return ctx != nullptr && cs_tuning(ctx).enable_double_cs == 1 && ctx->inv_valid == 1;
}
