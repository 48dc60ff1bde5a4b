// The host's debug properties in the AF tests: a map, served through a get_prop callback that
// copies at most 91 characters and the terminator (unset gives the empty text).
#pragma once

#include <string.h>

#include <map>
#include <string>

namespace af_test {

inline std::map<std::string, std::string>& props() {
    static std::map<std::string, std::string> values;
    return values;
}

inline int get_prop(const char* name, char* value) {
    const auto it = props().find(name);
    const std::string text = it == props().end() ? std::string() : it->second.substr(0, 91);
    memcpy(value, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

}  // namespace af_test
