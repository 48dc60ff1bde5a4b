#include "one_line.h"

#include <cstdarg>
#include <cstdio>

namespace cam3a_output {

std::string one_line(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", u);
            shown += code;
        }
    }
    return shown;
}

void say(const char* program, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(n > 0 ? static_cast<size_t>(n) + 1 : 1, '\0');
    if (n > 0) std::vsnprintf(&text[0], text.size(), format, again);
    va_end(again);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    std::fprintf(stderr, "%s: %s\n", program, one_line(text).c_str());
}

}  // namespace cam3a_output
