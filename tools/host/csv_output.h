// The host's --csv file, written so that nothing the user had is lost: the rows go to a temporary
// file in the same folder, which replaces FILE only when the run completed; a failed run removes
// it and leaves FILE as it was. "-" is standard output (the host's report then goes to standard
// error, so that the CSV stays clean for a pipe).
#pragma once

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace cam3a_demo {

class CsvOutput {
public:
    CsvOutput() = default;
    CsvOutput(const CsvOutput&) = delete;
    CsvOutput& operator=(const CsvOutput&) = delete;
    ~CsvOutput() { discard(); }

    // Opens the output; false with a message in *why.
    bool open(const std::string& path, std::string* why) {
        path_ = path;
        if (path == "-") {
            // The CSV takes the program's standard output; everything printed from here on goes
            // to standard error.
            const int fd = dup(STDOUT_FILENO);
            if (fd < 0 || !(file_ = fdopen(fd, "w"))) {
                *why = std::string("cannot write standard output: ") + std::strerror(errno);
                if (fd >= 0) close(fd);
                return false;
            }
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            return true;
        }
        temp_ = path + ".XXXXXX";
        const int fd = mkstemp(&temp_[0]);
        if (fd < 0 || !(file_ = fdopen(fd, "w"))) {
            *why = "cannot write " + path + ": " + std::strerror(errno);
            if (fd >= 0) {
                close(fd);
                unlink(temp_.c_str());
            }
            temp_.clear();
            return false;
        }
        // The permissions a newly created file gets, not the temporary file's owner-only ones.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
        return true;
    }

    FILE* file() const { return file_; }

    // The run completed: the rows replace FILE. False with a message in *why.
    bool commit(std::string* why) {
        if (!file_) return true;
        const bool written = std::fflush(file_) == 0 && !std::ferror(file_);
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!written || !closed) {
            *why = "cannot write " + path_ + ": " + std::strerror(errno);
            discard();
            return false;
        }
        if (!temp_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) {
            *why = "cannot write " + path_ + ": " + std::strerror(errno);
            discard();
            return false;
        }
        temp_.clear();
        return true;
    }

    // The run failed: FILE stays as it was.
    void discard() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
        if (!temp_.empty()) unlink(temp_.c_str());
        temp_.clear();
    }

private:
    std::string path_, temp_;
    FILE* file_ = nullptr;
};

}  // namespace cam3a_demo
