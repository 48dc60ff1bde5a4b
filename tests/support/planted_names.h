// What a test plants at the names a program will choose for itself (names that carry the time to
// the second), and what stands there before and after the program ran.
#pragma once

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "db_fixture.h"

namespace cam3a_test {

// A strftime format's text for each second from now on, for `seconds` seconds.
inline std::vector<std::string> names_for_seconds(const std::string& format, int seconds) {
    std::vector<std::string> names;
    for (time_t t = time(nullptr), end = t + seconds; t < end; ++t) {
        struct tm local;
        localtime_r(&t, &local);
        char name[256];
        strftime(name, sizeof name, format.c_str(), &local);
        names.push_back(name);
    }
    return names;
}

// What stands at a path, as text to compare: its kind, a link's target (not followed), a regular
// file's permissions, names and bytes; "none" when nothing does.
inline std::string standing_at(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "none";
    if (S_ISLNK(st.st_mode)) {
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target);
        return "link to " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    }
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "FIFO";
    if (!S_ISREG(st.st_mode)) return "other";
    return "file " + std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_nlink) + " " + readFile(path);
}

}  // namespace cam3a_test
