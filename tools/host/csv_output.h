// The host's --csv file: a file of the user's, written by the output rule of tools/output
// (output_file.h: only a missing or regular file of one name that is none of the run's inputs is
// replaced, when the run completed; a device or FIFO is written in place; a name that leads to a
// stream of the process, /dev/stdout or /dev/fd/3, is written in place through that stream); or
// "-", standard output. When the CSV goes to standard output, by "-" or by a name that leads there,
// the host's report goes to standard error, so that the CSV stays clean for a pipe and a log file
// holds the report as well as the rows.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "output_file.h"
#include "standard_streams.h"

namespace cam3a_demo {

class CsvOutput {
public:
    CsvOutput() = default;
    CsvOutput(const CsvOutput&) = delete;
    CsvOutput& operator=(const CsvOutput&) = delete;
    ~CsvOutput() { discard(); }

    // Opens the output; false with a message in *why.
    bool open(const std::string& path, const std::vector<cam3a_output::RunInput>& inputs, std::string* why) {
        if (path != "-") {
            if (!file_.open(path, inputs, why)) return false;
            if (file_.stream() < 0) return true;
            // The CSV writes through its own copy of standard output: the report moves.
            if (file_.stream() == STDOUT_FILENO) report_to_standard_error();
            whole_lines(file_.file());
            return true;
        }
        if (cam3a_output::standard_stream_closed(STDOUT_FILENO)) {
            *why = "cannot write standard output: it is closed";
            return false;
        }
        // The CSV takes the program's standard output; everything printed from here on goes to
        // standard error.
        if (!(stdout_ = cam3a_output::stream_copy(STDOUT_FILENO, &stdout_error_))) {
            *why = std::string("cannot write standard output: ") + std::strerror(errno);
            return false;
        }
        report_to_standard_error();
        whole_lines(stdout_);
        return true;
    }

    FILE* file() const { return stdout_ ? stdout_ : file_.file(); }

    // The run completed: the rows are written out. False with a message in *why.
    bool commit(std::string* why) {
        if (!stdout_) return file_.commit(why);
        int error = 0;
        const bool written = cam3a_output::stream_written(stdout_, true, &error);
        stdout_ = nullptr;
        if (written) return true;
        if (stdout_error_ != 0) error = stdout_error_;
        *why = std::string("cannot write standard output: ") + (error ? std::strerror(error) : "a write failed");
        return false;
    }

    // The run failed: FILE stays as it was.
    void discard() {
        if (stdout_) std::fclose(stdout_);
        stdout_ = nullptr;
        file_.discard();
    }

private:
    // Everything printed from here on goes to standard error: what is pending goes out first.
    static void report_to_standard_error() {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }

    // The rows and the report written a line at a time, once the rows go through a stream: where
    // both reach one file (`--csv /dev/stdout > log 2>&1`), each stream's buffer would otherwise
    // go out whenever it fills, and cut the other's lines. `csv` has not been written yet; the
    // report's pending text is flushed first (glibc takes the mode then, its buffer kept).
    static void whole_lines(FILE* csv) {
        setvbuf(csv, nullptr, _IOLBF, BUFSIZ);
        std::fflush(stdout);
        setvbuf(stdout, nullptr, _IOLBF, 0);
    }

    cam3a_output::OutputFile file_;
    FILE* stdout_ = nullptr;
    int stdout_error_ = 0;  // the reason of the first write to stdout_ that failed
};

}  // namespace cam3a_demo
