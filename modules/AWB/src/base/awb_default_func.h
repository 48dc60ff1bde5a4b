// The library's own host callbacks, used wherever the host installed none (standard output and
// the process environment), and the two process-wide log pointers through which code without a
// core context logs.
#ifndef AWB_DEFAULT_FUNC_H
#define AWB_DEFAULT_FUNC_H

#include <cstdint>

#include "tindle.h"

// Prints to standard output when enable is non-zero; returns the printed length, 0 otherwise.
int awb_default_print_flag(int enable, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Prints to standard output; returns the printed length.
int awb_default_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copies the environment variable into value_out (92 bytes: at most 91 characters and the
// terminator; an unset variable gives the empty text); returns the copied length.
int awb_default_property_get(const char* name, char* value_out);
// Sets the environment variable, replacing an existing one; the C library's result.
int awb_default_property_set(const char* name, const char* value);

// Fills every null entry of a host callback table with its default.
void awb_default_ext_func(awb_ext_func* funcs);

// Copies the whole pointer entries among the first size bytes of a host's callback table over
// *funcs (at most the 40 bytes of the table); a pointer the bytes do not cover whole is not taken.
void awb_copy_ext_func(awb_ext_func* funcs, const void* in, uint32_t size);

// The error log and the current log of the core that last set them; never null.
extern awb_log_func awb_global_err_log;
extern awb_log_flag_func awb_global_log;

// Reads an integer property through get_prop: a zeroed 92-byte value, cut at 91 characters,
// read as base 10 (an empty or unset value reads 0; values beyond int32 take the nearest limit).
// Sets *length to get_prop's result when length is not null.
int32_t awb_read_int_property(awb_get_prop_func get_prop, const char* name, int* length = nullptr);

#endif  // AWB_DEFAULT_FUNC_H
