// The search handle's lifecycle as its caller drives it: configure, init, process; the checks
// that refuse a call and the line each one logs; the init time stamp; the step sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "af_search_Function.h"
#include "af_search_Time.h"
#include "log_capture.h"

namespace af_search_lifecycle_test {

namespace {

using cam3a_test::LoggerCapture;

// A zeroed handle, as the auto-focus core keeps one in its device buffer.
struct Handle {
    af_search_Handle h = {};
    af_search_Handle* operator->() { return &h; }
    af_search_Handle* get() { return &h; }
};

af_search_Config config() { return {100, 5, 1000, 0, 0, 0}; }

af_search_SearchParam searchParam() {
    return {100, 900, 150, 850, 0, 0, 500, 0, 100, 90, 80, 70, 1.5f, 2.5f, 0.25f, 20};
}

std::string pointerText(const void* p) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

std::string errorLine(const char* operation, const char* result, const char* condition, int line) {
    char text[256];
    std::snprintf(text, sizeof text, "[ERROR] %s()->(%s): (%s) in modules/AF/src/search/af_search_Function(%d)\n",
                  operation, result, condition, line);
    return text;
}

// The clock the tests set: one fixed local time, or none.
std::tm g_now;
bool g_haveTime = true;
int fixedClock(std::tm* out) {
    if (!g_haveTime) return 1;
    *out = g_now;
    return 0;
}
void setClock(int year, int month, int day, int hour, int minute, int second) {
    g_now = {};
    g_now.tm_year = year - 1900;
    g_now.tm_mon = month - 1;
    g_now.tm_mday = day;
    g_now.tm_hour = hour;
    g_now.tm_min = minute;
    g_now.tm_sec = second;
    g_haveTime = true;
    af_search_setLocalTimeSource(fixedClock);
}

// Every check that refuses a call, in the status the caller got the handle to: the result and the
// exact line it logs (none without a log function, none for the checks that are silent by design),
// and the handle left byte for byte as it was.
TEST(SearchLifecycle, RefusedCallsAnswerWithTheirLineAndChangeNothing) {
    enum Reach { kCreated, kConfigured, kInitialised, kReconfigured };
    af_search_Input input = {300, 310, 1.0f, 0};
    af_search_Output output = {};
    struct Case {
        const char* what;
        Reach reach;
        bool withLog;
        std::function<int32_t(af_search_Handle*)> call;
        int32_t want;
        std::string line;  // empty: no line
    } cases[] = {
        {"set-info without info", kCreated, true, [](af_search_Handle* h) { return af_search_setInfo(h, nullptr); },
         InvalidParam, errorLine("af_search_setInfo", "InvalidParam", "!param", 89)},
        {"set-config without config", kInitialised, true,
         [](af_search_Handle* h) { return af_search_setConfig(h, nullptr); }, InvalidParam,
         errorLine("af_search_setConfig", "InvalidParam", "!param", 96)},
        {"init without parameters", kConfigured, true, [](af_search_Handle* h) { return af_search_init(h, nullptr); },
         InvalidParam, errorLine("af_search_init", "InvalidParam", "!param", 111)},
        {"init before configuring", kCreated, true,
         [](af_search_Handle* h) {
             const af_search_SearchParam p = searchParam();
             return af_search_init(h, &p);
         },
         FlowError, errorLine("af_search_init", "FlowError", "handle->status < af_search_kSConfig", 112)},
        {"set-search before init", kConfigured, true,
         [](af_search_Handle* h) {
             const af_search_SearchParam p = searchParam();
             return af_search_setSearch(h, &p);
         },
         FlowError, errorLine("af_search_setSearch", "FlowError", "handle->status < af_search_kSInit", 125)},
        {"set-search without parameters, silently", kInitialised, true,
         [](af_search_Handle* h) { return af_search_setSearch(h, nullptr); }, InvalidParam, ""},
        {"process without input", kInitialised, true,
         [&](af_search_Handle* h) { return af_search_process(h, nullptr, &output); }, InvalidParam,
         errorLine("af_search_process", "InvalidParam", "!input || !output", 135)},
        {"process without output", kInitialised, true,
         [&](af_search_Handle* h) { return af_search_process(h, &input, nullptr); }, InvalidParam,
         errorLine("af_search_process", "InvalidParam", "!input || !output", 135)},
        {"process configured, not initialised", kConfigured, true,
         [&](af_search_Handle* h) { return af_search_process(h, &input, &output); }, FlowError,
         errorLine("af_search_process", "FlowError", "handle->status < af_search_kSInit", 136)},
        {"process configured, not initialised, no log", kConfigured, false,
         [&](af_search_Handle* h) { return af_search_process(h, &input, &output); }, FlowError, ""},
        {"process after set-config dropped the init", kReconfigured, true,
         [&](af_search_Handle* h) { return af_search_process(h, &input, &output); }, FlowError,
         errorLine("af_search_process", "FlowError", "handle->status < af_search_kSInit", 136)},
    };
    for (const Case& c : cases) {
        setClock(2026, 12, 15, 13, 40, 0);
        Handle h;
        if (c.withLog) af_search_setLogFunction(h.get(), LoggerCapture::log);
        const af_search_Config cfg = config();
        const af_search_SearchParam p = searchParam();
        if (c.reach != kCreated) {
            ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success) << c.what;
        }
        if (c.reach >= kInitialised) {
            ASSERT_EQ(af_search_init(h.get(), &p), Success) << c.what;
        }
        if (c.reach == kReconfigured) {
            ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success) << c.what;
        }
        std::vector<unsigned char> before(sizeof h.h);
        std::memcpy(before.data(), h.get(), sizeof h.h);
        LoggerCapture::clear();

