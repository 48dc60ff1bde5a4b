#include "signal_cleanup.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace cam3a_output {

namespace {

// The paths to remove. A fixed table, so that the handler walks memory that no registration
// moves; a path is copied once, when it is registered, and freed when it is dropped.
//   kFile      a file, unlinked
//   kFolder    an empty folder, removed
//   kFilled    a folder and the files it holds (a subfolder stays, and so the folder)
//   kTree      a folder and everything below it
//   kContents  everything below a folder; the folder stays
enum class Kind { kFile, kFolder, kFilled, kTree, kContents };
struct Entry {
    char* path;
    Kind kind;
};
constexpr int kEntries = 256;
Entry g_entries[kEntries];
// Entries [0, g_count) are in use; a dropped one has a null path.
volatile sig_atomic_t g_count = 0;

// SIGQUIT (Ctrl-\) ends a program as the others do, with a core dump where the limits allow one.
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t cleanup_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals) sigaddset(&set, s);
    return set;
}

// What a removal works in, made once with the program: removing takes no memory (a run out of
// memory still removes what it made) and little stack. Used with the signals held, or by their
// handler, never by both at once.
constexpr int kDepth = 16;  // folders below a tree's top that are entered
alignas(8) char g_listing[4096];
int g_level_fd[kDepth + 1];
bool g_level_stuck[kDepth + 1];
char g_level_name[kDepth + 1][NAME_MAX + 1];

// Removes what the open folder holds: each file and link, each empty subfolder. With `enter`,
// stops at the first subfolder that holds something and returns it open (its name in `name`),
// for the caller to empty first; -1 when none is left. Its entries are read with the system call
// itself (readdir may allocate), from the start each time: a pass changes what the folder holds.
int empty_level(int fd, bool enter, char* name) {
    if (lseek(fd, 0, SEEK_SET) != 0) return -1;
    long n = 0;
    while ((n = syscall(SYS_getdents64, fd, g_listing, sizeof g_listing)) > 0) {
        for (long at = 0; at < n;) {
            // linux_dirent64: inode (8), offset (8), record length (2), type (1), name
            unsigned short length = 0;
            memcpy(&length, g_listing + at + 16, sizeof length);
            const char* entry = g_listing + at + 19;
            at += length;
            if (strcmp(entry, ".") == 0 || strcmp(entry, "..") == 0) continue;
            if (unlinkat(fd, entry, 0) == 0 || !enter || (errno != EISDIR && errno != EPERM)) continue;
            if (unlinkat(fd, entry, AT_REMOVEDIR) == 0) continue;
            const int sub = openat(fd, entry, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) continue;
            strncpy(name, entry, NAME_MAX);
            name[NAME_MAX] = '\0';
            return sub;
        }
    }
    return -1;
}

// Removes everything below the folder `path`, then the folder unless `keep_folder`. Nothing is
// followed: the folder is opened only when it is no link, a subfolder only when it is no link
// (a link is unlinked as any file is). What cannot be removed stays, and the walk goes on.
void remove_tree(const char* path, bool keep_folder) {
    g_level_fd[0] = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (g_level_fd[0] < 0) return;
    g_level_stuck[0] = false;
    int depth = 0;
    for (;;) {
        const bool enter = !g_level_stuck[depth] && depth < kDepth;
        const int sub = empty_level(g_level_fd[depth], enter, enter ? g_level_name[depth + 1] : nullptr);
        if (sub >= 0) {
            ++depth;
            g_level_fd[depth] = sub;
            g_level_stuck[depth] = false;
            continue;
        }
        if (depth == 0) break;
        close(g_level_fd[depth]);
        --depth;
        // One that could not be emptied is not entered again: the level's other files still go.
        if (unlinkat(g_level_fd[depth], g_level_name[depth + 1], AT_REMOVEDIR) != 0) g_level_stuck[depth] = true;
    }
    close(g_level_fd[0]);
    if (!keep_folder) rmdir(path);
}

// Removes an entry's path as it was registered.
void remove_entry(const Entry& e) {
    switch (e.kind) {
        case Kind::kFile:
            unlink(e.path);
            break;
        case Kind::kFilled: {
            const int fd = open(e.path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                empty_level(fd, false, nullptr);
                close(fd);
            }
            rmdir(e.path);
            break;
        }
        case Kind::kFolder:
            rmdir(e.path);
            break;
        case Kind::kTree:
            remove_tree(e.path, false);
            break;
        case Kind::kContents:
            remove_tree(e.path, true);
            break;
    }
}

extern "C" void remove_and_end(int sig) {
    const int saved = errno;
    for (int i = g_count; i-- > 0;) {
        if (g_entries[i].path) remove_entry(g_entries[i]);
    }
    // The handler was installed to run once (SA_RESETHAND): the signal, raised again, takes its
    // default action as soon as the handler returns, and the program ends by it.
    raise(sig);
    errno = saved;
}

}  // namespace

void cleanup_on_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int s : kSignals) {
        struct sigaction old;
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction act;
        memset(&act, 0, sizeof act);
        act.sa_handler = remove_and_end;
        // The others wait while the handler removes the paths.
        act.sa_mask = cleanup_signals();
        act.sa_flags = SA_RESETHAND;
        sigaction(s, &act, nullptr);
    }
}

SignalsHeld::SignalsHeld() {
    const sigset_t set = cleanup_signals();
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
    g_entries[entry] = {copy, kind};
    g_count = entry + 1;
    return entry;
}

}  // namespace

int cleanup_add(const std::string& path, bool folder) { return add_entry(path, folder ? Kind::kFolder : Kind::kFile); }

int cleanup_add_filled(const std::string& dir) { return add_entry(dir, Kind::kFilled); }

int cleanup_add_tree(const std::string& dir, bool keep_folder) {
    return add_entry(dir, keep_folder ? Kind::kContents : Kind::kTree);
}

int cleanup_make_folder(const std::string& dir, mode_t mode) {
    SignalsHeld held;
    const int entry = add_entry(dir, Kind::kTree);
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

void cleanup_remove(int entry) {
    SignalsHeld held;
    if (entry < 0 || entry >= g_count || !g_entries[entry].path) return;
    remove_entry(g_entries[entry]);
    cleanup_drop(entry);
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

}  // namespace cam3a_output
