// Text form of the white-balance group records. Member records are opaque here, so a dump writes
// nothing and a parse only fills the annotations of the level it is given.
#include "awb_param_RecordText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db_Table.h"
#include "vaultrix/cstruct_info.h"

namespace {

// Runs the dump at levels on both sides of 0 and 1 with either selector. The output starts as
// "abc" rather than empty, so a dump that cleared the string would fail just as one that appended
// to it.
template <class G>
void checkDumpWritesNothing() {
    auto group = std::make_unique<G>();
    const vaultrix::TextMap values{{"x", "y"}};
    for (const int32_t level : {-1, 0, 1, 2}) {
        for (const int32_t selector : {0, 1}) {
            std::string out = "abc";
            awb_param_dumpStruct(group.get(), selector, &out, level, &values);
            EXPECT_EQ(out, "abc") << db_tableName<G>() << " level " << level;
        }
    }
}

TEST(AwbRecordText, DumpOfAnyGroupLeavesTheOutputAsItWas) {
    checkDumpWritesNothing<config::awb_groupnormal_Param>();
    checkDumpWritesNothing<config::awb_grouphwstat_Param>();
    checkDumpWritesNothing<config::awb_groupaisa_Param>();
    checkDumpWritesNothing<config::awb_groupaima_Param>();
    checkDumpWritesNothing<config::awb_grouphdrwb_Param>();
    checkDumpWritesNothing<config::awb_grouplite_Param>();
}

// Every annotation of the level is cut out of the text; one that is absent becomes empty and
// replaces an earlier value. Annotations belong to level 0, so level 1 sets no key.
TEST(AwbRecordText, ParseSetsEveryAnnotationOfTheLevel) {
    config::awb_grouplite_Param lite{};
    // The key comes from the struct info table, so the test does not repeat its spelling; items[0]
    // is the entry that the "#litesmooth.comment=" line fills.
    const std::string smoothComment =
        vaultrix::getCStructInfo("awb_litesmooth_Param", "litesmooth").items[0].key;
    const std::string text = "#litesmooth.comment=slow\n[litesmooth]\n[/litesmooth]\n";

    vaultrix::TextMap values{{smoothComment, "old"}, {"other", "kept"}};
    awb_param_parseStruct(&lite, 0, &text, 1, &values);
    EXPECT_EQ(values.size(), 2u);

    awb_param_parseStruct(&lite, 0, &text, 0, &values);
    // The smooth comment key was already in the map, so it is replaced and not added: 2 entries
    // plus 8 new keys make 10.
    EXPECT_EQ(values.size(), 1u + 9u);  // "other" and three annotations of each of three members
    EXPECT_EQ(values.at(smoothComment), "slow");
    EXPECT_EQ(values.at("other"), "kept");

    // Parsing into the same map again must overwrite "slow" with an empty value while the size
    // stays 10, so keys are neither dropped nor added.
    const std::string empty;
    awb_param_parseStruct(&lite, 0, &empty, 0, &values);
    EXPECT_EQ(values.size(), 10u);
    EXPECT_EQ(values.at(smoothComment), "");
    for (const auto& entry : values) {
        if (entry.first != "other") {
            EXPECT_EQ(entry.second, "") << entry.first;
        }
    }
}

// With selector 0 even an empty text sets annotation keys, as the test above shows, so the
// unchanged map here comes down to the selector.
TEST(AwbRecordText, ParseWithAnotherSelectorChangesNothing) {
    config::awb_grouphwstat_Param hw{};
    const std::string text;
    vaultrix::TextMap values{{"a", "b"}};
    awb_param_parseStruct(&hw, 1, &text, 0, &values);
    EXPECT_EQ(values, (vaultrix::TextMap{{"a", "b"}}));
}

TEST(AwbRecordText, MemberMapListsTheGroupsMembers) {
    // The pointers stay null because only their static type picks the group; awb_param_memberMap
    // must therefore not dereference them.
    const config::awb_groupnormal_Param* normal = nullptr;
    const config::awb_groupaima_Param* aima = nullptr;
    const config::awb_grouplite_Param* lite = nullptr;
    std::map<std::string, std::string> names{{"kept", "1"}};

    // The second argument picks the result: 0 maps each member to its record type, 1 to its
    // position as decimal text, 2 leaves the map alone, and 7 or -1 empties it.
    awb_param_memberMap(normal, 2, &names);
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"kept", "1"}}));

    awb_param_memberMap(normal, 7, &names);
    EXPECT_TRUE(names.empty());
    // The entry is put back because the call with 7 removed it; otherwise the check for -1 would
    // pass on a map that was already empty.
    names["kept"] = "1";
    awb_param_memberMap(normal, -1, &names);
    EXPECT_TRUE(names.empty());

    awb_param_memberMap(normal, 1, &names);
    EXPECT_EQ(names.size(), 43u);
    EXPECT_EQ(names.at("otpgain"), "0");
    // Positions count from 0, so the last of 43 members is "42".
    EXPECT_EQ(names.at("prefercolorv20"), "42");

    awb_param_memberMap(aima, 0, &names);
    // Comparing the whole map also proves that the 43 entries of the previous call are gone.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"aimanvram", "awb_aimanvram_Param"}}));

    awb_param_memberMap(lite, 0, &names);
    EXPECT_EQ(names, (std::map<std::string, std::string>{
                         {"litecommon", "awb_litecommon_Param"},
                         {"litespatpredict", "awb_litespatpredict_Param"},
                         {"litesmooth", "awb_litesmooth_Param"}}));
    awb_param_memberMap(lite, 1, &names);
    EXPECT_EQ(names, (std::map<std::string, std::string>{
                         {"litecommon", "0"}, {"litespatpredict", "1"}, {"litesmooth", "2"}}));
}

}  // namespace