        EXPECT_EQ(c.call(h.get()), c.want) << c.what;
        EXPECT_EQ(LoggerCapture::joined(), c.line) << c.what;
        EXPECT_EQ(std::memcmp(before.data(), h.get(), sizeof h.h), 0) << c.what;
    }
}

// A null handle is refused by every operation with 2 and no line; accessors answer null.
TEST(SearchLifecycle, NullHandleIsRefusedSilently) {
    LoggerCapture::clear();
    const af_search_Info info = {};
    const af_search_Config cfg = config();
    const af_search_SearchParam p = searchParam();
    const af_search_Input input = {};
    af_search_Output output = {};
    const int32_t results[] = {
        af_search_setLogFunction(nullptr, LoggerCapture::log), af_search_setInfo(nullptr, &info),
        af_search_setConfig(nullptr, &cfg),                     af_search_init(nullptr, &p),
        af_search_setSearch(nullptr, &p),                       af_search_process(nullptr, &input, &output),
        af_search_create(nullptr),                              af_search_destroy(nullptr),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i) EXPECT_EQ(results[i], InvalidParam) << i;
    const void* accessors[] = {
        af_search_getStatus(nullptr),      af_search_getIdText(nullptr),      af_search_getInfo(nullptr),
        af_search_getConfig(nullptr),      af_search_getState(nullptr),       af_search_getSearchParam(nullptr),
        af_search_getInput(nullptr),       af_search_getOutput(nullptr),      af_search_getStateRecord(nullptr),
        af_search_getCurveInfo(nullptr),
    };
    for (size_t i = 0; i < sizeof accessors / sizeof accessors[0]; ++i) EXPECT_EQ(accessors[i], nullptr) << i;
    af_search_DebugRecord record;
    std::memset(&record, 0xAB, sizeof record);
    EXPECT_FALSE(af_search_getDebugRecord(nullptr, &record));
    EXPECT_EQ(record.points, nullptr);
    EXPECT_EQ(record.stamp, nullptr);
    EXPECT_EQ(LoggerCapture::joined(), "");
}

// A created handle is zeroed; destroy frees it and nulls the pointer; a pointer already null is
// fine.
TEST(SearchLifecycle, CreateAndDestroy) {
    af_search_Handle* h = nullptr;
    ASSERT_EQ(af_search_create(&h), Success);
    ASSERT_NE(h, nullptr);
    const af_search_Handle zero = {};
    EXPECT_EQ(std::memcmp(h, &zero, sizeof zero), 0);
    EXPECT_EQ(af_search_destroy(&h), Success);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(af_search_destroy(&h), Success);
    EXPECT_EQ(h, nullptr);
}

