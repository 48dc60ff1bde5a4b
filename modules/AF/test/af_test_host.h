// The host side of the AF tests that link the library's static parts: properties served from a
// map (af_test_props.h) through the callback table's get_prop, and every AF line captured through
// the active log function at a chosen log level. Each test case runs in a process of its own.
#pragma once

#include "af_log.h"
#include "af_test_props.h"
#include "log_capture.h"
#include "share_default_func.h"

namespace af_test {

// Properties from props(), lines into LoggerCapture at the log level.
inline void install(int32_t level) {
    g_ext_func_common.get_prop = get_prop;
    g_af_log.active = cam3a_test::LoggerCapture::log;
    g_af_log.level = level;
}

}  // namespace af_test
