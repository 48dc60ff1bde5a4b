// What a library prints on the process's standard output itself (the database accessor's lines),
// held aside while it runs: the program's own output (a report, a JSON document) holds none of it,
// and the program tells what it needs of it in a line of its own.
#pragma once

#include <string>

namespace cam3a_output {

class HeldStdout {
public:
    // Standard output goes to a file in memory until take(), standard output itself being that file
    // meanwhile (one descriptor more, no other). When that fails (descriptors that ran out),
    // nothing is held and error() says why: the caller then does not call the library, whose
    // lines would go into the program's own output.
    HeldStdout();
    ~HeldStdout() { restore(); }
    HeldStdout(const HeldStdout&) = delete;
    HeldStdout& operator=(const HeldStdout&) = delete;

    // 0 while the lines are held, else the errno that stopped it.
    int error() const { return error_; }
    // Whether the lines are held still (take() not yet called).
    bool holding() const { return saved_ >= 0; }

    // Standard output restored, and what was printed on it meanwhile (empty once taken).
    std::string take();

private:
    void restore();

    int saved_ = -1;  // standard output while the lines are held
    int error_ = 0;
};

}  // namespace cam3a_output
