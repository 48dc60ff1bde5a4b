#include "ae_text_args.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <initializer_list>

void split_string(char* text, const char* delimiters, char** tokens, int32_t* count) {
    if (text == nullptr || delimiters == nullptr || tokens == nullptr || count == nullptr) return;
    if (text[0] == '\0' || delimiters[0] == '\0') return;
    int32_t n = 0;
    char* save = nullptr;
    for (char* tok = strtok_r(text, delimiters, &save); tok != nullptr; tok = strtok_r(nullptr, delimiters, &save)) {
        tokens[n++] = tok;
    }
    *count = n;
}

int32_t find_string_arg(int32_t count, char** arguments, const char* name) {
    int32_t found = -1;
    if (arguments == nullptr || name == nullptr) return found;
    for (int32_t i = 1; i < count; ++i) {
        if (arguments[i] != nullptr && strcmp(arguments[i], name) == 0) found = i;
    }
    return found;
}

bool replay_input_readable(const char* program, const char* what, const char* path, bool folder) {
    // Non-blocking: a pipe named as a file must not hold the check.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
    const char* reason = nullptr;
    if (fd < 0) {
        reason = folder && errno == ENOTDIR ? "not a folder" : strerror(errno);
    } else {
        // A folder opens for reading as well; as a file it reads nothing.
        struct stat st;
        if (!folder && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) reason = "a folder, not a file";
        close(fd);
    }
    if (reason == nullptr) return true;
    fprintf(stderr, "%s: cannot read %s %s: %s\n", program, what, path, reason);
    return false;
}

bool replay_input_identity(const char* path, struct stat* identity) {
    return path != nullptr && identity != nullptr && stat(path, identity) == 0;
}

bool replay_output_place(const char* path, const struct stat* inputs, size_t input_count, const char** reason) {
    struct stat st;
    if (lstat(path, &st) != 0) {
        if (errno == ENOENT) return true;
        *reason = strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        *reason = "a symbolic link";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    for (size_t i = 0; i < input_count; ++i) {
        if (inputs[i].st_dev == st.st_dev && inputs[i].st_ino == st.st_ino) {
            *reason = "one of the run's inputs";
            return false;
        }
    }
    return true;
}

namespace {

// What the handler removes; written outside the handler only while no signal can reach it.
constexpr int kRemovedFiles = 4;
constexpr size_t kRemovedName = 256;
char g_removed_files[kRemovedFiles][kRemovedName];
int g_removed_parent = -1;
char g_removed_folder[kRemovedName];

void copy_name(char* to, const char* name) {
    const size_t n = name ? strnlen(name, kRemovedName - 1) : 0;
    memcpy(to, name ? name : "", n);
    to[n] = '\0';
}

// Signals held off while the names change, so that the handler never reads half a name.
struct signals_held {
    sigset_t old;
    signals_held() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGHUP);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

// Only calls a signal handler may make: the folder's entries are read with the system call
// itself.
void remove_on_signal(int signal_number) {
    for (char* name : g_removed_files) {
        if (name[0] != '\0') unlink(name);
    }
    if (g_removed_parent >= 0 && g_removed_folder[0] != '\0') {
        const int fd = openat(g_removed_parent, g_removed_folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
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
        unlinkat(g_removed_parent, g_removed_folder, AT_REMOVEDIR);
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

void replay_remove_on_signal_files(const char* const* names, int count) {
    signals_held held;
    for (int i = 0; i < kRemovedFiles; ++i) copy_name(g_removed_files[i], i < count ? names[i] : nullptr);
}

void replay_remove_on_signal_folder(int parent, const char* name) {
    signals_held held;
    g_removed_parent = name ? parent : -1;
    copy_name(g_removed_folder, name);
}

void replay_remove_on_signal_install() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = remove_on_signal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        // A signal the caller's shell set aside (a program started in the background) stays so.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}
