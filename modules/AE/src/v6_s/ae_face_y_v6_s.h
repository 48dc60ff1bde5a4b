// The steps of the v6_s face luminance that pair the face result with the statistics frame the
// face detector saw: the FDY index of the frame, the five-slot ring of luminance grids matched by
// magic number, the search around the first face's window in the matched frame, the second
// measure set on it, its rescaling to the current exposure and the choice of the measure that
// feeds the smoothing; beside them the face dynamic range on the v6_s statistics and the reserve
// ROI of the last robust face.
//
// Luminances are 12-bit. FDY indexes are fine exposure indexes; two frames' values are brought
// to one exposure by floor((2^(difference / 100) + 0.00048) x 1024) >> 10.
#pragma once

#include <stdint.h>

struct ae_algo_data;

// The frame's face luminance of platform v6_s (the FDY the face target meters for, the robust
// flag and unstable code, the reserve ROI and the smoothing history) from the face state and the
// v6_s statistics. Returns 0.
int32_t cal_fd_y_v6_s(ae_algo_data* instance);

// The fine index at which this frame's statistics were taken: the current fine index less the
// deltas of the last c frames (c the AE cycle, 0..4; another cycle keeps the last FDY index).
void cal_fdy_idx(ae_algo_data* instance);

// Copies the frame's luminance grid and header (statistics and face magic numbers, key, FDY
// index) into ring slot (face frame counter mod 5).
void fill_aao_fd_sync_data(ae_algo_data* instance);

// Finds the ring slot of the face result's statistics frame (the highest-numbered of several) and
// copies it into the match buffer; without one, the last match stays and the no-match flag is set.
void aao_fd_roi_sync(ae_algo_data* instance);

// The search mean and weighted mean of the first face in the matched frame: its window as it is
// while the face is new (found count below 2), else the window among the (2r + 1)^2 shifted by up
// to r blocks whose mean is nearest the previous search mean brought to the matched exposure. r
// is held to 0..1. Every candidate's mean divides by the unshifted window's area.
void cal_fdy_search(ae_algo_data* instance);

// The second measure set of every face on the match buffer: mean, weighted mean and per-face FDY
// (the weighted mean when the tuning says so), and the first face's landmark luminance.
void cal_fdy_set2(ae_algo_data* instance);

// Without a match the first face's set-2 values and the search weighted mean fall back to the
// previous frame's; when the matched slot moved on, they are brought to the final match's FDY index.
void fdy_ev_comp(ae_algo_data* instance);

// The measure the smoothing history takes by the tuning's select type (1 search weighted mean,
// 2 set-2 mean, 3 set-2 weighted mean, 4 set-2 landmark luminance); w for another type.
int32_t fdy_select(ae_algo_data* instance, int32_t w);

// The face dynamic range of face i from the face histogram over its crop ROI, by the v6_s
// histogram rules; clears the histogram.
int32_t fd_dr_cal(ae_algo_data* instance, uint32_t face);

// Keeps every present face's scaled ROI and the first face's landmark window as the reserve.
void save_fd_rsv_roi_v6_s(ae_algo_data* instance);

// The end of the frame for these steps: the search results, the first face's set-2 values and the
// matched slot become the previous frame's, the FDY-index history moves by one.
void fdy_sync_bookkeeping(ae_algo_data* instance);

// The face stability window step and history pushes on the v6_s state (the v7_0 steps; the
// window step's log names no face state).
void update_fd_stat_para_v6_s(ae_algo_data* instance);
void check_fd_motion_v6_s(ae_algo_data* instance, int32_t n);
void check_fd_size_v6_s(ae_algo_data* instance, int32_t n);
void check_gyro_v6_s(ae_algo_data* instance, int32_t n);
void check_acc_v6_s(ae_algo_data* instance, int32_t n);
void check_lmcv_v6_s(ae_algo_data* instance, int32_t n);
void check_lmrop_v6_s(ae_algo_data* instance, int32_t n);
void check_scenediff_v6_s(ae_algo_data* instance, int32_t fdy, int32_t cwv, int32_t delta_idx);
