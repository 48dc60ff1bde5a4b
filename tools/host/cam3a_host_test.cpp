// The demo host as an engineer runs it: the program beside this test in bin/, its exit status,
// standard output and error, and the CSV it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db_fixture.h"
#include "program_folder.h"
#include "program_run.h"

namespace {

using cam3a_test::ScratchDir;
using cam3a_test::listExistingFolder;
using cam3a_test::ReadOnlyFolder;

using HostRun = cam3a_test::ProgramRun;
using cam3a_test::slurp;
using cam3a_test::start_program;
using cam3a_test::wait_for;

std::string host_path() { return cam3a_demo::program_folder() + "/cam3a_host"; }

HostRun run_host(const ScratchDir& dir, const std::vector<std::string>& args) {
    return cam3a_test::run_program(host_path(), args, dir.file("stdout"), dir.file("stderr"));
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, sep)) parts.push_back(part);
    return parts;
}

// The CSV as rows of named columns.
std::vector<std::map<std::string, std::string>> read_csv(const std::string& path) {
    std::vector<std::map<std::string, std::string>> rows;
    const std::vector<std::string> lines = split(slurp(path), '\n');
    if (lines.empty()) return rows;
    const std::vector<std::string> names = split(lines[0], ',');
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = split(lines[i], ',');
        EXPECT_EQ(cells.size(), names.size()) << lines[i];
        std::map<std::string, std::string> row;
        for (size_t c = 0; c < names.size() && c < cells.size(); ++c) row[names[c]] = cells[c];
        rows.push_back(row);
    }
    return rows;
}

// The libraries' own lines in a run's output: theirs begin with a bracketed tag ("[ERROR]...",
// "[0][...]"), the host's never do; the host passes a library's error lines on as "library: ...".
std::vector<std::string> library_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : split(text, '\n')) {
        if (line.rfind("[", 0) == 0 || line.rfind("library: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

int num(const std::map<std::string, std::string>& row, const char* name) {
    return std::stoi(row.at(name));
}

// One line of the printed summary.
struct SummaryLine {
    std::string event;
    int frame = 0, frames = 0;
    int stable_after = -1;  // -1: "not stable"
    double overshoot = 0.0;
    int metered = 0, target = 0;
    int flicker_whole = -1;  // -1: no flicker line
};

std::vector<SummaryLine> read_summary(const std::string& out) {
    std::vector<SummaryLine> list;
    bool in_summary = false;
    for (const std::string& line : split(out, '\n')) {
        if (line.rfind("summary", 0) == 0) in_summary = true;
        if (!in_summary || line.rfind("event", 0) == 0) continue;
        std::istringstream in(line);
        SummaryLine s;
        std::string word;
        if (line.find("at a limit") != std::string::npos) continue;
        if (line.find("flicker:") != std::string::npos && !list.empty()) {
            in >> word >> list.back().flicker_whole;
            continue;
        }
        if (!(in >> s.event >> s.frame >> s.frames >> word)) continue;
        if (word == "not") {
            in >> word;  // "stable"
        } else {
            s.stable_after = std::stoi(word);
            in >> word;  // "frame" or "frames"
        }
        char slash = 0;
        in >> s.overshoot >> word >> s.metered >> slash >> s.target;
        list.push_back(s);
    }
    return list;
}

bool whole_periods(double exp_us, int hz) {
    const double periods = exp_us * 1e3 / (1e9 / (2.0 * hz));
    const double whole = static_cast<double>(static_cast<long>(periods + 0.5));
    return whole >= 1.0 && periods - whole <= 0.005 && whole - periods <= 0.005;
}

// What the summary must say of an event, worked out from the CSV alone: the final values, the
// stable run at the end (5 frames or more), the overshoot past the target and the flicker count.
void expect_summary_matches_csv(const SummaryLine& s, const std::vector<std::map<std::string, std::string>>& rows,
                                int flicker_hz) {
    SCOPED_TRACE(s.event);
    ASSERT_GE(s.frame, 1);
    const int last = s.frame + s.frames - 1;
    ASSERT_LE(last, static_cast<int>(rows.size()));
    const auto& end = rows[last - 1];
    EXPECT_EQ(s.metered, num(end, "metered"));
    EXPECT_EQ(s.target, num(end, "target"));

    // Stable: within 5 % of the target, or at a limit of the exposure table.
    auto within = [](const std::map<std::string, std::string>& r) {
        const int target = num(r, "target");
        return num(r, "at_limit") == 1 || (target > 0 && std::abs(num(r, "metered") - target) * 20 <= target);
    };
    int run_start = last + 1;
    while (run_start > s.frame && within(rows[run_start - 2])) --run_start;
    const int run = last - run_start + 1;
    EXPECT_EQ(s.stable_after, run >= 5 ? run_start - s.frame : -1);

    const auto& first = rows[s.frame - 1];
    const int side = num(first, "metered") < num(first, "target") ? 1 : num(first, "metered") > num(first, "target") ? -1 : 0;
    double overshoot = 0.0;
    int whole = 0;
    for (int f = s.frame; f <= last; ++f) {
        const auto& r = rows[f - 1];
        const double beyond = side * (num(r, "metered") - num(r, "target")) * 100.0 / num(r, "target");
        if (beyond > overshoot) overshoot = beyond;
        if (flicker_hz && whole_periods(std::stod(r.at("exp_applied_us")), flicker_hz)) ++whole;
    }
    EXPECT_NEAR(s.overshoot, overshoot, 0.051);  // printed with one decimal
    EXPECT_EQ(s.flicker_whole, flicker_hz ? whole : -1);
}

// Each run's summary says what its CSV shows; the sensor exposes each decided exposure exactly
// `delay` frames later (the starting exposure until then); every event settles; the quiet output
// has no library line.
TEST(DemoHost, SummaryAgreesWithItsCsv) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    struct Case {
        const char* scene;
        const char* delay;
        int flicker_hz;
        std::vector<std::string> events;
    } cases[] = {
        {"step:4@61", "2", 0, {"start", "step"}},
        {"step:0.25@61", "1", 0, {"start", "step"}},
        {"flicker50", "2", 50, {"start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " delay " + c.delay);
        ScratchDir dir;
        const std::string csv = dir.file("run.csv");
        const HostRun r = run_host(dir, {"--scene", c.scene, "--delay", c.delay, "--frames", "120", "--csv", csv});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (const std::string& line : split(r.out, '\n')) EXPECT_NE(line.rfind("[", 0), 0u) << line;

        const auto rows = read_csv(csv);
        ASSERT_EQ(rows.size(), 120u);
        const int delay = std::stoi(c.delay);
        for (int f = 1; f <= 120; ++f) {
            const auto& r = rows[f - 1];
            ASSERT_EQ(num(r, "frame"), f);
            if (f > delay) {
                const auto& then = rows[f - 1 - delay];
                EXPECT_EQ(r.at("exp_applied_us"), then.at("exp_decided_us")) << "frame " << f;
                EXPECT_EQ(r.at("afe_applied"), then.at("afe_decided")) << "frame " << f;
                EXPECT_EQ(r.at("isp_applied"), then.at("isp_decided")) << "frame " << f;
            } else {
                EXPECT_EQ(r.at("exp_applied_us"), "10000.000") << "frame " << f;
            }
        }

        const std::vector<SummaryLine> summary = read_summary(r.out);
        ASSERT_EQ(summary.size(), c.events.size()) << r.out;
        for (size_t i = 0; i < summary.size(); ++i) {
            EXPECT_EQ(summary[i].event, c.events[i]);
            expect_summary_matches_csv(summary[i], rows, c.flicker_hz);
            // Whatever the sensor delay, every event settles and passes the target by little.
            EXPECT_GE(summary[i].stable_after, 0) << summary[i].event;
            EXPECT_LT(summary[i].overshoot, 5.0) << summary[i].event;
        }
        EXPECT_EQ(summary.back().frame + summary.back().frames - 1, 120);
    }
}

// A scene too dark for the exposure table: the run ends at its limit and says so, with the final
// exposure, gain and BV; at the limit the exposure counts as stable, however far from the target.
TEST(DemoHost, RunEndingAtALimitSaysSo) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string csv = dir.file("run.csv");
    const HostRun r = run_host(dir, {"--scene", "step:0.0001@21", "--frames", "60", "--csv", csv});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<SummaryLine> summary = read_summary(r.out);
    ASSERT_EQ(summary.size(), 2u) << r.out;
    const auto rows = read_csv(csv);
    ASSERT_EQ(rows.size(), 60u);
    expect_summary_matches_csv(summary[1], rows, 0);
    EXPECT_EQ(num(rows.back(), "at_limit"), 1);
    EXPECT_LT(num(rows.back(), "metered"), num(rows.back(), "target") / 2);
    EXPECT_GE(summary[1].stable_after, 0);
    char line[160];
    snprintf(line, sizeof line, "at a limit of the exposure table: exposure %.3f ms, gain %.2f x, BV %.2f",
             std::stod(rows.back().at("exp_applied_us")) / 1e3,
             num(rows.back(), "afe_applied") / 1024.0 * num(rows.back(), "isp_applied") / 4096.0,
             std::stod(rows.back().at("bv")));
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// The default platform's run: no platform selected, the fixed records; both events settle.
TEST(DemoHost, DefaultPlatformRunSettles) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const HostRun r = run_host(dir, {"--platform", "v6_s", "--scene", "step:4@61", "--frames", "120"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (r.out.find("comes with the test suite") != std::string::npos) return;  // a build without the demo tuning
    EXPECT_NE(r.out.find("auto exposure: default platform v6_s (no platform selected), scene step"),
              std::string::npos);
    const std::vector<SummaryLine> summary = read_summary(r.out);
    ASSERT_EQ(summary.size(), 2u) << r.out;
    EXPECT_EQ(summary[0].event, "start");
    EXPECT_EQ(summary[1].event, "step");
    for (const SummaryLine& s : summary) {
        EXPECT_GE(s.stable_after, 0) << s.event;
        EXPECT_LT(s.overshoot, 5.0) << s.event;
    }
}

// --version: the project version, then each library loaded by its SONAME with its own version
// texts; nothing runs.
TEST(DemoHost, VersionNamesTheProjectAndEachLibrary) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const HostRun r = run_host(dir, {"--version"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = split(r.out, '\n');
    ASSERT_EQ(lines.size(), 6u) << r.out;
    int major = -1, minor = -1, patch = -1;
    ASSERT_EQ(sscanf(lines[0].c_str(), "cam3a_host (camera3a) %d.%d.%d", &major, &minor, &patch), 3) << lines[0];
    const std::string so = ".so." + std::to_string(major) + " ";
    EXPECT_EQ(lines[1].rfind("libmerrow" + so, 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("$Rev: 6101 $"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("libsallow" + so, 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("libtindle" + so, 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("libcorvin" + so, 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find("$DateUTC: 2022-10-14 01:14:10Z $"), std::string::npos) << lines[4];
    EXPECT_EQ(lines[5], "all four libraries loaded");
    EXPECT_EQ(r.err, "");
}

// Help asked for is help for every program, wherever it stands on the line (but where an option's
// value is due: that is the value forgotten) and whatever else the line holds: the usage on
// standard output, nothing on standard error, exit 0.
TEST(DemoHost, HelpIsHelpWhereverItStands) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const struct {
        const char* program;
        std::vector<std::string> args;
    } cases[] = {
        {"cam3a_host", {"--help"}},
        {"cam3a_host", {"-h"}},
        {"cam3a_host", {"--frames", "x", "--help"}},
        {"cam3a_host", {"--csv", "x.csv", "--bogus", "--help"}},
        {"cam3a_host", {"--af", "--light", "A", "-h"}},
        {"cam3a_host", {"--help", "--bogus"}},
        {"cam3a_tuning", {"--help"}},
        {"cam3a_tuning", {"-h"}},
        {"cam3a_tuning", {"dump", "--help"}},
        {"cam3a_tuning", {"dump", "DIR", "--help"}},
        {"cam3a_tuning", {"--key", "Sensor=2", "-h"}},
        {"cam3a_tuning", {"--help", "extra"}},
    };
    for (const auto& c : cases) {
        std::string shown = c.program;
        for (const std::string& a : c.args) shown += " " + a;
        SCOPED_TRACE(shown);
        const HostRun r = cam3a_test::run_program(cam3a_demo::program_folder() + "/" + c.program, c.args,
                                                  dir.file("stdout"), dir.file("stderr"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("usage: ") + c.program + " ", 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

// A library missing from --libdir, whichever of the four: the loader's "load failed" line for it
// and the count go to standard error, none to standard output, and the run (or --version) exits 1.
TEST(DemoHost, MissingLibraryIsToldOnStandardError) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string libs = cam3a_demo::program_folder() + "/../lib";
    const char* names[] = {"libmerrow.so.0", "libsallow.so.0", "libtindle.so.0", "libcorvin.so.0"};
    for (const char* missing : names) {
        const std::string folder = dir.file(std::string("without_") + missing);
        mkdir(folder.c_str(), 0755);
        for (const char* name : names) {
            if (name != missing) symlink((libs + "/" + name).c_str(), (folder + "/" + name).c_str());
        }
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--frames", "1", "--libdir", folder}, {"--version", "--libdir", folder}}) {
            SCOPED_TRACE(std::string(missing) + " missing, " + args[0]);
            const HostRun r = run_host(dir, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out.find("load failed"), std::string::npos) << r.out;
            EXPECT_EQ(r.out.find("failed to load"), std::string::npos) << r.out;
            EXPECT_EQ(r.err.rfind(std::string(missing) + " ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find(" load failed: " + folder + "/" + missing), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("cam3a_host: some libraries failed to load\n"), std::string::npos) << r.err;
        }
    }
}

// A CSV name of any length the system takes is written (the temporary name beside it is cut to
// fit), and one it cannot take is refused before the run with the system's reason; nothing is
// left beside it either way.
TEST(DemoHost, CsvNameOfAnyLengthTheSystemTakesIsWritten) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string w = dir.file("work");
    mkdir(w.c_str(), 0755);
    // The temporary name adds 7 characters: 248 is the longest name that needs no cut, 255 the
    // longest the system takes.
    for (const size_t length : {248, 249, 251, 255, 256}) {
        SCOPED_TRACE(std::to_string(length) + " characters");
        const std::string name = std::string(length - 4, 'c') + ".csv";
        const HostRun r = run_host(dir, {"--frames", "2", "--csv", w + "/" + name});
        if (length <= NAME_MAX) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(listExistingFolder(w), std::vector<std::string>{name});
            EXPECT_EQ(read_csv(w + "/" + name).size(), 2u);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "cam3a_host: cannot write " + w + "/" + name + ": File name too long\n");
            EXPECT_EQ(listExistingFolder(w), std::vector<std::string>());
        }
        unlink((w + "/" + name).c_str());
    }
}

// A wrong option names itself, prints the usage line on standard error and exits 2 before
// anything runs.
TEST(DemoHost, OptionErrorsGiveUsage) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},           {"--frames", "0"},          {"--frames", "12x"},   {"--delay", "0"},
        {"--delay", "9"},       {"--platform", "v6_0"},     {"--scene", "wobble"}, {"--scene", "step:-2"},
        {"--scene", "step:2@0"}, {"--scene", "ramp:2@50-10"}, {"--bogus"},
        // Beyond what the smoothing compensates (three exposures in flight).
        {"--delay", "5"},
        // Factors whose light level overflows, or vanishes.
        {"--scene", "step:1e308"}, {"--scene", "ramp:1e-300"}, {"--scene", "backlit:inf"},
        {"--light", "D66"},     {"--light", "1500"},        {"--light", "A:D65@0"}, {"--light", "A@5"},
        {"--tuning", "x", "--keep-tuning", "y"}, {"--af", "--light", "A"},
        {"--scene", "backlit", "--picture", "p.png"},
    };
    ScratchDir dir;
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.rfind("cam3a_host: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("usage: cam3a_host"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Strict parsing: the message names what was wrong, and the run an option does not apply to.
    const struct {
        std::vector<std::string> args;
        const char* why;
    } named[] = {
        {{"--tuning", "--csv", "x.csv"}, "cam3a_host: --tuning needs a value, not the option '--csv'\n"},
        {{"--af", "--af-photo", "-h"}, "cam3a_host: --af-photo needs a value, not the option '-h'\n"},
        {{"--af", "--scene", "ramp", "--delay", "3"}, "cam3a_host: --scene does not apply to the focus run (--af)\n"},
        {{"--sharpest", "300"}, "cam3a_host: --sharpest does not apply to the exposure run\n"},
        {{"--af-face"}, "cam3a_host: --af-face does not apply to the exposure run\n"},
        {{"--light", "D65", "--platform", "v7_s"},
         "cam3a_host: --platform does not apply to the white-balance run (--light)\n"},
        {{"--light", "D65", "--delay", "3"}, "cam3a_host: --delay does not apply to the white-balance run (--light)\n"},
        {{"--scene", "wobble"},
         "cam3a_host: unknown scene 'wobble'; scenes: step[:FACTOR[@FRAME]], ramp[:FACTOR[@FROM-TO]], flicker50, "
         "flicker60, backlit[:RATIO], image:FILE or a .png, .pgm or .ppm file\n"},
        {{"--af", "--af-mode", "touch", "--picture", "flat.pgm"},
         "cam3a_host: --picture does not apply to an AF scenario (its photographs are --af-photo)\n"},
        // An empty picture name is a value forgotten, as an empty option value is.
        {{"--scene", "image:"}, "cam3a_host: --scene image: needs a picture file, not an empty text\n"},
    };
    for (const auto& c : named) {
        const HostRun r = run_host(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.why;
        EXPECT_EQ(r.err.rfind(c.why, 0), 0u) << r.err;
    }
    // Light names whatever their case: the rows name the light as the calibration does.
    const HostRun lower = run_host(dir, {"--light", "tl84:d65@2", "--frames", "3"});
    EXPECT_EQ(lower.status, 0) << lower.err;
    EXPECT_NE(lower.out.find("\n    1 TL84 "), std::string::npos) << lower.out;
    EXPECT_NE(lower.out.find("\n    3 D65 "), std::string::npos) << lower.out;
    const HostRun nowhere = run_host(dir, {"--af", "--tuning", dir.file("nowhere")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_EQ(nowhere.err, "cam3a_host: the tuning folder " + dir.file("nowhere") + " is not a folder\n");
    const HostRun help = run_host(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* text : {"usage: cam3a_host", "v7_0", "exp_decided_us", "stable after", "up to three in flight",
                             "error_deg", "p_strobe"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
}

// A picture that cannot be read stops the run with a line naming it, not a crash, the same line
// whichever option named it (one reader serves them all); one that can be read runs.
TEST(DemoHost, ImageScenes) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    std::ofstream(dir.file("empty.png")).close();
    std::ofstream(dir.file("garbage.pgm")) << "P5\n120 90\n";  // header cut before the pixels
    std::ofstream(dir.file("noise.png")) << "not a picture at all";
    std::ofstream(dir.file("plain.pgm")) << "P2\n2 2\n255\n1 2 3 4\n";  // levels as text
    mkdir(dir.file("folder.png").c_str(), 0755);
    for (const char* name : {"missing.png", "empty.png", "garbage.pgm", "noise.png", "plain.pgm", "folder.png"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        std::string first;
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--scene", "image:" + file},
                                                     {"--scene", file},
                                                     {"--scene", "step", "--picture", file},
                                                     {"--light", "D65", "--picture", file},
                                                     {"--af", "--picture", file}}) {
            SCOPED_TRACE(args[0] + " " + args[1]);
            const HostRun r = run_host(dir, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err.rfind("cam3a_host: cannot read image " + file + ": ", 0), 0u) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "");
            if (first.empty()) first = r.err;
            EXPECT_EQ(r.err, first);
        }
    }

    if (run_host(dir, {"--help"}).out.find("(not in this build)") != std::string::npos) return;
    // A PNG whose header claims 100,000 x 100,000 pixels (its IHDR and IEND chunks only), as a
    // scene and as a picture: refused by its size, with the limit named.
    const unsigned char huge[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                  0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 0, 0, 0, 0,
                                  0x8d, 0x39, 0x54, 0x14,  // CRC of the IHDR chunk
                                  0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    std::ofstream(dir.file("huge.png"), std::ios::binary).write(reinterpret_cast<const char*>(huge), sizeof huge);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--scene", dir.file("huge.png")}, {"--scene", "step", "--picture", dir.file("huge.png")}}) {
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cam3a_host: cannot read image " + dir.file("huge.png") +
                             ": 100000 x 100000 pixels is beyond the demo's limit of 268435456 pixels (16384 x 16384)\n");
        EXPECT_EQ(r.out, "");
    }
    // PGM and PPM headers the decoder would misread (its numbers wrap in an int; a maximum value of
    // 0 reads as a flat picture), and a FIFO, which no writer may ever open: each refused before
    // anything is decoded or waited for, with what is wrong, whichever option names it.
    const std::string limit = " pixels is beyond the demo's limit of 268435456 pixels (16384 x 16384)\n";
    const struct {
        const char* name;
        std::string bytes;  // empty: a FIFO
        std::string why;
    } headers[] = {
        {"maxval0.pgm", "P5\n4 4\n0\n" + std::string(16, '\0'), "its maximum value is 0, where a PGM or PPM takes 1..65535\n"},
        {"maxval70000.pgm", "P5\n2 2\n70000\n" + std::string(8, '\0'),
         "its maximum value is 70000, where a PGM or PPM takes 1..65535\n"},
        {"wide.pgm", "P5\n4294967296 1\n255\nx", "4294967296 x 1" + limit},
        {"wider.ppm", "P6\n100000000000000000000 1\n255\nxyz", "100000000000000000000 x 1" + limit},
        {"tall.pgm", "P5\n# a comment before the size\n1 4294967297\n255\nx", "1 x 4294967297" + limit},
        {"zero.pgm", "P5\n0 5\n255\n", "it has no pixels\n"},
        {"fifo.pgm", "", "not a regular file\n"},
    };
    for (const auto& h : headers) {
        SCOPED_TRACE(h.name);
        const std::string file = dir.file(h.name);
        if (h.bytes.empty()) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        } else {
            std::ofstream(file, std::ios::binary) << h.bytes;
        }
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--scene", file},
                                                     {"--scene", "step", "--picture", file},
                                                     {"--af", "--picture", file}}) {
            const HostRun r = run_host(dir, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "cam3a_host: cannot read image " + file + ": " + h.why);
            EXPECT_EQ(r.out, "");
        }
    }
    // A left-to-right grey ramp, 64 x 48.
    std::string pgm = "P5\n64 48\n255\n";
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) pgm += static_cast<char>(x * 4);
    }
    std::ofstream(dir.file("ramp.pgm"), std::ios::binary) << pgm;
    const HostRun r = run_host(dir, {"--scene", dir.file("ramp.pgm"), "--frames", "10"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_summary(r.out).size(), 1u) << r.out;
    // The project's own colour photograph (a binary PPM) as a plain path, and in front of the
    // focus camera, where its grey levels have a focus peak to find.
    const std::string photo = std::string(CAM3A_TOOLS_DIR) + "/camera/awb_photo_chelsea_120x90.ppm";
    const HostRun ppm = run_host(dir, {"--scene", photo, "--frames", "10"});
    EXPECT_EQ(ppm.status, 0) << ppm.err;
    EXPECT_EQ(read_summary(ppm.out).size(), 1u) << ppm.out;
    const HostRun focus = run_host(dir, {"--af", "--picture", photo, "--sharpest", "600"});
    EXPECT_EQ(focus.status, 0) << focus.err;
    EXPECT_NE(focus.out.find("single AF on " + photo + " sharpest at 600"), std::string::npos) << focus.out;
    EXPECT_NE(focus.out.find("summary: the search done by the library at frame "), std::string::npos) << focus.out;
}

}  // namespace

// The AF run: single AF on the photograph ends done near the sharpest position, and its CSV has
// a row per printed frame with the library's FV, in the columns tools/plot_af.sh reads.
TEST(DemoHost, AutoFocusRunEndsNearTheSharpestPosition) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string csv = dir.file("af.csv");
    const HostRun r = run_host(dir, {"--af", "--sharpest", "600", "--csv", csv});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("auto focus: single AF on af_scene_camera_128.pgm sharpest at 600 (lens travel 156..867)"), std::string::npos) << r.out;
    const size_t at = r.out.find("summary: the search done by the library at frame ");
    ASSERT_NE(at, std::string::npos) << r.out;
    int done = 0, lens = 0;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "summary: the search done by the library at frame %d; the lens at %d", &done, &lens), 2);
    EXPECT_LE(std::abs(lens - 600), 9);
    EXPECT_LE(done, 40);
    const std::vector<std::string> rows = split(slurp(csv), '\n');
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0], "frame,command,lens_position,fv,best,searching,done,sharpest");
    size_t with_fv = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> cols = split(rows[i], ',');
        if (cols.size() < 7) continue;
        with_fv += std::stoll(cols[3]) > 0 ? 1 : 0;
    }
    EXPECT_GT(with_fv, 10u);
    // The last frame is done; every row names the scene's sharpest position.
    const std::vector<std::string> last = split(rows.back(), ',');
    ASSERT_EQ(last.size(), 8u);
    EXPECT_EQ(last[6], "1");
    EXPECT_EQ(last[7], "600");
}

