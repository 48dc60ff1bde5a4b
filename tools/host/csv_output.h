// The host's --csv file, written so that nothing the user had is lost: the rows go to a temporary
// file in the same folder, which replaces FILE only when the run completed; a failed run removes
// it and leaves FILE as it was. "-" is standard output (the host's report then goes to standard
// error, so that the CSV stays clean for a pipe).
#pragma once

#include <errno.h>
#include <fcntl.h>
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
        // A refusal says which refused: FILE itself, or its folder, where the temporary file goes.
        struct stat st;
        if (stat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                *why = "cannot write " + path + ": it is a folder";
                return false;
            }
            // A file without any write permission is the user's to keep, whoever runs the host
            // (the rename would replace it regardless of its permissions).
            if ((st.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) {
                *why = "cannot write " + path + ": the file is read-only";
                return false;
            }
        }
        folder_ = folder_of(path);
        temp_ = path + ".XXXXXX";
        const int fd = mkstemp(&temp_[0]);
        if (fd < 0 || !(file_ = fdopen(fd, "w"))) {
            *why = "cannot write " + path + ": " + folder_refusal(errno);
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

    // The run completed: the rows replace FILE, on the disk before the name does. False with a
    // message in *why.
    bool commit(std::string* why) {
        if (!file_) return true;
        bool written = std::fflush(file_) == 0 && !std::ferror(file_);
        if (written && !temp_.empty()) written = fsync(fileno(file_)) == 0;
        const int write_error = errno;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!written || !closed) {
            const std::string reason = std::strerror(written ? errno : write_error);
            *why = temp_.empty() ? "cannot write standard output: " + reason
                                 : "cannot write " + path_ + ": writing the temporary file in " + folder_ + " failed: " + reason;
            discard();
            return false;
        }
        if (!temp_.empty() && std::rename(temp_.c_str(), path_.c_str()) != 0) {
            *why = "cannot write " + path_ + ": " + folder_refusal(errno);
            discard();
            return false;
        }
        if (!temp_.empty()) {
            // The folder's new entry, on the disk too.
            const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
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
    static std::string folder_of(const std::string& path) {
        const size_t slash = path.find_last_of('/');
        return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }
    // Why the folder refused the temporary file or the rename, from errno.
    std::string folder_refusal(int error) const {
        if (error == ENOENT) return "the folder " + folder_ + " does not exist";
        if (error == ENOTDIR) return folder_ + " is not a folder";
        return "the folder " + folder_ + " refuses new files (" + std::strerror(error) +
               "; the rows go to a temporary file beside the CSV first)";
    }

    std::string path_, folder_, temp_;
    FILE* file_ = nullptr;
};

}  // namespace cam3a_demo
