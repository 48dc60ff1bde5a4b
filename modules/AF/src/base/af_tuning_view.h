// Named views of the AF tuning sub-blocks. A sub-block is the byte image of one member of the
// database's group record (af_param_Records.h), and the host's NVRAM block has the same layout:
// code reaches a tuning word through its name here, never through a byte offset. A block's fields
// are named by the first code that reads or writes them; the rest stays reserved until then.
// Every view has its block's size, and every named field the offset the tuning tools write.
// All words are little-endian signed 32-bit unless declared otherwise.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "af_param_Records.h"

// af_calitable_Param: the focus table's calibration.
struct af_calitable_View {
    int32_t offset;       // absolute position of table entry 0
    int32_t norm_num;     // NormNum: table length 1..30; 3 or less: generated from OTP
    int32_t macro_num;    // MacroNum
    int32_t inf_idx_ofst; // InfIdxOfst: entries below the infinity entry
    int32_t mc_idx_ofst;  // McIdxOfst: entries above the macro entry
    int32_t pos[30];      // relative to offset; generated tables: [21] step, [24] OTP range, [25] real infinity
    int32_t reserved_140[3];
    int32_t fail_pos;     // FAIL_POS: added to hyperfocal and table positions
    int32_t reserved_156[6];
    int32_t large_aperture;  // above 100: frames x 10,000 + ratio threshold x 100
};
static_assert(offsetof(af_calitable_View, norm_num) == 4, "calitable.norm_num");
static_assert(offsetof(af_calitable_View, macro_num) == 8, "calitable.macro_num");
static_assert(offsetof(af_calitable_View, fail_pos) == 152, "calitable.fail_pos");
static_assert(sizeof(af_calitable_View) == sizeof(af_calitable_Param), "af_calitable_View size");
static_assert(offsetof(af_calitable_View, inf_idx_ofst) == 12, "calitable.inf_idx_ofst");
static_assert(offsetof(af_calitable_View, mc_idx_ofst) == 16, "calitable.mc_idx_ofst");
static_assert(offsetof(af_calitable_View, pos) == 20, "calitable.pos");
static_assert(offsetof(af_calitable_View, large_aperture) == 180, "calitable.large_aperture");

// af_hbtable_Param: the hybrid search's table, laid out as the first 140 bytes of the calibration.
struct af_hbtable_View {
    int32_t offset;       // absolute position of table entry 0
    int32_t norm_num;     // NormNum: table length 1..30; 3 or less: generated from OTP
    int32_t macro_num;    // MacroNum
    int32_t inf_idx_ofst; // InfIdxOfst
    int32_t mc_idx_ofst;  // McIdxOfst
    int32_t pos[30];      // relative to offset; generated tables: [21] step, [24] OTP range
};
static_assert(offsetof(af_hbtable_View, norm_num) == 4, "hbtable.norm_num");
static_assert(offsetof(af_hbtable_View, mc_idx_ofst) == 16, "hbtable.mc_idx_ofst");
static_assert(offsetof(af_hbtable_View, pos) == 20, "hbtable.pos");
static_assert(sizeof(af_hbtable_View) == sizeof(af_hbtable_Param), "af_hbtable_View size");

// af_hwthres_Param: the statistics hardware's per-ISO tables. Threshold tables in kind order:
// 0 PL H1, 1 PL V, 2 LC H2, 3 FD H1, 4 PRV H0, 5 PRV V.
struct af_hwthres_View {
    int32_t iso_num;      // i4ISONum: ISO levels used, at most 8
    int32_t iso[8];       // ascending
    int32_t sgg[7][8];    // SGG1..SGG7, one value per ISO level
    int32_t th[6][8];     // thresholds per kind, one value per ISO level
};
static_assert(offsetof(af_hwthres_View, iso) == 4, "hwthres.iso");
static_assert(offsetof(af_hwthres_View, sgg) == 36, "hwthres.sgg");
static_assert(offsetof(af_hwthres_View, th) == 260, "hwthres.th");
static_assert(sizeof(af_hwthres_View) == sizeof(af_hwthres_Param), "af_hwthres_View size");

struct af_common_View {
    int32_t reserved_0[1];
    int32_t stat_gain;            // i4StatGain: vertical-FV weight of the Stats module
    int32_t hw_config_latency;    // m_i4HWConfigLatency, frames
    int32_t inf_pos;              // i4InfPos: infinity reference of the Table module
    int32_t frame_time;           // frameT: default frame time, ms
    int32_t lens_group_20;        // the lens group's last word
    int32_t mf_step[4];  // lens group; also the manual-focus approach steps of levels 1..4
    int32_t fv_opt;               // default of "vendor.debug.af.fv_opt"
    int32_t main_word_44;         // kept in the Main buffer
    int32_t spot_roi_w;           // spot ROI width, percent (18 when 0)
    int32_t spot_roi_h;           // spot ROI height, percent (24 when 0)
    int32_t reserved_56[2];
    int32_t frame_delays;  // byte 0 AF-done delay, byte 1 FSC frame delay (frames)
    int32_t user_load_opt;  // non-zero: a user build gives the host no debug information
    int32_t reserved_72[1];
    int32_t posture_comp;         // i4PostureComp: 0 off, sign = direction, up x 1,000 + down
    int32_t posture_comp_mode;  // PostureCompMode: the idle step's threshold, percent of the posture scale; <= 0 off
    int32_t reserved_84[4];
    int32_t temp_error;           // TempError: start value of the LTC temperature error
    int32_t reserved_104[5];
    int32_t skip_insensor_zoom_fd;  // skipInsensorZoomFD; also handed to the scene input
    int32_t scenario;             // handed to the scene input
    int32_t dzoom_check;  // digital-zoom check; also the zoom-ROI ISO limit
    int32_t dzoom_ratio;
    int32_t reserved_140[2];
    int32_t lock_ev_range;        // default lock EV range (100 when 0)
    int32_t adp_comp_enable;      // AdpComp enable
    int32_t lens_moving_time_us;
    int32_t soft_ev_diff_thr;     // default soft-EV-difference threshold (10 when 0)
    int32_t full_frame_w;  // full-frame AF width
    int32_t full_frame_h;  // full-frame AF height
    int32_t reserved_172[1];
    int32_t word_176;             // written to 12 when 0
    int32_t reserved_180[19];
};
static_assert(sizeof(af_common_View) == sizeof(af_common_Param), "af_common_View size");
static_assert(offsetof(af_common_View, stat_gain) == 4, "common.stat_gain");
static_assert(offsetof(af_common_View, hw_config_latency) == 8, "common.hw_config_latency");
static_assert(offsetof(af_common_View, inf_pos) == 12, "common.inf_pos");
static_assert(offsetof(af_common_View, frame_time) == 16, "common.frame_time");
static_assert(offsetof(af_common_View, lens_group_20) == 20, "common.lens_group_20");
static_assert(offsetof(af_common_View, mf_step) == 24, "common.mf_step");
static_assert(offsetof(af_common_View, fv_opt) == 40, "common.fv_opt");
static_assert(offsetof(af_common_View, main_word_44) == 44, "common.main_word_44");
static_assert(offsetof(af_common_View, spot_roi_w) == 48, "common.spot_roi_w");
static_assert(offsetof(af_common_View, spot_roi_h) == 52, "common.spot_roi_h");
static_assert(offsetof(af_common_View, frame_delays) == 64, "common.frame_delays");
static_assert(offsetof(af_common_View, user_load_opt) == 68, "common.user_load_opt");
static_assert(offsetof(af_common_View, posture_comp) == 76, "common.posture_comp");
static_assert(offsetof(af_common_View, posture_comp_mode) == 80, "common.posture_comp_mode");
static_assert(offsetof(af_common_View, temp_error) == 100, "common.temp_error");
static_assert(offsetof(af_common_View, skip_insensor_zoom_fd) == 124, "common.skip_insensor_zoom_fd");
static_assert(offsetof(af_common_View, scenario) == 128, "common.scenario");
static_assert(offsetof(af_common_View, dzoom_check) == 132, "common.dzoom_check");
static_assert(offsetof(af_common_View, dzoom_ratio) == 136, "common.dzoom_ratio");
static_assert(offsetof(af_common_View, lock_ev_range) == 148, "common.lock_ev_range");
static_assert(offsetof(af_common_View, adp_comp_enable) == 152, "common.adp_comp_enable");
static_assert(offsetof(af_common_View, lens_moving_time_us) == 156, "common.lens_moving_time_us");
static_assert(offsetof(af_common_View, soft_ev_diff_thr) == 160, "common.soft_ev_diff_thr");
static_assert(offsetof(af_common_View, full_frame_w) == 164, "common.full_frame_w");
static_assert(offsetof(af_common_View, full_frame_h) == 168, "common.full_frame_h");
static_assert(offsetof(af_common_View, word_176) == 176, "common.word_176");

