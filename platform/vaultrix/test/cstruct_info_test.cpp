// Struct information: the markers a record's text is written and cut with.
#include "vaultrix/cstruct_info.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(CStructInfo, MarkersNameTheMember) {
    const vaultrix::CStructInfo info = vaultrix::getCStructInfo("awb_litesmooth_Param", "litesmooth");
    EXPECT_EQ(info.open, "[litesmooth]\n");
    EXPECT_EQ(info.close, "[/litesmooth]\n");
    const char* labels[] = {"comment", "unit", "range"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(info.items[i].text, labels[i]);
        EXPECT_EQ(info.items[i].key, std::string("awb_litesmooth_Param.litesmooth.") + labels[i]);
        EXPECT_EQ(info.items[i].prefix, std::string("#litesmooth.") + labels[i] + "=");
        EXPECT_EQ(info.items[i].suffix, "\n");
        EXPECT_EQ(info.items[i].level, 0);
    }
}

// A parse finds each marker by its first occurrence in the whole text, so no marker of one member
// may occur inside a marker of another, not even when one name ends with the other.
TEST(CStructInfo, NoMarkerOccursInsideAnotherMembersMarkers) {
    struct Pair { const char* type; const char* member; } pairs[][2] = {
        {{"awb_p1_Param", "p1"}, {"awb_hdrp1_Param", "hdrp1"}},
        {{"awb_sky_Param", "sky"}, {"awb_nonsky_Param", "nonsky"}},
        {{"af_zoom_Param", "zoom"}, {"af_opticalzoom_Param", "opticalzoom"}},
    };
    for (const auto& pair : pairs) {
        for (int a = 0; a < 2; ++a) {
            const auto mine = vaultrix::getCStructInfo(pair[a].type, pair[a].member);
            const auto other = vaultrix::getCStructInfo(pair[1 - a].type, pair[1 - a].member);
            std::set<std::string> markers = {mine.open, mine.close};
            for (const auto& item : mine.items) markers.insert(item.prefix);
            std::string otherText = other.open + other.close;
            for (const auto& item : other.items) otherText += item.prefix + "value" + item.suffix;
            for (const auto& marker : markers) {
                EXPECT_EQ(otherText.find(marker), std::string::npos)
                    << marker << " inside the markers of " << pair[1 - a].member;
            }
        }
    }
}

// The same member name in two record types keeps two keys in one value map.
TEST(CStructInfo, KeysTellRecordTypesApart) {
    const auto a = vaultrix::getCStructInfo("awb_info_Param", "info");
    const auto b = vaultrix::getCStructInfo("af_info_Param", "info");
    for (int i = 0; i < 3; ++i) EXPECT_NE(a.items[i].key, b.items[i].key);
}

}  // namespace
