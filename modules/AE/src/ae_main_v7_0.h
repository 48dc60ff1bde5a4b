// The per-frame flow of a v7_0 instance: the result queue that keeps what the flow decided for
// each request until the statistics of that frame arrive.
#pragma once

#include <stdint.h>

struct ae_v7_0_result_queue;
struct ae_v7_0_queue_node;

// The node of a frame, linked in ascending frame order (a smaller frame becomes the head). A full
// pool is logged and gives null: the caller skips what it would have written.
ae_v7_0_queue_node* push_result_queue(ae_v7_0_result_queue* queue, int32_t frame);
