// The white-balance library logs through level-first callbacks (log, logi: int (int enable,
// format, ...)) and a plain error log (log2). These record each call: the level and the text as
// formatted. Each test case runs in a process of its own, so the records start empty.
#pragma once

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace awb_test {

struct LevelLine {
    int level;
    std::string text;
    bool operator==(const LevelLine& o) const { return level == o.level && text == o.text; }
};

// One recorder per callback slot, told apart by N.
template <int N>
struct LevelLog {
    __attribute__((format(printf, 2, 3))) static int log(int enable, const char* format, ...) {
        char text[4096];
        va_list args;
        va_start(args, format);
        const int n = vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines().push_back({enable, text});
        return n;
    }
    static std::vector<LevelLine>& lines() {
        static std::vector<LevelLine> captured;
        return captured;
    }
    // The texts of the lines logged with a non-zero level (those that print), joined.
    static std::string printed() {
        std::string out;
        for (const LevelLine& line : lines()) {
            if (line.level != 0) out += line.text;
        }
        return out;
    }
    // The texts of the lines that begin with head, in order.
    static std::vector<std::string> with(const std::string& head) {
        std::vector<std::string> out;
        for (const LevelLine& line : lines()) {
            if (line.text.rfind(head, 0) == 0) out.push_back(line.text);
        }
        return out;
    }
};

using HostLog = LevelLog<0>;
using HostLogi = LevelLog<1>;

inline void PrintTo(const LevelLine& line, std::ostream* os) { *os << line.level << ":" << line.text; }

// Both kinds of callback of an assist's configuration into one text, in call order: the
// level-first log only with a non-zero level (what prints), the plain log always.
struct TextLog {
    static std::string& text() {
        static std::string captured;
        return captured;
    }
    __attribute__((format(printf, 2, 3))) static int flag(int enable, const char* format, ...) {
        if (enable == 0) return 0;
        va_list args;
        va_start(args, format);
        append(format, args);
        va_end(args);
        return 0;
    }
    __attribute__((format(printf, 1, 2))) static int plain(const char* format, ...) {
        va_list args;
        va_start(args, format);
        append(format, args);
        va_end(args);
        return 0;
    }

private:
    static void append(const char* format, va_list args) {
        char line[1024];
        vsnprintf(line, sizeof line, format, args);
        text() += line;
    }
};

}  // namespace awb_test
