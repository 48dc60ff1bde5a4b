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

/* The first-generation statistics hardware configuration: the request (876 bytes) as the host
 * fills it, then the part prepared for the hardware (812 bytes). Words that the library only
 * carries are named by their byte offset in the record. */
typedef struct af_V1HwRequest {
    int32_t coord_w;            /* coordinate system of the focus region */
    int32_t coord_h;
    int32_t image_w;            /* statistics input image, pixels */
    int32_t image_h;
    int32_t region[4];          /* focus region x, y, width, height */
    int32_t region_word;        /* the region's fifth word */
    int32_t frame_number;
    int32_t format_code;
    int32_t block_bytes;
    int32_t apply;
    int32_t word_52;
    int32_t ctrl_340;           /* the control words of af_HwConfig at 340, 336 and 332 */
    int32_t ctrl_336;
    int32_t word_64;
    int32_t option_a;
    int32_t wide_grid;
    int32_t grid_mode;
    int32_t word_80;
    int32_t option_b;
    int32_t words_88[11];
    int32_t ctrl_332;
    int32_t word_136;
    int32_t blk_sz_x;
    int32_t blk_sz_y;
    int32_t blk_num_x;
    int32_t blk_num_y;
    int32_t filter[4][12];      /* filter tables 1..4 */
    int32_t words_348[24];
    int32_t th[4];              /* TH_H0, TH_H1, TH_H2, TH_V */
    int32_t word_460;
    int32_t sat_threshold;
    int32_t word_468;
    int32_t word_472;
    int32_t word_476;
    int32_t word_480;
    int32_t word_484;
    int32_t word_488;
    int32_t word_492;
    int32_t word_496;
    int32_t words_500[16];
    int32_t words_564[16];
    int32_t words_628[35];
    int32_t sgg[7];             /* SGG1..SGG7 */
    int32_t words_796[16];
    int32_t carry_52[4];        /* the hardware part's copy of words 52..67 */
} af_V1HwRequest;

typedef struct af_V1HwPart {
    int32_t option_a;
    int32_t wide_grid;
    int32_t grid_mode;          /* 2 or 3 */
    int32_t word_80;
    int32_t option_b;
    int32_t words_88[12];       /* request words 88..135 */
    int32_t word_136;
    int32_t effective_w;        /* image width limited to 1..5,504 */
    int32_t start_x;            /* first block, image pixels */
    int32_t start_y;
    int32_t const_16[2];        /* 16, 16 */
    int32_t blk_num_x;
    int32_t blk_num_y;
    int32_t blk_sz_x;
    int32_t blk_sz_y;
    int32_t filter[4][12];      /* request words 156 .. 475 from here */
    int32_t words_348[24];
    int32_t th[4];
    int32_t word_460;
    int32_t sat_threshold;
    int32_t word_468;
    int32_t word_472;
    int32_t word_476;
    int32_t word_488;
    int32_t words_500[16];
    int32_t word_480;
    int32_t word_492;
    int32_t words_564[16];
    int32_t word_484;
    int32_t word_496;
    int32_t words_628[35];      /* request words 628 .. 859 from here */
    int32_t sgg[7];
    int32_t words_796[16];
} af_V1HwPart;

typedef struct af_V1HwConfigBody {
    af_V1HwRequest request;
    af_V1HwPart hw;
} af_V1HwConfigBody;

/* AF_INIT_HW_CONFIG item 1 (1,692 bytes). */
typedef struct af_V1HwConfigOut {
    af_V1HwConfigBody body;
    int32_t initialised;        /* set to 1 by the library */
} af_V1HwConfigOut;

/* AF_INIT_HW_CONFIG item 0 (1,720 bytes). */
typedef struct af_V1HwConfigIn {
    int32_t stats_mode;
    int32_t option[2];
    af_V1HwConfigBody record;   /* the host's configuration, copied to the output */
    int32_t afo_version;        /* 3: AFO version 3 */
    int32_t reserved_1704[3];
    int32_t wide_mode;          /* 1: wide */
} af_V1HwConfigIn;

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
CAM3A_ABI_ASSERT(sizeof(af_V1HwRequest) == 876);
CAM3A_ABI_ASSERT(sizeof(af_V1HwConfigBody) == 1688);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, frame_number) == 36);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, apply) == 48);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, ctrl_340) == 56);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, option_a) == 68);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, option_b) == 84);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, ctrl_332) == 132);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, blk_sz_x) == 140);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, blk_num_y) == 152);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, filter) == 156);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, th) == 444);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, sat_threshold) == 464);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, words_500) == 500);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, sgg) == 768);
CAM3A_ABI_ASSERT(offsetof(af_V1HwRequest, carry_52) == 860);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw) == 876);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.words_88) == 896);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.effective_w) == 948);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.blk_num_x) == 968);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.filter) == 984);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.th) == 1272);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.sat_threshold) == 1292);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.word_476) == 1304);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.words_500) == 1312);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.word_480) == 1376);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.words_564) == 1384);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.word_484) == 1448);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.words_628) == 1456);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigBody, hw.sgg) == 1596);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigOut, initialised) == 1688);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigIn, record) == 12);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigIn, afo_version) == 1700);
CAM3A_ABI_ASSERT(offsetof(af_V1HwConfigIn, wide_mode) == 1716);
CAM3A_ABI_ASSERT(sizeof(af_V1PdInput) == 72);
CAM3A_ABI_ASSERT(sizeof(af_V1PdRecord) == 124);
CAM3A_ABI_ASSERT(sizeof(af_V1PdWindows) == 864);
CAM3A_ABI_ASSERT(sizeof(af_V1PdResult) == 144);

CAM3A_EXTERN_C_END

#endif /* AF_V1_ITEMS_H */
