// Manual white balance: in the manual modes the preference white balance turns the frame's
// neutral and reference lights, or the mode's default gain, into the target gain; the light-area
// request maps a colour temperature to a point, a gain and a search area.
#include <cstring>

#include "assists/pwb/pwb.h"
#include "base/awb_result.h"
#include "base/awb_slot.h"
#include "core/awb_core_services.h"
#include "core/awb_platform_types.h"
#include "tuning/awb_tuning_view.h"

namespace {

// The manual modes with a preset gain of awb_pwb_Param.
constexpr int32_t kFirstPresetMode = 2;
constexpr int32_t kLastPresetMode = 9;
// The gain for this mode is not a preset from the tuning: mwb_target takes temperature_gain, which
// mwb_get_light_area computes.
constexpr int32_t kTemperatureMode = 10;
// The knot gains of awb_calibrate_Param that belong to the five colour-temperature knots (the
// fourth knot gain, CWF, is not one).
constexpr int32_t kKnotGains[5] = {0, 1, 2, 4, 5};
// Serves both as the sixth knot and as the upper limit of a requested temperature, so a clamped
// request cannot lie beyond the last knot.
constexpr int32_t kTopKnot = 10000;
constexpr int32_t kLowestTemperature = 2000;

// Takes a 64-bit value so that callers can widen before they add or double; a sum past the 32-bit
// range then ends at the limit instead of overflowing.
int32_t saturate(int64_t v) { return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// Lights 0 and 1 of the estimate, as the preference white balance reads them.
void copy_lights(const awb_light_stat& ls, awb_pwb_ctx* pwb) {
    for (int32_t i = 0; i < AWB_PWB_LIGHTS; ++i) {
        pwb->sum_r[i] = ls.sum_r[i];
        pwb->sum_g[i] = ls.sum_g[i];
        pwb->sum_b[i] = ls.sum_b[i];
        pwb->wpb[i] = ls.wpb[i];
        pwb->pb[i] = ls.pb[i];
    }
}

// Frame input and frame statistic; the state goes 0 -> 2 -> 3.
int32_t mwb_frame_input(awb_core_data* core, const awb_input_t* in) {
    awb_core_state& cs = core->sub.core;
    awb_pwb_ctx& pwb = core->sub.pwb;
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    // Without a statistic the frame stops here, as the automatic input step does.
    const int32_t input = set_awb_input(core, in);
    if (input != 0) return input;
    // mwb_target copies the lights again once the light summary has run, and that later copy is
    // the one in place when the manual gain is computed.
    copy_lights(cs.light, &pwb);
    pwb.reference_index = 1;
    pwb.neutral_index = 0;
    const awb_mwb_View mwb = awb_view_of<awb_mwb_View>(t.mwb);
    pwb.param[0] = mwb.half_x;
    pwb.param[1] = mwb.half_y;
    cs.core_state = AWB_CORE_STEP_FRAME_STAT;
    const awb_pwb_View preset = awb_view_of<awb_pwb_View>(t.pwb);
    for (int32_t i = 0; i < 4; ++i) pwb.reference_area[i] = preset.reference_area[i];
    // The light-value parameters are updated before noise_thr is read from them and before the
    // frame statistic runs.
    awb_update_lv_param(core, core->scene_lv[1]);
    pwb.block_threshold = cs.lv_param.noise_thr;
    const int32_t stat = awb_calc_frame_stat(core);
    if (stat < 0) return stat;
    // Reached only when the statistic did not fail; this state is what makes a later
    // mwb_core_process call run mwb_target.
    cs.core_state = AWB_CORE_STEP_LIGHT;
    return 0;
}

// The lights of the frame, the mode's default gain and the target; 4 when the mode is supported.
int32_t mwb_target(awb_core_data* core) {
    awb_core_state& cs = core->sub.core;
    awb_pwb_ctx& pwb = core->sub.pwb;
    // Order matters here: the block pass and the light summary come first, so that copy_lights
    // hands their results to the preference white balance.
    awb_block_pass(core);
    awb_light_summary(core);
    copy_lights(cs.light, &pwb);
    pwb.mode = cs.input.mode_word;
    int32_t result = AWB_OK;
    // The preset table starts at mode 2, so mode 5 reads preset_gain[3] and mode 9 reads
    // preset_gain[7]. A mode below 2 matches no branch: default_gain keeps its earlier value and
    // the result stays AWB_OK.
    if (pwb.mode >= kFirstPresetMode && pwb.mode <= kLastPresetMode) {
        pwb.default_gain = awb_view_of<awb_pwb_View>(core->sub.tuning.nvram.pwb).preset_gain[pwb.mode - kFirstPresetMode];
    } else if (pwb.mode == kTemperatureMode) {
        pwb.default_gain = pwb.temperature_gain;
        const awb_gain_triple& g = pwb.default_gain;
        core->log(core->log_enable, "[MWB] get_dft_pwb_gain: Rgain = %d, Ggain = %d, Bgain = %d\n", g.r, g.g, g.b);
    } else if (pwb.mode > kTemperatureMode) {
        result = AWB_E_NOT_SUPPORTED;
    }
    // Works on the context alone, so the lights, the mode and the default gain must all be set by
    // now; target_gain is read from the same context just below.
    pwb_manual_gain(&pwb);
    awb_gain_triple raw;
    // The target is stored relative to the raw pregain and the unit gain, hence two divisions in a
    // row, the second working on the result of the first.
    awb_gain_divide(&raw, pwb.target_gain, core->raw_pregain[0]);
    awb_gain_triple target;
    awb_gain_divide(&target, raw, core->unit_gain);
    cs.target.target = target;
    cs.target.target_no_pref = target;
    cs.req_out = cs.req;
    // An unsupported mode still gets a target written above, but the core is not marked done and
    // the caller receives the error.
    if (result == AWB_OK) cs.core_state = AWB_CORE_DONE;
    return result;
}

void log_knot(const awb_core_data* core, const char* format, int32_t index, int32_t knot, awb_xy_point p,
              const awb_gain_triple& g) {
    core->log(core->log_enable, format, index, knot, p.x, p.y, g.r, g.g, g.b);
}

}  // namespace

// Runs one step per call, so a frame needs at least two: the first takes the input and the
// statistic, a later one computes the target. The state is read before the step data is cleared,
// and the choice of step rests on that earlier value. In any other state the call only refreshes
// the log settings, clears the step data and returns AWB_OK.
int32_t mwb_core_process(int32_t sensor, const awb_input_t* in) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr) return AWB_E_NO_CONTEXT;
    awb_pwb_ctx& pwb = core->sub.pwb;
    pwb.log_id = core->log_enable;
    pwb.log = core->log;
    const int32_t state = core->sub.core.core_state;
    awb_core_clear_step_data(core, state);
    if (state == AWB_CORE_STEP_INPUT) return mwb_frame_input(core, in);
    if (state == AWB_CORE_STEP_LIGHT) return mwb_target(core);
    return AWB_OK;
}

