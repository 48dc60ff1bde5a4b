#include "replay_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "signal_cleanup.h"

namespace {

constexpr int kMaxSet = 8;

// Walks the entries of an open folder with the system call itself (readdir allocates), calling
// `each` with every name but "." and "..". False when the folder cannot be read.
template <typename Each>
bool each_entry(int fd, Each each) {
    alignas(8) char entries[4096];
    long n = 0;
    if (lseek(fd, 0, SEEK_SET) != 0) return false;
    while ((n = syscall(SYS_getdents64, fd, entries, sizeof entries)) > 0) {
        for (long at = 0; at < n;) {
            // linux_dirent64: inode (8), offset (8), record length (2), type (1), name
            unsigned short length = 0;
            memcpy(&length, entries + at + 16, sizeof length);
            const char* name = entries + at + 19;
            if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0) each(name);
            at += length;
        }
    }
    return n == 0;
}

// The name of member k of the set at counter n; false when it does not fit.
bool set_name(char (&to)[256], const char* stem, const char* suffix, int n) {
    const int length = n == 0 ? snprintf(to, sizeof to, "%s%s", stem, suffix)
                              : snprintf(to, sizeof to, "%s_%d%s", stem, n, suffix);
    return length >= 0 && static_cast<size_t>(length) < sizeof to;
}

}  // namespace

int replay_create_new(int count, const char* const stems[], const char* const suffixes[], replay_made_file made[],
                      int fds[]) {
    if (count < 1 || count > kMaxSet) return EINVAL;
    for (int k = 0; k < count; ++k) {
        made[k] = replay_made_file{{}, 0, 0, -1};
        fds[k] = -1;
    }
    for (int n = 0; n <= kReplayMaxCounter; ++n) {
        bool taken = false;
        for (int k = 0; k < count && !taken; ++k) {
            if (!set_name(made[k].name, stems[k], suffixes[k], n)) {
                for (int j = 0; j < k; ++j) {
                    close(fds[j]);
                    fds[j] = -1;
                    replay_remove_made(&made[j]);
                }
                return ENAMETOOLONG;
            }
            int error = 0;
            {
                // Created and registered at once: a signal between the two would leave the file.
                cam3a_output::SignalsHeld held;
                fds[k] = open(made[k].name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
                error = errno;
                if (fds[k] >= 0) {
                    struct stat st;
                    const bool known = fstat(fds[k], &st) == 0;
                    error = known ? ENOMEM : errno;
                    if (known) {
                        made[k].dev = st.st_dev;
                        made[k].ino = st.st_ino;
                        made[k].cleanup = cam3a_output::cleanup_add(made[k].name, false);
                    }
                    if (made[k].cleanup < 0) {
                        // Without its entry a signal would leave it behind: not kept.
                        close(fds[k]);
                        fds[k] = -1;
                        unlink(made[k].name);
                    }
                }
            }
            if (fds[k] >= 0) continue;
            // What was made of this set goes; the failed name stays in made[k] for the message.
            for (int j = 0; j < k; ++j) {
                close(fds[j]);
                fds[j] = -1;
                replay_remove_made(&made[j]);
            }
            if (error != EEXIST) return error;
            taken = true;
        }
        if (!taken) return 0;
    }
    return EEXIST;
}

std::string replay_create_refusal(int error, int count, const char* const stems[], const char* const suffixes[],
                                  const replay_made_file made[]) {
    if (error == EEXIST) {
        return std::string(stems[0]) + suffixes[0] + ": it and the names with the counters 1 to " +
               std::to_string(kReplayMaxCounter) + " are taken";
    }
    std::string name;
    for (int k = 0; k < count && k < kMaxSet && name.empty(); ++k) {
        if (made[k].name[0] != '\0') name = made[k].name;
    }
    if (error == ENOENT) return name + ": the folder . does not exist";
    if (error == ENOMEM) return name + ": out of memory";
    if (error == EACCES || error == EPERM || error == EROFS) {
        return name + ": the folder . refuses new files (" + strerror(error) + ")";
    }
    // Descriptors or disk space that ran out, a name too long: the system's own words.
    return name + ": " + strerror(error);
}

void replay_remove_made(replay_made_file* file) {
    if (file->name[0] == '\0') return;
    cam3a_output::SignalsHeld held;
    struct stat st;
    if (lstat(file->name, &st) == 0 && st.st_dev == file->dev && st.st_ino == file->ino) unlink(file->name);
    replay_keep_made(file);
    file->name[0] = '\0';
}

void replay_keep_made(replay_made_file* file) {
    if (file->name[0] == '\0' || file->cleanup < 0) return;
    cam3a_output::SignalsHeld held;
    cam3a_output::cleanup_drop(file->cleanup);
    file->cleanup = -1;
}

int replay_names_in(int dir, const char* prefix, char (*found)[256], int count) {
    int n = 0;
    const size_t length = strlen(prefix);
    const bool read = each_entry(dir, [&](const char* entry) {
        if (strncmp(entry, prefix, length) != 0) return;
        if (n < count) snprintf(found[n], sizeof found[n], "%s", entry);
        ++n;
    });
    return read ? n : -1;
}
