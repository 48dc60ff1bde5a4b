// The PointLight module's point-light focus search.
#pragma once

#include <stdint.h>

#include "af_pointlight_data.h"
#include "af_pointlight_frame.h"
#include "af_pointlight_walk.h"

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

// The hybrid fine search's start: the scan statistics start afresh over the run's focus range
// (PointLight_ResetStat), and the module answers the words of its tuning the core's permission
// test and start line read: the divisor that places the point-light bound on the hybrid table
// (PointLight_GetTableDivisor), the centre region (percent of the image) the AF area's centre
// must lie in, the tilt below which the search is refused, and the ISO limits of the
// continuous-AF picture mode and of the other modes.
struct af_PointLight_FineStart {
    int32_t table_divisor;
    int32_t centre_pct;
    int32_t angle_limit;
    int32_t scene_video_iso, scene_cap_iso;
};
void PointLight_StartFineSearch(af_PointLight_Data* data, const af_PointLight_RunRange* range,
                                af_PointLight_FineStart* out);
// The core's permission test at the start, on the words the start answered: the search direction
// is kept with the scan, the PLFV check is made when the core's test leaves the permission to it
// (`check_plfv`), and a fine-search result (3) is dropped when the core asks it
// (`drop_fs_result`: a face or object the depth map confirms). Answers the PLFV check, 0 when not
// asked. A call of its own: the check's log line follows the core's bounds line, which reads the
// start's words.
struct af_PointLight_FinePermitIn {
    int32_t dir;
    int32_t check_plfv;
    int32_t drop_fs_result;
};
int32_t PointLight_PermitFineSearch(af_PointLight_Data* data, const af_PointLight_FinePermitIn* in);

// One step of the hybrid fine search, the sample the core measured in the step's window: the
// sample (index, ISO, LV, tilt, lens position, Scnt, FV, spot PLFV, window corners, histogram),
// its equivalent position, the frame's PD target and confidence, the frame number, whether a
// standing result goes first (a face ROI), the core's permission of the point-light search, the
// search's frame count (its log line), the hybrid table's interval at the lens and the ISO axis
// the interval is scaled on (`has_iso_axis`), and what PDAF_pl_FS takes: the infinity position,
// the table's ends, the equivalent-position fit flag, the sample bound and the start of the
// smallest-PD-target search.
struct af_PointLight_FineStepIn {
    af_PointLight_StepSample sample;
    int32_t eq_pos;
    int32_t pd_target, pd_conf;
    int32_t frame_number;
    int32_t clear_result;
    int32_t permit;
    int32_t frames;
    int32_t table_step;
    int32_t has_iso_axis;
    int32_t iso_axis[8];
    int32_t inf_pos, table_start, table_end;
    int32_t eq_flag, sample_limit, pd_min_init;
};
// What the step decided: the StepISO level (percent; 100 without an axis) the table interval was
// scaled by, whether the scene was a point light after the sample's statistics (before the step's
// own result), the result word after the step, whether the point-light search chose the step
// (else `step` is the scaled interval, which the core turns to its direction), the step, the fit
// (4: the scan's target found) and the frame count after which the search times out.
struct af_PointLight_FineStepOut {
    int32_t level;
    int32_t scene;
    int32_t result;
    int32_t searched;
    int32_t step;
    int32_t fit;
    int32_t timeout;
};
void PointLight_FineStep(af_PointLight_Data* data, const af_PointLight_FineStepIn* in, af_PointLight_FineStepOut* out);
