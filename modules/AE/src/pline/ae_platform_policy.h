// What sets the platform twins of a shared operation apart (a v7_0 member and its v7_s or v6_s
// twin behave alike except for these): the name their log heads carry and the limits and reading rules
// that differ between the platforms. A twin is the shared operation called with its platform's policy.
#pragma once

#include <stdint.h>

struct ae_platform_policy {
    const char* name;    // "v7_0", "v7_s", "v6_s": the suffix of the twins' names
    uint32_t max_faces;  // faces a face record is read for
    uint32_t line_buffer_logs;  // 1: a multi-value line is built in the long log line; 0: a line per value
    uint32_t hist_widened_width;  // 1: a histogram of fewer than 64 bins is read at the bin width of 64
};

extern const ae_platform_policy ae_policy_v7_0;
extern const ae_platform_policy ae_policy_v7_s;
extern const ae_platform_policy ae_policy_v6_s;
