#include "share_default_func.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "share_test_util.h"

// The table starts with the defaults; log and logi are the same function.
TEST(DefaultCallbacks, TableStartsWithTheDefaults) {
    EXPECT_EQ(g_ext_func_common.log, &ae_default_log);
    EXPECT_EQ(g_ext_func_common.get_prop, &ae_default_get_prop);
    EXPECT_EQ(g_ext_func_common.set_prop, &ae_default_set_prop);
    EXPECT_EQ(g_ext_func_common.logi, &ae_default_log);
}

TEST(DefaultCallbacks, LoggerPrintsExactlyAsFormatted) {
    StdoutCapture out;
    const int written = ae_default_log("[ae_algo_main][%d] error, algo data invalid\n", 3);
    EXPECT_EQ(out.finish(), "[ae_algo_main][3] error, algo data invalid\n");
    EXPECT_EQ(written, 43);
}

// Values as the callers' 92-byte buffers can hold them: a longer environment value is cut at 91
// characters and terminated, never written past the buffer.
TEST(DefaultCallbacks, ReaderCopiesAtMost91Characters) {
    struct Case { const char* value; size_t want; } cases[] = {
        {nullptr, 0}, {"", 0}, {"1", 1}, {"x", 1},
    };
    for (const auto& c : cases) {
        if (c.value) setenv("CAM3A_TEST_PROP", c.value, 1);
        else unsetenv("CAM3A_TEST_PROP");
        char buffer[92];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ae_default_get_prop("CAM3A_TEST_PROP", buffer), static_cast<int>(c.want));
        EXPECT_EQ(std::string(buffer), c.value ? c.value : "");
    }
    for (size_t length : {91u, 92u, 200u}) {
        setenv("CAM3A_TEST_PROP", std::string(length, 'v').c_str(), 1);
        char buffer[100];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ae_default_get_prop("CAM3A_TEST_PROP", buffer), 91) << length;
        EXPECT_EQ(std::string(buffer), std::string(91, 'v')) << length;
        for (size_t i = 92; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << length;
    }
}

TEST(DefaultCallbacks, ReaderRefusesNullArguments) {
    char buffer[92] = "old";
    EXPECT_EQ(ae_default_get_prop(nullptr, buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ae_default_get_prop("PATH", nullptr), 0);
}

// The writer traces "name value" before the environment changes; reading back gives the value.
TEST(DefaultCallbacks, WriterTracesThenSets) {
    setenv("vendor.debug.ae.lock", "0", 1);
    StdoutCapture out;
    EXPECT_EQ(ae_default_set_prop("vendor.debug.ae.lock", "1"), 0);
    EXPECT_EQ(out.finish(), "vendor.debug.ae.lock 1\n");
    char buffer[92];
    EXPECT_EQ(g_ext_func_common.get_prop("vendor.debug.ae.lock", buffer), 1);
    EXPECT_STREQ(buffer, "1");
}

// The environment refuses a name with "=": -1 after the trace line, nothing set.
TEST(DefaultCallbacks, WriterReportsTheEnvironmentsRefusal) {
    StdoutCapture out;
    EXPECT_EQ(ae_default_set_prop("bad=name", "1"), -1);
    EXPECT_EQ(out.finish(), "bad=name 1\n");
    EXPECT_EQ(ae_default_set_prop(nullptr, "1"), -1);
    EXPECT_EQ(ae_default_set_prop("x", nullptr), -1);
}
