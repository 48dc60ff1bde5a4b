// The per-frame flow of a v7_0 instance: the main entry of the v7_0 row, and the result queue
// that keeps what the flow decided for each request until the statistics of that frame arrive.
#pragma once

#include <stdint.h>

#include "ae_algo_interface.h"

struct ae_algo_data;
struct ae_v7_0_result_queue;
struct ae_v7_0_queue_node;

// One frame: statistics descriptors in (items 0, 1, 4, 5, 6), the exposure (item 2) and the
// iris request (item 3) out. Both groups must be given with size 16, else 0; otherwise 1, also
// while it still waits for the camera, statistics or exposure item.
int ae_algo_main_v7_0(ae_algo_data* instance, const ae_algo_item_group* input, uint32_t input_size,
                      const ae_algo_item_group* output, uint32_t output_size);

// The node of a frame, linked in ascending frame order (a smaller frame becomes the head). A full
// pool is logged and gives null: the caller skips what it would have written.
ae_v7_0_queue_node* push_result_queue(ae_v7_0_result_queue* queue, int32_t frame);
