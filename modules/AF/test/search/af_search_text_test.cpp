// The search's parameter lines as a tool reads them: each printer's line, read back by its
// scanner, gives the record it printed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "af_search_Text.h"
#include "log_capture.h"

namespace {

using cam3a_test::LoggerCapture;

constexpr char kId[] = "0x7ffd5e6a1b20";

// strncpy fills a short tag up with zeros but leaves no terminator when the text takes the whole
// field, so whatever reads s.tag has to bound the length itself.
af_search_TimeStamp stamp(const char* tag, int32_t sequence) {
    af_search_TimeStamp s = {};
    std::strncpy(s.tag, tag, sizeof s.tag);
    s.sequence = sequence;
    return s;
}

// The id text and the time tag of full width (20 and 16 characters, no terminator in the record)
// and values of both signs, fractions that %f prints exactly.
TEST(SearchText, ConfigLineReadsBackAsPrinted) {
    // The second row puts the int32 extremes in totalDistance and modeFlag. The minimum is written
    // as a subtraction because the literal 2147483648 does not fit a 32-bit int.
    const af_search_Config configs[] = {{30, 5, 1023, 0x2044, 40, 60}, {-1, 0, 2147483647, -2147483647 - 1, 0, -7}};
    const char* ids[] = {kId, "01234567890123456789"};
    for (const char* id : ids) {
        for (const af_search_Config& c : configs) {
            // joined() must hold this pass's line alone, or the scanner could be handed the line
            // of an earlier record.
            LoggerCapture::clear();
            ASSERT_EQ(af_search_printConfig(LoggerCapture::log, id, &c), Success);
            char idBack[af_search_kIdTextChars];
            af_search_Config back = {};
            // The string from joined() is a temporary that lives just long enough for the scan
            // call; a pointer to its text must not be kept for later lines.
            ASSERT_EQ(af_search_scanConfig(LoggerCapture::joined().c_str(), idBack, &back), Success)
                << LoggerCapture::joined();
            EXPECT_EQ(std::string(idBack), std::string(id).substr(0, 20));
            // Bytes are compared, so a field missing from the line shows up without being named
            // here. As back starts zeroed, this works for a field only if some row gives it a
            // non-zero value; a new field needs one too.
            EXPECT_EQ(std::memcmp(&back, &c, sizeof c), 0) << LoggerCapture::joined();
        }
    }
}

// Both printers write the same record under different heads, so one table takes each pair through
// every stamp and record: 2 * 2 * 3 = 12 round trips.
TEST(SearchText, SearchParamLinesReadBackAsPrinted) {
    // Fractions here must end within the six decimals of %f: 0.125 does, while 1/128 = 0.0078125
    // would lose its last digit and fail the byte comparison.
    const af_search_SearchParam params[] = {
        {100, 900, 150, 850, 200, 800, 500, -1, 75, 90, 80, 70, 1.5f, 2.25f, 0.125f, 20},
        {0, 1023, 0, 1023, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0},
        {-5, -1, -4, -2, -3, -3, -9, 1, -100, -1, -2, -3, -1.5f, 1024.5f, 99.75f, -20},
    };
    // The first tag has 14 characters and leaves padding in the field, the second fills all 16.
    const af_search_TimeStamp stamps[] = {stamp("20261215134030", 7), stamp("9999123123595999", 99)};
    struct Printer {
        const char* head;
        int32_t (*print)(af_search_LogFn, const char*, const af_search_TimeStamp*, const af_search_SearchParam*);
        int32_t (*scan)(const char*, char*, char*, int32_t*, af_search_SearchParam*);
    } printers[] = {
        {"[af_search][Param][Init] ", af_search_printInit, af_search_scanInit},
        {"[af_search][Param][Search] ", af_search_printSearch, af_search_scanSearch},
    };
    for (const Printer& pr : printers) {
        for (const af_search_TimeStamp& st : stamps) {
            for (const af_search_SearchParam& p : params) {
                LoggerCapture::clear();
                ASSERT_EQ(pr.print(LoggerCapture::log, kId, &st, &p), Success);
                const std::string line = LoggerCapture::joined();
                // rfind from position 0 can match only at the very start, which makes it a prefix
                // test.
                EXPECT_EQ(line.rfind(pr.head, 0), 0u) << line;
                char id[af_search_kIdTextChars];
                char tag[af_search_kTagChars];
                // No stamp has the sequence -1, so a scanner that never writes it is caught.
                int32_t sequence = -1;
                af_search_SearchParam back = {};
                ASSERT_EQ(pr.scan(line.c_str(), id, tag, &sequence, &back), Success) << line;
                EXPECT_STREQ(id, kId);
                // The printed record's 16-character tag has no terminator, hence strnlen; the
                // scanned copy must have one, as it is read as a plain C string.
                EXPECT_EQ(std::string(tag), std::string(st.tag, strnlen(st.tag, sizeof st.tag)));
                EXPECT_EQ(sequence, st.sequence);
                EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0) << line;
            }
        }
    }
    // The same line under the caller's tag.
    LoggerCapture::clear();
    const af_search_TimeStamp st = stamps[0];
    ASSERT_EQ(af_search_printSearchParam(LoggerCapture::log, "[tool][Replay]", kId, &st, &params[0]), Success);
    // The caller's tag is passed without a trailing space, so the printer adds the separator, and
    // sequence 7 is padded to 07. The space after 100 keeps a value such as 1000 from matching.
    EXPECT_EQ(LoggerCapture::joined().rfind("[tool][Replay] 0x7ffd5e6a1b20 20261215134030 07 dacValidMin 100 ", 0),
              0u)
        << LoggerCapture::joined();
    char id[af_search_kIdTextChars];
    char tag[af_search_kTagChars];
    int32_t sequence = -1;
    af_search_SearchParam back = {};
    // The scanner is not told the head, so it has to reach the fields behind one that only the
    // caller knows.
    ASSERT_EQ(af_search_scanSearchParam(LoggerCapture::joined().c_str(), id, tag, &sequence, &back), Success);
    EXPECT_EQ(std::memcmp(&back, &params[0], sizeof back), 0);
}

