// The replay harness against doubles of the auto-exposure entry points: what it reads from record
// and item files, what it hands the library, what it refuses, and what it writes.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ae_init_items.h"
#include "ae_pline_types.h"
#include "ae_report_types.h"
#include "ae_test_harness.h"
#include "db_fixture.h"
#include "merrow.h"
#include "option_cases.h"
#include "address_limit_band.h"
#include "planted_names.h"
#include "program_run.h"

namespace {

// ---- Doubles of the entry points: each call is recorded; a test may look at the items while the
// call runs (they die with the record line).

struct Call {
    std::string fn;
    uint32_t id = 0;
    bool has_in = false;
    bool has_out = false;
    std::vector<ae_algo_item> in;
    std::vector<ae_algo_item> out;
};

std::vector<Call> g_calls;
std::function<void(const Call&)> g_during;
std::function<bool(const Call&)> g_refuses;  // the calls the library answers 0; none when unset
int32_t g_ev_max = 0;  // the exposure table the parameter query reports
int32_t g_ev_min = 0;
std::map<int32_t, ae_exp_entry> g_exposures;  // by EV; others answer zeros

std::vector<ae_algo_item> items_of(const void* group) {
    std::vector<ae_algo_item> items;
    const ae_algo_item_group* g = static_cast<const ae_algo_item_group*>(group);
    if (g) items.assign(g->items, g->items + g->count);
    return items;
}

void record(const char* fn, uint32_t id, const void* in, const void* out, bool single_item = false) {
    Call c;
    c.fn = fn;
    c.id = id;
    c.has_in = in != nullptr;
    c.has_out = out != nullptr;
    if (single_item && in) {
        c.in.push_back(*static_cast<const ae_algo_item*>(in));
    } else {
        c.in = items_of(in);
    }
    c.out = items_of(out);
    if (g_during) g_during(c);
    g_calls.push_back(c);
}

// The library's answer to the call just recorded: 1 taken, 0 refused.
int answer() { return g_refuses && g_refuses(g_calls.back()) ? 0 : 1; }

template <typename T>
T word(const void* data, size_t offset) {
    T v;
    memcpy(&v, static_cast<const uint8_t*>(data) + offset, sizeof v);
    return v;
}

}  // namespace

extern "C" int ae_algo_init(uint32_t, const ae_algo_item_group* input, uint32_t) {
    record("init", 0, input, nullptr);
    return answer();
}

extern "C" int ae_algo_main(uint32_t, const ae_algo_item_group* input, uint32_t, const ae_algo_item_group* output,
                            uint32_t) {
    record("main", 0, input, output);
    for (const ae_algo_item& item : items_of(output)) {
        if (item.type == 2 && item.size >= sizeof(ae_exp_setting_info)) {
            static_cast<ae_exp_setting_info*>(item.data)->entry[AE_EXP_IDX_NE].exp.ev = 777;
        }
    }
    return answer();
}

extern "C" int ae_algo_ctrl(uint32_t ctrl_id, uint32_t, const void* input, uint32_t, void* output, uint32_t) {
    record("ctrl", ctrl_id, input, output);
    for (const ae_algo_item& item : items_of(output)) {
        if (ctrl_id == AE_ALGO_CTRL_GET_AE_INFO && item.type == 1 && item.size >= sizeof(ae_info_record)) {
            static_cast<ae_info_record*>(item.data)->req = 99;
        }
    }
    // The debug block is written as far as its descriptor says: the harness must not say more
    // than the item holds.
    for (const ae_algo_item& item : items_of(output)) {
        if (ctrl_id != AE_ALGO_CTRL_DBG_INFO || item.type != 1 || item.size < 16) continue;
        void* data = word<void*>(item.data, 8);
        if (data) memset(data, 0xA5, word<uint32_t>(item.data, 0));
    }
    return answer();
}

extern "C" int ae_algo_ext(uint32_t ext_id, uint32_t, const void* input, uint32_t, void* output, uint32_t) {
    record("ext", ext_id, input, output, ext_id == AE_EXT_CTRL_SET_PLATFORM);
    for (const ae_algo_item& item : items_of(output)) {
        if (ext_id == AE_EXT_CTRL_GET_PARA_INFO && item.type == 3) {
            ae_para_info* para = static_cast<ae_para_info*>(item.data);
            para->anchors.anchor_cnt = 3;
            para->ev_min = g_ev_min;
            para->ev_max = g_ev_max;
        }
        if (ext_id == AE_EXT_CTRL_GET_EXP_SETTING && item.type == 6) {
            const int32_t ev = word<int32_t>(items_of(input)[1].data, 0);
            ae_exp_setting_info* e = static_cast<ae_exp_setting_info*>(item.data);
            const auto found = g_exposures.find(ev);
            e->entry[AE_EXP_IDX_NE].exp = found != g_exposures.end() ? found->second : ae_exp_entry{};
            e->entry[AE_EXP_IDX_NE].exp.ev = ev;
        }
    }
    return answer();
}

extern "C" void ae_algo_reset(uint32_t) { record("reset", 0, nullptr, nullptr); }

