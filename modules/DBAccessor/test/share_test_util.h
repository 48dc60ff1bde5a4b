// Helpers of the shared-utility tests: standard-output capture and scratch file names.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

// Captures what the code under test prints on standard output (file descriptor 1), including
// output of printf-family calls that the stream buffers.
class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(STDOUT_FILENO);
        if (file_) dup2(fileno(file_), STDOUT_FILENO);
    }
    ~StdoutCapture() { finish(); }

    // Restores standard output and returns everything printed since construction.
    std::string finish() {
        if (saved_ < 0) return text_;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
        if (file_) {
            std::rewind(file_);
            char piece[256];
            size_t n;
            while ((n = std::fread(piece, 1, sizeof piece, file_)) > 0) text_.append(piece, n);
            std::fclose(file_);
            file_ = nullptr;
        }
        return text_;
    }

private:
    FILE* file_ = nullptr;
    int saved_ = -1;
    std::string text_;
};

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
