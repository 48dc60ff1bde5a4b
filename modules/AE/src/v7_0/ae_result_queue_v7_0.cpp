/*
 * Keeps decisions in a fixed pool of nodes, linked as a list sorted by frame. push_result_queue
 * finds or inserts a frame's node, and clear_result_queue hands the oldest back through node_free,
 * which wipes them for reuse. Both clears stop at the first frame past their limit, so they rely
 * on that order. Nothing is allocated: in_use alone marks a pool node as taken.
 */
#include "ae_result_queue_v7_0.h"

#include <limits.h>
#include <string.h>

#include "ae_log.h"

ae_v7_0_queue_node* push_result_queue(ae_v7_0_result_queue* queue, int32_t frame) {
    ae_v7_0_queue_node* prev = nullptr;
    for (ae_v7_0_queue_node* node = queue->head.node; node; node = node->next.node) {
        if (node->frame == frame) return node;
        // With frames 5 and 9 linked, a push of 7 stops at 9 with prev on 5, so 7 goes between
        // them.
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
    // Apart from the link, only these two fields are set; a recycled node's payload is the zeros
    // node_free left.
    fresh->frame = frame;
    fresh->in_use = 1;
    if (prev) {
        fresh->next = prev->next;
        prev->next.node = fresh;
    } else {
        fresh->next = queue->head;
        queue->head.node = fresh;
    }
    return fresh;
}

namespace {

void node_free(ae_v7_0_queue_node* node) {
    node->frame = INT_MIN;
    node->in_use = 0;
    // The wipe runs from ev_idx up to but not including next, so a payload field must sit between
    // them to be reset.
    memset(&node->ev_idx, 0, offsetof(ae_v7_0_queue_node, next) - offsetof(ae_v7_0_queue_node, ev_idx));
    node->next.bits = 0;
}

}  // namespace

void clear_result_queue(ae_v7_0_result_queue* q, ae_v7_0_common_state* c) {
    const int32_t mag = c->stat_mag;
    while (q->head.node && q->head.node->frame < mag) {
        ae_v7_0_queue_node* node = q->head.node;
        q->head = node->next;
        node_free(node);
    }
    int32_t pending = 0;
    for (const ae_v7_0_queue_node* node = q->head.node; node; node = node->next.node) {
        // With mag 10 and updating frames 10, 11 and 12, the count is 2: frame 10 stays queued but
        // is not pending.
        if (node->frame > mag && node->update) ++pending;
    }
    c->pending_updates = pending;
    AE_LOGI("[clear_result_queue] cycle:%d, delay:%d, frame:%d, N:%d\n", c->vsync.cycle, c->delay, mag, pending);
}

void clear_skip_queue(ae_v7_0_result_queue* q, const ae_v7_0_common_state* c) {
    // Widened so that subtracting 1 cannot overflow; with stat_req 12, marks through frame 11 are
    // cleared.
    const int64_t expect = static_cast<int64_t>(c->stat_req) - 1;
    for (ae_v7_0_queue_node* node = q->head.node; node; node = node->next.node) {
        if (node->frame > expect) break;
        node->manual_skip = 0;
        node->skip_stat = 0;
    }
    AE_LOGI("[clear_skip_queue] frame:%d, expect:%d\n", c->stat_mag, static_cast<int32_t>(expect));
}

void dump_result_queue(const ae_v7_0_result_queue* q) {
    if (!(ae_log_mask & AE_LOG_INFO)) return;
    for (const ae_v7_0_queue_node* n = q->head.node; n; n = n->next.node) {
        const ae_exp_entry& e = n->entry[AE_EXP_IDX_NE].exp;
        AE_LOG("[dump_result_queue] frame:%d, mode:%d/%d, skip:%d/%d, ev_idx:%d/%d, ev_comp:%d, ev:%d, exp:%d, afe:%d, "
               "isp:%d\n",
               n->frame, n->update, n->sub_sample, n->manual_skip, n->skip_stat, n->ev_ext, n->ev_idx, n->ev_comp, e.ev,
               static_cast<int32_t>(e.exp), e.afe, e.isp);
    }
}
