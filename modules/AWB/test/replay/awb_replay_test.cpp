// The API replay harness as a tool uses it: libtindle loaded with dlopen, a csv list and data
// files written into a scratch folder, the harness opened, run and closed through its exports,
// and the two log files it writes into the current folder read back.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "awb_host.h"
#include "db_fixture.h"
#include "tindle.h"

using Lines = std::vector<std::string>;

namespace {

// The harness's exports, beside the entry points the host loader binds.
struct Harness {
    decltype(&awb_algo_api_test_create) create = nullptr;
    decltype(&awb_algo_api_test_destroy) destroy = nullptr;
    decltype(&awb_algo_api_test_ctrl) ctrl = nullptr;
    decltype(&awb_algo_api_test_GetModuleVersion) version = nullptr;

    void load(const Tindle& lib) {
        create = reinterpret_cast<decltype(create)>(dlsym(lib.handle, "awb_algo_api_test_create"));
        destroy = reinterpret_cast<decltype(destroy)>(dlsym(lib.handle, "awb_algo_api_test_destroy"));
        ctrl = reinterpret_cast<decltype(ctrl)>(dlsym(lib.handle, "awb_algo_api_test_ctrl"));
        version = reinterpret_cast<decltype(version)>(dlsym(lib.handle, "awb_algo_api_test_GetModuleVersion"));
        ASSERT_TRUE(create && destroy && ctrl && version);
    }
};

// The harness's log callback: every line it is given.
Lines& logged() {
    static Lines lines;
    return lines;
}
__attribute__((format(printf, 2, 3))) int capture(int, const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logged().push_back(text);
    return 0;
}

std::string bytes_of(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

template <typename T>
std::string with_word(std::string bytes, size_t at, T value) {
    std::memcpy(&bytes[at], &value, sizeof value);
    return bytes;
}

// A csv list and its data files as the dump names them: the data of one (API, item) appended to
// one file, each record naming its offset.
struct Recording {
    std::string csv;
    std::map<std::string, std::string> files;
    uint32_t dp = 0;

    std::string data(uint32_t api, int item, bool in, const std::string& bytes, const char* name = nullptr) {
        const std::string file =
            name ? name : "awb_dump_1_" + std::to_string(api) + (in ? "_in_" : "_out_") + std::to_string(item) + ".bin";
        std::string& content = files[file];
        const size_t offset = content.size();
        content += bytes;
        return (in ? "in" : "out") + std::to_string(item) + "," + std::to_string(offset) + "," +
               std::to_string(bytes.size()) + "," + file + ",";
    }
    static std::string value(int item, bool in, int32_t v) {
        return (in ? "in" : "out") + std::to_string(item) + ",1,1," + std::to_string(v) + ",";
    }
    void line(int64_t tid, const std::string& name, uint32_t api, int state, const std::string& groups) {
        csv += "cam,0,tid," + std::to_string(tid) + ",dp," + std::to_string(++dp) + ",frm,0,api_" + name + "," +
               std::to_string(api) + ",state," + std::to_string(state) + ",log," + groups + "\n";
    }
};

class AwbReplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(host.load());
        ASSERT_NO_FATAL_FAILURE(lib.load(host));
        ASSERT_EQ(mkdir(dir.file("data").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.file("run").c_str(), 0700), 0);
        ASSERT_EQ(chdir(dir.file("run").c_str()), 0);
        logged().clear();
    }

    awb_api_test_open_arg open_arg(const std::string& csv) {
        awb_api_test_open_arg arg = {};
        arg.log = capture;
        std::snprintf(arg.csv_path, sizeof arg.csv_path, "%s", csv.c_str());
        std::snprintf(arg.data_folder, sizeof arg.data_folder, "%s", dir.file("data").c_str());
        return arg;
    }