// What the plain focus run's summary says of each end, and its goal: what the trigger started done
// by the library with the lens at >= 98 % of its sharpness counts, never the library's done flag
// alone. A peak inside the calibrated travel (200..800) and ones at its ends are found (exit 0); a
// peak in the focus table's margin next to its infinity end (156..180) fails the search to the
// hyperfocal position (the calibrated infinity, 200), and a uniform picture has no peak (exit 1); a grey gradient ends "done" hundreds of DAC from the sharpest position and misses
// (exit 1). A mode control before the trigger's search got under way returns the library to idle:
// the summary names it and what to send (exit 1), and that trigger then finds the peak. A control
// while a run is under way is named as what ended it (exit 0, not judged) only when the library's
// search word falls to 0 at it; a run that goes on through controls is judged by its end, and one
// still under way at the last frame did not end (exit 1). A full scan after a trigger scans
// the focus range the host sends (the actuator's travel, 0..1023) to both its ends and ends at the
// sharpest position; a search never leaves the focus table's travel (156..867).
TEST(DemoHost, AutoFocusSummarySaysWhatHappened) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    // A uniform grey picture: no contrast at any lens position, no peak to find.
    std::ofstream(dir.file("flat.pgm"), std::ios::binary) << "P5\n128 128\n255\n" << std::string(128 * 128, '\x80');
    // A left-to-right grey gradient: blur leaves a ramp as it is, so its FV tells no focus.
    std::string gradient = "P5\n160 120\n255\n";
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 160; ++x) gradient += static_cast<char>(x * 255 / 159);
    }
    std::ofstream(dir.file("gradient.pgm"), std::ios::binary) << gradient;
    const std::string met = "goal: the search done at >= 98 % sharpness: met\n";
    const std::string missed = "goal: the search done at >= 98 % sharpness: missed\n";
    const std::string done = "summary: the search done by the library at frame ";
    const std::string failed = "summary: the search failed at frame ";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string summary;  // the summary line begins so
        std::string goal;
        int off_min, off_max;  // its "off by" from the sharpest position
        const char* also;      // a text of the summary line besides
    } cases[] = {
        {{"--sharpest", "600"}, 0, done, met, 0, 9, ""},
        {{"--sharpest", "800"}, 0, done, met, 0, 9, ""},
        {{"--sharpest", "200"}, 0, done, met, 0, 9, ""},
        {{"--sharpest", "220"}, 0, done, met, 0, 9, ""},
        {{"--sharpest", "780"}, 0, done, met, 0, 9, ""},
        {{"--sharpest", "170"}, 1, failed, missed, 30, 30,
         " (the library reported no success); the lens at 200 (the library's hyperfocal position, where a failed "
         "search leaves it)"},
        {{"--picture", "flat.pgm"}, 1, failed, missed, 320, 320, "(the library's hyperfocal position"},
        {{"--picture", "gradient.pgm"}, 1, done, missed, 100, 600, ""},
        {{"--at", "2:mode=single"}, 1,
         "summary: no search ran: the AF mode control at frame 2 (mode=single) returned the library to idle before "
         "the run's trigger (before frame 1) started one; a trigger after the mode change starts its search (--at "
         "F:trigger, F from 3); the lens at 300, sharpness 20.8 % (sharpest 520, off by 220)\n",
         missed, 220, 220, ""},
        {{"--at", "2:mode=single", "--at", "3:trigger"}, 0, done, met, 0, 9, ""},
        // Where the search left the lens is the run's own: the summary's position is checked against
        // its CSV below.
        {{"--at", "8:mode=single"}, 0, "summary: the search was ended by the AF mode control at frame 8 (mode=single); "
         "the lens at ",
         "goal: the search done at >= 98 % sharpness: not judged (a control ended the search)\n", 0, 1023, ""},
        // An AF lock ends the search as a cancel does: named, not taken for the library's result.
        {{"--at", "10:af-lock"}, 0, "summary: the search was ended by the AF lock at frame 10 (af-lock); the lens at ",
         "goal: the search done at >= 98 % sharpness: not judged (a control ended the search)\n", 0, 1023, ""},
        // Sent before the search got under way, the lock holds it off: none ran.
        {{"--at", "1:af-lock", "--frames", "40"}, 0,
         "summary: no search ran: the AF lock at frame 1 (af-lock) stopped it before it got under way; the lens at 300,",
         "goal: the search done at >= 98 % sharpness: not judged (a control ended the search)\n", 220, 220, ""},
        // A run that did not end within the frames is no success in any mode; one that went where it
        // was told is not judged on focus.
        {{"--at", "2:mode=calibration", "--at", "3:trigger", "--frames", "150"}, 1,
         "summary: the temperature calibration did not end within 150 frames (under way from frame 3); the lens at ",
         "goal: the temperature calibration ended with the lens where the library sent it: missed (it did not end "
         "within 150 frames)\n", 0, 1023, ""},
        {{"--at", "2:mode=manual-infinity", "--at", "3:trigger", "--frames", "6"}, 1,
         "summary: the manual focus move did not end within 6 frames (under way from frame 3); the lens at ",
         "goal: the manual focus move ended with the lens where the library sent it: missed (it did not end within 6 "
         "frames)\n", 0, 1023, ""},
        {{"--at", "2:mode=manual-infinity", "--at", "3:trigger"}, 0, "summary: the manual focus move ended at frame ",
         "goal: not judged: a manual focus move goes where it is told, not to the sharpest position\n", 0, 1023, ""},
        {{"--at", "2:mode=full-scan", "--at", "3:trigger"}, 0, "summary: the full scan done by the library at frame ",
         "goal: the full scan done at >= 98 % sharpness: met\n", 0, 9, ""},
        {{"--at", "2:mode=full-scan", "--at", "3:trigger", "--sharpest", "230"}, 0,
         "summary: the full scan done by the library at frame ", "goal: the full scan done at >= 98 % sharpness: met\n",
         0, 9, ""},
        // A control is named as what ended a run only when output word 120 fell to 0 at it: a lock,
        // a cancel or a mode control to the mode already set leaves a full scan running, and it is
        // judged by its end; a lock, a cancel or a mode control within the manual family leaves a
        // manual move (from the single search's 517 to 200, frames 28 to 39) running alike.
        {{"--at", "2:mode=full-scan", "--at", "3:trigger", "--at", "40:af-lock"}, 0,
         "summary: the full scan done by the library at frame ", "goal: the full scan done at >= 98 % sharpness: met\n",
         0, 9, "; it ran on through the AF lock at frame 40 (af-lock); the lens at "},
        {{"--at", "2:mode=full-scan", "--at", "3:trigger", "--at", "40:cancel"}, 0,
         "summary: the full scan done by the library at frame ", "goal: the full scan done at >= 98 % sharpness: met\n",
         0, 9, "; it ran on through the cancel at frame 40; the lens at "},
        {{"--at", "2:mode=full-scan", "--at", "3:trigger", "--at", "40:mode=full-scan"}, 0,
         "summary: the full scan done by the library at frame ", "goal: the full scan done at >= 98 % sharpness: met\n",
         0, 9, "; it ran on through the AF mode control at frame 40 (mode=full-scan); the lens at "},
        {{"--at", "27:mode=manual-infinity", "--at", "28:trigger", "--at", "31:af-lock"}, 0,
         "summary: the manual focus move ended at frame 39; it ran on through the AF lock at frame 31 (af-lock); the "
         "lens at 200,",
         "goal: not judged: a manual focus move goes where it is told, not to the sharpest position\n", 320, 320, ""},
        {{"--at", "27:mode=manual-infinity", "--at", "28:trigger", "--at", "31:cancel"}, 0,
         "summary: the manual focus move ended at frame 39; it ran on through the cancel at frame 31; the lens at 200,",
         "goal: not judged: a manual focus move goes where it is told, not to the sharpest position\n", 320, 320, ""},
        {{"--at", "27:mode=manual-infinity", "--at", "28:trigger", "--at", "31:mode=manual"}, 0,
         "summary: the manual focus move ended at frame 39; it ran on through the AF mode control at frame 31 "
         "(mode=manual); the lens at 200,",
         "goal: not judged: a manual focus move goes where it is told, not to the sharpest position\n", 320, 320, ""},
        // An unlock that stops a single search is named as a lock is.
        {{"--at", "6:af-unlock"}, 0, "summary: the search was ended by the AF unlock at frame 6 (af-unlock); the lens at ",
         "goal: the search done at >= 98 % sharpness: not judged (a control ended the search)\n", 0, 1023, ""},
        {{"--at", "10:af-unlock"}, 0,
         "summary: the search was ended by the AF unlock at frame 10 (af-unlock); the lens at ",
         "goal: the search done at >= 98 % sharpness: not judged (a control ended the search)\n", 0, 1023, ""},
        // A run the library still reports under way at the last frame did not end, whatever
        // control it ran through.
        {{"--at", "2:mode=full-scan", "--at", "3:trigger", "--at", "40:af-lock", "--frames", "60"}, 1,
         "summary: the full scan did not end within 60 frames (under way from frame 3); it ran on through the AF lock at "
         "frame 40 (af-lock); the lens at ",
         "goal: the full scan done at >= 98 % sharpness: missed (it did not end within 60 frames)\n", 0, 1023, ""},
        // A mode control to the temperature calibration starts nothing: the calibration waits for
        // its trigger, and the search it stopped is no run under way.
        {{"--at", "2:mode=calibration", "--frames", "40"}, 1,
         "summary: no search ran: the AF mode control at frame 2 (mode=calibration) returned the library to idle "
         "before the run's trigger (before frame 1) started one; a trigger after the mode change starts its "
         "temperature calibration (--at F:trigger, F from 3); the lens at 300, sharpness 20.8 % (sharpest 520, off by "
         "220)\n",
         missed, 220, 220, ""},
        {{"--at", "10:mode=calibration", "--frames", "60"}, 0,
         "summary: the search was ended by the AF mode control at frame 10 (mode=calibration); the lens at 300,",
         "goal: the search done at >= 98 % sharpness: not judged (a control ended the search)\n", 220, 220, ""},
    };
    // A build that reads no picture files refuses --picture: its rows are the picture tests'.
    const bool images = run_host(dir, {"--help"}).out.find("(not in this build)") == std::string::npos;
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        if (!images && std::find(c.args.begin(), c.args.end(), "--picture") != c.args.end()) continue;
        const std::string csv = dir.file("af.csv");
        std::vector<std::string> args = {"--af", "--csv", csv};
        for (const std::string& a : c.args) args.push_back(a == "flat.pgm" || a == "gradient.pgm" ? dir.file(a) : a);
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        const size_t at = r.out.find("\nsummary: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string summary = r.out.substr(at + 1, r.out.find('\n', at + 1) - at);
        EXPECT_EQ(summary.rfind(c.summary, 0), 0u) << summary;
        EXPECT_NE(summary.find(c.also), std::string::npos) << summary;
        const size_t off_at = summary.find(", off by ");
        ASSERT_NE(off_at, std::string::npos) << summary;
        const int off = std::atoi(summary.c_str() + off_at + 9);
        EXPECT_GE(off, c.off_min) << summary;
        EXPECT_LE(off, c.off_max) << summary;
        EXPECT_EQ(r.out.substr(at + 1 + summary.size()), c.goal);
        // The CSV: every frame ran, and the lens the summary names rests where the last frame sent
        // it. A full scan measures the whole focus range the host sends, to both its ends (the
        // host's step, 31 DAC, divides it), before it ends; a search stays within the focus
        // table's travel.
        const auto rows = read_csv(csv);
        ASSERT_FALSE(rows.empty());
        const size_t lens_at = summary.find("; the lens at ");
        ASSERT_NE(lens_at, std::string::npos) << summary;
        const int lens = std::atoi(summary.c_str() + lens_at + 14);
        if (summary.find(" did not end within ") == std::string::npos) {
            EXPECT_EQ(lens, num(rows.back(), "command")) << summary;
        }
        EXPECT_EQ(off, std::abs(lens - num(rows.back(), "sharpest"))) << summary;
        int lo = 1023, hi = 0;
        for (const auto& row : rows) {
            lo = std::min(lo, num(row, "lens_position"));
            hi = std::max(hi, num(row, "lens_position"));
        }
        if (c.summary.find("full scan done") != std::string::npos) {
            EXPECT_EQ(lo, 0);
            EXPECT_EQ(hi, 1023);
        } else if (c.summary.find("full scan") != std::string::npos) {
            EXPECT_EQ(lo, 0);  // where a full scan starts
        } else {
            EXPECT_GE(lo, 156);
            EXPECT_LE(hi, 867);
        }
    }
    for (int outside : {100, 1023}) {
        const HostRun r = run_host(dir, {"--af", "--sharpest", std::to_string(outside)});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "cam3a_host: --sharpest " + std::to_string(outside) +
                             " lies outside the lens travel 156..867 the library searches\n");
    }
}