namespace {

using cam3a_test::readFile;
using cam3a_test::writeFile;

// One item of a record line: its type and its bytes in the item file.
struct Item {
    uint32_t type;
    std::string bytes;
};

std::string le32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string pad(std::string bytes, size_t size) {
    bytes.resize(size, '\0');
    return bytes;
}

// A record of `size` bytes with 32-bit words set at the given byte positions.
std::string words(size_t size, std::vector<std::pair<size_t, uint32_t>> set) {
    std::string bytes(size, '\0');
    for (const auto& [at, v] : set) memcpy(&bytes[at], &v, 4);
    return bytes;
}

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
        dump_ = dir_.file("dump");
        run_ = dir_.file("run");
        db_ = dir_.file("db");
        record_ = dir_.file("ae_process_93015.csv");
        ASSERT_EQ(mkdir(dump_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((dump_ + "/bin").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(run_.c_str(), 0700), 0);
        // Output files go to the current folder.
        ASSERT_EQ(chdir(run_.c_str()), 0);
        g_calls.clear();
        g_during = nullptr;
        g_refuses = nullptr;
        // The exposure table of a test that set one is not the next test's.
        g_ev_max = g_ev_min = 0;
        g_exposures.clear();
    }
    void TearDown() override { EXPECT_EQ(chdir(old_cwd_), 0); }

    // Empty database files where the program looks for them: it checks that it can read them, and
    // the doubles of the entry points read nothing.
    void makeDatabases() {
        ASSERT_EQ(mkdir(db_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((db_ + "/ae").c_str(), 0700), 0);
        ASSERT_TRUE(writeFile(db_ + "/ParameterDB.db", ""));
        ASSERT_TRUE(writeFile(db_ + "/ae/ParameterDB_ae.db", ""));
    }

    // A record line naming its item files, which are written into the bin folder.
    std::string line(int seq, const char* fn, int kind, uint32_t id, const std::vector<Item>& in,
                     const std::vector<Item>& out = {}) {
        std::string text = std::to_string(seq) + ",7," + fn + "," + std::to_string(kind) + ",NAME," +
                           std::to_string(id) + ",";
        const auto group = [&](const char* marker, const std::vector<Item>& items) {
            if (items.empty()) return;
            const std::string file = std::string("aed_93015_") + std::to_string(kind) + "_" + std::to_string(id) +
                                     "_" + marker + "_" + std::to_string(seq) + ".bin";
            text += std::string(marker) + "," + std::to_string(items.size()) + "," + file + ",";
            std::string bytes;
            for (size_t i = 0; i < items.size(); ++i) {
                text += "sn" + std::to_string(i) + "," + std::to_string(items[i].type) + "," +
                        std::to_string(bytes.size()) + "," + std::to_string(items[i].bytes.size()) + ",";
                bytes += items[i].bytes;
            }
            EXPECT_TRUE(writeFile(dump_ + "/bin/" + file, bytes));
        };
        group("in", in);
        group("out", out);
        return text;
    }

    // Runs the program on the record lines; returns its result and keeps what it printed.
    int replay(const std::vector<std::string>& lines, std::vector<std::string> extra = {}) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        EXPECT_TRUE(writeFile(record_, text));
        std::vector<std::string> args = {"ae_replay", "-log", "1", "-f", dump_, "-d", record_, "-db", db_};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }

    int run(std::vector<std::string> args) {
        // Each run leaves its own output files only: the names carry the time to the second.
        for (const std::string& name : cam3a_test::listFolder(run_)) unlink((run_ + "/" + name).c_str());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        const int result = ae_replay_main(static_cast<int>(args.size()), argv.data());
        stdout_ = testing::internal::GetCapturedStdout();
        return result;
    }

    // The name of the output file that starts with prefix (one per run).
    std::string outputName(const std::string& prefix) const {
        for (const std::string& name : cam3a_test::listFolder(run_)) {
            if (name.rfind(prefix, 0) == 0) return name;
        }
        ADD_FAILURE() << "no output file " << prefix;
        return "";
    }
    std::string output(const std::string& prefix) const { return readFile(run_ + "/" + outputName(prefix)); }

    std::vector<Call> calls(const std::string& fn) const {
        std::vector<Call> found;
        for (const Call& c : g_calls) {
            if (c.fn == fn) found.push_back(c);
        }
        return found;
    }

    // The summary's counts, as its line prints them.
    static std::string counts(int total, int pass) {
        return "'total Test api':" + std::to_string(total) + ", 'pass':" + std::to_string(pass) +
               ", 'fail':" + std::to_string(total - pass) + ", 'skip':0 ,";
    }

    cam3a_test::ScratchDir dir_;
    char old_cwd_[PATH_MAX] = {};
    std::string dump_, run_, db_, record_, stdout_;
};

// Each required option, missing or without its value, stops the run before any file exists.
TEST_F(ReplayTest, MissingOptionStopsBeforeAnyOutput) {
    const std::vector<std::vector<std::string>> cases = {
        {"ae_replay", "-log", "1", "-f", "x", "-d", "y"},                 // no -db
        {"ae_replay", "-log", "1", "-f", "x", "-d", "y", "-db"},          // -db without its value
        {"ae_replay", "-f", "x", "-d", "y", "-db", "z"},                  // no -log
        {"ae_replay", "-log", "1", "-d", "y", "-db", "z"},                // no -f
        {"ae_replay", "-log", "1", "-f", "x", "-db", "z"},                // no -d
        {"-db", "-log", "1", "-f", "x", "-d", "y"},                       // -db only as the program name
    };
    for (const auto& args : cases) {
        EXPECT_EQ(run(args), -1) << args.size();
        EXPECT_EQ(stdout_, "Input parameter error\n");
        EXPECT_TRUE(cam3a_test::listFolder(run_).empty());
    }
    EXPECT_TRUE(g_calls.empty());
}

// A record file that cannot be read ends the run with -1 before any call, after its line, which
// says why; the run replayed nothing, and keeps none of its files.
TEST_F(ReplayTest, UnreadableRecordFileEndsTheRun) {
    record_ = dir_.file("missing.csv");
    ASSERT_EQ(run({"ae_replay", "-log", "1", "-f", dump_, "-d", record_, "-db", db_}), -1);
    EXPECT_EQ(stdout_, "Open dump file " + record_ + " error: No such file or directory\n");
    EXPECT_TRUE(cam3a_test::listFolder(run_).empty());
    EXPECT_TRUE(g_calls.empty());
}

// The program checks its inputs before the harness creates a file: an input it cannot read gives
// one line on standard error naming it and exit 3, with nothing on standard output and no file
// in the working folder. With every input readable it replays (an empty record file, empty
// database files) and leaves its four output files; no call passed, so the replay did not pass.
TEST_F(ReplayTest, ProgramRefusesAnInputItCannotRead) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    ASSERT_TRUE(writeFile(record_, ""));
    ASSERT_EQ(mkdir(db_.c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(db_ + "/ParameterDB.db", ""));
    const std::string no_bin = dir_.file("no_bin"), bin_file = dir_.file("bin_file");
    ASSERT_EQ(mkdir(no_bin.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(bin_file.c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(bin_file + "/bin", ""));
    const std::string missing = ": No such file or directory";
    const struct {
        std::string record, dump, db;
        std::string line;  // empty: the replay runs
    } cases[] = {
        {dir_.file("missing.csv"), dump_, db_,
         "ae_replay: cannot read the record file " + dir_.file("missing.csv") + missing},
        {dump_, dump_, db_, "ae_replay: cannot read the record file " + dump_ + ": a folder, not a file"},
        {record_, no_bin, db_, "ae_replay: cannot read the item folder " + no_bin + "/bin" + missing},
        {record_, bin_file, db_, "ae_replay: cannot read the item folder " + bin_file + "/bin: not a folder"},
        {record_, dump_, dir_.file("none"),
         "ae_replay: cannot read the map database " + dir_.file("none") + "/ParameterDB.db" + missing},
        {record_, dump_, db_,
         "ae_replay: cannot read the parameter database " + db_ + "/ae/ParameterDB_ae.db" + missing},
        {record_, dump_, db_, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.line.empty()) {
            ASSERT_EQ(mkdir((db_ + "/ae").c_str(), 0700), 0);
            ASSERT_TRUE(writeFile(db_ + "/ae/ParameterDB_ae.db", ""));
        }
        using cam3a_test::shellWord;
        const std::string command = shellWord(CAM3A_PROGRAM_ae_replay) + " -log 0 -f " + shellWord(c.dump) + " -d " +
                                    shellWord(c.record) + " -db " + shellWord(c.db) + " > " +
                                    shellWord(dir_.file("out.txt")) + " 2> " + shellWord(dir_.file("err.txt"));
        const int status = std::system(command.c_str());
        if (c.line.empty()) {
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_EQ(readFile(dir_.file("err.txt")), "ae_replay: the replay did not pass: 0 of 0 calls passed\n");
            EXPECT_EQ(cam3a_test::listFolder(run_).size(), 4u);
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(readFile(dir_.file("err.txt")), c.line + "\n");
        EXPECT_EQ(readFile(dir_.file("out.txt")), "");
        EXPECT_TRUE(cam3a_test::listFolder(run_).empty());
    }
}

// Every option of the program is refused without its value, with an empty one or with another
// option in its place (a value forgotten), wherever it stands, and when it is missing: exit 2 with
// the option named and the usage on standard error, before anything is read or written.
TEST_F(ReplayTest, ProgramRefusesAnOptionWithoutItsValue) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    ASSERT_TRUE(writeFile(record_, ""));
    const std::vector<std::string> good = {"-log", "0", "-f", dump_, "-d", record_, "-db", db_};
    for (const auto& [args, line] : cam3a_test::option_value_cases(good, "--s")) {
        SCOPED_TRACE(line);
        const cam3a_test::ProgramRun r =
            cam3a_test::run_program(CAM3A_PROGRAM_ae_replay, args, dir_.file("out.txt"), dir_.file("err.txt"));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("ae_replay: " + line + "\nusage: ae_replay -log SWITCH", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(cam3a_test::listFolder(run_).empty());
    }
    // The good line runs.
    EXPECT_EQ(cam3a_test::run_program(CAM3A_PROGRAM_ae_replay, good, dir_.file("out.txt"), dir_.file("err.txt")).status,
              1);
    EXPECT_EQ(cam3a_test::listFolder(run_).size(), 4u);
}

// The program's run on the record file in folder, with `before` ahead of it in the shell: its
// exit status, and its standard error in err.
int runProgram(const std::string& folder, const std::string& before, const std::string& dump,
               const std::string& record, const std::string& db, const std::string& err) {
    using cam3a_test::shellWord;
    const std::string command = "cd " + shellWord(folder) + " && " + before + "exec " +
                                shellWord(CAM3A_PROGRAM_ae_replay) + " -log 0 -f " + shellWord(dump) + " -d " +
                                shellWord(record) + " -db " + shellWord(db) + " --s > " + shellWord(err + ".out") +
                                " 2> " + shellWord(err);
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An output file's name for each second from now on, as the run that starts then names it.
std::vector<std::string> outputNames(const char* prefix, const char* suffix, int seconds) {
    std::vector<std::string> names;
    for (time_t t = time(nullptr), end = t + seconds; t < end; ++t) {
        struct tm local;
        localtime_r(&t, &local);
        char stamp[32];
        strftime(stamp, sizeof stamp, "_0_%Y_%m%d_%H%M%S_15", &local);
        names.push_back(prefix + std::string(stamp) + suffix);
    }
    return names;
}

// The exit status says whether the replay passed: 0 when a call passed (was replayed) and none
// failed, 1 otherwise with one line on standard error; the four files are written either way.
// Calls the library refused (here: before a platform was chosen) pass, and are named.
TEST_F(ReplayTest, ProgramExitSaysWhetherTheReplayPassed) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    const std::string passes = line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}});
    const std::string fails = "2,7,ae_algo_ext,4,NAME,0,in,1,aed_93015_4_0_in_9.bin,sn0,0,0,4,";  // no such file
    const std::string skipped = "3,7,ae_algo_none,5,NAME,0,";
    const std::string refused_main = "4,7,ae_algo_main,2,NAME,0,", refused_ctrl = "5,7,ae_algo_ctrl,3,NAME,6,";
    const struct {
        std::vector<std::string> lines;
        int exit;
        std::string err;
        std::string refused;  // the line on standard output naming the refused calls; "": none
    } cases[] = {
        {{passes}, 0, "", ""},
        {{passes, skipped}, 0, "", ""},
        {{passes, fails}, 1, "ae_replay: the replay did not pass: 1 of 2 calls passed\n", ""},
        {{fails}, 1, "ae_replay: the replay did not pass: 0 of 1 calls passed\n", ""},
        {{skipped}, 1, "ae_replay: the replay did not pass: 0 of 0 calls passed\n", ""},
        {{refused_main, refused_ctrl}, 0, "",
         "The library refused 2 of the 2 calls replayed: #4 ae_algo_main, #5 ae_algo_ctrl\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        std::string text;
        for (const std::string& l : c.lines) text += l + "\n";
        ASSERT_TRUE(writeFile(record_, text));
        for (const std::string& name : cam3a_test::listFolder(run_)) unlink((run_ + "/" + name).c_str());
        EXPECT_EQ(runProgram(run_, "", dump_, record_, db_, dir_.file("err.txt")), c.exit);
        EXPECT_EQ(readFile(dir_.file("err.txt")), c.err);
        EXPECT_EQ(cam3a_test::listFolder(run_).size(), 4u);
        const std::string out = readFile(dir_.file("err.txt.out"));
        EXPECT_NE(out.find(c.refused.empty() ? "'total Test api'" : c.refused), std::string::npos) << out;
        if (c.refused.empty()) {
            EXPECT_EQ(out.find("The library refused"), std::string::npos) << out;
        }
    }
}

// The test log a run's summary names, or empty.
std::string summaryLog(const std::string& out) {
    const std::string head = "'log':r'", tail = "' }\n";
    const size_t end = out.rfind(tail), at = out.rfind(head, end);
    return end == std::string::npos || at == std::string::npos ? "" : out.substr(at + head.size(), end - at - head.size());
}

// The four files are the program's to name, so they are created new: whatever stands at the names
// of the run's second (a link to a stand-in copy of a library, a link to nothing, a file of the
// user's, the record file by another name, a read-only file, a folder, a FIFO), at the name of any
// one of the four and at the next counter's, is left as it is and not waited on, and the four take
// the first counter at which all their names are free. The summary names the test log written,
// which holds this run's record.
TEST_F(ReplayTest, ProgramFilesTakeAFreeNameAndReplaceNothing) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    const std::string text = line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n";
    ASSERT_TRUE(writeFile(record_, text));
    const std::string library = dir_.file("libmerrow.so.0"), mine = dir_.file("mine"), missing = dir_.file("missing");
    ASSERT_TRUE(writeFile(library, readFile(CAM3A_PROGRAM_ae_replay)));
    ASSERT_TRUE(writeFile(mine, "the user's own"));
    using Make = cam3a_test::StandIns::Make;
    const cam3a_test::StandIns s = cam3a_test::stand_ins(library, mine, missing, record_);
    const struct {
        const char* what;
        const char* prefix;  // the kind of file at whose names it is planted
        const char* suffix;
        Make make;
        bool next;            // at the names with the counter 1 too
        const char* counter;  // the files' names end so, before a CSV's extension
    } cases[] = {
        {"nothing in the way", "pline", ".csv", nullptr, false, "_15"},
        {"a link to a stand-in copy of a library", "pline", ".csv", s.link_to_library, false, "_15_1"},
        {"a link to nothing", "test_log", "", s.link_to_nothing, false, "_15_1"},
        {"a file of the user's", "main_log", "", s.users_file, false, "_15_1"},
        {"a file of the user's with another name", "debug_log", "", s.other_name, false, "_15_1"},
        {"the record file by another name", "test_log", "", s.input_name, false, "_15_1"},
        {"a read-only file", "main_log", "", s.read_only, false, "_15_1"},
        {"a folder", "pline", ".csv", s.folder, false, "_15_1"},
        {"a FIFO", "debug_log", "", s.fifo, false, "_15_1"},
        {"links at the next counter too", "test_log", "", s.link_to_library, true, "_15_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf " + cam3a_test::shellWord(run_) + " && mkdir " + cam3a_test::shellWord(run_)).c_str()),
                  0);
        std::vector<std::string> planted;
        for (const char* counter : {"", "_1"}) {
            if (!c.make || (counter[0] != '\0' && !c.next)) continue;
            for (const std::string& n : outputNames(c.prefix, (counter + std::string(c.suffix)).c_str(), 6)) {
                c.make(run_ + "/" + n);
                planted.push_back(n);
            }
        }
        std::vector<std::string> before;
        for (const std::string& n : planted) before.push_back(cam3a_test::standing_at(run_ + "/" + n));
        const std::string library_bytes = readFile(library);