// af_search_Param: 64 words, read whole by the search adapter.
struct af_search_View {
    int32_t IsAFSearchEnabled;
    int32_t StepSizeMaxStart;
    int32_t StepSizeMaxSearch;
    int32_t ContrastFVRatioFlat;
    int32_t ContrastFVRatioSharp;
    int32_t ContrastFVRatioSub;
    int32_t ContrastFVDiffMinFlat;
    int32_t ContrastFVDiffMinSharp;
    int32_t ContrastFVDiffMinSub;
    int32_t ContrastSearchSpeed;
    int32_t PDFVRatioFlat;
    int32_t PDFVRatioSharp;
    int32_t PDFVRatioSub;
    int32_t PDFVDiffMinFlat;
    int32_t PDFVDiffMinSharp;
    int32_t PDFVDiffMinSub;
    int32_t PDSearchSpeed;
    int32_t PDSearchRange;
    int32_t PDFailPosConfidence;
    int32_t PDSearchSpeedLowLight;
    int32_t ISOLowLightMin;
    int32_t ISOLowLightMax;
    int32_t MovingFrameMinS;
    int32_t MovingFrameMinM;
    int32_t MovingFrameMinL;
    int32_t MovingDACDiffSM;
    int32_t MovingDACDiffML;
    int32_t ModeFlag;
    int32_t PDFailPosConfidenceFace;
    int32_t ContrastSearchSpeedZoom;
    int32_t ZoomRatioMin;
    int32_t ZoomRatioMax;
    int32_t BoundaryMinExtension;
    int32_t BoundaryMaxExtension;
    int32_t Reserved34;
    int32_t Reserved35;
    int32_t Reserved36;
    int32_t Reserved37;
    int32_t Reserved38;
    int32_t Reserved39;
    int32_t Reserved40;
    int32_t Reserved41;
    int32_t Reserved42;
    int32_t Reserved43;
    int32_t Reserved44;
    int32_t Reserved45;
    int32_t Reserved46;
    int32_t Reserved47;
    int32_t Reserved48;
    int32_t Reserved49;
    int32_t Reserved50;
    int32_t Reserved51;
    int32_t Reserved52;
    int32_t Reserved53;
    int32_t Reserved54;
    int32_t Reserved55;
    int32_t Reserved56;
    int32_t Reserved57;
    int32_t Reserved58;
    int32_t Reserved59;
    int32_t Reserved60;
    int32_t Reserved61;
    int32_t Reserved62;
    int32_t Reserved63;
};
static_assert(sizeof(af_search_View) == sizeof(af_search_Param), "af_search_View size");
static_assert(offsetof(af_search_View, IsAFSearchEnabled) == 0, "search.IsAFSearchEnabled");
static_assert(offsetof(af_search_View, StepSizeMaxStart) == 4, "search.StepSizeMaxStart");
static_assert(offsetof(af_search_View, StepSizeMaxSearch) == 8, "search.StepSizeMaxSearch");
static_assert(offsetof(af_search_View, ContrastFVRatioFlat) == 12, "search.ContrastFVRatioFlat");
static_assert(offsetof(af_search_View, ContrastFVRatioSharp) == 16, "search.ContrastFVRatioSharp");
static_assert(offsetof(af_search_View, ContrastFVRatioSub) == 20, "search.ContrastFVRatioSub");
static_assert(offsetof(af_search_View, ContrastFVDiffMinFlat) == 24, "search.ContrastFVDiffMinFlat");
static_assert(offsetof(af_search_View, ContrastFVDiffMinSharp) == 28, "search.ContrastFVDiffMinSharp");
static_assert(offsetof(af_search_View, ContrastFVDiffMinSub) == 32, "search.ContrastFVDiffMinSub");
static_assert(offsetof(af_search_View, ContrastSearchSpeed) == 36, "search.ContrastSearchSpeed");
static_assert(offsetof(af_search_View, PDFVRatioFlat) == 40, "search.PDFVRatioFlat");
static_assert(offsetof(af_search_View, PDFVRatioSharp) == 44, "search.PDFVRatioSharp");
static_assert(offsetof(af_search_View, PDFVRatioSub) == 48, "search.PDFVRatioSub");
static_assert(offsetof(af_search_View, PDFVDiffMinFlat) == 52, "search.PDFVDiffMinFlat");
static_assert(offsetof(af_search_View, PDFVDiffMinSharp) == 56, "search.PDFVDiffMinSharp");
static_assert(offsetof(af_search_View, PDFVDiffMinSub) == 60, "search.PDFVDiffMinSub");
static_assert(offsetof(af_search_View, PDSearchSpeed) == 64, "search.PDSearchSpeed");
static_assert(offsetof(af_search_View, PDSearchRange) == 68, "search.PDSearchRange");
static_assert(offsetof(af_search_View, PDFailPosConfidence) == 72, "search.PDFailPosConfidence");
static_assert(offsetof(af_search_View, PDSearchSpeedLowLight) == 76, "search.PDSearchSpeedLowLight");
static_assert(offsetof(af_search_View, ISOLowLightMin) == 80, "search.ISOLowLightMin");
static_assert(offsetof(af_search_View, ISOLowLightMax) == 84, "search.ISOLowLightMax");
static_assert(offsetof(af_search_View, MovingFrameMinS) == 88, "search.MovingFrameMinS");
static_assert(offsetof(af_search_View, MovingFrameMinM) == 92, "search.MovingFrameMinM");
static_assert(offsetof(af_search_View, MovingFrameMinL) == 96, "search.MovingFrameMinL");
static_assert(offsetof(af_search_View, MovingDACDiffSM) == 100, "search.MovingDACDiffSM");
static_assert(offsetof(af_search_View, MovingDACDiffML) == 104, "search.MovingDACDiffML");
static_assert(offsetof(af_search_View, ModeFlag) == 108, "search.ModeFlag");
static_assert(offsetof(af_search_View, PDFailPosConfidenceFace) == 112, "search.PDFailPosConfidenceFace");
static_assert(offsetof(af_search_View, ContrastSearchSpeedZoom) == 116, "search.ContrastSearchSpeedZoom");
static_assert(offsetof(af_search_View, ZoomRatioMin) == 120, "search.ZoomRatioMin");
static_assert(offsetof(af_search_View, ZoomRatioMax) == 124, "search.ZoomRatioMax");
static_assert(offsetof(af_search_View, BoundaryMinExtension) == 128, "search.BoundaryMinExtension");
static_assert(offsetof(af_search_View, BoundaryMaxExtension) == 132, "search.BoundaryMaxExtension");

// af_scene0_Param: the scene-change detectors, part one (read only).
struct af_scene0_View {
    int32_t reserved_0[13];
    int32_t gyro_chg_thr;
    int32_t gyro_chg_num;  // 0 disables the GYRO detector
    int32_t reserved_60[2];
    int32_t gyro_stb_thr;  // also the point-light scene counter's gyro limit
    int32_t gyro_stb_num;
    int32_t reserved_76[4];
    int32_t acce_chg_thr;
    int32_t acce_chg_num;  // 0 disables ACCE
    int32_t reserved_100[2];
    int32_t acce_stb_thr;
    int32_t acce_stb_num;
    int32_t reserved_116[2];
    int32_t gmv_num;  // change count x 1000 + stable count
    int32_t gmv_thr;  // change threshold x 1000 + stable threshold
    int32_t gmv_conf;  // change confidence x 1000 + stable confidence
    int32_t ld_dist;
    int32_t ld_conf;
    int32_t ld_chg_num;  // 0 disables LD
    int32_t ld_chg_thr;
    int32_t ld_stb_num;
    int32_t ld_stb_thr;
    int32_t pd_num;  // PD change count; 0 disables PD
    int32_t pd_chg_thr;  // high percentage x 1000 + low percentage
    int32_t reserved_168[2];
    int32_t pd_conf;  // confidence in the last two decimal digits
    int32_t reserved_180[1];
    int32_t tgt_chg_thr;  // high x 1000 + low
    int32_t tgt_chg_num;
    int32_t tgt_conf;
    int32_t tgt_fix_thr;  // high x 1000 + low
    int32_t tgt_fix_num;
    int32_t conf_weight_chg;  // low x 1000 + high
    int32_t reserved_208[3];
    int32_t pd_abnormal_cnt;
    int32_t variance_num;
    int32_t variance_thr;
    int32_t chk_err;
    int32_t defocus_thr;
    int32_t defocus_num;
    int32_t reserved_244[3];
};
static_assert(sizeof(af_scene0_View) == sizeof(af_scene0_Param), "af_scene0_View size");
static_assert(offsetof(af_scene0_View, gyro_chg_thr) == 52, "scene0.gyro_chg_thr");
static_assert(offsetof(af_scene0_View, gyro_chg_num) == 56, "scene0.gyro_chg_num");
static_assert(offsetof(af_scene0_View, gyro_stb_thr) == 68, "scene0.gyro_stb_thr");
static_assert(offsetof(af_scene0_View, gyro_stb_num) == 72, "scene0.gyro_stb_num");
static_assert(offsetof(af_scene0_View, acce_chg_thr) == 92, "scene0.acce_chg_thr");
static_assert(offsetof(af_scene0_View, acce_chg_num) == 96, "scene0.acce_chg_num");
static_assert(offsetof(af_scene0_View, acce_stb_thr) == 108, "scene0.acce_stb_thr");
static_assert(offsetof(af_scene0_View, acce_stb_num) == 112, "scene0.acce_stb_num");
static_assert(offsetof(af_scene0_View, gmv_num) == 124, "scene0.gmv_num");
static_assert(offsetof(af_scene0_View, gmv_thr) == 128, "scene0.gmv_thr");
static_assert(offsetof(af_scene0_View, gmv_conf) == 132, "scene0.gmv_conf");
static_assert(offsetof(af_scene0_View, ld_dist) == 136, "scene0.ld_dist");
static_assert(offsetof(af_scene0_View, ld_conf) == 140, "scene0.ld_conf");
static_assert(offsetof(af_scene0_View, ld_chg_num) == 144, "scene0.ld_chg_num");
static_assert(offsetof(af_scene0_View, ld_chg_thr) == 148, "scene0.ld_chg_thr");
static_assert(offsetof(af_scene0_View, ld_stb_num) == 152, "scene0.ld_stb_num");
static_assert(offsetof(af_scene0_View, ld_stb_thr) == 156, "scene0.ld_stb_thr");
static_assert(offsetof(af_scene0_View, pd_num) == 160, "scene0.pd_num");
static_assert(offsetof(af_scene0_View, pd_chg_thr) == 164, "scene0.pd_chg_thr");
static_assert(offsetof(af_scene0_View, pd_conf) == 176, "scene0.pd_conf");
static_assert(offsetof(af_scene0_View, tgt_chg_thr) == 184, "scene0.tgt_chg_thr");
static_assert(offsetof(af_scene0_View, tgt_chg_num) == 188, "scene0.tgt_chg_num");
static_assert(offsetof(af_scene0_View, tgt_conf) == 192, "scene0.tgt_conf");
static_assert(offsetof(af_scene0_View, tgt_fix_thr) == 196, "scene0.tgt_fix_thr");
static_assert(offsetof(af_scene0_View, tgt_fix_num) == 200, "scene0.tgt_fix_num");
static_assert(offsetof(af_scene0_View, conf_weight_chg) == 204, "scene0.conf_weight_chg");
static_assert(offsetof(af_scene0_View, pd_abnormal_cnt) == 220, "scene0.pd_abnormal_cnt");
static_assert(offsetof(af_scene0_View, variance_num) == 224, "scene0.variance_num");
static_assert(offsetof(af_scene0_View, variance_thr) == 228, "scene0.variance_thr");
static_assert(offsetof(af_scene0_View, chk_err) == 232, "scene0.chk_err");
static_assert(offsetof(af_scene0_View, defocus_thr) == 236, "scene0.defocus_thr");
static_assert(offsetof(af_scene0_View, defocus_num) == 240, "scene0.defocus_num");

