// The EV-setting queue: what a follower camera asks of it is the setting in force at a frame.
#include <gtest/gtest.h>

#include <string>

#include "ae_ev_queue_v6_s.h"
#include "ae_log_capture.h"

namespace ae_ev_queue_v6_s_test {

namespace {

ae_ev_setting_v6_s setting(uint32_t n) { return {n * 100, n * 10 + 1024, 4096, n}; }

}  // namespace

// The first push takes slot 0 with head and tail; the ninth lands in slot 0 again while head
// stays; the print goes newest first.
TEST(EvQueueV6s, PushWrapsWithoutMovingHead) {
    ae_ev_queue_v6_s q;
    clear_ev_queue_v6_s(&q);
    EXPECT_EQ(q.head, -1);
    EXPECT_EQ(q.tail, -1);
    std::string& log = capture_log(AE_LOG_INFO);
    const ae_ev_setting_v6_s first = setting(1);
    push_ev_queue_v6_s(3, &q, 10, &first);
    EXPECT_EQ(q.head, 0);
    EXPECT_EQ(q.tail, 0);
    EXPECT_EQ(log, "[push_ev_queue_v6_s][3] head:0, tail:0, frame_idx:10, ev_set:100/1034/4096\n");
    for (uint32_t n = 2; n <= 9; ++n) {
        const ae_ev_setting_v6_s s = setting(n);
        push_ev_queue_v6_s(3, &q, static_cast<int32_t>(n * 10), &s);
    }
    EXPECT_EQ(q.head, 0);
    EXPECT_EQ(q.tail, 0);
    EXPECT_EQ(q.slot[0].frame_idx, 90);
    EXPECT_EQ(q.slot[0].setting.extra, 9u);  // the fourth word is carried
    captured_log().clear();
    cam3a_test::LoggerCapture::clear();
    print_ev_queue_v6_s(3, &q);
    EXPECT_EQ(captured_log(),
              "[print_ev_queue_v6_s][3] 0:90/900/1114/4096, 7:80/800/1104/4096, 6:70/700/1094/4096, "
              "5:60/600/1084/4096, 4:50/500/1074/4096, 3:40/400/1064/4096, 2:30/300/1054/4096, 1:20/200/1044/4096\n");
    // A pop clears the oldest slot and moves head on.
    pop_ev_queue_v6_s(&q);
    EXPECT_EQ(q.head, 1);
    EXPECT_EQ(q.slot[0].frame_idx, 0);
    EXPECT_EQ(q.slot[0].setting.exp, 0u);
}

// The newest entry at or before the key; a key older than every entry gets the head's setting (the
// slots not yet written are never taken for frame 0); an empty queue leaves the output as it was.
TEST(EvQueueV6s, SearchFindsTheSettingInForce) {
    ae_ev_queue_v6_s q;
    clear_ev_queue_v6_s(&q);
    for (uint32_t n = 1; n <= 3; ++n) {
        const ae_ev_setting_v6_s s = setting(n);
        push_ev_queue_v6_s(0, &q, static_cast<int32_t>(n * 10), &s);  // frames 10, 20, 30
    }
    struct Case { int32_t key; uint32_t want; const char* line; } cases[] = {
        {30, 3, "[search_ev_queue_v6_s] key:30, find_idx:2, out:300/1054/4096\n"},
        {29, 2, "[search_ev_queue_v6_s] key:29, find_idx:1, out:200/1044/4096\n"},
        {1000, 3, "[search_ev_queue_v6_s] key:1000, find_idx:2, out:300/1054/4096\n"},
        {5, 1, "[search_ev_queue_v6_s] key:5, no find_idx:0, out:100/1034/4096\n"},
    };
    for (const auto& c : cases) {
        ae_ev_setting_v6_s out = {};
        capture_log(AE_LOG_INFO);
        search_ev_queue_v6_s(0, c.key, &q, &out);
        EXPECT_EQ(out.exp, setting(c.want).exp) << c.key;
        const auto lines = cam3a_test::LoggerCapture::linesWith("[search_ev_queue_v6_s]");
        ASSERT_EQ(lines.size(), 1u) << c.key;
        EXPECT_EQ(lines[0], c.line);
        EXPECT_EQ(cam3a_test::LoggerCapture::linesWith("[print_ev_queue_v6_s]").size(), 1u);
    }

    ae_ev_queue_v6_s empty;
    clear_ev_queue_v6_s(&empty);
    ae_ev_setting_v6_s out = {7, 7, 7, 7};
    capture_log(AE_LOG_INFO);
    search_ev_queue_v6_s(0, 5, &empty, &out);
    EXPECT_EQ(out.exp, 7u);
    EXPECT_EQ(out.extra, 7u);
    EXPECT_TRUE(cam3a_test::LoggerCapture::linesWith("[search_ev_queue_v6_s]").empty());
    pop_ev_queue_v6_s(&empty);
    EXPECT_EQ(empty.head, -1);
}

}  // namespace ae_ev_queue_v6_s_test
