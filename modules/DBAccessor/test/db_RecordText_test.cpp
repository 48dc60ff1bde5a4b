// The member-by-member text form of records, driven by members whose hooks do write text (the
// schemas' own members write none yet).
#include "db_RecordText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "share_text.h"
#include "vaultrix/cstruct_info.h"

namespace {

struct Level { int32_t value; };  // writes "v=<value>" on a line of its own
struct Quiet { int32_t value; };  // writes nothing

struct Small {
    Level first;
    Quiet middle;
    Level last;
};

struct TestHooks {
    static void dump(const Level* m, int32_t selector, std::string* out, int32_t level,
                     const vaultrix::TextMap*) {
        if (selector == 0) *out += share_indent(level) + "v=" + std::to_string(m->value) + "\n";
    }
    static void parse(Level* m, int32_t selector, const std::string* text, int32_t,
                      vaultrix::TextMap*) {
        const size_t at = text->find("v=");
        if (selector == 0 && at != std::string::npos) {
            m->value = static_cast<int32_t>(std::strtol(text->c_str() + at + 2, nullptr, 10));
        }
    }
    static void dump(const Quiet*, int32_t, std::string*, int32_t, const vaultrix::TextMap*) {}
    static void parse(Quiet* m, int32_t, const std::string*, int32_t, vaultrix::TextMap*) {
        m->value = -1;  // marks that the parse reached it
    }
};

const db_MemberText kSmall[] = {
    db_memberText<Level, TestHooks>("first", "t_first_Param", offsetof(Small, first)),
    db_memberText<Quiet, TestHooks>("middle", "t_middle_Param", offsetof(Small, middle)),
    db_memberText<Level, TestHooks>("last", "t_last_Param", offsetof(Small, last)),
};

std::string key(const char* type, const char* member, int item) {
    return vaultrix::getCStructInfo(type, member).items[item].key;
}

// At level 2 the frame is indented by eight blanks and the level-0 annotations are left out;
// a member that writes nothing is left out entirely.
TEST(RecordText, DumpFramesMembersAtTheirLevel) {
    const Small record{{5}, {9}, {-7}};
    std::string out = ">";
    db_dumpMembers(&record, kSmall, 3, 0, &out, 2, nullptr);
    EXPECT_EQ(out,
              ">        [first]\n            v=5\n        [/first]\n"
              "        [last]\n            v=-7\n        [/last]\n");

    out.clear();
    db_dumpMembers(&record, kSmall, 3, 0, &out, -3, nullptr);
    EXPECT_EQ(out, "[first]\nv=5\n[/first]\n[last]\nv=-7\n[/last]\n");

    out = "kept";
    db_dumpMembers(&record, kSmall, 3, 1, &out, 0, nullptr);
    EXPECT_EQ(out, "kept");
}

// At level 0 each member's annotations stand before its frame; an annotation without a value
// writes its prefix directly followed by its suffix.
TEST(RecordText, DumpWritesAnnotationsOfTheLevel) {
    const Small record{{1}, {0}, {2}};
    const vaultrix::TextMap values{{key("t_first_Param", "first", 0), "lead"}};
    std::string out;
    db_dumpMembers(&record, kSmall, 3, 0, &out, 0, &values);
    EXPECT_EQ(out,
              "#first.comment=lead\n#first.unit=\n#first.range=\n[first]\n    v=1\n[/first]\n"
              "#last.comment=\n#last.unit=\n#last.range=\n[last]\n    v=2\n[/last]\n");
}

// What a dump writes, a parse reads back: the fields through the hooks, the annotations into the
// value map (absent ones as empty texts).
TEST(RecordText, DumpThenParseRoundTrips) {
    const Small source{{123}, {4}, {-45}};
    const vaultrix::TextMap values{{key("t_first_Param", "first", 1), "mV"},
                                   {key("t_last_Param", "last", 2), "0..255"}};
    std::string text;
    db_dumpMembers(&source, kSmall, 3, 0, &text, 0, &values);

    Small back{{0}, {4}, {0}};
    vaultrix::TextMap parsed;
    db_parseMembers(&back, kSmall, 3, 0, &text, 0, &parsed);
    EXPECT_EQ(back.first.value, 123);
    EXPECT_EQ(back.last.value, -45);
    EXPECT_EQ(back.middle.value, -1);
    EXPECT_EQ(parsed.size(), 9u);
    EXPECT_EQ(parsed.at(key("t_first_Param", "first", 1)), "mV");
    EXPECT_EQ(parsed.at(key("t_last_Param", "last", 2)), "0..255");
    EXPECT_EQ(parsed.at(key("t_first_Param", "first", 0)), "");
    EXPECT_EQ(parsed.at(key("t_middle_Param", "middle", 0)), "");
}

TEST(RecordText, ParseWithAnotherSelectorChangesNothing) {
    Small record{{1}, {2}, {3}};
    const std::string text = "#first.comment=x\n[first]\nv=8\n[/first]\n";
    vaultrix::TextMap values;
    db_parseMembers(&record, kSmall, 3, 5, &text, 0, &values);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(record.first.value, 1);
    EXPECT_EQ(record.middle.value, 2);
}

}  // namespace
