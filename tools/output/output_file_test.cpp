// Outputs of one run committed together, a folder that a library fills removed when a signal ends
// the program, and a stream by the names the host's test cannot give. Each case runs in a child
// process of its own: a file size limit makes its writes fail, a signal ends it, or it holds its
// streams as a program does.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "main_guard.h"
#include "output_file.h"
#include "signal_cleanup.h"
#include "standard_streams.h"

namespace {

using cam3a_output::OutputFile;
using cam3a_test::listFolder;
using cam3a_test::readFile;
using cam3a_test::writeFile;

// Runs `child` in a process of its own: its exit status (0 to 255), or 1000 + the signal that
// ended it.
template <typename Child>
int in_child(Child child) {
    const pid_t pid = fork();
    if (pid == 0) _exit(child());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Three outputs, a file of the user's and two new names, are put in place only when each was
// written whole: one whose write fails (a file size limit of 512 bytes) leaves the user's file as
// it was and no file of the run, the failure named; without the limit all three are in place.
TEST(OutputFile, OutputsCommittedTogetherAreAllInPlaceOrNone) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "a child forked under the emulator hangs before its first call";
#endif
    cam3a_test::ScratchDir dir;
    const std::vector<std::string> names = {dir.file("old.log"), dir.file("new.log"), dir.file("big.csv")};
    const std::vector<std::string> texts = {"short\n", "short too\n", std::string(4096, 'x')};
    for (const bool limited : {true, false}) {
        SCOPED_TRACE(limited ? "limited" : "not limited");
        ASSERT_TRUE(writeFile(names[0], "mine"));
        unlink(names[1].c_str());
        unlink(names[2].c_str());
        const int status = in_child([&] {
            if (limited) {
                signal(SIGXFSZ, SIG_IGN);
                const struct rlimit limit = {512, 512};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 90;
            }
            OutputFile files[3];
            std::string why;
            for (int k = 0; k < 3; ++k) {
                if (!files[k].open(names[k], {}, &why)) return 91;
                fputs(texts[k].c_str(), files[k].file());
            }
            const bool done = cam3a_output::commit_together({&files[0], &files[1], &files[2]}, &why);
            // The line names the file that failed.
            const std::string failed = "cannot write " + names[2] + ": writing the temporary file in " + dir.path() +
                                       " failed: File too large";
            if (limited) return !done && why == failed ? 0 : 92;
            return done ? 0 : 93;
        });
        EXPECT_EQ(status, 0);
        if (limited) {
            EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"old.log"});
            EXPECT_EQ(readFile(names[0]), "mine");
            continue;
        }
        EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"big.csv", "new.log", "old.log"}));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(readFile(names[k]), texts[k]) << names[k];
    }
}

