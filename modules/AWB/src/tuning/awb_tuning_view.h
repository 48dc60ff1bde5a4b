// Named views of the AWB tuning member records. A member record is the byte image of one member
// of the database's group record (awb_param_Records.h), and the host's NVRAM block holds the same
// images: code reaches a tuning word through its name here, never through a word number. A
// record's words are named by the code that reads them; a word no code reads keeps an indexed
// name. Every view has its record's size and every named word the offset the tuning tools write.
// All words are little-endian signed 32-bit.
#ifndef AWB_TUNING_VIEW_H
#define AWB_TUNING_VIEW_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "awb_param_Records.h"
#include "toolbox/awb_toolbox.h"

// The view of a member record: a copy of its bytes under the view's names.
template <typename View, typename Record>
View awb_view_of(const Record& record) {
    static_assert(sizeof(View) == sizeof(record.raw), "a view covers its record exactly");
    View v;
    std::memcpy(&v, record.raw, sizeof(v));
    return v;
}

// The view of the leading words of a large member record whose remaining words no code reads;
// the view holds only what it names.
template <typename View, typename Record>
View awb_head_of(const Record& record) {
    static_assert(sizeof(View) <= sizeof(record.raw), "a head view lies inside its record");
    View v;
    std::memcpy(&v, record.raw, sizeof(v));
    return v;
}

// Writes a view back into its member record (tools and tests set tuning words by name).
template <typename View, typename Record>
void awb_view_store(Record* record, const View& view) {
    static_assert(sizeof(View) == sizeof(record->raw), "a view covers its record exactly");
    std::memcpy(record->raw, &view, sizeof(view));
}

// awb_convergency_Param: how fast the output gain follows the estimate.
struct awb_convergency_View {
    int32_t speed;       // the smoothing speed of the output gain (also the panel damping's default)
    int32_t stable_thr;  // the squared R and B distance to the target up to which the gain is stable
    int32_t min_step;    // 1: each smoothing step moves the gain at least one unit
};
static_assert(sizeof(awb_convergency_View) == sizeof(awb_convergency_Param), "awb_convergency_View size");
static_assert(offsetof(awb_convergency_View, stable_thr) == 4, "convergency.stable_thr");
static_assert(offsetof(awb_convergency_View, min_step) == 8, "convergency.min_step");

// awb_oneshot_Param: a one-shot (not streaming) frame's blend of the last gain into the estimate.
struct awb_oneshot_View {
    int32_t enable;   // 1: the blend runs
    int32_t lv_low;   // the LV band (1/10 EV) over which the frame's gain goes from the last gain
    int32_t lv_high;  // to the estimate
};
static_assert(sizeof(awb_oneshot_View) == sizeof(awb_oneshot_Param), "awb_oneshot_View size");
static_assert(offsetof(awb_oneshot_View, lv_low) == 4, "oneshot.lv_low");
static_assert(offsetof(awb_oneshot_View, lv_high) == 8, "oneshot.lv_high");

// awb_chip_Param: the output gain's normalisation and the statistic rotation's unit.
struct awb_chip_View {
    int32_t gain_min;       // the smallest channel of an output gain becomes this
    int32_t gain_max;       // every channel is held to at most this
    int32_t rotation_unit;  // the unit of the XY rotation pair
};
static_assert(sizeof(awb_chip_View) == sizeof(awb_chip_Param), "awb_chip_View size");
static_assert(offsetof(awb_chip_View, gain_max) == 4, "chip.gain_max");
static_assert(offsetof(awb_chip_View, rotation_unit) == 8, "chip.rotation_unit");

// awb_cct_Param: the colour-temperature scale over the X axis.
struct awb_cct_View {
    int32_t kelvin[5];  // the knots' colour temperatures, K
    int32_t knot_x[5];  // the knots' X positions
};
static_assert(sizeof(awb_cct_View) == sizeof(awb_cct_Param), "awb_cct_View size");
static_assert(offsetof(awb_cct_View, knot_x) == 20, "cct.knot_x");

