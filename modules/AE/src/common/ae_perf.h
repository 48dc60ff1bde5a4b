// Performance hooks around the front end's calls and the controls' sections. They take the
// instance's performance flag ("vendor.debug.ae.perf.enable") and the section name, and measure
// nothing in this library: they mark where a profiler would attach.
#pragma once

#include <stdint.h>

void ae_perf_init(int32_t flag);
void ae_perf_begin(int32_t flag, const char* name);
void ae_perf_end(int32_t flag);
void ae_perf_uninit(int32_t flag);