// What the demo host's table of stream names cannot show from outside (tools/host/cam3a_host_test.cpp,
// DemoHost.CsvAtAStreamIsWrittenThroughThatStream): the names of a descriptor by the process's own
// number, /proc/PID/fd/N and /proc/PID/task/TID/fd/N (through a link), by `..` and relative, each
// written in place through the stream the program was started with (the user's line kept, the file
// never replaced, stream() naming the descriptor); and a descriptor the program opened itself,
// refused whatever its number: one it opened after it started, and one that took the number of a
// descriptor it was started with and closed since.
TEST(OutputFile, StreamByAnyNameAndTheProgramsOwnDescriptors) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "a child forked under the emulator hangs before its first call";
#endif
    cam3a_test::ScratchDir dir;
    const std::string log = dir.file("log"), other = dir.file("other");
    ASSERT_TRUE(writeFile(log, "mine\n"));
    ASSERT_TRUE(writeFile(other, "other\n"));
    struct stat before;
    ASSERT_EQ(stat(log.c_str(), &before), 0);
    const int status = in_child([&] {
        // The stream a shell would open for the program (`3>>log`), before it starts.
        const int stream = open(log.c_str(), O_WRONLY | O_APPEND);
        if (stream < 3) return 90;
        cam3a_output::hold_standard_streams();
        const std::string self = "/proc/" + std::to_string(getpid());
        const std::string n = std::to_string(stream);
        const std::string by_task = dir.file("by task");
        const std::string task = self + "/task/" + std::to_string(getpid()) + "/fd/" + n;
        if (symlink(task.c_str(), by_task.c_str()) != 0 || chdir("/proc/self/task") != 0) return 91;
        const std::vector<std::string> names = {self + "/fd/" + n, by_task, "/proc/self/fd/../fd/" + n, "../fd/" + n};
        for (const std::string& name : names) {
            OutputFile out;
            std::string why;
            if (!out.open(name, {}, &why)) {
                std::fprintf(stderr, "%s\n", why.c_str());
                return 92;
            }
            if (out.stream() != stream) return 93;
            std::fprintf(out.file(), "row\n");
            if (!out.commit(&why)) return 94;
        }
        // Opened by the program: after it started, and at the number of one it was started with.
        const int own = open(other.c_str(), O_WRONLY | O_APPEND);
        if (own < 0 || close(stream) != 0 || open(other.c_str(), O_WRONLY | O_APPEND) != stream) return 95;
        for (const int fd : {own, stream}) {
            OutputFile out;
            std::string why;
            const std::string name = "/dev/fd/" + std::to_string(fd);
            if (out.open(name, {}, &why)) return 96;
            if (why != "cannot write " + name + ": it is a file the program has open itself") {
                std::fprintf(stderr, "%s\n", why.c_str());
                return 97;
            }
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(log), "mine\nrow\nrow\nrow\nrow\n");
    EXPECT_EQ(readFile(other), "other\n");
    struct stat after;
    ASSERT_EQ(stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// A folder registered as one that a library fills loses what it holds and then itself when
// SIGTERM ends the program, whatever the files' names and wherever the program then stands; the
// temporary file of an output goes too, and the user's file stays as it was.
TEST(SignalCleanup, FilledFolderAndTemporaryFileGoOnASignal) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "a child forked under the emulator hangs before its first call";
#endif
    cam3a_test::ScratchDir dir;
    const std::string filled = dir.file("filled"), user = dir.file("user.csv");
    ASSERT_TRUE(writeFile(user, "mine"));
    const int status = in_child([&] {
        cam3a_output::cleanup_on_signals();
        {
            cam3a_output::SignalsHeld held;
            if (mkdir(filled.c_str(), 0700) != 0 || cam3a_output::cleanup_add_filled(filled) < 0) return 90;
        }
        // What the library writes there, by names the program never learns; it stands there.
        if (chdir(filled.c_str()) != 0 || !writeFile("log_1", "a") || !writeFile(filled + "/log 2", "b")) return 91;
        OutputFile out;
        std::string why;
        if (!out.open(user, {}, &why)) return 92;
        fputs("half", out.file());
        fflush(out.file());
        if (listFolder(dir.path()).size() != 3) return 93;  // filled, user.csv and the temporary file
        raise(SIGTERM);
        return 94;
    });
    EXPECT_EQ(status, 1000 + SIGTERM);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"user.csv"});
    EXPECT_EQ(readFile(user), "mine");
}

