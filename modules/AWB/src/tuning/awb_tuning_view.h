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
#include "tuning/awb_colorsensor_view.h"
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

// The byte offset of a view's member.
template <typename View, typename Member>
size_t awb_member_offset(Member View::*member) {
    static const View probe{};
    return static_cast<size_t>(reinterpret_cast<const uint8_t*>(&(probe.*member)) -
                               reinterpret_cast<const uint8_t*>(&probe));
}

// One member of a view, read in place: the per-cell and per-light paths read a word or two of a
// large record without copying the record.
template <typename View, typename Member, typename Record>
Member awb_view_field(const Record& record, Member View::*member) {
    Member m;
    std::memcpy(&m, record.raw + awb_member_offset(member), sizeof(m));
    return m;
}

// Element `i` of an array member of a view, read in place.
template <typename View, typename Element, size_t N, typename Record>
Element awb_view_item(const Record& record, Element (View::*member)[N], int32_t i) {
    Element e;
    std::memcpy(&e, record.raw + awb_member_offset(member) + static_cast<size_t>(i) * sizeof(Element), sizeof(e));
    return e;
}

// Element `[i][k]` of a two-dimensional array member of a view, read in place.
template <typename View, typename Element, size_t N, size_t M, typename Record>
Element awb_view_item(const Record& record, Element (View::*member)[N][M], int32_t i, int32_t k) {
    Element e;
    const size_t at = (static_cast<size_t>(i) * M + static_cast<size_t>(k)) * sizeof(Element);
    std::memcpy(&e, record.raw + awb_member_offset(member) + at, sizeof(e));
    return e;
}

// Writes a view back into its member record (tools and tests set tuning words by name).
template <typename View, typename Record>
void awb_view_store(Record* record, const View& view) {
    static_assert(sizeof(View) == sizeof(record->raw), "a view covers its record exactly");
    std::memcpy(record->raw, &view, sizeof(view));
}

// Edits a member record through its view: `edit` changes the named words.
template <typename View, typename Record, typename Edit>
void awb_view_edit(Record* record, Edit edit) {
    View view = awb_view_of<View>(*record);
    edit(view);
    awb_view_store(record, view);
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
    int32_t word_0_15[16];
    // Words 16 to 31 are the light-area bound record; its words 7, 9 and 15, against its word 13
    // (cal_y), give the F and DF indexes of a gain.
    int32_t bound_word_0_6[7];
    int32_t bound_word_7;
    int32_t bound_word_8;
    int32_t bound_word_9;
    int32_t bound_word_10_11[2];
    int32_t cal_x;  // the calibrated reference point (its Y is also the statistic's reference Y)
    int32_t cal_y;
    int32_t bound_word_14;
    int32_t bound_word_15;
    int32_t word_32_34[3];
    awb_gain_triple knot_gain[6];  // the light knots' gains; [3] is the CWF gain
    int32_t word_53_55[3];
    int32_t word_56;  // the host's rotation set starts here
    int32_t rotation[2];
    int32_t slope_a;
    int32_t slope_b;  // also the slope denominator the tuning check asks for
};
static_assert(sizeof(awb_calibrate_View) == sizeof(awb_calibrate_Param), "awb_calibrate_View size");
static_assert(offsetof(awb_calibrate_View, bound_word_0_6) == 64, "calibrate.bound_word_0_6");
static_assert(offsetof(awb_calibrate_View, bound_word_7) == 92, "calibrate.bound_word_7");
static_assert(offsetof(awb_calibrate_View, bound_word_9) == 100, "calibrate.bound_word_9");
static_assert(offsetof(awb_calibrate_View, cal_x) == 112, "calibrate.cal_x");
static_assert(offsetof(awb_calibrate_View, bound_word_15) == 124, "calibrate.bound_word_15");
static_assert(offsetof(awb_calibrate_View, knot_gain) == 140, "calibrate.knot_gain");
static_assert(offsetof(awb_calibrate_View, knot_gain[3]) == 176, "calibrate.knot_gain[3]");
static_assert(offsetof(awb_calibrate_View, word_56) == 224, "calibrate.word_56");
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

