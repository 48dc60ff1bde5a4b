// Text form of the auto-focus group record. Members are opaque here, so a dump writes nothing
// and a parse only fills the annotations of the level it is given.
#include "af_param_RecordText.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "vaultrix/cstruct_info.h"

namespace {

TEST(AfRecordText, DumpLeavesTheOutputAsItWas) {
    auto record = std::make_unique<config::af_group_Param>();
    const std::string key = vaultrix::getCStructInfo("af_pl_Param", "pl").items[0].key;
    const vaultrix::TextMap annotations{{key, "focus steps"}, {"x", "y"}};
    for (const int32_t level : {-1, 0, 1, 2}) {
        for (const int32_t kind : {0, 1}) {
            std::string out = "abc";
            af_param_dumpStruct(record.get(), kind, &out, level, &annotations);
            EXPECT_EQ(out, "abc") << "level " << level << " kind " << kind;
        }
    }
}

// Every annotation of the level is cut out of the text, one that is absent becomes empty (and
// replaces an earlier value); members search the whole text, so a later member's annotation is
// found before an earlier member's. Annotations belong to level 0: level 1 sets no key, and
// kind 1 changes nothing.
TEST(AfRecordText, ParseSetsEveryAnnotationOfTheLevel) {
    auto record = std::make_unique<config::af_group_Param>();
    const std::string zoomComment =
        vaultrix::getCStructInfo("af_opticalzoom_Param", "opticalzoom").items[0].key;
    const std::string caliComment =
        vaultrix::getCStructInfo("af_calitable_Param", "calitable").items[0].key;
    const std::string text =
        "#opticalzoom.comment=tele\n[opticalzoom]\n[/opticalzoom]\n#calitable.comment=otp\n";

    vaultrix::TextMap annotations{{zoomComment, "old"}, {"other", "kept"}};
    const vaultrix::TextMap before = annotations;
    af_param_parseStruct(record.get(), 1, &text, 0, &annotations);
    EXPECT_EQ(annotations, before);
    af_param_parseStruct(record.get(), 0, &text, 1, &annotations);
    EXPECT_EQ(annotations, before);

    af_param_parseStruct(record.get(), 0, &text, 0, &annotations);
    EXPECT_EQ(annotations.size(), 1u + 21u * 3u);  // "other" and three annotations per member
    EXPECT_EQ(annotations.at(zoomComment), "tele");
    EXPECT_EQ(annotations.at(caliComment), "otp");
    EXPECT_EQ(annotations.at("other"), "kept");

    const std::string empty;
    af_param_parseStruct(record.get(), 0, &empty, 0, &annotations);
    EXPECT_EQ(annotations.size(), 64u);
    for (const auto& entry : annotations) {
        if (entry.first != "other") {
            EXPECT_EQ(entry.second, "") << entry.first;
        }
    }
}

// Mode 2 keeps the map, modes other than 0 and 1 empty it; 0 names the types, 1 the indexes.
TEST(AfRecordText, StructInfoListsTheMembers) {
    std::map<std::string, std::string> names{{"kept", "1"}};
    af_param_structInfo(nullptr, 2, &names);
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"kept", "1"}}));
    af_param_structInfo(nullptr, 7, &names);
    EXPECT_TRUE(names.empty());

    names["kept"] = "1";
    af_param_structInfo(nullptr, 1, &names);
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(names.at("calitable"), "0");
    EXPECT_EQ(names.at("hbtable"), "1");
    EXPECT_EQ(names.at("lasercali"), "18");
    EXPECT_EQ(names.at("opticalzoom"), "20");

    af_param_structInfo(nullptr, 0, &names);
    EXPECT_EQ(names.size(), 21u);
    EXPECT_EQ(names.at("calitable"), "af_calitable_Param");
    EXPECT_EQ(names.at("scene2"), "af_scene2_Param");
}

}  // namespace