// One line carries three records. They are compared separately, so a failure tells which of them
// was damaged. The all-ones input flag checks that the unsigned value survives its top bit.
TEST(SearchText, ProcessLineReadsBackAsPrinted) {
    struct Case {
        af_search_Input input;
        af_search_Output output;
        af_search_CurveInfo curve;
    } cases[] = {
        {{300, 310, 1234.5f, 0x5},
         {12, 350, 280, 1, 0, 0x10408, 250, 0, 0},
         {1.5f, 2.5f, 0.25f, 3.75f, 100.5f, 200.25f, 50.125f, 400.0f, 0.5f, -0.75f}},
        {{-40, 0, 0.0f, 0xFFFFFFFFu},
         {64, 500, 500, -1, 1, 0x4, 0, 900, 1},
         {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const af_search_TimeStamp st = stamp("20261215134030", 3);
        LoggerCapture::clear();
        ASSERT_EQ(af_search_printProcess(LoggerCapture::log, kId, &st, &c.input, &c.output, &c.curve), Success);
        const std::string line = LoggerCapture::joined();
        EXPECT_EQ(line.rfind("[af_search][Param][Process] 0x7ffd5e6a1b20 20261215134030 03 dacCurr ", 0), 0u)
            << line;
        char id[af_search_kIdTextChars];
        char tag[af_search_kTagChars];
        int32_t sequence = -1;
        af_search_Input in = {};
        af_search_Output out = {};
        af_search_CurveInfo curve = {};
        ASSERT_EQ(af_search_scanProcess(line.c_str(), id, tag, &sequence, &in, &out, &curve), Success) << line;
        EXPECT_STREQ(id, kId);
        EXPECT_STREQ(tag, "20261215134030");
        EXPECT_EQ(sequence, 3);
        EXPECT_EQ(std::memcmp(&in, &c.input, sizeof in), 0) << line;
        EXPECT_EQ(std::memcmp(&out, &c.output, sizeof out), 0) << line;
        EXPECT_EQ(std::memcmp(&curve, &c.curve, sizeof curve), 0) << line;
    }
}

// Without a log function nothing prints (2); a line that is missing or does not hold every field
// is refused (2) and leaves the record as it was.
TEST(SearchText, MissingLogOrIncompleteLinesAreRefused) {
    const af_search_Config c = {30, 5, 1023, 0, 40, 60};
    const af_search_SearchParam p = {};
    const af_search_TimeStamp st = stamp("20261215134030", 0);
    const af_search_Input in = {};
    const af_search_Output out = {};
    const af_search_CurveInfo curve = {};
    // Every other pointer is valid in these calls, which leaves the log function as the one
    // missing argument.
    EXPECT_EQ(af_search_printConfig(nullptr, kId, &c), InvalidParam);
    EXPECT_EQ(af_search_printInit(nullptr, kId, &st, &p), InvalidParam);
    EXPECT_EQ(af_search_printSearch(nullptr, kId, &st, &p), InvalidParam);
    EXPECT_EQ(af_search_printProcess(nullptr, kId, &st, &in, &out, &curve), InvalidParam);

    char id[af_search_kIdTextChars];
    // These values differ from those in the lines below. The third line holds three good fields
    // before it breaks off, so a scanner storing as it reads would turn 1, 2, 3 into 30, 5, 1023.
    af_search_Config back = {1, 2, 3, 4, 5, 6};
    const af_search_Config kept = back;
    const char* lines[] = {
        nullptr,
        "",
        "[af_search][Param][Config] 0x1 stepSizeMaxStart 30 stepSizeMaxSearch 5 totalDistance 1023",
        "[af_search][Param][Config] 0x1 stepSizeMaxStart x stepSizeMaxSearch 5 totalDistance 1023 modeFlag 0 "
        "boundaryMinExtension 40 boundaryMaxExtension 60",
    };
    for (const char* line : lines) {
        EXPECT_EQ(af_search_scanConfig(line, id, &back), InvalidParam) << (line ? line : "null");
        // Only the record is promised to stay as it was; id is not compared, so its content after
        // a refusal is not covered.
        EXPECT_EQ(std::memcmp(&back, &kept, sizeof kept), 0) << (line ? line : "null");
    }
}

}  // namespace
