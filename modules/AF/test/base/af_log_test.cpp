// The callback installer and the Log module.
#include <gtest/gtest.h>

#include <string>

#include "af_log.h"
#include "af_log_module.h"
#include "af_property.h"
#include "af_test_host.h"

using cam3a_test::LoggerCapture;

namespace {
int log_l(const char*, ...) { return 0; }
int logi_i(const char*, ...) { return 0; }
int set_s(const char*, const char*) { return 0; }
}  // namespace

// Null or missing entries keep the function they would replace; logi is the active logger only
// when "vendor.debug.af.log.type" is 1; a part of a pointer is no pointer.
TEST(AfExternalFunctions, InstallsGivenEntries) {
    struct Case {
        const char* log_type;
        ext_func_common given;
        int32_t size;
        ext_log_fn want_log, want_logi, want_active;
        ext_set_prop_fn want_set;
    } cases[] = {
        {"0", {log_l, nullptr, nullptr, nullptr}, 32, log_l, ae_default_log, log_l, ae_default_set_prop},
        {"1", {log_l, nullptr, nullptr, nullptr}, 32, log_l, ae_default_log, ae_default_log, ae_default_set_prop},
        {"1", {log_l, nullptr, set_s, logi_i}, 32, log_l, logi_i, logi_i, set_s},
        {"0", {log_l, nullptr, set_s, logi_i}, 20, log_l, ae_default_log, log_l, ae_default_set_prop},
        {"0", {log_l, nullptr, set_s, logi_i}, 4, ae_default_log, ae_default_log, ae_default_log, ae_default_set_prop},
        {"0", {log_l, nullptr, set_s, logi_i}, 64, log_l, logi_i, log_l, set_s},
    };
    const ext_func_common defaults = g_ext_func_common;
    for (const auto& c : cases) {
        g_ext_func_common = defaults;
        af_test::install(0);
        af_test::props()["vendor.debug.af.log.type"] = c.log_type;
        af_ResetPropertyCache();
        // The host's buffer is at least the size it declares.
        unsigned char buffer[64] = {};
        memcpy(buffer, &c.given, sizeof c.given);
        af_set_external_functions(0, buffer, c.size);
        EXPECT_EQ(g_ext_func_common.log, c.want_log) << c.size;
        EXPECT_EQ(g_ext_func_common.get_prop, af_test::get_prop) << c.size;
        EXPECT_EQ(g_ext_func_common.set_prop, c.want_set) << c.size;
        EXPECT_EQ(g_ext_func_common.logi, c.want_logi) << c.size;
        EXPECT_EQ(g_af_log.active, c.want_active) << c.size;
    }
}

// The installer says so through the logger it installed, whatever the log level.
TEST(AfExternalFunctions, AnnouncesThroughTheNewLogger) {
    af_test::install(0);
    const ext_func_common given = {LoggerCapture::log, nullptr, nullptr, nullptr};
    af_set_external_functions(0, &given, sizeof given);
    EXPECT_EQ(LoggerCapture::lines(), (std::vector<std::string>{"[corvin] enable AF_SET_EXTERNAL_FUNCTION_SET\n"}));
}

// Text goes out in pieces of at most 1,000 characters, each ending at the last line end within
// them when there is one; what is left waits. An overfull buffer keeps the 2,046 characters it holds.
TEST(AfLogModule, PrintsInPieces) {
    struct Case {
        std::string text;
        std::vector<size_t> pieces;  // lengths printed
        size_t kept;
        int32_t count;
    } cases[] = {
        {std::string(1500, 'a'), {1000}, 500, 1},
        {std::string(600, 'a') + "\n" + std::string(899, 'b'), {601}, 899, 1},
        {std::string(900, 'a'), {}, 900, 0},
        {std::string(2100, 'a'), {1000, 1000}, 46, 3},
    };
    for (const auto& c : cases) {
        af_test::install(1);
        LoggerCapture::clear();
        ASSERT_EQ(AF_Create_Log(2), 0);
        LoggerCapture::clear();
        af_Log_Printf(2, "%s", c.text.c_str());
        std::vector<size_t> printed;
        for (const std::string& line : LoggerCapture::lines()) {
            if (line.rfind("too many log", 0) != 0) printed.push_back(line.size());
        }
        EXPECT_EQ(printed, c.pieces) << c.text.size();
        EXPECT_EQ(AF_GetBuf_Log(2)->length, c.kept) << c.text.size();
        EXPECT_EQ(af_Log_GetCount(2), c.count) << c.text.size();
        AF_Delete_Log(2);
    }
}

// The overflow line, the flush and a disabled buffer.
TEST(AfLogModule, FlushesAndHonoursDisabled) {
    af_test::install(1);
    ASSERT_EQ(AF_Create_Log(0), 0);
    LoggerCapture::clear();
    af_Log_Printf(0, "%s", std::string(2100, 'a').c_str());
    EXPECT_EQ(LoggerCapture::linesWith("too many log"),
              (std::vector<std::string>{"too many log, may lost information 2100 > 2047"}));
    af_Log_Printf(0, "tail\n");
    LoggerCapture::clear();
    af_Log_Flush(0);
    EXPECT_EQ(LoggerCapture::lines(), (std::vector<std::string>{std::string(46, 'a') + "tail\n"}));
    af_Log_ResetCount(0);
    af_Log_SetDisabled(0, 1);
    LoggerCapture::clear();
    af_Log_Printf(0, "%s", std::string(1500, 'a').c_str());
    af_Log_Flush(0);
    EXPECT_TRUE(LoggerCapture::lines().empty());
    EXPECT_EQ(af_Log_GetCount(0), 0);
    EXPECT_EQ(af_Log_GetCount(7), 0);  // no buffer
}
