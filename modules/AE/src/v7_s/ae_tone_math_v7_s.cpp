/*
 * Supplies the integer results of gamma mapping, Bezier sampling and polyline resampling to the
 * tone path. A caller typically samples its anchors' x and y values as two separate curves, then
 * resamples the pair onto the fixed axis. Nothing is kept between calls.
 */
#include "ae_tone_math_v7_s.h"

#include "ae_fixed_point.h"
#include "ae_math.h"

// The last step is 255, not 256, so that the axis ends on the 12-bit maximum.
const int32_t ae_tone_axis[AE_TONE_POINTS] = {0,    256,  512,  768,  1024, 1280, 1536, 1792, 2048,
                                              2304, 2560, 2816, 3072, 3328, 3584, 3840, 4095};

namespace {

constexpr int32_t kBezierMax = 6;
constexpr double kBinomial[kBezierMax][kBezierMax] = {
    {1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {1, 2, 1, 0, 0, 0}, {1, 3, 3, 1, 0, 0}, {1, 4, 6, 4, 1, 0}, {1, 5, 10, 10, 5, 1},
};

}  // namespace

int32_t ae_gamma_on(int32_t v, int32_t range) {
    uint32_t value = static_cast<uint32_t>(v);
    get_gamma22_value(&value, static_cast<uint32_t>(range));
    return static_cast<int32_t>(value);
}

// Sums the Bernstein terms: controls 0, 100, 400 with n = 3 give 0.5 x 100 + 0.25 x 400 = 150 at u
// = 0.5.
void gen_bezier_curve(const int32_t* control, int32_t m, int32_t* out, int32_t n) {
    if (m < 3 || m > kBezierMax || n < 1) return;
    const int32_t degree = m - 1;
    for (int32_t i = 0; i < n; ++i) {
        // A single sample has no spread to divide: it sits at the curve's start.
        const float u = n == 1 ? 0.0f : static_cast<float>(static_cast<double>(i) / static_cast<double>(n - 1));
        const float v = 1.0f - u;
        float pu[kBezierMax];
        float pv[kBezierMax];
        pu[0] = 1.0f;
        pv[0] = 1.0f;
        for (int32_t k = 1; k <= degree; ++k) {
            pu[k] = pu[k - 1] * u;
            pv[k] = pv[k - 1] * v;
        }
        double sum = 0.0;
        for (int32_t k = 0; k <= degree; ++k) {
            const float term = pv[degree - k] * pu[k];
            sum += kBinomial[degree][k] * static_cast<double>(static_cast<float>(control[k])) * static_cast<double>(term);
        }
        out[i] = ae_trunc_i32(sum);
    }
    // Replaces the computed end whatever the last control is, even when n is 1.
    out[n - 1] = 4095;
}

void ae_resample_polyline(const int32_t* x, const int32_t* y, int32_t n, const int32_t* at, int32_t count, int32_t* out) {
    if (n < 1) return;
    // Kept across abscissae and never moved back, hence the ascending order; with n of 1 the end
    // tests catch every abscissa, so x[1] is not read.
    int32_t i = 1;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t a = at[k];
        if (a <= x[0]) {
            out[k] = y[0];
            continue;
        }
        if (a >= x[n - 1]) {
            out[k] = y[n - 1];
            continue;
        }
        while (i < n - 1 && x[i] < a) ++i;
        out[k] = x[i] == x[i - 1] ? y[i - 1] : interpo_one_seg_lin(x[i - 1], x[i], y[i - 1], y[i], a);
    }
}
