// What the platform v7_0 tests share: a property store the library reaches through the host
// callbacks (the camera-debug channel's properties among them), instances in the slot table with
// the v7_0 row, and captured log text cut into lines. Each test case runs in its own process.
#pragma once

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "ae_algo_data.h"
#include "ae_platform.h"
#include "ae_property.h"
#include "cam_debug_channel.h"
#include "share_default_func.h"

namespace ae_v7_0_test {

using Lines = std::vector<std::string>;

// The properties as the host keeps them; a name that is not here is unset.
inline std::map<std::string, std::string> g_props;

inline int fake_get_prop(const char* name, char* value) {
    const auto it = g_props.find(name);
    snprintf(value, CAM_DEBUG_VALUE_SIZE, "%s", it == g_props.end() ? "" : it->second.c_str());
    return static_cast<int>(strlen(value));
}

inline int fake_set_prop(const char* name, const char* value) {
    g_props[name] = value;
    return 0;
}

// Installs the store as the library's property callbacks.
inline void use_fake_properties() {
    g_props.clear();
    g_ext_func_common.get_prop = fake_get_prop;
    g_ext_func_common.set_prop = fake_set_prop;
}

// The instance of an id in the slot table, its properties read from the store, on platform v7_0.
inline ae_algo_data* new_instance(uint32_t id) {
    ae_algo_data* instance = algo_data_select(id);
    if (!instance) return nullptr;
    instance->platform_id = AE_PLATFORM_V7_0;
    instance->func = ae_platform_row_v7_0;
    init_property_info(instance);
    return instance;
}

// Captured text as lines, each with its line end.
inline Lines lines_of(const std::string& text) {
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The lines that begin with head.
inline Lines lines_with(const std::string& text, const std::string& head) {
    Lines out;
    for (const std::string& line : lines_of(text)) {
        if (line.rfind(head, 0) == 0) out.push_back(line);
    }
    return out;
}

}  // namespace ae_v7_0_test
