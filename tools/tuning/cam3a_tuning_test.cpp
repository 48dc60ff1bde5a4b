// The tuning dump as a tuning engineer runs it: the program beside this test in bin/, on the
// demo host's own tuning and on folders the test writes with the same builders; its exit status,
// standard output (JSON read back here by path) and standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ae_db_DBHandle.h"
#include "ae_demo_tuning.h"
#include "ae_loop_tuning.h"
#include "af_db_DBHandle.h"
#include "af_tuning.h"
#include "awb_calibration.h"
#include "awb_db_DBHandle.h"
#include "db_fixture.h"
#include "log_capture.h"
#include "program_folder.h"
#include "program_run.h"
#include "tuning_check.h"

namespace {

using cam3a_test::ScratchDir;

using Outcome = cam3a_test::ProgramRun;
using cam3a_test::slurp;

// Runs `program` of bin/ with the arguments, its output into files of the scratch folder `io`.
Outcome run(const ScratchDir& io, const std::string& program, const std::vector<std::string>& args) {
    return cam3a_test::run_program(cam3a_demo::program_folder() + "/" + program, args, io.file("out"), io.file("err"));
}

Outcome dump(const std::string& dir, const std::vector<std::string>& more = {}) {
    ScratchDir io;
    std::vector<std::string> args = {"dump", dir};
    args.insert(args.end(), more.begin(), more.end());
    return run(io, "cam3a_tuning", args);
}

// The dump's JSON as path -> value text: objects by member name, arrays of objects by index
// ("ae.grouppline.pline.anchor.1.exp_max_us"), arrays of numbers as their text ("[250, 55]").
// A text that is not well-formed JSON leaves *ok false.
class Json {
public:
    explicit Json(const std::string& text) : s_(text) {
        value("");
        space();
        ok_ = ok_ && at_ == s_.size();
    }
    bool ok() const { return ok_; }
    std::string operator[](const std::string& path) const {
        auto it = values_.find(path);
        return it == values_.end() ? "(none)" : it->second;
    }
    int number(const std::string& path) const {
        const std::string v = (*this)[path];
        return v.empty() || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-') ? -999999 : std::stoi(v);
    }

private:
    void space() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    bool take(char c) {
        space();
        if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
        return false;
    }
    std::string join(const std::string& path, const std::string& name) { return path.empty() ? name : path + "." + name; }
    void value(const std::string& path) {
        space();
        if (!ok_ || at_ >= s_.size()) return void(ok_ = false);
        if (take('{')) {
            if (take('}')) return;
            do {
                space();
                std::string name;
                if (!take('"')) return void(ok_ = false);
                while (at_ < s_.size() && s_[at_] != '"') name += s_[at_++];
                if (!take('"') || !take(':')) return void(ok_ = false);
                value(join(path, name));
            } while (ok_ && take(','));
            if (!take('}')) ok_ = false;
        } else if (s_[at_] == '[') {
            const size_t from = at_++;
            size_t index = 0;
            if (!take(']')) {
                do value(join(path, std::to_string(index++)));
                while (ok_ && take(','));
                if (!take(']')) ok_ = false;
            }
            values_[path] = s_.substr(from, at_ - from);
        } else {
            const size_t from = at_;
            while (at_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[at_])) || s_[at_] == '-')) ++at_;
            if (at_ == from) ok_ = false;
            values_[path] = s_.substr(from, at_ - from);
        }
    }

    const std::string& s_;
    size_t at_ = 0;
    bool ok_ = true;
    std::map<std::string, std::string> values_;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every file under a folder with its size and modification time: what a reader must not change.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        struct stat st;
        if (stat(e.path().c_str(), &st) == 0)
            files[e.path().string()] = std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
                                       std::to_string(st.st_mtim.tv_nsec);
    }
    return files;
}

// An auto-exposure tuning folder written by the demo's builder, the group set changed by `tweak`.
void write_ae(const std::string& dir, const std::function<void(config::ae_group_Param&)>& tweak = {}) {
    std::filesystem::create_directories(dir + "/ae");
    std::string why;
    ASSERT_TRUE(ae_loop_tuning::build(dir + "/ParameterDB.db", dir + "/ae/ParameterDB_ae.db", &why, tweak)) << why;
}

