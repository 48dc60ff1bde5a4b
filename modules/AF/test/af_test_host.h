// The host side of the AF tests that link the library's static parts: properties served from a
// map through the callback table's get_prop, and every AF line captured through the active log
// function at a chosen log level. Each test case runs in a process of its own.
#pragma once

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>

#include "af_log.h"
#include "log_capture.h"
#include "share_default_func.h"

namespace af_test {

inline std::map<std::string, std::string>& props() {
    static std::map<std::string, std::string> values;
    return values;
}

// Copies the mapped text (at most 91 characters and the terminator); unset gives "".
inline int get_prop(const char* name, char* value) {
    const auto it = props().find(name);
    const std::string text = it == props().end() ? std::string() : it->second.substr(0, 91);
    memcpy(value, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

// Properties from props(), lines into LoggerCapture at the log level.
inline void install(int32_t level) {
    g_ext_func_common.get_prop = get_prop;
    g_af_log.active = cam3a_test::LoggerCapture::log;
    g_af_log.level = level;
}

}  // namespace af_test