        ASSERT_EQ(runProgram(run_, "", dump_, record_, db_, dir_.file("err.txt")), 0) << readFile(dir_.file("err.txt"));
        EXPECT_EQ(readFile(dir_.file("err.txt")), "");
        for (size_t i = 0; i < planted.size(); ++i) {
            EXPECT_EQ(cam3a_test::standing_at(run_ + "/" + planted[i]), before[i]) << planted[i];
        }
        EXPECT_EQ(readFile(library), library_bytes);
        EXPECT_EQ(readFile(mine), "the user's own");
        EXPECT_EQ(readFile(record_), text);
        EXPECT_NE(access(missing.c_str(), F_OK), 0);
        // Four new files by one counter; the summary names the test log written.
        std::vector<std::string> made;
        for (const std::string& n : cam3a_test::listFolder(run_)) {
            if (std::find(planted.begin(), planted.end(), n) == planted.end()) made.push_back(n);
        }
        ASSERT_EQ(made.size(), 4u);
        const std::string out = readFile(dir_.file("err.txt.out"));
        const std::string test_log = summaryLog(out);
        ASSERT_EQ(made[3], test_log) << out;
        const std::string stamp = test_log.substr(std::string("test_log").size());
        EXPECT_EQ(made[0], "debug_log" + stamp);
        EXPECT_EQ(made[1], "main_log" + stamp);
        EXPECT_EQ(made[2], "pline" + stamp + ".csv");
        EXPECT_EQ(test_log.size() - test_log.rfind(c.counter), strlen(c.counter)) << test_log;
        const std::string log = readFile(run_ + "/" + test_log);
        EXPECT_EQ(log.rfind("Test #1 ae_algo_ext OK.\n", 0), 0u) << log;
        EXPECT_NE(log.find("{ 'test data':r'" + record_ + "', "), std::string::npos) << log;
        EXPECT_NE(log.find("'log':r'" + test_log + "' }\nlog file " + test_log + "\n"), std::string::npos) << log;
        EXPECT_EQ(readFile(run_ + "/" + made[2]).rfind("ev_index, min_fps,", 0), 0u);
    }
}

