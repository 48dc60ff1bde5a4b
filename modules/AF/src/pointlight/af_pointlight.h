// The PointLight module: point-light auto focus: detection of point light sources and their focus search.
// Its interface to the AF core: its working buffer (one per device, made by the slot operations),
// the tuning it reads and its per-frame records. It knows no other module's state: the core
// hands it each frame's inputs whole and takes its outputs.
#pragma once

#include <stdint.h>

#include "af_debug_list.h"
#include "af_tuning_view.h"

// The tuning it reads: the blocks of the parameter source in use, handed in by the core.
struct af_PointLight_Tuning {
    const af_pl_View* pl;
};

// The parameters loaded from af_pl_View by PointLight_SetParam (fallbacks and clamps applied).
// Words named core_* are kept for the core's point-light states, which alone read them.
struct af_PointLight_Param {
    int32_t v40;            // version mod 10 non-zero
    int32_t version_level;  // version / 10, or 7
    int32_t rtop, sa, sr, ba, br, blimit, qa, qr;
    int32_t amin, rmin, amax, rmax, spare;
    int32_t infpd_check, infpd_dif_th, infpd_conf_th;
    int32_t ctrl_bit;       // pl_caf_control_bit
    int32_t core_pct[2];    // bits 0..3 and 4..7, x 100
    int32_t ext_enable;     // bit 8
    int32_t inf_enable;     // bit 9
    int32_t core_bit10;
    int32_t max_enable;     // bit 11
    int32_t boost;          // bits 12..15: tenths added to 10
    int32_t scene_limit;    // bits 16..19 x -10
    int32_t scene_cen_check, scene_ap_check, scene_checkparam_enable, scene_check_enable, core_bit24;
    int32_t abnormal_warea_th, abnormal_tarea_th, abnormal_ratio_th;
    int32_t pos_frac_low, pos_frac_high, ext_check_pct;
    int32_t core_56, core_60, core_64, core_72, core_100, core_104, core_132, core_252, core_256, core_280;
    int32_t iso_high, iso_low, area_high, area_low, outlier_cnt;
    int32_t search_range_pd, search_range_inf, pd_conf_th, pd_cnt_th, lv_th, pd_win;
    int32_t fs_step_rto, timeout, p, fs_range_mode, step_mod, size, range_div;
    int32_t scnt_val[4], scnt_pt[4], gsum_val[4], gsum_pt[4];
    int32_t span_val[2], span_pt[2];  // low, high
    int32_t target_mode, small_pos_iso;
    int32_t step_iso[8];
    int32_t taf_nonsat_th, caf_nonsat_th;
    int32_t pd_gate_conf[2];    // lower, upper confidence
    int32_t pd_gate_nonsat[2];  // NonSat threshold at the lower, at the upper confidence
    int32_t sat_scene_nonsat, huge_sat_pct;
    int32_t pl_fs, pl_caf;
    int32_t gsum_th, scnt_th, scnt_min, sat_hw_th, abnormal_gsum_th, abnormal_scnt_th, sample;
    int32_t track_lv, conf_caf, conf_taf;
    int32_t wrong_peak_enable, wrong_peak_dist;
    int32_t conf_th[6];  // pl_conf_th1..6, percent
    int32_t scene_conf_th, scene_cap_iso, scene_video_iso;
    int32_t lv_scene_scnt_th;
    int32_t plfv_ratio_th[2], plfv_peak_ratio_th[2], plfv_peak_th;
};

// The samples of one scan (30 at most; written only through the sample accessors).
inline constexpr int32_t kAfPlSamples = 30;
struct af_PointLight_Samples {
    int32_t pos[kAfPlSamples];
    int32_t eq_pos[kAfPlSamples];
    int64_t fv[kAfPlSamples];
    int64_t spot_plfv[kAfPlSamples];  // from pl_stats
    int64_t gsum[kAfPlSamples];
    int32_t scnt[kAfPlSamples];
    int64_t total_area[kAfPlSamples];
    int64_t weight_area[kAfPlSamples];
    int64_t weight_ratio[kAfPlSamples];
    int64_t plfv[kAfPlSamples];
    int32_t pd_target[kAfPlSamples];
    int32_t pd_conf[kAfPlSamples];
};

// The core's per-frame inputs.
struct af_PointLight_Input {
    int32_t xs, ys, xe, ye, xnum, ynum, total;  // window geometry, block counts
    int32_t hist[32];                            // green histogram of the window
    int32_t scnt;                                // saturated count
    int32_t gpixel;                              // green-pixel count
    int64_t gsum;                                // green sum
    int32_t scnt_ref;                            // the reference saturated count
    int32_t sat_pct;                             // saturated percent
    int64_t spot_plfv;
    int32_t cur_pos;
    int32_t reset_pos[2];
    int64_t host_word;  // bytes 80..87 of the handle input
    int32_t iso, lv, scene_value, af_type;  // af_type 1 touch, 4 continuous
    int32_t sample_index;
    int32_t frame;
};

