// Captures what the auto-exposure code writes through the host's log slot, for tests that assert
// exact lines: the shared logger capture, installed in the callback table the AE code logs through.
// Each test case runs in its own process, so the process-wide state may be changed.
#pragma once

#include <string>

#include "ae_log.h"
#include "log_capture.h"

inline std::string& captured_log() { return cam3a_test::LoggerCapture::joined(); }

// Installs the capturing logger and the given log mask; returns the (emptied) capture.
inline std::string& capture_log(uint32_t mask) {
    ae_set_log_mask(static_cast<int32_t>(mask));
    g_ext_func_common.log = cam3a_test::LoggerCapture::log;
    cam3a_test::LoggerCapture::clear();
    return captured_log();
}
