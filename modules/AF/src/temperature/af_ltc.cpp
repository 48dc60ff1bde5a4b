// The LTC module's frame: the start temperature of a warm-up period, the compensation offset by
// mode (a time curve scaled by the lens temperature plus a start-temperature term), and the
// calibration aid that walks the reference temperature toward a target distance.
#include "af_log.h"
#include "af_ltc.h"
#include "af_numeric.h"

namespace {

constexpr int32_t kModeBias = 1;
constexpr int32_t kModeCurve = 2;
constexpr int32_t kLastSecond = 1799;

// One table at x seconds, for the temperature T: the segment's linear value x T, rounded.
int64_t curve_at(const int32_t lut[kAfLtcPoints], const int32_t time[kAfLtcPoints], int32_t i, int64_t x, int64_t temp) {
    const int64_t span = int64_t{time[i + 1]} - time[i];
    if (span <= 0) return 0;
    const int64_t dx = x - time[i];
    // 64 bits: calibrated tables hold 18-bit values over spans of up to 266 s.
    const int64_t v = ((int64_t{lut[i]} * (span - dx) + int64_t{lut[i + 1]} * dx + span / 2) * temp) / span;
    return (v + 5000) / 10000;
}

int64_t compensation(af_LTC_Data& d, const af_LTC_SlotValues& slots) {
    if (slots.tuning[0] > 0) d.offset_temp = slots.tuning[0];
    if (slots.tuning[1] > 0) d.offset_tuning = slots.tuning[1];
    int64_t x = int64_t{d.seconds} - (d.gap_acc / 2 + int64_t{d.start_time});
    x = x < 1 ? 1 : (x > kLastSecond ? kLastSecond : x);
    int32_t i = kAfLtcPoints - 2;
    for (int32_t j = 0; j < kAfLtcPoints; ++j) {
        if (d.lut_time[j] > x) {
            i = j == 0 ? 0 : j - 1;
            break;
        }
    }
    if (i > kAfLtcPoints - 2) i = kAfLtcPoints - 2;
    const int64_t a15 = curve_at(d.lut15, d.lut_time, i, x, d.cur_temp);
    const int64_t a30 = curve_at(d.lut30, d.lut_time, i, x, d.cur_temp);
    const int64_t f = d.frame_len;
    const int64_t time_term = (a15 * (f - 33) + (66 - f) * a30) / 33;
    const int64_t offset = (int64_t{d.start_temp} - d.offset_temp) * d.slope / 10000 + d.offset_tuning + time_term;
    AF_LOG("LTClog %d %d %d", af_SatI32(offset), af_SatI32(time_term), static_cast<int32_t>(x));
    AF_LOG("%d %d\n", d.start_time, d.seconds);
    return offset;
}

// The calibration aid: the distance the requested position focuses at, from the lens
// calibration's two distances, moves the reference temperature one degree toward the target.
void calibration_aid(af_LTC_Data& d, const af_LTC_ShowIn& in) {
    const int32_t target = in.slots.set_dist_info;
    int32_t di = d.tuning.inf_dist_mm, dm = d.tuning.macro_dist_mm;
    if (di <= dm) {
        di = 5000;
        dm = 100;
    }
    const float a = di == 0 ? 0.2f : 1000.0f / static_cast<float>(di);
    const float b = dm == 0 ? 10.0f : 1000.0f / static_cast<float>(dm);
    const float k = a - b;
    const float inf = static_cast<float>(in.inf_pos), mac = static_cast<float>(in.macro_pos);
    float p = static_cast<float>(int64_t{in.focus_pos} - d.temp_error);
    const float p_inf = k < 0 ? mac - (inf - mac) * b / k : 0.0f;
    if (p < p_inf) p = p_inf;
    const float span = inf - mac;
    const float aa = span < 0 ? b + k * (p - mac) / span : 0.0f;
    const float dist = aa > 0 ? 100.0f / aa : 50000.0f;
    // The step is taken before the clamp, in 64 bits: a tuning slot may have set the reference to
    // any positive value, INT32_MAX included.
    int64_t stepped = d.offset_temp;
    if (dist > static_cast<float>(target)) ++stepped;
    if (dist < static_cast<float>(target)) --stepped;
    d.offset_temp = af_ClampI32(af_SatI32(stepped), 5, 70);
    // A negative history index stores at its non-negative remainder, inside the history.
    int32_t at = in.history_index % kAfLtcPoints;
    if (at < 0) at += kAfLtcPoints;
    d.offset_t_hist[at] = d.offset_temp;
    float sum = 0.0f;
    for (int32_t v : d.offset_t_hist) sum += static_cast<float>(v);
    AF_LOG("LensBiasTempCalib TargetDist%dcm,Pos\t%d,\tfDistance\t%3.2f,\tOffsetT_avg =\t%3.2f\n", target,
           af_TruncI32(p), static_cast<double>(dist), static_cast<double>(sum / kAfLtcPoints));
}

}  // namespace

