// Logging of the auto-exposure library. Every line goes through the `log` slot of the host
// callback table as it stands at the moment of the call, with the format text unchanged, so a
// host logger sees exactly the line the code names. Lines are gated by the process-wide category
// mask `ae_log_mask`; error and warning lines are written whatever the mask.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "share_default_func.h"

// Category bits of ae_log_mask. The steps that own a category test its bit; bits without a name
// here are named beside the steps that test them.
#define AE_LOG_PARAM 0x1u      // parameter and algorithm lines ("[AE_NVRAM]" ...)
#define AE_LOG_INFO 0x4u       // information lines: almost every non-error line
#define AE_LOG_PLINE 0x8u      // exposure-table lines
#define AE_LOG_DB_PARAM 0x1000u  // database-parameter lines ("[reset_ae_db_param]")

// Process-wide, unguarded; all bits set at load so that the first instance lookup can log. Set
// only through ae_set_log_mask (the front end's log-mask rule and ae_algo_init).
extern uint32_t ae_log_mask;

// Stores the whole word; returns 1.
int ae_set_log_mask(int32_t mask);

// Never called: lets the compiler check the arguments of a log line against its format.
static inline void ae_log_check_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
static inline void ae_log_check_format(const char*, ...) {}

// A line written whatever the mask (errors, warnings and the lines that say so).
#define AE_LOG(...)                                     \
    do {                                                \
        if (0) ae_log_check_format(__VA_ARGS__);        \
        g_ext_func_common.log(__VA_ARGS__);             \
    } while (0)

// A line written when ae_log_mask has any of the bits.
#define AE_LOG_IF(bits, ...)                                    \
    do {                                                        \
        if (ae_log_mask & (bits)) AE_LOG(__VA_ARGS__);          \
    } while (0)

// An information line (bit 0x4).
#define AE_LOGI(...) AE_LOG_IF(AE_LOG_INFO, __VA_ARGS__)

// Pointers (data or function) in log lines are printed as their low 32 bits, converted on purpose.
template <typename T>
inline uint32_t ae_log_ptr32(T* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Line buffers for lines assembled from pieces over several calls. Process-wide, one of each:
// ae_long_log_line and ae_prefixed_log_line.
#define AE_LOG_LINE_SIZE 900    // characters of a line, the terminator included
#define AE_LOG_PREFIX_SIZE 70   // characters of a prefix, the terminator included

struct ae_log_line_buffer {
    char line[AE_LOG_LINE_SIZE];
    size_t length;  // 0..AE_LOG_LINE_SIZE - 1
};

struct ae_prefixed_log_line_buffer {
    char line[AE_LOG_LINE_SIZE];
    size_t length;  // 0..AE_LOG_LINE_SIZE - 1
    char prefix[AE_LOG_PREFIX_SIZE];
    size_t prefix_length;
};

extern ae_log_line_buffer ae_long_log_line;
extern ae_prefixed_log_line_buffer ae_prefixed_log_line;

// Appends a formatted piece to the long line. A piece that does not fit is cut, reported with
// "too many log, may lost information %zu > %d" and the line is left full (length 899).
void append_log_line(ae_log_line_buffer* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Logs the line as it stands ("%s", no line end added) and empties it; nothing when empty.
void flush_log_line(ae_log_line_buffer* buffer);

// Sets the prefix of the prefixed line (at most 69 characters kept).
void set_log_line_prefix(ae_prefixed_log_line_buffer* buffer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Appends a piece; when line and piece together would not fit, the line is first logged as
// "prefix line\n" and restarted with the piece.
void append_prefixed_log_line(ae_prefixed_log_line_buffer* buffer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Logs prefix and line (no line end added) and empties the line; nothing when empty.
void flush_prefixed_log_line(ae_prefixed_log_line_buffer* buffer);
