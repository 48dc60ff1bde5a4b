/*
 * Hands out fixed version strings under unmangled C names; callers must neither free nor modify
 * them.
 */
#include "corvin.h"

extern "C" const char* corvin_GetModuleVersionString(void) { return "$Rev: 6076 $"; }
extern "C" const char* corvin_GetModuleVersionPatchString(void) { return "$RevPatch: 0 $"; }
extern "C" const char* corvin_GetModuleDateString(void) { return "$DateUTC: 2022-10-14 01:14:10Z $"; }