// The running extremes of one scan; indices count the samples of the scan.
struct af_PointLight_Scan {
    int32_t sample_count;
    int64_t warea_ratio;  // pl_stats' output
    int64_t cur_warea;
    int64_t gsum_max, gsum_min;
    int32_t gsum_max_index, gsum_min_index;
    int32_t scnt_max, scnt_min;  // the confidence's trackers (with lens positions)
    int32_t scnt_max_pos, scnt_min_pos;
    int64_t scnt_max64, scnt_min64;  // the scan's trackers
    int32_t scnt_max_index, scnt_min_index;
    int64_t warea_max, warea_min;
    int32_t weight_area_max_index, weight_area_min_index;
    int64_t ratio_max;
    int64_t tarea_max, tarea_min;
    int32_t total_area_max_index, total_area_min_index;
    int64_t plfv_max, plfv_min;
    int32_t plfv_max_index, plfv_min_index;
    int32_t pos_max, pos_min;
    int32_t left_plfvratio, left_plfvpeakratio, right_plfvpeakratio;
    int64_t last_warea_min, last_ratio;  // kept across a reset
};

struct af_PointLight_State {
    int32_t max_dac;
    int32_t param_size[2];
    int64_t hist_weight[32];
    af_PointLight_Input in;
    af_PointLight_Samples samples;
    af_PointLight_Scan scan;
    int32_t state;            // 2, 3: a point-light scene
    int32_t bright_bins;
    int32_t fit_rejected;
    int32_t fallback_inf;
    int32_t plfv_valid;
    int32_t dir;
    int32_t peak_found, peak_index;
    int32_t target_pos;
    int32_t inf_target;
    int32_t abnormal_scene;
    int32_t confidence;
    int32_t core_word;  // 5 after PointLight_Init
    int32_t ext_words[2];
    int32_t scene_iso;
    int32_t prepare_kind;
    int32_t focus_range[2];
    int32_t stat_words[2];
    int32_t pd_gate_nonsat_th;  // the PD gate's NonSat threshold at the last sample's confidence
    uint32_t device;
    af_DebugHook debug_hook;
    af_PointLight_Param param;
    int32_t has_record;
    af_pl_View record;  // the record the parameters were loaded from
};

// The working buffer (4,216 bytes, allocated zeroed at af_Init).
struct af_PointLight_Data {
    af_PointLight_State s;
    uint8_t reserved[4216 - sizeof(af_PointLight_State)];
};
static_assert(sizeof(af_PointLight_Data) == 4216, "af_PointLight_Data size");

// One frame's input, whole: the frame number, the lens position the frame was exposed at, and the
// window the core reads the point light in: its corners and block counts (blocks across, down and
// in all), its green-pixel count and its green sum.
struct af_PointLight_FrameIn {
    int32_t frame_number;
    int32_t lens_pos;
    int32_t xs, ys, xe, ye;
    int32_t xnum, ynum, total;
    int32_t gpixel;
    int64_t gsum;
};

// What the module decided for the frame.
struct af_PointLight_FrameOut {
    int32_t enabled;
    int32_t detected;  // 1: a point-light scene
};

int32_t AF_Create_PointLight(uint32_t device);
int32_t AF_Delete_PointLight(uint32_t device);
af_PointLight_Data* AF_GetBuf_PointLight(uint32_t device);
int32_t AF_GetState_PointLight(uint32_t device);

// One frame of the module.
void PointLight_RunFrame(af_PointLight_Data* data, const af_PointLight_FrameIn* in, af_PointLight_FrameOut* out);

// 1 while the max enable (bit 11 of the module's control word) is set, else 0.
int32_t PointLight_GetMaxFlag(const af_PointLight_Data* data);

// The module's values the AF information record and the search record carry; what each value
// measures is the module's to say.
struct af_PointLight_DebugValues {
    int32_t active;       // point light in use
    int32_t step;         // the step value
    int32_t nonsat_mean;  // the non-saturated mean
    int32_t value16;
    int64_t value64;
    int32_t search[3];    // the search record's three values
};
void PointLight_GetDebugValues(const af_PointLight_Data* data, af_PointLight_DebugValues* out);

// The module's values the step record puts into the AF information record.
struct af_PointLight_StepDebug {
    int32_t values16[8];
    int32_t value32;
    int64_t value64;
    int32_t tail16[4];
    int32_t tail8[4];
};
void PointLight_GetStepDebug(const af_PointLight_Data* data, af_PointLight_StepDebug* out);

