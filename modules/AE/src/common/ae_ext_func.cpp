#include "ae_ext_func.h"

#include <stdlib.h>
#include <string.h>

#include "share_default_func.h"

extern char** environ;

namespace {

// Property values hold at most 91 characters. Hosts are handed a larger zeroed buffer so that a
// getter that writes past that size still writes into our memory; only the first 91 characters
// are read.
constexpr size_t kPropValueMax = 91;
constexpr size_t kPropBufferSize = 256;
// The names one pass over the environment looks up.
constexpr uint32_t kPropBatch = 64;

// The value of a property text cut to its first kPropValueMax characters (value holds the
// terminator there): the default when empty.
int32_t prop_int_of(const char* value, int32_t default_value) {
    if (value[0] == '\0') return default_value;
    // Wraps to 32 bits by definition, as the properties have always been read.
    return static_cast<int32_t>(static_cast<uint32_t>(strtoll(value, nullptr, 10)));
}

// texts[i]: the value of the first environment entry of names[i] (null when there is none, and for
// an empty name, as getenv has it; names hold no '='). An entry whose first character begins no
// name is passed over with one test; the names are measured only when an entry passes it, and an
// entry is compared only with the names of its own length. The pass costs about one getenv
// whatever the number of names.
void environment_texts(uint32_t count, const char* const* names, const char** texts) {
    uint64_t heads[4] = {};
    for (uint32_t i = 0; i < count; ++i) {
        texts[i] = nullptr;
        const unsigned char head = static_cast<unsigned char>(names[i][0]);
        if (head != 0) heads[head >> 6] |= uint64_t{1} << (head & 63u);
    }
    size_t lengths[kPropBatch];
    bool measured = false;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* text = *entry;
        const unsigned char head = static_cast<unsigned char>(text[0]);
        if ((heads[head >> 6] >> (head & 63u) & 1u) == 0) continue;
        const char* equals = strchr(text, '=');
        if (equals == nullptr || equals == text) continue;  // no name or no value: getenv passes it over
        const size_t key = static_cast<size_t>(equals - text);
        if (!measured) {
            for (uint32_t i = 0; i < count; ++i) lengths[i] = strlen(names[i]);
            measured = true;
        }
        for (uint32_t i = 0; i < count; ++i) {
            if (texts[i] == nullptr && lengths[i] == key && memcmp(text, names[i], key) == 0) texts[i] = equals + 1;
        }
    }
}

}  // namespace

int32_t ae_get_prop_int(const char* name, int32_t default_value) {
    char value[kPropBufferSize] = {};
    g_ext_func_common.get_prop(name, value);
    value[kPropValueMax] = '\0';
    return prop_int_of(value, default_value);
}

void ae_get_prop_ints(uint32_t count, const char* const* names, const int32_t* defaults, int32_t* values) {
    if (g_ext_func_common.get_prop != ae_default_get_prop) {
        for (uint32_t i = 0; i < count; ++i) values[i] = ae_get_prop_int(names[i], defaults[i]);
        return;
    }
    const char* texts[kPropBatch];
    for (uint32_t first = 0; first < count; first += kPropBatch) {
        const uint32_t n = count - first < kPropBatch ? count - first : kPropBatch;
        environment_texts(n, names + first, texts);
        for (uint32_t i = 0; i < n; ++i) {
            const char* text = texts[i];
            if (text == nullptr || text[0] == '\0') {
                values[first + i] = defaults[first + i];
                continue;
            }
            // The default getter's copy: at most kPropValueMax characters of the text.
            char value[kPropValueMax + 1];
            const size_t length = strnlen(text, kPropValueMax);
            memcpy(value, text, length);
            value[length] = '\0';
            values[first + i] = prop_int_of(value, defaults[first + i]);
        }
    }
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