// awb_info_Param: the tuning's switches and the assists' NVRAM versions.
struct awb_info_View {
    int32_t cct_source;      // the gain the colour temperature is taken from: 1 the estimation's
                             // further gain, 2 the second gain, else the final gain
    int32_t predict_enable;  // 1: the gain prediction runs
    int32_t word_2;
    int32_t word_3;
    int32_t ma_version;  // the AI-map NVRAM's version, four bytes high first
    int32_t sa_version;  // the sun/sky NVRAM's version, four bytes high first
    int32_t zoom_word;   // its low byte is the zoom weighting's level (signed); the word as a whole,
                         // non-zero, joins the weight control in asking the estimation to leave HDR
                         // white balance alone
    int32_t word_7;
};
static_assert(sizeof(awb_info_View) == sizeof(awb_info_Param), "awb_info_View size");
static_assert(offsetof(awb_info_View, predict_enable) == 4, "info.predict_enable");
static_assert(offsetof(awb_info_View, ma_version) == 16, "info.ma_version");
static_assert(offsetof(awb_info_View, sa_version) == 20, "info.sa_version");
static_assert(offsetof(awb_info_View, zoom_word) == 24, "info.zoom_word");

// awb_d65gain_Param: the module's gain under D65, the unit of the statistic calibration.
struct awb_d65gain_View {
    awb_gain_triple gain;
};
static_assert(sizeof(awb_d65gain_View) == sizeof(awb_d65gain_Param), "awb_d65gain_View size");

// awb_spatgain_Param: the five reference gains of the light axis.
struct awb_spatgain_View {
    awb_gain_triple ref_gain[5];  // [2] is the default white point (the temporal reference gain)
};
static_assert(sizeof(awb_spatgain_View) == sizeof(awb_spatgain_Param), "awb_spatgain_View size");
static_assert(offsetof(awb_spatgain_View, ref_gain[2]) == 24, "spatgain.ref_gain[2]");

// awb_otpgain_Param: the six calibration gain triples (unit and golden per light).
struct awb_otpgain_View {
    awb_gain_triple gain[6];
};
static_assert(sizeof(awb_otpgain_View) == sizeof(awb_otpgain_Param), "awb_otpgain_View size");

// awb_otpvalue_Param: three lights' eight raw calibration values each.
struct awb_otpvalue_View {
    int32_t raw[3][8];
};
static_assert(sizeof(awb_otpvalue_View) == sizeof(awb_otpvalue_Param), "awb_otpvalue_View size");

// awb_calibrate_Param: the calibrated reference point, the lights' knot gains, the XY rotation
// pair and the slope pair.
struct awb_calibrate_View {
    int32_t word_0_27[28];
    int32_t cal_x;  // the calibrated reference point (its Y is also the statistic's reference Y)
    int32_t cal_y;
    int32_t word_30_34[5];
    awb_gain_triple knot_gain[6];  // the light knots' gains; [3] is the CWF gain
    int32_t word_53_56[4];
    int32_t rotation[2];
    int32_t slope_a;
    int32_t slope_b;  // also the slope denominator the tuning check asks for
};
static_assert(sizeof(awb_calibrate_View) == sizeof(awb_calibrate_Param), "awb_calibrate_View size");
static_assert(offsetof(awb_calibrate_View, cal_x) == 112, "calibrate.cal_x");
static_assert(offsetof(awb_calibrate_View, knot_gain) == 140, "calibrate.knot_gain");
static_assert(offsetof(awb_calibrate_View, knot_gain[3]) == 176, "calibrate.knot_gain[3]");
static_assert(offsetof(awb_calibrate_View, rotation) == 228, "calibrate.rotation");
static_assert(offsetof(awb_calibrate_View, slope_a) == 236, "calibrate.slope_a");
static_assert(offsetof(awb_calibrate_View, slope_b) == 240, "calibrate.slope_b");

// awb_pwb_Param: the preset white balance's reference area and its preset gains.
struct awb_pwb_View {
    int32_t reference_area[4];
    int32_t word_4_35[32];
    awb_gain_triple preset_gain[8];  // modes 2 to 9
};
static_assert(sizeof(awb_pwb_View) == sizeof(awb_pwb_Param), "awb_pwb_View size");
static_assert(offsetof(awb_pwb_View, preset_gain) == 144, "pwb.preset_gain");