// awb_linearaao_Param: the statistic's count threshold.
struct awb_linearaao_View {
    int32_t count_thr_enable;
    int32_t count_thr_fraction;
};
static_assert(sizeof(awb_linearaao_View) == sizeof(awb_linearaao_Param), "awb_linearaao_View size");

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
    int32_t word_20_23[4];
    int32_t aifa_switch;  // 0 keeps AIFA off
    int32_t skinmap_threshold;
    int32_t word_26_27[2];
    int32_t word_28;
    int32_t word_29_30[2];
};
static_assert(sizeof(awb_facecmn_View) == sizeof(awb_facecmn_Param), "awb_facecmn_View size");
static_assert(offsetof(awb_facecmn_View, speed_word) == 76, "facecmn.speed_word");
static_assert(offsetof(awb_facecmn_View, aifa_switch) == 96, "facecmn.aifa_switch");
static_assert(offsetof(awb_facecmn_View, word_28) == 112, "facecmn.word_28");

// awb_facepref_Param: the face preference's tuning.
struct awb_facepref_View {
    int32_t enable;
    int32_t word_1_357[357];
    uint8_t speed;  // smoothing speed, 0..100
    uint8_t byte_1433_1435[3];
};
static_assert(sizeof(awb_facepref_View) == sizeof(awb_facepref_Param), "awb_facepref_View size");
static_assert(offsetof(awb_facepref_View, speed) == 1432, "facepref.speed");

// awb_faceast_Param: the face assist's tuning.
struct awb_faceast_View {
    int32_t enable;
    int32_t word_1_338[338];
    int32_t scale;  // 128..2048
    int32_t word_340;
    int32_t value;
    int32_t word_342;
    int32_t penalty_mode;
    uint8_t penalty_factor;
    uint8_t byte_1377;
    uint8_t speed2;  // second smoothing speed, 0..100
    uint8_t byte_1379;
    uint8_t byte_1380_3691[2312];
};
static_assert(sizeof(awb_faceast_View) == sizeof(awb_faceast_Param), "awb_faceast_View size");
static_assert(offsetof(awb_faceast_View, scale) == 1356, "faceast.scale");
static_assert(offsetof(awb_faceast_View, value) == 1364, "faceast.value");
static_assert(offsetof(awb_faceast_View, penalty_mode) == 1372, "faceast.penalty_mode");
static_assert(offsetof(awb_faceast_View, speed2) == 1378, "faceast.speed2");

// awb_aisanvram_Param, up to the word the per-frame main reads.
struct awb_aisanvram_Head {
    int32_t word_0;
    int32_t single_se_path;  // 1: a single-exposure frame may take the HDR short-exposure path
};

// awb_colorsensor_Param has a view of its own (tuning/awb_colorsensor_view.h).

// The leading switch of a large assist record (face preference, face assist, colour sensor).
struct awb_enable_Head {
    int32_t enable;
};

// One ROI of the weight control: its weight and its first and last cells in X and Y.
struct awb_weight_roi {
    int32_t weight;
    uint8_t x_first;
    uint8_t x_last;
    uint8_t y_first;
    uint8_t y_last;
};

// awb_weightcontrol_Param: the preset weight table and the ROI weights of the cells. Either table
// switched on also asks the estimation to leave HDR white balance alone.
struct awb_weightcontrol_View {
    int32_t preset_enable;
    int32_t preset_width;  // the preset table's grid, which must be the statistic's
    int32_t preset_height;
    uint8_t preset[768];   // a weight per cell, row after row of preset_width cells
    int32_t roi_enable;
    int32_t roi_width;  // the ROIs' grid, which must be the statistic's
    int32_t roi_height;
    awb_weight_roi inclusive[10];  // cells of these ROIs count at least their weight
    awb_weight_roi exclusive[10];  // and of these at most the full weight less theirs
};
static_assert(sizeof(awb_weightcontrol_View) == sizeof(awb_weightcontrol_Param), "awb_weightcontrol_View size");
static_assert(offsetof(awb_weightcontrol_View, preset) == 12, "weightcontrol.preset");
static_assert(offsetof(awb_weightcontrol_View, roi_enable) == 780, "weightcontrol.roi_enable");
static_assert(offsetof(awb_weightcontrol_View, inclusive) == 792, "weightcontrol.inclusive");
static_assert(offsetof(awb_weightcontrol_View, exclusive) == 872, "weightcontrol.exclusive");

