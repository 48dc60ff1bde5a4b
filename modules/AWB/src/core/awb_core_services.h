// What the front end calls in the estimation core: the estimation steps, manual white balance,
// the HDR short-exposure output and the set-up of the core's tables. The core's arithmetic and
// colour-space helpers are the toolbox's (core/toolbox/awb_toolbox.h); the statistic adaptor has
// its own face (hw_adapt/awb_hw_adapt.h). Gains are Q9 triples; rounding is half away from zero.
#ifndef AWB_CORE_SERVICES_H
#define AWB_CORE_SERVICES_H

#include <cstdint>

#include "base/awb_core_data.h"
#include "core/awb_core_types.h"
#include "core/toolbox/awb_toolbox.h"
#include "tindle.h"

// Estimation steps.

// Runs one step of the sensor's estimation (0 input, 1 side information, 2 frame statistic,
// 3 light estimation) and advances the core state; in state 4 does nothing. 0, or the step's
// error (E_LIBTINDLE_STATISTIC_ERROR without a statistic), the state then staying at that step.
int32_t awb_core_process(int32_t sensor, const awb_input_t* in);
// Step 0: takes the frame input and the latest statistic buffer (a one-shot call that names its
// own statistic gives the buffer back and reads that one). Without either, logs the statistic
// error and returns E_LIBTINDLE_STATISTIC_ERROR.
int32_t set_awb_input(awb_core_data* core, const awb_input_t* in);
// The same contract for the manual modes; AWB_E_NOT_SUPPORTED for a mode above 10.
int32_t mwb_core_process(int32_t sensor, const awb_input_t* in);
// Fills the manual light area of the PWB context for a colour temperature (K); 0.
int32_t mwb_get_light_area(int32_t sensor, awb_pwb_ctx* pwb, int32_t cct);

// HDR short-exposure output, after the core process.

// SE outputs follow the LE outputs (the SE path did not run).
void hdr_wb_copy_se_output(int32_t sensor);
// Smooths the SE outputs frame to frame.
void hdr_wb_smooth_se_gain(int32_t sensor);
// The six SE output gains for the frame's white-balance mode (the SE gains and N1 to N4).
void hdr_wb_convert_se_gain(int32_t sensor, int32_t mode, awb_gain_triple out[6]);
// Logs the HDR mode with its AI shift ratio and rescaled nodes.
void hdr_wb_print_mode(int32_t sensor);
// Limits the SE gain against the LE gain; writes the three channel slopes.
void hdr_wb_protect(int32_t sensor, const awb_gain_triple* le_gain, awb_gain_triple* se_gain, int32_t slope[3]);

// Set-up of the core.

// Empties the temporal ring: head and tail -1, gains 512, all else 0.
void awb_reset_gain_info(awb_gain_info* info);
// Clears the working tuning copies of the sub-module area; -1 without one, else 0.
int32_t awb_clear_tuning_copy(int32_t sensor);
// Clears the light-area blocks; 0.
int32_t awb_clear_light_area(awb_submodule_area* area);
// Builds the 16-entry light-area table from the tuning; -1 for a null area, else 0.
int32_t awb_setup_light_area(awb_submodule_area* area, int32_t value);
// Copies the 80-byte light-area parameter block of the tuning; 0.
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
