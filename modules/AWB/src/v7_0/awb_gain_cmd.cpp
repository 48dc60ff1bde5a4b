// Gains the host asks the v7 core for between frames: the flash result gain, the colour
// temperature of a gain and the gain of a colour temperature, a gain moved between post-gain
// stages, the customer gain, the default setting and the host's smoothing speed.
#include <cstring>

#include "v7_0/awb_gain_query.h"
#include "v7_0/awb_main.h"
#include "tuning/awb_tuning_view.h"

namespace {

// Answers the host's gain requests outside the frame path, working on Q9 triples where 512 is 1.0.
// Records cross the untyped host buffers by memcpy, so no alignment is assumed. The commands meet
// through the core: the flash command keeps its inputs and result in core->flash, the speed
// command sets fields of core->main, and the conversions read tuning views and post gains that
// must already be loaded. cal_awb_info goes from gain to xy to colour temperature and then from y
// to two confidences, while do_info_convert runs the other way, from a requested value through xy
// to a gain.
constexpr int32_t kFlashWbAlgVer = 7521001;
constexpr int32_t kFlashStateDone = 201;
constexpr int32_t kFlashPrefEntries = 19;  // scene LV 0, 10, ..., 180
constexpr int32_t kFlashPrefStep = 10;

constexpr uint32_t kOptionBypassCustGain = 8;  // debug option bit 3
constexpr int32_t kCaptureMode = 3;

constexpr int32_t kSpeedMax = 100;
// Bytes that get_default_setting clears without being told a size, so the host's buffer must hold
// at least this many.
constexpr int32_t kDefaultSettingSize = 184;

// Pins a 64-bit result to the int32 range instead of letting the narrowing wrap: 3000000000
// becomes 2147483647.
int32_t saturate(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

awb_gain_triple from_host(const awb_gain_t& g) { return {g.r, g.g, g.b}; }
awb_gain_t to_host(awb_gain_triple g) { return {g.r, g.g, g.b}; }

}  // namespace

// Scales the pure flash gain by a preference gain interpolated over scene brightness, then mixes
// it with the preview flash gain by weight. The inputs, the preference and the result stay in
// core->flash.
int32_t fwb_cal_result_gain(awb_core_data* core, const void* in, void* out) {
    awb_fwb_cal_t cal;
    std::memcpy(&cal, in, sizeof(cal));
    awb_flash_record& flash = core->flash;
    flash.state = kFlashStateDone;
    flash.version = kFlashWbAlgVer;

    // A weight outside 0..100 would give the other gain a negative share.
    const int32_t weight = awb_clamp(cal.pure_flash_weight, 0, 100);
    const awb_gain_triple preview = from_host(cal.preview_flash_gain);
    const awb_gain_triple pure = from_host(cal.pure_flash_gain);
    flash.weight = weight;
    flash.preview = preview;
    flash.pure = pure;
    // Logs the weight as the host sent it; flash.weight holds the clamped one, so the two can
    // differ.
    core->log(core->log_enable, "p_cal_data->pure_flash_weight= %d\n", cal.pure_flash_weight);
    core->log(core->log_enable, "pureFlash Rgain=%d, Ggain=%d, Bgain=%d\n", pure.r, pure.g, pure.b);
    core->log(core->log_enable, "preview flash Rgain=%d, Ggain=%d, Bgain=%d\n", preview.r, preview.g, preview.b);

    const int32_t lv = core->scene_lv[0];
    int32_t i0 = 0;
    int32_t i1 = 0;
    // The last index, 18, is passed rather than the entry count, as i0 and i1 index cal.preference
    // directly. Multiplied by the step they become the LVs of the two entries: index 3 stands for
    // LV 30.
    awb_get_interp_index(lv, &i0, &i1, kFlashPrefEntries - 1, kFlashPrefStep);
    awb_gain_triple pref;
    awb_interp_gain_clamped(&pref, lv, i0 * kFlashPrefStep, i1 * kFlashPrefStep, from_host(cal.preference[i0]),
                            from_host(cal.preference[i1]));

    // Products and the weighted sum in 64 bits: the host's gains are not bounded.
    auto with_pref = [](int32_t p, int32_t q) { return saturate(static_cast<int64_t>(p) * q / 512); };
    // Dividing by 512 keeps the product in Q9: a pure gain of 1024 with a preference of 256 gives
    // 512.
    const awb_gain_triple q = {with_pref(pure.r, pref.r), with_pref(pure.g, pref.g), with_pref(pure.b, pref.b)};
    // Weight is the percentage of the pure flash gain: at 30, a preview of 1000 and a preferred
    // pure gain of 2000 give (70 * 1000 + 30 * 2000) / 100 = 1300.
    auto blend = [weight](int32_t pv, int32_t pf) {
        return saturate((static_cast<int64_t>(100 - weight) * pv + static_cast<int64_t>(weight) * pf) / 100);
    };
    const awb_gain_triple result = {blend(preview.r, q.r), blend(preview.g, q.g), blend(preview.b, q.b)};
    const awb_gain_t host = to_host(result);
    std::memcpy(out, &host, sizeof(host));
    flash.preference = pref;
    flash.result = result;
    core->log(core->log_enable, "flash preference Rgain=%d, Ggain=%d, Bgain=%d\n", pref.r, pref.g, pref.b);
    core->log(core->log_enable, "[%s] pure awb gain after apply preference gain =%d, Ggain=%d, Bgain=%d\n",
              "fwb_cal_result_gain", q.r, q.g, q.b);
    core->log(core->log_enable, "[%s] flash result gain =%d, Ggain=%d, Bgain=%d\n", "fwb_cal_result_gain", result.r,
              result.g, result.b);
    return AWB_OK;
}

// Rescales record.in by the ratio of the first post gain to the one serving the given module, and
// writes record.out back to the same buffer the record was read from. When that is the output
// buffer, the host must have filled in the record there beforehand.
int32_t inv_comp_gain(awb_core_data* core, void* in, uint32_t in_size, void* out) {
    // The record is written where it lies: in the input when the host gave it whole there, else
    // in the output, which the switch has checked.
    void* at = in != nullptr && in_size >= sizeof(awb_inv_comp_gain_t) ? in : out;
    awb_inv_comp_gain_t record;
    std::memcpy(&record, at, sizeof(record));
    // Masks are 16 bits wide: a bit outside them names no module behind a post gain.
    const uint32_t bit = record.module_bit >= 0 && record.module_bit < 16 ? 1u << record.module_bit : 0;
    const awb_gain_triple& first = core->post_gain[0];
    const awb_gain_triple* stage = nullptr;
    // Mask 1 is tested first, so a module set in both masks takes post gain 1.
    if ((core->post_gain_mask[1] & bit) != 0) {
        stage = &core->post_gain[1];
    } else if ((core->post_gain_mask[2] & bit) != 0) {
        stage = &core->post_gain[2];
    }
    if (stage != nullptr) {
        record.out = {awb_mul_div(record.in.r, first.r, stage->r), awb_mul_div(record.in.g, first.g, stage->g),
                      awb_mul_div(record.in.b, first.b, stage->b)};
    } else {
        record.out = record.in;
    }
    std::memcpy(at, &record, sizeof(record));
    return AWB_OK;
}

// Chooses the destination by frame: capture first, then strobe preview, then plain preview. The
// two early exits return AWB_OK with the output record untouched.
int32_t update_cust_gain(awb_core_data* core, const void* in, awb_output_t* out) {
    const int32_t sensor = core->log_sensor;
    if ((core->main.option & kOptionBypassCustGain) != 0) {
        core->log(core->log_enable, "[%d][Cust AWB Gain] Bypass AWB Cust Gain\n", sensor);
        return AWB_OK;
    }
    if (core->awb_mode != 1) {
        core->log(core->log_enable, "[%d][Cust AWB Gain] Cust only support Auto AWB\n", sensor);
        return AWB_OK;
    }
    awb_gain_t host;
    std::memcpy(&host, in, sizeof(host));
    const awb_gain_triple g = from_host(host);
    // A capture frame receives only the gain itself; no raw pregain is derived for it, and the
    // strobe flag is not looked at.
    if (core->main.frame_mode == kCaptureMode) {
        out->cp_awb_gain = host;
        core->log(core->log_enable, "[%d][Cust CAP AWB Gain] LV = %d, Rgain = %d, Ggain = %d, Bgain = %d\n", sensor,
                  core->cust_lv[1], g.r, g.g, g.b);
        return AWB_OK;
    }
    awb_gain_triple raw;
    // Takes the first post gain back out and limits the rest to the chip's maximum. Only this raw
    // copy is limited; the host's own gain is stored below as given.
    awb_gain_divide(&raw, g, core->post_gain[0]);
    awb_clamp_to_range(&raw, awb_chip_norm_of(core->sub.tuning.nvram.chip).max);
    if (core->main.strobe == 1) {
        out->pv_strobe_awb_gain = host;
        out->pv_strobe_raw_pregain2 = to_host(raw);
        core->log(core->log_enable, "[%d][Cust PV STB AWB Gain] LV = %d, Rgain = %d, Ggain = %d, Bgain = %d\n",
                  sensor, core->cust_lv[0], g.r, g.g, g.b);
    } else {
        out->pv_awb_gain = host;
        out->pv_raw_pregain2 = to_host(raw);
        core->log(core->log_enable, "[%d][Cust PV AWB Gain] LV = %d, Rgain = %d, Ggain = %d, Bgain = %d\n", sensor,
                  core->cust_lv[0], g.r, g.g, g.b);
    }
    return AWB_OK;
}

// Stores the clamped speed even when the override is off, so host_speed counts only together with
// host_speed_override.
int32_t set_speed_ctrl_info(awb_core_data* core, const void* in, uint32_t) {
    awb_speed_ctrl_t request;
    std::memcpy(&request, in, sizeof(request));
    awb_main_state& m = core->main;
    const int32_t speed = awb_clamp(request.speed, 0, kSpeedMax);
    const int32_t face_word = awb_view_of<awb_facecmn_View>(core->sub.tuning.facecmn).speed_word;
    m.host_speed_override = request.enable != 0 ? 1 : 0;
    m.host_speed = speed;
    // Without the override the face speed falls back to the low byte of the tuning word: 0x0132
    // gives 0x32, or 50. The log prints the whole word.
    m.face_speed = m.host_speed_override != 0 ? speed : (face_word & 0xFF);
    core->log(core->log_enable, "[%s] speed_ctrl %d, mgr speed %d(nvram %d), face speed %d(nvram %d)\n",
              "set_speed_ctrl_info", m.host_speed_override, m.host_speed,
              awb_view_of<awb_convergency_View>(core->sub.tuning.nvram.convergency).speed, m.face_speed, face_word);
    return AWB_OK;
}

int32_t get_default_setting(awb_core_data* core, void* out) {
    // Leading six words of the record, laid out in the order the host reads them; reordering the
    // fields changes the output.
    struct Head {
        awb_gain_triple temporal_gain;
        int32_t cct;
        int32_t zero;
        int32_t hundred;
    } head = {awb_view_of<awb_spatgain_View>(core->sub.tuning.nvram.spatgain).ref_gain[2], core->cct[3], 0, 100};
    // The rest of the record is zero, to its last byte.
    std::memset(out, 0, kDefaultSettingSize);
    std::memcpy(out, &head, sizeof(head));
    return AWB_OK;
}

// Fills xy as well as returning the temperature, since cal_awb_info needs y for its next step. The
// rotation comes from the statistics configuration here, not from the calibration view that
// do_info_convert uses.
int32_t cal_awb_info_cct(awb_core_data* core, awb_gain_triple gain, awb_xy_point* xy) {
    const awb_cct_View cct = awb_view_of<awb_cct_View>(core->sub.tuning.nvram.cct);
    awb_gain_to_xy(&xy->x, &xy->y, gain.r, gain.g, gain.b, core->stat.conf.rotation[0], core->stat.conf.rotation[1]);
    return awb_cct_from_x(xy->x, cct.kelvin, cct.knot_x).cct;
}

// Turns y into two scores from -100 to 100, each crossing 0 at the midpoint of its band. Bounds
// are taken relative to cal_y, so y must be in that same relative frame.
void cal_awb_info_prob(const awb_core_data* core, int32_t y, int32_t* p1, int32_t* p2) {
    const awb_calibrate_View cal = awb_view_of<awb_calibrate_View>(core->sub.tuning.nvram.calibrate);
    // Tuning words are outside input: their differences are taken in 64 bits and saturated.
    auto diff = [](int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) - b); };
    const int32_t d1 = diff(cal.bound_word_7, cal.cal_y);
    const int32_t d2 = diff(cal.bound_word_9, cal.cal_y);
    // With d1 = 100 and d2 = -40 the midpoint is 61 / 2 = 30, so y = 65 lies halfway up to d1 and
    // scores 50, while y = -40 scores -100.
    const int32_t m1 = saturate((static_cast<int64_t>(d1) + d2 + 1) / 2);
    *p1 = y >= m1 ? awb_interp_clamped(y, m1, d1, 0, 100) : awb_interp_clamped(y, d2, m1, -100, 0);
    // The second band runs from d3, scoring -100, up to 0, which is cal_y itself and scores 100.
    const int32_t d3 = diff(cal.bound_word_15, cal.cal_y);
    const int32_t m2 = saturate((static_cast<int64_t>(d3) + 1) / 2);
    *p2 = y >= m2 ? awb_interp_clamped(y, m2, 0, 0, 100) : awb_interp_clamped(y, d3, m2, -100, 0);
}

