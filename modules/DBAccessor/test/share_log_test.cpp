#include "share_log.h"

#include <gtest/gtest.h>

#include "share_test_util.h"

// Without a log copy, lines go to standard output only, exactly as formatted.
TEST(LogSink, PrintsToStandardOutputOnly) {
    StdoutCapture out;
    const int written = share_log_print("[ERROR][DB] dbPathMap %s not found\n", "/x.db");
    EXPECT_EQ(out.finish(), "[ERROR][DB] dbPathMap /x.db not found\n");
    EXPECT_EQ(written, 38);
}

// Each destination formats from its own copy of the argument list: with many arguments of mixed
// types, a reused list would hand the file garbage.
TEST(LogSink, CopiesEveryLineToTheOpenFile) {
    const std::string path = scratchPath("log_copy.txt");
    share_log_file(path.c_str());
    StdoutCapture out;
    share_log_print("%s %d %s %lld %f %s %c|", "a", -7, "bee", 1234567890123LL, 2.5, "tail", 'z');
    share_log_print("second\n");
    const std::string printed = out.finish();
    share_log_file(nullptr);  // closes and flushes the copy
    EXPECT_EQ(printed, "a -7 bee 1234567890123 2.500000 tail z|second\n");
    EXPECT_EQ(readFile(path), printed);

    // Closed: later lines reach standard output only.
    StdoutCapture after;
    share_log_print("third\n");
    EXPECT_EQ(after.finish(), "third\n");
    EXPECT_EQ(readFile(path), printed);
    std::remove(path.c_str());
}

// A copy that cannot be opened leaves none, and a previously open copy is closed first.
TEST(LogSink, UnopenablePathLeavesNoCopy) {
    const std::string first = scratchPath("log_first.txt");
    share_log_file(first.c_str());
    share_log_file("/nonexistent-folder/log.txt");
    StdoutCapture out;
    share_log_print("line\n");
    EXPECT_EQ(out.finish(), "line\n");
    EXPECT_EQ(readFile(first), "");
    std::remove(first.c_str());
}