    // Writes the recording, replays it through harness 0 and reads both logs back.
    void replay(const Recording& r, const std::string& csv_name = "list_ab.csv") {
        for (const auto& f : r.files) ASSERT_TRUE(cam3a_test::writeFile(dir.file("data/" + f.first), f.second));
        const std::string csv = dir.file(csv_name);
        ASSERT_TRUE(cam3a_test::writeFile(csv, r.csv));
        auto arg = std::make_unique<awb_api_test_open_arg>(open_arg(csv));
        ASSERT_EQ(lib.create(0), AWB_OK);
        ASSERT_EQ(lib.ctrl(0, AWB_API_TEST_CTRL_OPEN, arg.get(), sizeof *arg), AWB_OK);
        ASSERT_EQ(lib.ctrl(0, AWB_API_TEST_CTRL_RUN, nullptr, 0), AWB_OK);
        ASSERT_EQ(lib.ctrl(0, AWB_API_TEST_CTRL_CLOSE, nullptr, 0), AWB_OK);
        ASSERT_EQ(lib.destroy(0), AWB_OK);
        read_logs();
    }

    void read_logs() {
        test_log.clear();
        main_log.clear();
        DIR* d = opendir(".");
        ASSERT_NE(d, nullptr);
        // The latest logs: their names end with the time they were opened.
        std::string main_name;
        test_log_name.clear();
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("test_log_", 0) == 0 && name > test_log_name) test_log_name = name;
            if (name.rfind("main_log_", 0) == 0 && name > main_name) main_name = name;
        }
        closedir(d);
        test_log = cam3a_test::readFile(test_log_name);
        main_log = cam3a_test::readFile(main_name);
    }

    Lines tests() const {
        Lines out;
        size_t at = 0;
        while ((at = test_log.find("Test #", at)) != std::string::npos) {
            const size_t end = test_log.find('\n', at);
            out.push_back(test_log.substr(at, end - at));
            at = end;
        }
        return out;
    }
    bool in_main_log(const std::string& text) const { return main_log.find(text) != std::string::npos; }

    cam3a_test::ScratchDir dir;
    Tindle host;
    Harness lib;
    std::string test_log, main_log, test_log_name;
};