// An AF scenario: touch AF with confident PD lists moves the lens by the PD target, reports the
// measures in its summary and its goal met, and its CSV carries the scenario columns
// tools/plot_af.sh marks.
TEST(DemoHost, AutoFocusScenarioReportsItsMeasures) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string csv = dir.file("touch.csv");
    const HostRun r = run_host(dir, {"--af", "--af-mode", "touch", "--af-pd", "90", "--sharpest", "640", "--frames", "30", "--csv", csv});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("auto focus: touch AF on camera sharpest at 640, PD"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(lens travel 156..867)\n"), std::string::npos) << r.out;
    const size_t at = r.out.find("summary: the lens came to rest at ");
    ASSERT_NE(at, std::string::npos) << r.out;
    int frames = 0, pos = 0;
    double sharp = 0.0;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "summary: the lens came to rest at %d, %d frames after the trigger, sharpness %lf %%",
                     &pos, &frames, &sharp),
              3)
        << r.out;
    EXPECT_GE(sharp, 98.0);
    EXPECT_LE(std::abs(pos - 640), 12);
    EXPECT_NE(r.out.find("; the library reported the search done\ngoal: the search done at >= 98 % sharpness: met\n"),
              std::string::npos)
        << r.out;
    const std::vector<std::string> rows = split(slurp(csv), '\n');
    ASSERT_GT(rows.size(), 30u);
    EXPECT_EQ(rows[0], "frame,command,lens_position,fv,best,searching,done,sharpest,state,sharpness,research,reversal");
    EXPECT_EQ(split(rows[1], ',')[7], "640");
}

// A scenario's summary says what happened in words, not in sentinel numbers, and its goal decides
// the exit: a missed goal exits 1 as the plain focus run does, and every frame ran, so its CSV is
// written for the plot. Continuous AF whose lens is in focus from the start, with confident PD
// lists, rightly never searches: it holds the lens there and meets its goal.
TEST(DemoHost, AutoFocusScenarioSummariesJudgeTheGoal) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string caf_goal =
        "goal: converge (the search done) at >= 98 % sharpness, or hold the lens in focus from the start with no search: "
        "met\n";
    const struct {
        std::vector<std::string> args;
        int status;
        size_t frames;
        const char* summary;
        std::string goal;
    } cases[] = {
        // Single AF searches once: the depth step after its search is never refocused.
        {{"--af-step", "40:650", "--frames", "50"}, 1, 50,
         "summary: never refocused after the step at frame 40 (no frame with the search done at >= 98 % sharpness); "
         "at the end sharpness ",
         "goal: refocus after the step (the search done at >= 98 % sharpness): missed\n"},
        // The face is never sharp: the search climbs the frame-centred statistics window.
        {{"--af-face", "--frames", "60"}, 1, 60,
         "summary: the lens came to rest at ",
         "goal: the face sharp (>= 95 %) in >= 95 % of the frames from the first it is: missed\n"},
        // The lens starts at the sharpest position: PD finds it in focus, and no search comes.
        {{"--af-mode", "continuous", "--af-pd", "70", "--sharpest", "300", "--frames", "60"}, 0, 60,
         "summary: in focus from the start, with no search needed: the lens held at 300 for all 60 frames at >= 98 % "
         "sharpness (100.0 % at the end)\n",
         caf_goal},
        {{"--af-mode", "continuous", "--af-pd", "90", "--sharpest", "300", "--frames", "60"}, 0, 60,
         "summary: in focus from the start, with no search needed: the lens held at 300 for all 60 frames at >= 98 % "
         "sharpness (100.0 % at the end)\n",
         caf_goal},
        // Weak PD (30): the move toward the PD target hands over to its fine search, which ends
        // at the sharpest position (>= 98 %).
        {{"--af-mode", "continuous", "--af-pd", "30", "--frames", "60"}, 0, 60, "summary: first convergence at frame ",
         caf_goal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal);
        std::vector<std::string> args = {"--af", "--csv", dir.file("run.csv")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, "");
        const size_t at = r.out.find("\nsummary: ");
        ASSERT_NE(at, std::string::npos) << r.out;
        const std::string summary = r.out.substr(at + 1);
        EXPECT_EQ(summary.rfind(c.summary, 0), 0u) << summary;
        EXPECT_NE(summary.find(c.goal), std::string::npos) << summary;
        EXPECT_EQ(summary.find("-1"), std::string::npos) << summary;
        EXPECT_EQ(summary.find("success"), std::string::npos) << summary;
        const std::vector<std::string> rows = split(slurp(dir.file("run.csv")), '\n');
        EXPECT_EQ(rows.size(), c.frames + 1);
    }
}

// The focus run's options refused, each naming what it takes: the scenario values, the AF modes
// of mode=, the scene's positions against the lens travel the library searches (exit 2).
TEST(DemoHost, FocusOptionRefusalsNameTheirRange) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string modes =
        "0..11 or its name: manual (0), single (1), caf-video (2), caf-picture (3), auto (4), manual-infinity (5), "
        "mf (6), full-scan-7 (7), full-scan (8), caf-alias (9), calibration (10), local-full-scan (11)\n";
    const struct {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"--af-mode", "x"}, "--af-mode takes single, touch or continuous, not 'x'\n"},
        {{"--af-pd", "101"}, "--af-pd takes a confidence 0..100, not '101'\n"},
        {{"--af-lux", "0"}, "--af-lux takes a light level 1..100000, not '0'\n"},
        {{"--af-photo", "cat"}, "--af-photo takes camera, brick, grass or gravel, not 'cat'\n"},
        {{"--af-lag", "3"}, "--af-lag takes 1 or 2 frames, not '3'\n"},
        {{"--af-start", "-1"}, "--af-start takes a lens position 0..1023, not '-1'\n"},
        {{"--af-step", "60"},
         "--af-step takes FRAME:POSITION, FRAME from 0 (the first frame after the trigger) to --frames - 1, POSITION "
         "in the lens travel the library searches (156..867 with the demo's tuning), not '60'\n"},
        {{"--af-step", "60:500", "--frames", "60"},
         "--af-step 60:500: the step's frame must be 0..59 (the run's frames after the trigger)\n"},
        {{"--af-step", "30:900", "--frames", "40"}, "--af-step 30:900: 900 lies outside the lens travel 156..867 the "
                                                    "library searches\n"},
        {{"--af-face", "--sharpest", "100"}, "--sharpest 100 lies outside the lens travel 156..867 the library searches\n"},
        {{"--at", "5:mode=99"}, "--at 5:mode=99: the AF mode must be " + modes},
        {{"--at", "5:mode=-1"}, "--at 5:mode=-1: the AF mode must be " + modes},
        {{"--at", "5:mode=Single"}, "--at 5:mode=Single: the AF mode must be " + modes},
        {{"--csv", ""}, "--csv needs a value, not an empty text\n"},
        {{"--picture", ""}, "--picture needs a value, not an empty text\n"},
        // A scenario takes no control of the plain run, as its usage line says.
        {{"--af-mode", "single", "--at", "5:trigger"},
         "--at 5:trigger does not apply to an AF scenario (it sends the controls its scenario takes)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = {"--af"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "cam3a_host: " + c.why);
    }
    // The usage line shows the scenario's options apart from the controls it does not take.
    const HostRun usage = run_host(dir, {"--af", "--af-face", "--at", "5:cancel"});
    EXPECT_NE(usage.err.find("cam3a_host --af SCENARIO-OPTION... [--sharpest P]"), std::string::npos) << usage.err;
    EXPECT_NE(usage.err.find("(an AF scenario: no --at, no --picture)"), std::string::npos) << usage.err;
    // A mode by its name and by its number reach the library alike.
    for (const char* mode : {"mode=caf-video", "mode=2"}) {
        const HostRun r = run_host(dir, {"--af", "--frames", "4", "--at", std::string("2:") + mode});
        EXPECT_NE(r.out.find(std::string("control at frame 2: ") + mode + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.status, 2) << r.err;
    }
}

// Continuous AF on the out-of-focus still scene (the lens from 300, the scene sharpest at 520):
// the run starts as a camera stream does, so the first search comes, focuses the scene, and the
// lens then stays where it ended.
TEST(DemoHost, ContinuousAfFocusesAStillSceneAndHoldsIt) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string csv = dir.file("caf.csv");
    const HostRun r = run_host(dir, {"--af", "--af-mode", "continuous", "--frames", "60", "--csv", csv});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const size_t at = r.out.find("summary: first convergence at frame ");
    ASSERT_NE(at, std::string::npos) << r.out;
    int converged = -1, pos = 0;
    double sharp = 0.0;
    ASSERT_EQ(sscanf(r.out.c_str() + at, "summary: first convergence at frame %d, sharpness %lf %% at %d", &converged, &sharp, &pos), 3)
        << r.out;
    EXPECT_GE(converged, 0);
    EXPECT_GE(sharp, 98.0);
    EXPECT_NE(r.out.find("goal: converge (the search done) at >= 98 % sharpness, or hold the lens in focus from the "
                         "start with no search: met\n"),
              std::string::npos)
        << r.out;
    // From two frames after the convergence (the lens one frame late) to the end: one position.
    const std::vector<std::string> rows = split(slurp(csv), '\n');
    ASSERT_GT(rows.size(), 60u);
    int held = 0;
    for (size_t k = 1; k < rows.size(); ++k) {
        const std::vector<std::string> cells = split(rows[k], ',');
        if (cells.size() < 3 || std::stoi(cells[0]) < converged + 2) continue;
        EXPECT_EQ(std::stoi(cells[2]), pos) << rows[k];
        ++held;
    }
    EXPECT_GT(held, 20);
}

