/*
 * Gives C callers two fixed revision strings, static literals never to be freed.
 */
#include "tindle.h"

extern "C" const char* tindle_GetModuleVersionString(void) { return "$Rev: 5863 $"; }
extern "C" const char* tindle_GetModuleVersionPatchString(void) { return "$RevPatch: 5001 $"; }
