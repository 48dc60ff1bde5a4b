// The scripts of tools/ as an engineer runs them: the plot scripts (tools/plot_*.sh) and the
// set-up script (tools/ensure_deps.sh), their exit status, standard output and error, and the
// files they leave. Programs they call that a test must not run for real (gnuplot where it is
// missing, apt-get) are stand-ins first on PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "program_folder.h"
#include "program_run.h"

namespace {

using cam3a_test::ProgramRun;
using cam3a_test::listExistingFolder;
using cam3a_test::ReadOnlyFolder;
using cam3a_test::ScratchDir;
using cam3a_test::slurp;

const std::string kTools = CAM3A_TOOLS_DIR;

// The head of a PNG of the two-panel plots' size (1000 x 700), as plot_is_ours reads it.
const std::string kPlotHead = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\3\xe8\0\0\2\xbc", 24);

// A run of a script of tools/ (or of SCRIPT as a path, when it holds a slash), as bash runs it, in
// `folder` (the test's own when empty).
ProgramRun run_script(const ScratchDir& dir, const std::string& script, const std::vector<std::string>& args,
                      const std::string& folder = "") {
    std::vector<std::string> all = {script.find('/') == std::string::npos ? kTools + "/" + script : script};
    all.insert(all.end(), args.begin(), args.end());
    return cam3a_test::run_program("/bin/bash", all, dir.file("stdout"), dir.file("stderr"), folder);
}

void write_file(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

// Everything under a folder: each path with its bytes (a folder as "<folder>", a link as where it
// leads), so that a file made, changed or removed anywhere shows.
std::map<std::string, std::string> tree(const std::string& folder) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = e.path().string();
        if (e.is_symlink()) {
            all[path] = "-> " + std::filesystem::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            all[path] = "<folder>";
        } else {
            all[path] = slurp(path);
        }
    }
    return all;
}

// What differs from BEFORE in AFTER (two trees): "made PATH", "changed PATH", "removed PATH".
std::vector<std::string> changes(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::vector<std::string> list;
    for (const auto& [path, bytes] : after) {
        const auto was = before.find(path);
        if (was == before.end()) {
            list.push_back("made " + path);
        } else if (was->second != bytes) {
            list.push_back("changed " + path);
        }
    }
    for (const auto& [path, bytes] : before) {
        if (after.count(path) == 0) list.push_back("removed " + path);
    }
    return list;
}