namespace {

// One line of the white-balance summary.
struct AwbSummaryLine {
    std::string event, light;
    int frame = 0, frames = 0;
    int settled_after = -1;  // -1: "not settled"
    double error = 0.0;
    int cct = 0;
};

std::vector<AwbSummaryLine> read_awb_summary(const std::string& out) {
    std::vector<AwbSummaryLine> list;
    bool in_summary = false;
    for (const std::string& line : split(out, '\n')) {
        if (line.rfind("white-balance summary", 0) == 0) in_summary = true;
        if (!in_summary || line.rfind("event", 0) == 0 || line.rfind("white", 0) == 0) continue;
        std::istringstream in(line);
        AwbSummaryLine s;
        std::string word;
        if (!(in >> s.event >> s.frame >> s.frames >> s.light >> word)) continue;
        if (word == "not") {
            in >> word;  // "settled"
        } else {
            s.settled_after = std::stoi(word);
            in >> word;  // "frame" or "frames"
        }
        in >> s.error >> word >> s.cct;
        list.push_back(s);
    }
    return list;
}

// A white-balance run whose summary's events are `events`, in order. False (with the failure
// recorded) when the run failed, and for a build without the demo's tuning.
bool run_awb_events(const ScratchDir& dir, const std::vector<std::string>& args, const std::vector<std::string>& events,
                    HostRun* r) {
    *r = run_host(dir, args);
    EXPECT_EQ(r->status, 0) << r->err;
    if (r->status != 0 || r->out.find("comes with the test suite") != std::string::npos) return false;
    const std::vector<AwbSummaryLine> summary = read_awb_summary(r->out);
    std::vector<std::string> got;
    for (const AwbSummaryLine& line : summary) got.push_back(line.event);
    EXPECT_EQ(got, events) << r->out;
    return got == events;
}

// The white-balance run on the photograph's colours under the calibration lights, at the light's
// typical LV (no brightness step): the estimate settles within 10 frames of the start or of a
// light step and ends within a few degrees of the true light (the bounds hold the library's
// figures on this photograph with a margin: 1.4 degrees under A, 6.2 under D65); the summary's
// final error is the CSV's last row of the event, and the light column follows the step.
TEST(DemoHost, WhiteBalanceSettlesNearTheTrueLight) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    struct Case {
        const char* light;
        std::vector<std::string> lights;  // per event
        std::vector<double> max_error;    // per event, degrees
    } cases[] = {
        {"D65", {"D65"}, {8.0}},
        {"A", {"A"}, {3.0}},
        {"A:D65@31", {"A", "D65"}, {3.0, 8.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        ScratchDir dir;
        const std::string csv = dir.file("awb.csv");
        const HostRun r = run_host(dir, {"--light", c.light, "--scene", "step:1", "--frames", "60", "--csv", csv});
        ASSERT_EQ(r.status, 0) << r.err;
        if (r.out.find("comes with the test suite") != std::string::npos) return;
        const auto rows = read_csv(csv);
        ASSERT_EQ(rows.size(), 60u);
        const std::vector<AwbSummaryLine> summary = read_awb_summary(r.out);
        ASSERT_EQ(summary.size(), c.lights.size()) << r.out;
        for (size_t i = 0; i < summary.size(); ++i) {
            const AwbSummaryLine& s = summary[i];
            SCOPED_TRACE(s.event);
            EXPECT_EQ(s.light, c.lights[i]);
            EXPECT_GE(s.settled_after, 0);
            EXPECT_LE(s.settled_after, 10);
            EXPECT_LT(s.error, c.max_error[i]);
            const auto& last = rows[s.frame + s.frames - 2];
            EXPECT_NEAR(s.error, std::stod(last.at("error_deg")), 0.006);
            EXPECT_EQ(s.cct, num(last, "cct"));
            EXPECT_EQ(last.at("light"), c.lights[i]);
            EXPECT_EQ(rows[s.frame - 1].at("light"), c.lights[i]);
        }
        // The probabilities are the library's percentages.
        int sum = 0;
        for (const char* p : {"p_strobe", "p_tungsten", "p_warm_fluorescent", "p_fluorescent", "p_cwf", "p_daylight",
                              "p_shade", "p_daylight_fluorescent"}) {
            sum += num(rows.back(), p);
        }
        EXPECT_GT(sum, 0);
        EXPECT_LE(sum, 101);
    }
}

// The white-balance report: the sensor's noise prints no row (a value must move beyond its
// tolerance), so 60 frames print a handful; a scene's step is an event of the summary; a light or
// an LV outside the calibration is named.
TEST(DemoHost, WhiteBalanceReportsChangesEventsAndTheCalibrationsReach) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> events;
        std::vector<std::string> outside;
        int max_rows = 40;  // printed frame rows, of 60 frames
    } cases[] = {
        {{"--light", "D65", "--scene", "step:2@31"}, {"start", "step"}, {}, 16},
        {{"--light", "2000", "--scene", "step:1"},
         {"start"},
         {"outside the calibration: light 2000 (2000 K; the calibration spans A 2856 K .. D75 7504 K)"}},
        {{"--light", "a:12000@21", "--scene", "step:32@41"},
         {"start", "light", "step"},
         {"outside the calibration: light 12000 (12000 K; the calibration spans A 2856 K .. D75 7504 K)",
          "outside the calibration: LV of 20 frames under 12000 from frame 41 (12000 is calibrated at LV 8.0..15.0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "60"});
        HostRun r;
        if (!run_awb_events(dir, args, c.events, &r)) continue;
        std::vector<std::string> outside;
        for (const std::string& line : split(r.out, '\n')) {
            if (line.rfind("outside the calibration", 0) == 0) outside.push_back(line);
        }
        EXPECT_EQ(outside, c.outside);
        int printed = 0;
        for (const std::string& line : split(r.out, '\n')) printed += line.find(" | ") != std::string::npos ? 1 : 0;
        EXPECT_GE(printed, 2);
        EXPECT_LE(printed, c.max_rows + 1) << r.out;  // and the header
    }
}

// A tuning the accessor cannot read stops the run with exit 1 and one line of the host on
// standard error that quotes the accessor, for either library: a file that is not a database, the
// demo's white-balance database cut short. Nothing runs: no frame lines, and none of the
// accessor's lines on standard output.
TEST(DemoHost, UnreadableTuningIsRefused) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string garbage(4096, 'x');
    for (const char* folder : {"garbage", "garbage/ae", "garbage/DataSet", "garbage/DataSet/Vaultrix",
                               "garbage/DataSet/Vaultrix/db", "garbage/DataSet/Vaultrix/db/awb"}) {
        mkdir(dir.file(folder).c_str(), 0755);
    }
    for (const char* file : {"garbage/ParameterDB.db", "garbage/ae/ParameterDB_ae.db",
                             "garbage/DataSet/Vaultrix/db/ParameterDB.db",
                             "garbage/DataSet/Vaultrix/db/awb/ParameterDB_awb.db"}) {
        std::ofstream(dir.file(file)) << garbage;
    }
    // The demo's tuning with its white-balance parameter database cut to a third.
    const std::string kept = dir.file("cut");
    ASSERT_EQ(run_host(dir, {"--light", "D65", "--frames", "2", "--keep-tuning", kept}).status, 0);
    const std::string awb_db = kept + "/DataSet/Vaultrix/db/awb/ParameterDB_awb.db";
    std::filesystem::resize_file(awb_db, std::filesystem::file_size(awb_db) / 3);
    const std::string awb_line = "cam3a_host: libtindle loaded no white-balance tuning from ";
    struct Case {
        std::vector<std::string> args;
        std::string host_line;
    } cases[] = {
        {{"--tuning", dir.file("garbage")},
         "cam3a_host: cannot read the auto-exposure tuning in " + dir.file("garbage") + ": cannot open \"" +
             dir.file("garbage/ParameterDB.db") + "\": file is not a database ("},
        {{"--tuning", dir.file("garbage"), "--light", "D65"},
         awb_line + dir.file("garbage") + "/DataSet/Vaultrix/db: cannot open \"" +
             dir.file("garbage/DataSet/Vaultrix/db/ParameterDB.db") + "\": file is not a database ("},
        {{"--tuning", kept, "--light", "D65"},
         awb_line + kept + "/DataSet/Vaultrix/db: cannot open \"" + awb_db + "\": database disk image is malformed ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "5"});
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind(c.host_line, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(library_lines(r.out), std::vector<std::string>()) << r.out;
        EXPECT_EQ(r.out.find("summary"), std::string::npos) << r.out;
    }
    // --verbose=db shows the accessor's lines too, on standard error.
    const HostRun shown = run_host(dir, {"--tuning", kept, "--light", "D65", "--frames", "5", "--verbose=db"});
    EXPECT_EQ(shown.status, 1);
    EXPECT_NE(shown.err.find("library: [ERROR][DBAccessor] awb_db_DBHandle: cannot open \"" + awb_db + "\""),
              std::string::npos)
        << shown.err;
}


// A parameter database without the group table its library loads from is refused before the run,
// exit 1, with the line of the tuning dump (one check serves both) naming the file and the table:
// a zero-byte auto-focus database, which the library would pass over without a word and run on
// the block its host hands over; an auto-exposure database holding another table; a zero-byte
// white-balance database. Nothing runs.
TEST(DemoHost, ParameterDatabaseWithoutItsGroupTableIsRefused) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const auto zero_bytes = [](const std::string& file) { std::filesystem::resize_file(file, 0); };
    const struct {
        const char* folder;
        std::vector<std::string> run;  // the run that reads it
        std::string database;          // the file spoilt, and the one the line names
        std::function<void(const std::string& file)> spoil;
        std::string fault;  // the dump's line after "DATABASE: "
    } cases[] = {
        {"af", {"--af"}, "af/ParameterDB_af.db", zero_bytes, "no table af_group_Param"},
        // The focus map database: empty, or gone beside its parameter database; and a group table
        // without the set the key selects. The focus library would pass each over without a line.
        {"af-map", {"--af"}, "af/ParameterDB.db", zero_bytes, "neither af_ParamMap nor af_ParamMapCreator"},
        {"af-map-gone", {"--af"}, "af/ParameterDB.db",
         [](const std::string& file) { std::filesystem::remove(file); }, "No such file or directory"},
        {"af-no-rows", {"--af"}, "af/ParameterDB_af.db",
         [](const std::string& file) { ASSERT_TRUE(cam3a_test::runSql(file, "DELETE FROM \"af_group_Param\"", {})); },
         "af_group_Param holds no set 1, the one the key selects"},
        {"ae", {"--scene", "step"}, "ae/ParameterDB_ae.db",
         [](const std::string& file) {
             std::filesystem::remove(file);
             ASSERT_TRUE(cam3a_test::createDatabase(file, {"CREATE TABLE unrelated (a INTEGER)"}));
         },
         "no table ae_group_Param"},
        {"awb", {"--light", "D65"}, "DataSet/Vaultrix/db/awb/ParameterDB_awb.db", zero_bytes,
         "no table awb_groupnormal_Param"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string kept = dir.file(c.folder), database = kept + "/" + c.database;
        const HostRun keep = run_host(dir, {"--frames", "1", "--keep-tuning", kept});
        ASSERT_EQ(keep.status, 0) << keep.err;
        if (keep.out.find("comes with the test suite") != std::string::npos) return;
        c.spoil(database);
        std::vector<std::string> args = c.run;
        args.insert(args.end(), {"--tuning", kept, "--frames", "5"});
        const std::string line = database + ": " + c.fault;
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cam3a_host: " + line + "; refused, as the library would load no tuning from it\n");
        EXPECT_EQ(r.out, "");
        // The dump refuses it with the same line.
        const HostRun dump = cam3a_test::run_program(cam3a_demo::program_folder() + "/cam3a_tuning", {"dump", kept},
                                                     dir.file("stdout"), dir.file("stderr"));
        EXPECT_EQ(dump.status, 1);
        EXPECT_NE(dump.err.find(line + "\n"), std::string::npos) << dump.err;
    }
}

// --verbose=CATEGORY shows that category's lines only, each distinct line once, with a count at
// the end of the lines that came again; an unknown category is a wrong option.
TEST(DemoHost, VerboseByCategoryPrintsEachLineOnce) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    // (v7_s: its library says on every frame that the demo tuning holds no v7_s parameters.)
    const HostRun ae = run_host(dir, {"--verbose=ae", "--platform", "v7_s", "--frames", "10"});
    ASSERT_EQ(ae.status, 0) << ae.err;
    std::map<std::string, int> seen;
    int counted = 0;
    for (const std::string& line : split(ae.out, '\n')) {
        if (line.rfind("[", 0) == 0) ++seen[line];
        counted += line.rfind("library: ", 0) == 0 && line.find(" times: ") != std::string::npos ? 1 : 0;
    }
    EXPECT_FALSE(seen.empty()) << ae.out;
    for (const auto& [line, n] : seen) EXPECT_EQ(n, 1) << line;
    EXPECT_GE(counted, 1) << ae.out;
    // The database lines only: the exposure library's others are not shown.
    const HostRun db = run_host(dir, {"--verbose=db,af", "--frames", "10"});
    ASSERT_EQ(db.status, 0) << db.err;
    for (const std::string& line : library_lines(db.out)) EXPECT_NE(line.find("_db_"), std::string::npos) << line;
    EXPECT_LT(library_lines(db.out).size(), seen.size()) << db.out;
    const HostRun bad = run_host(dir, {"--verbose=ae,focus"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("cam3a_host: --verbose takes categories among ae, awb, af, db, not 'focus'\n", 0), 0u)
        << bad.err;
}

// Controls at a frame reach the library through its own commands: an AE lock holds the exposure
// through a step of the light (the state column reads lock) and is an event of the summary; an AF
// cancel stops the search it is sent into; a control of another run is refused.
TEST(DemoHost, ControlsAtAFrame) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string csv = dir.file("lock.csv");
    const HostRun lock = run_host(dir, {"--scene", "step:4@40", "--frames", "60", "--at", "20:ae-lock", "--csv", csv});
    ASSERT_EQ(lock.status, 0) << lock.err;
    const auto rows = read_csv(csv);
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(rows[59].at("exp_applied_us"), rows[25].at("exp_applied_us"));
    EXPECT_EQ(num(rows[59], "state"), 5);
    EXPECT_GT(num(rows[59], "metered"), 3 * num(rows[59], "target"));
    const std::vector<SummaryLine> summary = read_summary(lock.out);
    ASSERT_EQ(summary.size(), 3u) << lock.out;
    EXPECT_EQ(summary[1].event, "ae-lock");
    EXPECT_EQ(summary[1].frame, 20);

    // EV +1 from frame 30: the library decides twice the exposure for the same target, and the
    // compensated frames meter at that target again.
    const std::string ev_csv = dir.file("ev.csv");
    const HostRun ev = run_host(dir, {"--scene", "step:1", "--frames", "50", "--at", "30:ev=1000", "--csv", ev_csv});
    ASSERT_EQ(ev.status, 0) << ev.err;
    const auto ev_rows = read_csv(ev_csv);
    ASSERT_EQ(ev_rows.size(), 50u);
    const double before = std::stod(ev_rows[28].at("exp_decided_us")), after = std::stod(ev_rows[49].at("exp_decided_us"));
    EXPECT_NEAR(after / before, 2.0, 0.02);
    EXPECT_EQ(num(ev_rows[49], "target"), num(ev_rows[28], "target"));
    EXPECT_NEAR(num(ev_rows[49], "metered"), num(ev_rows[49], "target"), num(ev_rows[49], "target") / 20);

    const HostRun cancel = run_host(dir, {"--af", "--at", "8:cancel"});
    EXPECT_EQ(cancel.status, 0) << cancel.err;
    EXPECT_NE(cancel.out.find("summary: the search was cancelled at frame 8; the lens at "), std::string::npos)
        << cancel.out;
    EXPECT_EQ(cancel.out.find(" search\n    9 "), std::string::npos) << cancel.out;  // no search after the cancel

    const struct {
        std::vector<std::string> args;
        const char* why;
    } refused[] = {
        {{"--at", "10:cancel"}, "cam3a_host: --at 10:cancel does not apply to the exposure run\n"},
        {{"--af", "--at", "10:ae-lock"}, "cam3a_host: --at 10:ae-lock does not apply to the focus run (--af)\n"},
        {{"--light", "D65", "--at", "10:ae-lock"},
         "cam3a_host: --at 10:ae-lock does not apply to the white-balance run (--light)\n"},
        {{"--at", "10:awb-lock"}, "cam3a_host: --at 10:awb-lock does not apply to the exposure run\n"},
        {{"--af", "--at", "10:ae-touch=-300,300,-300,300"},
         "cam3a_host: --at 10:ae-touch=-300,300,-300,300 does not apply to the focus run (--af)\n"},
        {{"--platform", "v6_s", "--at", "10:ae-lock"}, "cam3a_host: --at does not apply to platform v6_s (its run sends no control)\n"},
        {{"--at", "0:ae-lock"}, "cam3a_host: --at takes FRAME:CONTROL[=VALUE] with FRAME 1..240, not '0:ae-lock'\n"},
        {{"--af", "--at", "5:mode"}, "cam3a_host: --at 5:mode: mode takes a value\n"},
        {{"--at", "5:zoom"}, "cam3a_host: --at 5:zoom: no control 'zoom'; controls: ev ae-lock ae-unlock ae-touch awb-lock "
                             "awb-unlock mwb trigger cancel af-lock af-unlock mode af-touch\n"},
        // Values out of range, too few or too many, and windows the library would refuse.
        {{"--light", "D65", "--at", "5:mwb=1500"}, "cam3a_host: --at 5:mwb=1500: the value must be a whole number 2000..10000\n"},
        {{"--light", "D65", "--at", "5:awb-lock=1"}, "cam3a_host: --at 5:awb-lock=1: awb-lock takes no value\n"},
        {{"--at", "5:ae-touch=-300,300,-300"},
         "cam3a_host: --at 5:ae-touch=-300,300,-300: the values must be 4 whole numbers, each -1000..1000\n"},
        {{"--at", "5:ae-touch=-300,300,-300,300,1"},
         "cam3a_host: --at 5:ae-touch=-300,300,-300,300,1: the values must be 4 whole numbers, each -1000..1000\n"},
        {{"--at", "5:ae-touch=-300,300,-300,1200"},
         "cam3a_host: --at 5:ae-touch=-300,300,-300,1200: the values must be 4 whole numbers, each -1000..1000\n"},
        {{"--at", "5:ae-touch=300,-300,-300,300"}, "cam3a_host: --at 5:ae-touch=300,-300,-300,300: the window needs x "
                                                   "low < x high and y low < y high (all four -1000: no touch)\n"},
        {{"--af", "--at", "5:af-touch=3500,0,800,600"},
         "cam3a_host: --at 5:af-touch=3500,0,800,600: the area must have a size and lie within the 4000 x 3000 frame\n"},
        {{"--af", "--at", "5:af-touch=0,0,0,600"},
         "cam3a_host: --at 5:af-touch=0,0,0,600: the area must have a size and lie within the 4000 x 3000 frame\n"},
    };
    for (const auto& c : refused) {
        const HostRun r = run_host(dir, c.args);
        EXPECT_EQ(r.status, 2) << c.why;
        EXPECT_EQ(r.err.rfind(c.why, 0), 0u) << r.err;
    }
}

// White-balance controls at a frame, through libtindle's own commands: a lock (the smoothing speed
// held at 0) keeps the gains through a step from A to daylight (the tuning's minimum step still
// moves each gain by one smoothing unit a frame, well under 1 %) and an unlock lets them follow
// the light; a manual white balance leaves the automatic estimate for the library's manual
// target. Each is an event of the summary.
TEST(DemoHost, WhiteBalanceControlsAtAFrame) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> events;
    } cases[] = {
        {{"--light", "A:D65@31", "--at", "20:awb-lock", "--at", "45:awb-unlock"}, {"start", "awb-lock", "light", "awb-unlock"}},
        {{"--light", "D65", "--at", "20:mwb=2856"}, {"start", "mwb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ScratchDir dir;
        const std::string csv = dir.file("awb.csv");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--scene", "step:1", "--frames", "60", "--csv", csv});
        HostRun r;
        if (!run_awb_events(dir, args, c.events, &r)) continue;
        const auto rows = read_csv(csv);
        ASSERT_EQ(rows.size(), 60u);
        auto gain = [&](int frame, const char* name) { return std::stod(rows[frame - 1].at(name)); };
        if (c.events[1] == "awb-lock") {
            // Locked from frame 20 to 44, through the light step at 31: no gain moves by more than
            // 0.5 % a frame, and under daylight the gains are still those of the lamp.
            for (int f = 21; f <= 44; ++f) {
                for (const char* g : {"gain_r", "gain_g", "gain_b"}) {
                    EXPECT_NEAR(gain(f, g), gain(f - 1, g), gain(f - 1, g) * 0.005) << "frame " << f << " " << g;
                }
            }
            EXPECT_GT(std::stod(rows[43].at("error_deg")), 20.0);
            EXPECT_GT(gain(44, "gain_b") / gain(44, "gain_g"), 2.5);
            // Unlocked, the gains follow the daylight within 15 frames.
            EXPECT_LT(std::stod(rows[59].at("error_deg")), 8.0);
            EXPECT_LT(gain(60, "gain_b") / gain(60, "gain_g"), 1.6);
        } else {
            // The automatic estimate under daylight, then the manual target: with the demo's
            // tuning, whose statistic configuration holds no light areas for the preference white
            // balance, that target is the unit gain whatever the colour temperature asked for.
            EXPECT_GT(gain(19, "gain_b") / gain(19, "gain_g"), 1.3);
            for (const char* g : {"gain_r", "gain_g", "gain_b"}) EXPECT_EQ(rows[59].at(g), "512") << g;
            EXPECT_EQ(num(rows[59], "stable"), 1);
        }
        EXPECT_NE(r.out.find("control at frame 20: " + c.args[3].substr(3)), std::string::npos) << r.out;
    }
}

// Touch controls reach the libraries: touch metering on the dark subject of a backlit scene
// raises the library's target and the exposure it decides (the touch is an event of the
// summary); a touch area for focus becomes the statistics window the library asks for, and a
// trigger searches there.
TEST(DemoHost, TouchControlsReachTheLibrary) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const struct {
        std::vector<std::string> at;
        int target_ratio;  // the target at the end against the base target, at least
        double exposure_ratio;
    } cases[] = {
        {{}, 1, 1.0},
        {{"--at", "30:ae-touch=-300,300,-300,300"}, 3, 2.0},
        // The no-touch record (all four edges -1000) ends the touch metering.
        {{"--at", "30:ae-touch=-300,300,-300,300", "--at", "50:ae-touch=-1000,-1000,-1000,-1000"}, 1, 1.0},
    };
    std::string base_exposure;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.size());
        const std::string csv = dir.file("touch.csv");
        std::vector<std::string> args = {"--scene", "backlit", "--frames", "80", "--csv", csv};
        args.insert(args.end(), c.at.begin(), c.at.end());
        const HostRun r = run_host(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto rows = read_csv(csv);
        ASSERT_EQ(rows.size(), 80u);
        EXPECT_EQ(num(rows[28], "target"), 512);
        if (base_exposure.empty()) base_exposure = rows[79].at("exp_decided_us");
        const int target = num(rows[79], "target");
        const double exposure = std::stod(rows[79].at("exp_decided_us")) * num(rows[79], "afe_decided");
        const double base = std::stod(base_exposure) * num(rows[28], "afe_decided");
        if (c.target_ratio == 1) {
            EXPECT_EQ(target, 512);
            EXPECT_NEAR(exposure / base, 1.0, 0.05);
        } else {
            EXPECT_GE(target, 512 * c.target_ratio);
            EXPECT_GE(exposure / base, c.exposure_ratio);
            const std::vector<SummaryLine> summary = read_summary(r.out);
            ASSERT_EQ(summary.size(), 2u) << r.out;
            EXPECT_EQ(summary[1].event, "ae-touch");
            EXPECT_EQ(summary[1].frame, 30);
        }
    }

    const HostRun af = run_host(dir, {"--af", "--sharpest", "600", "--frames", "80", "--at", "40:af-touch=200,200,800,600",
                                      "--at", "40:trigger"});
    ASSERT_EQ(af.status, 0) << af.err;
    const size_t centre = af.out.find("focus region: x 1800, y 1300, 400 x 400 (AF_HANDLE_V2 output item 2)\n");
    const size_t touched = af.out.find("focus region: x 200, y 200, 800 x 600 (AF_HANDLE_V2 output item 2)\n");
    ASSERT_NE(centre, std::string::npos) << af.out;
    ASSERT_NE(touched, std::string::npos) << af.out;
    EXPECT_LT(af.out.find("control at frame 40: af-touch=200,200,800,600"), touched);
    EXPECT_LT(touched, af.out.find("summary: the search done by the library at frame "));
    EXPECT_NE(af.out.find("controls: 2 (events of the run)"), std::string::npos) << af.out;
}

// A failed run leaves the user's CSV byte-identical and no temporary file beside it; a run that
// completes replaces it.
TEST(DemoHost, FailedRunLeavesTheCsvAsItWas) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    mkdir(dir.file("work").c_str(), 0755);
    const std::string csv = dir.file("work/run.csv");
    const std::string kept = "frame,scene\n1,2\n";
    std::ofstream(csv) << kept;
    mkdir(dir.file("garbage").c_str(), 0755);
    mkdir(dir.file("garbage/ae").c_str(), 0755);
    for (const char* file : {"garbage/ParameterDB.db", "garbage/ae/ParameterDB_ae.db"}) {
        std::ofstream(dir.file(file)) << std::string(4096, 'x');
    }
    const std::vector<std::vector<std::string>> failing = {
        {"--tuning", dir.file("garbage")},
        {"--libdir", dir.file("nowhere")},
        {"--af", "--libdir", dir.file("nowhere")},
    };
    for (const auto& args : failing) {
        SCOPED_TRACE(args[1]);
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--frames", "5", "--csv", csv});
        const HostRun r = run_host(dir, all);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(slurp(csv), kept);
        EXPECT_EQ(listExistingFolder(dir.file("work")), std::vector<std::string>{"run.csv"});
    }
    const HostRun good = run_host(dir, {"--frames", "5", "--csv", csv});
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(read_csv(csv).size(), 5u);
    EXPECT_EQ(listExistingFolder(dir.file("work")), std::vector<std::string>{"run.csv"});
}

// What a folder holds, each entry by its path under the folder: its kind, its number of names, its
// bytes (a file) or where it leads (a link). Nodes are never opened: a device or FIFO is described
// by its kind alone.
struct Entry {
    mode_t kind = 0;
    nlink_t names = 0;
    std::string bytes;
    bool operator==(const Entry& o) const { return kind == o.kind && names == o.names && bytes == o.bytes; }
};
std::map<std::string, Entry> folder_entries(const std::string& folder) {
    std::map<std::string, Entry> entries;
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(folder, error), end;
    for (; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        Entry e;
        e.kind = st.st_mode & S_IFMT;
        e.names = S_ISDIR(st.st_mode) ? 1 : st.st_nlink;
        if (S_ISREG(st.st_mode)) e.bytes = slurp(path);
        if (S_ISLNK(st.st_mode)) e.bytes = std::filesystem::read_symlink(path, error).string();
        entries[path.substr(folder.size() + 1)] = e;
    }
    return entries;
}

