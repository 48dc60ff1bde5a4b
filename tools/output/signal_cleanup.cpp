#include "signal_cleanup.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace cam3a_output {

namespace {

// The paths to remove. A fixed table, so that the handler walks memory that no registration
// moves; a path is copied once, when it is registered, and freed when it is dropped.
enum class Kind { kFile, kFolder, kFilled };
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

// Removes the files a folder holds, with the calls a signal handler may make: its entries are
// read with the system call itself (readdir may allocate).
void empty_folder(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char entries[4096];
    long n = 0;
    while ((n = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
        for (long at = 0; at < n;) {
            // linux_dirent64: inode (8), offset (8), record length (2), type (1), name
            unsigned short length = 0;
            memcpy(&length, entries + at + 16, sizeof length);
            const char* name = entries + at + 19;
            if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) unlinkat(fd, name, 0);
            at += length;
        }
    }
    close(fd);
}

extern "C" void remove_and_end(int sig) {
    const int saved = errno;
    for (int i = g_count; i-- > 0;) {
        const char* path = g_entries[i].path;
        if (!path) continue;
        if (g_entries[i].kind == Kind::kFilled) empty_folder(path);
        if (g_entries[i].kind == Kind::kFile) {
            unlink(path);
        } else {
            rmdir(path);
        }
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
    if (g_count >= kEntries) return -1;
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

std::vector<int> cleanup_add_tree(const std::string& dir) {
    std::vector<int> entries;
    const int top = cleanup_add(dir, true);
    if (top >= 0) entries.push_back(top);
    std::error_code error;
    // Listed folder before its contents, so that the handler, going backwards, empties a folder
    // before it removes it.
    for (std::filesystem::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        const bool folder = it->is_directory(error) && !it->is_symlink(error);
        const int entry = cleanup_add(it->path().string(), folder);
        if (entry >= 0) entries.push_back(entry);
    }
    return entries;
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
