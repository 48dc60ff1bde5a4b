// The per-frame flow of platform v6_s: the main with its delayed-result queue, skip lists and the
// exposure state machine (main state from the host's AE state, sub state from locks, the
// calculate flag and the queue), the metering step of each state and the 288-byte output.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"
#include "ae_v6_s_records.h"

struct ae_algo_data;
struct ae_v6_s_flow_state;
struct ae_v6_s_result_queue;

// The main entry of the v6_s row: input is an ae_main_in_v6_s, output an ae_main_out_v6_s (both
// fixed records, whatever their declared type). 0 for another size or a null record (nothing
// changed), else 1; a frame whose statistics are not ready writes no output.
int ae_algo_main_v6_s(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size);

// Queue of results decided for later frames: the first free node of the five takes it; with none
// free the result is dropped with its line.
void push_result_queue_v6_s(uint32_t sensor_id, ae_v6_s_result_queue* queue, int32_t frame, int32_t bv,
                            const ae_ev_setting_v6_s* setting);

// Skip lists: frame = cycle count + current frame goes into the first slot that is free (-1) or
// holds it already.
void update_skip_stat(ae_v6_s_flow_state* flow, int32_t cycle_cnt, int32_t cur_frame);
void update_skip_frame(ae_v6_s_flow_state* flow, int32_t cycle_cnt, int32_t cur_frame);

// The sub state a new main state starts in.
void check_ae_sub_state_v6_s(ae_algo_data* instance, int32_t pending);

// The exposure of the output index without metering (slave, SKIP, MONITOR), and of a locked frame.
void recheck_ev_setting(ae_algo_data* instance, const ae_main_in_v6_s* in);
void apply_lock_ev_setting_v6_s(ae_algo_data* instance);

// Convergence gate of the frame and the touch-stability bookkeeping.
void update_stable_info(ae_algo_data* instance, int32_t luminance, int32_t target);

// The metering steps: of an active frame (and every NO_PERFRAME frame), of a locked frame under
// freeze, and of an HDR target mode.
void process_hdr_ae_perframe_v6_s(ae_algo_data* instance, const ae_main_in_v6_s* in);
void process_ae_perframe_v6_s(ae_algo_data* instance, const ae_main_in_v6_s* in);
void process_mvhdr_ae(ae_algo_data* instance, const ae_main_in_v6_s* in);

// The finer-table entry at a finer index, the index held to the table's range (0 without a table).
ae_ev_setting_v6_s finer_entry_v6_s(const ae_algo_data* instance, int32_t idx_f);

// Frame rate (0.1 fps) of an exposure under the host's frame-rate range, and the real ISO of a
// setting (ISP gain 1024 = 1x); each logs its line.
int32_t get_frame_rate_v6_s(const ae_algo_data* instance, uint32_t exp);
int32_t get_real_iso_v6_s(const ae_algo_data* instance, const ae_ev_setting_v6_s* setting);

// value x trunc(2^(post_freeze / 100) x 1024) >> 10, held to int32.
int32_t freeze_factor_v6_s(int32_t value, int32_t post_freeze);