// The folders of PATH.
std::vector<std::string> path_folders() {
    std::vector<std::string> folders;
    std::istringstream in(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(in, folder, ':')) {
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

// Where PATH finds the gnuplot program; empty when it is missing.
std::string gnuplot_on_path() {
    for (const std::string& folder : path_folders()) {
        if (access((folder + "/gnuplot").c_str(), X_OK) == 0) return folder + "/gnuplot";
    }
    return "";
}

// PATH with FIRST before the folders of the test's own, for the object's lifetime.
cam3a_test::EnvFor first_on_path(const std::string& first) {
    return cam3a_test::EnvFor("PATH", first + ":" + std::getenv("PATH"));
}

// A stand-in for gnuplot, as the plot scripts run it (gnuplot -c SCRIPT TITLE, in the folder that
// holds the script). Where GNUPLOT_LOG names a file, it keeps there the script's text, a line
// "title: TITLE" and the bytes of data.csv, the CSV as it reads it. Then it runs the gnuplot that
// REAL_GNUPLOT names, or writes the head of a plot of theirs to the output the script names, then
// waits while FAKE_GNUPLOT_WAIT says, or fails as FAKE_GNUPLOT_STATUS says.
void write_gnuplot_stand_in(const std::string& path) {
    write_file(path,
               "#!/bin/bash\n"
               "[ \"$1\" = -c ] && [ $# -eq 3 ] || { echo \"stand-in gnuplot: $*\" >&2; exit 9; }\n"
               "[ -z \"${GNUPLOT_LOG:-}\" ] || { cat -- \"$2\"; printf 'title: %s\\n' \"$3\"; cat data.csv; } > \"$GNUPLOT_LOG\"\n"
               "[ -z \"${REAL_GNUPLOT:-}\" ] || exec \"$REAL_GNUPLOT\" \"$@\"\n"
               "out=$(sed -n 's/^set output \"\\(.*\\)\"$/\\1/p' -- \"$2\")\n"
               "printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\rIHDR\\0\\0\\003\\350\\0\\0\\002\\274new' > \"$out\"\n"
               "[ -z \"${FAKE_GNUPLOT_STATUS:-}\" ] || exit \"$FAKE_GNUPLOT_STATUS\"\n"
               "[ -z \"${FAKE_GNUPLOT_WAIT:-}\" ] || exec sleep \"$FAKE_GNUPLOT_WAIT\"\n",
               0755);
}

// The stand-in for gnuplot in the folder bin of the test's, first on PATH for the object's
// lifetime.
cam3a_test::EnvFor gnuplot_stand_in_first(const ScratchDir& dir) {
    mkdir(dir.file("bin").c_str(), 0755);
    write_gnuplot_stand_in(dir.file("bin/gnuplot"));
    return first_on_path(dir.file("bin"));
}

// An exposure run's CSV as the host writes it (its columns; frames 1..12, the scene x4 at 7).
std::string ae_csv() {
    std::string csv = "frame,scene,exp_decided_us,afe_decided,isp_decided,exp_applied_us,afe_applied,isp_applied,"
                      "metered,target,bv,state,stable,main_state,at_limit\n";
    for (int f = 1; f <= 12; ++f) {
        const bool bright = f >= 7;
        csv += std::to_string(f) + (bright ? ",400.000,2500.000" : ",100.000,10000.000") + ",1024,4096," +
               (bright ? "2500.000" : "10000.000") + ",1024,4096," + (f == 7 ? "2048" : "512") + ",512,4.1,1,1,1,0\n";
    }
    return csv;
}

// A focus run's CSV as the host writes it: the lens moving to the sharpest position, 600.
std::string af_csv() {
    std::string csv = "frame,command,lens_position,fv,best,searching,done,sharpest\n";
    for (int f = 1; f <= 12; ++f) {
        const int lens = 300 + 25 * f;
        csv += std::to_string(f) + "," + std::to_string(lens) + "," + std::to_string(lens) + "," +
               std::to_string(100000 - (lens - 600) * (lens - 600)) + "," + std::to_string(lens) + "," +
               (f < 10 ? "1,0" : "0,1") + ",600\n";
    }
    return csv;
}

// A white-balance run's CSV as the host writes it (its first columns): tungsten, then daylight.
std::string awb_csv() {
    std::string csv = "frame,light,lv,gain_r,gain_g,gain_b,cct,error_deg,stable\n";
    for (int f = 1; f <= 12; ++f) {
        csv += std::to_string(f) + (f < 7 ? ",A" : ",D65") + ",6.0," + std::to_string(600 + 20 * f) + ",512," +
               std::to_string(1200 - 30 * f) + "," + std::to_string(3000 + 100 * f) + "," + std::to_string(12 - f) +
               ".5,0\n";
    }
    return csv;
}

}  // namespace

namespace {

// The plot scripts write only a .png file that can be written and replace no file of the user's:
// any other output path, a picture that is not theirs, an OUT that leads to a stream, a CSV
// without frames is refused with a line on standard error, nothing on standard output and the
// folder as it was (gnuplot would otherwise write the picture wherever it was told, the terminal
// included). The refusal comes before gnuplot is looked for.
TEST(PlotScripts, RefuseWhatWouldLoseTheUsersFiles) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the scripts";
#endif
    ScratchDir dir;
    mkdir(dir.file("work").c_str(), 0755);
    const std::string work = dir.file("work");
    std::ofstream(work + "/run.csv") << "frame,scene,metered,target,\n1,1,1,1,\n";
    std::ofstream(work + "/empty.csv") << "frame,scene,metered,target,\n";
    // A picture of the user's that shares a CSV's name.
    std::ofstream(work + "/black.csv") << "frame,scene,metered,target,\n1,1,1,1,\n";
    const std::string picture = "\x89PNG\r\n\x1a\n\0\0\0\rIHDRuser's own";
    std::ofstream(work + "/black.png", std::ios::binary) << picture;
    mkdir((work + "/folder.png").c_str(), 0755);
    // CSV files cut mid-row: a row short of columns, a last row without its line end.
    std::ofstream(work + "/cut.csv") << "frame,scene,metered,target,\n1,1,1,1,\n2,1";
    std::ofstream(work + "/unended.csv") << "frame,scene,metered,target,\n1,1,1,1,\n2,1,1,1,";
    std::ofstream(work + "/af_cut.csv") << "frame,command,lens_position,fv,best,searching,done,sharpest\n"
                                           "1,300,300,100,0,1,0,600\n2,300,3\n3,300,300,100,0,1,0,600\n";
    // Plots of theirs that are still the user's: one with a second name, one without any write
    // permission (for the superuser too), one in a folder without any; and a FIFO by a plot's name,
    // which must be refused without being opened (that would wait for a writer for ever).
    const std::string plot = kPlotHead;
    for (const char* name : {"/hard.png", "/ro.png"}) std::ofstream(work + name, std::ios::binary) << plot;
    link((work + "/hard.png").c_str(), (work + "/hard2.png").c_str());
    chmod((work + "/ro.png").c_str(), 0444);
    mkdir((work + "/ro").c_str(), 0755);
    std::ofstream(work + "/ro/run.png", std::ios::binary) << plot;
    const ReadOnlyFolder read_only(work + "/ro");
    mkfifo((work + "/fifo.png").c_str(), 0644);
    const std::vector<std::string> before = listExistingFolder(work);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string why;
        const char* script = "plot_ae.sh";
    } cases[] = {
        {{work + "/run.csv", work + "/run.txt"}, 2, "is not a .png file name"},
        {{work + "/run.csv", "/dev/stdout"}, 2, "is not a .png file name"},
        {{work + "/run.csv", work + "/missing/run.png"}, 1, "cannot write"},
        {{work + "/run.csv", work + "/folder.png"}, 1, "cannot write"},
        {{work + "/black.csv"}, 1, "black.png exists and is not a plot of these scripts; name another OUT.png"},
        {{work + "/run.csv", work + "/fifo.png"}, 1, "fifo.png exists and is not a plot of these scripts"},
        {{work + "/run.csv", work + "/hard.png"}, 1, "hard.png has other names (hard links), which a new picture would "
                                                     "part from it; name another OUT.png"},
        {{work + "/run.csv", work + "/ro.png"}, 1, "cannot write " + work + "/ro.png"},
        {{work + "/run.csv", work + "/ro/run.png"}, 1, "cannot write " + work + "/ro/run.png"},
        {{work + "/empty.csv"}, 1, "empty.csv holds no frames"},
        {{work + "/cut.csv"}, 1, "cut.csv is cut short: row 2 has 2 of its header's 5 columns"},
        {{work + "/unended.csv"}, 1, "unended.csv is cut short: its last row has no line end"},
        {{work + "/af_cut.csv"}, 1, "af_cut.csv is cut short: row 2 has 3 of its header's 8 columns", "plot_af.sh"},
        {{}, 2, "usage: plot_ae.sh FILE.csv [OUT.png]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ProgramRun r = run_script(dir, c.script, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(listExistingFolder(work), before);
    EXPECT_EQ(listExistingFolder(work + "/ro"), std::vector<std::string>{"run.png"});
    EXPECT_EQ(slurp(work + "/black.png"), picture);
    for (const char* name : {"/hard.png", "/ro.png", "/ro/run.png"}) EXPECT_EQ(slurp(work + name), plot) << name;
    // Where gnuplot is at hand (the script would install it otherwise), the focus run's CSV and a
    // scenario's, with its depth step, draw without a word from gnuplot.
    if (!gnuplot_on_path().empty()) {
        const std::vector<std::string> runs[] = {
            {"--af", "--sharpest", "600"},
            {"--af", "--af-mode", "continuous", "--af-pd", "90", "--af-step", "10:620", "--frames", "30"}};
        for (const std::vector<std::string>& args : runs) {
            SCOPED_TRACE(args.back());
            std::vector<std::string> all = args;
            all.insert(all.end(), {"--csv", dir.file("af.csv")});
            const std::string host = cam3a_demo::program_folder() + "/cam3a_host";
            ASSERT_NE(cam3a_test::run_program(host, all, dir.file("stdout"), dir.file("stderr")).status, -1);
            const ProgramRun r = run_script(dir, "plot_af.sh", {dir.file("af.csv")});
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, dir.file("af.png") + "\n");
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(slurp(dir.file("af.png")).substr(16, 8), std::string("\0\0\3\xe8\0\0\3\x84", 8));  // 1000 x 900
        }
    }
    // OUT at a stream: a name of one is no .png name (exit 2); a .png link to one (through a link
    // too), and the name of a plot of theirs that standard output or error goes to (`>>`), are
    // refused with one line, exit 1, whatever the stream is (a log holding a line of the user's,
    // a pipe, /dev/null, closed), never opened nor renamed over. A stand-in gnuplot is first on
    // PATH, which would draw and have the plot put in place, were the name not refused.
    {
        const cam3a_test::EnvFor stand_in = gnuplot_stand_in_first(dir);
        using cam3a_test::Descriptor;
        const std::string log = work + "/stream.log", plot_log = work + "/stream.png", mine = "line 1 of my log\n";
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        struct Name {
            std::string out;
            int fd;       // the descriptor it leads to
            bool plain;   // the name of the file the stream goes to, a plot of theirs
            int status;
            std::string why;
        };
        const std::string not_png = " is not a .png file name";
        std::vector<Name> names = {
            {"/dev/stdout", 1, false, 2, not_png},     {"/dev/fd/1", 1, false, 2, not_png},
            {"/proc/self/fd/1", 1, false, 2, not_png}, {"/dev/fd/3", 3, false, 2, not_png},
            {plot_log, 1, true, 1, " is the file standard output or standard error goes to; name another OUT.png"},
            {plot_log, 2, true, 1, " is the file standard output or standard error goes to; name another OUT.png"},
        };
        const std::pair<std::string, int> targets[] = {{"/dev/stdout", 1},     {"/dev/stderr", 2},
                                                       {"/dev/fd/3", 3},       {"/proc/self/fd/1", 1},
                                                       {"/proc/thread-self/fd/2", 2}};
        int k = 0;
        for (const auto& [target, fd] : targets) {
            const std::string link = work + "/stream" + std::to_string(k++) + ".png";
            ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
            const std::string why = " leads to a stream (descriptor " + std::to_string(fd) + "), not a file; name another OUT.png";
            names.push_back({link, fd, false, 1, why});
            // A link to that link, relative, for those to another stream than standard error.
            if (fd == 2) continue;
            const std::string again = work + "/again" + std::to_string(k) + ".png";
            ASSERT_EQ(symlink(link.substr(work.size() + 1).c_str(), again.c_str()), 0);
            names.push_back({again, fd, false, 1, why});
        }
        std::ofstream(log) << mine;
        std::ofstream(plot_log, std::ios::binary) << kPlotHead << "old";
        const std::vector<std::string> listed = listExistingFolder(work);
        enum class Stands { kLog, kPipe, kNull, kClosed };
        const std::pair<Stands, const char*> ways[] = {
            {Stands::kLog, "a log (>>)"}, {Stands::kPipe, "a pipe"}, {Stands::kNull, "/dev/null"}, {Stands::kClosed, "closed"}};
        for (const Name& name : names) {
            for (const auto& [stands, how] : ways) {
                // A name refused as it stands, and the file a stream goes to, once.
                if ((name.plain || name.status == 2) && stands != Stands::kLog) continue;
                SCOPED_TRACE(name.out + " to descriptor " + std::to_string(name.fd) + ", which is " + how);
                // The stream's file: a log with the user's line, or a plot of theirs that the plain
                // name names.
                const std::string file = name.plain ? plot_log : log, held = name.plain ? kPlotHead + "old" : mine;
                std::ofstream(file, std::ios::binary | std::ios::trunc) << held;
                struct stat before;
                ASSERT_EQ(stat(file.c_str(), &before), 0);
                const int create = O_WRONLY | O_CREAT | O_TRUNC;
                std::vector<Descriptor> fds = {Descriptor::open(1, out, create), Descriptor::open(2, err, create)};
                int ends[2] = {-1, -1};
                if (stands == Stands::kLog) {
                    fds.push_back(Descriptor::open(name.fd, file, O_WRONLY | O_APPEND));
                } else if (stands == Stands::kPipe) {
                    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
                    fds.push_back(Descriptor::copy(name.fd, ends[1]));
                } else if (stands == Stands::kNull) {
                    fds.push_back(Descriptor::open(name.fd, "/dev/null", O_WRONLY));
                } else {
                    fds.push_back(Descriptor::closed(name.fd));
                }
                const pid_t pid = cam3a_test::start_with_descriptors(
                    "/bin/bash", {kTools + "/plot_ae.sh", work + "/run.csv", name.out}, fds);
                if (ends[1] >= 0) close(ends[1]);
                const ProgramRun r = cam3a_test::finish_program(pid, out, err);
                std::string piped;
                if (ends[0] >= 0) {
                    char buf[4096];
                    ssize_t n = 0;
                    while ((n = read(ends[0], buf, sizeof buf)) > 0) piped.append(buf, static_cast<size_t>(n));
                    close(ends[0]);
                }
                EXPECT_EQ(r.status, name.status);
                // The refusal, where standard error is not the stream; in the stream where it is.
                const std::string refusal = "plot_ae.sh: " + name.out + name.why + "\n";
                const bool in_stream = name.fd == 2;
                std::string log_now = slurp(file);
                struct stat after;
                ASSERT_EQ(stat(file.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino) << "the stream's file was replaced";
                if (in_stream && stands == Stands::kLog) {
                    EXPECT_EQ(log_now, held + refusal);
                } else {
                    EXPECT_EQ(log_now, held);
                }
                if (in_stream && stands == Stands::kPipe) {
                    EXPECT_EQ(piped, refusal);
                }
                if (!in_stream) {
                    EXPECT_EQ(r.err, refusal);
                    EXPECT_EQ(piped, "");
                }
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(listExistingFolder(work), listed);
            }
        }
        for (const std::string& entry : listExistingFolder(work)) {
            if (entry.rfind("stream", 0) == 0 || entry.rfind("again", 0) == 0) unlink((work + "/" + entry).c_str());
        }
    }
    for (const char* script : {"plot_ae.sh", "plot_af.sh", "plot_awb.sh"}) {
        const ProgramRun help = run_script(dir, script, {"--help"});
        EXPECT_EQ(help.status, 0) << script;
        EXPECT_EQ(help.out.rfind(std::string("usage: ") + script + " FILE.csv [OUT.png]", 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
    }
}

// A CSV that is no regular file is refused before anything reads it, with one line and exit 1, as
// the scripts refuse other CSVs they cannot draw: a FIFO (head would wait for a writer for ever,
// without a word, and gnuplot then read it empty) for each plot script, a link to a FIFO, a folder
// and a character device. No writer is waited for and nothing is written beside OUT. A link to a
// regular CSV plots.
TEST(PlotScripts, RefuseACsvThatIsNoRegularFile) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the scripts";
#endif
    ScratchDir dir;
    const cam3a_test::EnvFor stand_in = gnuplot_stand_in_first(dir);
    const std::string work = dir.file("work"), fifo = work + "/fifo.csv", out = work + "/out.png";
    mkdir(work.c_str(), 0755);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    symlink("fifo.csv", (work + "/to_fifo.csv").c_str());
    mkdir((work + "/folder.csv").c_str(), 0755);
    write_file(work + "/run.csv", ae_csv());
    symlink("run.csv", (work + "/link.csv").c_str());
    const std::vector<std::string> before = listExistingFolder(work);
    const struct {
        const char* script;
        std::string csv;
    } cases[] = {
        {"plot_ae.sh", fifo},     {"plot_af.sh", fifo},
        {"plot_awb.sh", fifo},    {"plot_ae.sh", work + "/to_fifo.csv"},
        {"plot_ae.sh", work + "/folder.csv"}, {"plot_ae.sh", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.csv);
        const pid_t pid = cam3a_test::start_program("/bin/bash", {kTools + "/" + c.script, c.csv, out},
                                                    dir.file("stdout"), dir.file("stderr"));
        ASSERT_GT(pid, 0);
        const int status = cam3a_test::wait_end(pid);
        if (status == -1) {
            // A reader the script started ends at the FIFO's end.
            const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
        ASSERT_NE(status, -1) << "the script waits on the FIFO";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
        EXPECT_EQ(slurp(dir.file("stdout")), "");
        EXPECT_EQ(slurp(dir.file("stderr")), std::string(c.script) + ": " + c.csv + " is not a regular file\n");
        EXPECT_EQ(listExistingFolder(work), before);
    }
    const ProgramRun linked = run_script(dir, "plot_ae.sh", {work + "/link.csv", out});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(linked.out, out + "\n");
    EXPECT_EQ(slurp(out), kPlotHead + "new");
}

}  // namespace

namespace {

// The plot scripts with a stand-in for gnuplot (first on PATH). A link named as OUT is written
// through (the link stays, its target is the new plot; a link to no file yet makes it). A gnuplot
// that fails fails the script; while gnuplot draws, the script catches every signal whose default
// action ends a process and that a script can catch, as the system lists them, and ended by one
// ends by that signal: either way OUT as it was and gnuplot's private folder beside it gone.
TEST(PlotScripts, WriteThroughALinkAndLeaveNothingWhenStopped) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the scripts";
#endif
    ScratchDir dir;
    const cam3a_test::EnvFor stand_in = gnuplot_stand_in_first(dir);
    const std::string work = dir.file("work");
    mkdir(work.c_str(), 0755);
    std::ofstream(work + "/run.csv") << "frame,scene,metered,target,\n1,1,1,1,\n";
    std::ofstream(work + "/old.png", std::ios::binary) << kPlotHead << "old";
    symlink("old.png", (work + "/link.png").c_str());
    symlink("made.png", (work + "/dangling.png").c_str());
    for (const char* name : {"link.png", "dangling.png"}) {
        SCOPED_TRACE(name);
        const ProgramRun r = run_script(dir, "plot_ae.sh", {work + "/run.csv", work + "/" + name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, work + "/" + name + "\n");
        EXPECT_TRUE(std::filesystem::is_symlink(work + "/" + name));
    }
    EXPECT_EQ(slurp(work + "/old.png"), kPlotHead + "new");
    EXPECT_EQ(slurp(work + "/made.png"), kPlotHead + "new");
    const std::vector<std::string> files = listExistingFolder(work);

    setenv("FAKE_GNUPLOT_STATUS", "3", 1);
    const ProgramRun failed = run_script(dir, "plot_ae.sh", {work + "/run.csv", work + "/old.png"});
    unsetenv("FAKE_GNUPLOT_STATUS");
    EXPECT_EQ(failed.status, 3);
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(listExistingFolder(work), files);
    EXPECT_EQ(slurp(work + "/old.png"), kPlotHead + "new");

    setenv("FAKE_GNUPLOT_WAIT", "30", 1);
    cam3a_test::no_core_files();
    const std::vector<int> signals = cam3a_test::signals_that_end_a_process();
    // Each signal of the list is caught while gnuplot draws (the shell's mask of caught signals, in
    // one run); a sample of them is sent, each ending a run of its own: the four of a terminal,
    // the one bash ignores of its own, a user's, a timer's, a resource limit's, a real-time one.
    for (const int sig : {0, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN + 1}) {
        SCOPED_TRACE(sig == 0 ? std::string("the mask of caught signals") : std::to_string(sig) + " " + strsignal(sig));
        const pid_t pid = cam3a_test::start_program("/bin/bash", {kTools + "/plot_ae.sh", work + "/run.csv"},
                                                    dir.file("stdout"), dir.file("stderr"));
        ASSERT_GT(pid, 0);
        // gnuplot at work: the picture in the private folder beside OUT holds its first bytes.
        const bool drawing = cam3a_test::wait_for([&] {
            for (const std::string& name : listExistingFolder(work)) {
                if (name.rfind(".plot_ae.", 0) == 0 && slurp(work + "/" + name + "/plot.png").size() >= kPlotHead.size())
                    return true;
            }
            return false;
        });
        if (drawing && sig == 0) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            unsigned long long caught = 0;
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigCgt:", 0) == 0) caught = std::stoull(line.substr(7), nullptr, 16);
            }
            for (const int listed : signals) {
                EXPECT_NE(caught & (1ULL << (listed - 1)), 0u) << listed << " " << strsignal(listed);
            }
        }
        const int ending = sig == 0 ? SIGTERM : sig;
        const int status = cam3a_test::end_program(pid, drawing ? ending : SIGKILL);
        ASSERT_TRUE(drawing) << "no picture drawn: " << slurp(dir.file("stderr"));
        EXPECT_TRUE(cam3a_test::ended_by(status, ending)) << status;
        EXPECT_EQ(listExistingFolder(work), files);
    }
    unsetenv("FAKE_GNUPLOT_WAIT");
}

}  // namespace

namespace {

// No file name reaches gnuplot's script, where a backtick runs a command and a double quote or a
// backslash ends or changes a string; nor a shell's, nor an option or an assignment of head, sed
// or awk. Each name below begins the names of a CSV and of OUT, given relative to the folder the
// script runs in, and ends that folder's name, for the exposure plot; the first two, joined, for
// the focus and white-balance plots. A file of the user's bears the name that a string cut at the
// quote would make, beside each ("out", "notes"). Each plots: exit 0, OUT named on
// standard output, nothing on standard error, and nothing else in the folders changes; the
// commands in the names, which would make a marker file, never run. The stand-in gnuplot shows the
// script it is given: no user's path in it, the CSV's bytes read as data.csv, the CSV's name as the
// title (an argument, which gnuplot never interprets). It hands the script to the real gnuplot
// where that is at hand, which draws each picture.
TEST(PlotScripts, NoFileNameReachesGnuplot) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the scripts";
#endif
    ScratchDir dir;
    const std::string marker = dir.file("MARK");
    setenv("MARK", marker.c_str(), 1);
    const std::string names[] = {
        "`touch $MARK`",                        // gnuplot runs a command between backticks in a string
        "\"; x=system(\"touch $MARK\"); y=\"",  // a double quote ends gnuplot's string
        "\\b$(touch $MARK)\\",                  // a backslash escapes in a gnuplot string; a shell's command
        "\nline blank\n",                       // line ends, one ending the folder's name; a blank
        "-n",                                   // an option of head or sed
        "k=v",                                  // an assignment to awk
    };
    struct Run {
        const char* script;
        std::string csv, name;
    };
    std::vector<Run> runs;
    for (const std::string& name : names) runs.push_back({"plot_ae.sh", ae_csv(), name});
    runs.push_back({"plot_af.sh", af_csv(), names[0] + names[1]});
    runs.push_back({"plot_awb.sh", awb_csv(), names[1] + names[0]});
    const std::string work = dir.file("work");
    mkdir(work.c_str(), 0755);
    write_file(work + "/notes", "the user's");
    for (const Run& run : runs) {
        const std::string folder = work + "/notes" + run.name;
        mkdir(folder.c_str(), 0755);
        write_file(folder + "/" + run.name + ".csv", run.csv);
        write_file(folder + "/out", "the user's");
    }
    std::map<std::string, std::string> expected = tree(work);

    const std::string real = gnuplot_on_path();
    if (!real.empty()) setenv("REAL_GNUPLOT", real.c_str(), 1);
    const cam3a_test::EnvFor stand_in = gnuplot_stand_in_first(dir);
    setenv("GNUPLOT_LOG", dir.file("gnuplot.log").c_str(), 1);
    for (const Run& run : runs) {
        const std::string& name = run.name;
        SCOPED_TRACE(std::string(run.script) + ", name [" + name + "]" + (real.empty() ? "" : ", drawn by " + real));
        const std::string folder = work + "/notes" + name;
        const ProgramRun r = run_script(dir, run.script, {name + ".csv", "out" + name + ".png"}, folder);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "out" + name + ".png\n");
        EXPECT_EQ(r.err, "");
        const std::string png = slurp(folder + "/out" + name + ".png");
        EXPECT_EQ(png.substr(0, 16), kPlotHead.substr(0, 16));  // a PNG (plot_is_ours checked its size)
        expected[folder + "/out" + name + ".png"] = png;
        const std::string log = slurp(dir.file("gnuplot.log"));
        const size_t title = log.find("\ntitle: ");
        ASSERT_NE(title, std::string::npos) << log;
        const std::string script = log.substr(0, title + 1);
        EXPECT_EQ(script.find(dir.path()), std::string::npos) << script;
        EXPECT_EQ(script.find(name), std::string::npos) << script;
        EXPECT_NE(script.find("set output \"plot.png\"\n"), std::string::npos) << script;
        EXPECT_EQ(log.substr(title + 1), "title: " + name + ".csv\n" + run.csv);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(changes(expected, tree(work)), std::vector<std::string>{});
    unsetenv("GNUPLOT_LOG");
    unsetenv("REAL_GNUPLOT");
    unsetenv("MARK");
}

}  // namespace

