// The LTC module's set-up: the properties and tuning, the two packed look-up tables and the
// warm-up bookkeeping across camera starts.
#include <string.h>

#include "af_log.h"
#include "af_ltc.h"
#include "af_numeric.h"
#include "af_property.h"
#include "af_slot.h"

namespace {

// Steps widen from 6 s to 266 s, so the early warm-up is sampled most finely. The last entry,
// 1799, is also the last second of a calibration run and must stay a valid sample index.
constexpr int32_t kTimeAxis[kAfLtcPoints] = {0,   6,   12,  19,  27,  36,  46,  57,  69,  83,   99,
                                             117, 137, 159, 184, 212, 243, 278, 317, 360, 409,  463,
                                             524, 592, 669, 755, 851, 958, 1078, 1213, 1364, 1533, 1799};
constexpr int32_t kHistoryStart = 30;
constexpr int32_t kInitDone = 5;
constexpr int32_t kNewPeriodSeconds = 119;
constexpr int32_t kLogTables = 11109;
constexpr int32_t kBits = 18;
constexpr uint32_t kMask = (1u << kBits) - 1u;

// A table: "No data" when its first five words are 0 (the points stay as they were), else logged
// and unpacked into points 1..32.
bool load_table(const af_LTC_Data& d, const uint32_t packed[18], int32_t lut[kAfLtcPoints], const char* fps) {
    bool any = false;
    for (int32_t i = 0; i < 5; ++i) any = any || packed[i] != 0;
    if (!any) {
        AF_LOG("LTClog factors %sfps No data!!!!\n", fps);
        return false;
    }
    for (int32_t i = 0; i < 18; ++i) AF_LOG("LTClog factors %sfps %d %d \n", fps, i, static_cast<int32_t>(packed[i]));
    // The packed words hold points 1..32 only, so point 0 is set here.
    lut[0] = 0;
    LTC_UnpackTable(packed, lut + 1);
    if (d.log_mode == kLogTables) {
        for (int32_t i = 0; i < kAfLtcPoints; ++i) AF_LOG("LTClog %sFpsLUT %d %d\n", fps, d.lut_time[i], lut[i]);
    }
    return true;
}

}  // namespace

void LTC_UnpackTable(const uint32_t packed[18], int32_t values[32]) {
    for (int32_t j = 0; j < 32; ++j) {
        const int32_t bit = kBits * j;
        const int32_t word = bit / 32, shift = bit % 32;
        uint64_t v = packed[word] >> shift;
        // A value can straddle two words: value 1 starts at bit 18, taking 14 bits from word 0 and
        // 4 from word 1. Value 31 starts at bit 14 of word 17 and ends exactly at bit 32, so word
        // 18 is never touched.
        if (shift + kBits > 32) v |= static_cast<uint64_t>(packed[word + 1]) << (32 - shift);
        values[j] = static_cast<int32_t>(v & kMask);
    }
}

void LTC_PackTable(const int32_t values[32], uint32_t packed[18]) {
    // The words are built by OR, so they must start at 0.
    memset(packed, 0, 18 * sizeof(uint32_t));
    for (int32_t j = 0; j < 32; ++j) {
        // Only the low 18 bits are kept: 262144 would pack as 0, so values need to be bounded
        // beforehand. The 64-bit type holds the bits that the shift moves past bit 31, which go
        // into the next word.
        const uint64_t v = static_cast<uint32_t>(values[j]) & kMask;
        const int32_t bit = kBits * j;
        const int32_t word = bit / 32, shift = bit % 32;
        packed[word] |= static_cast<uint32_t>(v << shift);
        if (shift + kBits > 32) packed[word + 1] |= static_cast<uint32_t>(v >> (32 - shift));
    }
}

void LTC_SetMaxDac(af_LTC_Data* data, int32_t max) {
    if (data) data->max_dac = af_LargestDac(max);
}

