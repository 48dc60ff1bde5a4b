/*
 * Turns the tuning blocks and the host's sensor set-up into the values the core works with, once
 * something has raised the changed flag. The steps build on each other: the window counts give the
 * PB grid, the D65 gain gives the statistic calibration, and that in turn gives the output gain
 * and the reference points. The sub-modules are handed the grid and their parameters last, when
 * the core's own values are settled. The helpers keep no state; they read and write the core's
 * set-up, common, statistic and tuning records.
 */
#include "v7_0/awb_common_var.h"

#include <cstring>

#include "base/awb_slot.h"
#include "core/awb_core_data.h"
#include "core/awb_core_services.h"
#include "core/awb_submodule_calls.h"
#include "v7_0/awb_tuning.h"

namespace {

// The five reference gain triples of awb_spatgain_Param; the third is the default white point.
constexpr int32_t kSpatGainCount = 5;
// The 17-point weight curve of awb_pbweight_Param (point k at 16 k).
constexpr int32_t kPbWeightCurveLast = 16;
constexpr int32_t kPbWeightCurveStep = 16;
constexpr int32_t kCdetFrames = 30;

// A filter size is kept while it divides the window count; otherwise the grids the statistic
// formats have get their own, and any other grid is filtered by 1.
uint8_t filter_size(uint8_t stored, int32_t windows, const int32_t (&known)[3][2]) {
    // The test for at least 1 comes first, since a stored 0 would be a division by zero. For 120
    // windows a stored 4 is kept, while 7 leaves a remainder and gives way to the table's 5.
    if (stored >= 1 && windows % stored == 0) return stored;
    for (const auto& k : known) {
        if (windows == k[0]) return static_cast<uint8_t>(k[1]);
    }
    return 1;
}

int32_t wrap_mul(int32_t a, int32_t b) {
    // Unsigned multiplication wraps modulo 2^32, where a signed overflow would be undefined: 65536
    // times 65536 gives 0.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

void refresh_sensor_info(awb_core_data* core) {
    awb_common_var& common = core->common;
    const awb_sensor_setup& setup = core->sensor_setup;
    common.mode_word = setup.info[6];
    common.flag_byte = static_cast<uint8_t>(setup.info[0] & 0xFF);
    common.rc_cnv = setup.info[1];
    if (common.rc_cnv > 1) {
        common.rc_cnv = 0;
        core->log(core->log_enable, "[%d][%s] RcCnv assign to %d", core->log_sensor, "awb_refresh_sensor_info", 0);
    }
    common.otp_word = setup.otp[0];
}

void choose_pb_grid(awb_core_data* core) {
    static const int32_t kKnownW[3][2] = {{64, 2}, {120, 5}, {128, 4}};
    static const int32_t kKnownH[3][2] = {{48, 2}, {90, 5}, {96, 4}};
    awb_pb_config& pb = core->sensor_setup.pb;
    const int32_t w = core->stat.conf.win_num[0];
    const int32_t h = core->stat.conf.win_num[1];
    pb.filter_width = filter_size(pb.filter_width, w, kKnownW);
    pb.filter_height = filter_size(pb.filter_height, h, kKnownH);
    // filter_size returns only divisors of the window count, so nothing is cut off: 120 x 90
    // windows with 5 x 5 filters make 24 x 18 PBs.
    pb.pb_width = static_cast<int16_t>(w / pb.filter_width);
    pb.pb_height = static_cast<int16_t>(h / pb.filter_height);
    core->log(core->log_enable, "[%d][%s] StatWin(%d, %d), filterSize(%d, %d), PBNum(%d, %d)\n", core->log_sensor,
              "update_common_var", w, h, pb.filter_width, pb.filter_height, pb.pb_width, pb.pb_height);
    core->common.pb_count = pb.pb_width * pb.pb_height;
    core->stat.win_count = wrap_mul(w, h);
}

void check_cdet(awb_core_data* core) {
    awb_misc_View misc = awb_view_of<awb_misc_View>(core->sub.tuning.misc);
    if (misc.cdet_enable != 1) return;
    int32_t period = misc.cdet_period;
    // Keeps the divisor of the next step between 1 and 30; a tuning value of 0 counts as 1, and a
    // period of 10 gives a step of 3.
    period = period < 1 ? 1 : period > kCdetFrames ? kCdetFrames : period;
    core->common.cdet_period = period;
    core->common.cdet_step = awb_div_round(kCdetFrames, period);
    uint8_t* thr = misc.cdet_threshold;
    if (thr[0] == 0 || thr[1] == 0) {
        misc.cdet_enable = 0;
        core->err_log("[%d][%s] CDet Parameter error, force disable CDet - thr(%d, %d, %d)\n", core->log_sensor,
                      "update_common_var", thr[0], thr[1], thr[2]);
    }
    // With thresholds 20 and 10 the third must lie in 20 to 40, so 50 becomes 40.
    thr[2] = static_cast<uint8_t>(awb_clamp(thr[2], thr[0], thr[0] + 2 * thr[1]));
    // misc is a local view, so the clamp and the forced disable reach the tuning only through this
    // store.
    awb_view_store(&core->sub.tuning.misc, misc);
}

}  // namespace

int32_t update_common_var(int32_t sensor) {
    awb_core_data* core = awb_get_core_data(sensor);
    if (core == nullptr || core->sensor_setup.changed == 0) return 0;
    // Cleared before the work, so a flag raised during the refresh is kept for the next call.
    core->sensor_setup.changed = 0;
    refresh_sensor_info(core);
    calc_raw_pregain(core);

    const awb_nvram_layout& nvram = core->sub.tuning.nvram;
    awb_common_var& common = core->common;
    const awb_calibrate_View calibrate = awb_view_of<awb_calibrate_View>(nvram.calibrate);
    const int32_t a = calibrate.slope_a;
    const int32_t b = calibrate.slope_b;
    const int32_t slope[5] = {a, b, wrap_mul(a, a), wrap_mul(b, b), wrap_mul(a, b)};
    std::memcpy(common.slope, slope, sizeof(slope));

    choose_pb_grid(core);

    const awb_gain_triple d65 = awb_view_of<awb_d65gain_View>(nvram.d65gain).gain;
    core->unit_gain = d65;
    common.stat_cal = d65;
    awb_gain_multiply(&common.output_cal, core->post_gain[0], common.stat_cal);

    const int32_t* rotation = core->stat.conf.rotation;
    const awb_spatgain_View spat = awb_view_of<awb_spatgain_View>(nvram.spatgain);
    for (int32_t i = 0; i < kSpatGainCount; ++i) {
        awb_gain_triple gain;
        // Needs common.stat_cal, which is written just above; the reference points are relative to
        // it.
        awb_gain_divide(&gain, spat.ref_gain[i], common.stat_cal);
        awb_gain_to_xy(&core->ref_xy[i].x, &core->ref_xy[i].y, gain.r, gain.g, gain.b, rotation[0], rotation[1]);
    }

    awb_setup_light_area(&core->sub, 0);
    awb_copy_light_area_param(&core->sub, 0);
    awb_setup_extra_colors(&core->sub);
    awb_copy_temporal_predictor(&core->sub);

    int32_t curve[kPbWeightCurveLast + 1];
    const awb_pbweight_View pb_weight = awb_view_of<awb_pbweight_View>(nvram.pbweight);
    for (int32_t k = 0; k <= kPbWeightCurveLast; ++k) curve[k] = pb_weight.curve[k];
    // The curve points sit at 0, 16, up to 256, so each index has a point on both sides: 40 lies
    // halfway between point 2 (32) and point 3 (48).
    for (int32_t i = 0; i < 256; ++i) {
        common.pb_weight_table[i] =
            static_cast<uint8_t>(awb_lookup_uniform_table(i, curve, kPbWeightCurveLast, kPbWeightCurveStep));
    }

    awb_shrink_light_area(core);

    common.asd_d65 = d65;
    common.asd_cwf = calibrate.knot_gain[3];
    core->log(core->log_enable, "[%d] ASDAWBGain_D65 %d %d %d  ASDAWBGain_CWF %d %d %d\n", core->log_sensor,
              common.asd_d65.r, common.asd_d65.g, common.asd_d65.b, common.asd_cwf.r, common.asd_cwf.g,
              common.asd_cwf.b);

    awb_build_block_distance_table(&core->sub);
    get_preset_weight_tbl(core);
    get_roi_weight_tbl(core);

    // Runs before the sub-modules get their parameters, because it can rewrite the tuning's misc
    // block.
    check_cdet(core);
    core->log(core->log_enable, "[%d][%s] Gain D65 %d %d %d  StatCal %d %d %d  OutputCal %d %d %d\n",
              core->log_sensor, "update_common_var", d65.r, d65.g, d65.b, common.stat_cal.r, common.stat_cal.g,
              common.stat_cal.b, common.output_cal.r, common.output_cal.g, common.output_cal.b);

    awb_submodule_set_pb_config(core);
    awb_submodule_set_param(core);
    return 0;
}
