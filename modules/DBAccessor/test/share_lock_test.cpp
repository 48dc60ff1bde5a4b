#include "share_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// One token goes back and forth: every post is taken exactly once, and the producer never runs
// more than one token ahead of the consumer.
TEST(ShareLock, HandsOneTokenBetweenTwoThreads) {
    // qemu-user's thread emulation can spin forever on the condition variables; the libraries
    // never run this object on a device thread, so the native runs carry the check.
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "threads under user-mode emulation";
#endif
    share_Lock* handle = nullptr;
    ASSERT_NE(share_createLock(&handle), nullptr);
    EXPECT_EQ(handle->flag, 0);
    constexpr int kRounds = 2000;
    std::atomic<int> taken{0};
    std::thread consumer([&] {
        for (int i = 0; i < kRounds; ++i) {
            share_lockTake(&handle);
            ++taken;
        }
    });
    int ahead = 0;
    for (int i = 0; i < kRounds; ++i) {
        share_lockPost(handle);  // returns once token i-1 was taken
        const int seen = taken.load();
        if (seen < i - 1 || seen > i + 1) ++ahead;
    }
    consumer.join();
    EXPECT_EQ(taken.load(), kRounds);
    EXPECT_EQ(ahead, 0);
    EXPECT_EQ(handle->flag, 0);
    share_destroyLock(&handle);
    EXPECT_EQ(handle, nullptr);
}

TEST(ShareLock, NullsAreHarmless) {
    share_Lock* handle = nullptr;
    share_destroyLock(&handle);
    share_destroyLock(nullptr);
    share_lockPost(static_cast<share_Lock*>(nullptr));
    share_lockTake(static_cast<share_Lock**>(nullptr));
    EXPECT_EQ(share_createLock(nullptr), nullptr);
}