namespace {

// The plot set-up on a PATH without gnuplot: a copy of the source tree (tools/ with the scripts)
// installs it with tools/ensure_deps.sh gnuplot-nox, whose progress goes to standard error (a
// stand-in that records its arguments and puts a stand-in gnuplot on PATH), and plots; a failed
// install, or one after which gnuplot is still missing, fails with one line. An install tree
// (bin/ with the scripts, no set-up script) says that gnuplot is missing. Each failure exits 1 and
// leaves the CSV's folder as it was.
TEST(PlotScripts, InstallGnuplotWhereMissing) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the scripts";
#endif
    ScratchDir dir;
    // PATH: every program of the test's PATH but gnuplot, then a folder where the install puts it.
    const std::string bare = dir.file("bare");
    mkdir(bare.c_str(), 0755);
    for (const std::string& folder : path_folders()) {
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("gnuplot", 0) != 0) symlink(e.path().c_str(), (bare + "/" + name).c_str());
        }
    }
    const std::string later = dir.file("later");
    mkdir(later.c_str(), 0755);
    const cam3a_test::EnvFor bare_path("PATH", bare + ":" + later);
    ASSERT_EQ(gnuplot_on_path(), "");

    for (const char* tree_folder : {"src/tools", "installed/bin"}) {
        std::filesystem::create_directories(dir.file(tree_folder));
        for (const char* script : {"plot_ae.sh", "plot_setup.sh"}) {
            std::filesystem::copy_file(kTools + "/" + script, dir.file(tree_folder) + "/" + script);
        }
    }
    // The set-up script's stand-in: its arguments kept, then as INSTALL says: "gnuplot" puts the
    // gnuplot stand-in on PATH, "nothing" ends well without it, "fails" fails as apt-get does.
    write_file(dir.file("src/tools/ensure_deps.sh"),
               "#!/bin/bash\n"
               "printf '%s\\n' \"$*\" >> \"" + dir.file("ensure_deps.log") + "\"\n"
               "echo \"installing: $*\"\n"
               "case $INSTALL in\n"
               "  gnuplot) cp \"" + dir.file("gnuplot") + "\" \"" + later + "/gnuplot\" ;;\n"
               "  fails) echo 'E: Unable to locate package gnuplot-nox' >&2; exit 100 ;;\n"
               "esac\n",
               0755);
    write_gnuplot_stand_in(dir.file("gnuplot"));
    const std::string work = dir.file("work");
    mkdir(work.c_str(), 0755);
    write_file(work + "/run.csv", ae_csv());
    const std::vector<std::string> files = listExistingFolder(work);

    struct Case {
        const char* tree;
        const char* install;
        int status;
        std::string err;  // the line that ends standard error
    } cases[] = {
        {"src/tools", "fails", 1, "plot_ae.sh: gnuplot could not be installed (Debian: apt-get install gnuplot-nox)\n"},
        {"src/tools", "nothing", 1, "plot_ae.sh: gnuplot is missing (Debian: apt-get install gnuplot-nox)\n"},
        {"installed/bin", "gnuplot", 1, "plot_ae.sh: gnuplot is missing (Debian: apt-get install gnuplot-nox)\n"},
        {"src/tools", "gnuplot", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + ", install " + c.install);
        setenv("INSTALL", c.install, 1);
        unlink(dir.file("ensure_deps.log").c_str());
        const ProgramRun r = run_script(dir, dir.file(c.tree) + "/plot_ae.sh", {work + "/run.csv"});
        EXPECT_EQ(r.status, c.status);
        const bool source = std::string(c.tree) == "src/tools";
        EXPECT_EQ(slurp(dir.file("ensure_deps.log")), source ? "gnuplot-nox\n" : "");
        // Standard output names only the picture; the install's progress is on standard error.
        EXPECT_EQ(r.out, c.status == 0 ? work + "/run.png\n" : "");
        const std::string progress = source ? "installing: gnuplot-nox\n" : "";
        const std::string apt = std::string(c.install) == "fails" ? "E: Unable to locate package gnuplot-nox\n" : "";
        EXPECT_EQ(r.err, progress + apt + c.err);
        if (c.status != 0) {
            EXPECT_EQ(listExistingFolder(work), files);
        }
    }
    EXPECT_EQ(slurp(work + "/run.png").substr(0, kPlotHead.size()), kPlotHead);
    unsetenv("INSTALL");
}

}  // namespace

