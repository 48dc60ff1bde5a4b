// The replay program's own build of the auto-exposure library: a short recording replays through
// the real entry points and the sweep runs on what they answer. What the library computes is not
// checked here, only that the replay goes through and reports.
#include <gtest/gtest.h>

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ae_test_harness.h"
#include "db_fixture.h"

namespace {

TEST(ReplayLibrary, RecordingReplaysThroughTheEntryPoints) {
    cam3a_test::ScratchDir dir;
    const std::string bin = dir.file("dump/bin");
    ASSERT_EQ(mkdir(dir.file("dump").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("run").c_str(), 0700), 0);
    const uint32_t v7_0 = 1;
    ASSERT_TRUE(cam3a_test::writeFile(bin + "/aed_1_4_0_in_1.bin", std::string(reinterpret_cast<const char*>(&v7_0), 4)));
    // Init items: statistics size, exposure and the scenario key (its database paths unused).
    ASSERT_TRUE(cam3a_test::writeFile(bin + "/aed_1_1_0_in_2.bin", std::string(12 + 1344 + 72, '\0')));
    const std::string record = dir.file("ae_process_1.csv");
    ASSERT_TRUE(cam3a_test::writeFile(record,
                                      "1,0,ae_algo_ext,4,AE_EXT_CTRL_SET_PLATFORM,0,in,1,aed_1_4_0_in_1.bin,"
                                      "sn0,0,0,4,\n"
                                      "2,0,ae_algo_init,1,,0,in,3,aed_1_1_0_in_2.bin,sn0,0,0,12,sn1,1,12,1344,"
                                      "sn2,3,1356,72,\n"));

    char old_cwd[PATH_MAX] = {};
    ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
    ASSERT_EQ(chdir(dir.file("run").c_str()), 0);
    std::vector<std::string> args = {"ae_replay", "-log", "0", "-f", dir.file("dump"), "-d", record,
                                     "-db", dir.file("db"), "--s"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    const int result = ae_replay_main(static_cast<int>(argv.size()), argv.data());
    std::string test_log, csv;
    for (const std::string& name : cam3a_test::listFolder(".")) {
        if (name.rfind("test_log_", 0) == 0) test_log = cam3a_test::readFile(name);
        if (name.rfind("pline_", 0) == 0) csv = cam3a_test::readFile(name);
    }
    ASSERT_EQ(chdir(old_cwd), 0);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(test_log.rfind("Test #1 ae_algo_ext OK.\nTest #2 ae_algo_init OK.\n", 0), 0u) << test_log;
    EXPECT_NE(test_log.find("'total Test api':2, 'pass':2, 'fail':0,"), std::string::npos) << test_log;
    EXPECT_EQ(csv.rfind("ev_index, min_fps, flicker, exp_time, sensor_gain, isp_gain, iso, ev_index(cal), "
                        "raw_luma(cal)\n",
                        0),
              0u);
    // The library keeps the harness logger installed; with the context gone it writes nowhere.
    EXPECT_EQ(ae_test_algo_log("%s", "after the run\n"), -1);
}

}  // namespace
