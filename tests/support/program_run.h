// A program of the build run as an engineer runs it, for the tests of the host and the tools: its
// exit status, standard output and standard error; or started and ended by a signal while it
// works, for what a killed run leaves behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace cam3a_test {

struct ProgramRun {
    int status = -1;  // exit status; -1 when a signal ended the program or it did not start
    std::string out, err;
};

// A variable of the environment, which the programs a test starts inherit, set to `value` for the
// object's lifetime and as it was before afterwards (unset, where it was), whichever way the test
// ends: the next test in the process must not find it (a TMPDIR naming a scratch folder that is
// gone, a PATH that leads to stand-ins).
class EnvFor {
public:
    EnvFor(std::string name, const std::string& value) : name_(std::move(name)) {
        const char* before = std::getenv(name_.c_str());
        had_ = before != nullptr;
        if (had_) before_ = before;
        setenv(name_.c_str(), value.c_str(), 1);
    }
    ~EnvFor() {
        if (had_) {
            setenv(name_.c_str(), before_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    EnvFor(const EnvFor&) = delete;
    EnvFor& operator=(const EnvFor&) = delete;

private:
    std::string name_;
    bool had_ = false;
    std::string before_;
};

// A file's bytes; empty when it cannot be read.
inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// `exe` and `args` as the program's argument list, ended by a null pointer (pointing into them).
inline std::vector<char*> argument_list(const std::string& exe, const std::vector<std::string>& args) {
    std::vector<char*> argv = {const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Waits for the program `pid` (-1: it did not start) to end: its exit status, and what it wrote
// to the files `out` and `err`.
inline ProgramRun finish_program(pid_t pid, const std::string& out, const std::string& err) {
    ProgramRun r;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// A descriptor of a program a test starts, as a shell's redirection sets it up: `fd` opened from
// `path` with `flags` (`>`, `>>`, `<`), a copy of a descriptor `from` of the test's (`>&N`, a
// pipe's end), or closed (`>&-`).
struct Descriptor {
    enum Kind { kOpen, kCopy, kClose };
    int fd = -1;
    Kind kind = kClose;
    std::string path;
    int flags = 0;
    int from = -1;

    static Descriptor open(int fd, const std::string& path, int flags) { return {fd, kOpen, path, flags, -1}; }
    static Descriptor copy(int fd, int from) { return {fd, kCopy, "", 0, from}; }
    static Descriptor closed(int fd) { return {fd, kClose, "", 0, -1}; }
};

// Starts `exe` with `args` as a shell starts a foreground job (every signal at its default action
// and none held, whatever this test inherited), in `folder` when one is given, its
// descriptors set up by `fds` in their order (the program inherits the test's others that are not
// close-on-exec); does not wait. The `from` of a copy is the program's descriptor as the entries
// before it left it: the test's own, or one an entry before set (`> log 2>&1`: open 1, copy 1 to
// 2). Returns its process id, or -1.
inline pid_t start_with_descriptors(const std::string& exe, const std::vector<std::string>& args,
                                    const std::vector<Descriptor>& fds, const std::string& folder = "") {
    const std::vector<char*> argv = argument_list(exe, args);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    sigfillset(&defaults);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    for (const Descriptor& d : fds) {
        if (d.kind == Descriptor::kOpen) {
            posix_spawn_file_actions_addopen(&files, d.fd, d.path.c_str(), d.flags, 0644);
        } else if (d.kind == Descriptor::kCopy) {
            posix_spawn_file_actions_adddup2(&files, d.from, d.fd);
        } else {
            posix_spawn_file_actions_addclose(&files, d.fd);
        }
    }
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    return spawned == 0 ? pid : -1;
}

// Starts `exe` with `args` as a shell starts a foreground job (SIGINT, SIGTERM, SIGHUP and SIGQUIT
// at their default action, whatever this test inherited), in `folder` when one is given, its
// standard output and error into the files `out` and `err` (created or emptied); does not wait.
// Returns its process id, or -1.
inline pid_t start_program(const std::string& exe, const std::vector<std::string>& args, const std::string& out,
                           const std::string& err, const std::string& folder = "") {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC;
    return start_with_descriptors(exe, args, {Descriptor::open(1, out, flags), Descriptor::open(2, err, flags)},
                                  folder);
}

// Runs `exe` once per argument list, in `folder`, every run started before any is waited for, so
// that they run side by side (in the same second, for programs that name files by the time). Run
// r writes to `prefix`r.out and `prefix`r.err. The runs, in the order of `args`.
inline std::vector<ProgramRun> run_programs_together(const std::string& exe,
                                                     const std::vector<std::vector<std::string>>& args,
                                                     const std::string& prefix, const std::string& folder) {
    std::vector<pid_t> pids;
    for (size_t r = 0; r < args.size(); ++r) {
        const std::string n = prefix + std::to_string(r);
        pids.push_back(start_program(exe, args[r], n + ".out", n + ".err", folder));
    }
    std::vector<ProgramRun> runs;
    for (size_t r = 0; r < args.size(); ++r) {
        const std::string n = prefix + std::to_string(r);
        runs.push_back(finish_program(pids[r], n + ".out", n + ".err"));
    }
    return runs;
}

// Runs `exe` with `args` as start_program does, and waits for it.
inline ProgramRun run_program(const std::string& exe, const std::vector<std::string>& args, const std::string& out,
                              const std::string& err, const std::string& folder = "") {
    return finish_program(start_program(exe, args, out, err, folder), out, err);
}

// Runs `exe` with `args` as run_program does, under a limit of the system's on the program:
// `resource` (RLIMIT_AS: the memory it may map, which a program under test meets as allocations
// that fail; RLIMIT_FSIZE: the size of the files it writes, which it meets as a full disk once it
// ignores SIGXFSZ, as the project's programs do; RLIMIT_NOFILE: the descriptors it may hold, which
// it meets as opens that fail with "Too many open files") set to `limit` bytes (descriptors). The
// program starts with its three standard streams only, as from a shell: none of the test's own;
// in `folder` when one is given.
inline ProgramRun run_limited(const std::string& exe, const std::vector<std::string>& args, const std::string& out,
                              const std::string& err, decltype(RLIMIT_AS) resource, rlim_t limit,
                              const std::string& folder = "") {
    const std::vector<char*> argv = argument_list(exe, args);
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls a forked child of a threaded program may make, until the program runs.
        struct sigaction act = {};
        act.sa_handler = SIG_DFL;
        for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(s, &act, nullptr);
        sigaction(SIGXFSZ, &act, nullptr);
        const struct rlimit bound = {limit, limit};
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || setrlimit(resource, &bound) != 0) _exit(126);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        execve(exe.c_str(), argv.data(), environ);
        _exit(127);
    }
    return finish_program(pid, out, err);
}

// Whether a run under a descriptor limit (run_limited with RLIMIT_NOFILE) did not get to run: the
// system's loader could not open a library the program links (exit 127), or, in a sanitized
// build, the sanitizer's runtime had no descriptor for itself: its check of an object's dynamic
// type probes memory through a pipe of its own, and without one it takes every object it checks
// for one it cannot look at ("<memory cannot be printed>") and reports it. A table of limits
// stepped down ends there.
inline bool short_of_descriptors_to_run(const ProgramRun& r) {
    return (r.status == 127 && r.err.find("error while loading shared libraries") != std::string::npos) ||
           (r.err.find("object has invalid vptr") != std::string::npos &&
            r.err.find("<memory cannot be printed>") != std::string::npos);
}

// Waits up to 20 s for `ready`, polling; false when it never came.
template <typename Ready>
bool wait_for(Ready ready) {
    for (int i = 0; i < 2000; ++i) {
        if (ready()) return true;
        usleep(10000);
    }
    return false;
}

// For a test that ends programs by SIGQUIT, whose default action dumps a core file where the limit
// allows one: the limit of the test's process, which the programs it starts inherit, set to 0, so
// that no core file lands among the files the test looks at.
inline void no_core_files() {
    struct rlimit core;
    if (getrlimit(RLIMIT_CORE, &core) != 0) return;
    core.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &core);
}

// The signals whose default action ends a process and that a program can catch, as this system
// has them: each tried on a child of its own (given a handler, then raised at its default action).
// SIGKILL and SIGSTOP take no handler; those the C library keeps for itself refuse one.
inline std::vector<int> signals_that_end_a_process() {
    std::vector<int> list;
    for (int s = 1; s < NSIG; ++s) {
        const pid_t pid = fork();
        if (pid == 0) {
            const struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            struct sigaction act = {};
            act.sa_handler = [](int) {};
            if (sigaction(s, &act, nullptr) != 0) _exit(2);
            act.sa_handler = SIG_DFL;
            sigaction(s, &act, nullptr);
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, s);
            sigprocmask(SIG_UNBLOCK, &set, nullptr);
            raise(s);
            _exit(0);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, WUNTRACED) != pid) continue;
        if (WIFSTOPPED(status)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            continue;
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == s) list.push_back(s);
    }
    return list;
}

// Sends `sig` to a program start_program started and waits for it to end: its wait status, or -1.
inline int end_program(pid_t pid, int sig) {
    int status = 0;
    if (kill(pid, sig) != 0 || waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// Waits up to 20 s for a program start_program started to end, as one must that is to refuse what
// it cannot read whole without waiting on it (a FIFO that no program writes): its wait status; -1
// when it was still running, and then it is ended by SIGKILL.
inline int wait_end(pid_t pid) {
    int status = 0;
    if (wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; })) return status;
    end_program(pid, SIGKILL);
    return -1;
}

// Whether a wait status is that of a program ended by `sig`.
inline bool ended_by(int status, int sig) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig; }

}  // namespace cam3a_test