// af_easytuning_Param: the easy-tuning words.
struct af_easytuning_View {
    int32_t reserved_0[23];
    int32_t macro_iso_limit;  // the macro-scene test runs below this ISO
    int32_t reserved_96[2];
    int32_t min_face_pct;  // the smallest face the face AF follows, percent
    int32_t reserved_108[37];
};
static_assert(offsetof(af_easytuning_View, macro_iso_limit) == 92, "easytuning.macro_iso_limit");
static_assert(offsetof(af_easytuning_View, min_face_pct) == 104, "easytuning.min_face_pct");
static_assert(sizeof(af_easytuning_View) == sizeof(af_easytuning_Param), "af_easytuning_View size");

struct af_coefs_View {
    int32_t reserved_0[6];
    int32_t flat_fv_active_idx;   // flatFVActiveIdx, clamped to 0..30
    int32_t ai_sky_enable;        // sky: AI sky enable
    int32_t reserved_32[2];
    int32_t cen_all_sky_mode;     // CenAllSkyMode
    int32_t sky_touch_mode;       // SkyTouchMode
    int32_t sky_scene_angle;      // SkySceneAngle
    int32_t sky_scene_lv;
    int32_t night_scene_lv;
    int32_t caf_win_fv_ext_iso;   // CAFWinFvExtISO
    int32_t caf_win_fv_ext_w;     // CAFWinFvExtW, percent (the spot ROI width when 0)
    int32_t caf_win_fv_ext_h;     // CAFWinFvExtH, percent (the spot ROI height when 0)
    int32_t main_word_72;         // kept in the Main buffer (30 when below 1)
    int32_t reserved_76[2];
    int32_t ai_enable;            // AI segmentation on
    int32_t ai_default_thr;       // every scene class's probability threshold (mod 1000; below 5: 4, written back)
    int32_t ai_sky_thr;           // class 16 (sky), mod 1000, below 16: 15
    int32_t ai_class2_thr;        // class 2, likewise
    int32_t ai_person_thr;        // class 12 and portrait classes 1..7, likewise
    int32_t ai_class1_thr;        // class 1, likewise
    int32_t ai_day_sky_lv;        // from this LV up the sky keeps its weight
    int32_t ai_night_sky_lv;      // below this LV too
    int32_t reserved_116[35];
};
static_assert(sizeof(af_coefs_View) == sizeof(af_coefs_Param), "af_coefs_View size");
static_assert(offsetof(af_coefs_View, flat_fv_active_idx) == 24, "coefs.flat_fv_active_idx");
static_assert(offsetof(af_coefs_View, ai_sky_enable) == 28, "coefs.ai_sky_enable");
static_assert(offsetof(af_coefs_View, cen_all_sky_mode) == 40, "coefs.cen_all_sky_mode");
static_assert(offsetof(af_coefs_View, sky_touch_mode) == 44, "coefs.sky_touch_mode");
static_assert(offsetof(af_coefs_View, sky_scene_angle) == 48, "coefs.sky_scene_angle");
static_assert(offsetof(af_coefs_View, sky_scene_lv) == 52, "coefs.sky_scene_lv");
static_assert(offsetof(af_coefs_View, night_scene_lv) == 56, "coefs.night_scene_lv");
static_assert(offsetof(af_coefs_View, caf_win_fv_ext_iso) == 60, "coefs.caf_win_fv_ext_iso");
static_assert(offsetof(af_coefs_View, caf_win_fv_ext_w) == 64, "coefs.caf_win_fv_ext_w");
static_assert(offsetof(af_coefs_View, caf_win_fv_ext_h) == 68, "coefs.caf_win_fv_ext_h");
static_assert(offsetof(af_coefs_View, main_word_72) == 72, "coefs.main_word_72");
static_assert(offsetof(af_coefs_View, ai_enable) == 84, "coefs.ai_enable");
static_assert(offsetof(af_coefs_View, ai_night_sky_lv) == 112, "coefs.ai_night_sky_lv");

