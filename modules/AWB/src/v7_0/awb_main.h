// The steps of the v7 core's per-frame main (awb_algo_main_v7_0 in awb_v7_0.h): processing
// cycle, colour-change detection, the estimation loop, smoothing, colour temperature, output
// gains and the debug blocks. Each takes the core context of the frame's sensor.
#ifndef AWB_MAIN_H
#define AWB_MAIN_H

#include <cstdint>

#include "core/awb_core_data.h"
#include "tindle.h"

// Frames per estimate (1..30) from the host's dynamic cycle, the fps control or the frame rate
// over the algorithm frame rate; 1 when multi-frame update is off or the call is one-shot.
int32_t get_awb_proc_cycle(awb_core_data* core, const awb_input_t* in);
// The colour-change detection of the frame; may raise core->main.cycle.
void awb_cdet_update(awb_core_data* core, const awb_input_t* in);
// Runs the estimation steps the cycle gives this frame; 0 or the first negative step result.
// E_LIBTINDLE_DISABLE in the disabled mode (estimation state 0).
int32_t algo_core_process(awb_core_data* core, const awb_input_t* in);

// Smoothing of the frame mode's gains, the colour temperature, the output gains and the HDR
// short-exposure output, then the host's output record.
void awb_take_host_gain(awb_core_data* core, const awb_input_t* in);
void awb_smooth_gain(awb_core_data* core, const awb_input_t* in);
void awb_calc_cct(awb_core_data* core);
void awb_calc_output_gain(awb_core_data* core);
void awb_hdr_se_output(awb_core_data* core, awb_output_t* out);
void awb_fill_output(awb_core_data* core, awb_output_t* out);

// The colour temperature (K) of an x coordinate over the five tuning knots, with the mireds.
awb_cct_result awb_cct_from_x(int32_t x, const int32_t kelvin[5], const int32_t knot_x[5]);

// Debug blocks after a completed estimate, and the debug file while it is switched on.
void backup_dbg_info(awb_core_data* core);
void dbg_proc(awb_core_data* core);

#endif  // AWB_MAIN_H