// Files that cannot be written fail the run with exit 3 and one line naming the file and why, and
// no file of the run is left: the working folder removed under the program, and files larger than
// the size limit allows.
TEST_F(ReplayTest, ProgramFilesThatCannotBeWrittenFailTheRun) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    // A call that passes, then a test log of 1.5 KiB.
    std::string text = line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n";
    for (int i = 2; i < 40; ++i) text += std::to_string(i) + ",7,ae_algo_none,5,NAME,0,\n";
    ASSERT_TRUE(writeFile(record_, text));
    const std::string gone = dir_.file("gone");
    using cam3a_test::shellWord;
    const struct {
        const char* what;
        std::string folder, before;
        std::string starts, ends;  // the line on standard error
    } cases[] = {
        {"a working folder removed under the program", gone, "rmdir " + shellWord(gone) + " && ",
         "ae_replay: cannot write main_log_0_", "_15: the folder . does not exist\n"},
        {"files of at most 512 bytes", run_, "ulimit -f 1; ", "ae_replay: cannot write test_log_0_",
         "_15: File too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
        EXPECT_EQ(runProgram(c.folder, c.before, dump_, record_, db_, dir_.file("err.txt")), 3);
        const std::string err = readFile(dir_.file("err.txt"));
        EXPECT_EQ(err.rfind(c.starts, 0), 0u) << err;
        EXPECT_TRUE(err.size() >= c.ends.size() && err.compare(err.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
        EXPECT_TRUE(cam3a_test::listFolder(run_).empty());
        rmdir(gone.c_str());
    }
}

// Two replays in one folder within the same second keep each other's files: runs started
// together, the test logs' names of the seconds they may start in taken besides by a file of the
// user's (so that every run takes a counter, and the runs meet on the same ones). Each run's
// summary names a test log of its own, which holds its own record; nothing planted changes.
TEST_F(ReplayTest, ProgramRunsInTheSameSecondKeepEachOthersFiles) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    const std::vector<std::string> planted = outputNames("test_log", "", 6);
    for (const std::string& n : planted) ASSERT_TRUE(writeFile(run_ + "/" + n, "mine"));
    constexpr int kRuns = 4;
    // Record files whose names end alike: the same tag; each run replays calls of its own number.
    // All written (with their item files, which they share) before any run starts.
    for (int r = 0; r < kRuns; ++r) {
        std::string text;
        for (int i = 0; i <= r; ++i) text += line(i + 1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n";
        ASSERT_TRUE(writeFile(dir_.file("run" + std::to_string(r) + "_93015.csv"), text));
    }
    std::vector<std::vector<std::string>> args;
    for (int r = 0; r < kRuns; ++r) {
        args.push_back({"-log", "0", "-f", dump_, "-d", dir_.file("run" + std::to_string(r) + "_93015.csv"), "-db", db_, "--s"});
    }
    const std::vector<cam3a_test::ProgramRun> runs =
        cam3a_test::run_programs_together(CAM3A_PROGRAM_ae_replay, args, dir_.file("run"), run_);
    std::vector<std::string> logs;
    for (int r = 0; r < kRuns; ++r) {
        SCOPED_TRACE(r);
        const cam3a_test::ProgramRun& run = runs[r];
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string test_log = summaryLog(run.out);
        ASSERT_FALSE(test_log.empty()) << run.out;
        logs.push_back(test_log);
        const std::string log = readFile(run_ + "/" + test_log);
        EXPECT_NE(log.find("{ 'test data':r'" + dir_.file("run" + std::to_string(r) + "_93015.csv") + "', "),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("'total Test api':" + std::to_string(r + 1) + ", "), std::string::npos) << log;
        EXPECT_NE(log.find("\nlog file " + test_log + "\n"), std::string::npos) << log;
        const std::string stamp = test_log.substr(std::string("test_log").size());
        for (const std::string& other : {"main_log" + stamp, "debug_log" + stamp, "pline" + stamp + ".csv"}) {
            EXPECT_EQ(access((run_ + "/" + other).c_str(), F_OK), 0) << other;
        }
    }
    std::sort(logs.begin(), logs.end());
    EXPECT_EQ(std::unique(logs.begin(), logs.end()), logs.end());
    for (const std::string& n : planted) EXPECT_EQ(readFile(run_ + "/" + n), "mine") << n;
    EXPECT_EQ(cam3a_test::listFolder(run_).size(), planted.size() + 4 * kRuns);
}

#if defined(__SANITIZE_ADDRESS__)
#define CAM3A_AE_REPLAY_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAM3A_AE_REPLAY_TEST_SANITIZED 1
#endif
#endif

// A run out of memory leaves nothing behind, wherever the memory runs out: under an address-space
// limit stepped by 100 KiB across the band where the program starts to fail (from the lowest limit
// at which its main begins until a run passes), a run whose main began exits 3 with one line of
// its own and leaves none of its four files; one the loader or a static initialiser stopped made
// nothing either. A record of one main call without items, and one whose item file is 1 MiB
// (which the program must hold, twice).
TEST_F(ReplayTest, ProgramRunOutOfMemoryLeavesNothing) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
#ifdef CAM3A_AE_REPLAY_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers map more than any limit here allows";
#endif
    makeDatabases();
    const std::string large = line(1, "ae_algo_main", 2, 0, {{0, std::string(1 << 20, '\0')}});
    for (const std::string& text : {std::string("1,0,ae_algo_main,2,,0,"), large}) {
        SCOPED_TRACE(text.substr(0, 40));
        ASSERT_TRUE(writeFile(record_, text + "\n"));
        const auto run = [&](rlim_t kib) {
            return cam3a_test::run_limited(CAM3A_PROGRAM_ae_replay,
                                           {"-log", "0", "-f", dump_, "-d", record_, "-db", db_, "--s"},
                                           dir_.file("out.txt"), dir_.file("err.txt"), RLIMIT_AS, kib * 1024);
        };
        const auto passed = [](const cam3a_test::ProgramRun& r) { return r.status == 0; };
        // The program runs in the test's current folder, the run folder.
        const int steps = cam3a_test::step_address_limit_band(
            "ae_replay", 1024, 256 * 1024, run, passed, [&](rlim_t kib, const cam3a_test::ProgramRun& r) {
                SCOPED_TRACE(std::to_string(kib) + " KiB");
                const std::vector<std::string> left = cam3a_test::listFolder(run_);
                for (const std::string& n : left) unlink((run_ + "/" + n).c_str());
                if (passed(r)) {
                    EXPECT_EQ(left.size(), 4u);
                    return;
                }
                EXPECT_TRUE(left.empty()) << left[0];
                if (cam3a_test::limited_run_kind(r, "ae_replay") == cam3a_test::LimitedRun::kBeforeMain) return;
                EXPECT_EQ(r.status, 3) << r.err;
                EXPECT_EQ(r.err, "ae_replay: the run stopped: out of memory\n");
            });
        EXPECT_GT(steps, 0) << "no band: the bounds did not hold";
    }
}

// Descriptors that run out (`ulimit -n`) fail an open with "Too many open files", and that is what
// the run says: at each limit from 20 down to the one at which the program cannot get to run (the
// system's loader, or a sanitizer's runtime, short of them), a replay of a call with its item file
// exits 0 with its four files, or exits 3 with one line naming that cause (never "cannot read the
// record file" of a file it can read, nor a folder that "refuses new files") and leaves none of its
// files.
TEST_F(ReplayTest, ProgramNamesDescriptorsThatRunOutAsTheCause) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    ASSERT_TRUE(writeFile(record_, line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n"));
    bool started = false;
    for (rlim_t n = 20; n >= 3; --n) {
        SCOPED_TRACE("ulimit -n " + std::to_string(n));
        // The program runs in the test's current folder, the run folder.
        const cam3a_test::ProgramRun r =
            cam3a_test::run_limited(CAM3A_PROGRAM_ae_replay, {"-log", "0", "-f", dump_, "-d", record_, "-db", db_},
                                    dir_.file("out.txt"), dir_.file("err.txt"), RLIMIT_NOFILE, n);
        if (cam3a_test::short_of_descriptors_to_run(r)) break;
        started = true;
        const std::vector<std::string> files = cam3a_test::listFolder(run_);
        for (const std::string& name : files) unlink((run_ + "/" + name).c_str());
        if (r.status == 0) {
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(files.size(), 4u);
            continue;
        }
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(": Too many open files"), std::string::npos) << r.err;
        EXPECT_TRUE(files.empty());
    }
    EXPECT_TRUE(started);
}

// SQLite opens a database at a path of at most 504 characters from /: a -db folder whose parameter
// database (the longer of the two, ae/ParameterDB_ae.db) lies at 504 replays, one a character
// longer is refused before the replay with one line naming the path, its length and the limit,
// exit 3, no file written.
TEST_F(ReplayTest, ProgramRefusesADatabasePathLongerThanTheLayerTakes) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    ASSERT_TRUE(writeFile(record_, line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n"));
    for (const size_t length : {504, 505}) {
        SCOPED_TRACE(length);
        const std::string db =
            cam3a_test::makeFolderOfLength(dir_.path(), length - sizeof "/db/ae/ParameterDB_ae.db" + 1) + "/db";
        ASSERT_EQ(mkdir(db.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((db + "/ae").c_str(), 0700), 0);
        ASSERT_TRUE(writeFile(db + "/ParameterDB.db", ""));
        ASSERT_TRUE(writeFile(db + "/ae/ParameterDB_ae.db", ""));
        const cam3a_test::ProgramRun r =
            cam3a_test::run_program(CAM3A_PROGRAM_ae_replay, {"-log", "0", "-f", dump_, "-d", record_, "-db", db},
                                    dir_.file("out.txt"), dir_.file("err.txt"), run_);
        const std::vector<std::string> files = cam3a_test::listFolder(run_);
        for (const std::string& name : files) unlink((run_ + "/" + name).c_str());
        if (length == 504) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(files.size(), 4u);
            continue;
        }
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "ae_replay: -db " + db + ": " + db + "/ae/ParameterDB_ae.db is 505 characters from / where "
                         "it leads, longer than the database layer takes (504 at most)\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(files.empty());
    }
}

// A name with a line break in it, as any file name may hold, leaves every line the program prints
// one line: each input it refuses is named in one line on standard error, the name's control
// characters escaped ("\n"); the summary (on standard output and in the test log) names the
// record file so too; and two characters of the record file's name that are a line break, as the
// tag of the run's file names, are "_" there, as a "/" is.
TEST_F(ReplayTest, ProgramNamesWithALineBreakStayOnTheirLine) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    const std::string odd = dir_.file("line\nbreak");
    const auto shown = [](std::string name) {
        for (size_t at = 0; (at = name.find('\n', at)) != std::string::npos; at += 2) name.replace(at, 1, "\\n");
        return name;
    };
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((odd + "/bin").c_str(), 0700), 0);
    const std::string passes = line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n";
    const std::string record = odd + "/rec_\nj.csv";
    ASSERT_TRUE(writeFile(record, passes));
    const std::string missing = ": No such file or directory";
    const struct {
        std::string record, dump, db;
        std::string line;  // on standard error; empty: the replay runs
    } cases[] = {
        {odd + "/none.csv", dump_, db_, "ae_replay: cannot read the record file " + shown(odd) + "/none.csv" + missing},
        {record, odd + "/none", db_, "ae_replay: cannot read the item folder " + shown(odd) + "/none/bin" + missing},
        {record, dump_, odd, "ae_replay: cannot read the map database " + shown(odd) + "/ParameterDB.db" + missing},
        {record, dump_, db_, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const cam3a_test::ProgramRun r =
            cam3a_test::run_program(CAM3A_PROGRAM_ae_replay, {"-log", "0", "-f", c.dump, "-d", c.record, "-db", c.db},
                                    dir_.file("out.txt"), dir_.file("err.txt"), run_);
        const std::vector<std::string> files = cam3a_test::listFolder(run_);
        for (const std::string& name : files) unlink((run_ + "/" + name).c_str());
        if (!c.line.empty()) {
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, c.line + "\n");
            EXPECT_TRUE(files.empty());
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(files.size(), 4u);
        for (const std::string& name : files) {
            EXPECT_EQ(name.find('\n'), std::string::npos) << name;
            EXPECT_NE(name.find("__j"), std::string::npos) << name;
        }
        const std::string summary = "{ 'test data':r'" + shown(record) + "', 'time':";
        EXPECT_NE(r.out.find("\n" + summary), std::string::npos) << r.out;
        const std::string log = summaryLog(r.out);
        EXPECT_NE(log.find("__j"), std::string::npos) << r.out;
    }
}

// A run ended by a signal leaves nothing behind: none of its four files, nor a file being
// written; every signal whose default action ends a process and that a program can catch, as the
// system lists them, ends it so (SIGPIPE and SIGXFSZ, which the program ignores so that a failed
// write fails as a write, leave it going: SIGTERM ends it then). The run is held in the read of a
// record file that is a FIFO whose writer has written half a line and keeps it open.
TEST_F(ReplayTest, ProgramEndedBySignalLeavesNothing) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    ASSERT_EQ(mkfifo(record_.c_str(), 0600), 0);
    // Open at both ends here, so that opening it waits for no one.
    const int writer = open(record_.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const std::string half = "1,7,ae_algo_ext,4,NAME,0,in,1,";
    cam3a_test::no_core_files();
    for (const int signal_number : cam3a_test::signals_that_end_a_process()) {
        ASSERT_EQ(write(writer, half.data(), half.size()), static_cast<ssize_t>(half.size()));
        SCOPED_TRACE(std::to_string(signal_number) + " " + strsignal(signal_number));
        const bool ignored = signal_number == SIGPIPE || signal_number == SIGXFSZ;
        const pid_t pid = cam3a_test::start_program(CAM3A_PROGRAM_ae_replay,
                                                    {"-log", "0", "-f", dump_, "-d", record_, "-db", db_},
                                                    dir_.file("out.txt"), dir_.file("err.txt"), run_);
        ASSERT_GT(pid, 0);
        // Held once its four files are being written.
        const bool held = cam3a_test::wait_for([&] { return cam3a_test::listFolder(run_).size() == 4; });
        if (held && ignored) kill(pid, signal_number);
        const int status = cam3a_test::end_program(pid, !held ? SIGKILL : ignored ? SIGTERM : signal_number);
        ASSERT_TRUE(held) << readFile(dir_.file("err.txt"));
        EXPECT_TRUE(cam3a_test::ended_by(status, ignored ? SIGTERM : signal_number)) << status;
        EXPECT_TRUE(cam3a_test::listFolder(run_).empty());
    }
    close(writer);
}

// A record file that is a FIFO no program writes yet is waited on, with one line saying so on
// standard error; a writer that comes after is replayed as a file would be, and the run's four
// files are written.
TEST_F(ReplayTest, ProgramWaitsWithALineForAWriterOfARecordFifo) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    const std::string passes = line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n";
    ASSERT_EQ(mkfifo(record_.c_str(), 0600), 0);
    const pid_t pid = cam3a_test::start_program(CAM3A_PROGRAM_ae_replay,
                                                {"-log", "0", "-f", dump_, "-d", record_, "-db", db_, "--s"},
                                                dir_.file("out.txt"), dir_.file("err.txt"), run_);
    ASSERT_GT(pid, 0);
    const std::string waiting = "ae_replay: waiting for a program to write the FIFO " + record_ + " (the record file)\n";
    const bool said = cam3a_test::wait_for([&] { return readFile(dir_.file("err.txt")) == waiting; });
    if (!said) cam3a_test::end_program(pid, SIGKILL);
    ASSERT_TRUE(said) << readFile(dir_.file("err.txt"));
    const int writer = open(record_.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(write(writer, passes.data(), passes.size()), static_cast<ssize_t>(passes.size()));
    close(writer);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(readFile(dir_.file("err.txt")), waiting);
    EXPECT_EQ(cam3a_test::listFolder(run_).size(), 4u);
    EXPECT_NE(output("test_log_").find(counts(1, 1)), std::string::npos);
}

// A writer already waiting on the record FIFO when the program starts is replayed too: checking
// the record file must not open the FIFO and lose what the writer sent.
TEST_F(ReplayTest, ProgramReadsAWriterOfARecordFifoThatCameFirst) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    makeDatabases();
    const std::string passes = line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(1)}}) + "\n";
    ASSERT_EQ(mkfifo(record_.c_str(), 0600), 0);
    // The writer blocks in its open until the program opens the FIFO for reading. A reader that
    // opened and closed at once (the fault) leaves its write failing, not the test killed.
    signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        const int fd = open(record_.c_str(), O_WRONLY);
        if (fd < 0) return;
        EXPECT_EQ(write(fd, passes.data(), passes.size()), static_cast<ssize_t>(passes.size()));
        close(fd);
    });
    const pid_t pid = cam3a_test::start_program(CAM3A_PROGRAM_ae_replay,
                                                {"-log", "0", "-f", dump_, "-d", record_, "-db", db_, "--s"},
                                                dir_.file("out.txt"), dir_.file("err.txt"), run_);
    ASSERT_GT(pid, 0);
    const int status = cam3a_test::wait_end(pid);
    if (status < 0) {
        // Killed after waiting too long: free the writer if it is still in its open.
        const int fd = open(record_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    writer.join();
    ASSERT_GE(status, 0) << readFile(dir_.file("err.txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << readFile(dir_.file("err.txt"));
    EXPECT_EQ(cam3a_test::listFolder(run_).size(), 4u);
    EXPECT_NE(output("test_log_").find(counts(1, 1)), std::string::npos);
}

// A record file without lines still sweeps the exposure table, from empty kept records, and
// summarises 0 calls.
TEST_F(ReplayTest, EmptyRecordFileSweepsAndSummarises) {
    g_during = [](const Call& c) {
        if (c.fn != "ext" || c.id != AE_EXT_CTRL_GET_PARA_INFO) return;
        ASSERT_EQ(c.in.size(), 3u);
        EXPECT_EQ(c.in[0].type, 7u);
        EXPECT_EQ(word<int32_t>(c.in[0].data, 0), 0);
        EXPECT_EQ(c.in[1].type, 8u);
        const uint8_t* device = word<const uint8_t*>(c.in[1].data, 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(device), 84), std::string(84, '\0'));
        EXPECT_EQ(c.in[2].type, 9u);
        ASSERT_EQ(c.out.size(), 1u);
        EXPECT_EQ(c.out[0].type, 3u);
        EXPECT_EQ(c.out[0].size, sizeof(ae_para_info));
    };
    ASSERT_EQ(replay({}), 0);
    ASSERT_EQ(g_calls.size(), 3u);  // parameter query, one exposure at EV 0, reset
    EXPECT_EQ(g_calls[1].id, static_cast<uint32_t>(AE_EXT_CTRL_GET_EXP_SETTING));
    EXPECT_EQ(g_calls[2].fn, "reset");

    // The summary names the record file, the time taken and the test log, whose name carries the
    // sensor id, the date and two characters of the record file's name.
    const std::string name = outputName("test_log_");
    EXPECT_EQ(name.size(), std::string("test_log_0_2026_1214_091500_15").size()) << name;
    EXPECT_EQ(name.substr(name.size() - 3), "_15");
    const std::string head = "{ 'test data':r'" + record_ + "', 'time':";
    const std::string tail = ", 'total Test api':0, 'pass':0, 'fail':0, 'skip':0 , 'log':r'" + name + "' }\n";
    for (const std::string& text : {output("test_log_"), stdout_}) {
        const size_t at = text.find(head);
        ASSERT_NE(at, std::string::npos) << text;
        const size_t digits = text.find_first_not_of("0123456789", at + head.size());
        EXPECT_GT(digits, at + head.size()) << text;
        EXPECT_EQ(text.compare(digits, tail.size(), tail), 0) << text;
    }
    EXPECT_NE(stdout_.find("log file test_log_0_"), std::string::npos);
    EXPECT_EQ(output("pline_"),
              "ev_index, min_fps, flicker, exp_time, sensor_gain, isp_gain, iso, ev_index(cal), raw_luma(cal)\n"
              "0, 0, 0, 0, 0, 0, 0, 0, 0.000\n");
    EXPECT_EQ(output("debug_log_"), "");
}

// The sweep runs from the table's top EV down to its bottom in tenths of a stop, with the frame
// rate, flicker and device record the replay kept; EV(cal) and raw luma come from the exposure.
TEST_F(ReplayTest, SweepWritesOneRowPerStepWithKeptInputs) {
    g_ev_max = 200;
    g_ev_min = 150;
    // 1/32 s at f/2.0 and ISO 100: 2 + 5 - 5 stops; 31.25 ms x 2x gain = 62.5 raw luma.
    ae_exp_entry bright = {};
    bright.exp = 31250000;
    bright.afe = 2048;
    bright.isp = 4096;
    bright.iso = 100;
    g_exposures[200] = bright;
    ae_exp_entry dark = bright;
    dark.exp = 0;
    g_exposures[190] = dark;

    const std::string device = words(84, {{8, 200}});  // fno x100
    const std::string gains = pad(le32(2) + le32(1024) + le32(2048), 4100);
    const std::vector<std::string> lines = {
        line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(2)}}),
        line(2, "ae_algo_ctrl", 3, AE_ALGO_CTRL_SET_RUN_TIME_INFO,
             {{0, words(32, {{20, 50}})}, {1, words(16, {{4, 15}})}, {2, std::string(16, '\0') + device + gains}}),
    };
    std::vector<int32_t> evs;
    g_during = [&](const Call& c) {
        if (c.fn != "ext" || c.id != AE_EXT_CTRL_GET_EXP_SETTING) return;
        ASSERT_EQ(c.in.size(), 5u);
        evs.push_back(word<int32_t>(c.in[1].data, 0));
        EXPECT_EQ(word<int32_t>(c.in[1].data, 4), 15);  // minimum frame rate
        const uint8_t* kept_device = word<const uint8_t*>(c.in[2].data, 0);
        const uint8_t* kept_gains = word<const uint8_t*>(c.in[2].data, 8);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept_device), 84), device);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept_gains), 4100), gains);
        EXPECT_EQ(word<int32_t>(c.in[3].data, 0), 50);  // flicker
        EXPECT_EQ(c.in[4].size, sizeof(ae_para_info));
        EXPECT_EQ(word<uint32_t>(c.in[4].data, 0), 3u);     // the anchors of the parameter result
        EXPECT_EQ(word<uint64_t>(c.in[4].data, 1928), 0u);  // and zeros for its EV range
    };
    ASSERT_EQ(replay(lines), 0);
    EXPECT_EQ(evs, (std::vector<int32_t>{200, 190, 180, 170, 160, 150}));
    EXPECT_EQ(output("pline_"),
              "ev_index, min_fps, flicker, exp_time, sensor_gain, isp_gain, iso, ev_index(cal), raw_luma(cal)\n"
              "200, 15, 50, 31250000, 2048, 4096, 100, 2000, 62.500\n"
              "190, 15, 50, 0, 2048, 4096, 100, 0, 0.000\n"
              "180, 15, 50, 0, 0, 0, 0, 0, 0.000\n"
              "170, 15, 50, 0, 0, 0, 0, 0, 0.000\n"
              "160, 15, 50, 0, 0, 0, 0, 0, 0.000\n"
              "150, 15, 50, 0, 0, 0, 0, 0, 0.000\n");
    EXPECT_NE(output("test_log_").find(counts(2, 2)), std::string::npos);
}

