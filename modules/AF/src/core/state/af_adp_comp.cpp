// Lens-timing compensation of the contrast search's samples.
#include "af_adp_comp.h"
#include "af_device.h"

#include <math.h>

#include "af_log.h"
#include "af_numeric.h"

namespace {

void log_code(int32_t code) {
    static const char* const kLines[5] = {
        "[AdpComp][CAT][AF]adp_error:0\n", "[AdpComp][CAT][AF]adp_error:1\n", "[AdpComp][CAT][AF]adp_error:2\n",
        "[AdpComp][CAT][AF]adp_error:3\n", "[AdpComp][CAT][AF]adp_error:4\n",
    };
    AF_LOG_CAT("%s", kLines[code]);
}

// a x b / 1000 (ns to us); false when the product leaves 64 bits.
bool scaled_us(int64_t a, int64_t b, int64_t* out) {
    int64_t p;
    if (__builtin_mul_overflow(a, b, &p)) return false;
    *out = p / 1000;
    return true;
}

// A timestamp moved by a signed offset; false when it would leave the timestamps' range.
bool add_offset(uint64_t ts, int64_t offset, uint64_t* out) {
    if (offset >= 0) return !__builtin_add_overflow(ts, static_cast<uint64_t>(offset), out);
    const uint64_t back = 0 - static_cast<uint64_t>(offset);
    if (back > ts) return false;
    *out = ts - back;
    return true;
}

// A sum of products of positions and durations, exact in 64 bits. Host words can take it beyond
// (int32 positions times int32 durations, three terms); it is then formed in long double, whose
// quotient is the exact one where its mantissa holds 64 bits, and within a code of it elsewhere.
struct WideSum {
    int64_t exact = 0;
    long double wide_sum = 0;
    bool wide = false;
    void add(int64_t v) {
        wide_sum += static_cast<long double>(v);
        if (!wide && __builtin_add_overflow(exact, v, &exact)) wide = true;
    }
    void add_product(int64_t x, int64_t y) {
        wide_sum += static_cast<long double>(x) * static_cast<long double>(y);
        int64_t prod;
        if (!wide && (__builtin_mul_overflow(x, y, &prod) || __builtin_add_overflow(exact, prod, &exact))) wide = true;
    }
    // Half of another sum, rounded down (the arithmetic shift of the exact sum).
    void add_half(const WideSum& other) {
        wide_sum += floorl(other.wide_sum / 2);
        if (!wide && (other.wide || __builtin_add_overflow(exact, other.exact >> 1, &exact))) wide = true;
    }
    // The sum over a positive divisor, truncated, limited to int32.
    int32_t quotient(int64_t divisor) const {
        if (!wide) return af_SatI32(exact / divisor);
        const long double q = truncl(wide_sum / static_cast<long double>(divisor));
        return q >= INT32_MAX ? INT32_MAX : (q <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(q));
    }
};

}  // namespace

int32_t AdpComp_InputCheck(const af_Device& dev, const af_AdpTiming& t, af_AdpSpans* spans) {
    // 64-bit throughout: pixel_in_line x 1e9 and the timestamps overflow 32 bits.
    const int64_t line_ns = t.pixel_clk == 0 ? 0 : static_cast<int64_t>(t.pixel_in_line) * 1000000000LL / t.pixel_clk;
    // The window's last line and its span, us from the first line's start. A host's line time
    // and window can put them beyond 64 bits, or the last line before the clock's start or
    // beyond its end: no timing to compensate with, an input error like a missing clock.
    int64_t bottom_off = 0, span = 0;
    const bool in_range = scaled_us(line_ns, static_cast<int64_t>(t.win_y) + t.win_h, &bottom_off) &&
                          scaled_us(line_ns, t.win_h, &span);
    uint64_t roi_bottom = 0;
    const bool bottom_ok = in_range && add_offset(t.ts_ml_start, bottom_off, &roi_bottom);
    if (t.pixel_in_line < 1 || t.pixel_clk == 0 || !bottom_ok || roi_bottom < t.ts_af_done) {
        AF_LOG("[AdpComp]Adaptive input error, dev:%d, BeforeMove:%d, Moving:%d, AfterMove:%d,            "
               "pixel_in_line:%d, u32_pixel_clk:%u, ts_ml_start:%lu, TS_AFROIBottom:%lu\n",
               dev.id, spans->before, spans->moving, spans->after, t.pixel_in_line, t.pixel_clk,
               static_cast<unsigned long>(t.ts_ml_start), static_cast<unsigned long>(roi_bottom));
        *spans = af_AdpSpans{};
        log_code(1);
        return 3;
    }
    // span is below 2^63 / 1000 either way, so these sums stay far inside 64 bits.
    const int64_t h = span + t.exposure_offset;
    if (t.lens_held) {
        *spans = {0, af_SatI32(span), af_SatI32(h)};
        AF_LOG("[AdpComp][Err] Lens still moving after afo done\n");
        return 3;
    }
    // The time from the move's end to the window's last line: timestamps far apart give a
    // difference of 2^63 us or more, which only has to exceed every span.
    const uint64_t gap = roi_bottom - t.ts_af_done;
    const int64_t d = gap > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(gap);
    const int64_t over = af_SatAddI64(d, -static_cast<int64_t>(t.lens_move_us));
    const int64_t after = over >= 1 ? over : 0;
    const int64_t moving = over >= 1 ? t.lens_move_us : d;
    if (after < h) {
        const int64_t rest = h - after;
        *spans = {af_SatI32(moving < rest ? rest - moving : 0), af_SatI32(moving < rest ? moving : rest),
                  af_SatI32(after)};
    } else {
        *spans = {0, 0, af_SatI32(h)};
    }
    return 0;
}