// af_scene1_Param: the scene-change detectors, part two; the scene load rewrites some words in place.
struct af_scene1_View {
    int32_t reserved_0[3];
    int32_t gsum_chg_thr;  // the load keeps it modulo 10000
    int32_t gsum_chg_cnt;  // below 1 disables GSum
    int32_t gsum_chg_area;  // modulo 1000, 0 taken as 35
    int32_t gsum_stb;  // stable value x 1000 + stable threshold
    int32_t gsum_stb_cnt;  // below 1 disables GSum
    int32_t reserved_32[1];
    int32_t fv_chg_drop;
    int32_t fv_chg_rise;
    int32_t fv_chg_num;  // below 1 disables FV
    int32_t reserved_48[1];
    int32_t fv_stb_thr;
    int32_t fv_stb_num;  // below 1 disables FV
    int32_t reserved_60[1];
    int32_t infocus_judge_num;
    int32_t focus_tbl;  // high x 1000 + low
    int32_t focus_conf;  // high x 1000 + low
    int32_t focus_offset_low;
    int32_t focus_offset_high;
    int32_t focus_vari;
    int32_t hb_flags;  // bit 0 hbFocusInConv, bit 1 hbLowConfToCAF, bit 2 hbChkErr
    int32_t hb_priority_cnt;
    int32_t reserved_96[7];
    int32_t hist_chg_thr;
    int32_t hist_chg_num;  // below 1 disables HIST
    int32_t reserved_132[1];
    int32_t hist_stb;  // flatness limit x 10000 + stable threshold
    int32_t hist_stb_num;  // below 1 disables HIST
    int32_t reserved_144[7];
    int32_t hist_flat_thr;  // three thresholds in groups of three decimal digits
    int32_t hb_stb_level;  // row of the hybrid stable-count table, modulo 6
    int32_t reserved_180[4];
    int32_t anti_chk_num;
    int32_t anti_hist_coef;
    int32_t anti_pos_tbl_thr;
    int32_t reserved_208[2];
    int32_t anti_bits;  // low 16 bits active change bits, high 16 bits stable bits
    int32_t anti_exclude;
    int32_t reserved_224[8];
};
static_assert(sizeof(af_scene1_View) == sizeof(af_scene1_Param), "af_scene1_View size");
static_assert(offsetof(af_scene1_View, gsum_chg_thr) == 12, "scene1.gsum_chg_thr");
static_assert(offsetof(af_scene1_View, gsum_chg_cnt) == 16, "scene1.gsum_chg_cnt");
static_assert(offsetof(af_scene1_View, gsum_chg_area) == 20, "scene1.gsum_chg_area");
static_assert(offsetof(af_scene1_View, gsum_stb) == 24, "scene1.gsum_stb");
static_assert(offsetof(af_scene1_View, gsum_stb_cnt) == 28, "scene1.gsum_stb_cnt");
static_assert(offsetof(af_scene1_View, fv_chg_drop) == 36, "scene1.fv_chg_drop");
static_assert(offsetof(af_scene1_View, fv_chg_rise) == 40, "scene1.fv_chg_rise");
static_assert(offsetof(af_scene1_View, fv_chg_num) == 44, "scene1.fv_chg_num");
static_assert(offsetof(af_scene1_View, fv_stb_thr) == 52, "scene1.fv_stb_thr");
static_assert(offsetof(af_scene1_View, fv_stb_num) == 56, "scene1.fv_stb_num");
static_assert(offsetof(af_scene1_View, infocus_judge_num) == 64, "scene1.infocus_judge_num");
static_assert(offsetof(af_scene1_View, focus_tbl) == 68, "scene1.focus_tbl");
static_assert(offsetof(af_scene1_View, focus_conf) == 72, "scene1.focus_conf");
static_assert(offsetof(af_scene1_View, focus_offset_low) == 76, "scene1.focus_offset_low");
static_assert(offsetof(af_scene1_View, focus_offset_high) == 80, "scene1.focus_offset_high");
static_assert(offsetof(af_scene1_View, focus_vari) == 84, "scene1.focus_vari");
static_assert(offsetof(af_scene1_View, hb_flags) == 88, "scene1.hb_flags");
static_assert(offsetof(af_scene1_View, hb_priority_cnt) == 92, "scene1.hb_priority_cnt");
static_assert(offsetof(af_scene1_View, hist_chg_thr) == 124, "scene1.hist_chg_thr");
static_assert(offsetof(af_scene1_View, hist_chg_num) == 128, "scene1.hist_chg_num");
static_assert(offsetof(af_scene1_View, hist_stb) == 136, "scene1.hist_stb");
static_assert(offsetof(af_scene1_View, hist_stb_num) == 140, "scene1.hist_stb_num");
static_assert(offsetof(af_scene1_View, hist_flat_thr) == 172, "scene1.hist_flat_thr");
static_assert(offsetof(af_scene1_View, hb_stb_level) == 176, "scene1.hb_stb_level");
static_assert(offsetof(af_scene1_View, anti_chk_num) == 196, "scene1.anti_chk_num");
static_assert(offsetof(af_scene1_View, anti_hist_coef) == 200, "scene1.anti_hist_coef");
static_assert(offsetof(af_scene1_View, anti_pos_tbl_thr) == 204, "scene1.anti_pos_tbl_thr");
static_assert(offsetof(af_scene1_View, anti_bits) == 216, "scene1.anti_bits");
static_assert(offsetof(af_scene1_View, anti_exclude) == 220, "scene1.anti_exclude");

struct af_pl_View {
    int32_t version;       // mod 10 non-zero: v4.0; /10 the version level
    int32_t rtop;          // ratio threshold at AMin
    int32_t sa;            // area of the Sr rule
    int32_t sr;            // ratio of the Sa rule
    int32_t ba;            // area of the Br rule
    int32_t br;            // ratio of the Ba rule
    int32_t blimit;
    int32_t ctrl_bit;  // control word (212,018 when 0)
    int32_t reserved_32;
    int32_t abnormal_warea_th;  // per mille
    int32_t abnormal_tarea_th;  // per mille
    int32_t pos_frac_low;
    int32_t pos_frac_high;
    int32_t reserved_52;
    int32_t core_56;  // words from here named core_* are loaded here and read by the core
    int32_t core_60;
    int32_t core_64;
    int32_t ext_check_pct;
    int32_t core_72;
    int32_t reserved_76;
    int32_t iso_high;
    int32_t iso_low;
    int32_t area_high;
    int32_t area_low;
    int32_t outlier_cnt;
    int32_t core_100;  // 0: core_100_fallback
    int32_t core_104;  // 0: core_104_fallback
    int32_t search_range_pd;
    int32_t search_range_inf;
    int32_t pd_conf_th;
    int32_t pd_cnt_th;
    int32_t lv_th;
    int32_t pd_win;
    int32_t core_132;
    int32_t reserved_136;
    int32_t fs_step_rto;
    int32_t timeout;
    int32_t p_range;  // mod 10: P; tens: FsRangeMode
    int32_t reserved_152;
    int32_t step_mod;
    int32_t size;
    int32_t range_div;
    int32_t scnt_val_12;  // thousands: value 1, mod 1000: value 2
    int32_t scnt_pt_12;   // /100000: point 1, mod 100000: point 2
    int32_t scnt_val_03;
    int32_t scnt_pt_03;
    int32_t gsum_val_12;
    int32_t gsum_pt_12;
    int32_t gsum_val_03;
    int32_t gsum_pt_03;
    int32_t span_val_low;  // percent
    int32_t span_pt_low;
    int32_t span_val_high;
    int32_t span_pt_high;
    int32_t amin_x100;  // AMin x 100 + spare
    int32_t rmin_x100;  // RMin x 100 + InfPD_check
    int32_t amax_x100;  // AMax x 100 + InfPD_difTH
    int32_t rmax_x100;  // RMax x 100 + InfPD confidence threshold
    int32_t target_mode;
    int32_t small_pos_iso;  // mod 10000
    int32_t step_iso[3];    // three per word in thousands digits
    int32_t core_252;
    int32_t core_256;
    int32_t taf_nonsat_th;
    int32_t caf_nonsat_th;
    int32_t pd_gate_conf;    // mod 100: upper, /100: lower
    int32_t pd_gate_nonsat;  // mod 100: at the upper, /100: at the lower confidence
    int32_t sat_scene_nonsat;
    int32_t core_280;  // window threshold of the fine-search ROI choice
    int32_t huge_sat_pct;
    int32_t pl_fs;
    int32_t gsum_th;
    int32_t scnt_th;
    int32_t scnt_min;
    int32_t sat_hw_th;
    int32_t abnormal_gsum_th;
    int32_t abnormal_scnt_th;
    int32_t sample;
    int32_t track_lv_conf;  // mod 1000: lv, thousands: conf CAF, millions: conf TAF
    int32_t core_100_fallback;
    int32_t core_104_fallback;
    int32_t wrong_peak_enable;
    int32_t wrong_peak_dist;
    int32_t conf_th[6];
    int32_t scene_conf_th;
    int32_t scene_iso;  // both the capture and the video scene ISO
    int32_t hybrid_win_pct[2];  // hybrid window width, height, percent; 0: the computed size
    int32_t caf_roi_pct[2];     // CAF search ROI width, height, percent; 0: the computed size
    int32_t abnormal_ratio_th;
    int32_t lv_scene_scnt_th;
    int32_t qa;
    int32_t qr;
    int32_t pl_caf;
    int32_t plfv_ratio_th[2];
    int32_t plfv_peak_ratio_th[2];
    int32_t plfv_peak_th;
    int32_t reserved_428[21];
};
static_assert(sizeof(af_pl_View) == sizeof(af_pl_Param), "af_pl_View size");
static_assert(offsetof(af_pl_View, version) == 0, "pl.version");
static_assert(offsetof(af_pl_View, ctrl_bit) == 28, "pl.ctrl_bit");
static_assert(offsetof(af_pl_View, iso_high) == 80, "pl.iso_high");
static_assert(offsetof(af_pl_View, core_100) == 100, "pl.core_100");
static_assert(offsetof(af_pl_View, fs_step_rto) == 140, "pl.fs_step_rto");
static_assert(offsetof(af_pl_View, step_mod) == 156, "pl.step_mod");
static_assert(offsetof(af_pl_View, scnt_val_12) == 168, "pl.scnt_val_12");
static_assert(offsetof(af_pl_View, amin_x100) == 216, "pl.amin_x100");
static_assert(offsetof(af_pl_View, step_iso) == 240, "pl.step_iso");
static_assert(offsetof(af_pl_View, taf_nonsat_th) == 260, "pl.taf_nonsat_th");
static_assert(offsetof(af_pl_View, pl_fs) == 288, "pl.pl_fs");
static_assert(offsetof(af_pl_View, sat_hw_th) == 304, "pl.sat_hw_th");
static_assert(offsetof(af_pl_View, core_100_fallback) == 324, "pl.core_100_fallback");
static_assert(offsetof(af_pl_View, conf_th) == 340, "pl.conf_th");
static_assert(offsetof(af_pl_View, scene_iso) == 368, "pl.scene_iso");
static_assert(offsetof(af_pl_View, hybrid_win_pct) == 372, "pl.hybrid_win_pct");
static_assert(offsetof(af_pl_View, caf_roi_pct) == 380, "pl.caf_roi_pct");
static_assert(offsetof(af_pl_View, qa) == 396, "pl.qa");
static_assert(offsetof(af_pl_View, plfv_peak_th) == 424, "pl.plfv_peak_th");

