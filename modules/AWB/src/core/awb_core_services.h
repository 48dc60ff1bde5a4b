// What the front end calls in the estimation core: the estimation steps, manual white balance,
// the HDR short-exposure output and the set-up of the core's tables. The core's arithmetic and
// colour-space helpers are the toolbox's (toolbox/awb_toolbox.h); the statistic adaptor has
// its own face (hw_adapt/awb_hw_adapt.h). Gains are Q9 triples; rounding is half away from zero.
#ifndef AWB_CORE_SERVICES_H
#define AWB_CORE_SERVICES_H

#include <cstdint>

#include "core/awb_core_data.h"
#include "core/awb_core_types.h"
#include "tindle.h"
#include "toolbox/awb_toolbox.h"

// Estimation steps.

// Runs one step of the sensor's estimation (0 input, 1 side information, 2 frame statistic,
// 3 light estimation) and advances the core state; in state 4 does nothing. 0, or the step's
// error (E_LIBTINDLE_STATISTIC_ERROR without a statistic), the state then staying at that step.
int32_t awb_core_process(int32_t sensor, const awb_input_t* in);
// Step 0: takes the frame input and converts the statistic: the host's HLS buffer when it is large
// enough, else the latest filled internal buffer, else the host's own statistic (preferred to an
// internal buffer when the input's smooth-enable flag is 0). Without any, logs the statistic
// error and returns E_LIBTINDLE_STATISTIC_ERROR; so does a PB grid beyond 32 x 24 cells.
int32_t set_awb_input(awb_core_data* core, const awb_input_t* in);
// Zeroes what the coming step rebuilds (before steps 1 and 3; nothing for the others).
void awb_core_clear_step_data(awb_core_data* core, int32_t state);
// Step 1's LV-dependent parameters, for LV + 40.
void awb_update_lv_param(awb_core_data* core, int32_t lv40);
// Converts the algorithm statistic in place with the non-Bayer matrix; 0.
int32_t awb_nonbayer_convert(awb_core_data* core);
// Converts the host's statistic (pointer, line size, the two window values, one word); 0.
int32_t awb_stat_convert_host(awb_core_data* core, const void* stat, int32_t line_size, const int32_t window[2][2],
                              int32_t word);
// The dump file name of a kind (0 input, 1 converted) and counter, into 64 bytes.
void awb_stat_dump_name(char name[64], int32_t kind, int32_t counter);
// Writes one dump file; a failure is logged and processing goes on.
void cal_illum_dump_buffer(awb_core_data* core, int32_t kind, const void* data, int32_t length);
// The zoom weights of the frame and, when a weight table changed, the combined weights.
void pb_weight_prepare(awb_core_data* core);

// Step 3 after the light summary: calibrated sums, three-illuminant compensation (event 5), then
// P0 (with its limit), P1, P2 (locus, pull toward 100, extra-colour damping), P3, the AI-map and
// colour-sensor rows, and P with the light mask. A frame without evidence leaves the mask 0.
void awb_light_probabilities(awb_core_data* core);
// Steps of the frame statistic, the block pass and the preference colour.
int32_t awb_calc_frame_stat(awb_core_data* core);
void awb_block_pass(awb_core_data* core);
int32_t awb_light_summary(awb_core_data* core);
// Turns the light probabilities into the target gain record.
void calc_prefer_color_v20(awb_core_data* core);
// The same contract for the manual modes; AWB_E_NOT_SUPPORTED for a mode above 10.
int32_t mwb_core_process(int32_t sensor, const awb_input_t* in);
// Fills the manual light area of the PWB context for a colour temperature (K); 0.
int32_t mwb_get_light_area(int32_t sensor, awb_pwb_ctx* pwb, int32_t cct);

// HDR white balance: the SE brightness nodes from the SE histogram buffer (histograms A, B and C of
// 1024 uint32 bins at words 0, 1024 and 7168); a buffer shorter than that is not read.
void hdr_wb_get_global_turning_point(awb_core_data* core, const void* se_hist, int32_t bytes);
void hdr_wb_search_se_stop_point(awb_core_data* core, const void* se_hist, int32_t bytes, int32_t mid_tone_gain);
// The mean brightness (0..4095) of the top `count` entries of a 1024-bin histogram; 0 when empty.
int32_t hdr_wb_top_part_mean(const uint32_t* hist, int64_t count);
// The LV offset (0..80, tenths of a stop) of an exposure min(a, b) / 100 times shorter.
int32_t hdr_wb_ratio_to_lv_index(int32_t a, int32_t b);

