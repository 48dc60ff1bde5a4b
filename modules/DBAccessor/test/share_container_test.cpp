#include "share_container.h"

#include <gtest/gtest.h>

using Texts = std::vector<std::string>;

// Of repeated keys, pairs keep the first and rows the last: the two directions differ on purpose.
TEST(ShareContainer, RepeatedKeys) {
    share_Dict dict{{"stale", "1"}};
    share_vectorsToMap({"a", "a", "b"}, {"1", "2"}, dict);
    EXPECT_EQ(dict, (share_Dict{{"a", "1"}}));
    EXPECT_EQ(share_rowsToMap({{"a", "1"}, {"a", "2", "extra"}, {"short"}, {}}), (share_Dict{{"a", "2"}}));
}

TEST(ShareContainer, MapToRowsAndVectorsInKeyOrder) {
    const share_Dict dict{{"b", "2"}, {"a", "1"}};
    EXPECT_EQ(share_mapToRows(dict), (share_Rows{{"a", "1"}, {"b", "2"}}));
    Texts keys{"stale"}, values;
    share_mapToVectors(dict, keys, values);
    EXPECT_EQ(keys, (Texts{"a", "b"}));
    EXPECT_EQ(values, (Texts{"1", "2"}));
}

// Rows of n cells only when n divides the count; otherwise one row of all texts.
TEST(ShareContainer, VectorToRows) {
    const Texts five{"1", "2", "3", "4", "5"};
    struct Case { Texts texts; int cells; share_Rows want; } cases[] = {
        {{"1", "2", "3", "4"}, 2, {{"1", "2"}, {"3", "4"}}},
        {five, 2, {five}},
        {five, 0, {five}},
        {five, -1, {five}},
        {{}, 3, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(share_vectorToRows(c.texts, c.cells), c.want) << c.cells;
    EXPECT_EQ(share_rowsToVector({{"1", "2"}, {}, {"3"}}), (Texts{"1", "2", "3"}));
}
