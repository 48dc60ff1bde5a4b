/* libcorvin: the first-generation records (AF_INIT, AF_HANDLE, AF_SETUP_AFO, AF_INIT_HW_CONFIG).
 * Sized blocks until their adaptors name the fields; the words the command switch reads are
 * named. Plain C11 / C++17. */
#ifndef AF_V1_ITEMS_H
#define AF_V1_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "af_hw_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* AF_INIT item 0 (8,728 bytes). */
typedef struct af_V1InitInput {
    uint8_t bytes_0[5408];
    int32_t laser_enable;       /* set to 1 by "vendor.debug.af.laser_input" */
    uint8_t bytes_5412[3316];
} af_V1InitInput;

/* AF_INIT item 1 (36 bytes). */
typedef struct af_V1InitOutput {
    uint8_t bytes[36];
} af_V1InitOutput;

/* One phase-detection window of the first-generation frame input (40 bytes). */
typedef struct af_V1PdWindowEntry {
    uint16_t ref_dist;          /* the window's reference distance */
    uint16_t ref_conf;          /* and its confidence */
    uint8_t bytes_4[36];
} af_V1PdWindowEntry;

/* AF_HANDLE item 0 and AF_SETUP_AFO item 0 (3,776 bytes). */
typedef struct af_V1FrameInput {
    uint8_t bytes_0[24];
    int32_t frame_number;
    uint8_t bytes_28[4];
    int32_t setup_flags;        /* bit 2: debug laser input */
    uint8_t bytes_36[96];
    int32_t lens_max;           /* maximum lens position */
    uint8_t bytes_136[232];
    int32_t pd_win_count;       /* windows in pd_windows, as the host claims */
    uint8_t bytes_372[28];
    af_V1PdWindowEntry pd_windows[36];
    uint8_t bytes_1840[1432];
    int32_t laser_conf;
    int32_t laser_dist;
    int32_t laser_status;
    uint8_t bytes_3284[12];
    af_FdInputBlock fd_block;   /* the statistics set-up's face-detection input */
    uint8_t bytes_3420[28];
    af_AfoConfig config;        /* the statistics geometry; its first two words are the image size */
    uint8_t bytes_3484[4];
    af_SetupWindow pd_window;
    uint8_t bytes_3508[60];
    af_SetupWindow fd_window;
    uint8_t bytes_3588[4];
    uint64_t md_record;         /* a host address of the depth-map record; never read */
    int32_t md_word_a;
    int32_t md_word_b;
    uint8_t bytes_3608[168];
} af_V1FrameInput;

/* AF_HANDLE item 1 (1,936 bytes). */
typedef struct af_V1FrameOutput {
    uint8_t bytes[1936];
} af_V1FrameOutput;

/* AF_INIT_HW_CONFIG items 0 (1,720 bytes) and 1 (1,692 bytes). */
typedef struct af_V1HwConfigIn {
    uint8_t bytes[1720];
} af_V1HwConfigIn;
typedef struct af_V1HwConfigOut {
    uint8_t bytes[1692];
} af_V1HwConfigOut;

/* AF_GET_PD_BLOCKS: item 0 (72 bytes), item 3 (124), item 4 (864), items 6 and 7 (144). */
typedef struct af_V1PdInput {
    uint8_t bytes[72];
} af_V1PdInput;
typedef struct af_V1PdRecord {
    uint8_t bytes[124];
} af_V1PdRecord;
typedef struct af_V1PdWindows {
    uint8_t bytes[864];
} af_V1PdWindows;
typedef struct af_V1PdResult {
    uint8_t bytes[144];
} af_V1PdResult;

CAM3A_ABI_ASSERT(sizeof(af_V1InitInput) == 8728);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, laser_enable) == 5408);
CAM3A_ABI_ASSERT(sizeof(af_V1InitOutput) == 36);
CAM3A_ABI_ASSERT(sizeof(af_V1FrameInput) == 3776);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, frame_number) == 24);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, setup_flags) == 32);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, lens_max) == 132);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, pd_win_count) == 368);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, pd_windows) == 400);
CAM3A_ABI_ASSERT(sizeof(af_V1PdWindowEntry) == 40);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, laser_conf) == 3272);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, laser_dist) == 3276);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, laser_status) == 3280);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, fd_block) == 3296);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, config) == 3448);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, pd_window) == 3488);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, fd_window) == 3568);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, md_record) == 3592);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameInput, md_word_a) == 3600);
CAM3A_ABI_ASSERT(sizeof(af_V1FrameOutput) == 1936);
CAM3A_ABI_ASSERT(sizeof(af_V1HwConfigIn) == 1720);
CAM3A_ABI_ASSERT(sizeof(af_V1HwConfigOut) == 1692);
CAM3A_ABI_ASSERT(sizeof(af_V1PdInput) == 72);
CAM3A_ABI_ASSERT(sizeof(af_V1PdRecord) == 124);
CAM3A_ABI_ASSERT(sizeof(af_V1PdWindows) == 864);
CAM3A_ABI_ASSERT(sizeof(af_V1PdResult) == 144);

CAM3A_EXTERN_C_END

#endif /* AF_V1_ITEMS_H */
