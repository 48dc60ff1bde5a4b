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
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "option_cases.h"
#include "address_limit_band.h"
#include "planted_names.h"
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

// A csv list's path may hold any text a folder's name takes, a line break and what looks like the
// harness's own lines among them: the harness names the list in its summary, and the program,
// which checks that summary before it keeps the logs, reads it as the harness wrote it. Each run
// passes and keeps its two logs, whose summary, as the one on standard output, is one line: the
// path's control characters escaped ("\n", "\t", "\r").
TEST_F(AwbReplayProgram, ListPathOfAnyTextReplays) {
    const struct {
        std::string folder, shown;
    } folders[] = {
        {"my\nlists", "my\\nlists"},
        {"line\nTest #1 AWB_ALGO_CTRL_SET_MODE Pass", "line\\nTest #1 AWB_ALGO_CTRL_SET_MODE Pass"},
        {"line\n<dict>{ 'test data':r'x', 'time':0, 'total test api':9",
         "line\\n<dict>{ 'test data':r'x', 'time':0, 'total test api':9"},
        {"line\nlog file test_log_x\n", "line\\nlog file test_log_x\\n"},
        {"with blanks, commas and a quote'", "with blanks, commas and a quote'"},
        {"tab\tand\rreturn", "tab\\tand\\rreturn"},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder);
        for (const std::string& name : listFolder(run_)) unlink((run_ + "/" + name).c_str());
        const std::string lists = dir_.file(f.folder), list = lists + "/list_cd.csv";
        ASSERT_EQ(mkdir(lists.c_str(), 0700), 0);
        ASSERT_TRUE(writeFile(list, kModeSingle));
        const cam3a_test::ProgramRun r =
            cam3a_test::run_program(CAM3A_PROGRAM_awb_replay, {"-log", "0", "-f", dir_.file("data"), "-d", list},
                                    dir_.file("out.txt"), dir_.file("err.txt"), run_);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> files = listFolder(run_);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[1].rfind("test_log_", 0), 0u);
        const std::string summary = "<dict>{ 'test data':r'" + dir_.file(f.shown) + "/list_cd.csv', 'time':";
        EXPECT_EQ(r.out.rfind("\n" + summary, 0), 0u) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
        const std::string log = readFile(run_ + "/" + files[1]);
        EXPECT_EQ(log.rfind("Test #1 AWB_ALGO_CTRL_SET_MODE Pass\n\n" + summary, 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
        EXPECT_NE(log.find("'}</dict>\nlog file " + files[1] + "\n"), std::string::npos) << log;
    }
}

