/* libcorvin: the statistics records: the statistics hardware configuration, the AFO set-up and
 * the phase-detection window lists. Sized blocks until their readers name the fields.
 * Plain C11 / C++17. */
#ifndef AF_HW_ITEMS_H
#define AF_HW_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* The statistics hardware configuration (348 bytes; AF_INIT_V2 item 1, AF_HANDLE_V2 item 2). */
typedef struct af_HwConfig {
    int32_t apply;              /* 1: the record holds a configuration to program */
    int32_t frame_number;       /* the statistics' frame number of the frame that wrote it */
    uint8_t bytes_8[24];
    int32_t region[4];          /* focus region x, y, width, height in the coordinate system */
    int32_t sat_threshold;      /* green level from which a pixel counts as saturated */
    uint8_t bytes_52[48];
    int32_t filter_type[2];     /* filter type in force: 0 point light, 1 preview, 2 low contrast, 3 face */
    uint8_t bytes_108[220];
    int32_t filter_type_328;    /* the same, for the last block of the record */
    uint8_t bytes_332[16];
} af_HwConfig;

/* The statistics geometry of a frame (36 bytes). */
typedef struct af_AfoConfig {
    int32_t blk_num_x;          /* blocks per block row (and per bank) */
    int32_t blk_num_y;          /* block rows: banks in a buffer */
    int32_t afo_stride;         /* bank to bank, in blocks of 48 bytes (32 for AFO version 3) */
    int32_t blk_sz_x;           /* block size in pixels */
    int32_t blk_sz_y;
    int32_t af_mode;            /* 0 mode H, 1 normal, 2 mode L */
    int32_t afo_blk_sz_byte;    /* bytes per block: 32, 40 or 48 */
    int32_t config_number;      /* of the configuration that produced the statistics */
    int32_t reserved;
} af_AfoConfig;

/* One statistics block of the 48-byte AFO format (every AFO version but 3), little-endian. */
typedef struct af_AfoBlock {
    uint32_t v;                 /* vertical filter FV */
    uint32_t h0;                /* horizontal filter FVs */
    uint32_t h1;
    uint32_t h2;
    uint32_t g;                 /* green, red and blue sums */
    uint32_t r;
    uint32_t b;
    uint16_t aux_a;             /* auxiliary counts, for the customer record only */
    uint16_t aux_b;
    uint16_t sat;               /* saturated pixels */
    uint8_t bytes_34[14];
} af_AfoBlock;

/* One statistics block of AFO version 3 (32 bytes). */
typedef struct af_AfoBlockV3 {
    uint16_t g_x128;            /* green sum / 128 */
    uint16_t r_x64;             /* red sum / 64 */
    uint16_t b_x64;             /* blue sum / 64 */
    uint16_t sat;               /* saturated pixels */
    uint32_t v;
    uint32_t h0;
    uint32_t h1;
    uint32_t h2;
    uint32_t x1;                /* the extra FV pair of version 3 */
    uint32_t x2;
} af_AfoBlockV3;

/* A window of the set-up record: a rectangle in the statistics image and its type. */
typedef struct af_SetupWindow {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t type;
} af_SetupWindow;

/* The set-up record's face-detection input block (124 bytes); the face module reads its first
 * 112 bytes. */
typedef struct af_FdInputBlock {
    int32_t valid;              /* dFD_valid */
    int32_t count;              /* dFD_count */
    int32_t word_8;
    int32_t rect[4];            /* dFD_x, dFD_y, dFD_w, dFD_h */
    int32_t words_28[2];
    int32_t type;               /* FDType */
    int32_t words_40[2];
    int32_t landmarks[12];      /* le_x0 .. m_y1 */
    int32_t cv;                 /* FDcv */
    int32_t rop;                /* FDrop */
    int32_t rip;                /* FDrip: the face's rotation */
    int32_t words_108[4];
} af_FdInputBlock;

/* AF_SETUP_AFO_V2 item 0 (440 bytes). */
typedef struct af_AfoSetupInfo {
    int32_t frame_number;
    int32_t setup_mode;         /* the requested hybrid source mode; bit 2: debug laser input */
    af_AfoConfig config;
    af_FdInputBlock fd_block;
    af_SetupWindow pd_window;   /* the phase-detection window */
    af_SetupWindow fd_window;   /* the face-detection window */
    int32_t md_word_a;          /* depth-map words */
    int32_t md_word_b;
    uint8_t bytes_216[224];
} af_AfoSetupInfo;

/* A phase-detection result list (1,888 bytes; AF_SETUP_AFO_V2 items 2 and 3: list A and list
 * B), one result per window i = 0..35. Only the parts the library reads so far are named. */