struct af_hb_View {
    int32_t reserved_0;
    int32_t caf_win_pct[2];  // Track Win: the CAF window's share of the image with the hybrid on, percent; 0: 37, 38
    int32_t sub_win_cols;
    int32_t sub_win_rows;
    int32_t sub_win_ext_x_pct;
    int32_t sub_win_ext_y_pct;
    int32_t fv_sub_win_cols;
    int32_t fv_sub_win_rows;
    int32_t source0_delay[2];
    int32_t reserved_44[11];
    int32_t sub_win_fs;
    int32_t reserved_92[2];
    int32_t mov_low_conf_count;  // 1..1000
    int32_t mov_stable_timeout;  // 1..1000
    int32_t reserved_108[6];
    int32_t flags;  // bits 0, 1, 4, 7, 8, 9
    int32_t reserved_136;
    int32_t frame_ctrl_mov;
    int32_t multi_source[3];  // High, Mid, Low: hundreds LD, tens SD, units PD
    int32_t reserved_156;
    int32_t fs_stb_mask[2];  // [1] 88 when 0
    int32_t reserved_168[2];
    int32_t flash_track_num;
    int32_t flash_var;
    int32_t reserved_184[19];
    int32_t cen_priority_lv[2];  // 0..2
    int32_t flash_on_hybrid;  // 1 allows the hybrid, 0 allows it unless the flash is on, else forbids
    int32_t reserved_272;
    int32_t source2_select_mode;  // decimal digits
    int32_t source_select_mode;
    int32_t hysteresis;
    int32_t reserved_288;
    int32_t pl_thr;
    int32_t pl_weak;
    int32_t pl_strong;
    int32_t reserved_304[4];
    int32_t hunt_itv;
    int32_t hunt_delta;
    int32_t hunt_count;
    int32_t reserved_332;
    int32_t ext_fs_roi_iso;
    int32_t ext_fs_roi[2];  // 0..200
    int32_t reserved_348;
    int32_t low_light_size_pct;
    int32_t pd_classify_num;  // 2..5
    int32_t reserved_360[3];
    int32_t dyn_merge_iso;
    int32_t dist;  // mod 1000 at infinity, thousands at macro
    int32_t smooth;
    int32_t n_dist;
    int32_t spot_pd;
    int32_t spot_roi_w_pct;  // 18 when 0
    int32_t spot_roi_h_pct;  // 24 when 0
    int32_t second_ap_scale;
    int32_t corner_roi_type;  // mod 100; 4 selects the full-ROI window
    int32_t corner_roi_w_pct;
    int32_t corner_roi_h_pct;
    int32_t corner_offset_pct;
    int32_t corner_conf_thr;
    int32_t second_ap_roi_pct;
    int32_t no_fs_iso[2];
    int32_t no_fs_sat;
    int32_t no_fs_mac;
    int32_t no_fs_fd;
    int32_t fd_rop_thr;  // 100 when 0
    int32_t face_reset_window;  // hundreds lower, units upper frame age
    int32_t no_fs_switch;
    int32_t tar_limit_pct;
    int32_t abnormal_conf;
    int32_t depth_map_bits;
    int32_t reserved_472[3];
    int32_t zoom_spot_w_pct;  // 12 when 0
    int32_t zoom_spot_h_pct;  // 16 when 0
    int32_t source2_iso_limit;
    int32_t depth_thr;
    int32_t area_thr;
    int32_t reserved_504[2];
};
static_assert(sizeof(af_hb_View) == sizeof(af_hb_Param), "af_hb_View size");
static_assert(offsetof(af_hb_View, sub_win_cols) == 12, "hb.sub_win_cols");
static_assert(offsetof(af_hb_View, sub_win_rows) == 16, "hb.sub_win_rows");
static_assert(offsetof(af_hb_View, sub_win_ext_x_pct) == 20, "hb.sub_win_ext_x_pct");
static_assert(offsetof(af_hb_View, sub_win_ext_y_pct) == 24, "hb.sub_win_ext_y_pct");
static_assert(offsetof(af_hb_View, fv_sub_win_cols) == 28, "hb.fv_sub_win_cols");
static_assert(offsetof(af_hb_View, fv_sub_win_rows) == 32, "hb.fv_sub_win_rows");
static_assert(offsetof(af_hb_View, frame_ctrl_mov) == 140, "hb.frame_ctrl_mov");
static_assert(offsetof(af_hb_View, flash_on_hybrid) == 268, "hb.flash_on_hybrid");
static_assert(offsetof(af_hb_View, source_select_mode) == 280, "hb.source_select_mode");
static_assert(offsetof(af_hb_View, dist) == 376, "hb.dist");
static_assert(offsetof(af_hb_View, n_dist) == 384, "hb.n_dist");
static_assert(offsetof(af_hb_View, spot_pd) == 388, "hb.spot_pd");
static_assert(offsetof(af_hb_View, spot_roi_w_pct) == 392, "hb.spot_roi_w_pct");
static_assert(offsetof(af_hb_View, spot_roi_h_pct) == 396, "hb.spot_roi_h_pct");
static_assert(offsetof(af_hb_View, corner_roi_type) == 404, "hb.corner_roi_type");
static_assert(offsetof(af_hb_View, corner_roi_w_pct) == 408, "hb.corner_roi_w_pct");
static_assert(offsetof(af_hb_View, corner_roi_h_pct) == 412, "hb.corner_roi_h_pct");
static_assert(offsetof(af_hb_View, corner_offset_pct) == 416, "hb.corner_offset_pct");
static_assert(offsetof(af_hb_View, corner_conf_thr) == 420, "hb.corner_conf_thr");
static_assert(offsetof(af_hb_View, second_ap_roi_pct) == 424, "hb.second_ap_roi_pct");
static_assert(offsetof(af_hb_View, tar_limit_pct) == 460, "hb.tar_limit_pct");
static_assert(offsetof(af_hb_View, depth_map_bits) == 468, "hb.depth_map_bits");
static_assert(offsetof(af_hb_View, zoom_spot_w_pct) == 484, "hb.zoom_spot_w_pct");
static_assert(offsetof(af_hb_View, zoom_spot_h_pct) == 488, "hb.zoom_spot_h_pct");
static_assert(offsetof(af_hb_View, source0_delay) == 36, "hb.source0_delay");
static_assert(offsetof(af_hb_View, sub_win_fs) == 88, "hb.sub_win_fs");
static_assert(offsetof(af_hb_View, mov_low_conf_count) == 100, "hb.mov_low_conf_count");
static_assert(offsetof(af_hb_View, mov_stable_timeout) == 104, "hb.mov_stable_timeout");
static_assert(offsetof(af_hb_View, flags) == 132, "hb.flags");
static_assert(offsetof(af_hb_View, multi_source) == 144, "hb.multi_source");
static_assert(offsetof(af_hb_View, fs_stb_mask) == 160, "hb.fs_stb_mask");
static_assert(offsetof(af_hb_View, flash_track_num) == 176, "hb.flash_track_num");
static_assert(offsetof(af_hb_View, flash_var) == 180, "hb.flash_var");
static_assert(offsetof(af_hb_View, cen_priority_lv) == 260, "hb.cen_priority_lv");
static_assert(offsetof(af_hb_View, source2_select_mode) == 276, "hb.source2_select_mode");
static_assert(offsetof(af_hb_View, hysteresis) == 284, "hb.hysteresis");
static_assert(offsetof(af_hb_View, pl_thr) == 292, "hb.pl_thr");
static_assert(offsetof(af_hb_View, pl_strong) == 300, "hb.pl_strong");
static_assert(offsetof(af_hb_View, hunt_itv) == 320, "hb.hunt_itv");
static_assert(offsetof(af_hb_View, hunt_count) == 328, "hb.hunt_count");
static_assert(offsetof(af_hb_View, ext_fs_roi_iso) == 336, "hb.ext_fs_roi_iso");
static_assert(offsetof(af_hb_View, ext_fs_roi) == 340, "hb.ext_fs_roi");
static_assert(offsetof(af_hb_View, low_light_size_pct) == 352, "hb.low_light_size_pct");
static_assert(offsetof(af_hb_View, pd_classify_num) == 356, "hb.pd_classify_num");
static_assert(offsetof(af_hb_View, dyn_merge_iso) == 372, "hb.dyn_merge_iso");
static_assert(offsetof(af_hb_View, smooth) == 380, "hb.smooth");
static_assert(offsetof(af_hb_View, second_ap_scale) == 400, "hb.second_ap_scale");
static_assert(offsetof(af_hb_View, no_fs_iso) == 428, "hb.no_fs_iso");
static_assert(offsetof(af_hb_View, fd_rop_thr) == 448, "hb.fd_rop_thr");
static_assert(offsetof(af_hb_View, face_reset_window) == 452, "hb.face_reset_window");
static_assert(offsetof(af_hb_View, no_fs_switch) == 456, "hb.no_fs_switch");
static_assert(offsetof(af_hb_View, abnormal_conf) == 464, "hb.abnormal_conf");
static_assert(offsetof(af_hb_View, source2_iso_limit) == 492, "hb.source2_iso_limit");
static_assert(offsetof(af_hb_View, area_thr) == 500, "hb.area_thr");

