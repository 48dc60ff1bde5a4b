// The timing profiler as a diagnostic tool prints it, on an injected clock.
#include <gtest/gtest.h>

#include <string>

#include "base/awb_utility.h"
#include "log_capture.h"

namespace {

int64_t g_now = 0;
int64_t injected_now() { return g_now; }

// Two measurements of 1,000 and 3,000 ns: the second line shows the last span, the sum and the
// integer average, each in microseconds.
TEST(AwbUtilityProf, PrintsLastSumAndAverage) {
    awb_utility_set_clocks(injected_now, nullptr);
    awb_utility_prof_record record = {};
    cam3a_test::StdoutCapture out;
    g_now = 5000;
    awb_utility_prof_start(&record);
    g_now = 6000;
    awb_utility_prof(&record, "first");
    g_now = 10000;
    awb_utility_prof_start(&record);
    g_now = 13000;
    awb_utility_prof(&record, "second");
    EXPECT_EQ(out.finish(),
              "[awb_utility_prof] diff : 1.000000000 us, sum:1.000000000 us, avg:1.000000000 us,  [first] \n"
              "[awb_utility_prof] diff : 3.000000000 us, sum:4.000000000 us, avg:2.000000000 us,  [second] \n");
    EXPECT_EQ(record.count, 2);
    EXPECT_EQ(record.stop, 13000);
    awb_utility_prof_reset(&record);
    EXPECT_EQ(record.total, 0);
    EXPECT_EQ(record.count, 0);
    awb_utility_set_clocks(nullptr, nullptr);
    EXPECT_GT(awb_utility_monotonic_ns(), 0);
}

TEST(AwbUtilityProf, UnitConversions) {
    EXPECT_FLOAT_EQ(awb_ns_to_ms(2500000), 2.5f);
    EXPECT_FLOAT_EQ(awb_ns_to_us(2500), 2.5f);
    EXPECT_EQ(awb_silent_log(1, "%d", 3), 0);
}

}  // namespace
