// Block levels by vector division, block classes by vector XY points.
//
// Levels: the The quotient of two 32-bit integers in double precision,
// truncated, is the integer quotient: the rounding error of the division is below
// sum / 2^53 / count, less than the 1 / count that separates an inexact quotient from the next
// integer, and an exact quotient is an integer double rounds to itself. So min(trunc(sum /
// count), 4095) in doubles is the reference level; a zero count gives infinity or NaN, which the
// count mask turns into 0.
//
// Classes: the log values of levels 0..4095 lie in 0..2048, so E and F fit 16 bits, and valid
// box tables bound the rotation pair (|a| 4096 + |b| 2048 and |a| 2048 + |b| 4096 at most
// 256 * 8191, so |a| and |b| below 512): a E + b F is one 16-bit multiply-add into 32 bits without wrapping, divided by 256
// toward zero as the scalar rule divides. The table lookups stay one block at a time.
#include "hw_adapt/awb_block_levels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define AWB_LEVELS_SSE2 1
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#define AWB_LEVELS_NEON 1
#endif

namespace {

uint32_t load_u32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

uint32_t load_u16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

#if defined(AWB_LEVELS_SSE2)

constexpr double kMaxLevel = 4095.0;

// Two unsigned 32-bit lanes (0 and 1 of v, biased by -2^31) as doubles.
inline __m128d unsigned_pd(__m128i biased) {
    return _mm_add_pd(_mm_cvtepi32_pd(biased), _mm_set1_pd(2147483648.0));
}

// Four levels from four sums and four counts.
inline __m128i levels4(__m128i sum, __m128i count) {
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128d limit = _mm_set1_pd(kMaxLevel);
    const __m128i s = _mm_xor_si128(sum, bias);
    const __m128i c = _mm_xor_si128(count, bias);
    const __m128d q0 = _mm_div_pd(unsigned_pd(s), unsigned_pd(c));
    const __m128d q1 = _mm_div_pd(unsigned_pd(_mm_shuffle_epi32(s, 0xEE)), unsigned_pd(_mm_shuffle_epi32(c, 0xEE)));
    // minpd answers its second operand for a NaN (0 / 0): the limit, masked below.
    const __m128i l0 = _mm_cvttpd_epi32(_mm_min_pd(q0, limit));
    const __m128i l1 = _mm_cvttpd_epi32(_mm_min_pd(q1, limit));
    const __m128i levels = _mm_unpacklo_epi64(l0, l1);
    return _mm_andnot_si128(_mm_cmpeq_epi32(count, _mm_setzero_si128()), levels);
}

#elif defined(AWB_LEVELS_NEON)

constexpr double kMaxLevel = 4095.0;

inline uint32x2_t levels2(uint32x2_t sum, uint32x2_t count) {
    const float64x2_t s = vcvtq_f64_u64(vmovl_u32(sum));
    const float64x2_t c = vcvtq_f64_u64(vmovl_u32(count));
    // A zero count gives infinity or NaN: the limit is taken with minnm (a NaN gives the limit)
    // and the lane cleared by the count mask.
    const float64x2_t q = vminnmq_f64(vdivq_f64(s, c), vdupq_n_f64(kMaxLevel));
    const uint32x2_t l = vmovn_u64(vcvtq_u64_f64(q));
    return vbic_u32(l, vceq_u32(count, vdup_n_u32(0)));
}

inline uint32x4_t levels4(uint32x4_t sum, uint32x4_t count) {
    return vcombine_u32(levels2(vget_low_u32(sum), vget_low_u32(count)),
                        levels2(vget_high_u32(sum), vget_high_u32(count)));
}

#endif

constexpr int32_t kClassRun = 64;

// XY table indexes of four blocks from their log values.
#if defined(AWB_LEVELS_SSE2)
inline __m128i toward_zero_256(__m128i v) {
    return _mm_srai_epi32(_mm_add_epi32(v, _mm_and_si128(_mm_srai_epi32(v, 31), _mm_set1_epi32(255))), 8);
}
// Two 16-bit lanes of one 32-bit word: lo in the low half.
inline __m128i pair16(__m128i lo, __m128i hi) {
    return _mm_or_si128(_mm_and_si128(lo, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(hi, 16));
}
#elif defined(AWB_LEVELS_NEON)
inline int32x4_t toward_zero_256(int32x4_t v) {
    return vshrq_n_s32(vaddq_s32(v, vandq_s32(vshrq_n_s32(v, 31), vdupq_n_s32(255))), 8);
}
#endif

// The XY table indexes of n blocks from their log values.
void xy_indexes(const awb_box_axes* axes, const int32_t* lr, const int32_t* lg, const int32_t* lb, int32_t n,
                int32_t* ix, int32_t* iy) {
    const int32_t a = axes->rot[0];
    const int32_t b = axes->rot[1];
    int32_t k = 0;
#if defined(AWB_LEVELS_SSE2)
    const __m128i ab = pair16(_mm_set1_epi32(a), _mm_set1_epi32(b));
    const __m128i a_nb = pair16(_mm_set1_epi32(a), _mm_set1_epi32(-b));
    const __m128i rx = _mm_set1_epi32(axes->reach[0]);
    const __m128i ry = _mm_set1_epi32(axes->reach[1]);
    for (; k + 4 <= n; k += 4) {
        const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lr + k));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lg + k));
        const __m128i bl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lb + k));
        const __m128i e = _mm_sub_epi32(bl, r);
        const __m128i f = _mm_sub_epi32(_mm_add_epi32(r, bl), _mm_add_epi32(g, g));
        const __m128i x = toward_zero_256(_mm_madd_epi16(pair16(e, f), ab));
        const __m128i y = toward_zero_256(_mm_madd_epi16(pair16(f, e), a_nb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(ix + k), _mm_add_epi32(x, rx));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(iy + k), _mm_add_epi32(y, ry));
    }