// Interpolates between colour-temperature knots in the xy plane, then derives the gain and the
// search area from the resulting point. The results go into the caller's context, while the core
// data is only read; mwb_target sees temperature_gain only if that context is the core's own.
int32_t mwb_get_light_area(int32_t sensor, awb_pwb_ctx* pwb, int32_t cct) {
    const awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || pwb == nullptr) return AWB_E_NO_CONTEXT;
    const awb_nvram_layout& t = core->sub.tuning.nvram;
    pwb->log = core->log;
    const awb_cct_View scale = awb_view_of<awb_cct_View>(t.cct);
    const awb_calibrate_View calibrate = awb_view_of<awb_calibrate_View>(t.calibrate);
    // Knots and gains are paired by position through kKnotGains, so knot 3 takes calibration gain
    // 4, skipping the fourth.
    for (int32_t i = 0; i < 5; ++i) {
        pwb->knot[i] = scale.kelvin[i];
        pwb->knot_gain[i] = calibrate.knot_gain[kKnotGains[i]];
    }
    pwb->knot[5] = kTopKnot;
    // The top knot's gain continues the line through the last two.
    const awb_gain_triple& g3 = pwb->knot_gain[3];
    const awb_gain_triple& g4 = pwb->knot_gain[4];
    // The step between the last two gains is repeated once, whatever the temperature distance: red
    // gains of 600 and 700 give 800. Doubling in 64 bits keeps the intermediate value from
    // overflowing.
    pwb->knot_gain[5] = {saturate(2 * static_cast<int64_t>(g4.r) - g3.r), saturate(2 * static_cast<int64_t>(g4.g) - g3.g),
                         saturate(2 * static_cast<int64_t>(g4.b) - g3.b)};

    const int32_t temperature = awb_clamp(cct, kLowestTemperature, kTopKnot);
    // Finds the first knot above the temperature, which relies on the tuning listing the knots in
    // ascending order. With knots 2300, 2850, 4100, 5100 and 6500, a request of 4500 gives segment
    // 3, so lo is 2 and hi is 3. Values from 6500 up to 9999 stay at 5 and use knots 4 and 5.
    int32_t segment = 5;
    for (int32_t i = 0; i < 5; ++i) {
        if (temperature < pwb->knot[i]) {
            segment = i;
            break;
        }
    }
    if (segment == 5 && temperature >= kTopKnot) segment = 6;
    // At either end both indices meet: segment 0 gives 0 and 0, segment 6 gives 5 and 5. The clamp
    // keeps lo from becoming -1 below the first knot.
    const int32_t lo = awb_clamp(segment - 1, 0, 5);
    const int32_t hi = segment < 5 ? segment : 5;

    const int32_t rot_a = core->stat.conf.rotation[0];
    const int32_t rot_b = core->stat.conf.rotation[1];
    awb_xy_point at[2];
    const int32_t index[2] = {lo, hi};
    // The end points are converted to xy first because the interpolation runs there and not on the
    // gains. The same two rotation values must be used for the way back, or the gain would not
    // match the point.
    for (int32_t k = 0; k < 2; ++k) {
        const awb_gain_triple& g = pwb->knot_gain[index[k]];
        awb_gain_to_xy(&at[k].x, &at[k].y, g.r, g.g, g.b, rot_a, rot_b);
    }
    awb_pair xy;
    awb_interp_pair_clamped(&xy, temperature, pwb->knot[lo], pwb->knot[hi], {at[0].x, at[0].y}, {at[1].x, at[1].y});
    const awb_xy_point point = {xy.v0, xy.v1};
    awb_xy_to_gain(point, &pwb->temperature_gain, rot_a, rot_b);
    log_knot(core, "[MWB] Color Temp L CCT[%d] = %d  XrYr %d %d  Gain %4d %4d %4d\n", lo, pwb->knot[lo], at[0],
             pwb->knot_gain[lo]);
    log_knot(core, "[MWB] Color Temp H CCT[%d] = %d  XrYr %d %d  Gain %4d %4d %4d\n", hi, pwb->knot[hi], at[1],
             pwb->knot_gain[hi]);
    const awb_gain_triple& tg = pwb->temperature_gain;
    core->log(core->log_enable, "[MWB] Color Temp Cur temp = %d  XrYr %d %d  Gain %4d %4d %4d\n", temperature, point.x,
              point.y, tg.r, tg.g, tg.b);

    const awb_mwb_View mwb = awb_view_of<awb_mwb_View>(t.mwb);
    const int32_t half_x = mwb.half_x;
    const int32_t half_y = mwb.half_y;
    int32_t ref[4];
    const awb_pwb_View preset = awb_view_of<awb_pwb_View>(t.pwb);
    for (int32_t i = 0; i < 4; ++i) ref[i] = preset.reference_area[i];
    int32_t* area = pwb->manual_area;
    // The upper edge is stored before the lower one, whereas the reference area holds its lower
    // bound first. With x 100, half size 50 and bounds -400 to 120, the edges become 120 and 50. A
    // point well outside the reference area gets both edges on the same bound, leaving no width.
    area[0] = awb_clamp(saturate(static_cast<int64_t>(point.x) + half_x), ref[0], ref[1]);
    area[1] = awb_clamp(saturate(static_cast<int64_t>(point.x) - half_x), ref[0], ref[1]);
    area[2] = awb_clamp(saturate(static_cast<int64_t>(point.y) + half_y), ref[2], ref[3]);
    area[3] = awb_clamp(saturate(static_cast<int64_t>(point.y) - half_y), ref[2], ref[3]);
    core->log(core->log_enable, "[MWB] Xr Yr      %d  %d \n", point.x, point.y);
    core->log(core->log_enable, "[MWB] Ref Area   %4d %4d %4d %4d\n", ref[0], ref[1], ref[2], ref[3]);
    core->log(core->log_enable, "[MWB] MWB Area   %4d %4d %4d %4d\n", area[0], area[1], area[2], area[3]);

    // This is the clamped temperature, not the requested one: a request of 1500 is kept as 2000.
    // The half sizes below are likewise the tuning values, not the extent left after the area was
    // clipped.
    pwb->temperature = temperature;
    pwb->temperature_xy = point;
    pwb->half_size[0] = half_x;
    pwb->half_size[1] = half_y;
    return AWB_OK;
}