// awb_hwconfig_Param: the statistic block's window counts.
struct awb_hwconfig_View {
    int32_t word_0_5[6];
    int32_t win_num_x;
    int32_t win_num_y;
    int32_t word_8_21[14];
};
static_assert(sizeof(awb_hwconfig_View) == sizeof(awb_hwconfig_Param), "awb_hwconfig_View size");
static_assert(offsetof(awb_hwconfig_View, win_num_x) == 24, "hwconfig.win_num_x");

// A low and high bound pair of a tuning table.
struct awb_tuning_band {
    int32_t low;
    int32_t high;
};

// awb_statlimit_Param: the statistic limits of the lights.
struct awb_statlimit_View {
    int32_t mode;  // 2: the Y window adjusts the light sums; non-zero: the calibrated sums are the adjusted ones
    int32_t fade;  // the width of the window's ramps
    int32_t lv_low;  // the LV band over which the light margins go from the box edge to `margin`
    int32_t lv_high;
    int32_t margin[8];
    int32_t prefer_limit[8];  // the daylight-locus probability taken off per 16 of the light's limit
    int32_t strength[8];      // the pull toward the reference Y, in 1/16
    awb_tuning_band window[8];  // the G window of the adjustment
};
static_assert(sizeof(awb_statlimit_View) == sizeof(awb_statlimit_Param), "awb_statlimit_View size");
static_assert(offsetof(awb_statlimit_View, margin) == 16, "statlimit.margin");
static_assert(offsetof(awb_statlimit_View, prefer_limit) == 48, "statlimit.prefer_limit");
static_assert(offsetof(awb_statlimit_View, strength) == 80, "statlimit.strength");
static_assert(offsetof(awb_statlimit_View, window) == 112, "statlimit.window");

// 17 luminance weights over the levels (one per 256).
struct awb_lum_weights {
    int32_t weight[17];
};

// awb_pbweight_Param: the block weights of the light sums.
struct awb_pbweight_View {
    int32_t mode;   // 1: by brightness; 2: the light group's table; 3: the tables over LV
    int32_t shift;  // mode 1's brightness shift
    int32_t lv_knot[3];
    int32_t curve[17];  // the level curve of the block weight table (point k at 16 k)
    int32_t table[3][17];  // per light group: daylight, then the tungsten pair, then the rest
    int32_t all_classes;   // 1: the frame statistic sums every class
};
static_assert(sizeof(awb_pbweight_View) == sizeof(awb_pbweight_Param), "awb_pbweight_View size");
static_assert(offsetof(awb_pbweight_View, curve) == 20, "pbweight.curve");
static_assert(offsetof(awb_pbweight_View, table) == 88, "pbweight.table");
static_assert(offsetof(awb_pbweight_View, all_classes) == 292, "pbweight.all_classes");

// awb_hdrblockweight_Param: the short-exposure block weights, laid out as awb_pbweight_Param.
struct awb_hdrblockweight_View {
    int32_t mode;
    int32_t shift;
    int32_t lv_knot[3];
    int32_t word_5_21[17];
    int32_t table[3][17];
    int32_t word_73_74[2];
    int32_t weight_at_n1;   // the weight at the short exposure's first knee
    int32_t weight_at_top;  // the weight at the top level
};
static_assert(sizeof(awb_hdrblockweight_View) == sizeof(awb_hdrblockweight_Param), "awb_hdrblockweight_View size");
static_assert(offsetof(awb_hdrblockweight_View, table) == 88, "hdrblockweight.table");
static_assert(offsetof(awb_hdrblockweight_View, weight_at_n1) == 300, "hdrblockweight.weight_at_n1");

// awb_refinement_Param: the estimation's refinement.
struct awb_refinement_View {
    int32_t dominant_min;        // the fewest cells of a dominant light
    int32_t spat_mode;           // the spatial predictor's mode for the lights
    int32_t spatial_face_mode;   // and for the predictor's spatial point
    int32_t temporal_face_mode;  // and for its point when the temporal ring is short
    int32_t face_low_light_lv;
    int32_t low_light_lv[8];
    int32_t p0_limit_enable;
    int32_t p0_limit_fraction;
    int32_t p0_limit_knee;
    int32_t p0_limit;
    int32_t p2_pull_enable;
    int32_t p2_pull_fraction;
    int32_t p2_pull_lv;
    int32_t p2_pull_p0_low;
    int32_t p2_pull_p0_high;
    int32_t blend_enable;    // non-zero: a locus point's allowed distance blends toward its distance
    int32_t blend_range[3];  // per light class, the shift at which the allowed distance is whole
};
static_assert(sizeof(awb_refinement_View) == sizeof(awb_refinement_Param), "awb_refinement_View size");
static_assert(offsetof(awb_refinement_View, low_light_lv) == 20, "refinement.low_light_lv");
static_assert(offsetof(awb_refinement_View, p0_limit_enable) == 52, "refinement.p0_limit_enable");
static_assert(offsetof(awb_refinement_View, p2_pull_enable) == 68, "refinement.p2_pull_enable");
static_assert(offsetof(awb_refinement_View, blend_enable) == 88, "refinement.blend_enable");