void LTC_GetTempError(const af_LTC_Data* data, int32_t* temp_error, int32_t* enabled) {
    if (temp_error) *temp_error = data ? data->temp_error : 0;
    if (enabled) *enabled = data ? data->enable : 0;
}

void LTC_SetTempError(af_LTC_Data* data, int32_t temp_error) {
    if (data) data->temp_error = temp_error;
}

void LTC_SetFrame(af_LTC_Data* data, int32_t frame_len, int32_t seconds, int32_t useconds) {
    if (!data) return;
    data->frame_len = frame_len;
    data->seconds = seconds;
    data->useconds = useconds;
}

void LTC_SetTemperature(af_LTC_Data* data, int32_t temperature) {
    if (data) data->cur_temp = temperature;
}

void AFShowItem_Temperature(af_LTC_Data* data, const af_LTC_ShowIn* in) {
    if (!data || !in) return;
    af_LTC_Data& d = *data;
    if (d.warm_flag == 1 && in->frame_count > 5) {
        d.warm_flag = 2;
        d.start_temp = d.cur_temp;
        d.last_start_temp = d.cur_temp;
        AF_LOG("LTClog 2 str T %d %d\n", d.start_temp, d.last_start_temp);
    }
    if (in->show_flags & 2) AF_LOG("[AFShowItem][Temperature]%d\n", d.cur_temp);
    if (!d.enable) return;
    const int64_t offset = compensation(d, in->slots);
    const int64_t f = d.frame_len;
    if (d.mode == kModeCurve) {
        d.temp_error = af_SatI32(offset);
    } else if (d.mode == kModeBias && d.bias >= 1 && d.tuned_bias >= 1) {
        d.temp_error = af_SatI32(((f - 33) * d.tuned_bias + (66 - f) * d.bias) / 33);
    }
    if (in->slots.set_dist_info > 0) calibration_aid(d, *in);
}

void LTC_RunFrame(af_LTC_Data* data, const af_LTC_FrameIn* in, af_LTC_FrameOut* out) {
    if (in) {
        LTC_SetFrame(data, in->frame_len, in->seconds, in->useconds);
        LTC_SetTemperature(data, in->temperature);
        AFShowItem_Temperature(data, &in->show);
    }
    if (out) LTC_GetTempError(data, &out->temp_error, &out->enabled);
}

int64_t LTC_GetStartTime(const af_LTC_Data* data) { return data ? data->start_time : 0; }

void LTC_GetCaliSettings(const af_LTC_Data* data, int32_t* duration, int32_t* log_mode) {
    if (duration) *duration = data ? data->cali_time : 0;
    if (log_mode) *log_mode = data ? data->log_mode : 0;
}

void LTC_SetCaliRefPos(af_LTC_Data* data, int32_t pos) {
    if (data) data->cali_ref_pos = pos;
}

int32_t AF_DbgHook_LTC(const af_LTC_Data* data, uint32_t id, uint32_t value, uint32_t flag) {
    if (!data || !data->debug_hook) return 0;
    return data->debug_hook(data->device, id, value, flag);
}