struct af_pd_View {
    int32_t reserved_0;
    int32_t pd_enable;  // PD AF on
    int32_t caf_weak;  // mod 1000; thousands: moving-track weak
    int32_t caf_strong;
    int32_t taf_weak;
    int32_t taf_strong;  // mod 1000; thousands: no-track strong count
    int32_t source_weak;
    int32_t source_strong;
    int32_t wait_max;
    int32_t fd_weak;
    int32_t fd_strong;
    int32_t mode_inf;
    int32_t mov_speed_inf;
    int32_t mode_mac;
    int32_t mov_speed_mac;
    int32_t ext_inf;
    int32_t ext_mac;
    int32_t reserved_68;
    int32_t conv_thr_inf;  // mod 1000; thousands: at high ISO
    int32_t conv_thr_mac;
    int32_t track_speed;  // mod 1000; thousands: tracking confidence
    int32_t source2_delay[2];
    int32_t source2_caf_weak;
    int32_t source2_caf_strong;
    int32_t source2_conv_thr_inf;
    int32_t source2_conv_thr_mac;
    int32_t taf_mov_speed_inf;
    int32_t taf_mov_speed_mac;
    int32_t trigger_thr_inf;
    int32_t trigger_thr_mac;
    int32_t merge_select;  // 1..5
    int32_t center_weight;
    int32_t merge_fv_roi;
    int32_t merge_saturation_w;
    int32_t tracking_conv_num;  // mod 1000 at the first ISO; thousands at the last
    int32_t tracking_var;
    int32_t tracking_dac;
    int32_t select_sp;
    int32_t select_dist;
    int32_t select_conf;
    int32_t select_saturation;
    int32_t smooth;  // 0..100
    int32_t farlimit;
    int32_t trig_num;
    int32_t trig_var;
    int32_t wtable_sel[5];  // rows 4, 3, 2, 1, 0 of the history weights
    int32_t weak_lv_points[3];  // weak by LV: LV points
    int32_t conf_def_weak[3];  // weak thresholds at those points
    int32_t source2_fd_weak;
    int32_t source2_fd_strong;
    int32_t mov_speed_ext2_inf;
    int32_t mov_speed_ext2_mac;
    int32_t conf_w;
    int32_t ot_weak;
    int32_t ot_strong;
};
static_assert(sizeof(af_pd_View) == sizeof(af_pd_Param), "af_pd_View size");
static_assert(offsetof(af_pd_View, pd_enable) == 4, "pd.pd_enable");
static_assert(offsetof(af_pd_View, caf_weak) == 8, "pd.caf_weak");
static_assert(offsetof(af_pd_View, caf_strong) == 12, "pd.caf_strong");
static_assert(offsetof(af_pd_View, taf_strong) == 20, "pd.taf_strong");
static_assert(offsetof(af_pd_View, wait_max) == 32, "pd.wait_max");
static_assert(offsetof(af_pd_View, mode_inf) == 44, "pd.mode_inf");
static_assert(offsetof(af_pd_View, ext_mac) == 64, "pd.ext_mac");
static_assert(offsetof(af_pd_View, conv_thr_inf) == 72, "pd.conv_thr_inf");
static_assert(offsetof(af_pd_View, track_speed) == 80, "pd.track_speed");
static_assert(offsetof(af_pd_View, source2_caf_weak) == 92, "pd.source2_caf_weak");
static_assert(offsetof(af_pd_View, source2_conv_thr_inf) == 100, "pd.source2_conv_thr_inf");
static_assert(offsetof(af_pd_View, trigger_thr_inf) == 116, "pd.trigger_thr_inf");
static_assert(offsetof(af_pd_View, merge_select) == 124, "pd.merge_select");
static_assert(offsetof(af_pd_View, tracking_conv_num) == 140, "pd.tracking_conv_num");
static_assert(offsetof(af_pd_View, select_sp) == 152, "pd.select_sp");
static_assert(offsetof(af_pd_View, smooth) == 168, "pd.smooth");
static_assert(offsetof(af_pd_View, trig_num) == 176, "pd.trig_num");
static_assert(offsetof(af_pd_View, wtable_sel) == 184, "pd.wtable_sel");
static_assert(offsetof(af_pd_View, weak_lv_points) == 204, "pd.weak_lv_points");
static_assert(offsetof(af_pd_View, conf_def_weak) == 216, "pd.conf_def_weak");
static_assert(offsetof(af_pd_View, source2_fd_weak) == 228, "pd.source2_fd_weak");
static_assert(offsetof(af_pd_View, mov_speed_ext2_inf) == 236, "pd.mov_speed_ext2_inf");
static_assert(offsetof(af_pd_View, conf_w) == 244, "pd.conf_w");
static_assert(offsetof(af_pd_View, ot_strong) == 252, "pd.ot_strong");

// af_ld_Param: the laser source's tuning.
struct af_ld_View {
    int32_t reserved_0;
    int32_t ld_enable;  // laser AF on; "vendor.debug.af.laser_input" sets it in the host's block
    int32_t caf_weak;
    int32_t caf_strong;
    int32_t taf_weak;
    int32_t taf_strong;
    int32_t source_weak;
    int32_t source_strong;
    int32_t wait_max;
    int32_t reserved_36[2];
    int32_t mode_inf;
    int32_t track_speed_inf;
    int32_t mode_mac;
    int32_t track_speed_mac;
    int32_t ext_inf;
    int32_t ext_mac;
    int32_t reserved_68;
    int32_t conv_thr_inf;  // mod 1000; thousands: at high ISO
    int32_t conv_thr_mac;
    int32_t tracking;  // 25 when 0
    int32_t reserved_84[8];
    int32_t thr_inf;
    int32_t thr_mac;
    int32_t reserved_124[4];
    int32_t tracking_conv_num;
    int32_t tracking_var;
    int32_t tracking_dac;
    int32_t iso_gate;
    int32_t lv_gate;
    int32_t flat_gate;
    int32_t pd_agree_conf;
    int32_t pd_agree_dist;
    int32_t reserved_172;
    int32_t trig_num;
    int32_t trig_var;
    int32_t reserved_184[13];
    int32_t ext2_inf;
    int32_t ext2_mac;
    int32_t conf_w;
    int32_t reserved_248;
    int32_t inf_guard;  // 0..1,000,000
};
static_assert(sizeof(af_ld_View) == sizeof(af_ld_Param), "af_ld_View size");
static_assert(offsetof(af_ld_View, ld_enable) == 4, "ld.ld_enable");
static_assert(offsetof(af_ld_View, wait_max) == 32, "ld.wait_max");
static_assert(offsetof(af_ld_View, mode_inf) == 44, "ld.mode_inf");
static_assert(offsetof(af_ld_View, conv_thr_inf) == 72, "ld.conv_thr_inf");
static_assert(offsetof(af_ld_View, tracking) == 80, "ld.tracking");
static_assert(offsetof(af_ld_View, thr_inf) == 116, "ld.thr_inf");
static_assert(offsetof(af_ld_View, tracking_conv_num) == 140, "ld.tracking_conv_num");
static_assert(offsetof(af_ld_View, iso_gate) == 152, "ld.iso_gate");
static_assert(offsetof(af_ld_View, trig_num) == 176, "ld.trig_num");
static_assert(offsetof(af_ld_View, ext2_inf) == 236, "ld.ext2_inf");
static_assert(offsetof(af_ld_View, inf_guard) == 252, "ld.inf_guard");