// A CSV of the host's with its header and `frames` rows.
bool is_csv(const std::string& text, size_t frames) {
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.rfind("frame,", 0) == 0 && lines == frames + 1;
}

// A character device made with mknod in the test's own folder, as the system's own /dev/null
// (1, 3) or /dev/full (1, 7); empty when this system lets the test make none or open it (no
// CAP_MKNOD, a folder mounted nodev), with the reason in *why.
bool make_device(const std::string& path, mode_t kind, dev_t device, std::string* why) {
    if (mknod(path.c_str(), kind | 0666, device) != 0) {
        *why = std::string("mknod: ") + std::strerror(errno);
        return false;
    }
    if (S_ISBLK(kind)) return true;  // never opened: the host must refuse it unopened
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        *why = std::string("the device stand-in cannot be opened: ") + std::strerror(errno);
        unlink(path.c_str());
        return false;
    }
    close(fd);
    return true;
}

// The output rule over every kind of file a --csv FILE can name. A missing or regular file of one
// name replaced by the rows (through a link, the link's target); a character device or a FIFO
// written in place and left a device or FIFO (the FIFO's reader comes once the host says it waits
// for one), a write it refuses failing the run; everything else
// refused before the run with one line, exit 1, and nothing written: a folder, a read-only file,
// a folder that takes no new file, a file with two names, a block device, and the run's own
// inputs whatever name reaches them (the picture, a tuning database, a file of the tuning it
// keeps). After each run the test's folder holds exactly what it held, but for the file the rows
// went to: no temporary file, no link or node replaced.
TEST(DemoHost, CsvReplacesOnlyARegularFileThatIsNoneOfTheRunsInputs) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string w = dir.file("work");
    mkdir(w.c_str(), 0755);
    const std::string kt = w + "/kt";
    const HostRun kept = run_host(dir, {"--frames", "1", "--keep-tuning", kt});
    ASSERT_EQ(kept.status, 0) << kept.err;
    if (kept.out.find("comes with the test suite") != std::string::npos) GTEST_SKIP() << "no demo tuning";
    const bool images = run_host(dir, {"--help"}).out.find("(not in this build)") == std::string::npos;
    std::string pgm = "P5\n64 48\n255\n" + std::string(64 * 48, '\x80');
    std::ofstream(w + "/pic.pgm", std::ios::binary) << pgm;
    symlink("pic.pgm", (w + "/alias.csv").c_str());
    std::ofstream(w + "/target.csv") << "mine";
    symlink("target.csv", (w + "/link.csv").c_str());
    symlink("new.csv", (w + "/dangling.csv").c_str());
    std::ofstream(w + "/hard.csv") << "mine";
    link((w + "/hard.csv").c_str(), (w + "/hard2.csv").c_str());
    std::ofstream(w + "/kept.csv") << "mine";
    chmod((w + "/kept.csv").c_str(), 0444);
    mkdir((w + "/ro").c_str(), 0755);
    std::ofstream(w + "/ro/open.csv") << "mine";
    const ReadOnlyFolder read_only(w + "/ro");
    mkfifo((w + "/fifo").c_str(), 0644);
    std::string why_no_device;
    const bool devices = make_device(w + "/null", S_IFCHR, makedev(1, 3), &why_no_device) &&
                         make_device(w + "/full", S_IFCHR, makedev(1, 7), &why_no_device) &&
                         make_device(w + "/disk", S_IFBLK, makedev(0, 0), &why_no_device);

    enum class Reader { kNone, kReads, kCloses };  // a thread at the FIFO: reads it all, or closes at once
    enum class Needs { kNothing, kPicture, kDevices };
    struct Case {
        std::string csv;      // under the work folder
        std::string err;      // the whole of standard error; empty: the run completes
        bool refused;         // before the run: nothing on standard output
        std::string written;  // the file the rows go to, under the work folder ("": none)
        Reader reader;
        std::vector<std::string> args;  // the run's options; none: the kept tuning's exposure run
        Needs needs;
    };
    const std::string cannot = "cam3a_host: cannot write " + w + "/";
    // The reader of the FIFO comes once the host says it waits for one.
    const std::string waiting = "cam3a_host: waiting for a program to read the FIFO " + w + "/fifo\n";
    const Reader none = Reader::kNone;
    const Needs any = Needs::kNothing;
    const std::vector<std::string> on_kt = {};
    // The device stand-ins' rows come last: where none can be made, the test stops there, skipped.
    const Case cases[] = {
        {"new.csv", "", false, "new.csv", none, on_kt, any},
        {"target.csv", "", false, "target.csv", none, on_kt, any},
        {"link.csv", "", false, "target.csv", none, on_kt, any},
        {"dangling.csv", "", false, "new.csv", none, on_kt, any},
        {"fifo", waiting, false, "", Reader::kReads, on_kt, any},
        {"fifo", waiting + cannot + "fifo: Broken pipe\n", false, "", Reader::kCloses, on_kt, any},
        {"missing/run.csv", cannot + "missing/run.csv: the folder " + w + "/missing does not exist\n", true, "", none,
         on_kt, any},
        {"ro", cannot + "ro: it is a folder\n", true, "", none, on_kt, any},
        {"kept.csv", cannot + "kept.csv: the file is read-only\n", true, "", none, on_kt, any},
        {"ro/open.csv", cannot + "ro/open.csv: the folder " + w + "/ro refuses new files (Permission denied; the "
                        "output is written to a new file there first)\n", true, "", none, on_kt, any},
        {"hard.csv", cannot + "hard.csv: the file has 2 names (hard links): replacing it would part them and writing "
                     "it in place could leave them all half-written, so it is left as it is\n",
         true, "", none, on_kt, any},
        {"pic.pgm", cannot + "pic.pgm: it is the run's picture " + w + "/pic.pgm\n", true, "", none,
         {"--tuning", kt, "--scene", w + "/pic.pgm"}, Needs::kPicture},
        {"alias.csv", cannot + "alias.csv (a link to " + w + "/pic.pgm): it is the run's picture " + w + "/pic.pgm\n",
         true, "", none, {"--tuning", kt, "--picture", w + "/pic.pgm"}, Needs::kPicture},
        {"kt/ae/ParameterDB_ae.db", cannot + "kt/ae/ParameterDB_ae.db: it is the run's tuning database " + kt +
                                        "/ae/ParameterDB_ae.db\n", true, "", none, on_kt, any},
        // The tuning a refused run was to keep is not kept: the folder stays new.
        {"kt2/af/ParameterDB_af.db", cannot + "kt2/af/ParameterDB_af.db: it is a file of the run's tuning " + w +
                                         "/kt2/af/ParameterDB_af.db\n",
         true, "", none, {"--keep-tuning", w + "/kt2"}, any},
        {"null", "", false, "", none, on_kt, Needs::kDevices},
        {"full", cannot + "full: No space left on device\n", false, "", none, on_kt, Needs::kDevices},
        {"disk", cannot + "disk: it is a block device: the output would overwrite the data it holds\n", true, "", none,
         on_kt, Needs::kDevices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv + " " + c.err);
        if (c.needs == Needs::kDevices && !devices) GTEST_SKIP() << "no device stand-in here: " << why_no_device;
        if (c.needs == Needs::kPicture && !images) continue;
        const std::map<std::string, Entry> before = folder_entries(w);
        std::vector<std::string> args = c.args.empty() ? std::vector<std::string>{"--tuning", kt} : c.args;
        args.insert(args.end(), {"--frames", "3", "--csv", w + "/" + c.csv});
        std::string got;
        std::thread reader;
        std::ofstream(dir.file("stderr"), std::ios::trunc);
        if (c.reader != Reader::kNone) {
            reader = std::thread([&] {
                // Opened whether or not the line came, so that a host that waits without it ends
                // and the test fails on its standard error rather than hanging.
                wait_for([&] { return slurp(dir.file("stderr")).find(waiting) != std::string::npos; });
                const int fd = open((w + "/fifo").c_str(), O_RDONLY);
                if (fd < 0) return;
                char buf[4096];
                ssize_t n = 0;
                while (c.reader == Reader::kReads && (n = read(fd, buf, sizeof buf)) > 0) {
                    got.append(buf, static_cast<size_t>(n));
                }
                close(fd);
            });
        }
        const HostRun r = run_host(dir, args);
        if (reader.joinable()) {
            // A reader still waiting for a writer (a host that never opened the FIFO) is let go.
            const int fd = open((w + "/fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            reader.join();
        }
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() || c.err == waiting ? 0 : 1);
        if (c.refused) {
            EXPECT_EQ(r.out, "");
        }
        if (c.reader == Reader::kReads) {
            EXPECT_TRUE(is_csv(got, 3)) << got;
        }
        std::map<std::string, Entry> after = folder_entries(w);
        if (!c.written.empty()) {
            const Entry e = after[c.written];
            EXPECT_EQ(e.kind, static_cast<mode_t>(S_IFREG));
            EXPECT_TRUE(is_csv(e.bytes, 3)) << e.bytes;
            // The rows' file as it was but for its bytes (a new one is the run's).
            if (before.count(c.written)) {
                EXPECT_EQ(e.names, before.at(c.written).names);
                after[c.written].bytes = before.at(c.written).bytes;
            } else {
                after.erase(c.written);
            }
        }
        for (const auto& [name, e] : after) {
            if (!before.count(name) || !(before.at(name) == e)) ADD_FAILURE() << "changed or new: " << name;
        }
        for (const auto& [name, e] : before) {
            if (!after.count(name)) ADD_FAILURE() << "gone: " << name;
        }
        // The next row starts from the user's files as they were.
        std::ofstream(w + "/target.csv") << "mine";
        unlink((w + "/new.csv").c_str());
    }
}

// A run ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT (Ctrl-\) ends by that signal and leaves nothing
// of its own: no scratch tuning under TMPDIR, no temporary CSV beside the user's, which stays as it
// was, no tuning it was to keep (the folder it made for it gone). Each is sent once the temporary
// CSV is there, the run under way.
TEST(DemoHost, RunEndedBySignalLeavesNothingBehind) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), work = dir.file("work"), keep = dir.file("keep");
    mkdir(tmp.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    mkdir(keep.c_str(), 0755);
    const std::string csv = work + "/run.csv";
    std::ofstream(csv) << "mine";
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    const struct {
        int sig;
        bool kept;  // the run keeps its tuning in a folder of its own under keep/
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGQUIT, false}, {SIGTERM, true}};
    cam3a_test::no_core_files();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.kept ? ", a kept tuning" : ""));
        std::vector<std::string> args = {"--frames", "100000", "--csv", csv};
        if (c.kept) args.insert(args.end(), {"--keep-tuning", keep + "/kt"});
        const pid_t pid = start_program(host_path(), args, dir.file("stdout"), dir.file("stderr"));
        ASSERT_GT(pid, 0);
        // Under way: the temporary CSV beside run.csv (the tuning is written before it).
        const bool under_way = wait_for([&] { return listExistingFolder(work).size() > 1; });
        const size_t scratch = listExistingFolder(tmp).size();
        const size_t kept = listExistingFolder(keep).size();
        const int status = cam3a_test::end_program(pid, under_way ? c.sig : SIGKILL);
        ASSERT_TRUE(under_way) << "the run wrote no temporary CSV: " << slurp(dir.file("stderr"));
        EXPECT_EQ(scratch, c.kept ? 0u : 1u) << "the scratch tuning under TMPDIR";
        EXPECT_EQ(kept, c.kept ? 1u : 0u) << "the kept tuning";
        EXPECT_TRUE(cam3a_test::ended_by(status, c.sig)) << status;
        EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
        EXPECT_EQ(listExistingFolder(keep), std::vector<std::string>());
        EXPECT_EQ(listExistingFolder(work), std::vector<std::string>{"run.csv"});
        EXPECT_EQ(slurp(csv), "mine");
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define CAM3A_HOST_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAM3A_HOST_TEST_SANITIZED 1
#endif
#endif

// Whether the program got as far as its main: not stopped by the loader (127, or a signal) or by
// a static initialiser that found no memory (abort: a signal).
#ifndef CAM3A_HOST_TEST_SANITIZED
bool main_began(const HostRun& r) { return r.status != 127 && r.status != -1 && r.status != 134; }
#endif

// A run that fails or is refused leaves nothing it made: no scratch tuning under TMPDIR, no
// temporary CSV, the user's CSV as it was, and no --keep-tuning folder or the folders made for it
// (a folder it found empty stays, empty). The runs: refused after the tuning was written (a
// sharpest position beyond the lens travel, exit 2); failed (no libraries, exit 1); a disk that
// fills while the tuning is written (a file size limit, exit 1, one line); memory that runs out
// wherever it may (an address space limit stepped up from 8 MiB by 1 MiB until a run completes: the
// loader or a library failing says so, an allocation of the host's ends the run with one line,
// never an abort, exit 1).
TEST(DemoHost, FailedOrRefusedRunLeavesNothingBehind) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), work = dir.file("work");
    mkdir(tmp.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    mkdir((work + "/empty").c_str(), 0755);
    const std::string csv = work + "/run.csv";
    std::ofstream(csv) << "mine";
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    const auto left_as_it_was = [&] {
        EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
        EXPECT_EQ(listExistingFolder(work), (std::vector<std::string>{"empty", "run.csv"}));
        EXPECT_EQ(listExistingFolder(work + "/empty"), std::vector<std::string>());
        EXPECT_EQ(slurp(csv), "mine");
    };
    const std::string beyond = "cam3a_host: --sharpest 900 lies outside the lens travel";
    const struct {
        std::vector<std::string> args;
        rlim_t file_size;  // 0: no limit
        int exit;
        std::string err;   // standard error begins so
        bool one_line;     // and is that line alone
    } cases[] = {
        {{"--af", "--sharpest", "900", "--keep-tuning", work + "/kt"}, 0, 2, beyond, true},
        {{"--af", "--sharpest", "900", "--keep-tuning", work + "/new/deeper/kt"}, 0, 2, beyond, true},
        {{"--af", "--sharpest", "900", "--keep-tuning", work + "/empty"}, 0, 2, beyond, true},
        {{"--keep-tuning", work + "/kt", "--libdir", dir.file("nowhere")}, 0, 1, "libmerrow.so.0 ", false},
        {{"--keep-tuning", work + "/kt"}, 16 * 1024, 1, "cam3a_host: demo tuning not written to " + work + "/kt: ", true},
        {{"--keep-tuning", work + "/kt"}, 64 * 1024, 1, "cam3a_host: demo tuning not written to " + work + "/kt: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[c.args.size() - 1] + " " + std::to_string(c.file_size));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "5", "--csv", csv});
        const HostRun r = c.file_size ? cam3a_test::run_limited(host_path(), args, dir.file("stdout"), dir.file("stderr"),
                                                                RLIMIT_FSIZE, c.file_size)
                                      : run_host(dir, args);
        EXPECT_EQ(r.status, c.exit) << r.err;
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        if (c.one_line) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        left_as_it_was();
    }
#ifndef CAM3A_HOST_TEST_SANITIZED
    bool stopped = false;  // a run that the memory limit stopped in the host's own allocation
    for (rlim_t kib = 8 * 1024; kib <= 64 * 1024; kib += 1024) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        const HostRun r = cam3a_test::run_limited(host_path(), {"--frames", "3", "--keep-tuning", work + "/kt", "--csv", csv},
                                                  dir.file("stdout"), dir.file("stderr"), RLIMIT_AS, kib * 1024);
        if (r.status == 0) break;
        // Too little to map the program's own libraries, or for the static initialisers: the loader
        // or an abort stops it before its main, having made nothing (where that happens depends on
        // the build).
        if ((r.status == 127 && r.err.find("error while loading shared libraries") != std::string::npos) ||
            (!main_began(r) && r.err.find("terminate called without an active exception") != std::string::npos)) {
            left_as_it_was();
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.err;
        if (r.err.find("the run stopped") != std::string::npos) {
            stopped = true;
            EXPECT_EQ(r.err, "cam3a_host: the run stopped: out of memory\n");
        }
        left_as_it_was();
    }
    EXPECT_TRUE(stopped) << "no limit ended the run in an allocation of the host's";
#endif
}

#ifndef CAM3A_HOST_TEST_SANITIZED
// The host under an address space limit of `kib` KiB, with TMPDIR set to `tmp`: run as run_limited
// runs it, from a thread of its own (the environment is handed to the program, not set here).
HostRun run_host_limited(const std::vector<std::string>& args, const std::string& tmp, rlim_t kib,
                         const std::string& out, const std::string& err) {
    const std::string exe = host_path();
    const std::vector<char*> argv = cam3a_test::argument_list(exe, args);
    std::vector<std::string> env_text = {"TMPDIR=" + tmp};
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env_text.push_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls a forked child of a threaded program may make, until the program runs.
        const struct rlimit bound = {kib * 1024, kib * 1024};
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || setrlimit(RLIMIT_AS, &bound) != 0) _exit(126);
        execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return cam3a_test::finish_program(pid, out, err);
}

