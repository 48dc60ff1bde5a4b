// Statistics readiness and metering statistics of platform v7_0.
//
// The ready checks validate the statistics buffers of a main call and point the instance at their
// regions; the main check also keeps the frame bookkeeping that decides whether a frame is used.
// The metering steps then compute, over the frame's AAO blocks, the Gaussian weights of the
// metering window, the weighted centre value (CWV) and plain averages with two histograms, the
// binned colour sums, the raw colour means and the face and AI-face statistics. The statistics
// buffer layout is ae_stat_layout.h.
//
// A buffer is used only when its declared size covers the whole layout and its AAO grid is 1..128
// blocks per side; windows are kept inside the grid; counts taken from tuning or from the
// statistics are held to the arrays they index. The host's buffer is never written: what the
// checks or the EV-compensation restore change is a copy in the instance.
#pragma once

#include <stdint.h>

#include "ae_stat_layout.h"
#include "ae_stat_state_v7_0.h"

struct ae_algo_data;
struct ae_platform_policy;

// The AAO grid of a block of AAO data: 1 with *w and *h set when both lie in 1..128, else 0.
int32_t ae_aao_grid(const uint8_t* aao, uint32_t* w, uint32_t* h);

// The main statistics (main item 1): 1 when the frame may be used, 0 when there is no usable
// buffer or the request is older than the statistics. Points the instance at the regions (at
// copies under EV-compensation restore), disables a metering map whose size differs from the
// grid, keeps the request/key bookkeeping and the twelve histogram counts.
int32_t is_stat_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat);

// The same checks without the frame bookkeeping and without touching the histogram-valid flag.
int32_t is_main_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat);

// The face, AI-face and AI-scene statistics (main items 4, 6, 5): point their records at the
// regions of a usable buffer, or clear them. Return 1.
int32_t is_face_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_aifa_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat);
int32_t is_aisa_ready_v7_0(ae_algo_data* instance, const ae_stat_desc* stat);
// The v7 operations under a platform's log head (tag: the operation's name on that platform).
int32_t is_stat_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* tag);
int32_t is_main_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* tag);
int32_t is_face_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* tag);
void get_fd_stat_v7(ae_algo_data* instance, ae_fd_stat* fd, const char* tag);
void get_aifa_stat_v7(ae_algo_data* instance, ae_aifa_stat* aifa, const char* tag);
void check_meter_stat_v7(const ae_algo_data* instance, ae_stat_calc_result* result, const char* tag);
// The same; the missing-item warning under warn_mask (0: always).
int32_t is_aifa_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* tag, uint32_t warn_mask);
int32_t is_aisa_ready_v7(ae_algo_data* instance, const ae_stat_desc* stat, const char* tag, uint32_t warn_mask);

// Rebuilds the weights of the window over the grid of aao while table->update is set, then clears
// the flag. A window that has no block inside the grid leaves every weight 0 (logged).
void get_weighting_table_v7_0(ae_weighting_table* table, const ae_meter_window* window, const uint8_t* aao);
// The same under a platform's log head; row_sigma_product: the row weights spread by
// sigma_w x sigma_h instead of sigma_h^2 (v7_s).
void get_weighting_table_v7(ae_weighting_table* table, const ae_meter_window* window, const uint8_t* aao,
                            const ae_platform_policy& p, bool row_sigma_product);

// Recomputes the bin of every block when the grid of aao differs from the map's.
void calc_binning_map_idx(ae_binning_map* map, const uint8_t* aao);

// The AAI table of the metering tuning spread over the grid (one byte per block), when the
// tuning enables it.
void get_aai_table_v7_0(const ae_algo_data* instance, uint8_t* table, uint32_t aao_w, uint32_t aao_h);
void get_aai_table_v7(const ae_algo_data* instance, uint8_t* table, uint32_t aao_w, uint32_t aao_h,
                      const ae_platform_policy& p);

// Tests set this to run the metering kernels' plain loops where a vector form exists, so that
// both are checked on every build.
extern bool ae_stat_plain_kernels;

// The metering statistics of the window: weighted and plain means of Y and L, their HDR forms
// (hdr_ratio x1000), the saturated blocks and the two histograms. map may be null; an enabled map
// skips the blocks whose byte is 0.
void get_stat_calc_7_0(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                       const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio);
// The same with a floor under the weighted Y (v7_s: 1, so that a black frame still has a
// luminance whose log the metering can take; v7_0: 0).
void get_stat_calc_v7(ae_stat_calc_result* result, const ae_meter_window* window, const ae_weighting_table* weights,
                      const uint8_t* aao, const uint8_t* map, uint32_t hdr_ratio, uint32_t min_cwv_y);

// Binned statistics of the whole grid, colour planes weighted by the AWB pre-gains (R, G, B; 512 =
// 1x; any zero replaces all three by 820/512/1290). The map must hold the grid's bins.
void get_bin_calc_v7_0(ae_bin_stat* bin, const uint8_t* aao, const uint32_t* awb_gain);
void get_bin_calc_v7(ae_bin_stat* bin, const uint8_t* aao, const uint32_t* awb_gain, const ae_platform_policy& p);

// Raw colour means of the raw statistics (the start of the second further block); the digital
// gain is the metering map's. Rows x columns are held to AE_RAW_STAT_MAX.
void get_raw_stat_v7_0(ae_raw_stat_result* result, const uint8_t* raw, const uint8_t* map);
void get_raw_stat_v7(ae_raw_stat_result* result, const uint8_t* raw, const uint8_t* map, const ae_platform_policy& p);

// Face and AI-face statistics: the matched frame's statistics or the current frame's, with the
// EV indexes; the AI-face masks into their working planes and the skin boxes checked.
void get_fd_stat_v7_0(ae_algo_data* instance, ae_fd_stat* fd);
void get_aifa_stat_v7_0(ae_algo_data* instance, ae_aifa_stat* aifa);

// Average metering: while either average-metering word is set, the plain averages replace the
// weighted values.
void check_meter_stat_v7_0(const ae_algo_data* instance, ae_stat_calc_result* result);

// A raw rectangle from its corners: w = x1 - x0 + 1 when x0 < x1, else 0; h likewise.
void init_aao_block(ae_raw_region* region, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t raw_w,
                    int32_t raw_h);

// The AAO blocks a raw rectangle covers, inside the grid.
void raw2aao_trans_v7_0(ae_meter_window* window, const ae_raw_region* region, uint32_t aao_w, uint32_t aao_h);