// Each input the program refuses is named in one line on standard error, whatever its name holds:
// a line break in it is written "\n".
TEST_F(AwbReplayProgram, RefusalsNameTheirInputInOneLine) {
    const std::string odd = dir_.file("line\nbreak"), shown = dir_.file("line\\nbreak");
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((odd + "/data").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((odd + "/data/x.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((odd + "/fifo_cd.csv").c_str(), 0600), 0);
    ASSERT_TRUE(writeFile(odd + "/empty_cd.csv", ""));
    ASSERT_TRUE(writeFile(odd + "/list_cd.csv", record(1, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, "in0,1,4,x.bin,")));
    const std::string data = dir_.file("data");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string line;
    } cases[] = {
        {{"-d", odd + "/none_cd.csv", "-f", data}, 3,
         "cannot read the csv list " + shown + "/none_cd.csv: No such file or directory"},
        {{"-d", odd + "/empty_cd.csv", "-f", odd + "/none"}, 3,
         "cannot read the data folder " + shown + "/none: No such file or directory"},
        {{"-d", odd + "/empty_cd.csv", "-f", data, "-db", odd}, 3,
         "cannot read the map database " + shown + "/ParameterDB.db: No such file or directory"},
        {{"-d", odd + "/fifo_cd.csv", "-f", data}, 3,
         "cannot read the csv list " + shown + "/fifo_cd.csv: not a regular file (it is read twice)"},
        {{"-d", odd + "/empty_cd.csv", "-f", data}, 1,
         "the csv list " + shown + "/empty_cd.csv holds no record (no line ends in a line break)"},
        {{"-d", odd + "/list_cd.csv", "-f", odd + "/data"}, 3,
         "cannot read the data file " + shown + "/data/x.bin: not a regular file (the csv list names it)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = {"-log", "0"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const cam3a_test::ProgramRun r = cam3a_test::run_program(CAM3A_PROGRAM_awb_replay, args, dir_.file("out.txt"),
                                                                 dir_.file("err.txt"), run_);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, "awb_replay: " + c.line + "\n");
        EXPECT_TRUE(listFolder(run_).empty());
    }
}

// Descriptors that run out (`ulimit -n`) fail an open with "Too many open files", and that is what
// the run says: at each limit from 20 down to the one at which the program cannot get to run (the
// system's loader, or a sanitizer's runtime, short of them), a replay with a database folder exits
// 0 with its two logs, or exits 3 with one line naming that cause (never a log "cut short" or a
// harness that "created neither" of them when its opens failed) and leaves nothing of its own (the
// cleanup holds back its descriptors from the start: a run that cannot hold them makes nothing).
TEST_F(AwbReplayProgram, DescriptorsThatRunOutAreNamedAsTheCause) {
    ASSERT_TRUE(writeFile(list_, kModeSingle));
    const std::string db = dir_.file("db");
    ASSERT_EQ(mkdir(db.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((db + "/awb").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(db + "/ParameterDB.db", ""));
    ASSERT_TRUE(writeFile(db + "/awb/ParameterDB_awb.db", ""));
    bool started = false;
    for (rlim_t n = 20; n >= 3; --n) {
        SCOPED_TRACE("ulimit -n " + std::to_string(n));
        const cam3a_test::ProgramRun r = cam3a_test::run_limited(
            CAM3A_PROGRAM_awb_replay, {"-log", "0", "-f", dir_.file("data"), "-d", list_, "-db", db},
            dir_.file("out.txt"), dir_.file("err.txt"), RLIMIT_NOFILE, n, run_);
        if (cam3a_test::short_of_descriptors_to_run(r)) break;
        const int exit = r.status;
        const std::string& err = r.err;
        started = true;
        const std::vector<std::string> files = listFolder(run_);
        std::filesystem::remove_all(run_);
        ASSERT_EQ(mkdir(run_.c_str(), 0700), 0);
        if (exit == 0) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(files.size(), 2u);
            continue;
        }
        EXPECT_EQ(exit, 3);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(": Too many open files"), std::string::npos) << err;
        EXPECT_EQ(files, std::vector<std::string>());
    }
    EXPECT_TRUE(started);
}

// SQLite opens a database at a path of at most 504 characters from /: a -db folder whose parameter
// database (the longer of the two, awb/ParameterDB_awb.db) lies at 504 is handed to the harness,
// one a character longer is refused before the replay with one line naming the path, its length
// and the limit, exit 3, no log written.
TEST_F(AwbReplayProgram, DatabasePathLongerThanTheLayerTakesIsRefused) {
    ASSERT_TRUE(writeFile(list_, kModeSingle));
    for (const size_t length : {504, 505}) {
        SCOPED_TRACE(length);
        const std::string db =
            cam3a_test::makeFolderOfLength(dir_.path(), length - sizeof "/db/awb/ParameterDB_awb.db" + 1) + "/db";
        ASSERT_EQ(mkdir(db.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((db + "/awb").c_str(), 0700), 0);
        ASSERT_TRUE(writeFile(db + "/ParameterDB.db", ""));
        ASSERT_TRUE(writeFile(db + "/awb/ParameterDB_awb.db", ""));
        const cam3a_test::ProgramRun r = cam3a_test::run_program(
            CAM3A_PROGRAM_awb_replay, {"-log", "0", "-f", dir_.file("data"), "-d", list_, "-db", db},
            dir_.file("out.txt"), dir_.file("err.txt"), run_);
        const std::vector<std::string> files = listFolder(run_);
        for (const std::string& name : files) unlink((run_ + "/" + name).c_str());
        if (length == 504) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(files.size(), 2u);
            continue;
        }
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "awb_replay: -db " + db + ": " + db + "/awb/ParameterDB_awb.db is 505 characters from / "
                         "where it leads, longer than the database layer takes (504 at most)\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(files.empty());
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

// The test log a run's summary on standard output names, or empty.
std::string summaryLog(const std::string& out) {
    const std::string head = "'log':r'", tail = "'}</dict>";
    const size_t end = out.rfind(tail), at = out.rfind(head, end);
    return end == std::string::npos || at == std::string::npos ? "" : out.substr(at + head.size(), end - at - head.size());
}

// The logs are the program's to name, so they are created new: whatever stands at the names the
// harness chose (a link to a stand-in copy of a library, a link to nothing, a file of the user's,
// the csv list by another name, a read-only file, a folder, a FIFO, at the test log's name, the
// main log's or both, and at the next counter's) is left as it is, not waited on, and the two logs
// take the first counter at which both names are free. The summary on standard output and the
// test log's own lines name the log that was written, which holds this run's record.
TEST_F(AwbReplayProgram, LogsTakeAFreeNameAndReplaceNothing) {
    std::string list;
    for (int i = 0; i < 40; ++i) list += kModeSingle;  // logs of a few KiB
    const std::string library = dir_.file("libtindle.so.0"), mine = dir_.file("mine"), missing = dir_.file("missing");
    ASSERT_TRUE(writeFile(library, readFile(CAM3A_PROGRAM_awb_replay)));
    ASSERT_TRUE(writeFile(mine, "the user's own"));
    using Make = cam3a_test::StandIns::Make;
    const cam3a_test::StandIns s = cam3a_test::stand_ins(library, mine, missing, list_);
    const struct {
        const char* what;
        Make test_log, main_log;  // planted at the harness's names (null: nothing)
        Make next;                // planted at both names with the counter 1 as well
        const char* counter;      // the logs' names end so
    } cases[] = {
        {"nothing in the way", nullptr, nullptr, nullptr, "_cd"},
        {"a link to a stand-in copy of a library", s.link_to_library, nullptr, nullptr, "_cd_1"},
        {"a link to nothing", s.link_to_nothing, s.link_to_nothing, nullptr, "_cd_1"},
        {"a file of the user's at the main log's name", nullptr, s.users_file, nullptr, "_cd_1"},
        {"a file of the user's with another name", s.other_name, nullptr, nullptr, "_cd_1"},
        {"the csv list by another name", s.input_name, nullptr, nullptr, "_cd_1"},
        {"a read-only file", s.read_only, nullptr, nullptr, "_cd_1"},
        {"a folder", s.folder, s.folder, nullptr, "_cd_1"},
        {"a FIFO", s.fifo, nullptr, nullptr, "_cd_1"},
        {"links and files at the next counter too", s.link_to_library, s.users_file, s.link_to_library, "_cd_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf " + shellWord(run_) + " && mkdir " + shellWord(run_)).c_str()), 0);
        std::vector<std::string> planted;
        const auto plant = [&](const Make& make, const char* prefix, const char* counter) {
            if (!make) return;
            for (const std::string& n : cam3a_test::names_for_seconds(prefix + std::string("%Y_%m%d_%H%M%S_cd") + counter, 6)) {
                make(run_ + "/" + n);
                planted.push_back(n);
            }
        };
        plant(c.test_log, "test_log_", "");
        plant(c.main_log, "main_log_", "");
        plant(c.next, "test_log_", "_1");
        plant(c.next, "main_log_", "_1");
        std::vector<std::string> before;
        for (const std::string& n : planted) before.push_back(cam3a_test::standing_at(run_ + "/" + n));
        const std::string library_bytes = readFile(library);

        ASSERT_EQ(replay(list, run_), 0) << err_;
        EXPECT_EQ(err_, "");
        for (size_t i = 0; i < planted.size(); ++i) {
            EXPECT_EQ(cam3a_test::standing_at(run_ + "/" + planted[i]), before[i]) << planted[i];
        }
        EXPECT_EQ(readFile(library), library_bytes);
        EXPECT_EQ(readFile(mine), "the user's own");
        EXPECT_EQ(readFile(list_), list);
        EXPECT_NE(access(missing.c_str(), F_OK), 0);
        // Two new files, the logs, by one counter; the summary names the test log written.
        std::vector<std::string> made;
        for (const std::string& n : listFolder(run_)) {
            if (std::find(planted.begin(), planted.end(), n) == planted.end()) made.push_back(n);
        }
        ASSERT_EQ(made.size(), 2u);
        const std::string test_log = summaryLog(out_);
        ASSERT_EQ(made[1], test_log) << out_;
        EXPECT_EQ(made[0], "main_log_" + test_log.substr(9));
        EXPECT_EQ(test_log.size() - test_log.rfind(c.counter), strlen(c.counter)) << test_log;
        const std::string text = readFile(run_ + "/" + test_log);
        EXPECT_NE(text.find("<dict>{ 'test data':r'" + list_ + "', "), std::string::npos) << text;
        EXPECT_NE(text.find("'pass':40, "), std::string::npos) << text;
        EXPECT_NE(text.find("'log':r'" + test_log + "'}</dict>\nlog file " + test_log + "\n"), std::string::npos)
            << text;
        EXPECT_NE(readFile(run_ + "/" + made[0]).find("csv file total line: 40\n"), std::string::npos);
    }
}

// Two replays in one folder within the same second keep each other's logs: runs started together,
// their harness's names taken besides by a file of the user's for the seconds they may start in
// (so that every run takes a counter, and the runs meet on the same ones). Each run's summary
// names a test log of its own, which holds its own csv list's record; nothing planted changes.
TEST_F(AwbReplayProgram, ReplaysInTheSameSecondKeepEachOthersLogs) {
    const std::vector<std::string> planted = cam3a_test::names_for_seconds("test_log_%Y_%m%d_%H%M%S_cd", 6);
    for (const std::string& n : planted) ASSERT_TRUE(writeFile(run_ + "/" + n, "mine"));
    constexpr int kRuns = 4;
    std::vector<std::vector<std::string>> args;
    for (int r = 0; r < kRuns; ++r) {
        // Lists whose names end alike: the same tag; each run replays a number of records of its own.
        const std::string list = dir_.file("list" + std::to_string(r) + "_cd.csv");
        std::string records;
        for (int i = 0; i <= r; ++i) records += kModeSingle;
        ASSERT_TRUE(writeFile(list, records));
        args.push_back({"-log", "0", "-f", dir_.file("data"), "-d", list});
    }
    const std::vector<cam3a_test::ProgramRun> runs =
        cam3a_test::run_programs_together(CAM3A_PROGRAM_awb_replay, args, dir_.file("run"), run_);
    std::vector<std::string> logs;
    for (int r = 0; r < kRuns; ++r) {
        SCOPED_TRACE(r);
        const cam3a_test::ProgramRun& run = runs[r];
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string test_log = summaryLog(run.out);
        ASSERT_FALSE(test_log.empty()) << run.out;
        logs.push_back(test_log);
        const std::string text = readFile(run_ + "/" + test_log);
        EXPECT_NE(text.find("'test data':r'" + dir_.file("list" + std::to_string(r) + "_cd.csv") + "', "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("'total test api':" + std::to_string(r + 1) + ", "), std::string::npos) << text;
        EXPECT_NE(text.find("\nlog file " + test_log + "\n"), std::string::npos) << text;
        EXPECT_NE(readFile(run_ + "/main_log_" + test_log.substr(9)).find("csv file total line: " + std::to_string(r + 1)),
                  std::string::npos);
    }
    std::sort(logs.begin(), logs.end());
    EXPECT_EQ(std::unique(logs.begin(), logs.end()), logs.end());
    for (const std::string& n : planted) EXPECT_EQ(readFile(run_ + "/" + n), "mine") << n;
    EXPECT_EQ(listFolder(run_).size(), planted.size() + 2 * kRuns);
}

// Logs that cannot be written fail the run with exit 3 and one line naming the folder or the file,
// and nothing of the run is left: a working folder removed while the program stands in it, and
// logs the harness could not write whole (it tells no one).
TEST_F(AwbReplayProgram, LogsThatCannotBeWrittenFailTheRun) {
    std::string list;
    for (int i = 0; i < 40; ++i) list += kModeSingle;  // logs of a few KiB
    const std::string gone = dir_.file("gone");
    const struct {
        const char* what;
        std::string folder, before;
        std::string starts, has;  // the line on standard error
    } cases[] = {
        {"a working folder removed while the program stands in it", gone, "rmdir " + shellWord(gone) + " && ",
         "awb_replay: cannot write its logs in the current folder", "No such file or directory\n"},
        {"files of at most 512 bytes", run_, "ulimit -f 1; ", "awb_replay: cannot write test_log_",
         "_cd: a write failed, the file is cut short\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
        EXPECT_EQ(replay(list, c.folder, c.before), 3) << err_;
        EXPECT_EQ(err_.rfind(c.starts, 0), 0u) << err_;
        EXPECT_NE(err_.find(c.has), std::string::npos) << err_;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1);
        EXPECT_TRUE(listFolder(run_).empty());
        rmdir(gone.c_str());
    }
}

// A run ended by a signal leaves nothing behind: neither its private folder nor a log; every
// signal whose default action ends a process and that a program can catch, as the system lists
// them, ends it so (SIGPIPE and SIGXFSZ, which the program ignores so that a failed write fails as
// a write, leave it going: SIGTERM ends it then). The run is held once both logs are written in
// the current folder, where it prints its report: its standard output is a FIFO already full,
// which the test does not read.
TEST_F(AwbReplayProgram, RunEndedBySignalLeavesNothing) {
    ASSERT_TRUE(writeFile(list_, kModeSingle));
    cam3a_test::no_core_files();
    const std::string out = dir_.file("full");
    ASSERT_EQ(mkfifo(out.c_str(), 0600), 0);
    for (const int signal_number : cam3a_test::signals_that_end_a_process()) {
        SCOPED_TRACE(std::to_string(signal_number) + " " + strsignal(signal_number));
        const bool ignored = signal_number == SIGPIPE || signal_number == SIGXFSZ;
        // Open at both ends here, and filled, so that the program's first write waits.
        const int held_open = open(out.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(held_open, 0);
        const std::string chunk(4096, 'x');
        while (write(held_open, chunk.data(), chunk.size()) > 0) {
        }
        const pid_t pid = cam3a_test::start_program(CAM3A_PROGRAM_awb_replay,
                                                    {"-log", "0", "-f", dir_.file("data"), "-d", list_}, out,
                                                    dir_.file("err.txt"), run_);
        ASSERT_GT(pid, 0);
        // Held once both logs stand in the current folder beside the private one.
        const bool held = cam3a_test::wait_for([&] { return listFolder(run_).size() == 3; });
        usleep(100000);  // the report's write under way
        if (held && ignored) kill(pid, signal_number);
        const int status = cam3a_test::end_program(pid, !held ? SIGKILL : ignored ? SIGTERM : signal_number);
        close(held_open);
        ASSERT_TRUE(held) << readFile(dir_.file("err.txt"));
        EXPECT_TRUE(cam3a_test::ended_by(status, ignored ? SIGTERM : signal_number)) << status;
        EXPECT_EQ(readFile(dir_.file("err.txt")), "");
        EXPECT_TRUE(listFolder(run_).empty());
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

// --help (or -h) is help for both replay programs, wherever it stands: the usage on standard
// output, exit 0, nothing read, made or said on standard error.
TEST_F(AwbReplayProgram, HelpIsPrintedWithExitZero) {
    const struct {
        const char* program;
        std::string usage;
    } programs[] = {
        {CAM3A_PROGRAM_awb_replay, "usage: awb_replay -log <0|1> -f <data folder> -d <csv list>"},
        {CAM3A_PROGRAM_ae_replay, "usage: ae_replay -log SWITCH -f DUMP_FOLDER -d RECORD_FILE"},
    };
    const std::vector<std::vector<std::string>> lines = {
        {"--help"}, {"-h"}, {"-log", "0", "--help"}, {"-f", dir_.file("data"), "-d", list_, "-h", "-log"}};
    for (const auto& p : programs) {
        for (const auto& args : lines) {
            SCOPED_TRACE(std::string(p.program) + " " + args[0]);
            const cam3a_test::ProgramRun r =
                cam3a_test::run_program(p.program, args, dir_.file("out.txt"), dir_.file("err.txt"), run_);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out.rfind(p.usage, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("\nExit 0 "), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(listFolder(run_).empty());
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define CAM3A_AWB_REPLAY_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAM3A_AWB_REPLAY_TEST_SANITIZED 1
#endif
#endif

// A run out of memory leaves nothing behind, wherever the memory runs out: under an address-space
// limit stepped by 100 KiB across the band where the program starts to fail (from the lowest limit
// at which its main begins until a run passes), a run whose main began exits 3 with one line of
// its own and leaves neither a log nor its private folder; one the loader or a static initialiser
// stopped made nothing either. The library's own allocations are its harness's to report: a
// replay whose instance it could not create ends as a call that did not pass (exit 1), its logs
// saying so. A list of one record, and one of a few thousand (whose logs the
// program must hold).
TEST_F(AwbReplayProgram, RunOutOfMemoryLeavesNothing) {
#ifdef CAM3A_AWB_REPLAY_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers map more than any limit here allows";
#endif
    for (const int records : {1, 3000}) {
        SCOPED_TRACE(std::to_string(records) + " records");
        std::string list;
        for (int i = 0; i < records; ++i) list += kModeSingle;
        ASSERT_TRUE(writeFile(list_, list));
        const auto run = [&](rlim_t kib) {
            return cam3a_test::run_limited(CAM3A_PROGRAM_awb_replay, {"-log", "0", "-f", dir_.file("data"), "-d", list_},
                                           dir_.file("out.txt"), dir_.file("err.txt"), RLIMIT_AS, kib * 1024);
        };
        const auto passed = [](const cam3a_test::ProgramRun& r) { return r.status == 0; };
        // run_program starts in the test's folder: the run folder is the current one there.
        const std::string here = std::filesystem::current_path().string();
        std::filesystem::current_path(run_);
        const int steps = cam3a_test::step_address_limit_band(
            "awb_replay", 1024, 256 * 1024, run, passed, [&](rlim_t kib, const cam3a_test::ProgramRun& r) {
                SCOPED_TRACE(std::to_string(kib) + " KiB");
                if (passed(r)) {
                    EXPECT_EQ(listFolder(run_).size(), 2u);
                    for (const std::string& n : listFolder(run_)) unlink((run_ + "/" + n).c_str());
                    return;
                }
                const std::vector<std::string> left = listFolder(run_);
                if (r.status == 1 && left.size() == 2) {
                    // The library's own allocation failed (its instance): its harness reports the
                    // call as not passed, and the logs say why.
                    EXPECT_NE(readFile(run_ + "/" + left[0]).find("awb algo create failed\n"), std::string::npos);
                    for (const std::string& n : left) unlink((run_ + "/" + n).c_str());
                    return;
                }
                EXPECT_TRUE(left.empty());
                if (cam3a_test::limited_run_kind(r, "awb_replay") == cam3a_test::LimitedRun::kBeforeMain) return;
                EXPECT_EQ(r.status, 3) << r.err;
                EXPECT_EQ(r.err.rfind("awb_replay: ", 0), 0u) << r.err;
                EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
                for (const std::string& n : listFolder(run_)) {
                    ASSERT_EQ(system(("rm -rf " + shellWord(run_ + "/" + n)).c_str()), 0);
                }
            });
        std::filesystem::current_path(here);
        EXPECT_GT(steps, 0) << "no band: the bounds did not hold";
    }
}

}  // namespace