// Memory that runs out anywhere in a run, once the program's main has begun, ends the run with
// exit 1 and a line on standard error, and leaves nothing it made: no scratch tuning under TMPDIR,
// no temporary CSV, the user's CSV as it was, no --keep-tuning folder. Each run kind (exposure,
// white balance, focus with its scratch tuning, focus keeping its tuning, each with a CSV) is run
// under an address space
// limit stepped by 100 KiB across the band where it fails: from the lowest limit at which main
// begins (found by bisection with --help; below it the loader or a static initialiser stops the
// program, which has made nothing) up to where the run completes at five steps in a row. The
// kinds run side by side, each in its own folders.
TEST(DemoHost, OutOfMemoryAnywhereLeavesNothing) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    constexpr rlim_t kStep = 100;  // KiB
    // The band's foot: main begins at `high`, not at `low`.
    rlim_t low = 1024, high = 256 * 1024;
    const auto help = [&](rlim_t kib) {
        return run_host_limited({"--help"}, dir.path(), kib, dir.file("stdout"), dir.file("stderr"));
    };
    ASSERT_FALSE(main_began(help(low)));
    ASSERT_TRUE(main_began(help(high)));
    while (high - low > kStep) {
        const rlim_t mid = (low + high) / 2;
        (main_began(help(mid)) ? high : low) = mid;
    }
    const rlim_t foot = high;
    // The focus runs write the demo's tuning, to a scratch folder or to the folder they keep it
    // in, and fail at every step until it is written; the exposure and white-balance runs, whose
    // libraries need more, run on a tuning kept beforehand, so that their long band costs little.
    const std::string kept = dir.file("kept");
    ASSERT_EQ(run_host(dir, {"--frames", "1", "--keep-tuning", kept}).status, 0);
    const struct Kind {
        const char* name;
        std::vector<std::string> args;
        bool keeps;
    } kinds[] = {
        {"exposure", {"--frames", "3", "--tuning", kept}, false},
        {"white balance", {"--light", "D65", "--frames", "3", "--tuning", kept}, false},
        {"focus", {"--af", "--frames", "30"}, false},
        {"focus keeping its tuning", {"--af", "--frames", "30"}, true},
    };
    const auto step_across = [&](const Kind& k, int index) {
        const std::string base = dir.file("kind" + std::to_string(index));
        const std::string tmp = base + "/tmp", work = base + "/work", csv = work + "/run.csv", kt = work + "/kt";
        for (const std::string& folder : {base, tmp, work}) mkdir(folder.c_str(), 0755);
        std::vector<std::string> args = k.args;
        args.insert(args.end(), {"--csv", csv});
        if (k.keeps) args.insert(args.end(), {"--keep-tuning", kt});
        int completed = 0;
        rlim_t kib = foot;
        for (; completed < 5; kib += kStep) {
            SCOPED_TRACE(std::string(k.name) + " under " + std::to_string(kib) + " KiB");
            std::ofstream(csv) << "mine";
            const HostRun r = run_host_limited(args, tmp, kib, base + "/stdout", base + "/stderr");
            EXPECT_TRUE(main_began(r)) << r.status << ": " << r.err;
            EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
            if (r.status == 0) {
                ++completed;
                std::filesystem::remove_all(kt);
                continue;
            }
            completed = 0;
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_TRUE(!r.err.empty() && r.err.back() == '\n') << r.err;
            EXPECT_EQ(listExistingFolder(work), std::vector<std::string>{"run.csv"});
            EXPECT_EQ(slurp(csv), "mine");
            if (kib > foot + 256 * 1024) {
                ADD_FAILURE() << k.name << ": no run completed";
                return;
            }
        }
        // The band, for the record: it depends on the build.
        std::printf("%s: main begins at %llu KiB, the run completes from %llu KiB\n", k.name,
                    static_cast<unsigned long long>(foot), static_cast<unsigned long long>(kib - 5 * kStep));
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) threads.emplace_back(step_across, kinds[i], i);
    for (std::thread& t : threads) t.join();
}
#endif

// A name with a line break in it, as any file name may hold: each line the host prints that names
// a file stays one line, the name's control characters escaped ("\n"), in every message on
// standard error that names a file the user gave (each of them below) and in the report's lines
// that name the tuning and the picture.
TEST(DemoHost, NamesWithALineBreakStayOnTheirLine) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string odd = dir.file("line\nbreak");
    const auto shown = [](std::string name) {
        for (size_t at = 0; (at = name.find('\n', at)) != std::string::npos; at += 2) name.replace(at, 1, "\\n");
        return name;
    };
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    const HostRun kept = run_host(dir, {"--frames", "1", "--keep-tuning", odd + "/kept"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    if (kept.out.find("comes with the test suite") != std::string::npos) return;
    ASSERT_EQ(kept.err, "");
    // The tuning kept, as the host tells it.
    EXPECT_NE(kept.out.find("\ntuning: the demo's own (AE target 512, touch metering on; AWB calibrated on the "
                            "camera), kept in " + shown(odd) + "/kept;"),
              std::string::npos)
        << kept.out;
    ASSERT_TRUE(cam3a_test::writeFile(odd + "/file", "mine"));
    ASSERT_EQ(mkdir((odd + "/libs").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((odd + "/libs/libmerrow.so.0").c_str(), 0644), 0);
    // A tuning whose auto-exposure map database is no database, and one without its focus map.
    for (const char* folder : {"/garbage", "/garbage/ae", "/nomap"}) ASSERT_EQ(mkdir((odd + folder).c_str(), 0755), 0);
    ASSERT_TRUE(cam3a_test::writeFile(odd + "/garbage/ParameterDB.db", std::string(4096, 'x')));
    ASSERT_TRUE(cam3a_test::writeFile(odd + "/garbage/ae/ParameterDB_ae.db", std::string(4096, 'x')));
    ASSERT_EQ(mkdir((odd + "/nomap/af").c_str(), 0755), 0);
    ASSERT_TRUE(cam3a_test::writeFile(odd + "/nomap/af/ParameterDB_af.db", slurp(odd + "/kept/af/ParameterDB_af.db")));
    const std::string tmp = odd + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string tmpdir;  // TMPDIR; empty: the test's scratch
        int status;
        std::string line;  // the first line on standard error, or how it begins (ending in ": ")
    } cases[] = {
        {"--tuning that is no folder", {"--tuning", odd + "/none"}, "", 1,
         "cam3a_host: the tuning folder " + shown(odd) + "/none is not a folder"},
        {"--tuning whose database is none", {"--tuning", odd + "/garbage"}, "", 1,
         "cam3a_host: cannot read the auto-exposure tuning in " + shown(odd) + "/garbage: "},
        {"--tuning without its focus map", {"--af", "--tuning", odd + "/nomap"}, "", 1,
         "cam3a_host: " + shown(odd) + "/nomap/af/ParameterDB.db: No such file or directory; refused, as the "
             "library would load no tuning from it"},
        {"--keep-tuning that holds files", {"--keep-tuning", odd + "/kept"}, "", 1,
         "cam3a_host: --keep-tuning " + shown(odd) + "/kept: the folder is not empty, and a tuning kept there would "
             "be lost; name a new or empty folder (or remove this one first)"},
        {"--keep-tuning that is a file", {"--keep-tuning", odd + "/file"}, "", 1,
         "cam3a_host: --keep-tuning " + shown(odd) + "/file: that is not a folder"},
        {"--keep-tuning that leads nowhere", {"--keep-tuning", odd + "/new/.."}, "", 1,
         "cam3a_host: --keep-tuning " + shown(odd) + "/new/..: " + shown(odd) +
             "/new does not exist, so the .. after it leads nowhere"},
        {"a TMPDIR that does not exist", {}, odd + "/none", 1,
         "cam3a_host: no scratch folder for the demo tuning in " + shown(odd) + "/none: No such file or directory"},
        {"--csv in a folder that does not exist", {"--csv", odd + "/none/run.csv"}, "", 1,
         "cam3a_host: cannot write " + shown(odd) + "/none/run.csv: the folder " + shown(odd) +
             "/none does not exist"},
        {"--picture that does not exist", {"--picture", odd + "/none.png"}, "", 1,
         "cam3a_host: cannot read image " + shown(odd) + "/none.png: "},
        {"--scene image: that does not exist", {"--scene", "image:" + odd + "/none.png"}, "", 1,
         "cam3a_host: cannot read image " + shown(odd) + "/none.png: "},
        {"a library that is no file", {"--libdir", odd + "/libs"}, "", 1,
         "cam3a_host: cannot load " + shown(odd) + "/libs/libmerrow.so.0: not a regular file"},
        {"libraries that are missing", {"--version", "--libdir", odd + "/none"}, "", 1,
         "libmerrow.so.0 auto exposure        load failed: " + shown(odd) +
             "/none/libmerrow.so.0: cannot open shared object file: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cam3a_test::EnvFor tmpdir("TMPDIR", c.tmpdir.empty() ? tmp : c.tmpdir);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--frames", "2"});
        const HostRun r = run_host(dir, args);
        EXPECT_EQ(r.status, c.status);
        const std::string first = r.err.substr(0, r.err.find('\n'));
        if (c.line.back() == ' ') {
            EXPECT_EQ(first.rfind(c.line, 0), 0u) << r.err;
        } else {
            EXPECT_EQ(first, c.line) << r.err;
        }
        // Every other line is one of its own: another library's, or the count of those that failed.
        for (const std::string& line : split(r.err.substr(r.err.find('\n') + 1), '\n')) {
            EXPECT_TRUE(line.rfind("lib", 0) == 0 || line == "cam3a_host: some libraries failed to load") << line;
        }
        EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
    }
}

// Descriptors that run out (`ulimit -n`) fail an open with "Too many open files", and that is what
// the run says: at each limit from 20 down to the one at which the program cannot get to run (the
// system's loader, or a sanitizer's runtime, short of them), the exposure, white-balance and focus
// runs each exit 0, or exit non-zero with their lines on standard error naming that cause, never
// another (a file "unreadable", a database "unable to open" without why); and, exit 0 or not, a
// run leaves nothing of its own: no scratch tuning in TMPDIR, no temporary CSV, and a tuning it
// was to keep only when it exits 0, whole (the cleanup holds back its descriptors from the start).
TEST(DemoHost, DescriptorsThatRunOutAreNamedAsTheCause) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    const std::string kept = dir.file("kept");
    const struct {
        const char* what;
        std::vector<std::string> args;
    } runs[] = {
        {"exposure", {"--frames", "5"}},
        {"white balance", {"--light", "A:D65@3", "--frames", "5"}},
        {"focus", {"--af"}},
        {"exposure, its tuning kept", {"--frames", "5", "--keep-tuning", kept}},
    };
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    for (const auto& run : runs) {
        bool started = false;
#ifdef CAM3A_HOST_TEST_SANITIZED
        // Each run takes several times as long under the sanitizers; every run kind completes at
        // 12 descriptors and more in every build, so the sanitized table starts there.
        constexpr rlim_t kTop = 12;
#else
        constexpr rlim_t kTop = 20;
#endif
        for (rlim_t n = kTop; n >= 3; --n) {
            SCOPED_TRACE(std::string(run.what) + ", ulimit -n " + std::to_string(n));
            std::vector<std::string> args = run.args;
            args.insert(args.end(), {"--csv", out + "/run.csv"});
            const HostRun r = cam3a_test::run_limited(host_path(), args, dir.file("stdout"), dir.file("stderr"),
                                                      RLIMIT_NOFILE, n);
            // Where the program cannot get to run (short_of_descriptors_to_run), the table ends; a
            // sanitizer's runtime that ends it so mid-run, by an exit of its own, leaves what the
            // run had made, which the next run kind must not find.
            if (cam3a_test::short_of_descriptors_to_run(r)) {
                for (const std::string& folder : {tmp, out}) {
                    for (const std::string& name : listExistingFolder(folder)) {
                        std::filesystem::remove_all(folder + "/" + name);
                    }
                }
                std::filesystem::remove_all(kept);
                break;
            }
            started = true;
            if (r.status != 0 || !r.err.empty()) {
                EXPECT_NE(r.err.find("Too many open files"), std::string::npos) << r.status << "\n" << r.err;
            }
            // The CSV is the run's output, written whole when it exits 0; no temporary file beside it.
            EXPECT_EQ(listExistingFolder(out),
                      r.status == 0 ? std::vector<std::string>{"run.csv"} : std::vector<std::string>());
            std::filesystem::remove(out + "/run.csv");
            const std::vector<std::string> left = listExistingFolder(tmp);
            EXPECT_TRUE(left.empty()) << left.front();
            for (const std::string& name : left) std::filesystem::remove_all(tmp + "/" + name);
            // The kept tuning, its seven files, only with a run that exits 0.
            size_t files = 0;
            std::error_code error;
            for (std::filesystem::recursive_directory_iterator it(kept, error), end; !error && it != end;
                 it.increment(error)) {
                files += it->is_regular_file();
            }
            EXPECT_EQ(files, run.args.back() == kept && r.status == 0 ? 7u : 0u);
            EXPECT_TRUE(r.status == 0 || access(kept.c_str(), F_OK) != 0) << kept;
            std::filesystem::remove_all(kept);
        }
        EXPECT_TRUE(started) << run.what;
    }
}

// A library of --libdir that is there but is no regular file (a FIFO, which the loader would wait
// on for ever without a word) is refused before anything loads or is made, with one line and exit
// 1, whichever of the four it is and in --version too: no scratch tuning, no kept tuning, the CSV
// as it was. A folder of links to the libraries loads them.
TEST(DemoHost, LibraryThatIsNoRegularFileIsRefused) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), libs = dir.file("lib dir"), csv = dir.file("run.csv"),
                      kt = dir.file("kt");
    mkdir(tmp.c_str(), 0755);
    mkdir(libs.c_str(), 0755);
    std::ofstream(csv) << "mine";
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    // Links to the build's libraries, by every name; the four by their sonames (lib<name>.so.N).
    const std::string built = cam3a_demo::program_folder() + "/../lib";
    std::vector<std::string> sonames;
    for (const std::string& name : listExistingFolder(built)) {
        const size_t so = name.find(".so");
        if (so == std::string::npos) continue;
        ASSERT_EQ(symlink((built + "/" + name).c_str(), (libs + "/" + name).c_str()), 0);
        const std::string after = name.substr(so + 3);
        if (after.size() > 1 && after[0] == '.' && after.find('.', 1) == std::string::npos &&
            name.rfind("libVaultrix", 0) != 0) {
            sonames.push_back(name);
        }
    }
    ASSERT_EQ(sonames.size(), 4u);
    const HostRun linked = run_host(dir, {"--frames", "3", "--libdir", libs});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_NE(linked.out.find("all four libraries loaded"), std::string::npos) << linked.out;
    for (const std::string& soname : sonames) {
        for (const bool version : {false, true}) {
            if (version && soname != sonames.back()) continue;
            SCOPED_TRACE(soname + (version ? " --version" : ""));
            const std::string path = libs + "/" + soname;
            ASSERT_EQ(unlink(path.c_str()), 0);
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            const std::vector<std::string> args =
                version ? std::vector<std::string>{"--version", "--libdir", libs}
                        : std::vector<std::string>{"--frames", "3", "--libdir", libs, "--keep-tuning", kt, "--csv", csv};
            const pid_t pid = start_program(host_path(), args, dir.file("stdout"), dir.file("stderr"));
            ASSERT_GT(pid, 0);
            const int status = cam3a_test::wait_end(pid);
            ASSERT_NE(status, -1) << "the host waits on the FIFO";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            EXPECT_EQ(slurp(dir.file("stderr")), "cam3a_host: cannot load " + path + ": not a regular file\n");
            EXPECT_EQ(slurp(dir.file("stdout")), "");
            EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
            EXPECT_NE(access(kt.c_str(), F_OK), 0);
            EXPECT_EQ(slurp(csv), "mine");
            ASSERT_EQ(unlink(path.c_str()), 0);
            ASSERT_EQ(symlink((built + "/" + soname).c_str(), path.c_str()), 0);
        }
    }
}