namespace {

// The set-up script with stand-ins for the package manager (dpkg-query: every package installed
// but MISSING; apt-config: Debian's places; apt-get: fails BUSY times on the step STEP as another
// package-manager run's lock makes it, or with another error; sleep: kept in the log, returns at
// once; sudo, for a test run by another user than root, runs its command). A lock held by another
// run is waited for, tried again every 20 s with one line saying so, up to 30 waits; any other
// failure fails at once with apt-get's lines; nothing missing, nothing run.
TEST(EnsureDeps, WaitsForThePackageManagersLocks) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the scripts";
#endif
    ScratchDir dir;
    const std::string bin = dir.file("bin");
    mkdir(bin.c_str(), 0755);
    write_file(bin + "/dpkg-query", "#!/bin/bash\n[ \"${@: -1}\" = \"${MISSING:-}\" ] || printf 'install ok installed'\n", 0755);
    write_file(bin + "/apt-config",
               "#!/bin/bash\n"
               "echo \"lists='/var/lib/apt/lists/'\"; echo \"archives='/var/cache/apt/archives/'\"\n"
               "echo \"status='/var/lib/dpkg/status'\"\n",
               0755);
    write_file(bin + "/apt-get",
               "#!/bin/bash\n"
               "echo \"apt-get $*\" >> \"$LOG\"\n"
               "n=0; [ ! -f \"$LOG.$1\" ] || read -r n < \"$LOG.$1\"; echo $((++n)) > \"$LOG.$1\"\n"
               "if [ \"$1\" = \"$STEP\" ] && ((n <= BUSY)); then\n"
               "  echo \"E: $WHY\" >&2; echo 'E: and its second line' >&2; exit 100\n"
               "fi\n"
               "echo \"$1 done\"\n",
               0755);
    write_file(bin + "/sudo", "#!/bin/bash\nexec \"$@\"\n", 0755);
    write_file(bin + "/sleep", "#!/bin/bash\necho \"sleep $*\" >> \"$LOG\"\n", 0755);
    const cam3a_test::EnvFor on_path = first_on_path(bin);
    setenv("LOG", dir.file("log").c_str(), 1);
    const std::string update = "apt-get update -qq\n";
    const std::string install = "apt-get install -y -qq --no-install-recommends gnuplot-nox\n";
    const std::string lists = "Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)";
    const std::string dpkg = "Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)";
    const std::string archives = "Could not get lock /var/cache/apt/archives/lock. It is held by process 4242 (apt-get)";
    const std::string wait = "waiting up to 10 minutes for another package-manager run to end: ";
    auto repeat = [](const std::string& lines, int n) {
        std::string all;
        for (int i = 0; i < n; ++i) all += lines;
        return all;
    };
    struct Case {
        const char* missing;
        const char* step;
        int busy;
        std::string why;
        int status;
        std::string out, err, log;
    } cases[] = {
        {"gnuplot-nox", "update", 2, lists, 0, "installing: gnuplot-nox\n" + wait + lists + "\nupdate done\ninstall done\n",
         "", repeat(update + "sleep 20\n", 2) + update + install},
        {"gnuplot-nox", "install", 1, dpkg, 0, "installing: gnuplot-nox\nupdate done\n" + wait + dpkg + "\ninstall done\n",
         "", update + install + "sleep 20\n" + install},
        {"gnuplot-nox", "install", 1, archives, 0,
         "installing: gnuplot-nox\nupdate done\n" + wait + archives + "\ninstall done\n", "",
         update + install + "sleep 20\n" + install},
        // Held for longer than the script waits: apt-get's own lines, its exit status.
        {"gnuplot-nox", "update", 1000, lists, 100, "installing: gnuplot-nox\n" + wait + lists + "\n",
         "E: " + lists + "\nE: and its second line\n", repeat(update + "sleep 20\n", 30) + update},
        {"gnuplot-nox", "update", 1000, "The repository 'x' does not have a Release file.", 100,
         "installing: gnuplot-nox\n", "E: The repository 'x' does not have a Release file.\nE: and its second line\n",
         update},
        {"", "update", 1000, lists, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.busy) + ": " + c.why);
        setenv("MISSING", c.missing, 1);
        setenv("STEP", c.step, 1);
        setenv("BUSY", std::to_string(c.busy).c_str(), 1);
        setenv("WHY", c.why.c_str(), 1);
        for (const char* file : {"log", "log.update", "log.install"}) unlink(dir.file(file).c_str());
        const ProgramRun r = run_script(dir, "ensure_deps.sh", {"gnuplot-nox"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(slurp(dir.file("log")), c.log);
    }
    for (const char* name : {"LOG", "MISSING", "STEP", "BUSY", "WHY"}) unsetenv(name);
}

}  // namespace

