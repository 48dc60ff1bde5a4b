// What a library prints on the process's standard output itself, not through the host's logger
// (the database accessor's error lines): caught around a call so that the host can put the error
// lines on standard error and refuse a tuning the accessor could not read.
#pragma once

#include <stdio.h>
#include <unistd.h>

#include <string>

namespace cam3a_demo {

class LibraryOutput {
public:
    // Standard output goes to a scratch file until finish(); nothing is caught when that fails.
    LibraryOutput() {
        fflush(stdout);
        file_ = tmpfile();
        saved_ = file_ ? dup(1) : -1;
        if (saved_ < 0 || dup2(fileno(file_), 1) < 0) restore();
    }
    ~LibraryOutput() { finish(); }

    // Restores standard output; writes the caught error lines ("[ERROR]..." and lines naming an
    // error) to standard error and, with `verbose`, the others to standard output. Returns the
    // number of error lines.
    int finish(bool verbose = false) {
        if (!file_) return errors_;
        fflush(stdout);
        restore();
        rewind(file_);
        char line[1024];
        while (fgets(line, sizeof line, file_)) {
            const std::string text = line;
            if (text.rfind("[ERROR]", 0) == 0 || text.find("rror") != std::string::npos) {
                fprintf(stderr, "library: %s", line);
                ++errors_;
            } else if (verbose) {
                fputs(line, stdout);
            }
        }
        fclose(file_);
        file_ = nullptr;
        return errors_;
    }

private:
    void restore() {
        if (saved_ >= 0) {
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
        }
    }
    FILE* file_ = nullptr;
    int saved_ = -1;
    int errors_ = 0;
};

}  // namespace cam3a_demo