// A FIFO as the CSV that no program reads yet is waited on, with one line saying so: a reader that
// comes after gets the rows, the run completes. A signal while the run waits ends it by that
// signal with nothing of its own left.
TEST(DemoHost, CsvFifoWithoutAReaderIsWaitedOnWithALine) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), fifo = dir.file("rows fifo");
    mkdir(tmp.c_str(), 0755);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    const std::string waiting = "cam3a_host: waiting for a program to read the FIFO " + fifo + "\n";
    for (const bool read : {true, false}) {
        SCOPED_TRACE(read ? "a late reader" : "a signal");
        const pid_t pid = start_program(host_path(), {"--frames", "3", "--csv", fifo}, dir.file("stdout"), dir.file("stderr"));
        ASSERT_GT(pid, 0);
        const bool said = wait_for([&] { return slurp(dir.file("stderr")) == waiting; });
        if (!read || !said) {
            const int status = cam3a_test::end_program(pid, said ? SIGTERM : SIGKILL);
            ASSERT_TRUE(said) << slurp(dir.file("stderr"));
            EXPECT_TRUE(cam3a_test::ended_by(status, SIGTERM)) << status;
            EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
            continue;
        }
        std::string rows;
        const int fd = open(fifo.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) rows.append(buf, static_cast<size_t>(n));
        close(fd);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(slurp(dir.file("stderr")), waiting);
        EXPECT_TRUE(is_csv(rows, 3)) << rows;
        EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
    }
    struct stat st;
    EXPECT_TRUE(lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

// "--csv -" writes the rows to standard output, and the report goes to standard error.
TEST(DemoHost, CsvToStandardOutput) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const HostRun r = run_host(dir, {"--frames", "5", "--csv", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream(dir.file("out.csv")) << r.out;
    const auto rows = read_csv(dir.file("out.csv"));
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(num(rows[4], "frame"), 5);
    EXPECT_NE(r.err.find("summary"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
}

// What a descriptor of the test's own reads until its end (a pipe's or a FIFO's read end, whose
// writers are all gone).
std::string read_to_end(int fd) {
    std::string got;
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fd, buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
}

// The inode of a file; 0 when it is not there.
ino_t inode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A descriptor of the test's own, close-on-exec, moved above the numbers a run's descriptors take.
int high(int fd) {
    if (fd < 0) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 20);
    close(fd);
    return moved;
}

// A --csv name that leads to a stream the host was started with is written in place through that
// stream, as "-" is, whatever the stream is: its rows after what the stream holds, the report on
// the other stream (standard error when the rows take standard output), exit 0, and a regular
// file behind it never replaced (its inode and the user's line kept); or refused with one line,
// exit 1, the file as it was. A table: each name (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, /proc/thread-self/fd/N, the name of the file standard output or standard error
// goes to, and a link to each, on three of the ways) against each way its stream can stand: a file opened with O_TRUNC
// (`>`) or O_APPEND (`>>`) that holds a line of the user's written through the same open file; a
// pipe; /dev/null; a FIFO with a reader; closed; and two that take no write, which fail the run with
// the reason (/dev/full, a pipe whose reader left). Then: a stream open for reading only and one
// that is a file of the run's tuning, refused; the focus run with standard output and error on
// one log (`> both.log 2>&1`) and the white-balance run's (`>> log`), each with its rows, its
// summary and (focus) its goal in the log, each line whole.
TEST(DemoHost, CsvAtAStreamIsWrittenThroughThatStream) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), kt = dir.file("kt"), work = dir.file("work");
    mkdir(tmp.c_str(), 0755);
    mkdir(work.c_str(), 0755);
    const HostRun kept = run_host(dir, {"--frames", "1", "--keep-tuning", kt});
    ASSERT_EQ(kept.status, 0) << kept.err;
    if (kept.out.find("comes with the test suite") != std::string::npos) GTEST_SKIP() << "no demo tuning";
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    using cam3a_test::Descriptor;
    const int create = O_WRONLY | O_CREAT | O_TRUNC;
    const std::string log = work + "/stream.log", out = work + "/out", err = work + "/err", fifo = work + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string earlier = "an earlier line\n", mine = "line 1 of my log\n";

    struct Name {
        std::string csv;
        int fd;      // the descriptor it leads to
        bool plain;  // the name of the file the stream goes to: only where the stream is a file
        bool linked = false;
    };
    std::vector<Name> names = {
        {"/dev/stdout", 1, false},     {"/dev/stderr", 2, false},     {"/dev/fd/1", 1, false},
        {"/dev/fd/2", 2, false},       {"/dev/fd/3", 3, false},       {"/proc/self/fd/1", 1, false},
        {"/proc/self/fd/3", 3, false}, {"/proc/thread-self/fd/2", 2, false},
        {log, 1, true},                {log, 2, true},
    };
    // A link to each, beside the stream's file.
    for (size_t i = 0, n = names.size(); i < n; ++i) {
        const std::string link = work + "/link" + std::to_string(i) + ".csv";
        ASSERT_EQ(symlink(names[i].csv.c_str(), link.c_str()), 0);
        names.push_back({link, names[i].fd, names[i].plain, true});
    }
    ASSERT_TRUE(cam3a_test::writeFile(out, "") && cam3a_test::writeFile(err, ""));
    const std::vector<std::string> listed = cam3a_test::listFolder(work);
    enum class Stands { kTruncated, kAppended, kPipe, kNull, kFifo, kClosed, kFull, kLeftPipe };
    const std::pair<Stands, const char*> ways[] = {
        {Stands::kTruncated, "a file (>)"},
        {Stands::kAppended, "a file (>>)"},
        {Stands::kPipe, "a pipe"},
        {Stands::kNull, "/dev/null"},
        {Stands::kFifo, "a FIFO"},
        {Stands::kClosed, "closed"},
        {Stands::kFull, "/dev/full"},
        {Stands::kLeftPipe, "a pipe whose reader left"},
    };
    const bool full = access("/dev/full", W_OK) == 0;
    const char* const stream_names[] = {"standard input", "standard output", "standard error", "descriptor 3"};
    for (const Name& name : names) {
        for (const auto& [stands, how] : ways) {
            const bool file = stands == Stands::kTruncated || stands == Stands::kAppended;
            // A link to a name, on a file by `>>`, a pipe and closed; the streams that take no write
            // by the names themselves.
            const bool fails = stands == Stands::kFull || stands == Stands::kLeftPipe;
            const bool by_link = stands == Stands::kAppended || stands == Stands::kPipe || stands == Stands::kClosed;
            if ((name.plain && !file) || (name.linked && !by_link) || (stands == Stands::kFull && !full)) continue;
            SCOPED_TRACE(name.csv + " to " + stream_names[name.fd] + ", which is " + how);
            unlink(log.c_str());
            // The standard streams that are not the stream: files of their own.
            std::vector<Descriptor> fds = {Descriptor::open(1, out, create), Descriptor::open(2, err, create)};
            int own = -1;     // the test's end: the file, the pipe's read end, the FIFO's reader
            int writer = -1;  // the pipe's write end, the program's
            std::string before;
            if (file) {
                if (stands == Stands::kAppended) {
                    ASSERT_TRUE(cam3a_test::writeFile(log, earlier));
                }
                before = stands == Stands::kAppended ? earlier + mine : mine;
                own = high(open(log.c_str(), stands == Stands::kAppended ? O_WRONLY | O_APPEND : create, 0644));
                ASSERT_GE(own, 0);
                ASSERT_EQ(write(own, mine.data(), mine.size()), static_cast<ssize_t>(mine.size()));
                fds.push_back(Descriptor::copy(name.fd, own));
            } else if (stands == Stands::kPipe || stands == Stands::kLeftPipe) {
                int ends[2];
                ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
                own = high(ends[0]);
                writer = high(ends[1]);
                fds.push_back(Descriptor::copy(name.fd, writer));
                if (stands == Stands::kLeftPipe) {
                    close(own);
                    own = -1;
                }
            } else if (stands == Stands::kFifo) {
                own = high(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                ASSERT_GE(own, 0);
                fds.push_back(Descriptor::open(name.fd, fifo, O_WRONLY));
            } else if (stands == Stands::kNull || stands == Stands::kFull) {
                fds.push_back(Descriptor::open(name.fd, stands == Stands::kNull ? "/dev/null" : "/dev/full", O_WRONLY));
            } else {
                fds.push_back(Descriptor::closed(name.fd));
            }
            const ino_t inode = inode_of(log);
            const pid_t pid = cam3a_test::start_with_descriptors(
                host_path(), {"--tuning", kt, "--frames", "5", "--csv", name.csv}, fds);
            if (writer >= 0) close(writer);
            const HostRun r = cam3a_test::finish_program(pid, out, err);
            std::string rows;
            if (stands == Stands::kPipe || stands == Stands::kFifo) {
                fcntl(own, F_SETFL, fcntl(own, F_GETFL) & ~O_NONBLOCK);
                rows = read_to_end(own);
            }
            if (own >= 0) close(own);
            EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
            // What the stream's file holds now: the user's lines first, kept.
            const std::string held = slurp(log);
            if (file) {
                EXPECT_EQ(inode_of(log), inode) << "the file was replaced";
                if (held.compare(0, before.size(), before) != 0) {
                    ADD_FAILURE() << "the user's lines are gone: " << held;
                    continue;
                }
                rows = held.substr(before.size());
            }
            // Nothing made or left beside the stream's file.
            std::vector<std::string> expected = listed;
            if (file) expected.push_back("stream.log");
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(cam3a_test::listFolder(work), expected);
            // A stream that takes no write fails the run, the reason named (on standard error,
            // where that is not the stream), after the report.
            if (fails) {
                EXPECT_EQ(r.status, 1);
                const std::string failed = "cam3a_host: cannot write " + name.csv + ": " +
                                           (stands == Stands::kFull ? "No space left on device" : "Broken pipe") + "\n";
                if (name.fd != 2) {
                    EXPECT_EQ(r.err.substr(r.err.size() - std::min(r.err.size(), failed.size())), failed) << r.err;
                    EXPECT_EQ(r.err.find("cam3a_host: "), r.err.size() - failed.size()) << r.err;
                }
                const std::string report = name.fd == 1 ? r.err : r.out;
                EXPECT_NE(report.find("\nsummary"), std::string::npos) << report;
                continue;
            }
            if (stands == Stands::kClosed) {
                EXPECT_EQ(r.status, 1);
                const std::string why =
                    name.fd == 3 ? "descriptor 3 is not open" : std::string(stream_names[name.fd]) + " is closed";
                const std::string refusal = "cam3a_host: cannot write " + name.csv + ": " + why + "\n";
                // Standard error closed takes no line.
                if (name.fd != 2) {
                    EXPECT_EQ(r.err, refusal);
                }
                if (name.fd != 1) {
                    EXPECT_EQ(r.out, "");
                }
                continue;
            }
            EXPECT_EQ(r.status, 0) << r.err;
            if (stands != Stands::kNull) {
                EXPECT_TRUE(is_csv(rows, 5)) << rows;
            }
            // The report on the other stream: standard error when the rows took standard output.
            const std::string report = name.fd == 1 ? r.err : r.out;
            EXPECT_NE(report.find("\nsummary"), std::string::npos) << report;
            EXPECT_EQ(report.find("frame,"), std::string::npos) << report;
            if (name.fd == 3) {
                EXPECT_EQ(r.err, "");
            }
        }
    }

    // A stream open for reading only, and one that is a file of the run's tuning, refused.
    ASSERT_TRUE(cam3a_test::writeFile(log, mine));
    const std::string db = kt + "/ae/ParameterDB_ae.db", db_bytes = slurp(db);
    const struct {
        std::string csv;
        Descriptor stream;
        std::string why;
    } refused[] = {
        {"/dev/fd/3", Descriptor::open(3, log, O_RDONLY), "the stream is open for reading only"},
        {"/dev/stdin", Descriptor::open(0, log, O_RDONLY), "the stream is open for reading only"},
        {"/proc/self/fd/3", Descriptor::open(3, db, O_WRONLY | O_APPEND), "it is the run's tuning database " + db},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.csv + ": " + c.why);
        const pid_t pid = cam3a_test::start_with_descriptors(
            host_path(), {"--tuning", kt, "--frames", "5", "--csv", c.csv},
            {Descriptor::open(1, out, create), Descriptor::open(2, err, create), c.stream});
        const HostRun r = cam3a_test::finish_program(pid, out, err);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cam3a_host: cannot write " + c.csv + ": " + c.why + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(slurp(log), mine);
        EXPECT_EQ(slurp(db), db_bytes);
    }

    // The focus run, `--csv /dev/stdout > both.log 2>&1`: its rows and its whole report, the summary
    // and the goal included, in the one log, each line whole: the lines of the same run with the
    // rows and the report apart (`--csv - > rows 2> report`). The same for an exposure run long
    // enough that the rows and the report each pass a buffer's size.
    for (const std::vector<std::string>& run : {std::vector<std::string>{"--af"}, {"--frames", "300"}}) {
        SCOPED_TRACE(run[0] + " > both.log 2>&1");
        const std::string both = work + "/both.log";
        std::vector<std::string> args = run;
        args.insert(args.end(), {"--tuning", kt, "--csv", "-"});
        const HostRun apart = cam3a_test::run_program(host_path(), args, out, err);
        ASSERT_EQ(apart.status, 0) << apart.err;
        EXPECT_TRUE(is_csv(apart.out, read_csv(out).size())) << apart.out;
        args.back() = "/dev/stdout";
        const pid_t pid = cam3a_test::start_with_descriptors(
            host_path(), args, {Descriptor::open(1, both, create), Descriptor::copy(2, 1)});
        const HostRun r = cam3a_test::finish_program(pid, both, both);
        EXPECT_EQ(r.status, 0) << r.out;
        std::vector<std::string> got = split(r.out, '\n'), want = split(apart.out + apart.err, '\n');
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << r.out;
        const std::vector<std::string> lines =
            run[0] == "--af" ? std::vector<std::string>{"\nsummary: ", "\ngoal: "} : std::vector<std::string>{"\nsummary"};
        for (const std::string& line : lines) EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
    // The white-balance run, `--csv /dev/stdout >> log`: the user's line, then the rows; the
    // report on standard error.
    {
        SCOPED_TRACE("white-balance run >> log");
        ASSERT_TRUE(cam3a_test::writeFile(log, mine));
        const ino_t inode = inode_of(log);
        const pid_t pid = cam3a_test::start_with_descriptors(
            host_path(), {"--light", "A:D65@3", "--tuning", kt, "--frames", "5", "--csv", "/dev/stdout"},
            {Descriptor::open(1, log, O_WRONLY | O_APPEND), Descriptor::open(2, err, create)});
        const HostRun r = cam3a_test::finish_program(pid, log, err);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(inode_of(log), inode);
        ASSERT_EQ(r.out.substr(0, mine.size()), mine);
        EXPECT_EQ(r.out.substr(mine.size()).rfind("frame,light,", 0), 0u) << r.out;
        EXPECT_TRUE(is_csv(r.out.substr(mine.size()), 5)) << r.out;
        EXPECT_NE(r.err.find("\nwhite-balance summary"), std::string::npos) << r.err;
    }
}

// ae_replay says how it is called: usage on --help (exit 0) and when a value is missing (exit 2).
TEST(ReplayTools, PrintUsage) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the replay program";
#endif
    ScratchDir dir;
    const std::string replay = cam3a_demo::program_folder() + "/ae_replay";
    const HostRun help = cam3a_test::run_program(replay, {"--help"}, dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: ae_replay -log SWITCH -f DUMP_FOLDER", 0), 0u) << help.out;
    const HostRun bare = cam3a_test::run_program(replay, {}, dir.file("stdout"), dir.file("stderr"));
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err.rfind("ae_replay: -log needs a value\nusage: ae_replay", 0), 0u) << bare.err;
}

// Every program's report on standard output is part of its output: standard output on a full
// device, closed (`>&-`), cut by a file-size limit or a pipe whose reader has left (`program |
// head -1` once head has its line) fails the run, exit 1 for the host and the tuning dump and 3
// for the replays, with one line on standard error, and no file of the run is put in place or
// left behind (the host's CSV, the replays' logs, their temporary files, awb_replay's private
// folder). The programs themselves see to it that the limit and the pipe fail the write rather
// than end them by SIGXFSZ or SIGPIPE: the shell leaves both at their default action. The same
// runs with standard output on a file pass. The host's report under --csv - goes to standard
// error, which is then checked as well.
TEST(Programs, ReportLostToAFailedWriteFailsTheRun) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the programs";
#endif
    ScratchDir dir;
    const std::string kt = dir.file("kt"), run = dir.file("run with blank"), out = dir.file("out"),
                      err = dir.file("err");
    const HostRun kept = run_host(dir, {"--frames", "1", "--keep-tuning", kt});
    ASSERT_EQ(kept.status, 0) << kept.err;
    if (kept.out.find("comes with the test suite") != std::string::npos) GTEST_SKIP() << "no demo tuning";
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    // A replay of each library that passes: one call it takes.
    mkdir(run.c_str(), 0755);
    for (const char* folder : {"dump", "dump/bin", "db", "db/ae", "data"}) mkdir(dir.file(folder).c_str(), 0755);
    std::ofstream(dir.file("db/ParameterDB.db")) << "";
    std::ofstream(dir.file("db/ae/ParameterDB_ae.db")) << "";
    const uint32_t platform = 1;
    std::ofstream(dir.file("dump/bin/aed_1_4_0_in_1.bin"), std::ios::binary)
        .write(reinterpret_cast<const char*>(&platform), sizeof platform);
    std::ofstream(dir.file("record_ab.csv")) << "1,7,ae_algo_ext,4,NAME,0,in,1,aed_1_4_0_in_1.bin,sn0,0,0,4,\n";
    std::ofstream(dir.file("list_cd.csv"))
        << "cam,0,tid,1,dp,1,frm,0,api_AWB_ALGO_CTRL_SET_MODE,1001,state,1,log,in0,1,1,1,\n";
    using cam3a_test::shellWord;
    const std::string bin = cam3a_demo::program_folder() + "/";
    // A pipe whose reader has left: its write end, which the shell's redirection names (one digit,
    // as sh takes), with SIGPIPE at its default action, as an interactive shell's job has it.
    struct LeftPipe {
        int ends[2] = {-1, -1};
        struct sigaction before = {};
        LeftPipe() {
            if (pipe(ends) == 0) close(ends[0]);
            struct sigaction act = {};
            act.sa_handler = SIG_DFL;
            sigaction(SIGPIPE, &act, &before);
        }
        ~LeftPipe() {
            if (ends[1] >= 0) close(ends[1]);
            sigaction(SIGPIPE, &before, nullptr);
        }
    } left_pipe;
    ASSERT_TRUE(left_pipe.ends[1] > 2 && left_pipe.ends[1] < 10) << left_pipe.ends[1];
    const struct {
        const char* what;
        std::string command;  // run in the run folder
        int exit;             // when the report is lost
        const char* program;
        size_t files;  // what a run that passes leaves in the run folder
    } programs[] = {
        {"exposure run", shellWord(bin + "cam3a_host") + " --frames 30 --tuning " + shellWord(kt) + " --csv run.csv",
         1, "cam3a_host", 1},
        {"focus run", shellWord(bin + "cam3a_host") + " --af --tuning " + shellWord(kt) + " --csv run.csv", 1,
         "cam3a_host", 1},
        {"tuning dump", shellWord(bin + "cam3a_tuning") + " dump " + shellWord(kt), 1, "cam3a_tuning", 0},
        {"exposure replay",
         shellWord(bin + "ae_replay") + " -log 0 -f " + shellWord(dir.file("dump")) + " -d " +
             shellWord(dir.file("record_ab.csv")) + " -db " + shellWord(dir.file("db")),
         3, "ae_replay", 4},
        {"white-balance replay",
         shellWord(bin + "awb_replay") + " -log 0 -f " + shellWord(dir.file("data")) + " -d " +
             shellWord(dir.file("list_cd.csv")),
         3, "awb_replay", 2},
    };
    const struct {
        const char* what;
        std::string before, redirect;  // ahead of the program in the shell, and its standard output
        const char* why;               // "": the run passes
        bool large;                    // only for reports larger than the limit's 512 bytes
    } outputs[] = {
        {"a file", "", "> " + shellWord(out), "", false},
        {"a full device", "", "> /dev/full", "No space left on device", false},
        {"closed", "", ">&-", "it is closed", false},
        {"a file-size limit", "ulimit -f 1; ", "> " + shellWord(out), "File too large", true},
        {"a pipe whose reader has left", "", ">&" + std::to_string(left_pipe.ends[1]), "Broken pipe", false},
    };
    for (const auto& p : programs) {
        for (const auto& o : outputs) {
            // The replays' logs are larger than the limit too, and fail first.
            if (o.large && p.exit == 3) continue;
            SCOPED_TRACE(std::string(p.what) + ", standard output " + o.what);
            const std::string command = "cd " + shellWord(run) + " && " + o.before + "exec " + p.command + " " +
                                        o.redirect + " 2> " + shellWord(err);
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status)) << status;
            const std::vector<std::string> left = cam3a_test::listFolder(run);
            for (const std::string& name : left) unlink((run + "/" + name).c_str());
            if (o.why[0] == '\0') {
                EXPECT_EQ(WEXITSTATUS(status), 0) << slurp(err);
                EXPECT_EQ(left.size(), p.files);
                continue;
            }
            EXPECT_EQ(WEXITSTATUS(status), p.exit);
            EXPECT_EQ(slurp(err), std::string(p.program) + ": cannot write standard output: " + o.why + "\n");
            EXPECT_EQ(left, std::vector<std::string>());
        }
    }
    // --csv -: the rows on standard output, the report on standard error, which fails; and the
    // rows' standard output closed.
    const std::string csv_run = "cd " + shellWord(run) + " && exec " + shellWord(bin + "cam3a_host") +
                                " --frames 3 --tuning " + shellWord(kt) + " --csv - ";
    int status = std::system((csv_run + "> " + shellWord(out) + " 2> /dev/full").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(is_csv(slurp(out), 3)) << slurp(out);
    status = std::system((csv_run + ">&- 2> " + shellWord(err)).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(slurp(err), "cam3a_host: cannot write standard output: it is closed\n");
}

// A normal run of each camera (exposure, white balance, focus) on the demo's own tuning prints
// nothing of any library: the host names every database to the library that reads it.
TEST(DemoHost, NormalRunsPrintNoLibraryLine) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    const std::vector<std::string> modes[] = {
        {"--frames", "12"}, {"--light", "D65", "--frames", "12"}, {"--af", "--frames", "40"},
        {"--af", "--af-mode", "touch", "--af-pd", "90", "--frames", "40"}};
    for (const std::vector<std::string>& args : modes) {
        SCOPED_TRACE(args[0]);
        ScratchDir dir;
        const HostRun r = run_host(dir, args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(library_lines(r.out), std::vector<std::string>()) << r.out;
    }
}

// A normal run of each camera with every library line shown (--verbose) brings no warning or
// error from the libraries: the host gives what they check for, and what it leaves out (the face
// and AI statistics of a camera without face detection) it says once at the start.
TEST(DemoHost, NormalRunsBringNoLibraryWarning) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    struct Case {
        std::vector<std::string> args;
        int left_out_notes;  // the start line on what the host leaves out
    } cases[] = {
        {{"--verbose", "--frames", "8"}, 1},
        {{"--verbose", "--light", "D65", "--frames", "8"}, 0},
        {{"--verbose", "--af", "--frames", "40"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ScratchDir dir;
        const HostRun r = run_host(dir, c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (const std::string& line : library_lines(r.out)) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
            EXPECT_EQ(lower.find("warning"), std::string::npos) << line;
            EXPECT_EQ(lower.find("error"), std::string::npos) << line;
        }
        int notes = 0;
        for (const std::string& line : split(r.out, '\n')) notes += line.rfind("statistics: ", 0) == 0 ? 1 : 0;
        EXPECT_EQ(notes, c.left_out_notes) << r.out;
    }
}

// Platform v6_s takes its tuning from the host: its init's look for databases in the default
// place is told in one line of the host on standard error (no accessor line on standard output)
// and the run goes on; --tuning cannot apply to it and is refused.
TEST(DemoHost, DefaultPlatformTellsItsDatabaseLookInOneLine) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const HostRun r = run_host(dir, {"--platform", "v6_s", "--frames", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    if (r.out.find("comes with the test suite") != std::string::npos) return;  // a build without the demo tuning
    EXPECT_EQ(library_lines(r.out), std::vector<std::string>()) << r.out;
    EXPECT_NE(r.out.find("summary"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.rfind("cam3a_host: platform v6_s takes its tuning from the host and reads no database; the "
                          "accessor's look in the default place does not matter: ",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    const HostRun tuned = run_host(dir, {"--platform", "v6_s", "--frames", "5", "--tuning", dir.file(".")});
    EXPECT_EQ(tuned.status, 1);
    EXPECT_EQ(tuned.err, "cam3a_host: platform v6_s takes its tuning as a record from the host, not from databases: "
                         "--tuning " + dir.file(".") + " cannot apply to it\n");
    EXPECT_EQ(tuned.out.find("summary"), std::string::npos) << tuned.out;
}

// Without its databases, or with damaged ones, the focus run goes on with the tuning block it
// hands over at init, and says so in one line on standard error that quotes the database
// accessor; none of the accessor's lines reaches standard output.
TEST(DemoHost, FocusRunWithoutItsDatabasesSaysSoInOneLine) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    mkdir(dir.file("none").c_str(), 0755);
    mkdir(dir.file("garbage").c_str(), 0755);
    mkdir(dir.file("garbage/af").c_str(), 0755);
    for (const char* file : {"garbage/af/ParameterDB.db", "garbage/af/ParameterDB_af.db"}) {
        std::ofstream(dir.file(file)) << std::string(4096, 'x');
    }
    const std::string line = "cam3a_host: the focus run goes on with the tuning block it hands over at init; the "
                             "auto-focus databases were not read: ";
    // No af/ folder: the library looks in its default place, under the working folder, and the run
    // goes on. Databases in af/ that the tuning dump refuses are refused with its line, before the
    // run (exit 1), as the exposure and white-balance runs refuse theirs.
    const std::string refused = "; refused, as the library would load no tuning from it\n";
    const std::string garbage = dir.file("garbage/af/ParameterDB.db");
    struct Case {
        const char* folder;
        int status;
        std::string err;
    } cases[] = {
        {"none", 0, line + "./DataSet/Vaultrix/db/ParameterDB.db not found (2 lines of the database accessor; "
                           "--verbose=db shows them)\n"},
        {"garbage", 1, "cam3a_host: " + garbage + ": not a readable database (cannot open \"" + garbage +
                           "\": file is not a database)" + refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const HostRun r = run_host(dir, {"--af", "--tuning", dir.file(c.folder)});
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(library_lines(r.out), std::vector<std::string>()) << r.out;
        EXPECT_EQ(r.out.find("summary: the search done by the library at frame") != std::string::npos, c.status == 0)
            << r.out;
    }
}

// SQLite opens a database at a path of at most 504 characters from / (its limit of 512, less the
// "-journal" it names beside it). Every path the host hands to the database layer is measured
// first: at the limit the run runs; one character past it the run is refused before it starts
// with one line naming the path, its length and the limit, exit 1, and nothing made. The scratch
// tuning under TMPDIR and a kept tuning are judged by the longest database they write
// (DataSet/Vaultrix/db/awb/ParameterDB_awb.db; a kept tuning's in the run's claim on its folder,
// where it is written first), a --tuning folder by the databases of the run.
TEST(DemoHost, DatabasePathsLongerThanTheLayerTakesAreRefused) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    constexpr size_t kLimit = 504;
    const std::string awb = "/DataSet/Vaultrix/db/awb/ParameterDB_awb.db";
    ScratchDir dir;
    const HostRun made = run_host(dir, {"--frames", "1", "--keep-tuning", dir.file("kept")});
    ASSERT_EQ(made.status, 0) << made.err;
    if (made.out.find("comes with the test suite") != std::string::npos) return;
    // The scratch of the runs not measured by TMPDIR, and each long folder, in a folder of its own:
    // two long folders made in one folder may be one the other's path continued.
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    int folders = 0;
    const auto longFolder = [&](size_t length) {
        const std::string base = dir.file("long" + std::to_string(folders++));
        EXPECT_EQ(mkdir(base.c_str(), 0700), 0) << base;
        return cam3a_test::makeFolderOfLength(base, length);
    };
    const std::string line = " characters from / where it leads, longer than the database layer takes (504 at most)";
    struct Case {
        std::string what;
        std::vector<std::string> args;
        std::string tmpdir;
        std::string line;  // empty: the run runs
        std::string made;  // the folder the run must not leave, when it is refused
    };
    std::vector<Case> cases;
    for (const size_t past : {0, 1}) {
        const std::string n = std::to_string(kLimit + past);
        // The scratch, cam3a_demo_XXXXXX under TMPDIR.
        const std::string root = longFolder(kLimit + past - awb.size() - 18);
        cases.push_back({"TMPDIR, " + n, {}, root,
                         past ? "cam3a_host: TMPDIR " + root + ": the scratch tuning cannot be written there: " +
                                    root + "/cam3a_demo_XXXXXX" + awb + " is " + n + line
                              : "",
                         ""});
        // A kept tuning, whose folder the run makes; the tuning is written in the run's claim on
        // it first.
        const std::string claim = "/.cam3a_host-writing";
        const std::string keep = longFolder(kLimit + past - awb.size() - claim.size() - 5) + "/kept";
        cases.push_back({"--keep-tuning, " + n, {"--keep-tuning", keep}, "",
                         past ? "cam3a_host: --keep-tuning " + keep + ": the tuning cannot be kept there: " + keep +
                                    claim + awb + " is " + n + line
                              : "",
                         keep});
        // A --tuning folder, by the databases each run reads.
        const struct {
            std::vector<std::string> run;
            std::string longest;
        } runs[] = {{{}, "/ae/ParameterDB_ae.db"}, {{"--light", "D65"}, awb}, {{"--af"}, "/af/ParameterDB_af.db"}};
        for (const auto& r : runs) {
            // The demo's tuning is moved there for the run.
            const std::string folder = longFolder(kLimit + past - r.longest.size() - 6) + "/tuned";
            Case c{"--tuning, " + (r.run.empty() ? std::string("exposure") : r.run[0]) + ", " + n, r.run, "",
                   past ? "cam3a_host: --tuning " + folder + ": " + folder + r.longest + " is " + n + line : "", ""};
            c.args.insert(c.args.end(), {"--tuning", folder});
            cases.push_back(c);
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cam3a_test::EnvFor tmpdir("TMPDIR", c.tmpdir.empty() ? tmp : c.tmpdir);
        std::vector<std::string> args = c.args;
        // A --tuning folder holds the demo's tuning for the run.
        const auto at = std::find(args.begin(), args.end(), "--tuning");
        const std::string tuning = at == args.end() ? "" : at[1];
        if (!tuning.empty()) {
            ASSERT_EQ(rename(dir.file("kept").c_str(), tuning.c_str()), 0);
        }
        // The focus run runs until its search ends.
        if (std::find(args.begin(), args.end(), "--af") == args.end()) args.insert(args.end(), {"--frames", "3"});
        const HostRun r = run_host(dir, args);
        if (!tuning.empty()) {
            ASSERT_EQ(rename(tuning.c_str(), dir.file("kept").c_str()), 0);
        }
        if (c.line.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.line + "\n");
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(c.made.empty() || access(c.made.c_str(), F_OK) != 0) << c.made;
        }
        EXPECT_EQ(listExistingFolder(c.tmpdir.empty() ? tmp : c.tmpdir), std::vector<std::string>());
    }
}

// A --tuning folder whose databases are in WAL mode, as a program that writes with SQLite's
// write-ahead log leaves them (its last connection copied the log back and removed it), runs each
// run as the same tuning in the rollback journal's mode, and is left as the run found it: nothing
// made beside a database, where SQLite read-only made a "-wal" and a "-shm" and left them.
TEST(DemoHost, WalTuningRunsAndIsLeftAsItWas) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string kept = dir.file("kept");
    const HostRun made = run_host(dir, {"--frames", "1", "--keep-tuning", kept});
    ASSERT_EQ(made.status, 0) << made.err;
    if (made.out.find("comes with the test suite") != std::string::npos) return;
    const std::vector<std::vector<std::string>> runs = {{"--frames", "20"}, {"--light", "A:D65@3", "--frames", "20"},
                                                        {"--af"}};
    std::vector<std::string> journal;
    for (const auto& args : runs) {
        std::vector<std::string> with = args;
        with.insert(with.end(), {"--tuning", kept});
        const HostRun r = run_host(dir, with);
        ASSERT_EQ(r.status, 0) << r.err;
        journal.push_back(r.out);
    }
    const auto listing = [&] {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(kept)) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    };
    for (const std::string& file : listing()) {
        if (file.size() > 3 && file.compare(file.size() - 3, 3, ".db") == 0) {
            ASSERT_TRUE(cam3a_test::runSql(file, "PRAGMA journal_mode = WAL"));
        }
    }
    const std::vector<std::string> before = listing();
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i][0]);
        std::vector<std::string> with = runs[i];
        with.insert(with.end(), {"--tuning", kept});
        const HostRun r = run_host(dir, with);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, journal[i]);
        EXPECT_EQ(listing(), before);
    }
}

