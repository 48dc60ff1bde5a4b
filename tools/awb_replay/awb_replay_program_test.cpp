// The white-balance replay program as a user runs it: its exit status for the replay it did, and
// where its two logs go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "option_cases.h"
#include "program_run.h"

namespace {

using cam3a_test::listFolder;
using cam3a_test::readFile;
using cam3a_test::shellWord;
using cam3a_test::writeFile;

// One record of a csv list with value items only, as the API dump writes them.
std::string record(int tid, const std::string& api, int index, int state, const std::string& groups) {
    static int dp = 0;
    return "cam,0,tid," + std::to_string(tid) + ",dp," + std::to_string(++dp) + ",frm,0,api_" + api + "," +
           std::to_string(index) + ",state," + std::to_string(state) + ",log," + groups + "\n";
}
std::string value(bool in, int v) { return std::string(in ? "in0" : "out0") + ",1,1," + std::to_string(v) + ","; }

const std::string kModeSingle = record(1, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, value(true, 1));  // passes
const std::string kCctSingle = record(2, "AWB_ALGO_CTRL_GET_CCT", 1007, 1, value(false, 5000));  // errs
const std::string kCctDiffering =  // fails: the recorded answer is none the library gives
    record(3, "AWB_ALGO_CTRL_GET_CCT", 1007, 2, value(false, 77)) +
    record(3, "AWB_ALGO_CTRL_GET_CCT", 1007, 3, value(false, 123456));
const std::string kCctUnpaired = record(4, "AWB_ALGO_CTRL_GET_CCT", 1007, 2, value(false, 77)) +
                                 record(4, "AWB_ALGO_CTRL_GET_CCT", 1007, 3, "in0,1,1,1,in1,1,1,1,");  // unknown
const std::string kDestroy = record(5, "awb_algo_destroy", 6, 1, "");  // not replayed by design
const std::string kUnknownApi = record(6, "awb_algo_unheard_of", 0, 1, "");

class AwbReplayProgram : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef CAM3A_EMULATED
        GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
        ASSERT_EQ(mkdir(dir_.file("data").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(run_.c_str(), 0700), 0);
    }

