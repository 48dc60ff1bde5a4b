// The harness's text helpers: a record line split at runs of delimiters, an option found by its exact
// name.
#include <gtest/gtest.h>

#include "ae_text_args.h"

TEST(TextArgs, SplitAndFind) {
    char text[] = ",,a,bb;;c,";
    char* tokens[8] = {};
    int32_t count = -7;
    split_string(text, ",;", tokens, &count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(tokens[0], "a");
    EXPECT_STREQ(tokens[1], "bb");
    EXPECT_STREQ(tokens[2], "c");
    char empty[] = "";
    count = -7;
    split_string(empty, ",", tokens, &count);
    split_string(text, "", tokens, &count);
    split_string(nullptr, ",", tokens, &count);
    EXPECT_EQ(count, -7);

    char prog[] = "replay", opt[] = "-i", other[] = "x";
    char* argv[] = {opt, other, opt, nullptr, opt};
    EXPECT_EQ(find_string_arg(5, argv, "-i"), 4);
    EXPECT_EQ(find_string_arg(4, argv, "-i"), 2);
    EXPECT_EQ(find_string_arg(1, argv, "-i"), -1);  // entry 0 is the program name
    char* argv2[] = {prog, other};
    EXPECT_EQ(find_string_arg(2, argv2, "-I"), -1);
}
