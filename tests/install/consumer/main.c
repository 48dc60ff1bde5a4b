/* A camera host project that links the installed libraries directly and includes their C headers. */
#include <stdio.h>

#include "corvin.h"
#include "merrow.h"
#include "sallow.h"
#include "tindle.h"

int main(void) {
    printf("%s %s %s %s %s\n", merrow_GetModuleVersionString(), sallow_GetModuleVersionString(),
           tindle_GetModuleVersionString(), tindle_GetModuleVersionPatchString(), corvin_GetModuleVersionString());
    printf("%s\n", corvin_GetModuleDateString());
    return 0;
}