// af_face_Param: the face words the face module and the scene judges read. Most of the face
// module's words pack several decimal fields; the face module decodes them, with its defaults.
struct af_face_View {
    int32_t fd_enable;  // last digit: face judges on; hundreds: one-shot on
    int32_t fd_trig_mode;  // last digit; 2 enables the fast-trigger confidence in digits 2-3
    int32_t reserved_8[3];
    int32_t off_input_num;  // offInputNum; also the object-tracking gap limit when revs gives none
    int32_t hw_win;  // digits: flags; width, height, upward shift in tenths of a percent (2 each)
    int32_t big_face_thr;  // last two digits
    int32_t lm_ext;  // digits: gap below the landmarks, mouth spread, landmark height, width, heights
    int32_t fd_ext;  // digits: extended height and width, face height and width (2 each)
    int32_t cv_side_tilt;  // digits: landmark and stable CV thresholds, side-face turn, tilt (2 each)
    int32_t fd_af_chg_mode;
    int32_t fd_af_chg_thr;
    int32_t fd_af_chg_range;  // raised to at least fd_af_chg_num by the scene load
    int32_t fd_af_chg_num;
    int32_t reserved_60[1];
    int32_t fd_af_stb;  // fast-stable threshold x 1000 + stable threshold; the face module's stable overlap, %
    int32_t fd_af_stb_range;  // raised to at least fd_af_stb_num by the scene load
    int32_t fd_af_stb_num;
    int32_t fd_af_brk_num;
    int32_t fd_af_fs_stb;  // bit mask
    int32_t fd_af_mov_stb;  // bit mask
    int32_t fd_af_trk_stb;  // bit mask
    int32_t fd_trig_num;  // hybrid-trigger count x 1000 + fast-trigger count
    int32_t reserved_96[3];
    int32_t fd_trig_vari;  // fast-trigger variance x 1000 + hybrid-trigger variance
    int32_t fd_hb_priority_num;
    int32_t fd_target_diff_thr;
    int32_t fd_priority_chk_num;
    int32_t lmcv_thr;
    int32_t posture_thr;
    int32_t reserved_132[6];
    int32_t hw_win_max_width_pct;
    int32_t hw_win_max_height_pct;
    int32_t pd7_shift_sign;  // 0 none, 1 negative, 2 positive
    int32_t pd7_size;  // width x 1000 + height, %
    int32_t pd7_shift_mag;
    int32_t reserved_176[1];
    int32_t fd_debug_flag;
    int32_t ipe_thr;  // histogram difference x 100 + face threshold
    int32_t ipe_size;  // width / 10 x 100 + height / 10, %
    int32_t reserved_192[1];
    int32_t pd8_size;  // width / 10 x 100 + height / 10, %
    int32_t pd8_spec;  // PD window 8 whole: sign, shift, width, height (see pd9_spec)
    int32_t pd_enables;  // digits: PD output slots 6, 5, 8
    int32_t reserved_208[1];
    int32_t pd9_spec;  // sign x 10^9 + shift x 10^6 + width x 1000 + height, %
    int32_t pd10_spec;  // as pd9_spec
    int32_t iso_tiny;  // digits: tiny-face threshold, its window's width and height at high ISO
    int32_t iso_win;  // digits: shift sign and magnitude, extreme ISO, width and height at high ISO
    int32_t cv_range;  // CV end x 100 + CV start
    int32_t side_win;  // digits: dynamic on, its ratio, side-face ratio, width and height
    int32_t side_rop;  // turn end x 100 + turn start, with side-face adaptation
    int32_t side_ext[2];  // digits: x shift, x extension, y extension (3 each); two groups
    int32_t dev_mode;
    int32_t fd_flags;  // bit 0: side-face adaptation
};
static_assert(sizeof(af_face_View) == sizeof(af_face_Param), "af_face_View size");
static_assert(offsetof(af_face_View, fd_enable) == 0, "face.fd_enable");
static_assert(offsetof(af_face_View, fd_trig_mode) == 4, "face.fd_trig_mode");
static_assert(offsetof(af_face_View, off_input_num) == 20, "face.off_input_num");
static_assert(offsetof(af_face_View, hw_win) == 24, "face.hw_win");
static_assert(offsetof(af_face_View, cv_side_tilt) == 40, "face.cv_side_tilt");
static_assert(offsetof(af_face_View, fd_af_chg_mode) == 44, "face.fd_af_chg_mode");
static_assert(offsetof(af_face_View, fd_af_chg_thr) == 48, "face.fd_af_chg_thr");
static_assert(offsetof(af_face_View, fd_af_chg_range) == 52, "face.fd_af_chg_range");
static_assert(offsetof(af_face_View, fd_af_chg_num) == 56, "face.fd_af_chg_num");
static_assert(offsetof(af_face_View, fd_af_stb) == 64, "face.fd_af_stb");
static_assert(offsetof(af_face_View, fd_af_stb_range) == 68, "face.fd_af_stb_range");
static_assert(offsetof(af_face_View, fd_af_stb_num) == 72, "face.fd_af_stb_num");
static_assert(offsetof(af_face_View, fd_af_brk_num) == 76, "face.fd_af_brk_num");
static_assert(offsetof(af_face_View, fd_af_fs_stb) == 80, "face.fd_af_fs_stb");
static_assert(offsetof(af_face_View, fd_af_mov_stb) == 84, "face.fd_af_mov_stb");
static_assert(offsetof(af_face_View, fd_af_trk_stb) == 88, "face.fd_af_trk_stb");
static_assert(offsetof(af_face_View, fd_trig_num) == 92, "face.fd_trig_num");
static_assert(offsetof(af_face_View, fd_trig_vari) == 108, "face.fd_trig_vari");
static_assert(offsetof(af_face_View, fd_hb_priority_num) == 112, "face.fd_hb_priority_num");
static_assert(offsetof(af_face_View, fd_target_diff_thr) == 116, "face.fd_target_diff_thr");
static_assert(offsetof(af_face_View, fd_priority_chk_num) == 120, "face.fd_priority_chk_num");
static_assert(offsetof(af_face_View, lmcv_thr) == 124, "face.lmcv_thr");
static_assert(offsetof(af_face_View, posture_thr) == 128, "face.posture_thr");
static_assert(offsetof(af_face_View, hw_win_max_width_pct) == 156, "face.hw_win_max_width_pct");
static_assert(offsetof(af_face_View, fd_debug_flag) == 180, "face.fd_debug_flag");
static_assert(offsetof(af_face_View, pd8_size) == 196, "face.pd8_size");
static_assert(offsetof(af_face_View, pd_enables) == 204, "face.pd_enables");
static_assert(offsetof(af_face_View, pd9_spec) == 212, "face.pd9_spec");
static_assert(offsetof(af_face_View, side_ext) == 240, "face.side_ext");
static_assert(offsetof(af_face_View, dev_mode) == 248, "face.dev_mode");
static_assert(offsetof(af_face_View, fd_flags) == 252, "face.fd_flags");


// af_temperr_Param: the lens temperature compensation's tuning.
struct af_temperr_View {
    int32_t enable;
    int32_t mode;           // 0 fixed TempError, 1 bias, 2 time curve
    int32_t bias;
    int32_t reserved_12;
    int32_t offset_temp;    // reference temperature
    int32_t offset_tuning;  // constant offset, DAC
    int32_t inf_dist_mm;    // infinity and macro distance of the lens calibration
    int32_t macro_dist_mm;
    int32_t reserved_32[18];
    uint32_t lut30[18];     // 30 fps table: 32 unsigned 18-bit values packed from bit 0 up
    int32_t slope;          // DAC per degree x 10000 of the start temperature
    uint32_t lut15[18];     // 15 fps table, packed the same way
    int32_t reserved_252;
};
static_assert(offsetof(af_temperr_View, offset_temp) == 16, "temperr.offset_temp");
static_assert(offsetof(af_temperr_View, lut30) == 104, "temperr.lut30");
static_assert(offsetof(af_temperr_View, slope) == 176, "temperr.slope");
static_assert(offsetof(af_temperr_View, lut15) == 180, "temperr.lut15");
static_assert(sizeof(af_temperr_View) == sizeof(af_temperr_Param), "af_temperr_View size");

// af_ze_Param: the zoom effect compensation's tuning.
struct af_ze_View {
    int32_t enable;       // cleared in the tuning copy when there is no scale data
    int32_t reserved_4[4];
    int32_t scale_ratio;  // change of magnification over the table span, hundredths of a percent
    int32_t margin;       // pixels kept free at the image border
    int32_t reserved_28[57];
};
static_assert(offsetof(af_ze_View, scale_ratio) == 20, "ze.scale_ratio");
static_assert(offsetof(af_ze_View, margin) == 24, "ze.margin");
static_assert(sizeof(af_ze_View) == sizeof(af_ze_Param), "af_ze_View size");

// af_dual_Param: the multi-camera synchronisation tuning.
struct af_dual_View {
    int32_t sync_words[7];  // copied whole to the sync module
    int32_t reserved_28[13];
    int32_t version;        // "SyncAF Param ver"
    int32_t reserved_84[9];
    int32_t manual_otp[4];  // infinity, macro, middle and one more word
    int32_t reserved_136[30];
};
static_assert(offsetof(af_dual_View, version) == 80, "dual.version");
static_assert(offsetof(af_dual_View, manual_otp) == 120, "dual.manual_otp");
static_assert(sizeof(af_dual_View) == sizeof(af_dual_Param), "af_dual_View size");

