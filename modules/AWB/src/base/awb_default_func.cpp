/*
 * Supplies printf- and environment-backed callbacks for host table entries that are null, copies a
 * host's table in, and reads integer properties. A table copied by awb_copy_ext_func can still
 * hold nulls, so awb_default_ext_func has to run after it, not before. The two global log pointers
 * start on the defaults and so work before a core exists.
 */
#include "base/awb_default_func.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "share_default_func.h"

namespace {

constexpr size_t kValueSize = 92;  // every property value buffer of the library

}  // namespace

int awb_default_print_flag(int enable, const char* format, ...) {
    if (enable == 0) return 0;
    va_list args;
    va_start(args, format);
    const int n = vprintf(format, args);
    va_end(args);
    return n;
}

int awb_default_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vprintf(format, args);
    va_end(args);
    return n;
}

int awb_default_property_get(const char* name, char* value_out) { return ae_default_get_prop(name, value_out); }

int awb_default_property_set(const char* name, const char* value) {
    if (name == nullptr || value == nullptr) return -1;
    return setenv(name, value, 1);
}

void awb_default_ext_func(awb_ext_func* funcs) {
    if (funcs->log == nullptr) funcs->log = awb_default_print_flag;
    if (funcs->log2 == nullptr) funcs->log2 = awb_default_print;
    if (funcs->get_prop == nullptr) funcs->get_prop = awb_default_property_get;
    if (funcs->set_prop == nullptr) funcs->set_prop = awb_default_property_set;
    if (funcs->logi == nullptr) funcs->logi = awb_default_print_flag;
}

void awb_copy_ext_func(awb_ext_func* funcs, const void* in, uint32_t size) {
    if (in == nullptr) return;
    // Dividing before multiplying rounds down to whole pointers: with 8-byte pointers a size of 20
    // copies 16 bytes, two entries, and the third keeps its old value.
    const size_t whole = (size < sizeof(awb_ext_func) ? size : sizeof(awb_ext_func)) / sizeof(void*) * sizeof(void*);
    std::memcpy(funcs, in, whole);
}

awb_log_func awb_global_err_log = awb_default_print;
awb_log_flag_func awb_global_log = awb_default_print_flag;

int32_t awb_read_int_property(awb_get_prop_func get_prop, const char* name, int* length) {
    char value[kValueSize] = {};
    const int n = get_prop != nullptr ? get_prop(name, value) : 0;
    if (length != nullptr) *length = n;
    // Ends the text even if get_prop filled the whole buffer, so strtol cannot run past it.
    value[kValueSize - 1] = '\0';
    errno = 0;
    const long v = std::strtol(value, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
