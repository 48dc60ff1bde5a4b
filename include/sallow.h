/* libsallow: auto-exposure pipe post-process. Exported C entry points. */
#ifndef SALLOW_H
#define SALLOW_H

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* "$Rev: 6052 $" */
CAM3A_EXPORT const char* sallow_GetModuleVersionString(void);

CAM3A_EXTERN_C_END

#endif /* SALLOW_H */
