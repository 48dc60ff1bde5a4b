#include "signal_cleanup.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "one_line.h"

namespace cam3a_output {

namespace {

// The paths to remove. A fixed table, so that the handler walks memory that no registration
// moves; a path is copied once, when it is registered, and freed when it is dropped.
//   kFile      a file, unlinked (only while it is the file made, when its identity is known)
//   kFolder    a folder, removed when empty; else left, with a line naming what it holds
//   kFound     a folder found empty and filled: never removed; a line when it holds anything
//   kFilled    a folder and the files it holds (a subfolder stays, and so the folder)
//   kTree      a folder and everything below it
//   kContents  everything below a folder; the folder stays
enum class Kind { kFile, kFolder, kFound, kFilled, kTree, kContents };
struct Entry {
    char* path;
    Kind kind;
    bool known;  // a file whose device and inode are below
    dev_t dev;
    ino_t ino;
};
constexpr int kEntries = 256;
Entry g_entries[kEntries];
// Entries [0, g_count) are in use; a dropped one has a null path.
volatile sig_atomic_t g_count = 0;
// Whether a removal left something; read by the program for its exit.
volatile sig_atomic_t g_left = 0;

// Whether a signal's default action ends the process (every one but those that go on or stop),
// and a handler can see it.
bool ends_the_process(int s) {
    switch (s) {
        case SIGKILL:
        case SIGSTOP:
        case SIGCHLD:
        case SIGCONT:
        case SIGURG:
        case SIGWINCH:
        case SIGTSTP:
        case SIGTTIN:
        case SIGTTOU:
            return false;
        default:
            return true;
    }
}

// The faults the processor raises, which recur when the handler returns.
bool is_fault(int s) { return s == SIGSEGV || s == SIGBUS || s == SIGFPE || s == SIGILL; }

// The actions the program had before the handler was installed, for a fault to meet.
struct sigaction g_before[NSIG];

// Descriptors held back from the start for a removal to open its folders with: a run that has
// used every other one still removes what it made. A walk needs two at once (a folder and the
// one it enters).
int g_reserve[2] = {-1, -1};
bool g_reserving = false;  // set once the handler is installed

// Held at the top of the numbers the process may use (below 1024, where the system's table of
// descriptors stays small): the low numbers stay free for the program and its libraries, and a
// stream the user names by its number (/dev/fd/3) is never one of these.
int take_reserve() {
    if (!g_reserving) return 0;
    struct rlimit limit;
    rlim_t top = 1024;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < top) top = limit.rlim_cur;
    int failed = 0;
    for (int& fd : g_reserve) {
        if (fd >= 0) continue;
        fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            if (failed == 0) failed = errno;
            continue;
        }
        const int high = top > 2 ? fcntl(fd, F_DUPFD_CLOEXEC, static_cast<int>(top) - 2) : -1;
        if (high >= 0) {
            close(fd);
            fd = high;
        }
    }
    return failed;
}

