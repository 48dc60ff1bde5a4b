// A program run under address-space limits across the band where it starts to fail, for the tests
// of what a run out of memory leaves: the lowest limit at which its main begins, found by
// bisection, then every 100 KiB upwards until a run passes. The band moves with every build, the
// libraries and the system's loader, so it is found at run time, never written down.
#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>

#include "program_run.h"

namespace cam3a_test {

// What the limit did to one run.
enum class LimitedRun {
    kBeforeMain,  // the loader or a static initialiser stopped it: exit 127 or 134, or a signal
    kInMain,      // its main began: any other exit
};

// A run that stopped before its main: the loader's failure (127), an abort in a static
// initialiser (134) or a signal (SIGSEGV in the loader), with no line of the program's own.
inline LimitedRun limited_run_kind(const ProgramRun& r, const std::string& program) {
    const bool own_line = r.err.rfind(program + ": ", 0) == 0;
    return (r.status == -1 || r.status == 127 || r.status == 134) && !own_line ? LimitedRun::kBeforeMain
                                                                                : LimitedRun::kInMain;
}

// Runs `run(kib)` (the program under a limit of kib KiB) across the band: bisects between
// `low_kib`, where it stops before main, and `high_kib`, where it passes, for the lowest limit at
// which main begins, then steps 100 KiB upwards from there until a run passes. `check(kib, r)`
// sees every run, the bisection's too. Returns the limits stepped (0 when the bounds did not
// hold: the caller fails).
inline int step_address_limit_band(const std::string& program, rlim_t low_kib, rlim_t high_kib,
                                   const std::function<ProgramRun(rlim_t)>& run,
                                   const std::function<bool(const ProgramRun&)>& passed,
                                   const std::function<void(rlim_t, const ProgramRun&)>& check) {
    const ProgramRun low = run(low_kib);
    check(low_kib, low);
    const ProgramRun high = run(high_kib);
    check(high_kib, high);
    if (limited_run_kind(low, program) != LimitedRun::kBeforeMain || !passed(high)) return 0;
    while (high_kib - low_kib > 4) {
        const rlim_t mid = low_kib + (high_kib - low_kib) / 2;
        const ProgramRun r = run(mid);
        check(mid, r);
        (limited_run_kind(r, program) == LimitedRun::kBeforeMain ? low_kib : high_kib) = mid;
    }
    int steps = 0;
    for (rlim_t kib = high_kib; steps < 1000; kib += 100) {
        const ProgramRun r = run(kib);
        check(kib, r);
        ++steps;
        if (passed(r)) return steps;
    }
    return 0;
}

}  // namespace cam3a_test