// The record holds no answer to compare the library's with: a call it refused (answered 0) is
// replayed and counted as passed, and a line before the summary names each such call by its
// sequence number and export, in the test log and on standard output also when silent. The
// sweep's own queries are not the record's calls and are not named. A list too long for its line
// names the first calls and counts the rest.
TEST_F(ReplayTest, CallsTheLibraryRefusedAreNamed) {
    const std::string init = line(1, "ae_algo_init", 1, 0, {{0, le32(1)}});
    const std::string main = line(2, "ae_algo_main", 2, 0, {{3, le32(9)}});
    const std::string ctrl = "3,7,ae_algo_ctrl,3,NAME,6,";
    const std::string ext = "4,7,ae_algo_ext,4,NAME,2,";
    const std::string skipped = "5,7,ae_algo_other,5,NAME,0,";
    g_refuses = [](const Call& c) { return c.fn == "main" || c.fn == "ctrl" || c.fn == "ext"; };
    ASSERT_EQ(replay({init, main, ctrl, ext, skipped}, {"--s"}), 0);
    const std::string named = "The library refused 3 of the 4 calls replayed: #2 ae_algo_main, #3 ae_algo_ctrl, "
                              "#4 ae_algo_ext\n{ 'test data':r'" + record_ + "'";
    const std::string log = output("test_log_");
    EXPECT_NE(log.find("Test #4 ae_algo_ext OK.\nTest #5 ae_algo_other skip, unknown test ID\n" + named),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(counts(4, 4)), std::string::npos) << log;
    EXPECT_EQ(stdout_.rfind(named, 0), 0u) << stdout_;

    // None refused: no such line.
    g_refuses = nullptr;
    ASSERT_EQ(replay({init, main}), 0);
    EXPECT_EQ(output("test_log_").find("refused"), std::string::npos);

    // Three hundred refused calls of long export names.
    const std::string name = "ae_algo_ctrl_" + std::string(80, 'x');
    std::vector<std::string> lines;
    for (int seq = 1; seq <= 300; ++seq) lines.push_back(std::to_string(seq) + ",7," + name + ",3,NAME,6,");
    g_refuses = [](const Call&) { return true; };
    ASSERT_EQ(replay(lines), 0);
    const std::string text = output("test_log_");
    const size_t at = text.find("The library refused 300 of the 300 calls replayed: #1 " + name + ", #2 " + name);
    ASSERT_NE(at, std::string::npos) << text;
    const std::string refused = text.substr(at, text.find('\n', at) - at);
    const size_t listed = static_cast<size_t>(std::count(refused.begin(), refused.end(), '#'));
    EXPECT_GT(listed, 10u);
    EXPECT_LT(refused.size(), 2047u);
    EXPECT_NE(refused.find("#" + std::to_string(listed) + " " + name + ", and " + std::to_string(300 - listed) +
                           " more"),
              std::string::npos)
        << refused;
    EXPECT_EQ(refused.back(), 'e');  // "... more", whole
}