// awb_sunset_Param: the sunset pull of the daylight point.
struct awb_sunset_View {
    int32_t enable;  // 1: on
    int32_t lv_low;
    int32_t lv_high;
    int32_t day_cells_min;  // the daylight cells the step needs beyond
    int32_t start_share;    // the sunset cells (1/256 of the daylight cells) where the pull starts
    int32_t whole_share;    // and where it is whole
    int32_t x_max;          // sunset cells lie left of this X
    int32_t word_7;
};
static_assert(sizeof(awb_sunset_View) == sizeof(awb_sunset_Param), "awb_sunset_View size");
static_assert(offsetof(awb_sunset_View, x_max) == 24, "sunset.x_max");

// awb_subwinf_Param and awb_subwincwf_Param: the fluorescent and CWF sub-window step, which scales
// the light's probability by where the mean of the light's cells beyond a reference point lies.
struct awb_subwin_View {
    int32_t enable;
    int32_t lut_mode;  // non-zero: the scale follows the distance from the LUT vertex
    int32_t lv_low;    // the LV band over which the step comes in; cells count above lv_low
    int32_t lv_high;
    int32_t scale;     // the scale (1/256) at the vertex or the far corner
    int32_t ref_x;     // the reference point: cells count right of X and below Y (LUT mode: the
    int32_t ref_y;     // left and top edges of the area)
    int32_t vertex_x;  // the LUT vertex
    int32_t vertex_y;
};
static_assert(sizeof(awb_subwin_View) == sizeof(awb_subwinf_Param), "awb_subwin_View size");
static_assert(sizeof(awb_subwin_View) == sizeof(awb_subwincwf_Param), "awb_subwin_View size");
static_assert(offsetof(awb_subwin_View, scale) == 16, "subwin.scale");
static_assert(offsetof(awb_subwin_View, ref_x) == 20, "subwin.ref_x");
static_assert(offsetof(awb_subwin_View, vertex_x) == 28, "subwin.vertex_x");

// awb_spatpredictor_Param: the spatial predictor's LV band and every light's LV bounds.
struct awb_spatpredictor_View {
    int32_t lv_low;
    int32_t lv_high;
    awb_tuning_band light_lv[8];
};
static_assert(sizeof(awb_spatpredictor_View) == sizeof(awb_spatpredictor_Param), "awb_spatpredictor_View size");
static_assert(offsetof(awb_spatpredictor_View, light_lv) == 8, "spatpredictor.light_lv");

// awb_dayprob_Param, awb_p1_Param and their HDR twins: a probability per light over 23 LV knots.
struct awb_lv40_prob_View {
    int32_t prob[8][23];
};
static_assert(sizeof(awb_lv40_prob_View) == sizeof(awb_dayprob_Param), "awb_lv40_prob_View size");
static_assert(sizeof(awb_lv40_prob_View) == sizeof(awb_p1_Param), "awb_lv40_prob_View size");
static_assert(sizeof(awb_lv40_prob_View) == sizeof(awb_hdrdayprob_Param), "awb_lv40_prob_View size");
static_assert(sizeof(awb_lv40_prob_View) == sizeof(awb_hdrp1_Param), "awb_lv40_prob_View size");

// awb_nonneutral_Param: the predictor's line and the non-neutral probability over 19 LV knots.
struct awb_nonneutral_View {
    int32_t slope;
    int32_t offset;
    int32_t prob[19];
};
static_assert(sizeof(awb_nonneutral_View) == sizeof(awb_nonneutral_Param), "awb_nonneutral_View size");