void release_reserve() {
    for (int& fd : g_reserve) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

// --- One line on standard error, made without memory and with the handler's calls only. ---

char g_line[PATH_MAX + 1024];
size_t g_line_length = 0;

void line_add(const char* text) {
    for (; *text && g_line_length + 1 < sizeof g_line; ++text) g_line[g_line_length++] = *text;
}

// A name as the programs' other lines show it (one_line.h): a line break in it, or any other
// control character, written as its C escape, so that the line stays one line.
void line_add_name(const char* name) {
    char code[4];
    for (; *name; ++name) {
        const size_t n = one_line_byte(static_cast<unsigned char>(*name), code);
        if (g_line_length + n + 1 >= sizeof g_line) break;
        memcpy(g_line + g_line_length, code, n);
        g_line_length += n;
    }
}

void line_start() {
    g_line_length = 0;
    line_add(program_invocation_short_name);
    line_add(": ");
}

void line_end() {
    if (g_line_length + 1 >= sizeof g_line) g_line_length = sizeof g_line - 2;
    g_line[g_line_length++] = '\n';
    for (size_t at = 0; at < g_line_length;) {
        const ssize_t n = write(STDERR_FILENO, g_line + at, g_line_length - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<size_t>(n);
    }
}

void line_add_error(int error) {
    const char* text = strerrordesc_np(error);
    line_add(text ? text : "an unknown error");
}

// "PROGRAM: cannot remove PATH[/NAME]: WHY"; the removal is marked incomplete.
void say_not_removed(const char* path, const char* name, int error) {
    g_left = 1;
    line_start();
    line_add("cannot remove ");
    line_add_name(path);
    if (name) {
        line_add("/");
        line_add_name(name);
    }
    line_add(": ");
    line_add_error(error);
    line_end();
}

// --- Folders read with the system call itself (readdir may allocate). ---

alignas(8) char g_listing[4096];

// Calls `each(name)` for every entry of the open folder but "." and "..", from its start, until
// `each` returns false. False when the folder cannot be read.
template <typename Each>
bool each_entry(int fd, Each each) {
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    long n = 0;
    while ((n = syscall(SYS_getdents64, fd, g_listing, sizeof g_listing)) > 0) {
        for (long at = 0; at < n;) {
            // linux_dirent64: inode (8), offset (8), record length (2), type (1), name
            unsigned short length = 0;
            memcpy(&length, g_listing + at + 16, sizeof length);
            const char* name = g_listing + at + 19;
            at += length;
            if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
            if (!each(name)) return true;
        }
    }
    return n == 0;
}

// Files and folders known by device and inode, in a fixed table (a signal's handler fills it).
struct Identities {
    static constexpr int kMax = 128;
    struct {
        dev_t dev;
        ino_t ino;
    } item[kMax];
    int count = 0;
    bool full = false;  // one could not be added

    bool has(const struct stat& st) const {
        for (int i = 0; i < count; ++i) {
            if (item[i].dev == st.st_dev && item[i].ino == st.st_ino) return true;
        }
        return false;
    }
    // False when the table is full. (By value: GCC takes a reference's fields for a pointer that
    // may dangle.)
    bool add(dev_t dev, ino_t ino) {
        if (count == kMax) {
            full = true;
            return false;
        }
        item[count].dev = dev;
        item[count].ino = ino;
        ++count;
        return true;
    }
    void clear() {
        count = 0;
        full = false;
    }
};

// The folders told as left so far: one that holds only such folders goes without a line of its
// own (the line of the folder below names what stays).
Identities g_told;

bool was_told(int dir, const char* name) {
    struct stat st;
    return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && g_told.has(st);
}

// "PROGRAM: left FOLDER: it holds NAME, NAME, ..." for a folder that is not empty, which the run
// leaves; nothing for an empty or missing one. True when something stays (the removal is then
// marked incomplete).
bool say_what_stays(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        say_not_removed(path, nullptr, errno);
        return true;
    }
    // Listed into the line as they come; the line is only written when one was found.
    constexpr int kShown = 8;
    int found = 0, told = 0;
    line_start();
    line_add("left ");
    line_add_name(path);
    line_add(": it holds ");
    const bool read = each_entry(fd, [&](const char* name) {
        if (found < kShown) {
            if (found > 0) line_add(", ");
            line_add_name(name);
        }
        ++found;
        told += was_told(fd, name);
        return true;
    });
    const int error = errno;
    struct stat st;
    if (found > 0 && fstat(fd, &st) == 0) g_told.add(st.st_dev, st.st_ino);
    close(fd);
    if (found > kShown) line_add(", ...");
    if (found > 0) {
        g_left = 1;
        if (told < found) line_end();
        return true;
    }
    if (read) return false;
    say_not_removed(path, nullptr, error);
    return true;
}

// --- A tree removed with two descriptors at most, at any depth. ---

// What a walk could not remove: told once, never entered again. A full table stops the walk.
Identities g_kept;

// The folder the walk stands in, for its lines: the top's path and the names entered below it.
// Names beyond the buffer are counted, not kept.
char g_walk_path[PATH_MAX + NAME_MAX + 2];
size_t g_walk_length = 0;
int g_walk_unnamed = 0;

// A walk begins at `path`, nothing yet left; false when the path is too long to be told.
bool walk_start(const char* path) {
    g_kept.clear();
    const size_t length = strlen(path);
    if (length + 1 > sizeof g_walk_path) return false;
    memcpy(g_walk_path, path, length + 1);
    g_walk_length = length;
    g_walk_unnamed = 0;
    return true;
}

void walk_enter(const char* name) {
    const size_t length = strlen(name);
    if (g_walk_unnamed > 0 || g_walk_length + 1 + length + 1 > sizeof g_walk_path) {
        ++g_walk_unnamed;
        return;
    }
    g_walk_path[g_walk_length++] = '/';
    memcpy(g_walk_path + g_walk_length, name, length + 1);
    g_walk_length += length;
}

void walk_leave() {
    if (g_walk_unnamed > 0) {
        --g_walk_unnamed;
        return;
    }
    while (g_walk_length > 0 && g_walk_path[g_walk_length - 1] != '/') --g_walk_length;
    if (g_walk_length > 0) --g_walk_length;
    g_walk_path[g_walk_length] = '\0';
}

// An entry of the folder `fd` that could not be removed: told once.
void not_removed_here(int fd, const char* name, int error) {
    struct stat st;
    const bool known = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (known && (g_kept.has(st) || !g_kept.add(st.st_dev, st.st_ino))) return;
    say_not_removed(g_walk_path, name, error);
}

// Removes what the open folder holds: each file and link, each empty subfolder. With `enter`,
// stops at the first subfolder that holds something and was not left before, and returns it
// open (for the caller to empty first); -1 when none is left. *left is set when something stays
// in the folder.
int empty_level(int fd, bool enter, bool* left) {
    int sub = -1;
    const bool read = each_entry(fd, [&](const char* name) {
        if (unlinkat(fd, name, 0) == 0 || errno == ENOENT) return true;
        if (errno != EISDIR && errno != EPERM) {
            *left = true;
            not_removed_here(fd, name, errno);
            return true;
        }
        if (unlinkat(fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
        const int error = errno;
        struct stat st;
        const bool known = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (known && g_kept.has(st)) {
            *left = true;
            return true;
        }
        if (!enter || (error != ENOTEMPTY && error != EEXIST)) {
            *left = true;
            if (enter) not_removed_here(fd, name, error);
            return true;
        }
        sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            *left = true;
            not_removed_here(fd, name, errno);
            return true;
        }
        walk_enter(name);
        return false;
    });
    if (!read && sub < 0) {
        *left = true;
        say_not_removed(g_walk_path, nullptr, errno);
    }
    return sub;
}

// Removes everything below the folder `path`, then the folder unless `keep_folder`. Nothing is
// followed: the folder is opened only when it is no link, a subfolder only when it is no link
// (a link is unlinked as any file is). The walk holds the folder it stands in and, for a moment,
// the one it enters; it climbs back by "..", so that no depth needs a descriptor or memory of its
// own. What cannot be removed stays, told once, and the walk goes on. False when something stays.
bool remove_tree(const char* path, bool keep_folder) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;
        say_not_removed(path, nullptr, errno);
        return false;
    }
    if (!walk_start(path)) {
        close(fd);
        say_not_removed(path, nullptr, ENAMETOOLONG);
        return false;
    }
    bool whole = true;
    int depth = 0;
    for (;;) {
        bool left = false;
        const int sub = g_kept.full ? -1 : empty_level(fd, true, &left);
        if (sub >= 0) {
            close(fd);
            fd = sub;
            ++depth;
            continue;
        }
        if (left || g_kept.full) {
            whole = false;
            // Not entered again from the folder above.
            struct stat st;
            if (depth > 0 && fstat(fd, &st) == 0 && !g_kept.has(st)) g_kept.add(st.st_dev, st.st_ino);
        }
        if (depth == 0) break;
        const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int error = errno;
        close(fd);
        fd = up;
        if (fd < 0) {
            say_not_removed(g_walk_path, "..", error);
            return false;
        }
        --depth;
        walk_leave();
    }
    close(fd);
    if (g_kept.full) {
        line_start();
        line_add("cannot remove everything in ");
        line_add_name(path);
        line_add(": more stays than can be told");
        line_end();
    }
    if (!whole) {
        g_left = 1;
        return false;
    }
    if (!keep_folder && rmdir(path) != 0 && errno != ENOENT) {
        say_not_removed(path, nullptr, errno);
        return false;
    }
    return true;
}