void LTC_SetDebugHook(af_LTC_Data* data, af_DebugHook hook, uint32_t device) {
    if (!data) return;
    data->debug_hook = hook;
    data->device = device;
}

// Properties are read for data->device, so LTC_SetDebugHook, which stores it, has to come first.
// The warm-up words are not reset here; they belong to LTC_InitCurve and carry over from one
// camera start to the next.
int32_t LTC_Init(af_LTC_Data* data, const af_InitInput* in, const af_temperr_View* temperr) {
    if (!data) return 0;
    data->cur_temp = 0;
    data->enable = 0;
    data->mode = 0;
    data->bias = 0;
    data->tuned_bias = 0;
    for (int32_t& t : data->offset_t_hist) t = kHistoryStart;
    const uint32_t dev = data->device;
    data->cali_time = af_GetProperty(dev, AF_PROP_LTC_CALI_TIME, 0);
    data->log_mode = af_GetProperty(dev, AF_PROP_LTC_LOG, 0);
    data->reset_prop = af_GetProperty(dev, AF_PROP_LTC_RESET, 0);
    data->off_prop = af_GetProperty(dev, AF_PROP_LTC_OFF, 0);
    data->mode_prop = af_GetProperty(dev, AF_PROP_LTC_MODE, 0);
    data->bias_prop = af_GetProperty(dev, AF_PROP_LTC_BIAS, 0);
    data->lens_max = in ? in->lens_max : 0;
    data->lens_min = in ? in->lens_min : 0;
    // An empty or reversed range, including a missing init record, falls back to 0..largest DAC.
    // This precedes LTC_SetParam because lens_max caps the constant offset there.
    if (data->lens_max <= data->lens_min) {
        data->lens_max = af_LargestDac(data->max_dac);
        data->lens_min = 0;
    }
    return LTC_SetParam(data, temperr);
}

// Non-zero properties override the record's mode and bias, and a non-zero off_prop disables the
// compensation. A null record changes nothing and returns 0.
int32_t LTC_SetParam(af_LTC_Data* data, const af_temperr_View* temperr) {
    if (!data || !temperr) return 0;
    af_LTC_Data& d = *data;
    // Bytes 32..103 of the record are not the module's.
    const uint8_t* from = reinterpret_cast<const uint8_t*>(temperr);
    uint8_t* to = reinterpret_cast<uint8_t*>(&d.tuning);
    memcpy(to, from, 32);
    memcpy(to + 104, from + 104, sizeof(af_temperr_View) - 104);
    const af_temperr_View& t = d.tuning;
    d.enable = t.enable != 0 && d.off_prop == 0 ? 1 : 0;
    d.mode = d.mode_prop != 0 ? d.mode_prop : t.mode;
    d.bias = d.bias_prop != 0 ? d.bias_prop : t.bias;
    // Kept from the record even when a property replaces bias: the bias mode blends the two by
    // frame time, giving bias at 33 ms and tuned_bias at 66 ms.
    d.tuned_bias = t.bias;
    // Copied before the enable check, so AFTempCali_Result finds a valid axis even with the
    // compensation off.
    memcpy(d.lut_time, kTimeAxis, sizeof kTimeAxis);
    if (!d.enable) {
        AF_LOG("LTClog OFF ...\n");
        return 0;
    }
    d.max_dac = af_LargestDac(d.max_dac);
    const int64_t g = d.max_dac / 1023 > 1 ? d.max_dac / 1023 : 1;
    int64_t slope = t.slope < 0 ? 0 : (t.slope > g * 300000 ? g * 300000 : t.slope);
    // A slope of zero or below becomes 20000, which is 2 DAC per degree.
    if (slope == 0) slope = 20000;
    d.slope = static_cast<int32_t>(slope);
    d.offset_temp = af_ClampI32(t.offset_temp, 5, 70);
    // A core temperature within 11..39 wins over the tuning; outside that range, as with the
    // zeroed buffer's 0, the tuned value stays.
    if (d.offset_temp_in >= 11 && d.offset_temp_in <= 39) d.offset_temp = d.offset_temp_in;
    d.offset_tuning = t.offset_tuning < 1 ? 1 : t.offset_tuning;
    // The cap follows the floor of 1, so lens_max has the last word.
    if (d.offset_tuning > d.lens_max) d.offset_tuning = d.lens_max;
    AF_LOG("LTClog factors slope in %d set %d \n", t.slope, d.slope);
    AF_LOG("LTClog factors offsetTemp in %d set %d \n", t.offset_temp, d.offset_temp);
    AF_LOG("LTClog factors OffsetTuning in %d set %d \n", t.offset_tuning, d.offset_tuning);
    // Without 30 fps data the 15 fps table is not looked at, and both keep their earlier points.
    if (!load_table(d, t.lut30, d.lut30, "30")) return 1;
    if (!load_table(d, t.lut15, d.lut15, "15")) return 1;
    return 0;
}