// awb_temporalpredictor_Param: the temporal predictor's fewest cells and its ring share over LV.
struct awb_temporalpredictor_View {
    int32_t min_pb;
    int32_t ring_cells[19];  // percent of the cells, over 19 LV knots
};
static_assert(sizeof(awb_temporalpredictor_View) == sizeof(awb_temporalpredictor_Param), "awb_temporalpredictor_View size");

// awb_noisereduce_Param: nine tables over 19 LV knots (the first the base, then one per light).
struct awb_noisereduce_View {
    int32_t table[9][19];
};
static_assert(sizeof(awb_noisereduce_View) == sizeof(awb_noisereduce_Param), "awb_noisereduce_View size");

// awb_prefergain_Param and awb_hdrprefergain_Param: a preference gain per light over 23 LV knots.
struct awb_prefergain_View {
    awb_gain_triple gain[8][23];
};
static_assert(sizeof(awb_prefergain_View) == sizeof(awb_prefergain_Param), "awb_prefergain_View size");
static_assert(sizeof(awb_prefergain_View) == sizeof(awb_hdrprefergain_Param), "awb_prefergain_View size");

// An R and B gain pair.
struct awb_rb_gain {
    int32_t r;
    int32_t b;
};

// awb_sky_Param: the sky detection and the sky colour target.
struct awb_sky_View {
    uint8_t enable;
    uint8_t counter_max;
    uint8_t lv_fade;  // the LV fade width
    uint8_t byte_3;
    int32_t x_upper;  // the match box
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
    int32_t lum_lower;  // its luminance range
    int32_t lum_upper;
    int32_t lv_knot[2];
    int32_t value_inside;  // the values inside and outside the LV knots
    int32_t value_outside;
    int32_t count_thr[2];  // the two count thresholds, in cells
    int32_t x_low;  // the range of the sky X
    int32_t x_high;
    int32_t ratio_thr[4];  // thresholds on where the X lies in that range (percent)
    awb_rb_gain gain_rb[4];  // the gains at those thresholds
};
static_assert(sizeof(awb_sky_View) == sizeof(awb_sky_Param), "awb_sky_View size");
static_assert(offsetof(awb_sky_View, x_upper) == 4, "sky.x_upper");
static_assert(offsetof(awb_sky_View, count_thr) == 44, "sky.count_thr");
static_assert(offsetof(awb_sky_View, x_low) == 52, "sky.x_low");
static_assert(offsetof(awb_sky_View, gain_rb) == 76, "sky.gain_rb");

// The locus probability over 11 distance knots.
struct awb_p2_curve {
    int32_t value[11];
};

// awb_prefercolor_Param: the locus tables of the light classes 0..2 (tungsten, fluorescent,
// daylight), each table per class.
struct awb_prefercolor_View {
    int32_t threshold[3];           // the position along the locus up to which a class is left alone
    awb_tuning_band brightness[3];  // the LV band over which the scaled excess gives way to the whole
    int32_t scale[3][21];           // percent of the excess kept, over the excess
    awb_locus_knots knots[3];
    awb_locus_allowed allowed[3];
    awb_p2_curve p2_table[3][2];  // per light class: [0] for a point on side 1 of the locus, [1] side 0
    awb_locus_gains gains[3];
};
static_assert(sizeof(awb_prefercolor_View) == sizeof(awb_prefercolor_Param), "awb_prefercolor_View size");
static_assert(offsetof(awb_prefercolor_View, brightness) == 12, "prefercolor.brightness");
static_assert(offsetof(awb_prefercolor_View, scale) == 36, "prefercolor.scale");
static_assert(offsetof(awb_prefercolor_View, knots) == 288, "prefercolor.knots");
static_assert(offsetof(awb_prefercolor_View, allowed) == 792, "prefercolor.allowed");
static_assert(offsetof(awb_prefercolor_View, p2_table) == 1308, "prefercolor.p2_table");
static_assert(offsetof(awb_prefercolor_View, gains) == 1572, "prefercolor.gains");

