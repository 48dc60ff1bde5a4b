/* libcorvin: the statistics records: the statistics hardware configuration, the AFO set-up and
 * the phase-detection window lists. Sized blocks until their readers name the fields.
 * Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AF_HW_ITEMS_H
#define AF_HW_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

/* The statistics hardware configuration (348 bytes; AF_INIT_V2 item 1, AF_HANDLE_V2 item 2,
 * AF_INIT_HW_CONFIG_V2 items 1 (in) and 2 (out)). The focus region is in the coordinate system
 * of coord_w x coord_h; block counts and sizes are in pixels of the statistics image. */
typedef struct af_HwConfig {
    int32_t apply;              /* 1: the record holds a configuration to program */
    int32_t frame_number;       /* the statistics' frame number of the frame that wrote it */
    int32_t coord_w;            /* coordinate system of the focus region */
    int32_t coord_h;
    int32_t image_w;            /* statistics input image, pixels */
    int32_t image_h;
    int32_t format_code;        /* AFO format: 0, 1 or 2 */
    int32_t block_bytes;        /* 32, 40 or 48 */
    int32_t region[4];          /* focus region x, y, width, height in the coordinate system */
    int32_t sat_threshold;      /* green level from which a pixel counts as saturated */
    int32_t th_h0;              /* filter thresholds: horizontal H0, H1, H2, vertical */
    int32_t th_h1;
    int32_t th_h2;
    int32_t th_v;
    int32_t blk_num_x;          /* blocks per row (16..32 when it leaves the library) */
    int32_t blk_num_y;          /* block rows (16..128) */
    int32_t blk_sz_x;           /* block size, pixels */
    int32_t blk_sz_y;
    int32_t grid_mode;          /* 2 or 3; 3 with wide_grid selects the 32-block minimum grid */
    int32_t option_a;           /* cleared for image widths of 47 or less */
    int32_t option_b;           /* cleared when option_a is 1 and for widths of 55 or less */
    int32_t effective_w;        /* image width limited to 1..5,504 */
    int32_t filter_type[2];     /* filter type in force: 0 point light, 1 preview, 2 low contrast, 3 face */
    int32_t sgg[7];             /* SGG1..SGG7 (GMR) */
    int32_t filter[4][12];      /* the four 12-tap filter coefficient tables */
    int32_t filter_type_328;    /* the same, for the last block of the record */
    int32_t ctrl_332;           /* control words: 1, 7, 3 */
    int32_t ctrl_336;
    int32_t ctrl_340;
    int32_t wide_grid;          /* 1: the 32-block grid in grid mode 3 */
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

/* A PD result list's window: the rectangle and the tag the window carried in the request. */
typedef struct af_WinStatWindow {
    int32_t x, y, w, h, tag;
} af_WinStatWindow;

/* A phase-detection result list (1,888 bytes; AF_SETUP_AFO_V2 items 2 and 3: list A and list
 * B), one result per window i = 0..35. */
typedef struct af_WinStatBuf {
    int32_t valid;              /* non-zero: the list holds this frame's results */
    int32_t reserved_4;
    int32_t count;              /* windows in the list, 0..36 */
    int32_t source_id;          /* 256 list A's kind of result; 512, 513 list B's */
    af_WinStatWindow windows[36];
    uint8_t reserved_736[144];
    int32_t kind[36];           /* PD window kind of window i */
    uint16_t target_dac[36];    /* target lens position of window i */
    uint16_t confidence[36];
    int32_t ext_curve_range[36];
    int32_t pd_value[36];       /* phase difference */
    int32_t saturation[36];
    int32_t r_words[36];        /* a per-window word carried for the depth map */
    int32_t curve_range[36];
} af_WinStatBuf;

/* A depth-map slot's map record (44 bytes): which sub-cells of the slot's window a depth map
 * marks, on a grid of columns x rows. The mask holds 256 bits, so at most 256 cells are read. */
typedef struct af_md_MapRecord {
    uint32_t mask[8];           /* bit i of word i / 32 marks sub-cell i */
    int32_t columns;
    int32_t rows;
    int32_t word_10;            /* of the first record: the depth map's stability, compared
                                   with the tracking stability limit */
} af_md_MapRecord;

/* AF_SETUP_AFO_V2 item 4 (676 bytes): the depth map's slots (a slot is a PD window split into
 * a depth map); the set-up reads it from byte 292. */
typedef struct af_AfoFrameRecord {
    int32_t slot_count;
    int32_t slot_pd_index[8];   /* the slot's PD window index + 100 */
    int32_t bg[8][4];           /* background: position, confidence, two more words */
    int32_t fg[8][4];           /* foreground */
    af_md_MapRecord map[8];     /* the slots' map records */
    int32_t slot_valid[8];
} af_AfoFrameRecord;
/* The depth map's name for the record. */
typedef af_AfoFrameRecord af_md_Values;

/* AF_INIT_HW_CONFIG_V2 item 0 (32 bytes). */
typedef struct af_HwConfigRequest {
    int32_t afo_version;        /* 3: AFO version 3 (32-byte blocks) */
    int32_t stats_mode;
    int32_t reserved_8[2];
    int32_t option[2];          /* the two option words */
    int32_t reserved_24;
    int32_t wide_mode;          /* 1: wide (version 3 only) */
} af_HwConfigRequest;

CAM3A_ABI_ASSERT(sizeof(af_HwConfig) == 348);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, frame_number) == 4);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, region) == 32);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, sat_threshold) == 48);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, filter_type) == 100);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, filter_type_328) == 328);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, format_code) == 24);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, th_h0) == 52);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, blk_num_x) == 68);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, grid_mode) == 84);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, effective_w) == 96);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, sgg) == 108);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, filter) == 136);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, ctrl_332) == 332);
CAM3A_ABI_ASSERT(offsetof(af_HwConfig, wide_grid) == 344);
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
/* The face detector's record (af_FaceDetectInfo) is this block: dFD_valid +0, dFD_count +4, the
 * face rectangle dFD_x, dFD_y, dFD_w, dFD_h +12, FDType +36, the eye and mouth points le_x0 ..
 * m_y1 +48, FDcv +96, FDrop +100, FDrip +104; the words beside them are carried unread. */
