// What a library prints on the process's standard output itself, not through the host's logger
// (the database accessor's error lines): caught around a call so that the host can tell them in
// one line of its own and refuse a tuning the accessor could not read.
#pragma once

#include <stdio.h>
#include <string.h>

#include <string>

#include "held_stdout.h"
#include "one_line.h"

namespace cam3a_demo {

class LibraryOutput {
public:
    // Standard output is held aside until finish_quiet() (cam3a_output::HeldStdout); when it
    // cannot be, error() says why and the caller does not call the library.
    LibraryOutput() = default;
    // 0 while the library's lines are caught, else the errno that stopped it.
    int error() const { return held_.error(); }
    // Whether the lines are caught, for the run to tell them; else says why (descriptors that ran
    // out) on standard error, and the library, whose lines would go into the report, is not to be
    // called.
    bool held() const {
        if (error() == 0) return true;
        cam3a_output::say("cam3a_host", "cannot hold the database accessor's lines aside: %s", strerror(error()));
        return false;
    }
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
        if (!held_.holding()) return;
        const std::string caught = held_.take();
        for (size_t at = 0; at < caught.size();) {
            const size_t end = caught.find('\n', at);
            const size_t next = end == std::string::npos ? caught.size() : end + 1;
            const std::string text = caught.substr(at, next - at);
            at = next;
            on_line(text, text.rfind("[ERROR]", 0) == 0 || text.find("rror") != std::string::npos);
        }
    }

    cam3a_output::HeldStdout held_;
    int errors_ = 0;
    std::string first_;
    bool first_is_precondition_ = false;
};

}  // namespace cam3a_demo