// The locus tuning of light class `cls` (0..2; another class reads as all zero): its tables of the
// preference-colour record and the refinement's distance blend, read in place.
inline awb_locus_class_tuning awb_locus_tuning_of(const awb_prefercolor_Param& pref, const awb_refinement_Param& ref,
                                                  int32_t cls) {
    awb_locus_class_tuning t = {};
    if (cls < 0 || cls > 2) return t;
    t.threshold = awb_view_item(pref, &awb_prefercolor_View::threshold, cls);
    const awb_tuning_band band = awb_view_item(pref, &awb_prefercolor_View::brightness, cls);
    t.lv_low = band.low;
    t.lv_high = band.high;
    for (int32_t k = 0; k < 21; ++k) t.scale[k] = awb_view_item(pref, &awb_prefercolor_View::scale, cls, k);
    t.knots = awb_view_item(pref, &awb_prefercolor_View::knots, cls);
    t.allowed = awb_view_item(pref, &awb_prefercolor_View::allowed, cls);
    t.gains = awb_view_item(pref, &awb_prefercolor_View::gains, cls);
    t.blend_enable = awb_view_field(ref, &awb_refinement_View::blend_enable);
    t.blend_range = awb_view_item(ref, &awb_refinement_View::blend_range, cls);
    return t;
}

// Four 16-bit knots of an HDR tuning curve: the value goes from y0 at x0 to y1 at x1.
struct awb_hdr_knots {
    int16_t x0;
    int16_t x1;
    int16_t y0;
    int16_t y1;
};

// awb_hdrconfig_Param: the HDR white balance's 16-bit switches and knots.
struct awb_hdrconfig_View {
    int16_t multi_exposure;  // 1: the statistic carries two exposures (HDR white balance method 2)
    int16_t half_1;
    int16_t top_share;       // the share that sets the SE histogram's brightness nodes
    int16_t o_knot[2];       // the knots of the top ratio over which the first node goes from the
                             // top part's mean to the turning point
    int16_t protect_mode;    // how the SE gain is protected against the LE gain
    uint16_t protect_limit;  // the protection's limit
    int16_t bypass;          // non-zero: the weight control may ask the estimation to leave HDR alone
    int16_t node_smooth;     // 1: the SE nodes are smoothed over frames
    int16_t half_9;
    int16_t se_config;       // 1: the short-exposure statistic is configured
    uint16_t fallback_share; // the node share used when the histogram has none (0: the default)
};
static_assert(sizeof(awb_hdrconfig_View) == sizeof(awb_hdrconfig_Param), "awb_hdrconfig_View size");
static_assert(offsetof(awb_hdrconfig_View, top_share) == 4, "hdrconfig.top_share");
static_assert(offsetof(awb_hdrconfig_View, o_knot) == 6, "hdrconfig.o_knot");
static_assert(offsetof(awb_hdrconfig_View, protect_mode) == 10, "hdrconfig.protect_mode");
static_assert(offsetof(awb_hdrconfig_View, protect_limit) == 12, "hdrconfig.protect_limit");
static_assert(offsetof(awb_hdrconfig_View, bypass) == 14, "hdrconfig.bypass");
static_assert(offsetof(awb_hdrconfig_View, node_smooth) == 16, "hdrconfig.node_smooth");
static_assert(offsetof(awb_hdrconfig_View, se_config) == 20, "hdrconfig.se_config");
static_assert(offsetof(awb_hdrconfig_View, fallback_share) == 22, "hdrconfig.fallback_share");

// A low and high bound pair of 16-bit tuning words.
struct awb_tuning_band16 {
    uint16_t low;
    uint16_t high;
};

// awb_hdrspatpredictor_Param: every light's LV bounds of the short exposure's spatial predictor.
struct awb_hdrspatpredictor_View {
    int32_t word_0;
    awb_tuning_band16 light_lv[8];
};
static_assert(sizeof(awb_hdrspatpredictor_View) == sizeof(awb_hdrspatpredictor_Param), "awb_hdrspatpredictor_View size");
static_assert(offsetof(awb_hdrspatpredictor_View, light_lv) == 4, "hdrspatpredictor.light_lv");

// awb_hdrdeltadayprob_Param: per light the daylight probability taken off over LV, then per light
// the sun/sky assist's cap over 23 LV knots.
struct awb_hdrdeltadayprob_View {
    awb_hdr_knots delta[8];
    int32_t sa_cap[8][23];
};
static_assert(sizeof(awb_hdrdeltadayprob_View) == sizeof(awb_hdrdeltadayprob_Param), "awb_hdrdeltadayprob_View size");
static_assert(offsetof(awb_hdrdeltadayprob_View, sa_cap) == 64, "hdrdeltadayprob.sa_cap");