// Every test runs the programs in bin/, which an emulated build's test cannot start.
class TuningDump : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef CAM3A_EMULATED
        GTEST_SKIP() << "the emulator cannot start the tuning dump program";
#endif
    }
};

// The demo host's own tuning (--keep-tuning), read back by name: the auto-exposure values of
// tools/camera/ae_demo_tuning.h and the white balance the build calibrated on the camera, under
// the parameter sets the demo's key selects; the dump leaves the folder as it was.
TEST_F(TuningDump, RoundTripsTheDemoTuning) {
    ScratchDir io, tuning;
    const Outcome host = run(io, "cam3a_host", {"--keep-tuning", tuning.path(), "--frames", "1"});
    ASSERT_EQ(host.status, 0) << host.err;
    const auto before = snapshot(tuning.path());

    const Outcome r = dump(tuning.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(snapshot(tuning.path()), before);
    const Json j(r.out);
    ASSERT_TRUE(j.ok()) << r.out.substr(0, 2000);

    namespace demo = cam3a_camera::ae_demo_tuning;
    EXPECT_EQ(j.number("ae.key.Sensor"), 1);
    EXPECT_EQ(j.number("ae.key.Action"), 0);  // as the library asks
    EXPECT_EQ(j.number("ae.sets.ae_group_ParamID"), 5);
    EXPECT_EQ(j.number("ae.sets.ae_grouppline_ParamID"), 7);
    EXPECT_EQ(j.number("ae.group.meter.base_target"), demo::kTarget);
    EXPECT_EQ(j.number("ae.group.flow.stable_in"), demo::kStableIn);
    EXPECT_EQ(j.number("ae.group.flow.stable_out"), demo::kStableOut);
    EXPECT_EQ(j["ae.group.flow.ver"], "[1, 0]");
    const int anchors = static_cast<int>(sizeof demo::kAnchors / sizeof demo::kAnchors[0]);
    EXPECT_EQ(j.number("ae.grouppline.pline.anchor_cnt"), anchors);
    for (int i = 0; i < anchors; ++i) {
        const std::string a = "ae.grouppline.pline.anchor." + std::to_string(i) + ".";
        EXPECT_EQ(j.number(a + "exp_max_us"), static_cast<int>(demo::kAnchors[i].exp_max_us)) << a;
        EXPECT_EQ(j.number(a + "exp_min_us"), static_cast<int>(demo::kAnchors[i].exp_min_us)) << a;
        EXPECT_EQ(j.number(a + "iso_max"), static_cast<int>(demo::kAnchors[i].iso_max_x1000)) << a;
    }

    const awb_calibration::Calibration& cal = awb_calibration::calibration();
    EXPECT_EQ(j.number("awb.sets.awb_ParamID"), 1);
    EXPECT_EQ(j.number("awb.groupnormal.convergency.speed"), cal.smooth_speed);
    EXPECT_EQ(j.number("awb.groupnormal.convergency.stable_thr"), cal.stable_threshold);
    EXPECT_EQ(j["awb.groupnormal.calibrate.rotation"],
              "[" + std::to_string(cal.rot_a) + ", " + std::to_string(cal.rot_b) + "]");
    for (int light = 0; light < 8; ++light) {
        const std::string b = "awb.groupnormal.awbarea.box." + std::to_string(light) + ".";
        EXPECT_EQ(j.number(b + "x_upper"), cal.boxes.box[light].x_upper) << b;
        EXPECT_EQ(j.number(b + "y_lower"), cal.boxes.box[light].y_lower) << b;
    }
    // A member no view names is numbered words; one whose view covers its head goes on in words.
    EXPECT_NE(j["awb.grouplite.litesmooth.word_2"], "(none)");
    EXPECT_NE(j["awb.groupaisa.aisanvram.word_2"], "(none)");
    EXPECT_EQ(j["awb.groupaisa.aisanvram.word_1"], "(none)");  // the head's single_se_path
    EXPECT_NE(j["awb.groupaisa.aisanvram.single_se_path"], "(none)");

    // The focus databases the host keeps in af/: the lens's tuning block as the set the key selects.
    EXPECT_EQ(j.number("af.sets.af_ParamID"), 1);
    EXPECT_EQ(j.number("af.group.calitable.norm_num"), 12);
    EXPECT_EQ(j.number("af.group.calitable.inf_idx_ofst"), 1);
    EXPECT_EQ(j.number("af.group.calitable.mc_idx_ofst"), 1);
    EXPECT_EQ(j.number("af.group.search.IsAFSearchEnabled"), 1);
}

// The auto-focus tuning in a folder of its own: the lens's tuning block (tools/camera) stored as
// the set the key of all ones selects, read back by the view's names; the other modules null.
TEST_F(TuningDump, RoundTripsTheFocusTuning) {
    ScratchDir tuning;
    const std::string db = tuning.path() + "/DataSet/Vaultrix/db";
    std::filesystem::create_directories(db + "/af");
    af_tuning::AfDatabase made;
    ASSERT_TRUE(af_tuning::createAfDatabase(db, {{3, af_tuning::NvramBlock()}}, &made));
    std::filesystem::rename(made.param, db + "/af/ParameterDB_af.db");

    const Outcome r = dump(tuning.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j(r.out);
    ASSERT_TRUE(j.ok());
    EXPECT_EQ(j["ae"], "null");
    EXPECT_EQ(j["awb"], "null");
    EXPECT_EQ(j.number("af.sets.af_ParamID"), 3);
    EXPECT_EQ(j.number("af.group.calitable.norm_num"), 10);
    EXPECT_EQ(j["af.group.calitable.pos"],
              "[100, 180, 260, 340, 420, 500, 580, 660, 740, 820, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
              "0, 0]");
    EXPECT_EQ(j.number("af.group.common.stat_gain"), 1);
    EXPECT_EQ(j.number("af.group.common.frame_time"), 33);
    EXPECT_EQ(j.number("af.group.common.full_frame_w"), 4000);
    EXPECT_EQ(j.number("af.group.search.IsAFSearchEnabled"), 1);
    EXPECT_EQ(j.number("af.group.search.StepSizeMaxStart"), 80);
    EXPECT_EQ(j.number("af.group.search.ContrastFVRatioSharp"), 970);
    EXPECT_EQ(j.number("af.group.revs.version"), 1);
}

// Two tunings that differ in one value dump to texts that differ in that line alone, and a key
// that the rules send to the same sets dumps the same records.
TEST_F(TuningDump, TwoTuningsDifferOnlyInTheChangedField) {
    ScratchDir a, b;
    write_ae(a.path());
    write_ae(b.path(), [](config::ae_group_Param& g) { g.meter.base_target = 600; });
    const Outcome ra = dump(a.path()), rb = dump(b.path());
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    const std::vector<std::string> la = lines(ra.out), lb = lines(rb.out);
    ASSERT_EQ(la.size(), lb.size());
    std::vector<std::pair<std::string, std::string>> changed;
    for (size_t i = 0; i < la.size(); ++i)
        if (la[i] != lb[i]) changed.emplace_back(la[i], lb[i]);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].first, "        \"base_target\": 512,");
    EXPECT_EQ(changed[0].second, "        \"base_target\": 600,");

    const Outcome other_key = dump(a.path(), {"--key", "Sensor=2,SensorMode=3"});
    ASSERT_EQ(other_key.status, 0) << other_key.err;
    const Json j(other_key.out);
    EXPECT_EQ(j.number("ae.key.Sensor"), 2);
    EXPECT_EQ(j.number("ae.key.SensorMode"), 3);
    EXPECT_EQ(j.number("ae.group.meter.base_target"), 512);
}

