// The front end's platform table and selection over the rows the platforms define (ae_platform.h).
#pragma once

#include <stdint.h>

#include "ae_platform.h"

// Rows by platform number (AE_PLATFORM_V6_S, AE_PLATFORM_V7_0, AE_PLATFORM_V7_S); null for a
// platform that is not built, whose calls are then logged as unsupported.
extern const ae_platform_func_table* const ae_platform_rows[AE_PLATFORM_COUNT];

// Installs the row of a platform number into the instance, and the per-frame core of its v7
// partner (null for v6_s or a partner not built); any other number logs the unsupported-platform
// line and leaves the instance's table as it was. Returns 1 when installed.
int do_platform_init(ae_algo_data* instance, uint32_t platform);

// The log lines of one caller of the platform selection: they differ only in their head.
struct ae_platform_select_texts {
    const char* size_mismatch;  // (sensor id, input size, expected size)
    const char* invalid_input;  // (sensor id)
    const char* manual;         // (platform id)
    const char* selected;       // (sensor id, platform id)
};

extern const ae_platform_select_texts ae_platform_select_by_ctrl;  // ae_algo_ctrl AE_ALGO_CTRL_SET_PLATFORM
extern const ae_platform_select_texts ae_platform_select_by_ext;   // ae_algo_ext AE_EXT_CTRL_SET_PLATFORM

// The platform selection: input is one ae_algo_item holding the platform number as a u32. Stores
// the number as the instance's platform id, installs its row, resets the properties; a non-zero
// "vendor.debug.ae.platform" then replaces the request (only 1 and 2 install a row). Returns 0 on
// a refused input, else 1.
int set_algo_platform(ae_algo_data* instance, const ae_platform_select_texts* texts, const void* input,
                      uint32_t input_size);
