// The committed seed corpora and the reproducers of past findings, run through the fuzz targets'
// bodies in the ordinary test builds: a finding fixed once stays fixed, and under the sanitizer
// build any memory or undefined-behaviour error they provoke fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

// The files of corpus/<target> and regressions/<target>, in name order.
std::vector<std::filesystem::path> inputs(const std::string& target) {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"corpus", "regressions"}) {
        const std::filesystem::path dir = std::filesystem::path(CAM3A_FUZZ_DIR) / folder / target;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void replay(const std::string& target, int (*body)(const uint8_t*, size_t)) {
    const auto files = inputs(target);
    ASSERT_FALSE(files.empty()) << "no seed corpus for " << target;
    for (const auto& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(file.string());
        EXPECT_EQ(body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

}  // namespace

// The oracle is the absence of a crash and, in the sanitizer build, of any sanitizer report: the
// bodies check no results. What each reproducer found is pinned by a direct test beside the code
// it found, which names the reproducer's file.
TEST(FuzzReplay, AePipeProgramsRunWithoutCrashOrSanitizerReport) { replay("ae_pipe", cam3a_fuzz_ae_pipe); }

// The libmerrow targets are built for 64-bit hosts alone.
#ifdef CAM3A_FUZZ_MERROW_BODIES
TEST(FuzzReplay, AeDatabaseFilesRunWithoutCrashOrSanitizerReport) { replay("ae_db", cam3a_fuzz_ae_db); }

TEST(FuzzReplay, AeExportProgramsRunWithoutCrashOrSanitizerReport) { replay("ae_exports", cam3a_fuzz_ae_exports); }

TEST(FuzzReplay, AeSyncProgramsRunWithoutCrashOrSanitizerReport) { replay("ae_sync", cam3a_fuzz_ae_sync); }

TEST(FuzzReplay, AwbExportProgramsRunWithoutCrashOrSanitizerReport) { replay("awb_exports", cam3a_fuzz_awb_exports); }

TEST(FuzzReplay, AwbReplayListsRunWithoutCrashOrSanitizerReport) { replay("awb_replay", cam3a_fuzz_awb_replay); }

TEST(FuzzReplay, AwbDatabaseFilesRunWithoutCrashOrSanitizerReport) { replay("awb_db", cam3a_fuzz_awb_db); }

TEST(FuzzReplay, AfExportProgramsRunWithoutCrashOrSanitizerReport) { replay("af_exports", cam3a_fuzz_af_exports); }

TEST(FuzzReplay, AfDatabaseFilesRunWithoutCrashOrSanitizerReport) { replay("af_db", cam3a_fuzz_af_db); }
#endif