// A database the dump cannot read is refused: exit 1, nothing on standard output and one line on
// standard error that names the file; the accessor's own lines do not show.
TEST_F(TuningDump, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> spoil;
        const char* file;  // the file the line names, under the folder
    };
    const Case cases[] = {
        {"not a database", [](const std::string& d) { std::ofstream(d + "/ae/ParameterDB_ae.db") << "not sqlite\n"; },
         "/ae/ParameterDB_ae.db"},
        {"truncated",
         [](const std::string& d) { std::filesystem::resize_file(d + "/ae/ParameterDB_ae.db", 3000); },
         "/ae/ParameterDB_ae.db"},
        {"map missing", [](const std::string& d) { std::filesystem::remove(d + "/ParameterDB.db"); },
         "/ParameterDB.db"},
        {"map a folder",
         [](const std::string& d) {
             std::filesystem::remove(d + "/ParameterDB.db");
             std::filesystem::create_directory(d + "/ParameterDB.db");
         },
         "/ParameterDB.db"},
        {"group table missing",
         [](const std::string& d) {
             ASSERT_TRUE(cam3a_test::runSql(d + "/ae/ParameterDB_ae.db", "DROP TABLE \"ae_grouppline_Param\"", {}));
         },
         "/ae/ParameterDB_ae.db"},
        {"the key's set missing",
         [](const std::string& d) {
             ASSERT_TRUE(cam3a_test::runSql(d + "/ae/ParameterDB_ae.db", "DELETE FROM \"ae_group_Param\"", {}));
         },
         "/ae/ParameterDB_ae.db"},
    };
    // Each line names the file whatever its name holds, in one line: a line break is "\n" there.
    const auto shown = [](std::string name) {
        for (size_t at = 0; (at = name.find('\n', at)) != std::string::npos; at += 2) name.replace(at, 1, "\\n");
        return name;
    };
    for (const std::string& folder : {std::string(), std::string("/line\nbreak")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + folder);
            ScratchDir scratch;
            const std::string dir = scratch.path() + folder;
            write_ae(dir);
            c.spoil(dir);
            const Outcome r = dump(dir);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            const std::vector<std::string> err = lines(r.err);
            ASSERT_EQ(err.size(), 1u) << r.err;
            EXPECT_EQ(err[0].rfind("cam3a_tuning: " + shown(dir) + c.file + ": ", 0), 0u) << r.err;
        }
        ScratchDir scratch;
        const std::string empty = scratch.path() + folder;
        std::filesystem::create_directories(empty);
        const Outcome none = dump(empty);
        EXPECT_EQ(none.status, 1);
        // Every place the dump looks is named, the focus folder's first.
        EXPECT_EQ(none.err, "cam3a_tuning: " + shown(empty) + " holds no tuning database (ae/ParameterDB_ae.db or "
                            "ParameterDB_ae.db, DataSet/Vaultrix/db/awb/ParameterDB_awb.db, af/ParameterDB_af.db or "
                            "DataSet/Vaultrix/db/af/ParameterDB_af.db)\n");
        // A path that is not there is missing, one that is a file no folder.
        const std::string absent = empty + "/absent";
        const Outcome missing = dump(absent);
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, "cam3a_tuning: " + shown(absent) + ": no such folder\n");
        std::ofstream(empty + "/file") << "x\n";
        const Outcome file = dump(empty + "/file");
        EXPECT_EQ(file.status, 1);
        EXPECT_EQ(file.err, "cam3a_tuning: " + shown(empty) + "/file: not a folder\n");
    }
}

