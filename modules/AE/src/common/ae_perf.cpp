/*
 * Empty hooks: a call returns at once, whatever the flag.
 */
#include "ae_perf.h"

void ae_perf_init(int32_t) {}
void ae_perf_begin(int32_t, const char*) {}
void ae_perf_end(int32_t) {}
void ae_perf_uninit(int32_t) {}