// Removes a folder that should be empty by now; one that holds something stays, named in a line.
// False when it stays.
bool remove_folder(const char* path) {
    if (rmdir(path) == 0 || errno == ENOENT) return true;
    if (errno == ENOTEMPTY || errno == EEXIST) {
        say_what_stays(path);
    } else {
        say_not_removed(path, nullptr, errno);
    }
    return false;
}

// Removes an entry's path as it was registered; false when something stays (told).
bool remove_entry(const Entry& e) {
    switch (e.kind) {
        case Kind::kFile: {
            struct stat st;
            if (e.known && lstat(e.path, &st) == 0 && (st.st_dev != e.dev || st.st_ino != e.ino)) {
                // Another file at the name since: not the run's to remove.
                return true;
            }
            if (unlink(e.path) == 0 || errno == ENOENT) return true;
            say_not_removed(e.path, nullptr, errno);
            return false;
        }
        case Kind::kFolder:
            return remove_folder(e.path);
        case Kind::kFound:
            return !say_what_stays(e.path);
        case Kind::kFilled: {
            const int fd = open(e.path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                bool left = false;
                walk_start(e.path);
                empty_level(fd, false, &left);
                close(fd);
            } else if (errno == ENOENT) {
                return true;
            }
            return remove_folder(e.path);
        }
        case Kind::kTree:
            return remove_tree(e.path, false);
        case Kind::kContents:
            return remove_tree(e.path, true);
    }
    return true;
}

