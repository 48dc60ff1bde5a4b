// The AF library's logging: one process-wide log function through which every AF line is
// printed, the host's callback table it comes from, and the log gates. A line prints while
// "vendor.debug.af.log.enable" is above 0 (AF_LOG), verbose lines above 1 (AF_LOGV), the test
// tool's lines also while "vendor.autotesttool.enable" is at least 1 (AF_LOG_CAT); the few lines
// printed whatever the level use af_log_print directly.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "ext_func_common.h"

// The process-wide log state. The callback table itself is the shared g_ext_func_common.
struct af_LogState {
    ext_log_fn active;     // every AF line goes through it; the table's log, or its logi
    int32_t level;         // "vendor.debug.af.log.enable"
    int32_t alg_level;     // "vendor.debug.af_alg.log.level"
    int32_t debug_enable;  // "vendor.debug.af.enable"
    int32_t autotest;      // "vendor.autotesttool.enable"
    int32_t dyn_history;   // "vendor.debug.af.dyn.history.enable"
    int32_t pdoffset;      // "vendor.debug.pdoffset.enable"
};
extern af_LogState g_af_log;

// Prints the formatted text through the active log function (as one "%s" argument, so the
// host's logger never sees our text as a format). Texts beyond 2,047 characters are cut.
void af_log_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void af_log_vprint(const char* format, va_list args);

#define AF_LOG(...)                                       \
    do {                                                  \
        if (g_af_log.level > 0) af_log_print(__VA_ARGS__); \
    } while (0)
#define AF_LOGV(...)                                      \
    do {                                                  \
        if (g_af_log.level > 1) af_log_print(__VA_ARGS__); \
    } while (0)
// "[CAT][AF]" lines: read by the automatic test tool, so printed for it as well.
#define AF_LOG_CAT(...)                                                           \
    do {                                                                          \
        if (g_af_log.level > 0 || g_af_log.autotest >= 1) af_log_print(__VA_ARGS__); \
    } while (0)

// Reads the log and debug properties into g_af_log (through the property cache).
void af_log_refresh(uint32_t device);

// AF_SET_EXTERNAL_FUNCTION_SET: installs the host's callbacks from the first `size` bytes (at
// most 32) of `data`. Only whole entries are taken; an entry that is null or not given keeps the
// current function. The active log function becomes logi when "vendor.debug.af.log.type" is 1,
// else log. Nothing for null data or a size of 0 or less.
void af_set_external_functions(uint32_t device, const void* data, int32_t size);