// A tuning in WAL mode, as a program that writes with SQLite's write-ahead log leaves it, is dumped
// as its writer committed it, and the folder is left as the dump found it. A database without a
// "-wal" beside it (its writer closed, which copies the log back into the database and removes
// it) is read as the file it is: nothing is made beside it, where SQLite read-only made a "-wal"
// and a "-shm" and left them. One whose writer holds it open is read with the "-wal" it has, its
// change in the log included.
TEST_F(TuningDump, WalTuningIsReadWholeAndNothingIsMade) {
    ScratchDir io, t;
    ASSERT_EQ(run(io, "cam3a_host", {"--keep-tuning", t.path(), "--frames", "1"}).status, 0);
    const Outcome before = dump(t.path());
    ASSERT_EQ(before.status, 0) << before.err;
    for (const auto& e : std::filesystem::recursive_directory_iterator(t.path())) {
        if (e.path().extension() == ".db") {
            ASSERT_TRUE(cam3a_test::runSql(e.path().string(), "PRAGMA journal_mode = WAL"));
        }
    }
    const auto names = [](const std::map<std::string, std::string>& files) {
        std::vector<std::string> list;
        for (const auto& f : files) list.push_back(f.first);
        return list;
    };
    const std::map<std::string, std::string> files = snapshot(t.path());
    const Outcome wal = dump(t.path());
    EXPECT_EQ(wal.status, 0) << wal.err;
    EXPECT_EQ(wal.out, before.out);
    EXPECT_EQ(snapshot(t.path()), files);
    std::string changed;
    {
        cam3a_test::WalWriter writer(t.path() + "/ae/ParameterDB_ae.db");
        ASSERT_TRUE(writer.run("UPDATE ae_group_Param SET meter = "
                               "CAST(substr(meter, 1, 8) || x'07000000' || substr(meter, 13) AS BLOB)"));
        const std::vector<std::string> held = names(snapshot(t.path()));  // with the writer's "-wal" and "-shm"
        EXPECT_EQ(held.size(), files.size() + 2);
        const Outcome r = dump(t.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out, before.out);
        changed = r.out;
        EXPECT_EQ(names(snapshot(t.path())), held);
    }
    // The writer closed, its change is in the database itself.
    EXPECT_EQ(names(snapshot(t.path())), names(files));
    const std::map<std::string, std::string> closed = snapshot(t.path());
    const Outcome after = dump(t.path());
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, changed);
    EXPECT_EQ(snapshot(t.path()), closed);
}