// The Scnt above which a scene counts as point light (its statistics filter is the plain one).
int32_t PointLight_GetScntLimit(const af_PointLight_Data* data);
// A focus run starts: the contrast-search mark and its neighbour flag, the result and its
// companions are cleared (the core restarts its point-light scene counter beside it).
void PointLight_ResetForRun(af_PointLight_Data* data);
// The divisor that places the point-light search's bound on the published AF table.
int32_t PointLight_GetTableDivisor(const af_PointLight_Data* data);

// 1 while point-light AF is enabled, else 0.
int32_t PointLight_IsEnabled(const af_PointLight_Data* data);
// 1 while a point-light scene is being focused (a point-light result stands), else 0.
int32_t PointLight_IsActive(const af_PointLight_Data* data);
// Clears the scan statistics of a new run over [a, b] and keeps the focus range.
void PointLight_ResetStat(af_PointLight_Data* data, int32_t a, int32_t b);
void PointLight_SetFocusRange(af_PointLight_Data* data, int32_t min_pos, int32_t max_pos);
// Which kind of search is being prepared.
inline constexpr int32_t kAfPointLightPrepareContrast = 1;
inline constexpr int32_t kAfPointLightPrepareHybrid = 2;
void PointLight_MarkPrepare(af_PointLight_Data* data, int32_t kind);
// Clears the point-light result.
void PointLight_ClearResult(af_PointLight_Data* data);

// The frame's eight input bytes of the host, and the two statistics words of the frame's set-up.
void PointLight_SetFrameInput(af_PointLight_Data* data, const uint8_t bytes[8]);
void PointLight_SetStatWords(af_PointLight_Data* data, const int32_t words[2]);

// One frame of the hybrid move, as the core measured it in the FV window of the step: the window's
// green sum, G count, saturated count and saturated per mille, its histogram, the saturated
// count of the frame before (the reference) and the core's largest and smallest non-zero
// saturated counts of the run with the lens positions where they occurred. Stores them, computes
// the point-light confidence (PointLight_CalcConfidence) and returns it (0..100).
struct af_PointLight_TrackFrame {
    int32_t iso, lv, lens_pos;
    int64_t gsum;
    int32_t gpixel, scnt, scnt_ref, sat_pct;
    int32_t hist[32];
    int32_t scnt_max, scnt_max_pos, scnt_min, scnt_min_pos;
};
int32_t PointLight_TrackConfidence(af_PointLight_Data* data, const af_PointLight_TrackFrame* in);
// The point-light scene words of the move: the ISO limit the scene test used (pl_scene_iso), and
// the result (the state word: 3 a point light during the move, 0 none; negative keeps it).
void PointLight_SetMoveScene(af_PointLight_Data* data, int32_t scene_iso, int32_t result);

// ---- initialisation and tuning ----

void PointLight_Init(af_PointLight_Data* data, const af_pl_View* pl);
void PointLight_SetParam(af_PointLight_Data* data, const af_pl_View* pl);
void PointLight_SetSceneCheckParam(af_PointLight_Data* data, const af_pl_View* pl);
// The saturation threshold the statistics hardware takes (SatHWTH).
int32_t PointLight_GetSatHwTh(const af_PointLight_Data* data);
void PointLight_SetMaxDac(af_PointLight_Data* data, int32_t max_dac);
void PointLight_SetDebugHook(af_PointLight_Data* data, af_DebugHook hook, uint32_t device);
// Forwards to the installed debug-information adder (flag bit 0 only); 0 without one.
int32_t PointLight_AddDebugInfo(af_PointLight_Data* data, uint32_t id, uint32_t value, uint32_t flag);

// ---- per-sample statistics and the point-light decisions ----

// Writes one sample's core values; an index outside 0..29 is refused with a log line (0 returned).
int32_t PointLight_SetSample(af_PointLight_Data* data, int32_t index, int32_t pos, int32_t eq_pos, int64_t fv,
                             int64_t gsum, int32_t scnt, int64_t plfv, int32_t pd_target, int32_t pd_conf);
// The sample statistics of the frame at the input's sample index.
void pl_stats(af_PointLight_Data* data, int32_t frame);
// 0 no point light, 1 abnormal, 2 enter point-light focusing.
int32_t PointLight_CheckEnter(af_PointLight_Data* data, uint32_t x, uint32_t y, uint32_t left, uint32_t right,
                              uint32_t top, uint32_t bottom, int32_t display);
int32_t PointLight_CalcNonSatGMean(const af_PointLight_Data* data);
void PointLight_CalcConfidence(af_PointLight_Data* data);
int32_t PointLight_CheckPLFV(const af_PointLight_Data* data);
int32_t PointLight_CheckPLFVDiff(const af_PointLight_Data* data);
int32_t PointLight_IsPlScene(const af_PointLight_Data* data);
int32_t PointLight_IsPlSceneByLV(const af_PointLight_Data* data);
int32_t PointLight_GetStopFlag(const af_PointLight_Data* data);
int32_t PointLight_GetExtFlag(const af_PointLight_Data* data);