// The demo's tuning kept with --keep-tuning runs again from the folder with --tuning: the same
// frames, the same summary. A second keep into a folder that holds anything is refused before
// anything is written, so a kept tuning edited since stays as it is.
TEST(DemoHost, KeptTuningRerunsTheSameRun) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    for (const char* light : {"", "D50"}) {
        SCOPED_TRACE(light);
        const std::string kept = dir.file(std::string("kept") + light);
        std::vector<std::string> base = {"--frames", "20", "--scene", "step:2@10"};
        if (*light) base.insert(base.end(), {"--light", light});
        std::vector<std::string> first = base, again = base;
        first.insert(first.end(), {"--keep-tuning", kept});
        again.insert(again.end(), {"--tuning", kept});
        const HostRun a = run_host(dir, first);
        ASSERT_EQ(a.status, 0) << a.err;
        if (a.out.find("comes with the test suite") != std::string::npos) return;
        const HostRun b = run_host(dir, again);
        ASSERT_EQ(b.status, 0) << b.err;
        // Everything after the tuning line is the same.
        const size_t at_a = a.out.find("\n", a.out.find("tuning: ")), at_b = b.out.find("\n", b.out.find("tuning: "));
        ASSERT_NE(at_a, std::string::npos);
        ASSERT_NE(at_b, std::string::npos);
        EXPECT_EQ(a.out.substr(at_a), b.out.substr(at_b));
    }
    // The kept tuning, edited: a keep into it, or into a folder holding anything else, is refused.
    const std::string edited = dir.file("kept/ae/ParameterDB_ae.db");
    std::ofstream(edited, std::ios::app) << "edited";
    const std::string before = slurp(edited);
    mkdir(dir.file("other").c_str(), 0755);
    std::ofstream(dir.file("other/notes.txt")) << "mine";
    std::ofstream(dir.file("file")) << "mine";
    const struct {
        const char* folder;
        const char* why;
    } used[] = {
        {"kept", ": the folder is not empty, and a tuning kept there would be lost; name a new or empty folder (or "
                 "remove this one first)\n"},
        {"other", ": the folder is not empty, and a tuning kept there would be lost; name a new or empty folder (or "
                  "remove this one first)\n"},
        {"file", ": that is not a folder\n"},
    };
    for (const auto& c : used) {
        SCOPED_TRACE(c.folder);
        const HostRun r = run_host(dir, {"--frames", "5", "--keep-tuning", dir.file(c.folder)});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "cam3a_host: --keep-tuning " + dir.file(c.folder) + c.why);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(slurp(edited), before);
    EXPECT_EQ(listExistingFolder(dir.file("other")), std::vector<std::string>{"notes.txt"});
    // An empty folder is as good as a new one.
    mkdir(dir.file("empty").c_str(), 0755);
    EXPECT_EQ(run_host(dir, {"--frames", "5", "--keep-tuning", dir.file("empty")}).status, 0);
}

// A picture under a step: the picture's levels, the step's events.
TEST(DemoHost, PictureUnderAStep) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    if (run_host(dir, {"--help"}).out.find("(not in this build)") != std::string::npos) return;
    std::string pgm = "P5\n64 48\n255\n";
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) pgm += static_cast<char>(x * 4);
    }
    std::ofstream(dir.file("ramp.pgm"), std::ios::binary) << pgm;
    const HostRun r = run_host(dir, {"--scene", "step:4@31", "--picture", dir.file("ramp.pgm"), "--frames", "60"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("scene step:4@31 on " + dir.file("ramp.pgm")), std::string::npos) << r.out;
    const std::vector<SummaryLine> summary = read_summary(r.out);
    ASSERT_EQ(summary.size(), 2u) << r.out;
    EXPECT_EQ(summary[1].event, "step");
    EXPECT_EQ(summary[1].frame, 31);
}

}  // namespace

namespace {

// A run of a plot script: its exit status, standard output and error.
HostRun run_script(const ScratchDir& dir, const std::string& script, const std::vector<std::string>& args) {
    return cam3a_test::run_program("/bin/bash", [&] {
        std::vector<std::string> all = {std::string(CAM3A_TOOLS_DIR) + "/" + script};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }(), dir.file("stdout"), dir.file("stderr"));
}

// The README's examples, each run as a new user runs it on the defaults, and its summary checked
// for what the README's comment says it shows. The README must hold exactly these commands, so
// that an example changed there is changed here too.
TEST(DemoHost, ReadmeExamplesShowWhatTheySay) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    // The commands of the README's block "One example per library", without their comments.
    const std::string readme = slurp(std::string(CAM3A_TOOLS_DIR) + "/../README.md");
    const size_t block = readme.find("```sh\n", readme.find("## One example per library"));
    ASSERT_NE(block, std::string::npos);
    std::vector<std::string> commands;
    for (const std::string& line : split(readme.substr(block + 6, readme.find("```", block + 6) - block - 6), '\n')) {
        std::string command = line.substr(0, line.find('#'));
        command.erase(command.find_last_not_of(' ') + 1);
        if (!command.empty()) commands.push_back(command);
    }
    const std::string host = "build/bin/cam3a_host ";
    const std::vector<std::string> expected = {
        host + "--scene step:4@60 --frames 120",
        host + "--light A:D65@30 --frames 120",
        host + "--af --sharpest 600",
        host + "--scene step:4 --csv run.csv && tools/plot_ae.sh run.csv",
    };
    ASSERT_EQ(commands, expected);
    auto run = [&](const std::string& command) {
        std::vector<std::string> args = split(command.substr(host.size(), command.find(" &&") - host.size()), ' ');
        for (std::string& a : args) {
            if (a == "run.csv") a = dir.file("run.csv");
        }
        return run_host(dir, args);
    };

    // Auto exposure: the light x4 at frame 60, after which the exposure settles.
    const HostRun ae = run(expected[0]);
    ASSERT_EQ(ae.status, 0) << ae.err;
    const std::vector<SummaryLine> ae_summary = read_summary(ae.out);
    ASSERT_EQ(ae_summary.size(), 2u) << ae.out;
    EXPECT_EQ(ae_summary[1].event, "step");
    EXPECT_EQ(ae_summary[1].frame, 60);
    EXPECT_GE(ae_summary[1].stable_after, 0) << ae.out;

    // Auto white balance: tungsten, then daylight at frame 30; the estimate settles on each light
    // (and after the scene's own step at the middle frame).
    const HostRun awb = run(expected[1]);
    ASSERT_EQ(awb.status, 0) << awb.err;
    const std::vector<AwbSummaryLine> awb_summary = read_awb_summary(awb.out);
    ASSERT_GE(awb_summary.size(), 2u) << awb.out;
    EXPECT_EQ(awb_summary[0].light, "A");
    EXPECT_EQ(awb_summary[1].event, "light");
    EXPECT_EQ(awb_summary[1].frame, 30);
    EXPECT_EQ(awb_summary[1].light, "D65");
    for (const AwbSummaryLine& e : awb_summary) EXPECT_GE(e.settled_after, 0) << e.event << "\n" << awb.out;

    // Auto focus: single AF on the photograph ends done at the sharpest position.
    const HostRun af = run(expected[2]);
    ASSERT_EQ(af.status, 0) << af.err;
    const size_t at = af.out.find("summary: the search done by the library at frame ");
    ASSERT_NE(at, std::string::npos) << af.out;
    int done = 0, lens = 0;
    ASSERT_EQ(sscanf(af.out.c_str() + at, "summary: the search done by the library at frame %d; the lens at %d", &done, &lens), 2);
    EXPECT_LE(std::abs(lens - 600), 9);
    EXPECT_NE(af.out.find("goal: the search done at >= 98 % sharpness: met\n"), std::string::npos) << af.out;

    // The CSV of the default step for the plot: a row per frame, the step at the middle frame.
    const HostRun plotted = run(expected[3]);
    ASSERT_EQ(plotted.status, 0) << plotted.err;
    EXPECT_EQ(read_csv(dir.file("run.csv")).size(), 240u);
    const std::vector<SummaryLine> step = read_summary(plotted.out);
    ASSERT_EQ(step.size(), 2u) << plotted.out;
    EXPECT_EQ(step[1].frame, 121);
    EXPECT_GE(step[1].stable_after, 0);
    // The plot itself where gnuplot is at hand (the script would install it otherwise).
    if (system("command -v gnuplot >/dev/null 2>&1") == 0) {
        const HostRun png = run_script(dir, "plot_ae.sh", {dir.file("run.csv")});
        EXPECT_EQ(png.status, 0) << png.err;
        EXPECT_EQ(png.out, dir.file("run.png") + "\n");
    }
}

}  // namespace
