/*
 * Formats log text and passes it to the function held in g_af_log.active, which is ae_default_log
 * until af_set_external_functions selects another. af_log_refresh reloads the switches that
 * callers test before they print.
 */
#include "af_log.h"

#include <stdio.h>
#include <string.h>

#include "af_property.h"
#include "share_default_func.h"

af_LogState g_af_log = {ae_default_log, 0, 0, 0, 0, 0, 0};

void af_log_vprint(const char* format, va_list args) {
    if (!g_af_log.active) return;
    // Longer text is cut to 2047 characters and the closing null.
    char text[2048];
    vsnprintf(text, sizeof text, format, args);
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    g_af_log.active("%s", text);
}

void af_log_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    af_log_vprint(format, args);
    va_end(args);
}

void af_log_refresh(uint32_t device) {
    g_af_log.debug_enable = af_GetProperty(device, AF_PROP_DEBUG_ENABLE, 0);
    g_af_log.level = af_GetProperty(device, AF_PROP_LOG_ENABLE, 0);
    g_af_log.alg_level = af_GetProperty(device, AF_PROP_ALG_LOG_LEVEL, 0);
    g_af_log.autotest = af_GetProperty(device, AF_PROP_AUTOTESTTOOL_ENABLE, 0);
    g_af_log.dyn_history = af_GetProperty(device, AF_PROP_DYN_HISTORY_ENABLE, 0);
    g_af_log.pdoffset = af_GetProperty(device, AF_PROP_PDOFFSET_ENABLE, 0);
}

void af_set_external_functions(uint32_t device, const void* data, int32_t size) {
    if (!data || size <= 0) return;
    const int32_t log_type = af_GetProperty(device, AF_PROP_LOG_TYPE, 0);
    // A host that gives part of a pointer gives no pointer: only whole entries are read.
    ext_func_common given = {};
    const size_t bytes = size < static_cast<int32_t>(sizeof given) ? static_cast<size_t>(size) : sizeof given;
    // With 8-byte pointers, a size of 20 copies 16 bytes, two whole entries. The rest stay null
    // and leave the table's functions in place.
    memcpy(&given, data, bytes - bytes % sizeof(void*));
    ext_func_common& table = g_ext_func_common;
    if (given.log) table.log = given.log;
    if (given.get_prop) table.get_prop = given.get_prop;
    if (given.set_prop) table.set_prop = given.set_prop;
    if (given.logi) table.logi = given.logi;
    g_af_log.active = log_type == 1 ? table.logi : table.log;
    if (g_af_log.active) af_log_print("[corvin] enable AF_SET_EXTERNAL_FUNCTION_SET\n");
}
