// Captures what the auto-exposure code writes through the host's log slot, for tests that assert
// exact lines. Each test case runs in its own process, so the process-wide state may be changed.
#pragma once

#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "ae_log.h"

inline std::string& captured_log() {
    static std::string text;
    return text;
}

inline int capture_log_line(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    captured_log() += text;
    return n;
}

// Installs the capturing logger and the given log mask; returns the (emptied) capture.
inline std::string& capture_log(uint32_t mask) {
    ae_set_log_mask(static_cast<int32_t>(mask));
    g_ext_func_common.log = capture_log_line;
    captured_log().clear();
    return captured_log();
}
