// The PointLight module's point-light focus search.
#pragma once

#include <stdint.h>

#include "af_pointlight_data.h"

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
