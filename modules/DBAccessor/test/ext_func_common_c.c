/* The callback table as a C host compiles it: the header must build as C11 and give the same
 * layout as in C++. */
#include <stddef.h>

#include "ext_func_common.h"

size_t ext_func_common_size_in_c(void) { return sizeof(ext_func_common); }
size_t ext_func_common_logi_offset_in_c(void) { return offsetof(ext_func_common, logi); }