// The replayable calls in one recording, one row a record (or pair), each with the result it must
// give. The expected outputs come from the library itself on a fresh sensor (1): the replay
// drives sensor 0, whose instance the first record creates.
TEST_F(AwbReplay, RecordedCallsAndTheirResults) {
    // What the library answers on a fresh instance.
    ASSERT_EQ(host.create(1), AWB_OK);
    int32_t cct = 0;
    ASSERT_EQ(host.ctrl(1, AWB_ALGO_CTRL_GET_CCT, nullptr, 0, &cct, 4), AWB_OK);
    awb_input_t main_in = {};
    auto main_out = std::make_unique<awb_output_t>();
    std::memset(main_out.get(), 0x11, sizeof *main_out);
    const std::string main_before = bytes_of(main_out.get(), sizeof *main_out);
    host.main(1, &main_in, main_out.get());
    const std::string main_golden = bytes_of(main_out.get(), sizeof *main_out);
    const std::string dbg1_before = cam3a_test::bytePattern(7960, 1), dbg2_before = cam3a_test::bytePattern(6236, 2);
    std::string dbg1 = dbg1_before, dbg2 = dbg2_before;
    void* blocks[2] = {&dbg1[0], &dbg2[0]};
    host.ctrl(1, AWB_ALGO_CTRL_GET_DBG_INFO, nullptr, 0, blocks, sizeof blocks);
    ASSERT_EQ(host.destroy(1), AWB_OK);

    Recording r;
    struct Row {
        const char* what;
        const char* name;
        const char* result;
    };
    std::vector<Row> rows;
    const std::string in128(128, '\0');
    // A main that differs from the recording only outside awb_info.
    {
        const std::string after = with_word(main_golden, offsetof(awb_output_t, private_info), 0x5A5A5A5A);
        const std::string stat = r.data(5, 1, true, "");
        r.line(1, "awb_algo_main", 5, 2, r.data(5, 0, true, in128) + stat + r.data(5, 2, false, main_before));
        r.line(1, "awb_algo_main", 5, 3, r.data(5, 0, true, in128) + stat + r.data(5, 2, false, after));
        rows.push_back({"main outside awb_info", "awb_algo_main", "Skip"});
    }
    // The debug blocks: Exif words 5 and 6 are not compared, word 0 skips, block 2 must match.
    const std::string descriptor(16, '\x7f');  // the recording host's addresses
    struct Dbg {
        const char* what;
        std::string b1, b2;
        const char* result;
    } dbg[] = {{"debug words 5, 6", with_word(with_word(dbg1, 20, 1), 24, 2), dbg2, "Pass"},
               {"debug version", with_word(dbg1, 0, 9), dbg2, "Skip"},
               {"debug block 2", dbg1, with_word(dbg2, 100, 3), "Fail"}};
    int64_t tid = 10;
    for (const Dbg& d : dbg) {
        r.line(tid, "AWB_ALGO_CTRL_GET_DBG_INFO", 1013, 2,
               r.data(1013, 0, false, descriptor) + r.data(1013, 1, false, dbg1_before) +
                   r.data(1013, 2, false, dbg2_before));
        r.line(tid, "AWB_ALGO_CTRL_GET_DBG_INFO", 1013, 3,
               r.data(1013, 0, false, descriptor) + r.data(1013, 1, false, d.b1) + r.data(1013, 2, false, d.b2));
        rows.push_back({d.what, "AWB_ALGO_CTRL_GET_DBG_INFO", d.result});
        ++tid;
    }
    // A before-record whose after-record stands two lines later: replayed once.
    r.line(20, "AWB_ALGO_CTRL_GET_CCT", 1007, 2, Recording::value(0, false, 77));
    rows.push_back({"cct pair", "AWB_ALGO_CTRL_GET_CCT", "Pass"});
    r.line(21, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, Recording::value(0, true, 1));
    rows.push_back({"mode single", "AWB_ALGO_CTRL_SET_MODE", "Pass"});
    r.line(20, "AWB_ALGO_CTRL_GET_CCT", 1007, 3, Recording::value(0, false, cct));
    r.line(22, "AWB_ALGO_CTRL_GET_CCT", 1007, 2, Recording::value(0, false, 77));
    r.line(22, "AWB_ALGO_CTRL_GET_CCT", 1007, 3, Recording::value(0, false, cct + 1));
    rows.push_back({"cct pair differing", "AWB_ALGO_CTRL_GET_CCT", "Fail"});
    r.line(23, "AWB_ALGO_CTRL_GET_CCT", 1007, 1, Recording::value(0, false, cct));
    rows.push_back({"cct single", "AWB_ALGO_CTRL_GET_CCT", "Error"});
    r.line(24, "awb_algo_init", 4, 2, r.data(4, 0, true, std::string(100, '\0')));
    rows.push_back({"init input of another size", "awb_algo_init", "Error"});
    r.line(25, "awb_algo_destroy", 6, 1, "");
    rows.push_back({"destroy", "awb_algo_destroy", "Unknown"});
    r.line(26, "tindle_GetModuleVersionString", 2, 1, "");
    rows.push_back({"version", "tindle_GetModuleVersionString", "Unknown"});
    // The SA information's buffer keeps the size of its first record.
    for (int32_t size : {16, 20}) {
        const std::string info = with_word(std::string(64, '\0'), 24, size);
        r.line(27, "AWB_ALGO_CTRL_SET_SA_INFO", 1019, 1,
               r.data(1019, 0, true, info) + r.data(1019, 1, true, std::string(static_cast<size_t>(size), 'a')));
        rows.push_back({"sa info", "AWB_ALGO_CTRL_SET_SA_INFO", size == 16 ? "Pass" : "Error"});
    }
    r.line(28, "AWB_ALGO_CTRL_SET_RGBW_INFO", 1062, 1, r.data(1062, 0, true, std::string(4, '\1')));
    rows.push_back({"rgbw", "AWB_ALGO_CTRL_SET_RGBW_INFO", "Fail"});
    r.line(29, "AWB_ALGO_CTRL_RES02", 1063, 1, "");
    rows.push_back({"reserved", "AWB_ALGO_CTRL_RES02", "Fail"});
    // A pair whose after-record holds another kind of item.
    r.line(30, "AWB_ALGO_CTRL_GET_SCENE_LV", 1008, 2, Recording::value(0, false, 1));
    r.line(30, "AWB_ALGO_CTRL_GET_SCENE_LV", 1008, 3, r.data(1008, 0, false, std::string(4, '\0')));
    rows.push_back({"kinds differ", "AWB_ALGO_CTRL_GET_SCENE_LV", "Unknown"});

    ASSERT_NO_FATAL_FAILURE(replay(r));
    const Lines got = tests();
    ASSERT_EQ(got.size(), rows.size()) << test_log;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(got[i], "Test #" + std::to_string(i + 1) + " " + rows[i].name + " " + rows[i].result) << rows[i].what;
    }
    EXPECT_NE(test_log.find("'total test api':16, 'pass':4, 'fail':4, 'skip':2, 'error':3, 'unknown':3, 'log':r'" +
                            test_log_name + "'}</dict>"),
              std::string::npos)
        << test_log;
    for (const char* line : {"awb gain is the same, but other info is not match\n",
                             "member private_info[0] is not the same\n", "wrong file size, awb_algo_init\n",
                             "wrong file size, AWB_ALGO_CTRL_GET_CCT\n", "wrong file size, AWB_ALGO_CTRL_SET_SA_INFO\n",
                             "[AWB_ALGO_CTRL_GET_DBG_INFO] Exif version mismatch, skipped comparison\n",
                             "test result(awb_algo_main): Skip\n", "test result(AWB_ALGO_CTRL_GET_CCT): Pass\n"}) {
        EXPECT_TRUE(in_main_log(line)) << line;
    }
    EXPECT_FALSE(in_main_log("member awb_info is not the same"));
    // The after-record two lines later is logged with its pairing, not replayed again.
    EXPECT_TRUE(in_main_log("api_AWB_ALGO_CTRL_GET_CCT,1007,state,2,log,out0,1,1,77,final dp,11,\n")) << main_log;
    EXPECT_TRUE(in_main_log("csv file total line: 23\n"));
}