#elif defined(AWB_LEVELS_NEON)
    const int32x4_t va = vdupq_n_s32(a);
    const int32x4_t vb = vdupq_n_s32(b);
    const int32x4_t rx = vdupq_n_s32(axes->reach[0]);
    const int32x4_t ry = vdupq_n_s32(axes->reach[1]);
    for (; k + 4 <= n; k += 4) {
        const int32x4_t r = vld1q_s32(lr + k);
        const int32x4_t g = vld1q_s32(lg + k);
        const int32x4_t bl = vld1q_s32(lb + k);
        const int32x4_t e = vsubq_s32(bl, r);
        const int32x4_t f = vsubq_s32(vaddq_s32(r, bl), vaddq_s32(g, g));
        const int32x4_t x = toward_zero_256(vmlaq_s32(vmulq_s32(va, e), vb, f));
        const int32x4_t y = toward_zero_256(vmlsq_s32(vmulq_s32(va, f), vb, e));
        vst1q_s32(ix + k, vaddq_s32(x, rx));
        vst1q_s32(iy + k, vaddq_s32(y, ry));
    }
#endif
    for (; k < n; ++k) {
        const int32_t e = lb[k] - lr[k];
        const int32_t f = lr[k] + lb[k] - 2 * lg[k];
        ix[k] = (a * e + b * f) / 256 + axes->reach[0];
        iy[k] = (a * f - b * e) / 256 + axes->reach[1];
    }
}

}  // namespace

void awb_block_classes(const awb_box_axes* axes, const uint32_t* r, const uint32_t* g, const uint32_t* b, int32_t n,
                       uint32_t* cls) {
    const int32_t* log = awb_log_table + AWB_LOG_TABLE_D;
    for (int32_t first = 0; first < n; first += kClassRun) {
        const int32_t m = n - first < kClassRun ? n - first : kClassRun;
        int32_t lr[kClassRun];
        int32_t lg[kClassRun];
        int32_t lb[kClassRun];
        for (int32_t k = 0; k < m; ++k) {
            lr[k] = log[r[first + k]];
            lg[k] = log[g[first + k]];
            lb[k] = log[b[first + k]];
        }
        int32_t ix[kClassRun];
        int32_t iy[kClassRun];
        xy_indexes(axes, lr, lg, lb, m, ix, iy);
        for (int32_t k = 0; k < m; ++k) {
            const uint32_t boxes = static_cast<uint32_t>(axes->mask[0][ix[k]] & axes->mask[1][iy[k]]);
            cls[first + k] = static_cast<uint32_t>(__builtin_ctz(boxes | 0x8000u));
        }
    }
}

void awb_block_levels_scalar(const uint32_t* sum, const uint32_t* count, int32_t n, uint32_t* level) {
    for (int32_t i = 0; i < n; ++i) level[i] = awb_block_level(sum[i], count[i]);
}

void awb_block_levels(const uint32_t* sum, const uint32_t* count, int32_t n, uint32_t* level) {
    int32_t i = 0;
#if defined(AWB_LEVELS_SSE2)
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(count + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(level + i), levels4(s, c));
    }
#elif defined(AWB_LEVELS_NEON)
    for (; i + 4 <= n; i += 4) vst1q_u32(level + i, levels4(vld1q_u32(sum + i), vld1q_u32(count + i)));
#endif
    for (; i < n; ++i) level[i] = awb_block_level(sum[i], count[i]);
}

void awb_block_levels_u16(const uint8_t* sum, const uint8_t* count, int32_t n, uint32_t* level) {
    int32_t i = 0;
#if defined(AWB_LEVELS_SSE2)
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sum + 4 * i));
        const __m128i c16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(count + 2 * i));
        const __m128i c = _mm_unpacklo_epi16(c16, _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(level + i), levels4(s, c));
    }
#elif defined(AWB_LEVELS_NEON)
    for (; i + 4 <= n; i += 4) {
        const uint32x4_t s = vreinterpretq_u32_u8(vld1q_u8(sum + 4 * i));
        const uint32x4_t c = vmovl_u16(vreinterpret_u16_u8(vld1_u8(count + 2 * i)));
        vst1q_u32(level + i, levels4(s, c));
    }
