/*
 * Hands the library's revision text to the host through a C export.
 */
#include "merrow.h"

#include "ae_version.h"

extern "C" const char* merrow_GetModuleVersionString(void) { return ae_kRevisionText; }
