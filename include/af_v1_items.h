/* libcorvin: the first-generation records (AF_INIT, AF_HANDLE, AF_SETUP_AFO, AF_INIT_HW_CONFIG).
 * Sized blocks until their adaptors name the fields; the words the command switch reads are
 * named. Plain C11 / C++17.
 * How the calls use these records: docs/api.md. */
#ifndef AF_V1_ITEMS_H
#define AF_V1_ITEMS_H

#include <stddef.h>
#include <stdint.h>

#include "af_hw_items.h"
#include "af_init_items.h"
#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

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

/* One window of a phase-detection result set of the first-generation frame input (40 bytes). */
typedef struct af_V1WinStat {
    int32_t kind;               /* PD window kind */
    af_WinStatWindow window;    /* rectangle and tag */
    uint16_t target_dac;
    uint16_t confidence;
    int32_t pd_value;
    int32_t saturation;
    int32_t ext_curve_range;
} af_V1WinStat;

/* A result set of the first-generation frame input (1,456 bytes): the header of af_WinStatBuf,
 * then the windows. */
typedef struct af_V1WinStatSet {
    int32_t valid;
    int32_t reserved_4;
    int32_t count;
    int32_t source_id;
    af_V1WinStat windows[36];
} af_V1WinStatSet;

/* AF_HANDLE item 0 (3,776 bytes) as the per-frame adaptor reads it: the same host record as
 * af_V1FrameInput, whose set-up view reads bytes 3,448 .. 3,483 as the statistics geometry. */
typedef struct af_V1HandleInput {
    uint64_t ts_afo_done;
    uint64_t ts_lens_move;
    uint8_t pl_input[8];        /* for the point-light module */
    int32_t frame_number;
    int32_t word_28;
    int32_t word_32;            /* the set-up's flags; passed through */
    int32_t enter_cam;
    int32_t flash_frame;
    int32_t word_44;
    int32_t full_scan_step;
    int32_t lens_temp;
    int32_t word_56;
    int32_t pixel_in_line;
    int32_t pixel_clk;
    int32_t sensor_width;
    int32_t sensor_height;
    int32_t stat_width;
    int32_t stat_height;
    af_Rect zoom_crop;
    int32_t zoom_crop_value;
    int32_t area_extra;         /* the word before the focus area */
    af_Rect focus_area;
    int32_t focus_area_type;
    int32_t cur_pos;
    int32_t lens_max;
    int32_t lens_min;
    int32_t lens_word;
    int32_t main_word;
    int32_t lens_word_148;
    uint8_t bytes_152[100];
    int32_t cmv;
    int32_t iso;
    int32_t lv;
    int32_t exposure;
    int32_t ae_stable;
    int32_t word_272;
    int32_t lv_diff_large;
    int32_t word_280;
    int32_t ae_target_diff;
    int32_t ae_need_conv;
    int32_t ae_flag;
    int32_t bv_base;
    int32_t bv_cur;
    int32_t gravity[4];
    int32_t gyro[3];
    int32_t gyro_valid;
    int32_t word_336;
    int32_t gmv[4];
    int32_t gmv_max;
    af_V1WinStatSet win_stats[2];
    int32_t laser_conf;
    int32_t laser_dist;
    int32_t laser_status;
    uint8_t bytes_3284[140];
    int32_t ai_words[3];
    int32_t stats_size;         /* the size of the buffer at stats_addr */
    uint64_t stats_addr;        /* a host address; never followed */
    uint8_t face_ai_input[32];
    int32_t word_3480;
    int32_t ot_valid;
    af_Rect ot_rect;
    int32_t ot_words[2];
    uint8_t bytes_3512[8];
    int32_t ts_sec;
    int32_t ts_usec;
    int32_t pass_3528;
    int32_t zoom_factor;
    int32_t zoom_word;
    int32_t zoom_pos;
    int32_t zoom_not_ready;
    int32_t ext_track_source;
    int32_t ext_track_words[3];
    int32_t ext_track_valid;
    uint8_t bytes_3568[24];
    uint64_t md_addr;           /* a host address; never followed */
    int32_t md_word_a;
    int32_t md_word_b;
    int32_t focus_not_ready;
    int32_t ae_target_diff_alt;
    int32_t ae_alt_source;
    int32_t pass_3620;
    int32_t curve_range[36];    /* of the first result set */
    uint8_t pass_3768[8];
} af_V1HandleInput;