#endif
    for (; i < n; ++i) level[i] = awb_block_level(load_u32(sum + 4 * i), load_u16(count + 2 * i));
}

void awb_block_cells_add(const uint8_t* blocks, int32_t n, awb_cell_sum* cell, int32_t fw, int32_t left,
                         const uint8_t kind[16]) {
#if defined(AWB_LEVELS_SSE2)
    // The block's three channels widened to 32 bits, the info word's lane replaced by the count 1.
    const __m128i channels = _mm_set_epi32(0, -1, -1, -1);
    const __m128i one = _mm_set_epi32(1, 0, 0, 0);
    for (int32_t k = 0; k < n; ++k, blocks += 8) {
        const __m128i v = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(blocks)),
                                             _mm_setzero_si128());
        int32_t* sum = &cell[kind[load_u16(blocks + 6) & 0xFu]].r;
        const __m128i add = _mm_or_si128(_mm_and_si128(v, channels), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sum),
                         _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sum)), add));
        if (--left == 0) {
            cell += AWB_CELL_SUM_KINDS;
            left = fw;
        }
    }
#elif defined(AWB_LEVELS_NEON)
    for (int32_t k = 0; k < n; ++k, blocks += 8) {
        const uint32x4_t v = vsetq_lane_u32(1, vmovl_u16(vreinterpret_u16_u8(vld1_u8(blocks))), 3);
        int32_t* sum = &cell[kind[load_u16(blocks + 6) & 0xFu]].r;
        vst1q_s32(sum, vaddq_s32(vld1q_s32(sum), vreinterpretq_s32_u32(v)));
        if (--left == 0) {
            cell += AWB_CELL_SUM_KINDS;
            left = fw;
        }
    }
#else
    for (int32_t k = 0; k < n; ++k, blocks += 8) {
        awb_cell_sum& sum = cell[kind[load_u16(blocks + 6) & 0xFu]];
        sum.r += static_cast<int32_t>(load_u16(blocks));
        sum.g += static_cast<int32_t>(load_u16(blocks + 2));
        sum.b += static_cast<int32_t>(load_u16(blocks + 4));
        ++sum.n;
        if (--left == 0) {
            cell += AWB_CELL_SUM_KINDS;
            left = fw;
        }
    }
#endif
}

void awb_block_records(const uint32_t* r, const uint32_t* g, const uint32_t* b, const uint32_t* cls,
                       const uint32_t* cover, int32_t shift, int32_t n, uint8_t* out) {
    int32_t k = 0;
#if defined(AWB_LEVELS_SSE2)
    const __m128i count = _mm_cvtsi32_si128(shift);
    const __m128i fifteen = _mm_set1_epi32(15);
    for (; k + 4 <= n; k += 4) {
        // Coverage levels are at most 65,535: the signed compare orders them.
        const __m128i level = _mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + k)), count);
        const __m128i over = _mm_cmpgt_epi32(level, fifteen);
        const __m128i held = _mm_or_si128(_mm_and_si128(over, fifteen), _mm_andnot_si128(over, level));
        const __m128i info =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cls + k)), _mm_slli_epi32(held, 4));
        // Every word fits 16 bits signed: the saturating packs keep them.
        const __m128i rb = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + k)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
        const __m128i gi = _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + k)), info);
        const __m128i rg = _mm_unpacklo_epi16(rb, gi);
        const __m128i bi = _mm_unpackhi_epi16(rb, gi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k), _mm_unpacklo_epi32(rg, bi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * k + 16), _mm_unpackhi_epi32(rg, bi));
    }
#elif defined(AWB_LEVELS_NEON)
    const int32x4_t right = vdupq_n_s32(-shift);
    for (; k + 4 <= n; k += 4) {
        const uint32x4_t level = vminq_u32(vshlq_u32(vld1q_u32(cover + k), right), vdupq_n_u32(15));
        const uint32x4_t info = vorrq_u32(vld1q_u32(cls + k), vshlq_n_u32(level, 4));
        uint16x4x4_t v;
        v.val[0] = vmovn_u32(vld1q_u32(r + k));
        v.val[1] = vmovn_u32(vld1q_u32(g + k));
        v.val[2] = vmovn_u32(vld1q_u32(b + k));
        v.val[3] = vmovn_u32(info);
        vst4_u16(reinterpret_cast<uint16_t*>(out + 8 * k), v);
    }
#endif
    for (; k < n; ++k) {
        const uint32_t level = cover[k] >> shift;
        const uint16_t v[4] = {static_cast<uint16_t>(r[k]), static_cast<uint16_t>(g[k]), static_cast<uint16_t>(b[k]),
                               static_cast<uint16_t>(cls[k] | (level < 15 ? level : 15) << 4)};
        std::memcpy(out + 8 * k, v, sizeof(v));
    }
}
