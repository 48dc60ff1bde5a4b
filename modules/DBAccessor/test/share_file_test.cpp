#include "share_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "share_path.h"
#include "share_test_util.h"

namespace {
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
}  // namespace

// A trailing "," is an empty last cell; an empty line is an empty row; a final line feed adds no
// row.
TEST(ShareFile, CsvReadKeepsEmptyCells) {
    const std::string path = scratchPath("read.csv");
    writeText(path, "a,b,\n\nx\n,\n");
    share_Rows rows{{"stale"}};
    ASSERT_EQ(share_readCsv(path.c_str(), rows), 0);
    EXPECT_EQ(rows, (share_Rows{{"a", "b", ""}, {}, {"x"}, {"", ""}}));
    std::remove(path.c_str());
}

TEST(ShareFile, CsvWriteHasNoFinalLineFeed) {
    const std::string path = scratchPath("write.csv");
    ASSERT_EQ(share_writeCsv(path.c_str(), {{"a", "b", ""}, {"x"}}), 0);
    EXPECT_EQ(readFile(path), "a,b,\nx");
    std::remove(path.c_str());
}

TEST(ShareFile, CsvThatCannotBeOpenedLeavesRows) {
    share_Rows rows{{"kept"}};
    EXPECT_EQ(share_readCsv("/nonexistent-folder/in.csv", rows), 1);
    EXPECT_EQ(rows, (share_Rows{{"kept"}}));
    EXPECT_EQ(share_writeCsv("/nonexistent-folder/out.csv", rows), 1);
}

TEST(ShareFile, BinaryRoundTripKeepsEveryByte) {
    const std::string path = scratchPath("bytes.bin");
    const std::string bytes("\0\1\2\xff\0z", 6);
    ASSERT_EQ(share_writeBinary(path.c_str(), bytes), 0);
    std::string back = "stale";
    ASSERT_EQ(share_readBinary(path.c_str(), back), 0);
    EXPECT_EQ(back, bytes);
    std::remove(path.c_str());
}

// No data: no file is touched.
TEST(ShareFile, EmptyBinaryIsNotWritten) {
    const std::string path = scratchPath("empty.bin");
    EXPECT_EQ(share_writeBinary(path.c_str(), ""), 1);
    EXPECT_EQ(share_exists(path.c_str()), 0);
}

// A write that does not reach the file (a full device) is a failure, not a success.
TEST(ShareFile, FailedWritesAreReported) {
    if (!share_exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(share_writeBinary("/dev/full", std::string(100, 'x')), 1);
    EXPECT_EQ(share_writeCsv("/dev/full", {{"a", "b"}}), 1);
}

// A file that yields fewer bytes than its size says (a directory, a sysfs attribute) is a
// failure, not a success with a tail of zeros.
TEST(ShareFile, ShortReadIsReported) {
    int tried = 0;
    for (const char* path : {"/tmp", "/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state"}) {
        if (!share_exists(path)) continue;
        ++tried;
        std::string bytes;
        EXPECT_EQ(share_readBinary(path, bytes), 1) << path;
    }
    if (!tried) GTEST_SKIP() << "no short-reading file here";
    std::string bytes = "kept";
    EXPECT_EQ(share_readBinary("/nonexistent-folder/x.bin", bytes), 1);
    EXPECT_EQ(bytes, "kept");
}

TEST(ShareFile, ListDirSkipsDotEntries) {
    const std::string dir = scratchPath("listed");
    share_mkdir(dir.c_str());
    writeText(dir + "/one", "1");
    writeText(dir + "/two", "2");
    std::vector<std::string> names = share_listDir(dir.c_str());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(share_listDir("/nonexistent-folder").empty());
    std::remove((dir + "/one").c_str());
    std::remove((dir + "/two").c_str());
    rmdir(dir.c_str());
}

// Four numbers after "__", each ended by its own separator; a missing separator stops with the
// numbers read so far.
TEST(ShareFile, RawNameGivesFourNumbers) {
    struct Case { const char* name; int result; std::vector<int32_t> want; } cases[] = {
        {"cap_01__4000x3000_10_2.raw", 0, {4000, 3000, 10, 2}},
        {"cap__4000x3000.raw", 1, {4000, 0, 0, 0}},
        {"cap__4000x3000_10_2.bin", 1, {0, 0, 0, 0}},
        {"cap_4000x3000_10_2.raw", 1, {0, 0, 0, 0}},
        {"a__wx3000_b_2.raw", 0, {0, 3000, 0, 2}},
        {"a__99999999999x1_1_1.raw", 0, {INT32_MAX, 1, 1, 1}},
        {".raw", 1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> numbers{7};
        EXPECT_EQ(share_parseRawName(c.name, numbers), c.result) << c.name;
        EXPECT_EQ(numbers, c.want) << c.name;
    }
}
