#include "ae_ext_func.h"

#include <stdlib.h>

#include "share_default_func.h"

namespace {

// Property values hold at most 91 characters. Hosts are handed a larger zeroed buffer so that a
// getter that writes past that size still writes into our memory; only the first 91 characters
// are read.
constexpr size_t kPropValueMax = 91;
constexpr size_t kPropBufferSize = 256;

}  // namespace

int32_t ae_get_prop_int(const char* name, int32_t default_value) {
    char value[kPropBufferSize] = {};
    g_ext_func_common.get_prop(name, value);
    value[kPropValueMax] = '\0';
    if (value[0] == '\0') return default_value;
    // Wraps to 32 bits by definition, as the properties have always been read.
    return static_cast<int32_t>(static_cast<uint32_t>(strtoll(value, nullptr, 10)));
}

int ae_set_ext_func(const ext_func_common* functions, const char* logi_enable_prop) {
    if (functions->log) {
        g_ext_func_common.log = functions->log;
        g_ext_func_common.logi = functions->log;
    }
    if (functions->get_prop) g_ext_func_common.get_prop = functions->get_prop;
    if (functions->set_prop) g_ext_func_common.set_prop = functions->set_prop;
    const int32_t logi_enable = ae_get_prop_int(logi_enable_prop, 0);
    if (logi_enable != 0 && functions->logi) {
        g_ext_func_common.log = functions->logi;
        g_ext_func_common.logi = functions->logi;
    }
    return 1;
}
