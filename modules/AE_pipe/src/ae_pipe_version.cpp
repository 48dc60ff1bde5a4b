/*
 * Returns a constant revision string with C linkage; callers must not free it.
 */
#include "sallow.h"

extern "C" const char* sallow_GetModuleVersionString(void) { return "$Rev: 6052 $"; }
