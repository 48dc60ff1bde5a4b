#include "share_profiler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "share_path.h"
#include "share_test_util.h"

// The first call only starts a lap; each later call ends the running lap, and with the print flag
// prints it numbered from 0.
TEST(Profiler, NumbersPrintedLapsFromZero) {
    StdoutCapture out;
    EXPECT_EQ(BasicModule("A", 1), 0.0);
    share_sleepMs(20);
    const double lapA = BasicModule("B", 1);
    BasicModule("C", 1);
    const std::string text = out.finish();
    EXPECT_GE(lapA, 15.0);
    char label[8] = {};
    int number = -1;
    double ms = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "[BasicModule] %d\t%7[^\t]\t:\t%lf\tms\n", &number, label, &ms), 3) << text;
    EXPECT_EQ(number, 0);
    EXPECT_STREQ(label, "A");
    const size_t second = text.find('\n') + 1;
    ASSERT_EQ(std::sscanf(text.c_str() + second, "[BasicModule] %d\t%7[^\t]\t", &number, label), 2) << text;
    EXPECT_EQ(number, 1);
    EXPECT_STREQ(label, "B");
}

// Unprinted laps do not advance the number; an empty label ends the lap and starts none.
TEST(Profiler, EmptyLabelStopsAndQuietLapsAreNotNumbered) {
    StdoutCapture out;
    BasicModule("A", 0);
    BasicModule("B", 0);
    BasicModule("", 1);  // prints B as lap 0
    EXPECT_EQ(BasicModule("D", 1), 0.0);
    const std::string text = out.finish();
    EXPECT_EQ(text.rfind("[BasicModule] 0\tB\t:\t", 0), 0u) << text;
    EXPECT_EQ(text.find("[BasicModule] 1"), std::string::npos) << text;
}

// The profiler keeps its own copy of the label: the caller's text may be gone by the next call.
TEST(Profiler, KeepsItsOwnCopyOfTheLabel) {
    StdoutCapture out;
    {
        std::string label = "temporary-label-long-enough-for-the-heap";
        BasicModule(label.c_str(), 1);
        label.assign(label.size(), 'X');
    }
    BasicModule("next", 1);
    EXPECT_NE(out.finish().find("\ttemporary-label-long-enough-for-the-heap\t"), std::string::npos);
}