// awb_mwb_Param: the manual white balance's half box around its point.
struct awb_mwb_View {
    int32_t half_x;
    int32_t half_y;
};
static_assert(sizeof(awb_mwb_View) == sizeof(awb_mwb_Param), "awb_mwb_View size");
static_assert(offsetof(awb_mwb_View, half_y) == 4, "mwb.half_y");

// awb_nonbayer_Param: the non-Bayer (RWB) switch and matrix.
struct awb_nonbayer_View {
    int32_t enable;     // also the RWB flag of the frame's info
    int32_t matrix[9];
    int32_t word_10_18[9];
};
static_assert(sizeof(awb_nonbayer_View) == sizeof(awb_nonbayer_Param), "awb_nonbayer_View size");
static_assert(offsetof(awb_nonbayer_View, matrix) == 4, "nonbayer.matrix");

// awb_statsmooth_Param: the soft statistic switch and the lights' box margin caps.
struct awb_statsmooth_View {
    int32_t soft_enable;
    int32_t margin_cap[8];  // indexed by light; [0] is unread
    int32_t word_9_13[5];
};
static_assert(sizeof(awb_statsmooth_View) == sizeof(awb_statsmooth_Param), "awb_statsmooth_View size");
static_assert(offsetof(awb_statsmooth_View, margin_cap) == 4, "statsmooth.margin_cap");

// awb_misc_Param: the HDR white-balance switch, the algorithm rate, the statistic border and the
// colour-change detection (CDet) bytes.
struct awb_misc_View {
    int32_t hdr_wb;       // 1: HDR white balance
    int32_t algo_fps;
    int32_t border_cols;  // pre-filter blocks left out at each side
    int32_t border_rows;
    uint8_t cdet_enable;
    uint8_t cdet_period;
    uint8_t cdet_threshold[3];  // the G, ratio and sum thresholds
    uint8_t cdet_startup;
    uint8_t cdet_hit_threshold;
    uint8_t fpsctrl_enable;
    uint8_t fpsctrl_target;  // the fps control's target divides 30
    uint8_t byte_25_27[3];
};
static_assert(sizeof(awb_misc_View) == sizeof(awb_misc_Param), "awb_misc_View size");
static_assert(offsetof(awb_misc_View, border_rows) == 12, "misc.border_rows");
static_assert(offsetof(awb_misc_View, cdet_enable) == 16, "misc.cdet_enable");
static_assert(offsetof(awb_misc_View, cdet_threshold) == 18, "misc.cdet_threshold");
static_assert(offsetof(awb_misc_View, fpsctrl_target) == 24, "misc.fpsctrl_target");

// awb_facecmn_Param: the face assist's shared tuning.
struct awb_facecmn_View {
    int32_t enable;
    int32_t word_1_18[18];
    int32_t speed_word;  // its low byte is the face speed
    int32_t word_20_30[11];
};
static_assert(sizeof(awb_facecmn_View) == sizeof(awb_facecmn_Param), "awb_facecmn_View size");
static_assert(offsetof(awb_facecmn_View, speed_word) == 76, "facecmn.speed_word");

// The leading switch of a large assist record (face preference, face assist, colour sensor).
struct awb_enable_Head {
    int32_t enable;
};

// awb_weightcontrol_Param, up to the last word the estimation reads.
struct awb_weightcontrol_Head {
    int32_t hdr_bypass_a;  // either non-zero asks the estimation to leave HDR white balance alone
    int32_t word_1_194[194];
    int32_t hdr_bypass_b;
};
static_assert(offsetof(awb_weightcontrol_Head, hdr_bypass_b) == 780, "weightcontrol.hdr_bypass_b");

// awb_hwconfig_Param: the statistic block's window counts.
struct awb_hwconfig_View {
    int32_t word_0_5[6];
    int32_t win_num_x;
    int32_t win_num_y;
    int32_t word_8_21[14];
};
static_assert(sizeof(awb_hwconfig_View) == sizeof(awb_hwconfig_Param), "awb_hwconfig_View size");
static_assert(offsetof(awb_hwconfig_View, win_num_x) == 24, "hwconfig.win_num_x");

#endif  // AWB_TUNING_VIEW_H
