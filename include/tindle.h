/* libtindle: auto white balance. Exported C entry points. */
#ifndef TINDLE_H
#define TINDLE_H

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* "$Rev: 5863 $" */
CAM3A_EXPORT const char* tindle_GetModuleVersionString(void);
/* "$RevPatch: 5001 $" */
CAM3A_EXPORT const char* tindle_GetModuleVersionPatchString(void);

CAM3A_EXTERN_C_END

#endif /* TINDLE_H */