// Set-log-function announces the handle; set-config names the handle by its address, writes the
// first three info words and logs the configuration; set-info writes all five words.
TEST(SearchLifecycle, ConfigureNamesTheHandleAndLogsTheConfiguration) {
    Handle h;
    LoggerCapture::clear();
    ASSERT_EQ(af_search_setLogFunction(h.get(), LoggerCapture::log), Success);
    const std::string id = pointerText(h.get());
    EXPECT_EQ(LoggerCapture::joined(), "[af_search] " + id + " version 12853 size 7376 sizeMax 8192\n");

    const af_search_Info adapter = {1, 2, 3, 13385, 6076};
    ASSERT_EQ(af_search_setInfo(h.get(), &adapter), Success);
    EXPECT_EQ(std::memcmp(af_search_getInfo(h.get()), &adapter, sizeof adapter), 0);

    LoggerCapture::clear();
    const af_search_Config cfg = {30, 5, 1023, 0x2044, 40, 60};
    ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success);
    EXPECT_EQ(*af_search_getStatus(h.get()), af_search_kSConfig);
    EXPECT_EQ(std::string(af_search_getIdText(h.get())), id);
    const af_search_Info* info = af_search_getInfo(h.get());
    EXPECT_EQ(info->version, 12853u);
    EXPECT_EQ(info->handleSize, 7376u);
    EXPECT_EQ(info->handleSizeMax, 8192u);
    EXPECT_EQ(info->adapterVersion, 13385u);
    EXPECT_EQ(info->hostVersion, 6076u);
    EXPECT_EQ(std::memcmp(af_search_getConfig(h.get()), &cfg, sizeof cfg), 0);
    EXPECT_EQ(LoggerCapture::joined(), "[af_search][Param][Config] " + id +
                                           " stepSizeMaxStart 30 stepSizeMaxSearch 5 totalDistance 1023 modeFlag "
                                           "8260 boundaryMinExtension 40 boundaryMaxExtension 60\n");
    EXPECT_EQ(af_search_getHandleSize(), sizeof(af_search_Handle));
}

// Init clears the state whole, stores the parameters with the search range inside the valid range
// and logs them as stored; set-search replaces them the same way and keeps the state.
TEST(SearchLifecycle, SearchRangeIsStoredInsideTheValidRange) {
    struct Case {
        int32_t validMin, validMax, searchMin, searchMax;
        int32_t wantMin, wantMax;
    } cases[] = {
        {100, 900, 50, 850, 100, 850},    // below the valid range: raised
        {100, 900, 150, 950, 150, 900},   // above: lowered
        {100, 900, 150, 850, 150, 850},   // inside: kept
        {100, 900, -20, 2000, 100, 900},  // both
    };
    int second = 0;
    for (const Case& c : cases) {
        setClock(2026, 3, 4, 5, 6, ++second);  // one init a second: each stamped 00
        Handle h;
        const af_search_Config cfg = config();
        ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success);
        std::memset(&h->state, 0x5A, sizeof h->state);  // what an earlier search left
        af_search_setLogFunction(h.get(), LoggerCapture::log);
        af_search_SearchParam p = searchParam();
        p.dacValidMin = c.validMin;
        p.dacValidMax = c.validMax;
        p.dacSearchMin = c.searchMin;
        p.dacSearchMax = c.searchMax;
        LoggerCapture::clear();
        ASSERT_EQ(af_search_init(h.get(), &p), Success);
        EXPECT_EQ(*af_search_getStatus(h.get()), af_search_kSInit);

        af_search_State want = {};
        std::snprintf(want.stamp.tag, sizeof want.stamp.tag, "202603040506%02d", second);
        want.searchParam = p;
        want.searchParam.dacSearchMin = c.wantMin;
        want.searchParam.dacSearchMax = c.wantMax;
        EXPECT_EQ(std::memcmp(af_search_getState(h.get()), &want, sizeof want), 0) << c.searchMin;

        char line[512];
        std::snprintf(line, sizeof line,
                      "[af_search][Param][Init] %s %s 00 dacValidMin %d dacValidMax %d dacSearchMin %d "
                      "dacSearchMax %d dacSearchInnerMin 0 dacSearchInnerMax 0 dacFail 500 searchDir 0 searchSpeed "
                      "100 fvRatioFlat 90 fvRatioSharp 80 fvRatioSub 70 fvDiffMinFlat 1.500000 fvDiffMinSharp "
                      "2.500000 fvDiffMinSub 0.250000 dacStepSizeLimited 20\n",
                      pointerText(h.get()).c_str(), want.stamp.tag, c.validMin, c.validMax, c.wantMin, c.wantMax);
        EXPECT_EQ(LoggerCapture::joined(), line);

        // Set-search: the same clamping, the state kept, the line under its own tag.
        h->state.output.dacNext = 321;
        p.dacSearchMin = c.validMin - 1;
        p.searchSpeed = 50;
        LoggerCapture::clear();
        ASSERT_EQ(af_search_setSearch(h.get(), &p), Success);
        EXPECT_EQ(af_search_getSearchParam(h.get())->dacSearchMin, c.validMin);
        EXPECT_EQ(af_search_getSearchParam(h.get())->searchSpeed, 50);
        EXPECT_EQ(af_search_getOutput(h.get())->dacNext, 321);
        EXPECT_EQ(LoggerCapture::joined().rfind("[af_search][Param][Search] ", 0), 0u) << LoggerCapture::joined();
    }
}