int32_t cal_awb_info(awb_core_data* core, const void* in, void* out) {
    awb_gain_t host;
    std::memcpy(&host, in, sizeof(host));
    awb_xy_point xy = {};
    const int32_t cct = cal_awb_info_cct(core, from_host(host), &xy);
    int32_t p1 = 0;
    int32_t p2 = 0;
    // Must follow the temperature step, which is what fills xy.y.
    cal_awb_info_prob(core, xy.y, &p1, &p2);
    // Only these fields of the host's record are written.
    auto* info = static_cast<uint8_t*>(out);
    auto put = [info](size_t offset, const void* value, size_t size) { std::memcpy(info + offset, value, size); };
    // No separate stages are computed here, so the four gain fields all receive the host's gain
    // unchanged.
    put(offsetof(awb_info_t, raw_pregain2), &host, sizeof(host));
    put(offsetof(awb_info_t, awb_gain), &host, sizeof(host));
    put(offsetof(awb_info_t, full_wb_gain), &host, sizeof(host));
    put(offsetof(awb_info_t, second_gain), &host, sizeof(host));
    put(offsetof(awb_info_t, cct), &cct, sizeof(cct));
    put(offsetof(awb_info_t, f_index), &p1, sizeof(p1));
    put(offsetof(awb_info_t, df_index), &p2, sizeof(p2));
    return AWB_OK;
}

