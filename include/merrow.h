/* libmerrow: auto exposure and multi-camera exposure sync. Exported C entry points. */
#ifndef MERROW_H
#define MERROW_H

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* "$Rev: 6101 $" */
CAM3A_EXPORT const char* merrow_GetModuleVersionString(void);

CAM3A_EXTERN_C_END

#endif /* MERROW_H */
