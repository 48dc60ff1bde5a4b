/* libcorvin: auto focus. Exported C entry points. */
#ifndef CORVIN_H
#define CORVIN_H

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* "$Rev: 6076 $" */
CAM3A_EXPORT const char* corvin_GetModuleVersionString(void);
/* "$RevPatch: 0 $" */
CAM3A_EXPORT const char* corvin_GetModuleVersionPatchString(void);
/* "$DateUTC: 2022-10-14 01:14:10Z $" */
CAM3A_EXPORT const char* corvin_GetModuleDateString(void);

CAM3A_EXTERN_C_END

#endif /* CORVIN_H */
