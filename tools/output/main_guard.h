// What a program of the project does with an exception that reaches its main, memory that ran out
// (std::bad_alloc) as much as any other: without a handler the program would abort where it
// stood, its destructors never run, and leave its temporary files, its scratch tuning and any
// folder it was filling behind. Caught here, the stack is unwound first, so that every object
// that owns a path removes what the run made, and the program says in one line why it ended and
// exits with its failure status.
//
// A run whose cleanup left something (a file it could not remove, a folder of the user's holding
// what the run did not make: each told on standard error as it happened) fails too, whatever it
// returned: its work may be done, but not as it promised.
#pragma once

#include <cstdio>
#include <exception>
#include <new>

#include "signal_cleanup.h"

namespace cam3a_output {

// Runs `run` (the program's work; it returns the exit status) and returns what it returns, or
// `failure` after one line on standard error, "PROGRAM: why", when an exception ended it, or
// when the run's cleanup left something.
template <typename Run>
int run_main(const char* program, int failure, Run&& run) noexcept {
    // Whichever way the run ended, what it made is removed by now (by the objects that own it).
    struct Finished {
        ~Finished() { cleanup_finished(); }
    } finished;
    try {
        const int status = run();
        return status == 0 && cleanup_left_something() ? failure : status;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: the run stopped: out of memory\n", program);
    } catch (const std::exception& e) {
        // One line, whatever the text holds; nothing allocated, as memory may be short.
        std::fprintf(stderr, "%s: the run stopped: ", program);
        for (const char* c = e.what(); *c; ++c) std::fputc(*c == '\n' ? ' ' : *c, stderr);
        std::fputc('\n', stderr);
    } catch (...) {
        std::fprintf(stderr, "%s: the run stopped on an unexpected error\n", program);
    }
    return failure;
}

}  // namespace cam3a_output