extern "C" void remove_and_end(int sig, siginfo_t* info, void*) {
    const int saved = errno;
    // The run ends here: the descriptors held back are for this.
    release_reserve();
    for (int i = g_count; i-- > 0;) {
        if (g_entries[i].path) remove_entry(g_entries[i]);
    }
    // A fault meets the program's earlier action when the instruction runs again as the handler
    // returns (a sanitizer's report, a core dump). Any other signal, raised again, takes its
    // default action as soon as the handler returns (it is held until then), and the program
    // ends by it.
    if (info && info->si_code > 0 && is_fault(sig)) {
        sigaction(sig, &g_before[sig], nullptr);
    } else {
        struct sigaction act;
        memset(&act, 0, sizeof act);
        act.sa_handler = SIG_DFL;
        sigaction(sig, &act, nullptr);
        raise(sig);
    }
    errno = saved;
}

}  // namespace

sigset_t cleanup_signals() {
    sigset_t set;
    sigemptyset(&set);
    // The numbers the library reserves for itself are refused by sigaddset and stay out.
    for (int s = 1; s < NSIG; ++s) {
        if (ends_the_process(s)) sigaddset(&set, s);
    }
    return set;
}

void cleanup_on_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_reserving = true;
    take_reserve();
    const sigset_t all = cleanup_signals();
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&all, s) != 1) continue;
        if (sigaction(s, nullptr, &g_before[s]) != 0 || g_before[s].sa_handler == SIG_IGN) continue;
        struct sigaction act;
        memset(&act, 0, sizeof act);
        act.sa_sigaction = remove_and_end;
        // The others wait while the handler removes the paths.
        act.sa_mask = all;
        act.sa_flags = SA_SIGINFO;
        sigaction(s, &act, nullptr);
    }
}

