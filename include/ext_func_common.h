/* The host's callback table: where the 3A libraries log and how they read and write debug
 * properties. Each library keeps one process-wide table, filled with its own defaults (standard
 * output, the process environment) until the host installs its functions; an entry the host
 * leaves null keeps the function it replaces. Plain C11 / C++17.
 * Which lines go through these callbacks and which (the database accessor's) do not: docs/api.md. */
#ifndef EXT_FUNC_COMMON_H
#define EXT_FUNC_COMMON_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* printf-style; returns the number of characters written. */
typedef int (*ext_log_fn)(const char* format, ...);
/* Copies the property's text into value, which every caller sizes 92 bytes (at most 91
 * characters and the terminator); an unset property yields the empty text. Returns the length. */
typedef int (*ext_get_prop_fn)(const char* name, char* value);
/* Sets the property; returns 0, or -1 on failure. */
typedef int (*ext_set_prop_fn)(const char* name, const char* value);

typedef struct ext_func_common {
    ext_log_fn log;
    ext_get_prop_fn get_prop;
    ext_set_prop_fn set_prop;
    ext_log_fn logi; /* second logger, chosen by the library's "logi.enable" property */
} ext_func_common;

#if UINTPTR_MAX > 0xFFFFFFFFu
CAM3A_ABI_ASSERT(sizeof(ext_func_common) == 32);
CAM3A_ABI_ASSERT(offsetof(ext_func_common, get_prop) == 8);
CAM3A_ABI_ASSERT(offsetof(ext_func_common, set_prop) == 16);
CAM3A_ABI_ASSERT(offsetof(ext_func_common, logi) == 24);
#else
CAM3A_ABI_ASSERT(sizeof(ext_func_common) == 16);
CAM3A_ABI_ASSERT(offsetof(ext_func_common, get_prop) == 4);
CAM3A_ABI_ASSERT(offsetof(ext_func_common, set_prop) == 8);
CAM3A_ABI_ASSERT(offsetof(ext_func_common, logi) == 12);
#endif

CAM3A_EXTERN_C_END

#endif /* EXT_FUNC_COMMON_H */
