// What a library prints on the process's standard output itself, not through the host's logger
// (the database accessor's error lines): caught around a call so that the host can tell them in
// one line of its own and refuse a tuning the accessor could not read.
#pragma once

#include <errno.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace cam3a_demo {

class LibraryOutput {
public:
    // Standard output goes to a file in memory until finish_quiet(), standard output itself being
    // that file meanwhile (one descriptor more, no other). When that fails (descriptors that ran
    // out), nothing is caught and error() says why: the caller then does not call the library,
    // whose lines would go into the report.
    LibraryOutput() {
        fflush(stdout);
        const int held = memfd_create("cam3a_host library output", MFD_CLOEXEC);
        saved_ = held >= 0 ? dup(1) : -1;
        if (saved_ < 0 || dup2(held, 1) < 0) {
            error_ = errno;
            restore();
        }
        if (held >= 0) close(held);
    }
    // 0 while the library's lines are caught, else the errno that stopped it.
    int error() const { return error_; }
    // Restores standard output; the error lines of a caller that never finished go to standard
    // error as "library: LINE".
    ~LibraryOutput() {
        each_line([](const std::string& text, bool error) {
            if (error) fprintf(stderr, "library: %s", text.c_str());
        });
    }

    // Restores standard output and keeps the caught error lines for the caller, which reports
    // them in one line of its own (summary()); with `verbose` they also go to standard error as
    // "library: LINE". Of the other lines, the host's own (its logger's) go to standard output as
    // they would have, the accessor's version line only with `verbose`. Returns the number of
    // error lines.
    int finish_quiet(bool verbose = false) {
        each_line([&](const std::string& line, bool error) {
            if (error && verbose) fprintf(stderr, "library: %s", line.c_str());
            if (!error && (verbose || line.find(" VersionLib ") == std::string::npos)) fputs(line.c_str(), stdout);
            if (!error) return;
            std::string text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            ++errors_;
            // The first line that says what is wrong: the accessor's SQL and missing-file lines
            // come after its precondition line ("[ERROR] f()->(InvalidParam): (...) in ...").
            const bool precondition = text.find("()->(") != std::string::npos;
            if (first_.empty() || (first_is_precondition_ && !precondition)) {
                first_ = text;
                first_is_precondition_ = precondition;
            }
        });
        return errors_;
    }

    // What finish_quiet() caught, for one line of the host's own: the most telling error line
    // without its "[ERROR]..." tags, and how many lines came (empty when none).
    std::string summary() const {
        if (errors_ == 0) return "";
        std::string text = first_;
        if (text.rfind("[ERROR][DBAccessor] ", 0) == 0) {
            text = text.substr(text.find(' ') + 1);
            const size_t colon = text.find(": ");
            if (colon != std::string::npos) text = text.substr(colon + 2);
        } else if (text.rfind("[ERROR][DB] ", 0) == 0) {
            text = text.substr(text.find(' ') + 1);
            // "dbPathMap PATH not found": the path is what the reader needs.
            const size_t space = text.find(' ');
            if (space != std::string::npos && text.rfind("dbPath", 0) == 0) text = text.substr(space + 1);
        } else if (text.rfind("[ERROR] ", 0) == 0) {
            text = text.substr(8);
        }
        return text + " (" + (errors_ == 1 ? "1 line" : std::to_string(errors_) + " lines") +
               " of the database accessor; --verbose=db shows " + (errors_ == 1 ? "it" : "them") + ")";
    }

private:
    // Restores standard output and hands each caught line to `on_line` with whether it is an
    // error line ("[ERROR]..." or a line naming an error); once only.
    template <typename OnLine>
    void each_line(OnLine on_line) {
        if (saved_ < 0) return;
        fflush(stdout);
        std::string caught;
        char chunk[4096];
        ssize_t n = 0;
        for (off_t at = 0; (n = pread(1, chunk, sizeof chunk, at)) > 0; at += n) {
            caught.append(chunk, static_cast<size_t>(n));
        }
        restore();
        for (size_t at = 0; at < caught.size();) {
            const size_t end = caught.find('\n', at);
            const size_t next = end == std::string::npos ? caught.size() : end + 1;
            const std::string text = caught.substr(at, next - at);
            at = next;
            on_line(text, text.rfind("[ERROR]", 0) == 0 || text.find("rror") != std::string::npos);
        }
    }

    void restore() {
        if (saved_ >= 0) {
            fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
        }
    }
    int saved_ = -1;  // standard output while the library's lines are caught
    int error_ = 0;
    int errors_ = 0;
    std::string first_;
    bool first_is_precondition_ = false;
};

}  // namespace cam3a_demo