// A call kind outside 1..4 is reported and neither replayed nor counted.
TEST_F(ReplayTest, UnknownKindIsSkippedAndNotCounted) {
    const std::string main = line(2, "ae_algo_main", 2, 0, {{3, le32(9)}});
    ASSERT_EQ(replay({"1,7,ae_algo_other,5,NAME,0,", main}), 0);
    const std::string log = output("test_log_");
    EXPECT_EQ(log.rfind("Test #1 ae_algo_other skip, unknown test ID\nTest #2 ae_algo_main OK.\n", 0), 0u) << log;
    EXPECT_NE(log.find(counts(1, 1)), std::string::npos);
    EXPECT_EQ(calls("main").size(), 1u);
    EXPECT_EQ(calls("ctrl").size(), 0u);
}

// Item files are opened only under the dump's own names: nothing else, and nothing outside the
// bin folder, is read, and the call counts as failed.
TEST_F(ReplayTest, ItemFileNamesOutsideThePatternAreRefused) {
    const std::string good = "aed_93015_3_0_in_1.bin";
    ASSERT_TRUE(writeFile(dump_ + "/bin/" + good, le32(1)));
    ASSERT_TRUE(writeFile(dump_ + "/" + good, le32(1)));
    const char* names[] = {
        "../aed_93015_3_0_in_1.bin", "../bin/aed_93015_3_0_in_1.bin", "sub/aed_93015_3_0_in_1.bin",
        "/etc/passwd",               "..",                            "aed_93015_3_0_in_1.bin..",
        "aed_93015_3_0_up_1.bin",    "aed_x_3_0_in_1.bin",            "aed_93015_3_0_in_1.bin2",
        "aed_93015_3_0_in_.bin",     "aed_-1_3_0_in_1.bin",           "ParameterDB.db",
    };
    for (const char* name : names) {
        g_calls.clear();
        const std::string l = std::string("1,7,ae_algo_ctrl,3,NAME,0,in,1,") + name + ",sn0,0,0,4,";
        ASSERT_EQ(replay({l}), 0) << name;
        EXPECT_TRUE(calls("ctrl").empty()) << name;
        const std::string log = output("test_log_");
        EXPECT_EQ(log.rfind(std::string("Test #1 ae_algo_ctrl Fail: -1. error: { item file name error: ") + name +
                                "\n }\n",
                            0),
                  0u)
            << log;
        EXPECT_NE(log.find(counts(1, 0)), std::string::npos) << name;
    }
    // The pattern itself, and the text helper the loader uses.
    EXPECT_EQ(ae_test_is_dump_name(good.c_str()), 1);
    EXPECT_EQ(ae_test_is_dump_name("aed_0_4_0_out_12.bin"), 1);
    EXPECT_EQ(ae_test_is_dump_name(nullptr), 0);
    EXPECT_EQ(ae_test_is_dump_name(""), 0);
}