// The SE estimate. Which path runs: requested (state 1: method 2 or the single-exposure switch,
// with the sun/sky assist, automatic mode, no bypass) and active (vhdr_en or se_hdr_en under the
// same mode and bypass).
bool hdr_wb_se_requested(const awb_core_data* core);
bool hdr_wb_se_active(const awb_core_data* core);
// State 1: the mode flags and the SE buffer of the frame, then, when requested, the nodes and the
// SE LV offset from the SE histograms.
void hdr_wb_se_state1(awb_core_data* core);
void hdr_wb_update_mode(awb_core_data* core);
void hdr_wb_update_se_buffer(awb_core_data* core);
// State 2: the SE child blocks summed per light; a missing or short SE buffer skips the SE
// estimate of the frame (logged). 0.
int32_t hdr_wb_get_child_blk_stat_combine(awb_core_data* core);
// State 3 after the LE preference colour, when active: the steps below in this order.
void hdr_wb_se_state3(awb_core_data* core);
void hdr_wb_summarize_se_lights(awb_core_data* core);
void hdr_wb_scale_se_gains(awb_core_data* core, int32_t first, int32_t last);
void hdr_wb_calc_se_light_prob(awb_core_data* core);
void hdr_wb_prepare_se_light(awb_core_data* core, int32_t light);
void hdr_wb_calc_se_eqv_prob(awb_core_data* core, int32_t light);
void hdr_wb_calc_prefer_color_v20(awb_core_data* core);
void hdr_wb_calc_se_distance(awb_core_data* core);
void hdr_wb_calc_se_confidence(awb_core_data* core);
void hdr_wb_blend_se_gains(awb_core_data* core);
// The block pass's SE weight of a brightness (0..4095): from the weight at N1 to that at 4095. It
// takes the context the pass holds: it runs once per cell.
void hdr_wb_get_block_se_weight(const awb_core_data* core, int32_t brightness, int32_t* out);

// HDR short-exposure output, after the core process.

// SE outputs follow the LE outputs (the SE path did not run).
void hdr_wb_copy_se_output(awb_core_data* core);
// Smooths the SE outputs frame to frame.
void hdr_wb_smooth_se_gain(awb_core_data* core);
// The six SE output gains for the frame's white-balance mode (the SE gains and N1 to N4).
void hdr_wb_convert_se_gain(awb_core_data* core, int32_t mode, awb_gain_triple out[6]);
// The output conversion shared by the LE and SE outputs of the per-frame main, from the gain A,
// the statistic gain B, the target C and the second gain D: {normalise(A x raw pregain), that
// divided by the raw pregain, B, normalise(C x raw pregain), D, normalise(D x raw pregain)}, each
// first through the second non-Bayer matrix when `rwb` is set (then `back` gets what the first
// matrix makes of A, B and C). normalise() is the chip tuning's smallest-channel normalisation.
void awb_convert_output_gains(const awb_core_data* core, bool rwb, const awb_gain_triple in[4], awb_gain_triple out[6],
                              awb_gain_triple back[3]);
// Logs the HDR mode with its AI shift ratio and rescaled nodes.
void hdr_wb_print_mode(awb_core_data* core);
// Limits the SE gain against the LE gain; writes the three channel slopes.
void hdr_wb_protect(awb_core_data* core, const awb_gain_triple* le_gain, awb_gain_triple* se_gain, int32_t slope[3]);

// Set-up of the core.

// Empties the temporal ring: head and tail -1, gains 512, all else 0.
void awb_reset_gain_info(awb_gain_info* info);
// Clears the working tuning copies of the sub-module area; -1 without one, else 0.
int32_t awb_clear_tuning_copy(int32_t sensor);
// Zeroes the temporal-predictor block and the sky record.
void awb_clear_setup_blocks(awb_submodule_area* area);
// The 40 extra colours, their active list, the sky record and the preference points' cells;
// -1 without an area, else 0.
int32_t awb_setup_extra_colors(awb_submodule_area* area);
// Copies the temporal-predictor tuning block.
void awb_copy_temporal_predictor(awb_submodule_area* area);
// Three-illuminant compensation of light j's sums.
void cal_illum_inv_comp_gain_rgb(awb_core_data* core, int32_t light);
// The NVRAM tuning loader: {tuning record, 22,340-byte block, statistic configuration, sun/sky
// block, AI-map block}; 0, AWB_E_BAD_ARGUMENT without record or core, AWB_E_NO_CONTEXT per
// missing pointer.
struct awb_nvram_tuning_set {
    const void* tuning;
    const void* block;
    const void* stat_config;
    const void* sa;
    const void* ma;
};
int32_t awb_load_nvram_tuning(int32_t sensor, const awb_nvram_tuning_set* set);
// The light-area blocks of the core (awb_light_area_blocks). Clears them; 0.
int32_t awb_clear_light_area(awb_submodule_area* area);
// Takes the boxes of lights 1 to 7 and builds the 16-entry light-area table (two corners per
// light box that the tuning fills) from the working tuning; `value` is not read. -1 for a null
// area, else 0.
int32_t awb_setup_light_area(awb_submodule_area* area, int32_t value);
// Copies the 80-byte light-area parameter block (the head of the statistic-limit record) of the
// working tuning; `value` is not read. 0.
int32_t awb_copy_light_area_param(awb_submodule_area* area, int32_t value);
// Inner boxes and outer bounds of the seven light-area boxes (not used further).
void awb_shrink_light_area(awb_core_data* core);
// The per-block distance table over the PB grid; 0.
int32_t awb_build_block_distance_table(awb_submodule_area* area);
// The preset and the ROI PB weight tables; AWB_E_NOT_SUPPORTED without a core (or tuning).
int32_t get_preset_weight_tbl(awb_core_data* core);
int32_t get_roi_weight_tbl(awb_core_data* core);
// Reads the illuminant-calibration debug properties into the core.
void cal_illum_update_property(awb_core_data* core);
// Converts an internal statistic buffer (with the vgamma tone point and colour temperature) and
// dumps input and result when the dump switch is on; 0.
int32_t awb_stat_convert_dump(awb_core_data* core, const awb_stat_buffer_ref* buffer, int32_t vgamma_tp,
                              int32_t vgamma_ct);

#endif  // AWB_CORE_SERVICES_H
