// The text forms every column value travels in, and the bindings built from them.
#include "db_Convert.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace {

// Integer texts as tuning tools and databases write them: leading digits count, the rest is
// ignored, an empty text keeps the field, nothing overflows. 77 marks "field kept".
TEST(IntText, ParsesLeadingDecimalAndSaturates) {
    struct Case {
        std::string text;
        int32_t want;
    } cases[] = {
        {"", 77},
        {"   ", 77},
        {" \t\n\v\f\r", 77},
        {"42", 42},
        {" 42 ", 42},
        {"-7", -7},
        {"+7", 7},
        {"12abc", 12},
        {"3.9", 3},
        {"0x1F", 0},
        {"017", 17},
        {"abc", 0},
        {"-", 0},
        {"+", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"99999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"-99999999999999999999999999", INT32_MIN},
        {"00000000000000000000000042", 42},
        {std::string("12\0" "34", 5), 12},
        {std::string("\0" "5", 2), 0},
    };
    for (const auto& c : cases) {
        int32_t v = 77;
        db_textToInt(c.text, &v);
        EXPECT_EQ(v, c.want) << '"' << c.text << '"';
    }
}

// The decimal form is what every id condition holds; a cache key matches only this exact form.
TEST(IntText, WritesPlainDecimalReplacingTheText) {
    struct Case {
        int32_t value;
        const char* want;
    } cases[] = {
        {0, "0"}, {-15, "-15"}, {7, "7"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        std::string text = "abc";
        db_intToText(&c.value, text);
        EXPECT_EQ(text, c.want);
        EXPECT_EQ(db_intToText(c.value), c.want);
    }
}

// Rule columns: words at any white space, each read like one integer, duplicates merged; the
// new set replaces the old one. {9} marks the field's previous content.
TEST(IntSetText, ParsesWordsIntoAFreshSet) {
    struct Case {
        const char* text;
        std::set<int32_t> want;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"3  1\t3\n2", {1, 2, 3}},
        {"1,2", {1}},
        {"x 5", {0, 5}},
        {" -1 ", {-1}},
        {"99999999999 -99999999999", {INT32_MIN, INT32_MAX}},
    };
    for (const auto& c : cases) {
        std::set<int32_t> values{9};
        db_textToIntSet(c.text, &values);
        EXPECT_EQ(values, c.want) << '"' << c.text << '"';
    }
}

TEST(IntSetText, WritesAscendingWithSingleBlanksAndRoundTrips) {
    struct Case {
        std::set<int32_t> values;
        const char* want;
    } cases[] = {
        {{}, ""}, {{-1}, "-1"}, {{3, 1, 2}, "1 2 3"}, {{INT32_MIN, 0, INT32_MAX}, "-2147483648 0 2147483647"},
    };
    for (const auto& c : cases) {
        std::string text = "old";
        db_intSetToText(&c.values, text);
        EXPECT_EQ(text, c.want);
        std::set<int32_t> back{42};
        db_textToIntSet(text, &back);
        EXPECT_EQ(back, c.values);
    }
}

struct Rec {
    uint8_t bytes[8];
};

// A BLOB fills the head of its record: shorter leaves the tail, longer is cut, empty changes
// nothing, zero bytes are ordinary bytes. The write side is always exactly the record.
TEST(RecordBinding, CopiesAtMostTheRecordAndKeepsTheRest) {
    struct Case {
        std::string blob;
        const char* want;  // 8 bytes
    } cases[] = {
        {"", "ABCDEFGH"},
        {"xy", "xyCDEFGH"},
        {std::string("x\0z", 3), "x\0zDEFGH"},
        {std::string("12345678", 8), "12345678"},
        {std::string("123456789abc", 12), "12345678"},
        {std::string(8, '\0'), "\0\0\0\0\0\0\0\0"},
    };
    for (const auto& c : cases) {
        Rec r;
        std::memcpy(r.bytes, "ABCDEFGH", 8);
        vaultrix::Pointer p = db_recordPointer(&r);
        p.read(c.blob);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes), 8), std::string(c.want, 8))
            << c.blob.size() << "-byte BLOB";
        std::string out = "a much longer text than the record";
        p.write(out);
        EXPECT_EQ(out, std::string(reinterpret_cast<const char*>(r.bytes), 8));
    }
}

// The integer and set bindings use the converters above on the field they were made from.
TEST(Binding, IntAndSetBindingsConvertTheirField) {
    int32_t field = 5;
    std::set<int32_t> set{1};
    vaultrix::ColumnMap map;
    db_bindColumn(map, "i", db_intPointer(&field));
    db_bindColumn(map, "s", db_intSetPointer(&set));
    map.at("i").read("-12x");
    map.at("s").read("4 2 4");
    EXPECT_EQ(field, -12);
    EXPECT_EQ(set, (std::set<int32_t>{2, 4}));
    std::string ti = "zzz", ts = "zzz";
    map.at("i").write(ti);
    map.at("s").write(ts);
    EXPECT_EQ(ti, "-12");
    EXPECT_EQ(ts, "2 4");
    map.at("i").read("");
    EXPECT_EQ(field, -12);

    // Binding a name again replaces its binding.
    int32_t other = 0;
    db_bindColumn(map, "i", db_intPointer(&other));
    map.at("i").read("3");
    EXPECT_EQ(other, 3);
    EXPECT_EQ(field, -12);
    EXPECT_EQ(map.size(), 2u);
}

}  // namespace
