// What the code under test prints, captured for tests that assert exact lines. Two ways in:
//
//   StdoutCapture  standard output (file descriptor 1): the log sink of the shared layers
//                  (share_log_print), the default host logger, and anything else that prints;
//   LoggerCapture  a printf-style logger callback that a test installs where the code takes its
//                  logger (the host callback table, a library's callback control).
//
// Each test case runs in a process of its own, so the process-wide state of LoggerCapture starts
// empty in every case.
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace cam3a_test {

// Standard output replaced by a capture while this lives, printf-family output included. What
// nobody took reaches the real output at the end, a failing test's messages among it.
class StdoutCapture {
public:
    StdoutCapture() {
        fflush(stdout);
        file_ = tmpfile();
        saved_ = dup(STDOUT_FILENO);
        if (file_) dup2(fileno(file_), STDOUT_FILENO);
    }
    ~StdoutCapture() { fputs(finish().c_str(), stdout); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything printed since construction or the last take(); the capture goes on.
    std::string take() {
        fflush(stdout);
        std::string text;
        if (!file_) return text;
        fseek(file_, offset_, SEEK_SET);
        char piece[512];
        size_t n;
        while ((n = fread(piece, 1, sizeof piece, file_)) > 0) text.append(piece, n);
        offset_ = ftell(file_);
        return text;
    }

    // The same, and standard output is the real one again; later calls give "".
    std::string finish() {
        if (saved_ < 0) return std::string();
        std::string text = take();
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
        if (file_) fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    FILE* file_ = nullptr;
    int saved_ = -1;
    long offset_ = 0;
};

// A logger callback's calls, each the text exactly as formatted.
struct LoggerCapture {
    // The callback: int (const char* format, ...), as the host callback tables declare it.
    __attribute__((format(printf, 1, 2))) static int log(const char* format, ...) {
        char text[4096];
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines().emplace_back(text);
        joined() += text;
        return n;
    }

    // One entry per call, in order.
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }

    // All calls' texts end to end.
    static std::string& joined() {
        static std::string captured;
        return captured;
    }

    // The entries that begin with `head`, in order.
    static std::vector<std::string> linesWith(const char* head) {
        std::vector<std::string> out;
        for (const std::string& line : lines()) {
            if (line.rfind(head, 0) == 0) out.push_back(line);
        }
        return out;
    }

    static void clear() {
        lines().clear();
        joined().clear();
    }
};

}  // namespace cam3a_test
