/*
 * Finds a frame's node in a sorted linked list, or links in a free one from the queue's own pool.
 */
#include "ae_main_v7_0.h"

#include <limits.h>
#include <string.h>

#include "ae_log.h"
#include "ae_state_v7_0.h"

ae_v7_0_queue_node* push_result_queue(ae_v7_0_result_queue* queue, int32_t frame) {
    ae_v7_0_queue_node* prev = nullptr;
    for (ae_v7_0_queue_node* node = queue->head.node; node; node = node->next.node) {
        if (node->frame == frame) return node;
        // No later node can match; adding 5 to 3, 7 stops at 7 with prev at 3.
        if (node->frame > frame) break;
        prev = node;
    }
    ae_v7_0_queue_node* fresh = nullptr;
    for (ae_v7_0_queue_node& node : queue->node) {
        if (!node.in_use) {
            fresh = &node;
            break;
        }
    }
    if (!fresh) {
        AE_LOG("[push_result_queue] error, find no queue, idx:%d\n", frame);
        return nullptr;
    }
    fresh->frame = frame;
    fresh->in_use = 1;
    if (prev) {
        // Take over the successor before relinking prev, or the rest of the list is lost.
        fresh->next = prev->next;
        prev->next.node = fresh;
    } else {
        fresh->next = queue->head;
        queue->head.node = fresh;
    }
    return fresh;
}
