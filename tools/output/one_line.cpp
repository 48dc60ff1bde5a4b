/*
 * Turns text into one line without control characters: one_line_byte encodes a byte, one_line
 * joins the codes, and say formats a message and passes it through one_line.
 */
#include "one_line.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace cam3a_output {

size_t one_line_byte(unsigned char c, char out[4]) {
    if (c >= 32 && c != 127) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    out[0] = '\\';
    if (c == '\n' || c == '\r' || c == '\t') {
        out[1] = c == '\n' ? 'n' : c == '\r' ? 'r' : 't';
        return 2;
    }
    static const char kHex[] = "0123456789abcdef";
    out[1] = 'x';
    // High half, then low: byte 27 gives 1 and 11, so \x1b.
    out[2] = kHex[c >> 4];
    out[3] = kHex[c & 15];
    return 4;
}

std::string one_line(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    char code[4];
    for (const char c : text) shown.append(code, one_line_byte(static_cast<unsigned char>(c), code));
    return shown;
}

void say(const char* program, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // One byte more for vsnprintf's terminator, cut off below; a failed format leaves an empty
    // message.
    std::string text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(&text[0], text.size(), format, again);
    va_end(again);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::fprintf(stderr, "%s: %s\n", program, one_line(text).c_str());
}

}  // namespace cam3a_output