// ---- the point-light focus search ----

// 1 while the fine search should treat the scene as a point light, else 0.
int32_t FsOnPL(af_PointLight_Data* data);
// The continuous-AF twin of FsOnPL, without its SCnt-minimum, PD and NonSat gates.
int32_t CafOnPL(af_PointLight_Data* data);
// The fitted peak of three samples (equivalent positions when eq_flag), or 0.
int32_t Fitting_error(const int32_t pos[3], const int32_t eq_pos[3], const int64_t values[3], int32_t eq_flag);
// The lens position refined around sample k of a curve with a maximum (Max) or a minimum (Min);
// sets the fit-rejected flag. range_b and range_c are the ends of the search range.
int32_t PointLight_ModifyPosMax(af_PointLight_Data* data, int32_t k, const int64_t* curve, int32_t inf_pos,
                                int32_t range_b, int32_t range_c);
int32_t PointLight_ModifyPosMin(af_PointLight_Data* data, int32_t k, const int64_t* curve, int32_t inf_pos,
                                int32_t range_b, int32_t range_c);
// The scan's best position; *curve_out says which curve chose it (0 PLFV, 4 weighted, 5 total area).
int32_t PointLight_SelectPos(af_PointLight_Data* data, int32_t inf_pos, int32_t* curve_out, int32_t range_b,
                             int32_t range_c);
// One step of the PD-assisted point-light fine search at the current sample: the lens is at
// cur_pos and would go to next_pos by fs_step. Writes the step into *step_out; when the scan ends
// (the infinity position is taken, or the scan has passed the light and PDAF_pl_peak chooses)
// the step leads to that target within table_start..table_end and *fit_out becomes 4, else
// *fit_out is left as it was. eq_flag fits on the equivalent positions; sample_limit bounds the
// samples the peak choice reads; pd_min_init starts the search for the smallest PD target.
// Returns 0.
int32_t PDAF_pl_FS(af_PointLight_Data* data, int32_t cur_pos, int32_t next_pos, int32_t fs_step, int32_t inf_pos,
                   int32_t table_start, int32_t table_end, int32_t* step_out, int32_t* fit_out, int32_t eq_flag,
                   int32_t sample_limit, int32_t pd_min_init);
// The peak of a point-light scan from its curves before and after the peak index; the infinity
// position when no curve gives one (or a huge light's peak lies too far from it). Records debug
// entries 77 (FV, then PLFV), 78 (SCnt), 79 (weighted area) and 81 (GSum) when an adder is installed.
int32_t PDAF_pl_peak(af_PointLight_Data* data, int32_t inf_pos, int32_t eq_flag, int32_t sample_limit);
// The StepISO value at the frame's ISO over an 8-entry ISO axis.
int32_t PointLight_GetLevel(const af_PointLight_Data* data, const int32_t iso_axis[8]);

// ---- the core's point-light table walk and its per-step feed ----

// The sample indices and PLFV ratios of the running scan the walk decides on (0: no value), and
// the four ratio thresholds T1..T4.
struct af_PointLight_WalkValues {
    int32_t wmin, wmax;  // weighted area minimum, maximum
    int32_t tmin, tmax;  // total area minimum, maximum
    int32_t gmax;        // GSum maximum
    int32_t pmax, pmin;  // spot PLFV maximum, minimum
    int32_t lr, lpr, rpr;  // left ratio, left and right peak ratios, per mille
    int32_t t[4];          // T1, T2 (ratio), T3, T4 (peak ratio)
};
void PointLight_GetWalkValues(const af_PointLight_Data* data, af_PointLight_WalkValues* out);

// One search step's statistics of the focus-value window, as the core hands them over.
struct af_PointLight_StepSample {
    int32_t index;            // the step index (sample index of the scan)
    int32_t iso, lv, angle;
    int32_t pos;              // the lens position of the step
    int32_t scnt;
    int64_t fv, spot_plfv;
    int32_t xs, ys, xe, ye;   // the window's corners
    int32_t hist[32];         // the window information
};
void PointLight_SetStepSample(af_PointLight_Data* data, const af_PointLight_StepSample* in);
// The point-light result (the state word: 2 and 3 a point-light scene, 3 set by the fine search).
int32_t PointLight_GetResult(const af_PointLight_Data* data);
void PointLight_SetResult(af_PointLight_Data* data, int32_t result);
// The abnormal-scene flag of the entering decision, and its clear.
int32_t PointLight_GetAbnormal(const af_PointLight_Data* data);
void PointLight_ClearAbnormal(af_PointLight_Data* data);
int32_t PointLight_GetConfidence(const af_PointLight_Data* data);
// The fine search's direction, kept with the scan.
void PointLight_SetDirection(af_PointLight_Data* data, int32_t dir);