namespace {

// A name the user gives an output is judged where the system will resolve it, by every program
// that takes one: the demo host's --keep-tuning folder and --csv file, and a plot script's OUT.
// Each name form below, from the folder `child` of the scratch folder S, for each program: `..`
// after a part that does not exist (refused: the system finds no such path), a link to a folder
// that holds the user's files (refused), names through that link and `..` out of `child` (written
// where they lead). A refused run exits non-zero with one line and leaves S as it was; a written
// one adds only what lies at the place the name leads to. Each is run again as a run that fails
// after its output was begun (the host's focus run with a sharpest position beyond the lens
// travel, exit 2; the plot with a gnuplot that fails, exit 3): S as it was.
TEST(UserNames, JudgedWhereTheyLead) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the programs";
#endif
    ScratchDir dir;
    const cam3a_test::EnvFor stand_in = gnuplot_stand_in_first(dir);
    const cam3a_test::EnvFor tmpdir("TMPDIR", dir.file("tmp"));
    mkdir(dir.file("tmp").c_str(), 0755);
    const std::string host = cam3a_demo::program_folder() + "/cam3a_host";
    write_file(dir.file("run.csv"), ae_csv());
    const std::string kept = dir.file("kept");
    ASSERT_EQ(cam3a_test::run_program(host, {"--frames", "1", "--keep-tuning", kept}, dir.file("stdout"),
                                      dir.file("stderr")).status, 0);
    const std::string s = dir.file("s"), child = s + "/child";
    for (const std::string& folder : {s, s + "/full", child, child + "/awb"}) mkdir(folder.c_str(), 0755);
    write_file(s + "/full/camera.bin", "mine");
    write_file(s + "/full/ParameterDB.db", "mine");
    // The user's files in the folder the run starts in, as a kept tuning would name them.
    write_file(child + "/awb/camera.bin", "mine");
    write_file(child + "/ParameterDB.db", "mine");
    // Links to the folder of the user's files, one by each program's suffix.
    for (const char* suffix : {"", ".csv", ".png"}) symlink((s + "/full").c_str(), (child + "/lnk" + suffix).c_str());