// The caller re-initialises a finished search with the handle's own parameters (read through the
// accessor): the state is cleared, the parameters survive.
TEST(SearchLifecycle, ReinitWithItsOwnParametersKeepsThem) {
    Handle h;
    const af_search_Config cfg = config();
    const af_search_SearchParam p = searchParam();
    ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success);
    ASSERT_EQ(af_search_init(h.get(), &p), Success);
    h->state.points.count = 5;
    h->state.output.isFinished = 1;
    ASSERT_EQ(af_search_init(h.get(), af_search_getSearchParam(h.get())), Success);
    EXPECT_EQ(std::memcmp(af_search_getSearchParam(h.get()), &p, sizeof p), 0);
    EXPECT_EQ(af_search_getStateRecord(h.get())->count, 0);
    EXPECT_EQ(af_search_getOutput(h.get())->isFinished, 0);
}

// The init stamp: inits within one second count 00, 01, 02 across handles; the next second
// starts at 00 again; without a local time the tag is empty and the sequence 0.
TEST(SearchLifecycle, InitStampCountsInitsWithinASecond) {
    struct Case {
        int second;  // -1: no local time
        int handle;
        const char* wantTag;
        int32_t wantSequence;
    } cases[] = {
        {30, 0, "20261215134030", 0}, {30, 1, "20261215134030", 1}, {30, 0, "20261215134030", 2},
        {31, 1, "20261215134031", 0}, {31, 0, "20261215134031", 1}, {-1, 0, "", 0},
    };
    Handle handles[2];
    const af_search_Config cfg = config();
    for (Handle& h : handles) {
        ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success);
        af_search_setLogFunction(h.get(), LoggerCapture::log);
    }
    const af_search_SearchParam p = searchParam();
    for (const Case& c : cases) {
        setClock(2026, 12, 15, 13, 40, c.second);
        g_haveTime = c.second >= 0;
        af_search_Handle* h = handles[c.handle].get();
        LoggerCapture::clear();
        ASSERT_EQ(af_search_init(h, &p), Success);
        const af_search_State* s = af_search_getState(h);
        EXPECT_EQ(std::string(s->stamp.tag), c.wantTag) << c.second;
        EXPECT_EQ(s->stamp.sequence, c.wantSequence) << c.second;
        char head[128];
        std::snprintf(head, sizeof head, "[af_search][Param][Init] %s %s %02d dacValidMin", af_search_getIdText(h),
                      c.wantTag, c.wantSequence);
        EXPECT_EQ(LoggerCapture::joined().rfind(head, 0), 0u) << LoggerCapture::joined();
    }
}

