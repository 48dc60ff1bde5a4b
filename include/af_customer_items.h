/* libcorvin: the customer-algorithm records (commands 32 to 35 and 37). Sized blocks until their
 * readers name the fields. Plain C11 / C++17. */
#ifndef AF_CUSTOMER_ITEMS_H
#define AF_CUSTOMER_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* AF_GET_HW_CONFIG item 0 and AF_CUSTOMER_TARANS_HW_CONFIG item 0 (52 bytes). */
typedef struct af_CusHwConfig {
    uint8_t bytes[52];
} af_CusHwConfig;

/* AF_CUSTOMER_TARANS_HW_CONFIG item 1 (1,688 bytes). */
typedef struct af_CusHwConfigOut {
    uint8_t bytes[1688];
} af_CusHwConfigOut;

/* AF_CUSTOMER_PARSE_HW_STATS items 0 (48 bytes) and 1 (1,310,728 bytes). */
typedef struct af_CusStatsInput {
    uint8_t bytes[48];
} af_CusStatsInput;
typedef struct af_CusStatsOutput {
    uint8_t bytes[1310728];
} af_CusStatsOutput;

/* AF_CUSTOMER_HANDLE item 0 (112 bytes; word 0 the frame number). */
typedef struct af_CusHandleInput {
    int32_t frame_number;
    uint8_t bytes[108];
} af_CusHandleInput;

CAM3A_ABI_ASSERT(sizeof(af_CusHwConfig) == 52);
CAM3A_ABI_ASSERT(sizeof(af_CusHwConfigOut) == 1688);
CAM3A_ABI_ASSERT(sizeof(af_CusStatsInput) == 48);
CAM3A_ABI_ASSERT(sizeof(af_CusStatsOutput) == 1310728);
CAM3A_ABI_ASSERT(sizeof(af_CusHandleInput) == 112);

CAM3A_EXTERN_C_END

#endif /* AF_CUSTOMER_ITEMS_H */