typedef struct af_WinStatBuf {
    int32_t valid;              /* non-zero: the list holds this frame's results */
    int32_t reserved_4;
    int32_t count;              /* windows in the list, 0..36 */
    int32_t source_id;          /* 256 list A's kind of result; 512, 513 list B's */
    uint8_t bytes_16[864];      /* the windows' rectangles and tags */
    int32_t kind[36];           /* PD window kind of window i */
    uint16_t target_dac[36];    /* target lens position of window i */
    uint16_t confidence[36];
    uint8_t bytes_1168[432];
    int32_t r_words[36];        /* a per-window word carried for the depth map */
    uint8_t bytes_1744[144];
} af_WinStatBuf;

/* AF_SETUP_AFO_V2 item 4 (676 bytes): the depth map's slots (a slot is a PD window split into
 * a depth map); the set-up reads it from byte 292. */
typedef struct af_AfoFrameRecord {
    int32_t slot_count;
    int32_t slot_pd_index[8];   /* the slot's PD window index + 100 */
    int32_t bg[8][4];           /* background: position, confidence, two more words */
    int32_t fg[8][4];           /* foreground */
    int32_t map[8][11];         /* the slots' map records */
    int32_t slot_valid[8];
} af_AfoFrameRecord;

/* AF_INIT_HW_CONFIG_V2 item 0 (32 bytes). */
typedef struct af_HwConfigRequest {
    uint8_t bytes[32];
} af_HwConfigRequest;

/* AF_HANDLE_V2 item 5 (64 bytes). */
typedef struct af_AisegInfo {
    uint8_t bytes[64];
} af_AisegInfo;

CAM3A_ABI_ASSERT(sizeof(af_HwConfig) == 348);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, frame_number) == 4);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, region) == 32);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, sat_threshold) == 48);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, filter_type) == 100);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, filter_type_328) == 328);
CAM3A_ABI_ASSERT(sizeof(af_AfoSetupInfo) == 440);
CAM3A_ABI_ASSERT(offsetof(af_AfoSetupInfo, setup_mode) == 4);
CAM3A_ABI_ASSERT(sizeof(af_AfoConfig) == 36);
CAM3A_ABI_ASSERT(offsetof(af_AfoConfig, afo_stride) == 8);
CAM3A_ABI_ASSERT(offsetof(af_AfoConfig, af_mode) == 20);
CAM3A_ABI_ASSERT(offsetof(af_AfoConfig, afo_blk_sz_byte) == 24);
CAM3A_ABI_ASSERT(offsetof(af_AfoConfig, config_number) == 28);
CAM3A_ABI_ASSERT(sizeof(af_AfoBlock) == 48);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlock, g) == 16);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlock, aux_a) == 28);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlock, aux_b) == 30);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlock, sat) == 32);
CAM3A_ABI_ASSERT(sizeof(af_AfoBlockV3) == 32);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlockV3, sat) == 6);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlockV3, v) == 8);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlockV3, x1) == 24);
CAM3A_ABI_ASSERT(offsetof(af_AfoBlockV3, x2) == 28);
CAM3A_ABI_ASSERT(sizeof(af_FdInputBlock) == 124);
CAM3A_ABI_ASSERT(offsetof(af_FdInputBlock, type) == 36);
CAM3A_ABI_ASSERT(offsetof(af_FdInputBlock, cv) == 96);
CAM3A_ABI_ASSERT(offsetof(af_FdInputBlock, rip) == 104);
CAM3A_ABI_ASSERT(offsetof(af_AfoSetupInfo, config) == 8);
CAM3A_ABI_ASSERT(offsetof(af_AfoSetupInfo, fd_block) == 44);
CAM3A_ABI_ASSERT(offsetof(af_AfoSetupInfo, pd_window) == 168);
CAM3A_ABI_ASSERT(offsetof(af_AfoSetupInfo, fd_window) == 188);
CAM3A_ABI_ASSERT(offsetof(af_AfoSetupInfo, md_word_a) == 208);
CAM3A_ABI_ASSERT(offsetof(af_AfoSetupInfo, md_word_b) == 212);
CAM3A_ABI_ASSERT(sizeof(af_WinStatBuf) == 1888);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, source_id) == 12);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, kind) == 880);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, target_dac) == 1024);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, confidence) == 1096);
CAM3A_ABI_ASSERT(sizeof(af_AfoFrameRecord) == 676);
CAM3A_ABI_ASSERT(offsetof(af_AfoFrameRecord, bg) == 36);
CAM3A_ABI_ASSERT(offsetof(af_AfoFrameRecord, fg) == 164);
CAM3A_ABI_ASSERT(offsetof(af_AfoFrameRecord, map) == 292);
CAM3A_ABI_ASSERT(offsetof(af_AfoFrameRecord, slot_valid) == 644);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, r_words) == 1600);
CAM3A_ABI_ASSERT(sizeof(af_HwConfigRequest) == 32);
CAM3A_ABI_ASSERT(sizeof(af_AisegInfo) == 64);

CAM3A_EXTERN_C_END

#endif /* AF_HW_ITEMS_H */
