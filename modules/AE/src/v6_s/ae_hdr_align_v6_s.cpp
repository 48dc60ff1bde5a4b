// Alignment of a shorter HDR exposure of platform v6_s to the sensor: exposures on the grid
// minimum + n x unit (whole flicker bases first), gains from the sensor's gain table, and the
// candidate whose ratio to the long exposure stays within the range.
#include "hdr_frame.h"
#include "ae_fixed_point.h"
#include "ae_hdr_v6_s.h"
#include "ae_log.h"

namespace {

constexpr uint32_t kLogHdr = 0x200u;
constexpr uint32_t kRatioUnity = 1000u;
constexpr uint32_t kAlignRatioMax = 8000u;  // a second exposure is never aligned beyond 8x
constexpr uint32_t kExpUnitFallback = 10;  // ns, for a zero exposure unit

uint32_t sat32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

// (a + b / 2) / b, 0 for b = 0.
uint64_t div_round(uint64_t a, uint64_t b) { return b == 0 ? 0 : (a + b / 2) / b; }

// (n1 x n2 x n3 + d / 2) / d with d = d1 x d2, 0 for d = 0: exact while the products and the
// rounding fit 64 bits; the host's exposures and gains can take them past that, and the quotient is
// then formed in floating point and held to u64 instead of wrapping.
uint64_t div_round_products(uint64_t n1, uint64_t n2, uint64_t n3, uint64_t d1, uint64_t d2) {
    uint64_t n, d, r;
    if (!__builtin_mul_overflow(n1, n2, &n) && !__builtin_mul_overflow(n, n3, &n) &&
        !__builtin_mul_overflow(d1, d2, &d) && !__builtin_add_overflow(n, d / 2, &r)) {
        return div_round(n, d);
    }
    const double dd = static_cast<double>(d1) * static_cast<double>(d2);
    if (dd == 0) return 0;
    return ae_trunc_u64((static_cast<double>(n1) * static_cast<double>(n2) * static_cast<double>(n3) + dd / 2) / dd);
}

// Long to short ratio of two exposures (ns) and gains, x1000.
uint32_t ratio_of(const ae_hdr_align_exp_v6_s& lng, uint64_t exp, uint32_t afe) {
    uint64_t d, o;
    if (__builtin_mul_overflow(exp, static_cast<uint64_t>(afe), &d) ||
        __builtin_mul_overflow(lng.exp, static_cast<uint64_t>(lng.afe_gain), &o)) {
        // Products of the host's exposures and gains past 64 bits: the ratio in floating point.
        const double dd = static_cast<double>(exp) * afe;
        return dd == 0 ? kRatioUnity
                       : ae_trunc_u32(static_cast<double>(lng.exp) * lng.afe_gain * kRatioUnity / dd + 0.5);
    }
    if (d == 0) return kRatioUnity;
    // exposure x gain stays below 2^64 / 1000 for any real sensor; divide first when it does not.
    return sat32(o <= (UINT64_MAX - d / 2) / kRatioUnity ? (o * kRatioUnity + d / 2) / d : o / d * kRatioUnity);
}

// Of three candidates (nearest, up, down) with their ratios: the nearest, the down one when the
// nearest falls below the range, the up one when above.
int pick(const uint32_t r[3], const ae_hdr_align_in_v6_s& in) {
    if (r[0] < in.ratio_min) return 2;
    if (r[0] > in.ratio_max) return 1;
    return 0;
}

}  // namespace

void ae_vhdr_get_afe_gain_v6_s(uint32_t gain, uint32_t* out, uint32_t* up, uint32_t* down, const ae_gain_table* gains,
                               const ae_device_block_v6_s* device) {
    if (!out || !up || !down || !device) return;
    hdr_neighbour_gains("ae_vhdr_get_afe_gain_v6_s", gain, out, up, down, gains,
                        {device->min_gain, device->max_gain, device->gain_step});
}