// A list without a line break is no list: nothing is replayed and no instance is created.
TEST_F(AwbReplay, ListWithoutLineBreak) {
    Recording r;
    r.line(1, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, Recording::value(0, true, 1));
    r.csv.pop_back();
    ASSERT_NO_FATAL_FAILURE(replay(r));
    EXPECT_TRUE(tests().empty());
    EXPECT_EQ(test_log.find("<dict>"), std::string::npos);
    EXPECT_EQ(host.destroy(0), AWB_E_NO_FUNCTION);  // the slot never had a platform
}

// Outside input that must not lead the harness astray, one recording: names that leave the data
// folder, an overlong line, sizes and offsets beyond the file, a short API token, a recorded
// callback table, and a last line without a break. Each bad item fails its read; the rest goes on.
TEST_F(AwbReplay, HostileRecords) {
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("outside.bin"), std::string(64, 'o')));
    Recording r;
    const std::string in64 = std::string(64, '\0');
    // Each on a command of its own: one (API, item) keeps the first data file it was given.
    struct Bad {
        const char* command;
        uint32_t api;
        const char* file;
        std::string group;
        int code;
    } bad[] = {
        {"AWB_ALGO_CTRL_SET_FD_AREA", 1004, "../outside.bin", "in0,0,64,../outside.bin,", -3},
        {"AWB_ALGO_CTRL_SET_CS_INFO", 1038, "sub\\outside.bin", "in0,0,64,sub\\outside.bin,", -3},
        {"AWB_ALGO_CTRL_SET_OTP_GAIN", 1042, "big.bin", "in0,0,4294967296,big.bin,", -2},
        {"AWB_ALGO_CTRL_SET_SENSOR_INFO", 1040, "past.bin", "in0,1000,64,past.bin,", -4},
    };
    r.files["big.bin"] = std::string(64, 'b');
    r.files["past.bin"] = std::string(64, 'p');
    int64_t tid = 1;
    for (const Bad& b : bad) r.line(tid++, b.command, b.api, 1, b.group);
    r.csv += std::string(5000, 'x') + "\n";
    r.csv += "cam,0,tid,9,dp,9,frm,0,ap,1001,state,1,log,in0,1,1,1,\n";
    // A recorded callback table: five host addresses of the recording process.
    r.line(10, "AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION", 1032, 1, r.data(1032, 0, true, std::string(40, '\x41')));
    r.line(11, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, Recording::value(0, true, 1));
    r.csv.pop_back();  // the last line ends without a break
    ASSERT_NO_FATAL_FAILURE(replay(r));
    for (const Bad& b : bad) {
        EXPECT_TRUE(in_main_log("Read binary data from file(" + std::string(b.file) + ") failed(" +
                                std::to_string(b.code) + ")\n"))
            << b.file;
    }
    const Lines got = tests();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "Test #" + std::to_string(got.size()) + " AWB_ALGO_CTRL_SET_MODE Pass") << test_log;
    // The "ap" token gives no name; the API index still names the command.
    EXPECT_NE(std::find(got.begin(), got.end(), "Test #10  Pass"), got.end()) << test_log;
    // The library logs through the harness's own logger after the recorded table.
    bool through_harness = false;
    for (const std::string& line : logged()) through_harness |= line.find("[0] AWB Mode = 1") != std::string::npos;
    EXPECT_TRUE(through_harness);
}

