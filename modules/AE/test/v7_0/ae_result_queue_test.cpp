// The result queue of the v7_0 flow: frames in ascending order whatever order they come in, one
// node per frame, and a full pool that is logged and refused.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ae_log.h"
#include "ae_log_capture.h"
#include "ae_result_queue_v7_0.h"
#include "ae_state_v7_0.h"

namespace ae_result_queue_test {

namespace {

struct Queue {
    ae_v7_0_result_queue* q = static_cast<ae_v7_0_result_queue*>(calloc(1, sizeof(ae_v7_0_result_queue)));
    Queue() {
        for (ae_v7_0_queue_node& node : q->node) node.frame = INT_MIN;
    }
    ~Queue() { free(q); }
    std::vector<int32_t> frames() const {
        std::vector<int32_t> out;
        for (const ae_v7_0_queue_node* n = q->head.node; n; n = n->next.node) out.push_back(n->frame);
        return out;
    }
};

}  // namespace

TEST(AeResultQueue, KeepsFramesAscendingAndOneNodePerFrame) {
    Queue queue;
    for (int32_t frame : {5, 3, 8, 6, 1}) ASSERT_NE(push_result_queue(queue.q, frame), nullptr);
    EXPECT_EQ(queue.frames(), (std::vector<int32_t>{1, 3, 5, 6, 8}));
    ae_v7_0_queue_node* six = push_result_queue(queue.q, 6);
    EXPECT_EQ(six->frame, 6);
    EXPECT_EQ(push_result_queue(queue.q, 6), six);
    EXPECT_EQ(queue.frames().size(), 5u);
}

TEST(AeResultQueue, AFullPoolIsLoggedAndGivesNoNode) {
    std::string& log = capture_log(0);
    Queue queue;
    for (int32_t frame = 0; frame < AE_RESULT_QUEUE_NODES; ++frame) ASSERT_NE(push_result_queue(queue.q, frame), nullptr);
    EXPECT_EQ(push_result_queue(queue.q, 100), nullptr);
    EXPECT_EQ(push_result_queue(queue.q, -1), nullptr);
    EXPECT_EQ(log, "[push_result_queue] error, find no queue, idx:100\n[push_result_queue] error, find no queue, idx:-1\n");
    // A frame already queued is still found.
    EXPECT_NE(push_result_queue(queue.q, 19), nullptr);
    EXPECT_EQ(queue.frames().size(), static_cast<size_t>(AE_RESULT_QUEUE_NODES));
}

}  // namespace ae_result_queue_test