uint32_t ae_vhdr_get_exp_unit(const ae_device_block_v6_s* device, int32_t sensor_mode) {
    uint32_t unit = device ? device->exp_unit : 0;
    if (device && sensor_mode >= 2 && sensor_mode <= 9 && device->mode_exp_unit[sensor_mode - 2] != 0)
        unit = device->mode_exp_unit[sensor_mode - 2];
    if (unit == 0) {
        AE_LOG("[ae_vhdr_get_exp_unit] Error: exp_unit=0\n");
        unit = kExpUnitFallback;
    }
    return unit;
}

uint32_t ae_vhdr_get_min_exp_us(const ae_device_block_v6_s* device, int32_t sensor_mode) {
    uint32_t min = device ? device->min_exp_us : 0;
    if (device && sensor_mode >= 2 && sensor_mode <= 9 && device->mode_min_exp_us[sensor_mode - 2] != 0)
        min = device->mode_min_exp_us[sensor_mode - 2];
    AE_LOG_IF(kLogHdr, "[ae_vhdr_get_min_exp_us] sensor mode:%d min_exp:%d\n", sensor_mode, min);
    return min;
}

void ae_vhdr_get_exposure(uint64_t exp, uint64_t min, uint64_t max, uint64_t unit, uint64_t flk_base,
                          uint64_t* nearest, uint64_t* up, uint64_t* down) {
    if (unit == 0) unit = 1;
    const uint64_t ori = exp;
    if (flk_base != 0 && flk_base < exp && flk_base < max) {
        exp = exp / flk_base * flk_base;
        AE_LOG_IF(kLogHdr, "[ae_vhdr_get_exposure] align flk_base, exp:%d/%d/%d/%d, flk_base:%d\n", sat32(ori),
                  sat32(exp), sat32(min), sat32(max), sat32(flk_base));
    }
    const uint64_t above = exp > min ? exp - min : 0;
    const uint64_t n = (above + unit / 2) / unit;
    uint64_t o = min + n * unit;
    uint64_t u = o + unit;
    uint64_t d = n >= 1 ? o - unit : o;
    // Everything at least the floor.
    if (o < min) o = min;
    if (u < min) u = min;
    if (d < min) d = min;
    *nearest = o;
    *up = u;
    *down = d;
    AE_LOG_IF(kLogHdr, "[ae_vhdr_get_exposure] align exp base, exp_o/u/d/i:%d/%d/%d/%d, exp_unit_ns:%d, exp_min/max:%d/%d\n",
              sat32(o), sat32(u), sat32(d), sat32(ori), sat32(unit), sat32(min), sat32(max));
}

uint32_t dbg_hdr_ev_set_align_gain(const ae_hdr_align_exp_v6_s& lng, ae_hdr_align_exp_v6_s* out, uint32_t ratio,
                                   const ae_hdr_align_in_v6_s& in) {
    const uint32_t r = ratio == 0 ? kRatioUnity : ratio;
    const uint64_t want = div_round_products(lng.exp, kRatioUnity, 1, r, 1);
    uint64_t exps[3];
    uint32_t afes[3];
    if (want < in.min_exp) {
        // The shortest exposure, and the gain that keeps the product.
        const uint64_t g = in.min_exp == 0 ? lng.afe_gain : div_round_products(lng.exp, lng.afe_gain, kRatioUnity, r, in.min_exp);
        ae_vhdr_get_afe_gain_v6_s(sat32(g), &afes[0], &afes[1], &afes[2], in.gains, in.device);
        exps[0] = exps[1] = exps[2] = in.min_exp;
    } else {
        ae_vhdr_get_exposure(want, in.min_exp, in.max_exp, in.unit, in.flk_base, &exps[0], &exps[1], &exps[2]);
        afes[0] = afes[1] = afes[2] = lng.afe_gain;
    }
    uint32_t ratios[3];
    for (int i = 0; i < 3; ++i) ratios[i] = ratio_of(lng, exps[i], afes[i]);
    const int k = pick(ratios, in);
    out->exp = exps[k];
    out->afe_gain = afes[k];
    AE_LOG_IF(kLogHdr, "[dbg_hdr_ev_set_align_gain] exp:%d/%d/%d/%d/%d, afe:%d/%d/%d/%d/%d, ratio:%d/%d, exp_unit:%d\n",
              sat32(lng.exp), sat32(want), sat32(exps[0]), sat32(exps[1]), sat32(exps[2]), lng.afe_gain, out->afe_gain,
              afes[0], afes[1], afes[2], r, ratios[k], sat32(in.unit));
    return ratios[k];
}