// Paths that fill their arrays without a terminator are no paths; a csv path too short for a tag
// names the logs "xx"; the version exports.
TEST_F(AwbReplay, PathsAndNames) {
    EXPECT_EQ(lib.version(), 5863);
    ASSERT_EQ(lib.create(3), AWB_OK);
    auto arg = std::make_unique<awb_api_test_open_arg>(open_arg("x"));
    std::memset(arg->csv_path, 'a', sizeof arg->csv_path);
    ASSERT_EQ(lib.ctrl(3, AWB_API_TEST_CTRL_OPEN, arg.get(), sizeof *arg), AWB_OK);
    auto db = std::make_unique<awb_api_test_db_arg>();
    std::memset(db.get(), 'b', sizeof *db);
    ASSERT_EQ(lib.ctrl(3, AWB_API_TEST_CTRL_SET_DB_PATH, db.get(), sizeof *db), AWB_OK);
    ASSERT_EQ(lib.ctrl(3, AWB_API_TEST_CTRL_RUN, nullptr, 0), AWB_OK);
    ASSERT_EQ(lib.ctrl(3, AWB_API_TEST_CTRL_CLOSE, nullptr, 0), AWB_OK);
    read_logs();
    EXPECT_EQ(test_log_name.substr(test_log_name.size() - 3), "_xx");
    EXPECT_TRUE(tests().empty());

    Recording r;
    r.line(1, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, Recording::value(0, true, 1));
    ASSERT_TRUE(cam3a_test::writeFile("a.c", r.csv));
    auto short_arg = std::make_unique<awb_api_test_open_arg>(open_arg("a.c"));
    ASSERT_EQ(lib.ctrl(3, AWB_API_TEST_CTRL_OPEN, short_arg.get(), sizeof *short_arg), AWB_OK);
    ASSERT_EQ(lib.ctrl(3, AWB_API_TEST_CTRL_RUN, nullptr, 0), AWB_OK);
    ASSERT_EQ(lib.ctrl(3, AWB_API_TEST_CTRL_CLOSE, nullptr, 0), AWB_OK);
    EXPECT_EQ(lib.destroy(3), AWB_OK);
    EXPECT_EQ(lib.destroy(3), AWB_E_BAD_SENSOR);
    EXPECT_EQ(lib.create(20), AWB_E_BAD_SENSOR);
    EXPECT_EQ(lib.ctrl(4, AWB_API_TEST_CTRL_RUN, nullptr, 0), AWB_E_BAD_SENSOR);
    read_logs();
    EXPECT_EQ(tests(), Lines{"Test #1 AWB_ALGO_CTRL_SET_MODE Pass"});
}

}  // namespace

