// The helpers the auto-exposure library shares with the pipe library: the property reader, the
// callback installer and the log line buffers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "ae_ext_func.h"
#include "ae_log.h"
#include "ae_log_capture.h"
#include "share_default_func.h"

// Property texts as tuning tools type them: leading digits count, a text without them is 0
// (not the default), and only an unset or empty value falls back to the default.
TEST(AeGetPropInt, ReadsPropertyTexts) {
    struct Case { const char* text; int32_t want; } cases[] = {
        {nullptr, 7}, {"", 7}, {"12", 12}, {"12abc", 12}, {"abc", 0}, {"-3", -3}, {"0", 0},
        {"4294967297", 1},  // wraps to 32 bits
    };
    for (const auto& c : cases) {
        if (c.text) setenv("vendor.debug.ae.test", c.text, 1);
        else unsetenv("vendor.debug.ae.test");
        EXPECT_EQ(ae_get_prop_int("vendor.debug.ae.test", 7), c.want) << (c.text ? c.text : "(unset)");
    }
}

namespace {
// A host getter that writes far beyond the usual 92 bytes: 91 blanks, then digits.
int wide_get_prop(const char*, char* value) {
    memset(value, ' ', 250);
    memcpy(value + 91, "42", 2);
    value[249] = '\0';
    return 249;
}
}  // namespace

// The getter writes into memory of ours, and only the first 91 characters are read.
TEST(AeGetPropInt, ReadsAtMost91CharactersOfAWideGetter) {
    g_ext_func_common.get_prop = wide_get_prop;
    EXPECT_EQ(ae_get_prop_int("vendor.debug.ae.test", 7), 0);
}

namespace {
int log_a(const char*, ...) { return 0; }
int logi_b(const char*, ...) { return 0; }
int set_prop_c(const char*, const char*) { return 0; }
}  // namespace

// Null entries never replace anything; logi takes over both loggers only when the property says so.
TEST(AeSetExtFunc, InstallsOnlySetEntries) {
    const ext_func_common defaults = g_ext_func_common;
    struct Case {
        ext_func_common in;
        const char* logi_enable;
        ext_log_fn want_log;
        ext_log_fn want_logi;
        ext_set_prop_fn want_set_prop;
    } cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, "1", defaults.log, defaults.logi, defaults.set_prop},
        {{log_a, nullptr, nullptr, nullptr}, nullptr, log_a, log_a, defaults.set_prop},
        {{nullptr, nullptr, nullptr, logi_b}, "1", logi_b, logi_b, defaults.set_prop},
        {{nullptr, nullptr, nullptr, logi_b}, "0", defaults.log, defaults.logi, defaults.set_prop},
        {{log_a, nullptr, set_prop_c, logi_b}, "1", logi_b, logi_b, set_prop_c},
        {{log_a, nullptr, nullptr, logi_b}, nullptr, log_a, log_a, defaults.set_prop},
    };
    for (const auto& c : cases) {
        g_ext_func_common = defaults;
        if (c.logi_enable) setenv("vendor.debug.ae.logi.enable", c.logi_enable, 1);
        else unsetenv("vendor.debug.ae.logi.enable");
        EXPECT_EQ(ae_set_ext_func(&c.in), 1);
        EXPECT_EQ(g_ext_func_common.log, c.want_log);
        EXPECT_EQ(g_ext_func_common.logi, c.want_logi);
        EXPECT_EQ(g_ext_func_common.get_prop, defaults.get_prop);
        EXPECT_EQ(g_ext_func_common.set_prop, c.want_set_prop);
    }
    g_ext_func_common = defaults;
}

// An overlong line is cut at 898 characters and reported once per append with the length it
// would have had.
TEST(LongLogLine, CutsAndReportsOverflow) {
    std::string& log = capture_log(0);
    const std::string a(500, 'a'), b(500, 'b');
    append_log_line(&ae_long_log_line, "%s", a.c_str());
    EXPECT_EQ(log, "");
    append_log_line(&ae_long_log_line, "%s", b.c_str());
    EXPECT_EQ(log, "too many log, may lost information 1000 > 899");
    EXPECT_EQ(ae_long_log_line.length, 899u);
    log.clear();
    flush_log_line(&ae_long_log_line);
    EXPECT_EQ(log, a + std::string(398, 'b'));
    EXPECT_EQ(ae_long_log_line.length, 0u);
    log.clear();
    flush_log_line(&ae_long_log_line);
    EXPECT_EQ(log, "");
}

// The prefix keeps 69 characters; a piece that would overflow the line first emits it.
TEST(PrefixedLogLine, EmitsFullLineAndRestarts) {
    std::string& log = capture_log(0);
    set_log_line_prefix(&ae_prefixed_log_line, "%s", std::string(100, 'p').c_str());
    EXPECT_EQ(ae_prefixed_log_line.prefix_length, 69u);
    const std::string prefix(69, 'p'), a(500, 'a'), b(500, 'b');
    append_prefixed_log_line(&ae_prefixed_log_line, "%s", a.c_str());
    append_prefixed_log_line(&ae_prefixed_log_line, "%s", b.c_str());
    EXPECT_EQ(log, prefix + a + "\n");
    log.clear();
    flush_prefixed_log_line(&ae_prefixed_log_line);
    EXPECT_EQ(log, prefix + b);
    EXPECT_EQ(ae_prefixed_log_line.length, 0u);
}