/* AF_HANDLE item 1 and AF_CUSTOMER_HANDLE item 1 (1,936 bytes). */
typedef struct af_V1FrameOutput {
    int64_t fv;
    int32_t is_af_search;       /* search type */
    int32_t is_focused;
    int32_t roi_sel;
    int32_t is_sel_roi;
    int32_t best_pos;
    int32_t focus_pos;
    int32_t fd_status;
    af_Rect pd_win;
    int32_t pd_win_type;
    int32_t hybrid_trigger_conf;
    int32_t face_words[6];      /* face count, rectangle and word */
    af_V1HwConfigBody hw_config;  /* the statistics configuration */
    int32_t scene_change;
    int32_t scene_stable;
    int32_t scene_flags;        /* the scene-change flag number */
    int32_t word_1784;
    int32_t caf_searching;
    int32_t caf_ev_diff_req;
    int32_t thermal_pos;
    int32_t posture_dac;
    int32_t zec_active;
    int32_t area[5];            /* the customer scan's focus area and its word */
    int32_t from_hybrid;
    int32_t cleared_1832;
    int32_t state_results[8];
    int32_t search_min;
    int32_t search_max;
    int32_t word_1876;
    int32_t zoom_pos;
    int32_t focus_motor_speed;
    int32_t zoom_motor_speed;
    int32_t ozoom_range[2];
    int32_t reserved_52;
    int32_t updating_lens;
    int32_t zoom_update;
    int32_t focus_update;
    int32_t filter_type;        /* the statistics filter type in force */
    int32_t caf_evdiff_x1000;
    int32_t hyperfocal_pos;
    int32_t macro_pos;
    int32_t search_word;
} af_V1FrameOutput;

/* AF_INIT item 0 (8,728 bytes): the first-generation init record. Its fields go to af_InitInput,
 * its statistics configuration and tuning block to initialisation as they stand. */
typedef struct af_V1InitInput {
    int32_t otp_inf_pos;        /* infinity */
    int32_t otp_macro_pos;      /* macro */
    int32_t otp_middle_pos;
    int32_t posture[4];         /* the posture-compensation inputs */
    int32_t word_28;
    int32_t iso;
    int32_t word_36;
    int64_t stats_value;
    int32_t stats_word;
    int32_t words_52[2];
    af_Rect focus_area;
    int32_t focus_area_type;
    af_Rect zoom_crop;
    int32_t zoom_crop_value;
    int32_t lens_pos;           /* initial lens position */
    int32_t lens_max;
    int32_t lens_min;
    int32_t words_112[3];
    af_V1HwConfigBody hw_config;  /* the statistics configuration */
    af_NvramData nvram;         /* the tuning block, handed to initialisation in place */
    int32_t camera_id;
    int64_t ltc_curve_value;
    int32_t zoom_pos;
    int32_t word_8236;
    int16_t ozoom_otp[30][4];
    uint8_t reserved_8480[240];
    int32_t ozoom_otp_count;
    int32_t word_8724;
} af_V1InitInput;

/* AF_INIT item 1 (36 bytes). */
typedef struct af_V1InitOutput {
    int32_t lens_pos;           /* initial lens position */
    int32_t boundary[2];        /* the focus table's boundary values */
    int32_t reserved_12[4];     /* not written */
    int32_t inf_pos;
    int32_t macro_pos;
} af_V1InitOutput;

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
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, stats_value) == 40);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, focus_area) == 60);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, lens_pos) == 100);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, hw_config) == 124);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, nvram) == 1812);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, camera_id) == 8220);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, ltc_curve_value) == 8224);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, ozoom_otp) == 8240);
CAM3A_ABI_ASSERT(offsetof(af_V1InitInput, ozoom_otp_count) == 8720);
CAM3A_ABI_ASSERT(sizeof(af_V1InitOutput) == 36);
CAM3A_ABI_ASSERT(offsetof(af_V1InitOutput, inf_pos) == 28);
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
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, is_af_search) == 8);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, focus_pos) == 28);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, pd_win_type) == 52);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, face_words) == 60);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, hw_config) == 84);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, scene_change) == 1772);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, scene_flags) == 1780);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, caf_searching) == 1788);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, thermal_pos) == 1796);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, zec_active) == 1804);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, area) == 1808);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, from_hybrid) == 1828);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, state_results) == 1836);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, search_min) == 1868);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, zoom_pos) == 1880);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, reserved_52) == 1900);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, filter_type) == 1916);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, hyperfocal_pos) == 1924);
CAM3A_ABI_ASSERT(offsetof(af_V1FrameOutput, search_word) == 1932);
CAM3A_ABI_ASSERT(sizeof(af_V1WinStat) == 40);
CAM3A_ABI_ASSERT(sizeof(af_V1WinStatSet) == 1456);
CAM3A_ABI_ASSERT(sizeof(af_V1HandleInput) == 3776);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, pl_input) == 16);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, frame_number) == 24);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, pixel_in_line) == 60);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, zoom_crop) == 84);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, focus_area) == 108);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, cur_pos) == 128);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, main_word) == 144);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, cmv) == 252);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, iso) == 256);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, lv_diff_large) == 276);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, bv_cur) == 300);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, gravity) == 304);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, gyro_valid) == 332);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, gmv) == 340);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, win_stats) == 360);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, win_stats[0].windows[0].target_dac) == 400);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, win_stats[1]) == 1816);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, laser_conf) == 3272);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, ai_words) == 3424);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, stats_size) == 3436);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, stats_addr) == 3440);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, face_ai_input) == 3448);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, ot_valid) == 3484);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, ot_words) == 3504);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, ts_sec) == 3520);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, zoom_factor) == 3532);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, ext_track_source) == 3548);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, ext_track_valid) == 3564);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, md_addr) == 3592);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, focus_not_ready) == 3608);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, ae_target_diff_alt) == 3612);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, curve_range) == 3624);
CAM3A_ABI_ASSERT(offsetof(af_V1HandleInput, pass_3768) == 3768);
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
