/*
 * Checks the text helpers on literal inputs, mostly through tables of cases run in a loop. Each
 * case stands alone and no state passes between tests. Helpers that edit their arguments in place
 * get fresh strings for every case, and the source text is streamed into the failure message to
 * tell which row broke.
 */
#include "share_text.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace fixture {
struct db_Widget {};
template <class T> struct Holder {};
}  // namespace fixture

// Row types name their SQL tables: the namespace goes, a name that does not demangle stays.
TEST(ShareText, TypeNameDropsNamespaces) {
    // typeid gives a mangled name under GCC and Clang, so the first row covers demangling; the
    // rows already holding "::" cover plain text, where a leading "struct " goes together with the
    // namespace.
    struct Case { const char* name; const char* want; } cases[] = {
        {typeid(fixture::db_Widget).name(), "db_Widget"},
        {"db_Sensor", "db_Sensor"},
        {"config::db_FPS", "db_FPS"},
        {"struct config::db_App", "db_App"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(share_typeName(c.name), c.want) << c.name;
    EXPECT_EQ(share_typeName(nullptr), "");
}

TEST(ShareText, TrimRemovesBlanksAtBothEnds) {
    struct Case { const char* text; const char* want; } cases[] = {
        {"  a b \t\r\n", "a b"}, {"\n\t \r", ""}, {"", ""}, {"x", "x"}, {" \tx", "x"}, {"x\r\n", "x"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        share_trim(text);
        EXPECT_EQ(text, c.want) << c.text;
    }
}

TEST(ShareText, ExtensionIsFromTheLastDot) {
    // The last dot counts even inside a folder name: "dir.d/file" has the extension ".d/file", so
    // replacing it drops the file name as well.
    struct Case { const char* name; const char* ext; const char* replaced; } cases[] = {
        {"a.tar.gz", ".gz", "a.tar.csv"}, {"noext", "", "noext.csv"}, {"dir.d/file", ".d/file", "dir.csv"},
        {".hidden", ".hidden", ".csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(share_getExt(c.name), c.ext) << c.name;
        EXPECT_EQ(share_replaceExt(c.name, ".csv"), c.replaced) << c.name;
    }
}

TEST(ShareText, LinesSplitAndJoin) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(share_splitLines("a\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(share_splitLines("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(share_splitLines("a\n\nb"), (Lines{"a", "", "b"}));
    // Empty text gives no lines at all, not one empty line.
    EXPECT_EQ(share_splitLines(""), Lines{});
    // Joining ends every line with a line feed, the last included, so splitting the result gives
    // the same list back.
    EXPECT_EQ(share_joinLines({"a", "", "b"}), "a\n\nb\n");
    EXPECT_EQ(share_joinLines({}), "");
}

// The close marker is searched from one character past the start of open; one that starts
// inside open refuses the split (no later close is searched), as does any missing piece.
TEST(ShareText, SplitAroundMarkers) {
    // On success the markers stay with head and tail, so head + body + tail is the whole text
    // again. In "[[x[" the search from index 1 hits the "[" at 1, before open ends at 2, so the
    // one at 3 is never tried.
    struct Case { const char* open; const char* close; const char* text; bool split; const char* head;
                  const char* body; const char* tail; } cases[] = {
        {"<a>", "</a>", "x<a>body</a>y", true, "x<a>", "body", "</a>y"},
        {"<a>", "</a>", "<a></a>", true, "<a>", "", "</a>"},
        {"[[", "[", "[[x[", false, "", "", ""},    // close found inside open
        {"ab", "b", "abab", false, "", "", ""},    // first close starts inside open
        {"<a>", "</a>", "<a>body", false, "", "", ""},
        {"<a>", "</a>", "body</a>", false, "", "", ""},
        {"", "</a>", "<a></a>", false, "", "", ""},
        {"<a>", "", "<a></a>", false, "", "", ""},
        {"<a>", "</a>", "", false, "", "", ""},
    };
    for (const auto& c : cases) {
        // Non-empty start values make a refused split visible: all three outputs must keep them.
        std::string head = "H", body = "B", tail = "T";
        share_split(c.open, c.close, c.text, head, body, tail);
        if (c.split) {
            EXPECT_EQ(head, c.head) << c.text;
            EXPECT_EQ(body, c.body) << c.text;
            EXPECT_EQ(tail, c.tail) << c.text;
        } else {
            EXPECT_EQ(head + body + tail, "HBT") << c.open << " " << c.close << " " << c.text;
        }
    }
}

TEST(ShareText, PadFromSourceKeepsTheTargetsStart) {
    // The source supplies only what lies past the target's length: "XY" takes "cdef" from index 2.
    // An empty target stays empty, and a longer one is not cut.
    struct Case { const char* source; const char* target; const char* want; } cases[] = {
        {"abcdef", "XY", "XYcdef"}, {"abc", "", ""}, {"ab", "XYZ", "XYZ"}, {"abc", "XYZ", "XYZ"},
    };
    for (const auto& c : cases) {
        std::string target = c.target;
        share_padFrom(c.source, target);
        EXPECT_EQ(target, c.want) << c.source << " " << c.target;
    }
}

TEST(ShareText, IndentIsFourBlanksPerLevel) {
    EXPECT_EQ(share_indent(2), "        ");
    EXPECT_EQ(share_indent(0), "");
    EXPECT_EQ(share_indent(-1), "");
}