// What a program made is removed by the name it recorded, and only that: a folder it made goes
// with everything below it (twenty levels of folders), a folder it found empty is emptied and
// stays, and a link in either is removed as a link, what it leads to (the user's folder and file)
// left as it is. A folder or file made new takes no name that is there, a link to nowhere
// included.
TEST(SignalCleanup, RemovedByTheRecordedNameWithoutFollowingLinks) {
    cam3a_test::ScratchDir dir;
    const std::string user = dir.file("user"), made = dir.file("made"), found = dir.file("found");
    ASSERT_EQ(mkdir(user.c_str(), 0755), 0);
    ASSERT_TRUE(writeFile(user + "/mine", "mine"));
    ASSERT_EQ(mkdir(found.c_str(), 0755), 0);
    const int made_entry = cam3a_output::cleanup_make_folder(made, 0755);
    ASSERT_GE(made_entry, 0);
    int found_entry = -1;
    {
        cam3a_output::SignalsHeld held;
        found_entry = cam3a_output::cleanup_add_tree(found, true);
    }
    ASSERT_GE(found_entry, 0);
    for (const std::string& top : {made, found}) {
        std::string deep = top;
        for (int level = 0; level < 20; ++level) {
            deep += "/d" + std::to_string(level);
            ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
            ASSERT_TRUE(writeFile(deep + "/f", "x"));
        }
        ASSERT_TRUE(writeFile(top + "/file", "x"));
        ASSERT_EQ(symlink(user.c_str(), (top + "/to user folder").c_str()), 0);
        ASSERT_EQ(symlink((user + "/mine").c_str(), (top + "/d0/to user file").c_str()), 0);
    }
    // Names that are taken are not made again.
    symlink("nowhere", dir.file("dangling").c_str());
    for (const std::string& taken : {made, user, dir.file("dangling")}) {
        EXPECT_EQ(cam3a_output::cleanup_make_folder(taken, 0755), -1) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    std::string pattern = dir.file("temp.XXXXXX");
    int fd = -1;
    const int temp_entry = cam3a_output::cleanup_make_temp(&pattern, false, &fd);
    ASSERT_GE(temp_entry, 0);
    EXPECT_NE(pattern, dir.file("temp.XXXXXX"));
    EXPECT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(readFile(pattern), "");

    cam3a_output::cleanup_remove(made_entry);
    cam3a_output::cleanup_remove(found_entry);
    cam3a_output::cleanup_remove(temp_entry);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"dangling", "found", "user"}));
    EXPECT_EQ(listFolder(found), std::vector<std::string>());
    EXPECT_EQ(listFolder(user), std::vector<std::string>{"mine"});
    EXPECT_EQ(readFile(user + "/mine"), "mine");
}

// Uses up every descriptor the process may open: what it opened, for the caller to close.
std::vector<int> use_up_descriptors() {
    std::vector<int> held;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
    return held;
}

// A tree far deeper than any program of the project makes (300 levels, a file at each), in a
// folder the program made, goes whole with every descriptor the process may open in use: by the
// program's own removal and by a signal's handler alike. The removal holds back what it needs
// from the start, and climbs back without a descriptor a level.
TEST(SignalCleanup, TreeOfAnyDepthGoesWithEveryDescriptorInUse) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "a child forked under the emulator hangs before its first call";
#endif
    cam3a_test::ScratchDir dir;
    const std::string made = dir.file("made");
    for (const bool by_signal : {false, true}) {
        SCOPED_TRACE(by_signal ? "a signal" : "the program's removal");
        const int status = in_child([&] {
            cam3a_output::cleanup_on_signals();
            const int entry = cam3a_output::cleanup_make_folder(made, 0755);
            if (entry < 0) return 90;
            std::string deep = made;
            for (int level = 0; level < 300; ++level) {
                if (!writeFile(deep + "/f", "x")) return 91;
                deep += "/d";
                if (mkdir(deep.c_str(), 0755) != 0) return 92;
            }
            const std::vector<int> held = use_up_descriptors();
            if (open("/dev/null", O_RDONLY) >= 0 || errno != EMFILE) return 93;
            if (by_signal) raise(SIGTERM);
            const bool whole = cam3a_output::cleanup_remove(entry);
            return whole && !cam3a_output::cleanup_left_something() ? 0 : 94;
        });
        EXPECT_EQ(status, by_signal ? 1000 + SIGTERM : 0);
        EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>());
    }
}

// A removal that cannot finish is told and fails the program's exit, whatever its work returned:
// here a program that never held back the cleanup's descriptors (cleanup_on_signals) has used up
// every one, so that the folder it made cannot be opened to be emptied. The line names the folder
// and the reason, and the folder stays.
TEST(SignalCleanup, RemovalThatCannotFinishIsToldAndFailsTheExit) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "a child forked under the emulator hangs before its first call";
#endif
    cam3a_test::ScratchDir dir;
    const std::string made = dir.file("made"), err = dir.file("stderr");
    const int status = in_child([&] {
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (e < 0 || dup2(e, 2) < 0) return 90;
        return cam3a_output::run_main("cleanup_test", 3, [&] {
            const int entry = cam3a_output::cleanup_make_folder(made, 0755);
            if (entry < 0 || !writeFile(made + "/f", "x")) return 91;
            const std::vector<int> held = use_up_descriptors();
            const bool whole = cam3a_output::cleanup_remove(entry);
            for (const int fd : held) close(fd);
            return whole ? 92 : 0;
        });
    });
    EXPECT_EQ(status, 3);
    EXPECT_EQ(readFile(err),
              std::string(program_invocation_short_name) + ": cannot remove " + made + ": Too many open files\n");
    EXPECT_EQ(listFolder(made), std::vector<std::string>{"f"});
}