    struct Program {
        const char* name;
        const char* suffix;
    };
    const Program programs[] = {{"--keep-tuning", ""}, {"--csv", ".csv"}, {"plot_ae.sh", ".png"}};
    // Each form with the program's suffix after it; `leads` is where it leads from S, or empty
    // where the run is refused.
    const struct {
        std::string form;
        bool suffixed;
        std::string leads;
    } forms[] = {
        {"new/..", false, ""},       {"new/../x", true, ""},       {"../new/../x", true, ""},
        {"lnk", true, ""},           {"..", false, ""},            {"lnk/new", true, "/full/new"},
        {"lnk/../x", true, "/x"},    {"../x", true, "/x"},         {"../full/../y", true, "/y"},
    };
    for (const Program& p : programs) {
        for (const auto& f : forms) {
            for (const bool late : {false, true}) {
                const std::string name = f.form + (f.suffixed ? p.suffix : "");
                const std::string leads = f.leads.empty() ? "" : s + f.leads + p.suffix;
                SCOPED_TRACE(std::string(p.name) + " " + name + (late ? ", failing late" : ""));
                const std::map<std::string, std::string> before = tree(s);
                ProgramRun r;
                if (std::string(p.name) == "plot_ae.sh") {
                    if (late) setenv("FAKE_GNUPLOT_STATUS", "3", 1);
                    r = run_script(dir, "plot_ae.sh", {dir.file("run.csv"), name}, child);
                    unsetenv("FAKE_GNUPLOT_STATUS");
                } else {
                    std::vector<std::string> args = {"--frames", "3", p.name, name};
                    // The CSV's runs read a tuning kept beforehand: quicker than writing one.
                    if (p.suffix == std::string(".csv")) args.insert(args.end(), {"--tuning", kept});
                    if (late) args.insert(args.end(), {"--af", "--sharpest", "900"});
                    r = cam3a_test::run_program(host, args, dir.file("stdout"), dir.file("stderr"), child);
                }
                std::vector<std::string> made;
                for (const std::string& change : changes(before, tree(s))) {
                    const bool under = !leads.empty() && !late &&
                                       (change == "made " + leads || change.rfind("made " + leads + "/", 0) == 0);
                    if (!under) made.push_back(change);
                }
                EXPECT_EQ(made, std::vector<std::string>()) << r.err;
                EXPECT_EQ(listExistingFolder(dir.file("tmp")), std::vector<std::string>());
                if (leads.empty() || late) {
                    EXPECT_NE(r.status, 0);
                    // (The stand-in gnuplot fails without a word.)
                    if (leads.empty() || p.suffix != std::string(".png")) {
                        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
                    }
                } else {
                    EXPECT_EQ(r.status, 0) << r.err;
                    EXPECT_TRUE(std::filesystem::exists(leads));
                    std::filesystem::remove_all(leads);
                }
            }
        }
    }
}

}  // namespace

