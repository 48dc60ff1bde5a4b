/*
 * Reads time through two replaceable function pointers and builds a small profiler on the
 * monotonic one. A caller starts a record, then ends the span, which updates the totals and prints
 * them. The record carries the running sum and count between spans, so it must be zeroed before
 * its first use.
 */
#include "base/awb_utility.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

int64_t system_monotonic_ns() {
    struct timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t system_wall_seconds() { return static_cast<int64_t>(time(nullptr)); }

// Both pointers start on the system clocks and are never null, so the readers call them unchecked.
awb_clock_read g_monotonic = system_monotonic_ns;
awb_clock_read g_wall = system_wall_seconds;

}  // namespace

void awb_utility_set_clocks(awb_clock_read monotonic_ns, awb_clock_read wall_seconds) {
    g_monotonic = monotonic_ns != nullptr ? monotonic_ns : system_monotonic_ns;
    g_wall = wall_seconds != nullptr ? wall_seconds : system_wall_seconds;
}

int64_t awb_utility_monotonic_ns() { return g_monotonic(); }
int64_t awb_utility_wall_seconds() { return g_wall(); }

float awb_ns_to_ms(int64_t ns) { return static_cast<float>(ns) / 1000000.0f; }
float awb_ns_to_us(int64_t ns) { return static_cast<float>(ns) / 1000.0f; }

void awb_utility_prof_start(awb_utility_prof_record* record) { record->start = awb_utility_monotonic_ns(); }

void awb_utility_prof(awb_utility_prof_record* record, const char* label) {
    const int64_t now = awb_utility_monotonic_ns();
    // The start stays in the record, so a second call without a new start measures from the same
    // moment.
    record->last = now - record->start;
    record->stop = now;
    record->total += record->last;
    record->count += 1;
    // The count has just been raised, so a zeroed record never divides by zero. Spans of 1000 and
    // 2001 ns give 3001 / 2 = 1500.
    record->average = record->total / record->count;
    awb_utility_prof_print(record, label);
}

void awb_utility_prof_print(const awb_utility_prof_record* record, const char* label) {
    awb_utility_prof_log("[%s] diff : %9.9f us, sum:%9.9f us, avg:%9.9f us,  [%s] \n", "awb_utility_prof",
                         static_cast<double>(awb_ns_to_us(record->last)),
                         static_cast<double>(awb_ns_to_us(record->total)),
                         static_cast<double>(awb_ns_to_us(record->average)), label);
}

void awb_utility_prof_reset(awb_utility_prof_record* record) { *record = awb_utility_prof_record{}; }

int awb_utility_prof_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vfprintf(stdout, format, args);
    va_end(args);
    return n;
}

// Shares its signature with awb_default_print_flag, so either fits the same log pointer.
int awb_silent_log(int, const char*, ...) { return 0; }
