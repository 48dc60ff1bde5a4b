// The per-frame flow and the controls of platform v7_s: the v7_0 main and controls with the v7_s
// operations in place of the v7_0 ones, and the records only this platform fills.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"
#include "ae_report_types.h"
#include "ae_result_queue_v7_0.h"

struct ae_algo_data;

// One frame, as the v7_0 main; when the statistics are not ready the last exposure and iris are
// written out again, and an EV-compensation change also invalidates the result cache.
int ae_algo_main_v7_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size);

// The v7_0 controls with VSYNC item 15 (the LTM statistics interval), the EV-compensation-changed
// flag of VSYNC item 1, run-time item 3 leaving the gain mode alone, the v7_s AE information and
// the 1,132-byte debug-information record.
int ae_algo_ctrl_v7_s(ae_algo_data* instance, uint32_t ctrl_id, const void* input, uint32_t input_size, void* output,
                      uint32_t output_size);

// The node of a frame in the result queue (the v7_0 queue); null with every node in use.
ae_v7_0_queue_node* push_result_queue_v7_s(ae_v7_0_result_queue* queue, int32_t frame);

// The AE information record: v7_0's with the control-point meter's dynamic range and the v7_s
// bound test.
void get_ae_info_v7_s(ae_info_record* info, const ae_algo_data* instance);

// The EXIF block: v7_0's, with the control-point meter, tone-curve and digital-gain values.
void get_ae_exif_info_v7_s(ae_exif_info* info, ae_exif_data* data, const ae_algo_data* instance, uint32_t size);

// The debug-information record of the last frame; a null record does nothing.
void get_ae_dbg_info_v7_s(ae_dbg_info_v7_s* record, const ae_algo_data* instance);
