// The host's callback table (ext_func_common) as the library uses it: the host installs its
// entries, and debug properties are read through its get_prop. Process-wide, like the table.
#pragma once

#include <stdint.h>

#include "ext_func_common.h"

// Reads a property through the host's get_prop: an unset or empty value yields the default;
// otherwise the leading base-10 integer of the text (0 when the text begins with no number),
// truncated to 32 bits. At most 91 characters of the value are read.
int32_t ae_get_prop_int(const char* name, int32_t default_value);

// Reads count properties at once: values[i] becomes ae_get_prop_int(names[i], defaults[i])
// (values may be defaults itself). A host's getter is called once per name, in order, as
// ae_get_prop_int calls it. The default getter (the process environment) costs one pass over the
// environment for all the names, not one per name, with the same values: the first entry
// "name=..." of a name is its value, as getenv takes it, and the environment is read as it is now.
void ae_get_prop_ints(uint32_t count, const char* const* names, const int32_t* defaults, int32_t* values);

// The property that lets the host's logi replace its log, by library.
#define AE_LOGI_ENABLE_PROP "vendor.debug.ae.logi.enable"
#define AE_PIPE_LOGI_ENABLE_PROP "vendor.debug.ae.pipe.logi.enable"

// Installs the host's callbacks; a null entry never replaces anything. A set log becomes both
// log and logi; with the logi property non-zero, a set logi becomes both instead. Returns 1.
int ae_set_ext_func(const ext_func_common* functions, const char* logi_enable_prop = AE_LOGI_ENABLE_PROP);