// awb_hdrextendywin_Param: per light how far the short exposure widens the light's box in Y.
struct awb_hdrextendywin_View {
    uint16_t margin[8];
};
static_assert(sizeof(awb_hdrextendywin_View) == sizeof(awb_hdrextendywin_Param), "awb_hdrextendywin_View size");

// awb_hdrconfidence_Param: the SE target's confidences over the block count, the distance, the
// gap of the two run shares and the SE LV offset.
struct awb_hdrconfidence_View {
    awb_hdr_knots blocks;
    awb_hdr_knots distance;
    uint16_t run_min_share;  // both run shares at least this (percent)
    uint16_t run_min_sum;    // and together at least this
    awb_hdr_knots run_gap;
    awb_hdr_knots lv_offset;  // flat at 0: no rating
};
static_assert(sizeof(awb_hdrconfidence_View) == sizeof(awb_hdrconfidence_Param), "awb_hdrconfidence_View size");
static_assert(offsetof(awb_hdrconfidence_View, run_min_share) == 16, "hdrconfidence.run_min_share");
static_assert(offsetof(awb_hdrconfidence_View, run_gap) == 20, "hdrconfidence.run_gap");
static_assert(offsetof(awb_hdrconfidence_View, lv_offset) == 28, "hdrconfidence.lv_offset");

// awb_hdrconfidence2_Param: the SE target's confidences over the extra colours' blocks and the
// sun/sky scene (flat at 0: no rating).
struct awb_hdrconfidence2_View {
    awb_hdr_knots extra_blocks;
    awb_hdr_knots sa_scene;
    int16_t half_8_27[20];
    int32_t conf7_word[3];  // Conf7's words, which rate nothing: Conf7 stays neutral
    int16_t half_34_53[20];
};
static_assert(sizeof(awb_hdrconfidence2_View) == sizeof(awb_hdrconfidence2_Param), "awb_hdrconfidence2_View size");
static_assert(offsetof(awb_hdrconfidence2_View, sa_scene) == 8, "hdrconfidence2.sa_scene");
static_assert(offsetof(awb_hdrconfidence2_View, conf7_word) == 56, "hdrconfidence2.conf7_word");

// A v20 node table over LV: its knot count (up to 8) and per knot the LV and the R and B gains.
struct awb_v20_table8 {
    int32_t count;
    int32_t lv[8];
    int32_t r[8];
    int32_t b[8];
};

// The colour-sensor assisted node table, of up to 4 knots.
struct awb_v20_table4 {
    int32_t count;
    int32_t lv[4];
    int32_t r[4];
    int32_t b[4];
};

// A row of the v20 grid: its X, the Y of its four nodes, and each node's normal and colour-sensor
// assisted tables.
struct awb_v20_row {
    int32_t x;
    int32_t y[4];
    awb_v20_table8 normal[4];
    awb_v20_table4 assist[4];
};

// An extra node of the v20 grid.
struct awb_v20_point {
    int32_t x;
    int32_t y;
    awb_v20_table8 normal;
    awb_v20_table4 assist;
};

// awb_prefercolorv20_Param: the v20 preference grid, its weights and the colour-sensor assist.
struct awb_prefercolorv20_View {
    int32_t enable;
    int32_t assist_norm;       // non-zero: the assist value is normalised by a third reading
    int32_t assist_select[3];  // which reading each assist value is
    int32_t assist_coef[3];    // and its coefficient
    int32_t point_count;       // the extra nodes in use
    int32_t weight_x;          // the distance weights of X and Y
    int32_t weight_y;
    int32_t corner_num;  // the cell corners' weight against the other nodes' (num / den)
    int32_t corner_den;
    int32_t weight_sqrt;  // the weight of the distance's square root (non-zero: in use)
    int32_t weight_lin;   // the weight of the squared distance
    int32_t assist_knot_count;  // the assist weight's table over the assist value
    int32_t assist_knot[8];
    int32_t assist_weight[8];
    awb_v20_row row[10];
    awb_v20_point point[9];
};
static_assert(sizeof(awb_v20_row) == 628, "a v20 row is 628 bytes");
static_assert(sizeof(awb_v20_point) == 160, "a v20 point is 160 bytes");
static_assert(sizeof(awb_prefercolorv20_View) == sizeof(awb_prefercolorv20_Param), "awb_prefercolorv20_View size");
static_assert(offsetof(awb_prefercolorv20_View, point_count) == 32, "prefercolorv20.point_count");
static_assert(offsetof(awb_prefercolorv20_View, assist_knot_count) == 60, "prefercolorv20.assist_knot_count");
static_assert(offsetof(awb_prefercolorv20_View, row) == 128, "prefercolorv20.row");
static_assert(offsetof(awb_v20_row, normal) == 20, "v20 row normal tables");
static_assert(offsetof(awb_v20_row, assist) == 420, "v20 row assist tables");
static_assert(offsetof(awb_prefercolorv20_View, point) == 6408, "prefercolorv20.point");

