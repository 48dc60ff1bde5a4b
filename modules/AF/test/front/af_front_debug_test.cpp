// af_Init lays out the device's debug block: the frame record present, every other item absent.
#include <gtest/gtest.h>

#include "af_front.h"
#include "af_main.h"

TEST(AfFrontDebug, InitLaysOutTheDebugBlock) {
    af_front_init(3, nullptr, 0, nullptr, nullptr);
    af_Main_Data* main = AF_GetBuf_Main(3);
    ASSERT_NE(main, nullptr);
    const af_MainDebug& debug = main->debug;
    int32_t next = 0;
    for (int32_t i = 0; i < kAfDebugItemCount; ++i) {
        EXPECT_EQ(debug.items[i].data, debug.area + next) << i;
        EXPECT_EQ(debug.items[i].length, i == kAfDbgFrame ? 72 : 0) << i;
        next += debug.items[i].capacity;
    }
    EXPECT_EQ(next, kAfDebugDataSize);
    af_front_finalize(3, nullptr, 0, nullptr, nullptr);
}