// Checks the output size for an exact match before reading the request. A request type other than
// 0 returns AWB_OK and leaves the output as it was.
int32_t do_info_convert(awb_core_data* core, const void* in, void* out, uint32_t out_size) {
    if (out == nullptr || out_size != sizeof(awb_gain_t)) return AWB_E_BAD_ARGUMENT;
    awb_info_convert_t request;
    std::memcpy(&request, in, sizeof(request));
    if (request.type != 0) return AWB_OK;
    const awb_calibrate_View cal = awb_view_of<awb_calibrate_View>(core->sub.tuning.nvram.calibrate);
    const awb_cct_View cct = awb_view_of<awb_cct_View>(core->sub.tuning.nvram.cct);
    // The light knots' gains but the CWF one.
    const awb_gain_triple gains[5] = {cal.knot_gain[0], cal.knot_gain[1], cal.knot_gain[2], cal.knot_gain[4],
                                      cal.knot_gain[5]};
    awb_xy_point xy = {};
    awb_info_convert(request.value, &xy, gains, cct.kelvin, cal.rotation[0], cal.rotation[1]);
    awb_gain_triple gain;
    // Uses the same rotation pair as the conversion above; a different pair would not undo the
    // rotation and would shift the gain.
    awb_xy_to_gain(xy, &gain, cal.rotation[0], cal.rotation[1]);
    const awb_gain_t host = to_host(gain);
    std::memcpy(out, &host, sizeof(host));
    return AWB_OK;
}
