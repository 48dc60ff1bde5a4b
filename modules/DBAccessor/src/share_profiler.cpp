#include "share_profiler.h"

#include <sys/time.h>

#include <string>

#include "share_log.h"

namespace {
// Process-wide lap state, never reset. The label is our own copy: a caller's temporary text
// would be gone by the next call.
std::string g_lapLabel;
timeval g_lapStart{};
int g_lapCount = 0;
}  // namespace

double BasicModule(const char* label, int print) {
    timeval now{};
    gettimeofday(&now, nullptr);
    double elapsedMs = 0.0;
    if (!g_lapLabel.empty()) {
        elapsedMs = static_cast<double>(now.tv_sec - g_lapStart.tv_sec) * 1000.0 +
                    static_cast<double>(now.tv_usec - g_lapStart.tv_usec) / 1000.0;
        if (print) share_log_print("[BasicModule] %d\t%s\t:\t%f\tms\n", g_lapCount++, g_lapLabel.c_str(), elapsedMs);
    }
    g_lapLabel = label ? label : "";
    // Read the clock again so the time spent printing is not counted in the next lap.
    gettimeofday(&g_lapStart, nullptr);
    return elapsedMs;
}