namespace {

// A plot script run through a link (one in a folder on PATH, a link to that link, a relative one)
// finds its set-up script beside the file the links lead to, and draws.
TEST(PlotScripts, RunThroughALinkFindTheirSetUp) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the scripts";
#endif
    ScratchDir dir;
    const cam3a_test::EnvFor stand_in = gnuplot_stand_in_first(dir);
    const std::string links = dir.file("links"), again = dir.file("again");
    mkdir(links.c_str(), 0755);
    mkdir(again.c_str(), 0755);
    const struct {
        const char* script;
        std::string csv;
    } scripts[] = {{"plot_ae.sh", ae_csv()}, {"plot_af.sh", af_csv()}, {"plot_awb.sh", awb_csv()}};
    for (const auto& s : scripts) {
        const std::string name = s.script;
        symlink((kTools + "/" + name).c_str(), (links + "/" + name).c_str());
        symlink(("../links/" + name).c_str(), (again + "/" + name).c_str());
        write_file(dir.file("run.csv"), s.csv);
        for (const std::string& link : {links + "/" + name, again + "/" + name}) {
            SCOPED_TRACE(link);
            unlink(dir.file("run.png").c_str());
            const ProgramRun r = run_script(dir, link, {"run.csv"}, dir.path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "run.png\n");
            EXPECT_EQ(slurp(dir.file("run.png")).rfind(kPlotHead.substr(0, 16), 0), 0u);
        }
    }
}

}  // namespace