    // Runs the program in `folder` on the list; `before` goes ahead of it in the shell. Its exit
    // status; what it printed in out_ and err_.
    int replay(const std::string& list, const std::string& folder, const std::string& before = "") {
        EXPECT_TRUE(writeFile(list_, list));
        const std::string command = "cd " + shellWord(folder) + " && " + before + "exec " +
                                    shellWord(CAM3A_PROGRAM_awb_replay) + " -log 0 -f " + shellWord(dir_.file("data")) +
                                    " -d " + shellWord(list_) + " > " + shellWord(dir_.file("out.txt")) + " 2> " +
                                    shellWord(dir_.file("err.txt"));
        const int status = std::system(command.c_str());
        out_ = readFile(dir_.file("out.txt"));
        err_ = readFile(dir_.file("err.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The test log's name for the seconds from now on: "test_log_<date>_<time>_cd", the tag
    // from the list's name.
    static std::vector<std::string> testLogNames(int seconds) {
        std::vector<std::string> names;
        for (time_t t = time(nullptr), end = t + seconds; t < end; ++t) {
            struct tm local;
            localtime_r(&t, &local);
            char name[64];
            strftime(name, sizeof name, "test_log_%Y_%m%d_%H%M%S_cd", &local);
            names.push_back(name);
        }
        return names;
    }

    cam3a_test::ScratchDir dir_;
    const std::string run_ = dir_.file("run");
    const std::string list_ = dir_.file("list_cd.csv");
    std::string out_, err_;
};

// The exit status says whether the replay passed: 0 when a call passed and none failed, erred
// or ended unknown, but for the records the harness does not replay (a recording holds the
// instance's destroy); 1 otherwise, with one line on standard error. The logs are kept either
// way; the summary goes to standard output.
TEST_F(AwbReplayProgram, ExitStatusSaysWhetherTheReplayPassed) {
    const struct {
        const char* what;
        std::string list;
        int exit;
        std::string line;  // on standard error; empty for none
    } cases[] = {
        {"a call that passes", kModeSingle, 0, ""},
        {"and the destroy it does not replay", kModeSingle + kDestroy, 0, ""},
        {"a call that errs", kModeSingle + kCctSingle, 1,
         "awb_replay: the replay did not pass: 1 of 2 calls passed, 0 failed, 1 erred, 0 ended unknown (0 of them "
         "not replayed by design)\n"},
        {"a call that fails", kModeSingle + kCctDiffering, 1,
         "awb_replay: the replay did not pass: 1 of 2 calls passed, 1 failed, 0 erred, 0 ended unknown (0 of them "
         "not replayed by design)\n"},
        {"a pair that does not match", kModeSingle + kCctUnpaired, 1,
         "awb_replay: the replay did not pass: 1 of 2 calls passed, 0 failed, 0 erred, 1 ended unknown (0 of them "
         "not replayed by design)\n"},
        {"an API it does not know", kModeSingle + kUnknownApi, 1,
         "awb_replay: the replay did not pass: 1 of 2 calls passed, 0 failed, 0 erred, 1 ended unknown (0 of them "
         "not replayed by design)\n"},
        {"no call that passes", kDestroy, 1,
         "awb_replay: the replay did not pass: 0 of 1 calls passed, 0 failed, 0 erred, 1 ended unknown (1 of them "
         "not replayed by design)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : listFolder(run_)) unlink((run_ + "/" + name).c_str());
        EXPECT_EQ(replay(c.list, run_), c.exit);
        EXPECT_EQ(err_, c.line);
        EXPECT_NE(out_.find("<dict>{ 'test data':r'" + list_ + "'"), std::string::npos) << out_;
        const std::vector<std::string> files = listFolder(run_);
        ASSERT_EQ(files.size(), 2u);  // the logs, and nothing of the run's own
        EXPECT_EQ(files[0].rfind("main_log_", 0), 0u);
        EXPECT_EQ(files[1].rfind("test_log_", 0), 0u);
        EXPECT_NE(readFile(run_ + "/" + files[1]).find("\nlog file " + files[1] + "\n"), std::string::npos);
    }
}

// Every option of the program is refused without its value, with an empty one or with another
// option in its place (a value forgotten), wherever it stands, and a required one when it is
// missing: exit 2 with the option named and the usage on standard error, before anything is read
// or written. -db may be left out, with its value.
TEST_F(AwbReplayProgram, RefusesAnOptionWithoutItsValue) {
    ASSERT_TRUE(writeFile(list_, kModeSingle));
    const std::string db = dir_.file("db");
    const std::vector<std::string> good = {"-log", "0", "-f", dir_.file("data"), "-d", list_, "-db", db};
    for (const auto& [args, line] : cam3a_test::option_value_cases(good, "-log", {"-db"})) {
        SCOPED_TRACE(line);
        const cam3a_test::ProgramRun r =
            cam3a_test::run_program(CAM3A_PROGRAM_awb_replay, args, dir_.file("out.txt"), dir_.file("err.txt"), run_);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "awb_replay: " + line +
                             "\nusage: awb_replay -log <0|1> -f <data folder> -d <csv list> [-db <database folder>]\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(listFolder(run_).empty());
    }
    // Without -db, the good line runs.
    EXPECT_EQ(replay(kModeSingle, run_), 0) << err_;
}

// A list without a record has no summary: one line says so, exit 1, and no log is written.
TEST_F(AwbReplayProgram, ListWithoutARecordFails) {
    for (const std::string list : {"", "cam,0,tid,1"}) {
        EXPECT_EQ(replay(list, run_), 1);
        EXPECT_EQ(err_, "awb_replay: the csv list " + list_ + " holds no record (no line ends in a line break)\n");
        EXPECT_EQ(out_, "");
        EXPECT_TRUE(listFolder(run_).empty());
    }
}

// A csv list that is no regular file (a FIFO) is refused before anything is read or written, exit
// 3 and one line: the program reads the list, then the harness reads it again, which a FIFO
// would hand it only in part. No writer is waited for.
TEST_F(AwbReplayProgram, CsvListThatIsNoRegularFileIsRefused) {
    const std::string fifo = dir_.file("fifo_cd.csv");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t pid = cam3a_test::start_program(CAM3A_PROGRAM_awb_replay,
                                                {"-log", "0", "-f", dir_.file("data"), "-d", fifo},
                                                dir_.file("out.txt"), dir_.file("err.txt"), run_);
    ASSERT_GT(pid, 0);
    const int status = cam3a_test::wait_end(pid);
    ASSERT_NE(status, -1) << "the program waits on the FIFO";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(readFile(dir_.file("err.txt")),
              "awb_replay: cannot read the csv list " + fifo + ": not a regular file (it is read twice)\n");
    EXPECT_EQ(readFile(dir_.file("out.txt")), "");
    EXPECT_TRUE(listFolder(run_).empty());
}

// The logs follow the output rule of every program of the project (the demo host's --csv): a
// link is written through; a name the rule refuses fails the run with exit 3 and one line naming
// the folder or the file, what stood there untouched and nothing of the run left; a log the
// harness could not write whole leaves neither. As root, permissions do not stop a write: these
// refuse everyone.
TEST_F(AwbReplayProgram, LogsFollowTheOutputRule) {
    std::string list;
    for (int i = 0; i < 40; ++i) list += kModeSingle;  // logs of a few KiB
    const std::string gone = dir_.file("gone"), elsewhere = dir_.file("elsewhere");
    // The test log's name for each second the run may start in, taken by what `take` makes there.
    const auto taken = [&](const std::function<void(const std::string&)>& take) {
        return [=] {
            for (const std::string& name : testLogNames(6)) take(run_ + "/" + name);
        };
    };
    const struct {
        const char* what;
        std::function<void()> place;  // what stands in the way
        std::string folder, before;
        int exit;
        std::string starts, has;  // the line on standard error
    } cases[] = {
        {"a working folder removed while the program stands in it",
         [&] { ASSERT_EQ(mkdir(gone.c_str(), 0700), 0); }, gone, "rmdir " + shellWord(gone) + " && ", 3,
         "awb_replay: cannot write its logs in the current folder", "No such file or directory\n"},
        {"a folder of the name", taken([](const std::string& n) { mkdir(n.c_str(), 0700); }), run_, "", 3,
         "awb_replay: cannot write test_log_", "_cd: it is a folder\n"},
        {"the csv list under the name", taken([&](const std::string& n) { link(list_.c_str(), n.c_str()); }), run_,
         "", 3, "awb_replay: cannot write test_log_", "_cd: it is the run's csv list " + list_ + "\n"},
        // The harness's writes fail, and it tells no one.
        {"files of at most 512 bytes", [] {}, run_, "ulimit -f 1; ", 3,
         "awb_replay: cannot write test_log_", "_cd: a write failed, the file is cut short\n"},
        {"a link of the name, written through",
         taken([&](const std::string& n) { symlink(elsewhere.c_str(), n.c_str()); }), run_, "", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : listFolder(run_)) {
            if (unlink((run_ + "/" + name).c_str()) != 0) {
                ASSERT_EQ(rmdir((run_ + "/" + name).c_str()), 0);
            }
        }
        unlink(elsewhere.c_str());
        c.place();
        const std::vector<std::string> placed = listFolder(run_);
        EXPECT_EQ(replay(list, c.folder, c.before), c.exit) << err_;
        EXPECT_EQ(readFile(list_), list);
        const std::vector<std::string> after = listFolder(run_);
        if (c.exit == 0) {
            // The main log beside the links, which stay links, one of them to the test log.
            EXPECT_EQ(err_, "");
            EXPECT_EQ(after.size(), placed.size() + 1);
            for (const std::string& name : placed) {
                struct stat st;
                EXPECT_TRUE(lstat((run_ + "/" + name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << name;
            }
            EXPECT_NE(readFile(elsewhere).find("<dict>{ 'test data':r'" + list_ + "'"), std::string::npos);
            continue;
        }
        EXPECT_EQ(err_.rfind(c.starts, 0), 0u) << err_;
        EXPECT_NE(err_.find(c.has), std::string::npos) << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1);
        EXPECT_EQ(after, placed);
        EXPECT_NE(access(elsewhere.c_str(), F_OK), 0);
    }
    // The same list where the logs fit.
    for (const std::string& name : listFolder(run_)) unlink((run_ + "/" + name).c_str());
    EXPECT_EQ(replay(list, run_), 0) << err_;
    EXPECT_EQ(listFolder(run_).size(), 2u);
}

// A run ended by a signal leaves nothing behind: neither its private folder nor a log. The run
// is held once the harness has written both logs in the private folder, where the program opens
// the test log's name to write it out: a FIFO there that no program reads is waited on, after
// its line.
TEST_F(AwbReplayProgram, RunEndedBySignalLeavesNothing) {
    ASSERT_TRUE(writeFile(list_, kModeSingle));
    cam3a_test::no_core_files();
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal_number);
        // A FIFO by the test log's name for each second the run may start in.
        std::vector<std::string> fifos = testLogNames(6);
        std::sort(fifos.begin(), fifos.end());
        for (const std::string& name : fifos) ASSERT_EQ(mkfifo((run_ + "/" + name).c_str(), 0600), 0);
        const pid_t pid = cam3a_test::start_program(CAM3A_PROGRAM_awb_replay,
                                                    {"-log", "0", "-f", dir_.file("data"), "-d", list_},
                                                    dir_.file("out.txt"), dir_.file("err.txt"), run_);
        ASSERT_GT(pid, 0);
        // Held once it waits on the FIFO, its private folder holding both logs.
        std::vector<std::string> logs;
        const bool held = cam3a_test::wait_for([&] {
            if (readFile(dir_.file("err.txt")).find("waiting for a program to read the FIFO") == std::string::npos) {
                return false;
            }
            for (const std::string& name : listFolder(run_)) {
                if (name.rfind(".awb_replay.", 0) == 0) logs = listFolder(run_ + "/" + name);
            }
            return true;
        });
        const int status = cam3a_test::end_program(pid, held ? signal_number : SIGKILL);
        ASSERT_TRUE(held) << readFile(dir_.file("err.txt"));
        ASSERT_EQ(logs.size(), 2u);
        EXPECT_EQ(logs[0].rfind("main_log_", 0), 0u);
        EXPECT_EQ(logs[1].rfind("test_log_", 0), 0u);
        EXPECT_TRUE(cam3a_test::ended_by(status, signal_number)) << status;
        const std::string err = readFile(dir_.file("err.txt"));
        EXPECT_EQ(err.rfind("awb_replay: waiting for a program to read the FIFO test_log_", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(listFolder(run_), fifos);  // only what the test placed
        for (const std::string& name : fifos) unlink((run_ + "/" + name).c_str());
    }
}

// A data file the csv list names that is no regular file (a FIFO, a folder, a link to a FIFO) is
// refused before the harness runs, which would wait on a FIFO nobody writes for ever without a
// word: exit 3 and one line naming it, nothing written, no writer waited for. A data file that
// is missing is the harness's to report, and a link to a regular file is read.
TEST_F(AwbReplayProgram, DataFileThatIsNoRegularFileIsRefused) {
    const std::string data = dir_.file("data");
    ASSERT_EQ(mkfifo((data + "/fifo.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((data + "/folder.bin").c_str(), 0700), 0);
    ASSERT_EQ(symlink((data + "/fifo.bin").c_str(), (data + "/to_fifo.bin").c_str()), 0);
    ASSERT_TRUE(writeFile(data + "/plain.bin", std::string(64, '\0')));
    ASSERT_EQ(symlink((data + "/plain.bin").c_str(), (data + "/to_plain.bin").c_str()), 0);
    const auto main_with = [](const std::string& file) {
        return record(7, "awb_algo_main", 5, 1, "in0,0,4," + file + ",");
    };
    // A line the harness reads in two pieces: 1,023 characters, then a record of its own.
    const std::string head = "cam,0,tid,7,dp,90,frm,0,api_awb_algo_main,5,state,1,log,in0,1,1,";
    const std::string long_line = head + std::string(1022 - head.size(), '7') + "," + main_with("fifo.bin");
    const struct {
        const char* what;
        std::string list;
        std::string refused;  // the data file named; empty: the harness runs
    } cases[] = {
        {"a FIFO", kModeSingle + main_with("fifo.bin"), "fifo.bin"},
        {"a folder", kModeSingle + main_with("folder.bin"), "folder.bin"},
        {"a link to a FIFO", kModeSingle + main_with("to_fifo.bin"), "to_fifo.bin"},
        // In a later item group of a record, after a regular one.
        {"a FIFO in the second group", kModeSingle + record(7, "awb_algo_main", 5, 1, "in0,0,4,plain.bin,in1,0,4,fifo.bin,"),
         "fifo.bin"},
        // In the piece the harness reads after the first 1,023 characters of a long line.
        {"a FIFO in a long line's second piece", kModeSingle + long_line, "fifo.bin"},
        {"a link to a regular file", kModeSingle + main_with("to_plain.bin"), ""},
        {"a missing file", kModeSingle + main_with("missing.bin"), ""},
        {"a FIFO named with a folder, which the harness never opens", kModeSingle + main_with("../data/fifo.bin"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : listFolder(run_)) unlink((run_ + "/" + name).c_str());
        ASSERT_TRUE(writeFile(list_, c.list));
        const pid_t pid = cam3a_test::start_program(CAM3A_PROGRAM_awb_replay, {"-log", "0", "-f", data, "-d", list_},
                                                    dir_.file("out.txt"), dir_.file("err.txt"), run_);
        ASSERT_GT(pid, 0);
        const int status = cam3a_test::wait_end(pid);
        ASSERT_NE(status, -1) << "the program waits on the FIFO";
        ASSERT_TRUE(WIFEXITED(status)) << status;
        if (c.refused.empty()) {
            // The replay ran (the main call, which the harness cannot compare, skipped) and wrote
            // its logs.
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(readFile(dir_.file("err.txt")), "");
            EXPECT_NE(readFile(dir_.file("out.txt")).find("'total test api':2, 'pass':1, 'fail':0, 'skip':1"),
                      std::string::npos)
                << readFile(dir_.file("out.txt"));
            EXPECT_EQ(listFolder(run_).size(), 2u);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(readFile(dir_.file("err.txt")), "awb_replay: cannot read the data file " + data + "/" + c.refused +
                                                      ": not a regular file (the csv list names it)\n");
        EXPECT_EQ(readFile(dir_.file("out.txt")), "");
        EXPECT_TRUE(listFolder(run_).empty());
    }
}

}  // namespace