// An item that lies outside its file, or is too small for the records its form reads, is
// refused with its call; nothing of it reaches the library.
TEST_F(ReplayTest, ItemsThatDoNotFitTheirFileOrFormAreRefused) {
    struct Case {
        const char* what;
        int kind;
        uint32_t id;
        bool output;
        uint32_t type;
        std::string file;
        int64_t offset;
        int64_t size;
    };
    const Case cases[] = {
        {"past the end", 3, 0, false, 0, std::string(8, '\1'), 4, 8},
        {"negative offset", 3, 0, false, 0, std::string(8, '\1'), -4, 4},
        {"negative size", 3, 0, false, 0, std::string(8, '\1'), 0, -1},
        {"huge size", 3, 0, false, 0, std::string(8, '\1'), 0, 4294967296},
        {"short pair", 3, AE_ALGO_CTRL_SET_RUN_TIME_INFO, false, 2, std::string(100, '\0'), 0, 100},
        {"short exposure pair", 4, AE_EXT_CTRL_GET_EXP_SETTING, false, 2, std::string(4199, '\0'), 0, 4199},
        {"block longer than its item", 2, 0, false, 1, words(20, {{0, 100}}), 0, 20},
        {"block without its record", 2, 0, false, 4, std::string(8, '\0'), 0, 8},
        {"grid longer than its item", 3, AE_ALGO_CTRL_SET_RUN_TIME_INFO, false, 8, words(32, {{4, 2}, {8, 2}}), 0,
         32},
        {"grid16 longer than its item", 3, AE_ALGO_CTRL_SET_VSYNC_INFO, false, 10, words(16, {{0, 1}, {4, 1}}), 0,
         16},
        {"sa table longer than its item", 3, AE_ALGO_CTRL_SET_VSYNC_INFO, false, 12, words(40, {{4, 9}}), 0, 40},
        {"fa table longer than its item", 3, AE_ALGO_CTRL_SET_VSYNC_INFO, false, 13, words(2100, {{2064, 5}}), 0,
         2100},
        {"debug block longer than its item", 3, AE_ALGO_CTRL_DBG_INFO, true, 1, words(32, {{0, 64}}), 0, 32},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        const char* marker = c.output ? "out" : "in";
        const std::string file = std::string("aed_93015_") + std::to_string(c.kind) + "_" + std::to_string(c.id) +
                                 "_" + marker + "_1.bin";
        ASSERT_TRUE(writeFile(dump_ + "/bin/" + file, c.file));
        const std::string l = "1,7,ae_algo_x," + std::to_string(c.kind) + ",NAME," + std::to_string(c.id) + "," +
                              marker + ",1," + file + ",sn0," + std::to_string(c.type) + "," +
                              std::to_string(c.offset) + "," + std::to_string(c.size) + ",";
        ASSERT_EQ(replay({l}), 0) << c.what;
        EXPECT_EQ(g_calls.size(), 3u) << c.what;  // the sweep's two queries and the reset only
        const std::string log = output("test_log_");
        EXPECT_EQ(log.rfind("Test #1 ae_algo_x Fail: -1. error: { item size error: " + file + ",0,", 0), 0u)
            << c.what << "\n"
            << log;
        EXPECT_NE(log.find(counts(1, 0)), std::string::npos) << c.what;
    }
}

