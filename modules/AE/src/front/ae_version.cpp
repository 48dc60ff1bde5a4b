#include "merrow.h"

extern "C" const char* merrow_GetModuleVersionString(void) { return "$Rev: 6101 $"; }
