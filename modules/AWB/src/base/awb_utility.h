// Small services for diagnostics: the clocks, unit conversions, a timing profiler that prints
// durations under the tag "awb_utility_prof", and a log function that prints nothing.
#ifndef AWB_UTILITY_H
#define AWB_UTILITY_H

#include <cstdint>

// A clock reading: monotonic nanoseconds, or wall-clock seconds since the epoch.
using awb_clock_read = int64_t (*)();
// Replaces the clocks the utilities read (tests); a null entry restores the system's clock.
void awb_utility_set_clocks(awb_clock_read monotonic_ns, awb_clock_read wall_seconds);
// CLOCK_MONOTONIC in nanoseconds (seconds x 1,000,000,000 + nanoseconds).
int64_t awb_utility_monotonic_ns();
// Wall-clock seconds since the epoch.
int64_t awb_utility_wall_seconds();

float awb_ns_to_ms(int64_t ns);
float awb_ns_to_us(int64_t ns);

// One profiled span; nanoseconds unless stated.
struct awb_utility_prof_record {
    int64_t last;     // duration of the last measurement
    int64_t start;
    int64_t stop;
    int64_t total;    // sum of all durations
    int64_t average;  // total / count, integer division
    int64_t count;
};

void awb_utility_prof_start(awb_utility_prof_record* record);
// Ends a measurement begun by awb_utility_prof_start and prints the record's line.
void awb_utility_prof(awb_utility_prof_record* record, const char* label);
// Prints the record's line without measuring.
void awb_utility_prof_print(const awb_utility_prof_record* record, const char* label);
void awb_utility_prof_reset(awb_utility_prof_record* record);
// Writes a profiler line to standard output.
int awb_utility_prof_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Takes a level-first log call and prints nothing; 0.
int awb_silent_log(int level, const char* format, ...);

#endif  // AWB_UTILITY_H
