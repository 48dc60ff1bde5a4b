// The tuning dump as a tuning engineer runs it: the program beside this test in bin/, on the
// demo host's own tuning and on folders the test writes with the same builders; its exit status,
// standard output (JSON read back here by path) and standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ae_demo_tuning.h"
#include "ae_loop_tuning.h"
#include "af_tuning.h"
#include "awb_calibration.h"
#include "db_fixture.h"
#include "program_folder.h"
#include "program_run.h"

namespace {

using cam3a_test::ScratchDir;

using Outcome = cam3a_demo::ProgramRun;
using cam3a_demo::slurp;

// Runs `program` of bin/ with the arguments, its output into files of the scratch folder `io`.
Outcome run(const ScratchDir& io, const std::string& program, const std::vector<std::string>& args) {
    return cam3a_demo::run_program(cam3a_demo::program_folder() + "/" + program, args, io.file("out"), io.file("err"));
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
    EXPECT_EQ(j.number("af.group.calitable.norm_num"), 10);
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
    for (const Case& c : cases) {
        ScratchDir dir;
        write_ae(dir.path());
        c.spoil(dir.path());
        const Outcome r = dump(dir.path());
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        const std::vector<std::string> err = lines(r.err);
        ASSERT_EQ(err.size(), 1u) << c.name << ": " << r.err;
        EXPECT_EQ(err[0].rfind("cam3a_tuning: " + dir.path() + c.file + ": ", 0), 0u) << c.name << ": " << r.err;
    }
    ScratchDir empty;
    const Outcome none = dump(empty.path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(lines(none.err).size(), 1u) << none.err;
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
}

}  // namespace