// af_scene2_Param: operation bits, search-change, AI-scene and object judges (bit masks unsigned).
struct af_scene2_View {
    uint32_t cd_chg_bits;  // bit masks: 0 is taken as the default and written back
    uint32_t cd_stb_bits;
    uint32_t hb_chg_bits;
    int32_t reserved_12[3];
    uint32_t focusing_chg_bits;
    int32_t reserved_28[9];
    int32_t search_period_cen;  // centre, face, AP
    int32_t search_period_fd;
    int32_t search_period_ap;
    int32_t search_tar_vari_cen;
    int32_t search_tar_vari_fd;
    int32_t search_tar_vari_ap;
    int32_t search_off_peak_cen;
    int32_t search_off_peak_fd;
    int32_t search_off_peak_ap;
    int32_t search_conf_thr_cen;
    int32_t search_conf_thr_fd;
    int32_t search_conf_thr_ap;
    int32_t ot_search_period;
    int32_t ot_search_tar_vari;
    int32_t ot_search_conf_thr;
    int32_t ot_search_off_peak;
    int32_t reserved_128[3];
    int32_t ai_sky_roi;  // probability x 1000 + area
    int32_t ai_sky_scene;
    int32_t ai_screen_roi;
    int32_t ai_screen_scene;
    int32_t inf_dac_thr;
    int32_t low_conf_sky_act;
    int32_t ai_screen_pd_check;
    int32_t ai_hybrid_check;
    int32_t reserved_172[7];
    int32_t ot_reserved;  // non-zero: the object words below are tuned
    int32_t ot_fast_trig_conf_thr;
    int32_t ot_fast_trig_num;
    int32_t ot_af_chg_mode;
    int32_t ot_af_chg_thr;
    int32_t ot_af_chg_num;
    int32_t ot_af_lost_chg_num;
    int32_t ot_af_stb_thr;
    int32_t ot_af_stb_num;
    int32_t reserved_236[5];
};
static_assert(sizeof(af_scene2_View) == sizeof(af_scene2_Param), "af_scene2_View size");
static_assert(offsetof(af_scene2_View, cd_chg_bits) == 0, "scene2.cd_chg_bits");
static_assert(offsetof(af_scene2_View, cd_stb_bits) == 4, "scene2.cd_stb_bits");
static_assert(offsetof(af_scene2_View, hb_chg_bits) == 8, "scene2.hb_chg_bits");
static_assert(offsetof(af_scene2_View, focusing_chg_bits) == 24, "scene2.focusing_chg_bits");
static_assert(offsetof(af_scene2_View, search_period_cen) == 64, "scene2.search_period_cen");
static_assert(offsetof(af_scene2_View, search_period_fd) == 68, "scene2.search_period_fd");
static_assert(offsetof(af_scene2_View, search_period_ap) == 72, "scene2.search_period_ap");
static_assert(offsetof(af_scene2_View, search_tar_vari_cen) == 76, "scene2.search_tar_vari_cen");
static_assert(offsetof(af_scene2_View, search_tar_vari_fd) == 80, "scene2.search_tar_vari_fd");
static_assert(offsetof(af_scene2_View, search_tar_vari_ap) == 84, "scene2.search_tar_vari_ap");
static_assert(offsetof(af_scene2_View, search_off_peak_cen) == 88, "scene2.search_off_peak_cen");
static_assert(offsetof(af_scene2_View, search_off_peak_fd) == 92, "scene2.search_off_peak_fd");
static_assert(offsetof(af_scene2_View, search_off_peak_ap) == 96, "scene2.search_off_peak_ap");
static_assert(offsetof(af_scene2_View, search_conf_thr_cen) == 100, "scene2.search_conf_thr_cen");
static_assert(offsetof(af_scene2_View, search_conf_thr_fd) == 104, "scene2.search_conf_thr_fd");
static_assert(offsetof(af_scene2_View, search_conf_thr_ap) == 108, "scene2.search_conf_thr_ap");
static_assert(offsetof(af_scene2_View, ot_search_period) == 112, "scene2.ot_search_period");
static_assert(offsetof(af_scene2_View, ot_search_tar_vari) == 116, "scene2.ot_search_tar_vari");
static_assert(offsetof(af_scene2_View, ot_search_conf_thr) == 120, "scene2.ot_search_conf_thr");
static_assert(offsetof(af_scene2_View, ot_search_off_peak) == 124, "scene2.ot_search_off_peak");
static_assert(offsetof(af_scene2_View, ai_sky_roi) == 140, "scene2.ai_sky_roi");
static_assert(offsetof(af_scene2_View, ai_sky_scene) == 144, "scene2.ai_sky_scene");
static_assert(offsetof(af_scene2_View, ai_screen_roi) == 148, "scene2.ai_screen_roi");
static_assert(offsetof(af_scene2_View, ai_screen_scene) == 152, "scene2.ai_screen_scene");
static_assert(offsetof(af_scene2_View, inf_dac_thr) == 156, "scene2.inf_dac_thr");
static_assert(offsetof(af_scene2_View, low_conf_sky_act) == 160, "scene2.low_conf_sky_act");
static_assert(offsetof(af_scene2_View, ai_screen_pd_check) == 164, "scene2.ai_screen_pd_check");
static_assert(offsetof(af_scene2_View, ai_hybrid_check) == 168, "scene2.ai_hybrid_check");
static_assert(offsetof(af_scene2_View, ot_reserved) == 200, "scene2.ot_reserved");
static_assert(offsetof(af_scene2_View, ot_fast_trig_conf_thr) == 204, "scene2.ot_fast_trig_conf_thr");
static_assert(offsetof(af_scene2_View, ot_fast_trig_num) == 208, "scene2.ot_fast_trig_num");
static_assert(offsetof(af_scene2_View, ot_af_chg_mode) == 212, "scene2.ot_af_chg_mode");
static_assert(offsetof(af_scene2_View, ot_af_chg_thr) == 216, "scene2.ot_af_chg_thr");
static_assert(offsetof(af_scene2_View, ot_af_chg_num) == 220, "scene2.ot_af_chg_num");
static_assert(offsetof(af_scene2_View, ot_af_lost_chg_num) == 224, "scene2.ot_af_lost_chg_num");
static_assert(offsetof(af_scene2_View, ot_af_stb_thr) == 228, "scene2.ot_af_stb_thr");
static_assert(offsetof(af_scene2_View, ot_af_stb_num) == 232, "scene2.ot_af_stb_num");

// af_lasercali_Param: no field of it is read.
struct af_lasercali_View {
    uint8_t raw[256];
};
static_assert(sizeof(af_lasercali_View) == sizeof(af_lasercali_Param), "af_lasercali_View size");

// af_revs_Param: the parameter version, the object-tracking gap limit and the object-tracking
// configuration words.
struct af_revs_View {
    int32_t version;  // "param ver"
    int32_t reserved_4[9];
    int32_t ot_gap_limit;  // frames an object-tracking result stays usable without a new one
    int32_t reserved_44[21];
    int32_t demo_en;            // 128
    int32_t fd_dist;            // 132
    int32_t ot_cnt;             // 136
    int32_t stb_thd;            // 140
    int32_t md_iso_thr;         // 144
    int32_t ot_overlap_thr;     // 148
    int32_t md_out_mode;        // 152
    int32_t face_depth_range;   // 156
    int32_t ot_skip_face_en;    // 160
    int32_t md_cur_pos_diff;    // 164
    int32_t ot_word_168;
    int32_t md_mode;            // 172
    int32_t md_chg_cnt[4];      // 176: in, out, in with a face, out with a face
    int32_t md_lv_thr;          // 192
    int32_t ot_word_196;
    int32_t reserved_200[14];
};
static_assert(offsetof(af_revs_View, ot_gap_limit) == 40, "revs.ot_gap_limit");
static_assert(offsetof(af_revs_View, demo_en) == 128, "revs.demo_en");
static_assert(offsetof(af_revs_View, md_chg_cnt) == 176, "revs.md_chg_cnt");
static_assert(offsetof(af_revs_View, md_lv_thr) == 192, "revs.md_lv_thr");
static_assert(offsetof(af_revs_View, ot_word_196) == 196, "revs.ot_word_196");
static_assert(sizeof(af_revs_View) == sizeof(af_revs_Param), "af_revs_View size");

// The optical-zoom block: the zoom and focus motors' limits and the zoom-tracking defaults.
struct af_opticalzoom_View {
    int32_t enable;           // 1: optical zoom on; non-zero: the motor limits apply and are reported
    int32_t focus_speed_max;  // focus motor, pps
    int32_t focus_speed_min;
    int32_t zoom_speed_max;   // zoom motor, pps
    int32_t zoom_speed_min;
    int32_t zoom_travel;
    int32_t reserved_24;
    int32_t zoom_pos_min;     // zoom group positions
    int32_t zoom_pos_max;
    int32_t zoom_track_mode;  // default zoom-tracking mode
    int32_t smooth_level;     // default zoom-tracking smooth level
    int32_t reserved_44;
    uint8_t zoom_index[28];   // zoom-factor index 0..100 of table entries 1 to 28 (entry 0 is 0, 29 is 100)
    uint16_t focal[30];       // focal length per entry
    uint16_t inf_dac[30];     // infinity focus DAC per entry; entries 0 and 1 both 0 select the built-in table
    uint16_t macro_dac[30];   // macro focus DAC per entry
};
static_assert(offsetof(af_opticalzoom_View, zoom_index) == 48, "opticalzoom.zoom_index");
static_assert(offsetof(af_opticalzoom_View, focal) == 76, "opticalzoom.focal");
static_assert(offsetof(af_opticalzoom_View, inf_dac) == 136, "opticalzoom.inf_dac");
static_assert(offsetof(af_opticalzoom_View, macro_dac) == 196, "opticalzoom.macro_dac");
static_assert(offsetof(af_opticalzoom_View, zoom_pos_min) == 28, "af_opticalzoom_View zoom range");
static_assert(offsetof(af_opticalzoom_View, smooth_level) == 40, "af_opticalzoom_View smooth level");
static_assert(sizeof(af_opticalzoom_View) == sizeof(af_opticalzoom_Param), "af_opticalzoom_View size");

// Word counts of the two sizes of tuning block (256 and 512 bytes).
inline constexpr int32_t kAfTuningWords256 = 64;
inline constexpr int32_t kAfTuningWords512 = 128;

// Replaces the 32-bit word at 4 x index bytes of a block of `words` words (the tuning tools'
// "coefficient" overrides name words by index); an index outside the block writes nothing.
inline void af_tuning_set_word(void* block, uint32_t words, uint32_t index, int32_t value) {
    if (block && index < words) memcpy(static_cast<uint8_t*>(block) + 4u * index, &value, sizeof value);
}