// Process keeps the frame's input, answers with the state's output and logs both with the curve
// values; the system clock (no replacement) gives a tag of 14 digits.
TEST(SearchLifecycle, ProcessKeepsTheInputAndReportsTheOutput) {
    Handle h;
    const af_search_Config cfg = config();
    const af_search_SearchParam p = searchParam();
    ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success);
    ASSERT_EQ(af_search_init(h.get(), &p), Success);
    EXPECT_EQ(std::strlen(af_search_getState(h.get())->stamp.tag), 14u);
    af_search_setLogFunction(h.get(), LoggerCapture::log);
    const af_search_Input inputs[] = {{300, 310, 1234.5f, 0x5}, {-40, 0, 0.0f, 0}};
    for (const af_search_Input& in : inputs) {
        af_search_Output out;
        std::memset(&out, 0x77, sizeof out);
        LoggerCapture::clear();
        ASSERT_EQ(af_search_process(h.get(), &in, &out), Success);
        EXPECT_EQ(std::memcmp(af_search_getInput(h.get()), &in, sizeof in), 0);
        EXPECT_EQ(std::memcmp(af_search_getOutput(h.get()), &out, sizeof out), 0);

        const af_search_State* s = af_search_getState(h.get());
        const af_search_CurveInfo& c = s->curve;
        char line[1024];
        std::snprintf(line, sizeof line,
                      "[af_search][Param][Process] %s %s %02d dacCurr %d dacEq %d fv %f inputFlag %d pointCount %d "
                      "dacNext %d dacBest %d searchDir %d isFinished %d failFlag %d dacReturnMin %d dacReturnMax %d "
                      "isFailed %d fvSharpLeft %f fvSharpRight %f fvSharpTrough %f fvSharpPeak %f fvFlatLeft %f "
                      "fvFlatRight %f fvFlatTrough %f fvFlatPeak %f determinationGlobal %f determinationLocal %f\n",
                      pointerText(h.get()).c_str(), s->stamp.tag, s->stamp.sequence, in.dacCurr, in.dacEq, in.fv,
                      static_cast<int>(in.inputFlag), out.pointCount, out.dacNext, out.dacBest, out.searchDir,
                      out.isFinished, out.failFlag, out.dacReturnMin, out.dacReturnMax, out.isFailed, c.fvSharpLeft,
                      c.fvSharpRight, c.fvSharpTrough, c.fvSharpPeak, c.fvFlatLeft, c.fvFlatRight, c.fvFlatTrough,
                      c.fvFlatPeak, c.determinationGlobal, c.determinationLocal);
        EXPECT_EQ(LoggerCapture::joined(), line);
    }
}

// The search step: speed % of the base step (percent % of the distance, rounded, at least 1),
// rounded in single precision, at least 1; the handle's step from its configuration and speed.
TEST(SearchStepSize, ScalesTheBaseStepBySpeed) {
    struct Case {
        int32_t percent, distance, speed;
        int32_t want;
    } cases[] = {
        {10, 1000, 100, 100},     // the base step itself
        {10, 1000, 50, 50},       // half speed
        {5, 1023, 100, 51},       // base (5115 + 50) / 100 = 51
        {5, 1023, 75, 38},        // 0.75 x 51 + 0.5 = 38.75
        {5, 1030, 70, 36},        // base 52 (5150 + 50 = 5200): 0.7 x 52 + 0.5 = 36.9
        {1, 10, 100, 1},          // base 0 raised to 1
        {10, 1000, 0, 1},         // no speed: at least 1
        {10, 1000, -50, 1},       // negative speed: at least 1
        {10, 1000, 250, 250},     // beyond the base
        {100, 2000000000, 100, 2000000000},  // 64-bit base: no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(af_search_scaleStepSize(c.percent, c.distance, c.speed), c.want)
            << c.percent << " " << c.distance << " " << c.speed;
    }

    Handle h;
    const af_search_Config cfg = {100, 5, 1023, 0, 0, 0};
    af_search_SearchParam p = searchParam();
    p.searchSpeed = 75;
    ASSERT_EQ(af_search_setConfig(h.get(), &cfg), Success);
    ASSERT_EQ(af_search_init(h.get(), &p), Success);
    EXPECT_EQ(af_search_getStepSize(h.get()), 38);
    EXPECT_EQ(af_search_getBaseStepSize(h.get()), 51);
}

}  // namespace

}  // namespace af_search_lifecycle_test