// Descriptors that run out (`ulimit -n`) fail an open with "Too many open files", and that is what
// the dump says: at each limit from 20 down to the one at which the program cannot get to run (the
// system's loader, or a sanitizer's runtime, short of them), the dump of the demo's tuning exits 0
// with the whole JSON, or exits 1 with one line naming that cause (never an accessor that "could
// not open" a database without why) and nothing on standard output, where the accessor's own lines
// went when they could not be held aside.
TEST_F(TuningDump, DescriptorsThatRunOutAreNamedAsTheCause) {
    ScratchDir io, t;
    ASSERT_EQ(run(io, "cam3a_host", {"--keep-tuning", t.path(), "--frames", "1"}).status, 0);
    const Outcome whole = dump(t.path());
    ASSERT_EQ(whole.status, 0) << whole.err;
    bool started = false;
    for (rlim_t n = 20; n >= 3; --n) {
        SCOPED_TRACE("ulimit -n " + std::to_string(n));
        const Outcome r = cam3a_test::run_limited(cam3a_demo::program_folder() + "/cam3a_tuning", {"dump", t.path()},
                                                  io.file("out"), io.file("err"), RLIMIT_NOFILE, n);
        if (cam3a_test::short_of_descriptors_to_run(r)) break;
        started = true;
        if (r.status == 0) {
            EXPECT_EQ(r.out, whole.out);
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find("Too many open files"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(started);
}

// SQLite opens a database at a path of at most 504 characters from /: a tuning folder whose
// longest database (ae/ParameterDB_ae.db here) lies at 504 is dumped, one a character longer is
// refused with one line naming the path, its length and the limit, exit 1, where the database
// layer would say only "unable to open database file".
TEST_F(TuningDump, DatabasePathLongerThanTheLayerTakesIsRefused) {
    ScratchDir scratch;
    for (const size_t length : {504, 505}) {
        SCOPED_TRACE(length);
        const std::string dir =
            cam3a_test::makeFolderOfLength(scratch.path(), length - sizeof "/t/ae/ParameterDB_ae.db" + 1) + "/t";
        // Written where SQLite takes it, then moved.
        write_ae(scratch.file(std::to_string(length)));
        ASSERT_EQ(rename(scratch.file(std::to_string(length)).c_str(), dir.c_str()), 0);
        const Outcome r = dump(dir);
        if (length == 504) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(Json(r.out).ok());
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cam3a_tuning: " + dir + "/ae/ParameterDB_ae.db is 505 characters from / where it leads, "
                         "longer than the database layer takes (504 at most)\n");
        EXPECT_EQ(r.out, "");
    }
}

// The demo's own tuning: every record of every set is stored at its record's size, and the three
// modules' accessors load the records the demo's key selects as they loaded them before a wrong
// size was reported (digests of the loaded bytes, taken on the tree before), saying nothing. A new
// digest here means the demo's tuning changed: say why where it is changed.
TEST_F(TuningDump, TheDemoTuningLoadsAsBefore) {
    ScratchDir io, t;
    ASSERT_EQ(run(io, "cam3a_host", {"--keep-tuning", t.path(), "--frames", "1"}).status, 0);
    const std::string ae = t.path() + "/ae/ParameterDB_ae.db", awb = t.path() + "/DataSet/Vaultrix/db/awb/ParameterDB_awb.db",
                      af = t.path() + "/af/ParameterDB_af.db";
    for (const auto& [module, path] : {std::make_pair("ae", ae), std::make_pair("awb", awb), std::make_pair("af", af)}) {
        std::vector<tuning_SizeFault> faults;
        std::string why;
        ASSERT_TRUE(tuning_checkSizes(path, module, &faults, &why)) << why;
        EXPECT_TRUE(faults.empty()) << path << ": " << tuning_sizeSummary(faults);
    }
    const auto digest = [](uint64_t h, const void* p, size_t n) {  // FNV-1a, 64 bits
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
        return h;
    };
    const uint64_t kSeed = 1469598103934665603ull;
    cam3a_test::StdoutCapture accessor;
    {
        const std::string map = t.path() + "/ParameterDB.db";
        const dbHandleConfig c{map.c_str(), ae.c_str(), dbLoad_Lazy};
        ae_db_DBHandle* h = nullptr;
        ASSERT_EQ(ae_db_allocateDBHandleFromConfig(&h, &c), 0);
        config::ae_ParamMap sets{};
        sets.ae_group_ParamID = 5;
        sets.ae_grouppline_ParamID = 7;
        ae_db_AllParamPtr p{};
        EXPECT_EQ(ae_db_loadDataFromParamID(h, &sets, &p), Success);
        ASSERT_TRUE(p.group && p.grouppline);
        EXPECT_EQ(digest(digest(kSeed, p.group, sizeof *p.group), p.grouppline, sizeof *p.grouppline),
                  0x73eab918c1432c9full);
        ae_db_deallocateDBHandle(&h);
    }
    {
        const std::string map = t.path() + "/DataSet/Vaultrix/db/ParameterDB.db";
        const dbHandleConfig c{map.c_str(), awb.c_str(), dbLoad_Lazy};
        awb_db_DBHandle* h = nullptr;
        ASSERT_EQ(awb_db_allocateDBHandleFromConfig(&h, &c), 0);
        config::awb_ParamMap sets{};
        sets.awb_ParamID = 1;
        sets.awb_grouplite_ParamID = 1;
        awb_db_AllParamPtr p{};
        EXPECT_EQ(awb_db_loadDataFromParamID(h, &sets, &p), Success);
        ASSERT_TRUE(p.groupnormal && p.grouphwstat && p.groupaisa && p.groupaima && p.grouphdrwb && p.grouplite);
        uint64_t x = digest(kSeed, p.groupnormal, sizeof *p.groupnormal);
        x = digest(x, p.grouphwstat, sizeof *p.grouphwstat);
        x = digest(x, p.groupaisa, sizeof *p.groupaisa);
        x = digest(x, p.groupaima, sizeof *p.groupaima);
        x = digest(x, p.grouphdrwb, sizeof *p.grouphdrwb);
        EXPECT_EQ(digest(x, p.grouplite, sizeof *p.grouplite), 0x9519ba22ee8a7d1cull);
        awb_db_deallocateDBHandle(&h);
    }
    {
        const std::string map = t.path() + "/af/ParameterDB.db";
        const dbHandleConfig c{map.c_str(), af.c_str(), dbLoad_Lazy};
        af_db_DBHandle* h = nullptr;
        ASSERT_EQ(af_db_allocateDBHandleFromConfig(&h, &c), 0);
        config::af_ParamMap sets{};
        sets.af_ParamID = 1;
        config::af_group_Param* g = nullptr;
        EXPECT_EQ(af_db_loadDataFromParamID(h, &sets, &g), Success);
        ASSERT_NE(g, nullptr);
        // Changed with the camera module's focus table of 12 entries, one beyond each calibrated
        // end (tools/camera/af_afo_camera.h module_table_tuning).
        EXPECT_EQ(digest(kSeed, g, sizeof *g), 0x8f551c66dc6a2a14ull);
        af_db_deallocateDBHandle(&h);
    }
    EXPECT_EQ(accessor.take(), "");
}

// A record stored at a size other than its record's, in each module's database of the demo's
// tuning: the dump still prints the records as the library loads them, names the record in the
// accessor's line and its own, and exits 3; the demo host refuses the run that would read that
// database, with the same lines, before it loads a library (exit 1).
TEST_F(TuningDump, RecordsOfAnotherSizeAreFlaggedAndRefused) {
    ScratchDir io, demo;
    ASSERT_EQ(run(io, "cam3a_host", {"--keep-tuning", demo.path(), "--frames", "1"}).status, 0);
    std::mt19937 random(150);
    std::string megabyte(1 << 20, '\0');
    for (char& c : megabyte) c = static_cast<char>(random());
    struct Case {
        const char* file;
        const char* table;
        const char* column;
        int set;
        std::string blob;
        size_t size;
        std::vector<std::string> host;  // the run that reads the database
        bool null = false;              // NULL stored, not the BLOB
    } cases[] = {
        {"/ae/ParameterDB_ae.db", "ae_group_Param", "meter", 5, std::string(3, '\x01'), 15384, {"--frames", "2"}},
        {"/ae/ParameterDB_ae.db", "ae_group_Param", "flow", 5, megabyte, 632, {"--frames", "2"}},
        {"/DataSet/Vaultrix/db/awb/ParameterDB_awb.db", "awb_groupnormal_Param", "convergency", 1,
         std::string(20, '\x02'), 12, {"--light", "D65", "--frames", "2"}},
        {"/af/ParameterDB_af.db", "af_group_Param", "search", 1, "", 256, {"--af", "--frames", "2"}},
        {"/ae/ParameterDB_ae.db", "ae_grouppline_Param", "prior", 7, "", 128, {"--frames", "2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " of " + std::to_string(c.blob.size()) + " bytes");
        ScratchDir t;
        std::filesystem::copy(demo.path(), t.path(), std::filesystem::copy_options::recursive);
        const std::string file = t.path() + c.file;
        ASSERT_TRUE(cam3a_test::runSql(file, std::string("UPDATE \"") + c.table + "\" SET \"" + c.column +
                                                 "\" = ?1 WHERE \"" + c.table + "ID\" = ?2",
                                       {c.null ? cam3a_test::SqlValue::null() : cam3a_test::SqlValue::blob(c.blob),
                                        cam3a_test::SqlValue::integer(c.set)}));
        const std::string accessor = std::string("[ERROR][DBAccessor] ") + c.table + "." + c.column + ": stored size " +
                                     std::to_string(c.blob.size()) + " bytes, record size " + std::to_string(c.size) +
                                     " bytes";
        const std::string summary = file + ": 1 record stored at a size other than its record's: " + c.table +
                                    " set " + std::to_string(c.set) + " " + c.column;

        const Outcome r = dump(t.path());
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_TRUE(Json(r.out).ok());
        EXPECT_EQ(lines(r.err), (std::vector<std::string>{accessor, "cam3a_tuning: " + summary}));

        std::vector<std::string> args = {"--tuning", t.path()};
        args.insert(args.end(), c.host.begin(), c.host.end());
        const Outcome host = run(io, "cam3a_host", args);
        EXPECT_EQ(host.status, 1) << host.err;
        EXPECT_EQ(host.out, "");
        EXPECT_EQ(lines(host.err), (std::vector<std::string>{accessor, "cam3a_host: " + summary +
                                                                          "; refused, as the library would load such "
                                                                          "a record in part"}));
    }
}

// The examples of the dump in docs/tuning-dump.md and docs/host.md run as written, each document's
// in a folder of its own (the demo's tuning kept in it rather than in /tmp/t): each command exits
// 0, the diff 1 with only the key's line changed, as the text beside it says.
TEST_F(TuningDump, DocumentedExamplesRun) {
    // The commands of a document's sh blocks; of docs/host.md only those that run the dump.
    const auto commandsOf = [](const std::string& name, bool dumpOnly) {
        std::ifstream doc(std::string(CAM3A_DOCS_DIR "/") + name);
        EXPECT_TRUE(doc.good()) << name;
        std::vector<std::string> commands;
        bool inBlock = false;
        for (std::string line; std::getline(doc, line);) {
            if (line.rfind("```", 0) == 0) {
                inBlock = line == "```sh";
                continue;
            }
            if (inBlock && !line.empty() && (!dumpOnly || line.find("cam3a_tuning") != std::string::npos))
                commands.push_back(line);
        }
        return commands;
    };
    // The command with the document's program folder and temporary folder swapped for this run's,
    // in one pass over the document's own text: a path put in is never searched again, so a build
    // or scratch folder whose path holds "/tmp/t" (a clone under mktemp -d) or "build/bin/" stays
    // as it is, and each goes in as one shell word.
    const auto localised = [](const std::string& command, const std::string& work) {
        const std::pair<std::string, std::string> swaps[] = {
            {"build/bin/", cam3a_test::shellWord(cam3a_demo::program_folder()) + "/"},
            {"/tmp/t", cam3a_test::shellWord(work) + "/t"}};
        std::string out;
        for (size_t at = 0; at < command.size();) {
            const auto* swap = std::find_if(std::begin(swaps), std::end(swaps), [&](const auto& s) {
                return command.compare(at, s.first.size(), s.first) == 0;
            });
            if (swap == std::end(swaps)) {
                out += command[at++];
            } else {
                out += swap->second;
                at += swap->first.size();
            }
        }
        return out;
    };
    const std::vector<std::string> dumpDoc = commandsOf("tuning-dump.md", false), hostDoc = commandsOf("host.md", true);
    EXPECT_GE(dumpDoc.size(), 3u);
    EXPECT_GE(hostDoc.size(), 1u);
    for (const auto& commands : {dumpDoc, hostDoc}) {
        ScratchDir work, io;
        for (const std::string& command : commands) {
            SCOPED_TRACE(command);
            const std::string line = localised(command, work.path());
            const std::string in_work = "cd " + cam3a_test::shellWord(work.path()) + " && " + line;
            const Outcome r = cam3a_test::run_program("/bin/sh", {"-c", in_work}, io.file("out"), io.file("err"));
            if (command.rfind("diff ", 0) == 0) {
                EXPECT_EQ(r.status, 1) << r.err;
                for (const std::string& l : lines(r.out)) {
                    if (l[0] == '<' || l[0] == '>') {
                        EXPECT_NE(l.find("\"Flash\""), std::string::npos) << l;
                    }
                }
            } else {
                EXPECT_EQ(r.status, 0) << r.err;
            }
        }
    }
}

// A wrong command line: exit 2, the reason and the usage line on standard error, no output.
TEST_F(TuningDump, WrongUsageExitsTwo) {
    ScratchDir dir;
    write_ae(dir.path());
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"show", dir.path()},
        {"dump"},
        {"dump", dir.path(), dir.path()},
        {"dump", dir.path(), "--key"},
        {"dump", dir.path(), "--key", "Lens=1"},
        {"dump", dir.path(), "--key", "Sensor=1x"},
        {"dump", dir.path(), "--key", "Sensor=99999999999"},
        {"dump", dir.path(), "--verbose"},
        // A key type given twice, in two options or in one: one of its ids would be dropped.
        {"dump", dir.path(), "--key", "Flash=2", "--key", "Flash=3"},
        {"dump", dir.path(), "--key", "Flash=2,Sensor=4,Flash=2"},
    };
    for (const auto& args : cases) {
        ScratchDir io;
        const Outcome r = run(io, "cam3a_tuning", args);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        const std::vector<std::string> err = lines(r.err);
        ASSERT_EQ(err.size(), 2u) << shown << r.err;
        EXPECT_EQ(err[1], "usage: cam3a_tuning dump DIR [--key TYPE=ID[,TYPE=ID...]]") << shown;
    }
    ScratchDir io;
    const Outcome twice = run(io, "cam3a_tuning", {"dump", dir.path(), "--key", "Flash=2", "--key", "Flash=3"});
    EXPECT_EQ(lines(twice.err)[0], "cam3a_tuning: the key type Flash is given twice (2, then 3); give each type once");
}

}  // namespace