typedef af_FdInputBlock af_FaceDetectInfo;
CAM3A_ABI_ASSERT(sizeof(af_FaceDetectInfo) == 124);
CAM3A_ABI_ASSERT(offsetof(af_FaceDetectInfo, count) == 4);
CAM3A_ABI_ASSERT(offsetof(af_FaceDetectInfo, rect) == 12);
CAM3A_ABI_ASSERT(offsetof(af_FaceDetectInfo, landmarks) == 48);
CAM3A_ABI_ASSERT(offsetof(af_FaceDetectInfo, rop) == 100);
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
CAM3A_ABI_ASSERT(sizeof(af_md_MapRecord) == 44);
CAM3A_ABI_ASSERT(offsetof(af_md_MapRecord, columns) == 32);
CAM3A_ABI_ASSERT(offsetof(af_md_MapRecord, word_10) == 40);
CAM3A_ABI_ASSERT(sizeof(af_md_Values) == 676);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, r_words) == 1600);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, windows) == 16);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, ext_curve_range) == 1168);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, pd_value) == 1312);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, saturation) == 1456);
CAM3A_ABI_ASSERT(offsetof(af_WinStatBuf, curve_range) == 1744);
CAM3A_ABI_ASSERT(sizeof(af_HwConfigRequest) == 32);
CAM3A_ABI_ASSERT(offsetof(af_HwConfigRequest, option) == 16);
CAM3A_ABI_ASSERT(offsetof(af_HwConfigRequest, wide_mode) == 28);

CAM3A_EXTERN_C_END

#endif /* AF_HW_ITEMS_H */