int32_t AdpComp(const af_Device& dev, int32_t p_sample, int32_t c_sample, const af_AdpSpans& s, int32_t lens_move_us,
                bool lens_held, int32_t* code) {
    // Products of DAC and microseconds: 64-bit, and beyond it for a host's extreme words.
    const int64_t p = p_sample, c = c_sample, b = s.before, m = s.moving, a = s.after, t = lens_move_us;
    int32_t result = c_sample;
    int32_t rc = 0;
    if (b == 0 && m == 0 && a == 0) {
        AF_LOG("[AdpComp]Adaptive input error, dev:%d, PSample:%d, CSample=%d\n", dev.id, p_sample, c_sample);
        rc = 2;
    } else if ((b == 0 && m == 0) || p == c || lens_held) {
        rc = 0;
    } else if (b < 0 || m < 0 || a < 0) {
        // A negative duration (a negative moving time or exposure offset from the tuning or the
        // host) weighs nothing: it would take the position outside the move, or divide by 0.
        AF_LOG("[AdpComp]Adaptive input error, dev:%d, PSample:%d, CSample=%d\n", dev.id, p_sample, c_sample);
        rc = 2;
    } else if (t < m) {
        AF_LOG("[AdpComp]Lens moving time error1, dev:%d, MIng:%d, cData->m_i4LensMovTime:%d\n", dev.id, s.moving,
               lens_move_us);
        rc = 3;
    } else if (m == t) {
        WideSum sum;
        sum.add_product(c, a);
        sum.add_product(p, b);
        sum.add_product(m, (p + c + 1) >> 1);
        result = sum.quotient(b + m + a + 1);
    } else if (b > 0 && a > 0) {
        AF_LOG("[AdpComp]Lens moving time error2, dev:%d, Adj_PSample:%d, Eq_Lens_Pos:%d\n", dev.id, p_sample, 0);
        result = 0;
        rc = 4;
    } else if (b > 0) {
        // Where the lens was when the exposure ended.
        const int64_t x = af_Interpolate(s.moving, lens_move_us, 0, c_sample, p_sample);
        WideSum half;
        half.add(m);
        half.add_product(m, p + x);
        WideSum sum;
        sum.add_product(p, b);
        sum.add_half(half);
        result = sum.quotient(b + m + 1);
    } else {
        // Where the lens was when the exposure began.
        const int64_t x = af_Interpolate(s.moving, lens_move_us, 0, p_sample, c_sample);
        WideSum half;
        half.add(m);
        half.add_product(m, c + x);
        WideSum sum;
        sum.add_product(c, a);
        sum.add_half(half);
        result = sum.quotient(a + m + 1);
    }
    log_code(rc);
    *code = rc;
    return result;
}

bool AF_AdpAlarm(int32_t ori_step, int32_t eq_step) {
    return static_cast<int64_t>(ori_step) * ADP_ALARM_RATIO / 100 < eq_step;
}
