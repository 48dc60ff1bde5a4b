// What a test plants at the names a program will choose for itself (names that carry the time to
// the second), and what stands there before and after the program ran.
#pragma once

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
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

// The things a test plants at a name a program chooses, each made at the name it is given. The
// files they stand for are the caller's: `library` (a stand-in copy of a library), `mine` (a
// file of the user's), `missing` (a name where nothing stands) and `input` (one of the run's own
// inputs).
struct StandIns {
    using Make = std::function<void(const std::string&)>;
    Make link_to_library, link_to_nothing, users_file, other_name, input_name, read_only, folder, fifo;
};

inline StandIns stand_ins(const std::string& library, const std::string& mine, const std::string& missing,
                          const std::string& input) {
    StandIns s;
    s.link_to_library = [=](const std::string& n) { ASSERT_EQ(symlink(library.c_str(), n.c_str()), 0); };
    s.link_to_nothing = [=](const std::string& n) { ASSERT_EQ(symlink(missing.c_str(), n.c_str()), 0); };
    s.users_file = [](const std::string& n) { ASSERT_TRUE(writeFile(n, "mine " + n)); };
    s.other_name = [=](const std::string& n) { ASSERT_EQ(link(mine.c_str(), n.c_str()), 0); };
    s.input_name = [=](const std::string& n) { ASSERT_EQ(link(input.c_str(), n.c_str()), 0); };
    s.read_only = [](const std::string& n) {
        ASSERT_TRUE(writeFile(n, "kept"));
        ASSERT_EQ(chmod(n.c_str(), 0444), 0);
    };
    s.folder = [](const std::string& n) { ASSERT_EQ(mkdir(n.c_str(), 0700), 0); };
    s.fifo = [](const std::string& n) { ASSERT_EQ(mkfifo(n.c_str(), 0600), 0); };
    return s;
}

}  // namespace cam3a_test
