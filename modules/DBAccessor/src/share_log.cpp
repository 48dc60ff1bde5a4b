#include "share_log.h"

#include <cstdarg>
#include <cstdio>

namespace {
// Process-wide; changed only by share_log_file.
FILE* g_logCopy = nullptr;
}  // namespace

int share_log_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Each destination consumes its own list: a va_list cannot be walked twice.
    va_list again;
    va_copy(again, args);
    const int written = std::vprintf(format, args);
    if (g_logCopy) std::vfprintf(g_logCopy, format, again);
    va_end(again);
    va_end(args);
    return written;
}

void share_log_file(const char* path) {
    if (g_logCopy) {
        std::fclose(g_logCopy);
        g_logCopy = nullptr;
    }
    if (path) g_logCopy = std::fopen(path, "w");
}