namespace {

// The program drives the same exports from its arguments; a missing option prints the usage.
TEST_F(AwbReplay, ProgramReplaysFromItsArguments) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    Recording r;
    r.line(1, "AWB_ALGO_CTRL_SET_MODE", 1001, 1, Recording::value(0, true, 1));
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("list_cd.csv"), r.csv));
    ASSERT_EQ(mkdir(dir.file("db").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("db/awb").c_str(), 0700), 0);
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("db/ParameterDB.db"), ""));
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("db/awb/ParameterDB_awb.db"), ""));
    using cam3a_test::shellWord;
    const std::string program = shellWord(CAM3A_PROGRAM_awb_replay);
    const std::string run = program + " -log 0 -f " + shellWord(dir.file("data")) + " -d " +
                            shellWord(dir.file("list_cd.csv")) + " -db " + shellWord(dir.file("db")) + " > out.txt";
    EXPECT_EQ(std::system(run.c_str()), 0);
    read_logs();
    EXPECT_EQ(tests(), Lines{"Test #1 AWB_ALGO_CTRL_SET_MODE Pass"});
    EXPECT_NE(cam3a_test::readFile("out.txt").find("'total test api':1, 'pass':1,"), std::string::npos);
    EXPECT_EQ(WEXITSTATUS(std::system((program + " -log 0 -f x 2> err.txt").c_str())), 2);
    EXPECT_EQ(cam3a_test::readFile("err.txt"),
              "awb_replay: -d needs a value\n"
              "usage: awb_replay -log <0|1> -f <data folder> -d <csv list> [-db <database folder>]\n");
}

}  // namespace

namespace {

// An input the program cannot read stops it before the harness opens its logs: one line on
// standard error names the input, exit 3, nothing printed on standard output and no file in the
// working folder.
TEST_F(AwbReplay, ProgramRefusesAnInputItCannotRead) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("list_cd.csv"), ""));
    ASSERT_EQ(mkdir(dir.file("db").c_str(), 0700), 0);
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("db/ParameterDB.db"), ""));
    ASSERT_TRUE(cam3a_test::writeFile(dir.file("data_file"), ""));
    const struct {
        std::string list, data, db;  // db empty: no -db
        std::string line;
    } cases[] = {
        {dir.file("missing.csv"), dir.file("data"), "",
         "awb_replay: cannot read the csv list " + dir.file("missing.csv") + ": No such file or directory"},
        {dir.file("data"), dir.file("data"), "",
         "awb_replay: cannot read the csv list " + dir.file("data") + ": a folder, not a file"},
        {dir.file("list_cd.csv"), dir.file("missing"), "",
         "awb_replay: cannot read the data folder " + dir.file("missing") + ": No such file or directory"},
        {dir.file("list_cd.csv"), dir.file("data_file"), "",
         "awb_replay: cannot read the data folder " + dir.file("data_file") + ": not a folder"},
        {dir.file("list_cd.csv"), dir.file("data"), dir.file("none"),
         "awb_replay: cannot read the map database " + dir.file("none/ParameterDB.db") + ": No such file or directory"},
        {dir.file("list_cd.csv"), dir.file("data"), dir.file("db"),
         "awb_replay: cannot read the parameter database " + dir.file("db/awb/ParameterDB_awb.db") +
             ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        using cam3a_test::shellWord;
        const std::string command = shellWord(CAM3A_PROGRAM_awb_replay) + " -log 0 -f " + shellWord(c.data) + " -d " +
                                    shellWord(c.list) + (c.db.empty() ? "" : " -db " + shellWord(c.db)) + " > " +
                                    shellWord(dir.file("out.txt")) + " 2> " + shellWord(dir.file("err.txt"));
        const int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 3);
        EXPECT_EQ(cam3a_test::readFile(dir.file("err.txt")), c.line + "\n");
        EXPECT_EQ(cam3a_test::readFile(dir.file("out.txt")), "");
        EXPECT_TRUE(cam3a_test::listFolder(".").empty());
    }
}

}  // namespace
