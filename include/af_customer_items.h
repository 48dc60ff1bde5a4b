/* libcorvin: the customer-algorithm records (commands 32 to 35 and 37). Sized blocks where no
 * reader names the fields yet. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AF_CUSTOMER_ITEMS_H
#define AF_CUSTOMER_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "af_hw_items.h"
#include "af_init_items.h"
#include "af_v1_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* AF_GET_HW_CONFIG item 0 and AF_CUSTOMER_TARANS_HW_CONFIG item 0 (52 bytes): the customer
 * algorithm's statistics hardware request. */
typedef struct af_CusHwConfig {
    int32_t region[5];          /* x, y, width, height and a fifth word */
    int32_t config_frame;       /* the frame of this configuration */
    int32_t update;             /* 1: apply */
    int32_t iso;
    int32_t sat_r, sat_g, sat_b;  /* saturation thresholds */
    int32_t th_h0, th_v;
} af_CusHwConfig;

/* AF_CUSTOMER_TARANS_HW_CONFIG item 1 (1,688 bytes). */
typedef struct af_CusHwConfigOut {
    af_V1HwConfigBody body;     /* the first-generation statistics configuration */
} af_CusHwConfigOut;

/* AF_CUSTOMER_PARSE_HW_STATS item 0 (48 bytes): the statistics geometry and the AFO buffer.
 * The buffer must hold blk_num_y banks of afo_stride blocks (32 bytes a block for AFO version 3,
 * else 48): the record carries no size, so the library cannot check it. */
typedef struct af_CusStatsInput {
    af_AfoConfig config;
    uint8_t reserved_36[4];
    union {
        const void* ptr;
        uint64_t word;
    } afo;
} af_CusStatsInput;

/* One block of the customer statistics (40 bytes): FVs and colour sums as the hardware gives
 * them, green, red and blue unscaled. */
typedef struct af_CustomerAfoBlock {
    int32_t h0, h1, h2, v;
    int32_t r, g, b;
    int32_t aux_a;
    int32_t sat;
    int32_t aux_b;
} af_CustomerAfoBlock;

#define AF_CUSTOMER_MAX_BLOCKS 32768

/* AF_CUSTOMER_PARSE_HW_STATS item 1 (1,310,728 bytes): the grid, then its blocks row by row. */
typedef struct af_CusStatsOutput {
    int32_t blk_num_x;
    int32_t blk_num_y;
    af_CustomerAfoBlock blocks[AF_CUSTOMER_MAX_BLOCKS];
} af_CusStatsOutput;

/* AF_CUSTOMER_HANDLE item 0 (112 bytes): the frame's inputs of the built-in scan. */
typedef struct af_CusHandleInput {
    int32_t frame_number;
    int32_t area_extra;         /* the word before the focus area */
    af_Rect area;               /* focus area x, y, w, h */
    int32_t area_type;          /* the area word */
    int32_t cmv;
    int32_t iso;
    int32_t exposure;           /* "shutter" */
    int32_t ae_stable;
    int32_t reserved_44;
    union {
        const void* ptr;        /* the customer statistics (af_CusStatsOutput); null: none */
        uint64_t word;
    } stats;
    int32_t lens_words[6];      /* lens position and range words */
    int32_t pos;                /* current lens position */
    int32_t reserved_84[3];
    int32_t lens_word;
    int32_t reserved_100;
    int32_t input_word_a;
    int32_t input_word_b;
} af_CusHandleInput;

CAM3A_ABI_ASSERT(sizeof(af_CusHwConfig) == 52);
CAM3A_ABI_ASSERT(sizeof(af_CusHwConfigOut) == 1688);
CAM3A_ABI_ASSERT(sizeof(af_CusStatsInput) == 48);
CAM3A_ABI_ASSERT(offsetof(af_CusStatsInput, afo) == 40);
CAM3A_ABI_ASSERT(sizeof(af_CustomerAfoBlock) == 40);
CAM3A_ABI_ASSERT(offsetof(af_CustomerAfoBlock, sat) == 32);
CAM3A_ABI_ASSERT(offsetof(af_CusStatsOutput, blocks) == 8);
CAM3A_ABI_ASSERT(offsetof(af_CusHwConfig, config_frame) == 20);
CAM3A_ABI_ASSERT(offsetof(af_CusHwConfig, th_h0) == 44);
CAM3A_ABI_ASSERT(sizeof(af_CusStatsOutput) == 1310728);
CAM3A_ABI_ASSERT(sizeof(af_CusHandleInput) == 112);
CAM3A_ABI_ASSERT(offsetof(af_CusHandleInput, cmv) == 28);
CAM3A_ABI_ASSERT(offsetof(af_CusHandleInput, ae_stable) == 40);
CAM3A_ABI_ASSERT(offsetof(af_CusHandleInput, stats) == 48);
CAM3A_ABI_ASSERT(offsetof(af_CusHandleInput, lens_words) == 56);
CAM3A_ABI_ASSERT(offsetof(af_CusHandleInput, pos) == 80);
CAM3A_ABI_ASSERT(offsetof(af_CusHandleInput, lens_word) == 96);
CAM3A_ABI_ASSERT(offsetof(af_CusHandleInput, input_word_a) == 104);

CAM3A_EXTERN_C_END

#endif /* AF_CUSTOMER_ITEMS_H */
