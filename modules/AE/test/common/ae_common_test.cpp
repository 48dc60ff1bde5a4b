// The helpers the auto-exposure library shares with the pipe library: the property reader, the
// callback installer and the log line buffers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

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

extern char** environ;

namespace {

// Runs body with the process environment replaced by entries (null-terminated by this helper).
void with_environment(std::vector<const char*> entries, const std::function<void()>& body) {
    entries.push_back(nullptr);
    char** saved = environ;
    environ = const_cast<char**>(entries.data());
    body();
    environ = saved;
}

std::vector<std::string> g_asked;
int recording_get_prop(const char* name, char* value) {
    g_asked.push_back(name);
    snprintf(value, 92, "%zu", strlen(name));
    return 1;
}

}  // namespace

// The batch read gives every name what ae_get_prop_int gives it (getenv's first entry of a name,
// 91 characters of it, the default when unset or empty), also for names that are prefixes of one
// another, entries without '=', an empty name and more names than one pass takes; and it reads
// the environment as it is at each call.
TEST(AeGetPropInts, EqualsOneReadPerName) {
    g_ext_func_common.get_prop = ae_default_get_prop;
    const std::string wide = "vendor.debug.ae.freeze=" + std::string(91, '0') + "1234";  // 95 digits
    const std::vector<const char*> first = {
        "PATH=/bin", "vendor.debug.ae.lock=3", "vendor.debug.ae.lock=9", "vendor.debug.ae.lock2=5",
        "vendor.debug.ae.loc=4", "vendor.debug.ae.ev_comp", "vendor.debug.ae.iris=", wide.c_str(),
        "vendor.debug.ae.platform=abc", "v=1", "=5", "vendor.debug.ae.n65=-7", "vendor.debug.ae.n3=12x",
    };
    const std::vector<const char*> second = {"vendor.debug.ae.lock=8", "vendor.debug.ae.n65=2"};
    std::vector<std::string> names = {"vendor.debug.ae.lock", "vendor.debug.ae.lock2", "vendor.debug.ae.loc",
                                      "vendor.debug.ae.lo", "vendor.debug.ae.ev_comp", "vendor.debug.ae.iris",
                                      "vendor.debug.ae.freeze", "vendor.debug.ae.platform", "v", "", "PATH"};
    for (int i = 0; names.size() < 80; ++i) names.push_back("vendor.debug.ae.n" + std::to_string(i));
    std::vector<const char*> name_ptrs;
    std::vector<int32_t> defaults;
    for (const std::string& n : names) {
        name_ptrs.push_back(n.c_str());
        defaults.push_back(static_cast<int32_t>(name_ptrs.size()) * 100);
    }
    struct Case { const std::vector<const char*>* entries; int32_t lock, freeze, n65; } cases[] = {
        {&first, 3, 0, -7},  // 91 characters of the wide value are all zeros
        {&second, 8, 700, 2},
    };
    for (const Case& c : cases) {
        with_environment(*c.entries, [&] {
            std::vector<int32_t> values(names.size(), -1);
            ae_get_prop_ints(static_cast<uint32_t>(names.size()), name_ptrs.data(), defaults.data(), values.data());
            for (size_t i = 0; i < names.size(); ++i) {
                EXPECT_EQ(values[i], ae_get_prop_int(name_ptrs[i], defaults[i])) << names[i];
            }
            EXPECT_EQ(values[0], c.lock);
            EXPECT_EQ(values[6], c.freeze);
            EXPECT_EQ(values[11 + 65], c.n65);
        });
    }
    // In place, the values being the defaults.
    with_environment(first, [&] {
        int32_t values[2] = {1, 2};
        ae_get_prop_ints(2, name_ptrs.data(), values, values);
        EXPECT_EQ(values[0], 3);
        EXPECT_EQ(values[1], 5);
    });
}

// A host's getter is asked for every name once, in order, as one read per name asks it.
TEST(AeGetPropInts, AsksTheHostGetterPerName) {
    const ext_func_common defaults = g_ext_func_common;
    g_ext_func_common.get_prop = recording_get_prop;
    const char* const names[] = {"a.b", "vendor.x", "a.b"};
    const int32_t fallback[] = {7, 7, 7};
    int32_t values[3] = {};
    g_asked.clear();
    ae_get_prop_ints(3, names, fallback, values);
    g_ext_func_common = defaults;
    EXPECT_EQ(g_asked, (std::vector<std::string>{"a.b", "vendor.x", "a.b"}));
    EXPECT_EQ(values[0], 3);
    EXPECT_EQ(values[1], 8);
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
