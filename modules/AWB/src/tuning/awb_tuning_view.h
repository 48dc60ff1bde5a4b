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
    int32_t word_22_25[4];
};
static_assert(sizeof(awb_refinement_View) == sizeof(awb_refinement_Param), "awb_refinement_View size");
static_assert(offsetof(awb_refinement_View, low_light_lv) == 20, "refinement.low_light_lv");
static_assert(offsetof(awb_refinement_View, p0_limit_enable) == 52, "refinement.p0_limit_enable");
static_assert(offsetof(awb_refinement_View, p2_pull_enable) == 68, "refinement.p2_pull_enable");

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

// awb_spatpredictor_Param: the spatial predictor's LV band and every light's LV bounds.
struct awb_spatpredictor_View {
    int32_t lv_low;
    int32_t lv_high;
    awb_tuning_band light_lv[8];
};
static_assert(sizeof(awb_spatpredictor_View) == sizeof(awb_spatpredictor_Param), "awb_spatpredictor_View size");
static_assert(offsetof(awb_spatpredictor_View, light_lv) == 8, "spatpredictor.light_lv");

// awb_dayprob_Param and awb_p1_Param: a probability per light over 23 LV knots.
struct awb_lv40_prob_View {
    int32_t prob[8][23];
};
static_assert(sizeof(awb_lv40_prob_View) == sizeof(awb_dayprob_Param), "awb_lv40_prob_View size");
static_assert(sizeof(awb_lv40_prob_View) == sizeof(awb_p1_Param), "awb_lv40_prob_View size");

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

// awb_sky_Param, from word 13: the sky colour target.
struct awb_sky_View {
    int32_t word_0_12[13];
    int32_t x_low;  // the range of the sky X
    int32_t x_high;
    int32_t ratio_thr[4];  // thresholds on where the X lies in that range (percent)
    awb_rb_gain gain_rb[4];  // the gains at those thresholds
};
static_assert(sizeof(awb_sky_View) == sizeof(awb_sky_Param), "awb_sky_View size");
static_assert(offsetof(awb_sky_View, x_low) == 52, "sky.x_low");
static_assert(offsetof(awb_sky_View, gain_rb) == 76, "sky.gain_rb");

// The locus probability over 11 distance knots.
struct awb_p2_curve {
    int32_t value[11];
};

// awb_prefercolor_Param: the locus distance tables of the light classes.
struct awb_prefercolor_View {
    int32_t word_0_326[327];
    awb_p2_curve p2_table[3][2];  // per light class: [0] for a point on side 1 of the locus, [1] side 0
    int32_t word_393_650[258];
};
static_assert(sizeof(awb_prefercolor_View) == sizeof(awb_prefercolor_Param), "awb_prefercolor_View size");
static_assert(offsetof(awb_prefercolor_View, p2_table) == 1308, "prefercolor.p2_table");

#endif  // AWB_TUNING_VIEW_H
