// How a run of the demo host ends, and what it leaves: every signal that ends a process, a late
// failure and memory that runs out remove exactly what the run made (its scratch tuning, its
// temporary CSV, the files of a tuning it was to keep), never what another program put beside
// them; and two runs given the same folder to keep their tuning in never both write it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "program_folder.h"
#include "program_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define CAM3A_ENDINGS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CAM3A_ENDINGS_ASAN 1
#endif
#endif

// Named: the test sources of a program may be compiled as one unit.
namespace host_endings_test {

using cam3a_test::listExistingFolder;
using cam3a_test::ScratchDir;
using cam3a_test::slurp;
using cam3a_test::wait_for;

std::string host_path() { return cam3a_demo::program_folder() + "/cam3a_host"; }

// The files of a kept tuning, from its folder.
std::vector<std::string> files_below(const std::string& dir) {
    std::vector<std::string> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file()) files.push_back(it->path().string().substr(dir.size() + 1));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What another program puts into a --keep-tuning folder while a run writes it: a file and a
// folder with a file in it.
void put_anothers_files(const std::string& dir) {
    std::ofstream(dir + "/notes.txt") << "my notes";
    std::filesystem::create_directory(dir + "/mine");
    std::ofstream(dir + "/mine/draft.txt") << "draft";
}

// The folder holds another program's files as they were put there, and nothing else; the run's
// line on standard error names them.
void expect_only_anothers_files(const std::string& dir, const std::string& err) {
    EXPECT_EQ(listExistingFolder(dir), (std::vector<std::string>{"mine", "notes.txt"}));
    EXPECT_EQ(listExistingFolder(dir + "/mine"), std::vector<std::string>{"draft.txt"});
    EXPECT_EQ(slurp(dir + "/notes.txt"), "my notes");
    const size_t line = err.find("cam3a_host: left " + dir + ": it holds ");
    ASSERT_NE(line, std::string::npos) << err;
    const std::string said = err.substr(line, err.find('\n', line) - line);
    EXPECT_NE(said.find("notes.txt"), std::string::npos) << said;
    EXPECT_NE(said.find("mine"), std::string::npos) << said;
}

// Every signal whose default action ends a process and that a program can catch, as the system
// lists them (real-time signals and the processor's faults, sent, among them), ends a run by that
// signal and leaves nothing of it: no scratch tuning under TMPDIR, no temporary CSV, the user's
// CSV as it was; of a tuning it was to keep, in a folder it made or one it was given empty, only
// what another program put there meanwhile, named in a line. SIGPIPE and SIGXFSZ, which the host
// ignores so that a failed write fails as a write, leave the run going (ended then by SIGTERM).
// The folder kinds take turns along the list.
TEST(DemoHostEndings, RunEndedByAnySignalRemovesExactlyWhatItMade) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), work = dir.file("work"), keep = dir.file("keep");
    for (const std::string& folder : {tmp, work, keep}) mkdir(folder.c_str(), 0755);
    const std::string csv = work + "/run.csv";
    std::ofstream(csv) << "mine";
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    cam3a_test::no_core_files();
    std::vector<int> signals = cam3a_test::signals_that_end_a_process();
    const std::vector<int> sample = {SIGHUP, SIGINT,  SIGQUIT, SIGTERM, SIGALRM, SIGUSR1,  SIGUSR2,  SIGXCPU,
                                     SIGVTALRM, SIGPROF, SIGPIPE, SIGXFSZ, SIGSEGV, SIGABRT, SIGRTMIN, SIGRTMAX};
    for (const int sig : sample) {
        EXPECT_NE(std::find(signals.begin(), signals.end(), sig), signals.end()) << strsignal(sig);
    }
#ifdef CAM3A_ENDINGS_ASAN
    // The handler is the same for every signal, and which ones reach it the native build tries in
    // full; under the sanitizers, which look at the handler's memory, a run takes several times as
    // long: the sample, each folder kind in turn all the same.
    signals = sample;
