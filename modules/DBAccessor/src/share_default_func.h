// The default host callbacks and the library's process-wide callback table. Outside a camera
// host (a workstation, the offline replay) the libraries log to standard output and take their
// debug properties from the process environment.
#pragma once

#include "ext_func_common.h"

// Formats onto standard output exactly as given; returns the number of characters written.
int ae_default_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies the environment variable `name` into value (92 bytes: at most 91 characters are copied,
// then the terminator); an unset variable, like a null name, yields the empty text. Returns the
// length copied (0 for a null buffer, which is left alone).
int ae_default_get_prop(const char* name, char* value);

// Sets the environment variable `name` to value, replacing an existing one; returns 0, or -1 when
// it cannot be set (also for a null argument). In libraries that trace property writes
// (share_LibraryInfo) it first prints "name value" through ae_default_log.
int ae_default_set_prop(const char* name, const char* value);

// The same functions under the names the pipe and white-balance code know them by: the pipe
// library's writer is silent because its share_LibraryInfo says so, not because it is other code.
inline int ae_pipe_default_set_prop(const char* name, const char* value) { return ae_default_set_prop(name, value); }
inline int awb_debug_default_get_prop(const char* name, char* value) { return ae_default_get_prop(name, value); }
inline int awb_debug_default_set_prop(const char* name, const char* value) { return ae_default_set_prop(name, value); }

// The library's callback table: {ae_default_log, ae_default_get_prop, ae_default_set_prop,
// ae_default_log} at load; only the library's installer changes it. Process-wide, unguarded: the
// host serialises its calls.
extern ext_func_common g_ext_func_common;
