/*
 * Default callbacks backed by standard output and the process environment, and the table that
 * offers them to the library. A property stored by the setter is what the getter later finds, cut
 * to the caller's buffer size.
 */
#include "share_default_func.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "share_library_info.h"

namespace {
// The callers' value buffers are 92 bytes.
constexpr size_t kPropValueSize = 92;
}  // namespace

int ae_default_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = std::vprintf(format, args);
    va_end(args);
    return written;
}

int ae_default_get_prop(const char* name, char* value) {
    if (!value) return 0;
    const char* text = name ? std::getenv(name) : nullptr;
    if (!text) text = "";
    size_t length = std::strlen(text);
    // One byte stays reserved for the terminator: a 200-character value is copied as 91 characters
    // and 91 is returned.
    if (length > kPropValueSize - 1) length = kPropValueSize - 1;
    std::memcpy(value, text, length);
    value[length] = '\0';
    return static_cast<int>(length);
}

int ae_default_set_prop(const char* name, const char* value) {
    if (!name || !value) return -1;
    if (share_libraryInfo.tracePropWrites) ae_default_log("%s %s\n", name, value);
    return setenv(name, value, 1);
}

ext_func_common g_ext_func_common = {ae_default_log, ae_default_get_prop, ae_default_set_prop, ae_default_log};