uint32_t dbg_hdr_ev_set_align_shutter(const ae_hdr_align_exp_v6_s& lng_in, ae_hdr_align_exp_v6_s* out, uint32_t ratio,
                                      const ae_hdr_align_in_v6_s& in) {
    const uint32_t r = ratio == 0 ? kRatioUnity : ratio;
    ae_hdr_align_exp_v6_s lng = lng_in;
    if (in.max_exp != 0 && in.max_exp < lng.exp) {
        // The long exposure first comes down to the limit, its gain keeping the product.
        uint64_t o = 0, u = 0, d = 0;
        ae_vhdr_get_exposure(in.max_exp, in.min_exp, in.max_exp, in.unit, 0, &o, &u, &d);
        const uint64_t e = o <= in.max_exp ? o : d;
        const uint64_t g = e == 0 ? lng.afe_gain : div_round_products(lng.exp, lng.afe_gain, 1, e, 1);
        lng.exp = e;
        lng.afe_gain = sat32(g);
        AE_LOG_IF(kLogHdr, "[dbg_hdr_ev_set_align_shutter] old_exp:%d, old_afe:%d, gain:%d\n", sat32(lng_in.exp),
                  lng_in.afe_gain, lng.afe_gain);
    }
    const uint32_t min_gain = in.device ? in.device->min_gain : 0;
    const uint64_t want = div_round(uint64_t{lng.afe_gain} * kRatioUnity, r);
    uint64_t exps[3] = {lng.exp, lng.exp, lng.exp};
    uint32_t afes[3];
    if (want < min_gain) {
        const uint64_t e = div_round_products(lng.exp, lng.afe_gain, kRatioUnity, r, min_gain);
        ae_vhdr_get_exposure(e, in.min_exp, in.max_exp, in.unit, in.flk_base, &exps[0], &exps[1], &exps[2]);
        for (int i = 0; i < 3; ++i) {
            // The gain that keeps the product at the aligned exposure, re-split in the table.
            const uint64_t g = exps[i] == 0 ? min_gain : div_round_products(lng.exp, lng.afe_gain, kRatioUnity, r, exps[i]);
            uint32_t o = 0, u = 0, d = 0;
            ae_vhdr_get_afe_gain_v6_s(sat32(g), &o, &u, &d, in.gains, in.device);
            afes[i] = o;
        }
    } else {
        ae_vhdr_get_afe_gain_v6_s(sat32(want), &afes[0], &afes[1], &afes[2], in.gains, in.device);
    }
    uint32_t ratios[3];
    for (int i = 0; i < 3; ++i) ratios[i] = ratio_of(lng_in, exps[i], afes[i]);
    const int k = pick(ratios, in);
    out->exp = exps[k];
    out->afe_gain = afes[k];
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_ev_set_align_shutter] exp_o/i/r/u/d:%d/%d/%d/%d/%d, afe_o/i/r/u/d:%d/%d/%d/%d/%d, "
              "ratio_n/o:%d/%d, min_gain:%d\n",
              sat32(lng.exp), sat32(lng_in.exp), sat32(exps[0]), sat32(exps[1]), sat32(exps[2]), lng.afe_gain,
              lng_in.afe_gain, afes[0], afes[1], afes[2], ratios[k], r, min_gain);
    return ratios[k];
}

uint32_t dbg_hdr_ev_set_align_v6_s(const ae_hdr_align_exp_v6_s& lng, ae_hdr_align_exp_v6_s* out, uint32_t ratio,
                                   const ae_hdr_align_in_v6_s& in) {
    const uint32_t r = ratio > kAlignRatioMax ? kAlignRatioMax : ratio;
    if (r > kRatioUnity || lng.exp < in.min_exp) {
        return in.method == 1 ? dbg_hdr_ev_set_align_gain(lng, out, r, in) : dbg_hdr_ev_set_align_shutter(lng, out, r, in);
    }
    *out = lng;
    return kRatioUnity;
}
