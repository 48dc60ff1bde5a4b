#include "af_search_Time.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

int systemLocalTime(std::tm* out) {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) return 1;
    return localtime_r(&now, out) ? 0 : 1;
}

// Process-wide and unguarded, as every search runs on the host's calling thread: two devices
// initialising within one second share the sequence.
af_search_LocalTimeFn g_localTime = systemLocalTime;
char g_lastTag[sizeof(af_search_TimeStamp::tag)];
int32_t g_lastSequence;

}  // namespace

void af_search_setLocalTimeSource(af_search_LocalTimeFn source) {
    g_localTime = source ? source : systemLocalTime;
}

void af_search_stampTime(af_search_TimeStamp* stamp) {
    std::memset(stamp, 0, sizeof *stamp);
    std::tm now = {};
    if (g_localTime(&now) != 0) return;
    if (now.tm_year > INT_MAX - 1900 || now.tm_mon == INT_MAX) return;  // no such date: no time to be had
    // Formatted in full, then bounded by the field (its terminator included): fields out of their
    // range, which a foreign clock may give, cannot run past it.
    char text[80];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min, now.tm_sec);
    std::memcpy(stamp->tag, text, std::min(std::strlen(text), sizeof stamp->tag - 1));
    // The tag resolves seconds: the same tag is the same second.
    if (g_lastTag[0] != '\0' && std::strncmp(g_lastTag, stamp->tag, sizeof g_lastTag) == 0) {
        g_lastSequence = (g_lastSequence + 1) % 100;
    } else {
        g_lastSequence = 0;
        std::memcpy(g_lastTag, stamp->tag, sizeof g_lastTag);
    }
    stamp->sequence = g_lastSequence;
}