// A box of the v30 extra colours: its XY bounds, luminance range, fade width and scene mask.
struct awb_v30_box {
    int32_t x_upper;
    int32_t x_lower;
    int32_t y_upper;
    int32_t y_lower;
    int32_t lum_lower;
    int32_t lum_upper;
    int32_t fade_width;
    int32_t scene_mask;
};

// A neutral box of a v30 colour: box word n picks box n - 1 (0: off), and its near and far percent.
struct awb_v30_neutral {
    int32_t box;
    int32_t near_pct;
    int32_t far_pct;
};

// A v30 extra colour.
struct awb_v30_colour {
    int32_t mode;
    int32_t count_box;  // box word of the count box
    int32_t ratio_knot[2];
    int32_t ratio_value[2];
    int32_t face_word;
    int32_t ma_word;
    int32_t cs_word;
    int32_t word_9_10[2];
    int32_t face_conf[2];
    int32_t ma_conf[2];
    int32_t cs_conf[2];
    int32_t word_17_20[4];
    int32_t dist_knot[3];
    int32_t dist_value[3];
    int32_t spread_knot[2];
    int32_t spread_value[2];
    awb_v30_neutral neutral[3];
    int32_t mean_limit_on;
    int32_t total_limit_on;
    int32_t min_ratio_on;
    int32_t mean_limit_knot[2];
    int32_t total_limit_knot[2];
    int32_t min_ratio;
    int32_t lv_fade;
    int32_t lv_knot[2];
    int32_t lv_outside;
    int32_t lv_inside;
    int32_t reduction_scale;
    int32_t weight1[8];
    int32_t weight2[8];
    int32_t out_scale;
    int32_t gain_mode;
    int32_t gain_strength;
    awb_gain_triple gain;
    int32_t counter_max;
};
static_assert(sizeof(awb_v30_colour) == 77 * 4, "a v30 colour is 77 words");
static_assert(offsetof(awb_v30_colour, face_conf) == 44, "v30 colour face_conf");
static_assert(offsetof(awb_v30_colour, dist_knot) == 84, "v30 colour dist_knot");
static_assert(offsetof(awb_v30_colour, neutral) == 124, "v30 colour neutral");
static_assert(offsetof(awb_v30_colour, mean_limit_on) == 160, "v30 colour mean_limit_on");
static_assert(offsetof(awb_v30_colour, weight1) == 216, "v30 colour weight1");
static_assert(offsetof(awb_v30_colour, counter_max) == 304, "v30 colour counter_max");

// The ratio step of a v30 colour.
struct awb_v30_ratio {
    int32_t mode;
    int32_t at0;
    int32_t no_conf_value;
};

// awb_extracolorv30_Param: the v30 extra colours, their boxes and shared words.
struct awb_extracolorv30_View {
    awb_v30_box box[48];
    int32_t dist_limit[3];
    int32_t reduction[3];
    int32_t face_size_knot[2];
    int32_t face_size_value[2];
    awb_v30_colour colour[16];
    int32_t cs_triple[16][3][3];  // per colour the colour sensor's CCT, IR and lux triples
    awb_v30_ratio ratio[16];
};
static_assert(sizeof(awb_extracolorv30_View) == sizeof(awb_extracolorv30_Param), "awb_extracolorv30_View size");
static_assert(offsetof(awb_extracolorv30_View, dist_limit) == 1536, "extracolorv30.dist_limit");
static_assert(offsetof(awb_extracolorv30_View, colour) == 1576, "extracolorv30.colour");
static_assert(offsetof(awb_extracolorv30_View, cs_triple) == 6504, "extracolorv30.cs_triple");
static_assert(offsetof(awb_extracolorv30_View, ratio) == 7080, "extracolorv30.ratio");

#endif  // AWB_TUNING_VIEW_H
