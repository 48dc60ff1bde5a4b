// Helpers of the shared-utility tests: standard-output capture (the shared one) and scratch file
// names.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "log_capture.h"

using cam3a_test::StdoutCapture;

// A scratch file name unique to this test process, in $CAM3A_TEST_TMP (set by ctest) or /tmp.
inline std::string scratchPath(const std::string& name) {
    const char* dir = std::getenv("CAM3A_TEST_TMP");
    const std::string folder = dir && *dir ? dir : "/tmp";
    mkdir(folder.c_str(), 0777);
    return folder + "/share_" + std::to_string(getpid()) + "_" + name;
}

// The whole content of a file; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
