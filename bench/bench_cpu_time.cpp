/*
 * Reads the thread's CPU clock as seconds; the cost of a reading pair is measured once, on first
 * use, then reused.
 */
#include "bench_cpu_time.h"

#include <time.h>

#include <algorithm>
#include <vector>

double thread_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

double timer_cost() {
    static const double cost = [] {
        std::vector<double> d(2001);
        for (double& v : d) {
            const double t0 = thread_cpu_seconds();
            v = thread_cpu_seconds() - t0;
        }
        // A full sort is not needed: this puts the middle of 2001 values at index 1000, with 1000
        // on each side.
        std::nth_element(d.begin(), d.begin() + 1000, d.end());
        return d[1000];
    }();
    return cost;
}