#endif
    for (size_t i = 0; i < signals.size(); ++i) {
        const int sig = signals[i];
        enum { kNewFolder, kEmptyFolder, kScratch } kind = static_cast<decltype(kind)>(i % 3);
        const char* const kinds[] = {", a new folder kept", ", an empty folder kept", ""};
        SCOPED_TRACE(std::to_string(sig) + " " + strsignal(sig) + kinds[kind]);
        const std::string kept = keep + "/" + std::to_string(sig);
        if (kind == kEmptyFolder) mkdir(kept.c_str(), 0755);
        std::vector<std::string> args = {"--frames", "100000", "--csv", csv};
        if (kind != kScratch) args.insert(args.end(), {"--keep-tuning", kept});
        const pid_t pid = cam3a_test::start_program(host_path(), args, dir.file("stdout"), dir.file("stderr"));
        ASSERT_GT(pid, 0);
        // Under way: the temporary CSV beside run.csv, opened once the tuning is in place.
        const bool under_way = wait_for([&] { return listExistingFolder(work).size() > 1; });
        if (under_way && kind != kScratch) put_anothers_files(kept);
        const bool ignored = sig == SIGPIPE || sig == SIGXFSZ;
        if (under_way && ignored) kill(pid, sig);
        const int status = cam3a_test::end_program(pid, !under_way ? SIGKILL : ignored ? SIGTERM : sig);
        ASSERT_TRUE(under_way) << "the run wrote no temporary CSV: " << slurp(dir.file("stderr"));
        EXPECT_TRUE(cam3a_test::ended_by(status, ignored ? SIGTERM : sig)) << status;
        const std::string err = slurp(dir.file("stderr"));
        EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
        EXPECT_EQ(listExistingFolder(work), std::vector<std::string>{"run.csv"});
        EXPECT_EQ(slurp(csv), "mine");
        EXPECT_EQ(err.find("cannot remove"), std::string::npos) << err;
        if (kind != kScratch) expect_only_anothers_files(kept, err);
        std::filesystem::remove_all(kept);
    }
}

// A run that fails late, after its tuning is in place in the --keep-tuning folder (its CSV is a
// FIFO whose reader leaves at once: "Broken pipe"), and one whose memory runs out there (the
// address space limited, while it waits for the FIFO's reader, to what it has mapped so far),
// remove what they put there, in a folder they made or one they were given empty, and leave what
// another program put there meanwhile, named in a line; exit 1.
TEST(DemoHostEndings, FailedRunRemovesExactlyWhatItMade) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), keep = dir.file("keep"), fifo = dir.file("rows");
    for (const std::string& folder : {tmp, keep}) mkdir(folder.c_str(), 0755);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    for (const bool memory : {false, true}) {
#ifdef CAM3A_ENDINGS_ASAN
        // The sanitizer's runtime maps its shadow memory up front: a limit on the address space
        // does not meet the run's own allocations.
        if (memory) continue;
#endif
        for (const bool made : {true, false}) {
            SCOPED_TRACE(std::string(memory ? "memory runs out" : "the reader leaves") +
                         (made ? ", a new folder" : ", an empty folder"));
            const std::string kept = keep + (made ? "/new/kt" : "/empty");
            if (!made) mkdir(kept.c_str(), 0755);
            const pid_t pid = cam3a_test::start_program(
                host_path(), {"--frames", "20", "--csv", fifo, "--keep-tuning", kept}, dir.file("stdout"),
                dir.file("stderr"));
            ASSERT_GT(pid, 0);
            // Waiting for the FIFO's reader: the tuning is in place.
            const bool waiting = wait_for(
                [&] { return slurp(dir.file("stderr")).find("waiting for a program to read") != std::string::npos; });
            ASSERT_TRUE(waiting) << slurp(dir.file("stderr"));
            EXPECT_EQ(files_below(kept).size(), 7u);
            put_anothers_files(kept);
            if (memory) {
                // As much as the program has mapped now, and no more.
                std::ifstream status("/proc/" + std::to_string(pid) + "/status");
                rlim_t kib = 0;
                for (std::string line; std::getline(status, line);) {
                    if (line.rfind("VmSize:", 0) == 0) kib = std::stoul(line.substr(7));
                }
                ASSERT_GT(kib, 0u);
                const struct rlimit bound = {kib * 1024, kib * 1024};
                ASSERT_EQ(prlimit(pid, RLIMIT_AS, &bound, nullptr), 0) << strerror(errno);
            }
            // The reader: gone at once, or reading whatever comes until the run ends.
            const int reader = open(fifo.c_str(), O_RDONLY);
            ASSERT_GE(reader, 0);
            if (memory) {
                char buffer[4096];
                while (read(reader, buffer, sizeof buffer) > 0) {
                }
            }
            close(reader);
            const cam3a_test::ProgramRun r = cam3a_test::finish_program(pid, dir.file("stdout"), dir.file("stderr"));
            EXPECT_EQ(r.status, 1) << r.err;
            // Memory that runs out in a library is the library's to tell ("platform v7_0 refused").
            if (!memory) {
                EXPECT_NE(r.err.find("Broken pipe"), std::string::npos) << r.err;
            }
            EXPECT_EQ(r.err.find("cannot remove"), std::string::npos) << r.err;
            expect_only_anothers_files(kept, r.err);
            if (made) {
                EXPECT_EQ(listExistingFolder(keep + "/new"), std::vector<std::string>{"kt"});
            }
            EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
            std::filesystem::remove_all(made ? keep + "/new" : kept);
        }
    }
}