// Decides whether a camera start continues the running warm-up or opens a new period: more than
// 119 s since the previous start opens one. It relies on the words left in the buffer by that
// start.
void LTC_InitCurve(af_LTC_Data* data, int64_t seconds) {
    if (!data) return;
    af_LTC_Data& d = *data;
    // No time stamp: the core's fallback time, 0.
    const int32_t t = seconds <= 0 ? 0 : af_SatI32(seconds);
    if (d.init_state != kInitDone || d.reset_prop == 1) {
        d.gap_rest = 0;
        d.warm_start = 1;
        d.gap_acc = 0;
        d.init_state = kInitDone;
        // Puts the previous start far enough back that even time 0 gives dt = 130 and opens a new
        // period.
        d.last_init_time = -130;
        d.start_temp = 28;
        d.last_start_temp = 30;
    }
    const int64_t dt = int64_t{t} - d.last_init_time;
    d.start_time = t;
    int64_t base = t;
    if (dt > kNewPeriodSeconds) {
        d.warm_start = t;
        d.gap_acc = 0;
    } else {
        // Continuing, the elapsed time still counts from the period's first start, so the curve
        // resumes where it was. Starts at 1000 s and 1060 s both give start_time 1000.
        d.start_time = d.warm_start;
        d.start_temp = d.last_start_temp;
        base = d.warm_start;
    }
    // The accumulated time cannot exceed the time since the period began. In that example both
    // sides are 60, so gap_acc is 60 and gap_rest 0.
    const int64_t gap = t - base < d.gap_acc + dt ? t - base : d.gap_acc + dt;
    d.gap_acc = af_SatI32(gap);
    // With 1, AFShowItem_Temperature takes the start temperature after frame 5; with 0, the one
    // restored above stands.
    d.warm_flag = dt > kNewPeriodSeconds ? 1 : 0;
    // At dt = 120 a new period has already begun, and t - (t + 0) gives 0 as well.
    d.gap_rest = dt <= kNewPeriodSeconds + 1 ? af_SatI32(t - (base + gap)) : 0;
    AF_LOG("LTClog %d %d %d %d -", kInitDone, t, 0, 0);
    AF_LOG("%d %d %d %d-", d.gap_acc, d.gap_rest, d.start_time, d.last_init_time);
    AF_LOG("%d %d\n", d.warm_flag, d.start_temp);
    // Updated last, since dt and the log above need the previous start's time.
    d.last_init_time = t;
}

// The LTC module's device slots and texts.
namespace {

const af_SlotTexts kTexts = {
    "[AF_Create][LTC] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][LTC] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_LTC_Data), &kTexts, nullptr, nullptr};
// Shared by the four functions below, which are the only way to it from outside.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_LTC(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_LTC(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_LTC_Data* AF_GetBuf_LTC(uint32_t device) { return static_cast<af_LTC_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_LTC(uint32_t device) { return af_slot_state(g_slots, device); }
