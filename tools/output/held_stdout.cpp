/*
 * Swaps descriptor 1 for a file in memory and back, flushing stdio at each switch so that buffered
 * text lands on the side it was printed for.
 */
#include "held_stdout.h"

#include <errno.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

namespace cam3a_output {

HeldStdout::HeldStdout() {
    fflush(stdout);
    const int held = memfd_create("held standard output", MFD_CLOEXEC);
    saved_ = held >= 0 ? dup(STDOUT_FILENO) : -1;
    if (saved_ < 0 || dup2(held, STDOUT_FILENO) < 0) {
        // Kept before restore(), whose calls may change errno.
        error_ = errno;
        restore();
    }
    if (held >= 0) close(held);
}

std::string HeldStdout::take() {
    std::string text;
    if (saved_ < 0) return text;
    fflush(stdout);
    char chunk[4096];
    ssize_t n = 0;
    // Read by position from 0, as the writes moved the shared offset to the end.
    for (off_t at = 0; (n = pread(STDOUT_FILENO, chunk, sizeof chunk, at)) > 0; at += n) {
        text.append(chunk, static_cast<size_t>(n));
    }
    restore();
    return text;
}

void HeldStdout::restore() {
    if (saved_ < 0) return;
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
}

}  // namespace cam3a_output