// Two or three runs started together, given one empty folder to keep their tuning in: in each of
// 50 rounds (10 under the sanitizers) exactly one writes it, whole, and the others are refused
// before they write, with exit 1 and one line; none removes a file of the one that wrote.
TEST(DemoHostEndings, RunsGivenOneFolderTogetherWriteItOnce) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "the emulator cannot start the host program";
#endif
    ScratchDir dir;
    const std::string tmp = dir.file("tmp"), kept = dir.file("kept");
    mkdir(tmp.c_str(), 0755);
    const cam3a_test::EnvFor tmpdir("TMPDIR", tmp);
    // The files of a kept tuning, from a run alone.
    const std::string alone = dir.file("alone");
    ASSERT_EQ(cam3a_test::run_program(host_path(), {"--frames", "5", "--keep-tuning", alone}, dir.file("stdout"),
                                      dir.file("stderr"))
                  .status,
              0);
    const std::vector<std::string> whole = files_below(alone);
    ASSERT_EQ(whole.size(), 7u);
#ifdef CAM3A_ENDINGS_ASAN
    // A run takes several times as long under the sanitizers, which look at its memory, not at
    // the race between runs that the native build's rounds try.
    constexpr int kRounds = 10;
#else
    constexpr int kRounds = 50;
#endif
    for (int round = 0; round < kRounds; ++round) {
        const size_t runs = round % 2 == 0 ? 2 : 3;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(runs) + " runs");
        ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
        const std::vector<cam3a_test::ProgramRun> r = cam3a_test::run_programs_together(
            host_path(), std::vector<std::vector<std::string>>(runs, {"--frames", "5", "--keep-tuning", kept}),
            dir.file("run"), "");
        size_t wrote = 0;
        for (const cam3a_test::ProgramRun& run : r) {
            if (run.status == 0) {
                ++wrote;
                continue;
            }
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_EQ(run.err.rfind("cam3a_host: --keep-tuning " + kept + ": ", 0), 0u) << run.err;
        }
        EXPECT_EQ(wrote, 1u);
        EXPECT_EQ(files_below(kept), whole);
        EXPECT_EQ(listExistingFolder(tmp), std::vector<std::string>());
        std::filesystem::remove_all(kept);
    }
}

}  // namespace host_endings_test
