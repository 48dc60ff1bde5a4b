// Lap-time profiler for ad-hoc timing of a sequence of steps.
#pragma once

// Ends the running lap, if one has a non-empty label, and starts one labelled `label` (null or
// empty: none). With print set, the ended lap is printed through share_log_print as
// "[BasicModule] <lap number>\t<label>\t:\t<ms>\tms". The label is copied. Returns the ended lap's
// milliseconds, 0 when no lap was running. Process-wide state, unguarded.
double BasicModule(const char* label, int print);
