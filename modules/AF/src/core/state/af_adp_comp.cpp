// Lens-timing compensation of the contrast search's samples.
#include "af_adp_comp.h"
#include "af_device.h"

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

}  // namespace

int32_t AdpComp_InputCheck(const af_Device& dev, const af_AdpTiming& t, af_AdpSpans* spans) {
    // 64-bit throughout: pixel_in_line x 1e9 and the timestamps overflow 32 bits.
    const int64_t line_ns = t.pixel_clk == 0 ? 0 : static_cast<int64_t>(t.pixel_in_line) * 1000000000LL / t.pixel_clk;
    const int64_t bottom_off = line_ns * (static_cast<int64_t>(t.win_y) + t.win_h) / 1000;
    const uint64_t roi_bottom = t.ts_ml_start + static_cast<uint64_t>(bottom_off);
    const int64_t span = line_ns * t.win_h / 1000;
    if (t.pixel_in_line < 1 || t.pixel_clk == 0 || roi_bottom < t.ts_af_done) {
        AF_LOG("[AdpComp]Adaptive input error, dev:%d, BeforeMove:%d, Moving:%d, AfterMove:%d,            "
               "pixel_in_line:%d, u32_pixel_clk:%u, ts_ml_start:%lu, TS_AFROIBottom:%lu\n",
               dev.id, spans->before, spans->moving, spans->after, t.pixel_in_line, t.pixel_clk,
               static_cast<unsigned long>(t.ts_ml_start), static_cast<unsigned long>(roi_bottom));
        *spans = af_AdpSpans{};
        log_code(1);
        return 3;
    }
    const int64_t h = span + t.exposure_offset;
    if (t.lens_held) {
        *spans = {0, af_SatI32(span), af_SatI32(h)};
        AF_LOG("[AdpComp][Err] Lens still moving after afo done\n");
        return 3;
    }
    const int64_t d = static_cast<int64_t>(roi_bottom - t.ts_af_done);
    const int64_t over = d - t.lens_move_us;
    const int64_t after = over >= 1 ? over : 0;
    const int64_t moving = over >= 1 ? t.lens_move_us : (d > 0 ? d : 0);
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
    // Products of DAC and microseconds: 64-bit.
    const int64_t p = p_sample, c = c_sample, b = s.before, m = s.moving, a = s.after, t = lens_move_us;
    int32_t result = c_sample;
    int32_t rc = 0;
    if (b == 0 && m == 0 && a == 0) {
        AF_LOG("[AdpComp]Adaptive input error, dev:%d, PSample:%d, CSample=%d\n", dev.id, p_sample, c_sample);
        rc = 2;
    } else if ((b == 0 && m == 0) || p == c || lens_held) {
        rc = 0;
    } else if (t < m) {
        AF_LOG("[AdpComp]Lens moving time error1, dev:%d, MIng:%d, cData->m_i4LensMovTime:%d\n", dev.id, s.moving,
               lens_move_us);
        rc = 3;
    } else if (m == t) {
        result = af_SatI32((c * a + p * b + m * ((p + c + 1) >> 1)) / (b + m + a + 1));
    } else if (b > 0 && a > 0) {
        AF_LOG("[AdpComp]Lens moving time error2, dev:%d, Adj_PSample:%d, Eq_Lens_Pos:%d\n", dev.id, p_sample, 0);
        result = 0;
        rc = 4;
    } else if (b > 0) {
        // Where the lens was when the exposure ended.
        const int64_t x = af_Interpolate(s.moving, lens_move_us, 0, c_sample, p_sample);
        result = af_SatI32((p * b + ((m + m * (p + x)) >> 1)) / (b + m + 1));
    } else {
        // Where the lens was when the exposure began.
        const int64_t x = af_Interpolate(s.moving, lens_move_us, 0, p_sample, c_sample);
        result = af_SatI32((c * a + ((m + m * (c + x)) >> 1)) / (a + m + 1));
    }
    log_code(rc);
    *code = rc;
    return result;
}

bool AF_AdpAlarm(int32_t ori_step, int32_t eq_step) {
    return static_cast<int64_t>(ori_step) * ADP_ALARM_RATIO / 100 < eq_step;
}
