/* libcorvin: the multi-camera focus sync record of commands 16 to 20 and 38 (384 bytes). A
 * sized block until its reader names the fields. Plain C11 / C++17. */
#ifndef AF_SYNC_ITEMS_H
#define AF_SYNC_ITEMS_H

#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

typedef struct af_SyncRecord {
    uint8_t bytes[384];
} af_SyncRecord;

CAM3A_ABI_ASSERT(sizeof(af_SyncRecord) == 384);

CAM3A_EXTERN_C_END

#endif /* AF_SYNC_ITEMS_H */