// A folder of the user's that the run made or found, holding what another program put there,
// stays with that; what the run recorded goes, a file of its own only while the name still leads
// to it. The line names what stays, and the program's exit fails (main_guard.h), whatever its
// work returned; without another's file nothing is said and the exit stands.
TEST(SignalCleanup, FolderHoldingAnothersFilesStaysAndIsTold) {
#ifdef CAM3A_EMULATED
    GTEST_SKIP() << "a child forked under the emulator hangs before its first call";
#endif
    cam3a_test::ScratchDir dir;
    const std::string found = dir.file("found"), made = found + "/made", err = dir.file("stderr");
    for (const bool others : {false, true}) {
        SCOPED_TRACE(others ? "another program's files" : "only the run's");
        ASSERT_EQ(mkdir(found.c_str(), 0755), 0);
        const int status = in_child([&] {
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (e < 0 || dup2(e, 2) < 0) return 90;
            return cam3a_output::run_main("cleanup_test", 3, [&] {
                int found_entry = -1, file_entry = -1, replaced_entry = -1;
                const int made_entry = cam3a_output::cleanup_make_folder(made, 0755, false);
                struct stat st;
                {
                    cam3a_output::SignalsHeld held;
                    found_entry = cam3a_output::cleanup_add_found(found);
                    if (!writeFile(made + "/mine.db", "x") || lstat((made + "/mine.db").c_str(), &st) != 0) return 91;
                    file_entry = cam3a_output::cleanup_add_file(made + "/mine.db", st);
                    if (!writeFile(made + "/replaced", "x") || lstat((made + "/replaced").c_str(), &st) != 0) return 92;
                    replaced_entry = cam3a_output::cleanup_add_file(made + "/replaced", st);
                }
                if (made_entry < 0 || found_entry < 0 || file_entry < 0 || replaced_entry < 0) return 93;
                if (others) {
                    // Another program's: a file and a folder beside the run's, and a file at the
                    // name of one of the run's, put there by a rename.
                    if (!writeFile(found + "/notes.txt", "mine") || mkdir((found + "/keep").c_str(), 0755) != 0 ||
                        !writeFile(made + "/theirs.tmp", "theirs") ||
                        rename((made + "/theirs.tmp").c_str(), (made + "/replaced").c_str()) != 0) {
                        return 94;
                    }
                }
                cam3a_output::cleanup_remove(replaced_entry);
                cam3a_output::cleanup_remove(file_entry);
                cam3a_output::cleanup_remove(made_entry);
                cam3a_output::cleanup_remove(found_entry);
                return 0;
            });
        });
        const std::string said = readFile(err);
        if (others) {
            EXPECT_EQ(status, 3);
            EXPECT_EQ(listFolder(found), (std::vector<std::string>{"keep", "made", "notes.txt"}));
            EXPECT_EQ(listFolder(made), std::vector<std::string>{"replaced"});
            EXPECT_EQ(readFile(made + "/replaced"), "theirs");
            EXPECT_NE(said.find(std::string(program_invocation_short_name) + ": left " + made + ": it holds replaced\n"), std::string::npos) << said;
            EXPECT_NE(said.find(std::string(program_invocation_short_name) + ": left " + found + ": it holds "), std::string::npos) << said;
            for (const char* name : {"notes.txt", "keep"}) EXPECT_NE(said.find(name), std::string::npos) << said;
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(listFolder(found), std::vector<std::string>());
            EXPECT_EQ(said, "");
        }
        std::filesystem::remove_all(found);
    }
}

}  // namespace
