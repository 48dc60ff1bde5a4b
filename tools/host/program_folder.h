// The folder of the running program, through /proc (the build tree and an install tree keep the
// host's libraries and the programs beside it at fixed places relative to it).
#pragma once

#include <limits.h>
#include <unistd.h>

#include <string>

namespace cam3a_demo {

// Empty when /proc cannot tell.
inline std::string program_folder() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string();
    exe[n] = '\0';
    std::string path(exe);
    return path.substr(0, path.find_last_of('/'));
}

// The folder of the camera's photographs: share/camera3a of an install tree (beside bin/), else
// the source tree's tools/camera that the build names.
inline std::string camera_folder(const char* source_folder) {
    const std::string installed = program_folder() + "/../share/camera3a";
    if (!program_folder().empty() && access(installed.c_str(), R_OK) == 0) return installed;
    return source_folder;
}

}  // namespace cam3a_demo
