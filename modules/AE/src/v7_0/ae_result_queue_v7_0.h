// The result queue of a v7_0 instance: what the flow decided for each request (its EV indexes,
// exposures, HDR ratio and skip marks), kept until the statistics of that frame arrive. Twenty
// nodes (ae_state_v7_0.h), linked in ascending frame order.
#pragma once

#include <stdint.h>

#include "ae_state_v7_0.h"

// The node of a frame, linked in ascending frame order (a smaller frame becomes the head). A full
// pool is logged and gives null: the caller skips what it would have written.
ae_v7_0_queue_node* push_result_queue(ae_v7_0_result_queue* queue, int32_t frame);

// The nodes of frames before the statistics' frame go back to the pool; the common state's
// pending-update count (N) becomes the number of later frames that issued an exposure.
void clear_result_queue(ae_v7_0_result_queue* queue, ae_v7_0_common_state* common);

// A camera that has just become master no longer waits for the frames its skip marks were for:
// the marks of the frames up to the request before the statistics' request are cleared.
void clear_skip_queue(ae_v7_0_result_queue* queue, const ae_v7_0_common_state* common);

// Logs every node (information lines).
void dump_result_queue(const ae_v7_0_result_queue* queue);