bool cleanup_ready(const char* program) {
    int failed = 0;
    {
        SignalsHeld held;
        failed = take_reserve();
    }
    if (failed == 0) return true;
    say(program, "cannot hold back the descriptors its cleanup needs: %s", strerror(failed));
    return false;
}

SignalsHeld::SignalsHeld() {
    static const sigset_t set = cleanup_signals();
    sigprocmask(SIG_BLOCK, &set, &before_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

namespace {

int add_entry(const std::string& path, Kind kind) {
    if (g_count >= kEntries) {
        errno = ENOMEM;
        return -1;
    }
    char* copy = strdup(path.c_str());
    if (!copy) return -1;
    const int entry = g_count;
    g_entries[entry] = {copy, kind, false, 0, 0};
    g_count = entry + 1;
    return entry;
}

}  // namespace

int cleanup_add(const std::string& path, bool folder) { return add_entry(path, folder ? Kind::kFolder : Kind::kFile); }

int cleanup_add_file(const std::string& path, const struct stat& made) {
    const int entry = add_entry(path, Kind::kFile);
    if (entry >= 0) {
        g_entries[entry].known = true;
        g_entries[entry].dev = made.st_dev;
        g_entries[entry].ino = made.st_ino;
    }
    return entry;
}

int cleanup_add_found(const std::string& dir) { return add_entry(dir, Kind::kFound); }

int cleanup_add_filled(const std::string& dir) { return add_entry(dir, Kind::kFilled); }

int cleanup_add_tree(const std::string& dir, bool keep_folder) {
    return add_entry(dir, keep_folder ? Kind::kContents : Kind::kTree);
}

int cleanup_make_folder(const std::string& dir, mode_t mode, bool whole) {
    SignalsHeld held;
    const int entry = add_entry(dir, whole ? Kind::kTree : Kind::kFolder);
    if (entry < 0) return -1;
    if (mkdir(g_entries[entry].path, mode) != 0) {
        const int error = errno;
        cleanup_drop(entry);
        errno = error;
        return -1;
    }
    return entry;
}

int cleanup_make_temp(std::string* pattern, bool folder, int* fd) {
    SignalsHeld held;
    const int entry = add_entry(*pattern, folder ? Kind::kTree : Kind::kFile);
    if (entry < 0) return -1;
    // Made at the recorded copy itself: the name is complete there the moment the path exists.
    char* path = g_entries[entry].path;
    bool made = false;
    if (folder) {
        made = mkdtemp(path) != nullptr;
    } else {
        const int file = mkostemp(path, O_CLOEXEC);
        if (fd) *fd = file;
        made = file >= 0;
    }
    if (!made) {
        const int error = errno;
        cleanup_drop(entry);
        errno = error;
        return -1;
    }
    std::memcpy(&(*pattern)[0], path, pattern->size());
    return entry;
}

bool cleanup_remove(int entry) {
    SignalsHeld held;
    if (entry < 0 || entry >= g_count || !g_entries[entry].path) return true;
    // The descriptors held back are the removal's for its time; taken back after it.
    release_reserve();
    const bool whole = remove_entry(g_entries[entry]);
    take_reserve();
    cleanup_drop(entry);
    return whole;
}

void cleanup_drop(int entry) {
    if (entry < 0 || entry >= g_count || !g_entries[entry].path) return;
    free(g_entries[entry].path);
    g_entries[entry].path = nullptr;
    // Dropped entries at the end of the table are free again.
    int count = g_count;
    while (count > 0 && !g_entries[count - 1].path) --count;
    g_count = count;
}

void cleanup_finished() {
    SignalsHeld held;
    g_reserving = false;
    release_reserve();
}

bool cleanup_left_something() { return g_left != 0; }

}  // namespace cam3a_output
