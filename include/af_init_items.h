/* libcorvin: the records of af_Init and AF_INIT_V2, and the host's NVRAM tuning block.
 * Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AF_INIT_ITEMS_H
#define AF_INIT_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* Module-disable bits of af_CreateInfo.disable_modules (bit 2 is not used). */
#define AF_MODULE_HYBRID (1u << 0)
#define AF_MODULE_FD (1u << 1)
#define AF_MODULE_PL (1u << 3)
#define AF_MODULE_ZOOM (1u << 4)

/* Item 0 of the af_Init param (24 bytes). A host may give fewer bytes: a path whose 8 bytes the
 * item does not hold whole is read as null. */
typedef struct af_CreateInfo {
    const char* map_db_path;    /* null: the accessor's default */
    const char* param_db_path;  /* null: the accessor's default */
    uint32_t disable_modules;   /* AF_MODULE_* bits */
    uint32_t reserved_20;
} af_CreateInfo;

#ifndef CORVIN_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(af_CreateInfo) == 24);
CAM3A_ABI_ASSERT(offsetof(af_CreateInfo, param_db_path) == 8);
CAM3A_ABI_ASSERT(offsetof(af_CreateInfo, disable_modules) == 16);
#endif

/* A focus or crop rectangle as the host gives it. */
typedef struct af_Rect {
    int32_t x, y, w, h;
} af_Rect;

/* Item 0 of AF_INIT_V2 (616 bytes). Positions are lens DAC codes. */
typedef struct af_InitInput {
    int32_t otp_inf_pos;
    int32_t otp_macro_pos;
    int32_t otp_middle_pos;
    int32_t posture[4];         /* the posture-compensation inputs */
    int32_t reserved_28;
    int32_t iso;                /* initial ISO */
    int32_t reserved_36;
    int64_t stats_value;        /* kept for the statistics module */
    int32_t stats_word;
    int32_t reserved_52;
    af_Rect focus_area;
    int32_t focus_area_type;
    af_Rect zoom_crop;
    int32_t zoom_crop_value;
    int32_t lens_pos;           /* initial lens position */
    int32_t lens_max;           /* the focus range */
    int32_t lens_min;
    int32_t camera_id;
    int64_t ltc_curve_value;    /* lens temperature compensation set-up */
    int32_t zoom_pos;           /* initial zoom position */
    int32_t reserved_124;
    int16_t ozoom_otp[30][4];   /* optical-zoom OTP entries */
    uint8_t reserved_368[240];
    int32_t ozoom_otp_count;    /* loaded only when above 1 */
    int32_t max_dac;            /* outside 15..65,535: 1,023 */
} af_InitInput;

CAM3A_ABI_ASSERT(sizeof(af_InitInput) == 616);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, iso) == 32);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, stats_value) == 40);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, focus_area) == 56);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, zoom_crop) == 76);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, lens_pos) == 96);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, camera_id) == 108);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, ltc_curve_value) == 112);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, zoom_pos) == 120);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, ozoom_otp) == 128);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, ozoom_otp_count) == 608);
CAM3A_ABI_ASSERT(offsetof(af_InitInput, max_dac) == 612);

/* Item 3 of AF_INIT_V2 (20 bytes). */
typedef struct af_InitOutput {
    int32_t lens_pos;           /* initial lens position after the posture offset */
    int32_t boundary[2];        /* the focus table's boundary values */
    int32_t inf_pos;
    int32_t macro_pos;
} af_InitOutput;

CAM3A_ABI_ASSERT(sizeof(af_InitOutput) == 20);

/* The host's tuning block (AF_INIT_V2 item 2, AF_SET_NVRAM_DATA; 6,408 bytes): the 21 tuning
 * sub-blocks in the layout of the database's group record, then 512 reserved bytes. */
typedef struct af_NvramData {
    uint8_t calitable[184];
    uint8_t hbtable[140];
    uint8_t hwthres[452];
    uint8_t common[256];
    uint8_t search[256];
    uint8_t scene0[256];
    uint8_t easytuning[256];
    uint8_t coefs[256];
    uint8_t scene1[256];
    uint8_t pl[512];
    uint8_t hb[512];
    uint8_t pd[256];
    uint8_t ld[256];
    uint8_t face[256];
    uint8_t temperr[256];
    uint8_t ze[256];
    uint8_t dual[256];
    uint8_t scene2[256];
    uint8_t lasercali[256];
    uint8_t revs[256];
    uint8_t opticalzoom[256];
    uint8_t reserved_5896[512];
} af_NvramData;

CAM3A_ABI_ASSERT(sizeof(af_NvramData) == 6408);
CAM3A_ABI_ASSERT(offsetof(af_NvramData, hb) == 2824);
CAM3A_ABI_ASSERT(offsetof(af_NvramData, opticalzoom) == 5640);
CAM3A_ABI_ASSERT(offsetof(af_NvramData, reserved_5896) == 5896);

CAM3A_EXTERN_C_END

#endif /* AF_INIT_ITEMS_H */
