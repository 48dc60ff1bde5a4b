// When a search was initialised: the local time as a tag and a per-second sequence number.
#pragma once

#include <ctime>

#include "af_search_Function.h"

// Fills out with the local time; returns 0, or non-zero when the time cannot be had.
typedef int (*af_search_LocalTimeFn)(std::tm* out);

// Replaces where the local time comes from (tests fix the clock); null restores the system's.
void af_search_setLocalTimeSource(af_search_LocalTimeFn source);

// Stamps a new init: the tag "%04d%02d%02d%02d%02d%02d" of the local time, and the sequence 0 for
// the first init within a second, one more (modulo 100) for each further one, counted across all
// handles of the process. Without a local time the tag is empty and the sequence 0.
void af_search_stampTime(af_search_TimeStamp* stamp);