// An item file that does not load fails its call, which the summary counts as a failure, its
// line saying why; the other calls go on. A FIFO in the item file's place is no item file:
// refused at once, never waited on.
TEST_F(ReplayTest, FailedLoadCountsAsFailure) {
    const std::string ok = line(1, "ae_algo_ctrl", 3, AE_ALGO_CTRL_SET_VSYNC_INFO, {{0, le32(1)}});
    const std::string missing = "2,7,ae_algo_main,2,NAME,0,in,1,aed_93015_2_0_in_2.bin,sn0,3,0,4,";
    ASSERT_EQ(mkfifo((dump_ + "/bin/aed_93015_2_0_in_3.bin").c_str(), 0600), 0);
    const std::string fifo = "3,7,ae_algo_main,2,NAME,0,in,1,aed_93015_2_0_in_3.bin,sn0,3,0,4,";
    const std::string after = line(4, "ae_algo_init", 1, 0, {{0, le32(1)}});
    ASSERT_EQ(replay({ok, missing, fifo, after}), 0);
    const std::string log = output("test_log_");
    EXPECT_EQ(log.rfind("Test #1 ae_algo_ctrl OK.\n"
                        "Test #2 ae_algo_main Fail: -1. error: { open file error: " +
                            dump_ + "/bin/aed_93015_2_0_in_2.bin: No such file or directory\n }\n"
                                    "Test #3 ae_algo_main Fail: -1. error: { open file error: " +
                            dump_ + "/bin/aed_93015_2_0_in_3.bin: not a regular file\n }\n"
                                    "Test #4 ae_algo_init OK.\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find(counts(4, 2)), std::string::npos) << log;
    EXPECT_TRUE(calls("main").empty());
    EXPECT_EQ(calls("init").size(), 1u);
}

// Items reach the library as the host passed them: records point at their own data, the host's
// pointers of a recording never do, and no record claims more than its item holds.
TEST_F(ReplayTest, RebuiltItemsPointAtTheirOwnData) {
    const std::string block = le32(8) + std::string(12, '\0') + "ABCDEFGH";
    const std::string stale = le32(4096) + le32(0) + std::string("\x10\x20\x30\x40\x50\x60\x70\x7f", 8);
    const std::vector<std::string> lines = {
        line(1, "ae_algo_init", 1, 0, {{2, std::string(32, '\x11')}, {3, words(72, {{0, 5}, {56, 6}})}}),
        line(2, "ae_algo_main", 2, 0, {{1, block}, {4, le32(0) + std::string(12, '\0')}, {9, "xyz"}},
             {{2, std::string(1336, '\0')}}),
        line(3, "ae_algo_ctrl", 3, AE_ALGO_CTRL_DBG_INFO, {}, {{1, stale}, {1, le32(32) + std::string(12 + 32, '\0')}}),
    };
    g_during = [this](const Call& c) {
        if (c.fn == "init") {
            ASSERT_EQ(c.in.size(), 2u);
            ext_func_common funcs;
            memcpy(&funcs, c.in[0].data, sizeof funcs);
            EXPECT_EQ(c.in[0].size, sizeof funcs);
            EXPECT_EQ(funcs.log, &ae_test_algo_log);
            EXPECT_EQ(funcs.get_prop, nullptr);
            ae_scenario_key key;
            memcpy(&key, c.in[1].data, sizeof key);
            EXPECT_EQ(key.sensor, 5);
            EXPECT_EQ(key.sensor_mode, 6);
            EXPECT_STREQ(key.map_path, (db_ + "/ParameterDB.db").c_str());
            EXPECT_STREQ(key.param_path, (db_ + "/ae/ParameterDB_ae.db").c_str());
        } else if (c.fn == "main") {
            ASSERT_EQ(c.in.size(), 3u);
            EXPECT_EQ(c.in[0].size, 16u);
            EXPECT_EQ(word<uint32_t>(c.in[0].data, 0), 8u);
            EXPECT_EQ(std::string(word<const char*>(c.in[0].data, 8), 8), "ABCDEFGH");
            EXPECT_EQ(word<const char*>(c.in[0].data, 8), static_cast<const char*>(c.in[0].data) + 16);
            // Each block has its own data: the second one's is not the first one's.
            EXPECT_NE(word<const char*>(c.in[1].data, 8), word<const char*>(c.in[0].data, 8));
            EXPECT_EQ(c.in[2].size, 3u);
            EXPECT_EQ(std::string(static_cast<const char*>(c.in[2].data), 3), "xyz");
            ASSERT_EQ(c.out.size(), 1u);
            EXPECT_EQ(c.out[0].size, 1336u);
        } else if (c.fn == "ctrl") {
            EXPECT_FALSE(c.has_in);  // no input group: null, not an empty group
            ASSERT_EQ(c.out.size(), 2u);
            EXPECT_EQ(c.out[0].size, 16u);
            EXPECT_EQ(word<void*>(c.out[0].data, 8), nullptr);  // the recording host's pointer
            EXPECT_EQ(c.out[1].size, 16u);
            EXPECT_EQ(word<const char*>(c.out[1].data, 8), static_cast<const char*>(c.out[1].data) + 16);
        }
    };
    ASSERT_EQ(replay(lines), 0);
    EXPECT_EQ(calls("init").size(), 1u);
    EXPECT_EQ(calls("main").size(), 1u);
    EXPECT_EQ(calls("ctrl").size(), 1u);
    EXPECT_NE(output("test_log_").find(counts(3, 3)), std::string::npos);
}

// The debug log shows the recorded and the replayed results side by side on platform v7_s;
// on another platform it holds only the empty line written before each main call.
TEST_F(ReplayTest, DebugLogShowsRecordedAndReplayedResultsOnV7s) {
    ae_exp_setting_info exp = {};
    exp.exp_cnt = 1;
    exp.ratio.full_rto = 1000;
    ae_exp_entry& e = exp.entry[AE_EXP_IDX_NE].exp;
    e.valid = 1;
    e.ev = 100;
    e.exp = 5000000;
    e.afe = 1024;
    e.isp = 4096;
    e.iso = 100;
    exp.ratio.entry[AE_EXP_IDX_NE] = {1, 1000, 1024, {}};
    ae_info_record info = {};
    info.req = 3;
    info.mag = 4;
    info.cwv = 5;
    info.avg = 6;
    info.face_y = 7;
    info.cwr = 8;
    info.ev = 9;
    info.delta_ev = 10;
    info.bv = 11;
    info.stable[0] = 1;
    const std::string exp_bytes(reinterpret_cast<const char*>(&exp), sizeof exp);
    const std::string info_bytes(reinterpret_cast<const char*>(&info), sizeof info);
    const std::string exp_tail = "exp_4:5000000,afe_4:1024,isp_4:4096,iso_4:100,ratio_4:1000,dcg_gain_4:1024,\n";
    const std::string info_tail = ",mag:4,cwv:5,avg:6,face_y:7,cwr:8,ev_x1000:9,ev_diff_x1000:10,bv_x1000:11,ae_stable:1,\n";
    struct Case {
        uint32_t platform;
        std::string want;
    } cases[] = {
        {1, "\n"},
        {2, "\n[ae_algo_main][in]exp_cnt:1,ful_ratio:1000,ev_4:100," + exp_tail +
                "[ae_algo_main][out]exp_cnt:1,ful_ratio:1000,ev_4:777," + exp_tail + "[ae_algo_ctrl][in]req:3" +
                info_tail + "[ae_algo_ctrl][out]req:99" + info_tail},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = {
            line(1, "ae_algo_ext", 4, AE_EXT_CTRL_SET_PLATFORM, {{0, le32(c.platform)}}),
            line(2, "ae_algo_main", 2, 0, {{3, le32(0)}}, {{2, exp_bytes}}),
            line(3, "ae_algo_ctrl", 3, AE_ALGO_CTRL_GET_AE_INFO, {}, {{1, info_bytes}}),
        };
        ASSERT_EQ(replay(lines), 0);
        EXPECT_EQ(output("debug_log_"), c.want) << c.platform;
    }
}

// An "in" group of no items: init still gets a group (of count 0), a control gets none.
TEST_F(ReplayTest, EmptyInputGroupByCallKind) {
    ASSERT_EQ(replay({"1,7,ae_algo_init,1,,0,in,0,aed_93015_1_0_in_1.bin,",
                      "2,7,ae_algo_ctrl,3,NAME,0,in,0,aed_93015_3_0_in_2.bin,",
                      "3,7,ae_algo_ext,4,NAME,0,"}),
              0);
    const std::vector<Call> init = calls("init");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_TRUE(init[0].has_in);
    EXPECT_TRUE(init[0].in.empty());
    const std::vector<Call> ctrl = calls("ctrl");
    ASSERT_EQ(ctrl.size(), 1u);
    EXPECT_FALSE(ctrl[0].has_in);
    EXPECT_FALSE(ctrl[0].has_out);
    ASSERT_FALSE(calls("ext").empty());
    EXPECT_EQ(calls("ext")[0].id, static_cast<uint32_t>(AE_EXT_CTRL_SET_PLATFORM));
    EXPECT_FALSE(calls("ext")[0].has_in);
}

// A line of far more than 100 fields is read as its first 100; what it holds beyond is ignored.
TEST_F(ReplayTest, LongLinesUseTheirFirstHundredFields) {
    std::string l = line(1, "ae_algo_ctrl", 3, AE_ALGO_CTRL_SET_VSYNC_INFO, {{0, le32(1)}});
    while (l.size() < 1020) l += "x,";
    ASSERT_EQ(replay({l}), 0);
    const std::vector<Call> ctrl = calls("ctrl");
    ASSERT_EQ(ctrl.size(), 1u);
    EXPECT_EQ(ctrl[0].in.size(), 1u);
    EXPECT_NE(output("test_log_").find(counts(1, 1)), std::string::npos);
}

// A dump folder deep in a tree (its item paths far past a hundred characters) is read like any other.
TEST_F(ReplayTest, DumpFolderDeepInATreeIsRead) {
    dump_ += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(dump_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dump_ + "/bin").c_str(), 0700), 0);
    ASSERT_EQ(replay({line(1, "ae_algo_init", 1, 0, {{0, le32(1)}})}), 0);
    EXPECT_NE(stdout_.find(counts(1, 1)), std::string::npos) << stdout_;
}

// Silent: the per-call lines go to the test log only; the summary is still printed.
TEST_F(ReplayTest, SilentOptionKeepsOnlyTheSummaryOnStandardOutput) {
    ASSERT_EQ(replay({line(1, "ae_algo_init", 1, 0, {{0, le32(1)}})}, {"--s"}), 0);
    EXPECT_EQ(stdout_.find("Test #1"), std::string::npos) << stdout_;
    EXPECT_NE(stdout_.find(counts(1, 1)), std::string::npos) << stdout_;
    EXPECT_NE(output("test_log_").find("Test #1 ae_algo_init OK.\n"), std::string::npos);
}

// The library keeps the harness logger installed after the replay: once the context is freed,
// the logger writes nowhere instead of through a freed context.
TEST(ReplayLogger, WritesThroughTheLiveContextOnly) {
    EXPECT_EQ(ae_test_algo_log("%s", "none yet\n"), -1);
    ae_test_context* first = nullptr;
    ae_test_context* second = nullptr;
    ASSERT_EQ(ae_test_create(&first), 0);
    ASSERT_EQ(ae_test_create(&second), 0);
    EXPECT_EQ(ae_test_algo_log("%s", "no buffer yet\n"), 0);
    EXPECT_EQ(ae_test_free(&first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(ae_test_algo_log("%s", "after free\n"), -1);
    EXPECT_EQ(ae_test_free(&second), 0);
    EXPECT_EQ(ae_test_create(nullptr), -2);
    EXPECT_EQ(ae_test_free(nullptr), -1);
}

// The error text takes messages up to its size and no further.
TEST(ReplayError, ErrorTextIsBounded) {
    ae_test_context* c = nullptr;
    ASSERT_EQ(ae_test_create(&c), 0);
    const std::string long_text(700, 'e');
    ae_test_error(c, "%s", long_text.c_str());
    ae_test_error(c, "%s", long_text.c_str());
    ae_test_error(c, "%s", "more");
    EXPECT_EQ(strlen(c->error), sizeof c->error - 1);
    ae_test_destroy(c);
    ae_test_free(&c);
}

}  // namespace
