/* libtindle: auto white balance. Exported C entry points and the records that cross them.
 *
 * libtindle ships for 64-bit hosts only: its records carry host addresses in 8-byte fields at
 * fixed offsets. (The project's 32-bit build compiles it to keep the sources portable and defines
 * TINDLE_32BIT_COMPILE_CHECK for that; no 32-bit host may use it.)
 *
 * The call contract (calls in order, results, refusals, what stays the host's, threads, where
 * lines go): docs/api.md. */
#ifndef TINDLE_H
#define TINDLE_H

#include <stddef.h>
#include <stdint.h>

#include "camera3a_abi.h"

CAM3A_EXTERN_C_BEGIN

#ifndef TINDLE_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(void*) == 8);
#endif

/* Result codes: 0 is success, failures are 0x8000030x. */
#define AWB_OK 0
#define E_LIBTINDLE_DISABLE ((int32_t)0x80000301u)            /* the mode word is 0 */
#define E_LIBTINDLE_STATISTIC_ERROR ((int32_t)0x80000302u)    /* no usable statistic */
#define AWB_E_NOT_SUPPORTED ((int32_t)0x80000303u)
#define AWB_E_BAD_ARGUMENT ((int32_t)0x80000305u)             /* null pointer or wrong size */
#define AWB_E_NO_CONTEXT ((int32_t)0x80000306u)               /* no core context, buffer or dump stream */
#define E_LIBTINDLE_STATEMACHINE_ERROR ((int32_t)0x8000030au)  /* slot in the wrong state */
#define AWB_E_BAD_SENSOR ((int32_t)0x8000030bu)               /* no slot, a foreign slot or no core */
#define AWB_E_NO_FUNCTION ((int32_t)0x8000030cu)              /* no platform function; database not opened */

/* Commands of awb_algo_ctrl. */
typedef enum awb_algo_ctrl_type {
    AWB_ALGO_CTRL_UNKNOWN = 0,
    AWB_ALGO_CTRL_SET_MODE = 1,
    AWB_ALGO_CTRL_SET_STAT_CONF = 2,
    AWB_ALGO_CTRL_SET_HDR_MODE = 3,
    AWB_ALGO_CTRL_SET_FD_AREA = 4,
    AWB_ALGO_CTRL_SET_DISABLE_MULTIFRM_UPDATE = 5,
    AWB_ALGO_CTRL_SET_PARAM = 6,
    AWB_ALGO_CTRL_GET_CCT = 7,
    AWB_ALGO_CTRL_GET_SCENE_LV = 8,
    AWB_ALGO_CTRL_GET_ASD_INFO = 9,
    AWB_ALGO_CTRL_GET_PB_STAT = 10,
    AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA = 11,
    AWB_ALGO_CTRL_GET_LIGHT_PROB = 12,
    AWB_ALGO_CTRL_GET_DBG_INFO = 13,
    AWB_ALGO_CTRL_GET_RTDBG_INFO = 14,
    AWB_ALGO_CTRL_GET_AWB_STATE = 15,
    AWB_ALGO_CTRL_GET_VERSION = 16,
    AWB_ALGO_CTRL_CAL_FWB_GAIN = 17,
    AWB_ALGO_CTRL_SET_SA_ENABLE = 18,
    AWB_ALGO_CTRL_SET_SA_INFO = 19,
    AWB_ALGO_CTRL_SET_MA_ENABLE = 20,
    AWB_ALGO_CTRL_SET_MA_INFO = 21,
    AWB_ALGO_CTRL_GET_MA_CONFIG = 22,
    AWB_ALGO_CTRL_GET_AWB_STAT = 23,
    AWB_ALGO_CTRL_INV_COMP_GAIN = 24,
    AWB_ALGO_CTRL_GET_AWB_INFO = 25,
    AWB_ALGO_CTRL_GET_AWB_OUT_INFO = 26,
    AWB_ALGO_CTRL_GET_AWB_FRM_INFO = 27,
    AWB_ALGO_CTRL_UPDATE_CUST_GAIN = 28,
    AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF = 29,
    AWB_ALGO_CTRL_FREE_WORKING_BUF = 30,
    AWB_ALGO_CTRL_TEST_HLS_CONVERT = 31,
    AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION = 32,
    AWB_ALGO_CTRL_SET_STAT_INFO = 33,
    AWB_ALGO_CTRL_SET_SPEED_CTRL = 34,
    AWB_ALGO_CTRL_SET_INCLUSIVE_ROI = 35,
    AWB_ALGO_CTRL_SET_EXCLUSIVE_ROI = 36,
    AWB_ALGO_CTRL_SET_CS_ENABLE = 37,
    AWB_ALGO_CTRL_SET_CS_INFO = 38,
    AWB_ALGO_CTRL_INIT = 39,
    AWB_ALGO_CTRL_SET_SENSOR_INFO = 40,
    AWB_ALGO_CTRL_SET_PIPELINE_INFO = 41,
    AWB_ALGO_CTRL_SET_OTP_GAIN = 42,
    AWB_ALGO_CTRL_SET_TUNE_PARAM = 43,
    AWB_ALGO_CTRL_SET_DB_PATH = 44,
    AWB_ALGO_CTRL_SET_PARAM_MAP_KEY_ORG = 45,
    AWB_ALGO_CTRL_SET_PB_CONFIG = 46,
    AWB_ALGO_CTRL_GET_POST_GAIN = 47,
    AWB_ALGO_CTRL_INIT_DONE = 48,
    AWB_ALGO_CTRL_GET_PARAM = 49,
    AWB_ALGO_CTRL_GET_STAT_CONF = 50,
    AWB_ALGO_CTRL_GET_STAT_BLK_CONF = 51,
    AWB_ALGO_CTRL_GET_CB_STAT = 52,
    AWB_ALGO_CTRL_GET_HDR_WB_METHOD = 53,
    AWB_ALGO_CTRL_SET_HLS_BUF = 54,
    AWB_ALGO_CTRL_SET_LTM_INFO = 55,
    AWB_ALGO_CTRL_GET_DEFAULT_SETTING = 56,
    AWB_ALGO_CTRL_SET_PARAM_ID = 57,
    AWB_ALGO_CTRL_GET_HDR_CB_STAT = 58,
    AWB_ALGO_CTRL_GET_HDR_MODE = 59,
    AWB_ALGO_CTRL_GET_HDR_EXT_Y_WIN = 60,
    AWB_ALGO_CTRL_GET_HDR_RATIO = 61,
    AWB_ALGO_CTRL_SET_RGBW_INFO = 62,
    AWB_ALGO_CTRL_RES02 = 63,
    AWB_ALGO_CTRL_SET_AIFA_INFO = 64,
    AWB_ALGO_CTRL_CAL_AWB_INFO = 65,
    AWB_ALGO_CTRL_SET_TEST_MODE = 66,
    AWB_ALGO_CTRL_SET_DUMP_START_POINT = 67,
    AWB_ALGO_CTRL_SET_AIFA_ENABLE = 68,
    AWB_ALGO_CTRL_RES03 = 69,
    AWB_ALGO_CTRL_RES04 = 70,
    AWB_ALGO_CTRL_DO_INFO_CONVERT = 71,
    AWB_ALGO_CTRL_CREATE_INST = 72,
    AWB_ALGO_CTRL_DESTROY_INST = 73,
    AWB_ALGO_CTRL_ALGO_MAIN = 74,
    AWB_ALGO_CTRL_GET_SE_HDR_ENABLE = 75,
    AWB_ALGO_CTRL_AI_REMAP_HDRWB_OUTPUT = 76,
    AWB_ALGO_CTRL_GET_SE_HDR_EN_CONFIG = 77,
    AWB_ALGO_CTRL_MAX_NUM = 78,
} awb_algo_ctrl_type;

/* Items of awb_algo_dbg_ctrl. */
#define AWB_ALGO_DBG_CTRL_GET_IMAGE 0x10001
#define AWB_ALGO_DBG_CTRL_GET_MA_DBG 0x10002
#define AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT 0x10003
#define AWB_ALGO_DBG_CTRL_GET_FACE_DBG 0x10004

/* A white-balance gain: R, G, B in Q9 (512 = 1.0). */
typedef struct awb_gain_t {
    int32_t r;
    int32_t g;
    int32_t b;
} awb_gain_t;

/* The host callbacks of one sensor. log and logi print only when enable is non-zero; log2 prints
 * always; get_prop copies a property's value into value_out and returns its length. */
typedef int (*awb_log_flag_func)(int enable, const char* format, ...);
typedef int (*awb_log_func)(const char* format, ...);
typedef int (*awb_get_prop_func)(const char* name, char* value_out);
typedef int (*awb_set_prop_func)(const char* name, const char* value);

typedef struct awb_ext_func {
    awb_log_flag_func log;
    awb_log_func log2;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    awb_log_flag_func logi;
} awb_ext_func;

/* The per-frame input of the main call (128 bytes). */
typedef struct awb_input_t {
    const void* stat;           /* the frame's statistic buffer */
    int32_t stat_line_size;     /* bytes per statistic line */
    int32_t streaming;          /* 0: one-shot call, its statistic is read directly; else smoothing runs */
    uint32_t exposure_us;       /* frame rate = 1,000,000 / value */
    int32_t max_fps_x1000;
    int32_t lv;                 /* scene light value, 1/10 EV */
    int32_t reserved_28;
    int32_t frame_mode;         /* 3 = capture, other values preview */
    int32_t strobe_fired;
    int32_t front_word;         /* kept for the front end */
    int32_t reserved_44;
    int32_t host_gain[3];       /* R, G, B, Q9; used when the tuning enables it and all are non-zero */
    int32_t hdr_ratio;          /* with hdr_mode, the first statistic-window value */
    int32_t hdr_mode;
    int32_t stat_window[2];     /* the second statistic-window value */
    int32_t stat_word;          /* passed with the window values to the host-statistic conversion */
    int32_t magic;              /* statistic magic number of the frame */
    int32_t log_level;          /* 1 or more replaces the log-enable word */
    float frame_values[4];
    int32_t frame_word;
    int32_t dynamic_cycle_enable;
    int32_t dynamic_cycle;      /* frames per estimate requested by the host */
    int32_t aao_value;          /* raised to at least 4096 by the core */
    int32_t stat_num_main;
    int32_t mid_tone_gain;
} awb_input_t;

#ifndef TINDLE_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(awb_ext_func) == 40);
CAM3A_ABI_ASSERT(sizeof(awb_input_t) == 128);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, stat_line_size) == 8);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, lv) == 24);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, frame_mode) == 32);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, host_gain) == 48);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, hdr_ratio) == 60);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, stat_word) == 76);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, magic) == 80);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, frame_values) == 88);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, dynamic_cycle_enable) == 108);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, aao_value) == 116);
CAM3A_ABI_ASSERT(offsetof(awb_input_t, mid_tone_gain) == 124);
#endif

/* What the per-frame main reports of an estimate (1,048 bytes, awb_output_t.awb_info). */
typedef struct awb_info_t {
    uint8_t estimate[224];        /* the current estimate record of the core */
    uint8_t estimate_block[512];  /* the estimate block of the core */
    uint8_t reserved_736[96];
    awb_gain_t raw_pregain2;      /* AWB gain / raw pregain */
    awb_gain_t awb_gain;
    awb_gain_t full_wb_gain;
    int32_t core_word;
    int32_t cct;                  /* colour temperature, K */
    int32_t f_index;
    int32_t df_index;
    int32_t lv;                   /* scene light value, 1/10 EV */
    int32_t mode;                 /* AWB mode */
    int32_t stable;
    awb_gain_t raw_pregain;       /* the module's raw pregain (high colour temperature) */
    int32_t rwb_enable;
    int32_t rwb_matrix[8];
    uint8_t reserved_944[20];
    awb_gain_t second_gain;
    uint8_t reserved_976[72];
} awb_info_t;

/* The output of the main call (19,528 bytes). */
typedef struct awb_output_t {
    awb_gain_t pv_awb_gain;
    awb_gain_t pv_strobe_awb_gain;
    awb_gain_t pv_full_wb_gain;
    awb_gain_t cp_awb_gain;
    awb_gain_t cp_full_wb_gain;
    awb_gain_t pv_raw_pregain2;
    awb_gain_t pv_strobe_raw_pregain2;
    awb_info_t awb_info;
    uint8_t awb_sync_input_n3d[17868];
    uint8_t awb_sync_output_n3d[40];
    uint8_t private_info[400];
    int32_t cache_result[14];
    int32_t req_num_awb_main;
    int32_t req_num_aisa_info;
    int32_t req_num_aima_info;
    int32_t req_num_aifa_info;
    int32_t req_num_fd_info;
    int32_t stt_num_awb;
    int32_t stt_num_aifa;
    int32_t stt_num_fdmap;
} awb_output_t;

/* The host's description of the statistic windows (340 bytes). */
typedef struct awb_stat_conf_t {
    int32_t win_size[2];      /* window size X, Y, pixels */
    int32_t pitch[2];
    int32_t origin[2];
    int32_t win_num[2];       /* windows per row (W), window rows (H) */
    int32_t limit[12];
    int32_t reserved_80[6];
    int32_t pregain[3];
    int32_t postgain[3];
    int32_t valid_data_width;
    int32_t hdr_support;
    int32_t stat_mode;
    int32_t output_format_shift;
    int32_t err_thr;
    int32_t motion_err_thr;
    int32_t err_shift_bit;
    int32_t rotation[2];      /* XY rotation pair, 256 = 1.0 */
    uint8_t light_ref[4][40];
    uint8_t reserved_324[16];
} awb_stat_conf_t;

/* AWB_ALGO_CTRL_SET_STAT_INFO: one frame's statistic (48 bytes). */
typedef struct awb_stat_info_t {
    int32_t magic;                /* the frame's magic number */
    int32_t reserved_4;
    const void* data;             /* the ISP's statistic */
    int32_t row_bytes;            /* bytes per window row */
    int32_t reserved_20;
    int32_t hdr_ratio;            /* 100: single exposure */
    int32_t mode_bits;            /* bit 3 alone: no second exposure */
    uint8_t reserved_32[16];
} awb_stat_info_t;

/* AWB_ALGO_CTRL_SET_HLS_BUF: the host's own statistic buffers (72 bytes). */
typedef struct awb_hls_buf_t {
    const void* aao;
    int32_t aao_size;             /* at least 1,212,424 */
    int32_t reserved_12;
    const void* aaho;
    int32_t aaho_size;            /* at least 49,200 */
    int32_t adaptor_words[2];     /* for the statistic adaptor; 100 in the second: single exposure */
    int32_t reserved_36;
    uint8_t result_cache[2][16];
} awb_hls_buf_t;

/* AWB_ALGO_CTRL_SET_LTM_INFO: the local tone mapping of the frame (32 bytes). */
typedef struct awb_ltm_info_t {
    uint8_t curve_enable;         /* 1: the tone point comes from the curve */
    uint8_t reserved_1[7];
    const int32_t* curve;         /* bin_num values */
    int32_t bin_num;
    int32_t clip;
    int32_t turning_point;
    int32_t reserved_28;
} awb_ltm_info_t;

/* The input of the init call and of AWB_ALGO_CTRL_SET_PARAM (49,720 bytes). */
typedef struct awb_init_input_t {
    uint8_t awb_nvram[14416];  /* the AWB NVRAM block; its first 72 bytes are six calibration gains */
    uint8_t cs_nvram[22344];   /* colour-sensor block */
    uint8_t reserved_36760[112];
    uint8_t ma_nvram[4336];    /* AI-map block */
    uint8_t sa_nvram[8008];    /* sun-assist block */
    awb_stat_conf_t stat_conf;
    int32_t awb_mode;
    int32_t nvram_given;       /* non-zero: the NVRAM block was given by the host's NVRAM */
    uint8_t reserved_49564[44];
    int32_t otp_word0;
    uint8_t reserved_49612[48];
    int32_t sensor_info_word1; /* the conversion selector */
    int32_t in_sensor_width;   /* 0: derived from the windows */
    int32_t in_sensor_height;
    uint8_t reserved_49672[12];
    int32_t param_id;          /* parameter-set id shown for NVRAM tuning */
    awb_log_flag_func host_log;
    awb_log_func host_err_log;
    int32_t sensor_info_word6;
    int32_t log_level;         /* 1 or more replaces the log-enable word */
    int32_t stat_platform;     /* statistic platform id; 0 keeps the current one */
    int32_t reserved_49716;
} awb_init_input_t;

/* The output of the init call (32 bytes): the host's output record and three post-gain buffers. */
typedef struct awb_init_output_t {
    awb_output_t* output;
    awb_gain_t* post_gain[3];
} awb_init_output_t;

/* AWB_ALGO_CTRL_CAL_FWB_GAIN input (256 bytes): the flash calculation of a strobe capture. */
typedef struct awb_fwb_cal_t {
    int32_t pure_flash_weight;     /* 0..100: share of the pure-flash gain in the result */
    awb_gain_t preview_flash_gain; /* preview with flash */
    awb_gain_t pure_flash_gain;
    awb_gain_t preference[19];     /* preference gains at scene LV 0, 10, ..., 180 */
} awb_fwb_cal_t;

/* AWB_ALGO_CTRL_INV_COMP_GAIN record (28 bytes), written in place: a gain moved from the stage
 * of the post gain whose module mask holds the module bit to the first post gain's stage. */
typedef struct awb_inv_comp_gain_t {
    int32_t module_bit;
    awb_gain_t in;
    awb_gain_t out;
} awb_inv_comp_gain_t;

/* AWB_ALGO_CTRL_SET_SPEED_CTRL input (at least 8 bytes). */
typedef struct awb_speed_ctrl_t {
    int32_t enable;
    int32_t speed;                 /* 0..100 */
} awb_speed_ctrl_t;

/* AWB_ALGO_CTRL_DO_INFO_CONVERT input (8 bytes): type 0 converts a colour temperature (K). */
typedef struct awb_info_convert_t {
    int32_t type;
    int32_t value;
} awb_info_convert_t;

/* AWB_ALGO_CTRL_SET_CS_INFO input (60 bytes): one reading of an ambient colour sensor. */
typedef struct awb_cs_info_t {
    int32_t lv;                    /* the camera's LV x 10 */
    float cct;                     /* colour temperature, K */
    float r, g, b, c, w;           /* channel values */
    float ir;
    float x, y;                    /* CIE 1931 chromaticity */
    float lux;
    int32_t word44;                /* kept, not read */
    int32_t valid;                 /* set by the library */
    int32_t word52;                /* kept, not read */
    int32_t direction;             /* 0 the main sensor, 1 the inverse one */
} awb_cs_info_t;

/* AWB_ALGO_CTRL_GET_DBG_INFO output (16 bytes): where the two debug blocks are copied to. */
typedef struct awb_dbg_info_dst_t {
    void* block1;                  /* 7,960 bytes */
    void* block2;                  /* 6,236 bytes */
} awb_dbg_info_dst_t;

/* AWB_ALGO_DBG_CTRL_GET_IMAGE: one requested image (32 bytes). Formats 0..5; see the item. */
typedef struct awb_dbg_image_t {
    int32_t id;                    /* 1, 0x101, 0x102, 0x201, 0x202 */
    int32_t reserved_4;
    void* buffer;
    int32_t size;                  /* bytes */
    int32_t width;                 /* blocks */
    int32_t height;
    int32_t format;
} awb_dbg_image_t;

/* AWB_ALGO_DBG_CTRL_GET_IMAGE input (16 bytes). */
typedef struct awb_dbg_image_list_t {
    int32_t count;
    int32_t reserved_4;
    awb_dbg_image_t* images;
} awb_dbg_image_list_t;

/* AWB_ALGO_DBG_CTRL_GET_AVG_XRYR_POINT output (144 bytes), XY points of the estimate. */
typedef struct awb_xryr_point_t {
    int32_t points[16];            /* the estimate's point block */
    int32_t target[2];             /* x, y of the current target gain with the module pregain */
    int32_t pair_a[2];
    int32_t values[2];
    int32_t pair_b[2];
    int32_t light[6][2];           /* x, y of six light records; (0, 0) for none */
} awb_xryr_point_t;

/* AWB_ALGO_CTRL_SET_SA_INFO: the host's sun/sky scene information (64 bytes). The scene map
 * holds two planes of one byte per statistic block (the grid swapped for a rotation of 90 or 270
 * degrees): scene types, then confidences. */
typedef struct awb_sa_info {
    int32_t word0;
    int32_t magic;
    int32_t orientation;
    int32_t word3;
    const uint8_t* map;
    uint8_t word_rest[40 - 16 - sizeof(void*)];
    int32_t zoom_ofs_x;
    int32_t zoom_ofs_y;
    int32_t zoom_width;
    int32_t zoom_height;
    int32_t update;                /* 1: new information for the next frame */
    int32_t map_ver;
} awb_sa_info;

/* AWB_ALGO_CTRL_SET_MA_INFO: the host's AI-map information (at most 32 bytes). */
typedef struct awb_ma_info {
    int32_t lv;
    int32_t word1;
    const void* map;               /* the AI map of the frame */
    int32_t word4[2];
    int32_t update;                /* 1: new information for the next frame */
    int32_t magic;
} awb_ma_info;

/* AWB_ALGO_CTRL_SET_AIFA_INFO: the host's AI face information (at most 4,528 bytes). */
typedef struct awb_aifa_info {
    int32_t magic;
    int32_t orientation;
    int32_t word2[3];
    int32_t face_count;
    int32_t info_count;
    uint8_t faces[1212 - 28];
    int32_t stat_magic;
    uint8_t rest[4528 - 1216];
} awb_aifa_info;

/* AWB_ALGO_CTRL_SET_PIPELINE_INFO (12 bytes as the host passes it). */
typedef struct awb_pipeline_info {
    const void* data;
    int32_t value;
} awb_pipeline_info;

#ifndef TINDLE_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(awb_info_t) == 1048);
CAM3A_ABI_ASSERT(offsetof(awb_info_t, raw_pregain2) == 832);
CAM3A_ABI_ASSERT(offsetof(awb_info_t, cct) == 872);
CAM3A_ABI_ASSERT(offsetof(awb_info_t, mode) == 888);
CAM3A_ABI_ASSERT(offsetof(awb_info_t, raw_pregain) == 896);
CAM3A_ABI_ASSERT(offsetof(awb_info_t, rwb_matrix) == 912);
CAM3A_ABI_ASSERT(offsetof(awb_info_t, second_gain) == 964);
CAM3A_ABI_ASSERT(sizeof(awb_output_t) == 19528);
CAM3A_ABI_ASSERT(offsetof(awb_output_t, pv_raw_pregain2) == 60);
CAM3A_ABI_ASSERT(offsetof(awb_output_t, awb_info) == 84);
CAM3A_ABI_ASSERT(offsetof(awb_output_t, awb_sync_input_n3d) == 1132);
CAM3A_ABI_ASSERT(offsetof(awb_output_t, awb_sync_output_n3d) == 19000);
CAM3A_ABI_ASSERT(offsetof(awb_output_t, private_info) == 19040);
CAM3A_ABI_ASSERT(offsetof(awb_output_t, cache_result) == 19440);
CAM3A_ABI_ASSERT(offsetof(awb_output_t, req_num_awb_main) == 19496);
CAM3A_ABI_ASSERT(sizeof(awb_stat_conf_t) == 340);
CAM3A_ABI_ASSERT(offsetof(awb_stat_conf_t, pregain) == 104);
CAM3A_ABI_ASSERT(offsetof(awb_stat_conf_t, err_shift_bit) == 152);
CAM3A_ABI_ASSERT(offsetof(awb_stat_conf_t, rotation) == 156);
CAM3A_ABI_ASSERT(offsetof(awb_stat_conf_t, light_ref) == 164);
CAM3A_ABI_ASSERT(sizeof(awb_stat_info_t) == 48);
CAM3A_ABI_ASSERT(offsetof(awb_stat_info_t, data) == 8);
CAM3A_ABI_ASSERT(offsetof(awb_stat_info_t, mode_bits) == 28);
CAM3A_ABI_ASSERT(sizeof(awb_hls_buf_t) == 72);
CAM3A_ABI_ASSERT(offsetof(awb_hls_buf_t, aaho) == 16);
CAM3A_ABI_ASSERT(offsetof(awb_hls_buf_t, adaptor_words) == 28);
CAM3A_ABI_ASSERT(offsetof(awb_hls_buf_t, result_cache) == 40);
CAM3A_ABI_ASSERT(sizeof(awb_ltm_info_t) == 32);
CAM3A_ABI_ASSERT(offsetof(awb_ltm_info_t, curve) == 8);
CAM3A_ABI_ASSERT(offsetof(awb_ltm_info_t, turning_point) == 24);
CAM3A_ABI_ASSERT(sizeof(awb_init_input_t) == 49720);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, cs_nvram) == 14416);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, ma_nvram) == 36872);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, sa_nvram) == 41208);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, stat_conf) == 49216);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, awb_mode) == 49556);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, otp_word0) == 49608);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, sensor_info_word1) == 49660);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, param_id) == 49684);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, host_log) == 49688);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, host_err_log) == 49696);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, sensor_info_word6) == 49704);
CAM3A_ABI_ASSERT(offsetof(awb_init_input_t, stat_platform) == 49712);
CAM3A_ABI_ASSERT(sizeof(awb_init_output_t) == 32);
CAM3A_ABI_ASSERT(sizeof(awb_fwb_cal_t) == 256);
CAM3A_ABI_ASSERT(offsetof(awb_fwb_cal_t, preference) == 28);
CAM3A_ABI_ASSERT(sizeof(awb_inv_comp_gain_t) == 28);
CAM3A_ABI_ASSERT(sizeof(awb_speed_ctrl_t) == 8);
CAM3A_ABI_ASSERT(sizeof(awb_info_convert_t) == 8);
CAM3A_ABI_ASSERT(sizeof(awb_cs_info_t) == 60);
CAM3A_ABI_ASSERT(offsetof(awb_cs_info_t, lux) == 40);
CAM3A_ABI_ASSERT(offsetof(awb_cs_info_t, direction) == 56);
CAM3A_ABI_ASSERT(sizeof(awb_dbg_info_dst_t) == 16);
CAM3A_ABI_ASSERT(sizeof(awb_dbg_image_t) == 32);
CAM3A_ABI_ASSERT(offsetof(awb_dbg_image_t, buffer) == 8);
CAM3A_ABI_ASSERT(offsetof(awb_dbg_image_t, size) == 16);
CAM3A_ABI_ASSERT(offsetof(awb_dbg_image_t, format) == 28);
CAM3A_ABI_ASSERT(sizeof(awb_dbg_image_list_t) == 16);
CAM3A_ABI_ASSERT(offsetof(awb_dbg_image_list_t, images) == 8);
CAM3A_ABI_ASSERT(sizeof(awb_xryr_point_t) == 144);
CAM3A_ABI_ASSERT(offsetof(awb_xryr_point_t, target) == 64);
CAM3A_ABI_ASSERT(offsetof(awb_xryr_point_t, values) == 80);
CAM3A_ABI_ASSERT(offsetof(awb_xryr_point_t, light) == 96);
CAM3A_ABI_ASSERT(sizeof(awb_sa_info) == 64);
CAM3A_ABI_ASSERT(offsetof(awb_sa_info, map) == 16);
CAM3A_ABI_ASSERT(offsetof(awb_sa_info, zoom_ofs_x) == 40);
CAM3A_ABI_ASSERT(offsetof(awb_sa_info, update) == 56);
CAM3A_ABI_ASSERT(sizeof(awb_ma_info) == 32);
CAM3A_ABI_ASSERT(offsetof(awb_ma_info, map) == 8);
CAM3A_ABI_ASSERT(offsetof(awb_ma_info, update) == 24);
CAM3A_ABI_ASSERT(sizeof(awb_aifa_info) == 4528);
CAM3A_ABI_ASSERT(offsetof(awb_aifa_info, stat_magic) == 1212);
#endif

/* Creates the sensor's instance (platform 700); index 20 or more: AWB_E_NO_FUNCTION. */
CAM3A_EXPORT int32_t awb_algo_create(int32_t sensor);
CAM3A_EXPORT int32_t awb_algo_destroy(int32_t sensor);
CAM3A_EXPORT int32_t awb_algo_init(int32_t sensor, const awb_init_input_t* in, awb_init_output_t* out);
CAM3A_EXPORT int32_t awb_algo_ctrl(int32_t sensor, uint32_t command, void* in, uint32_t in_size, void* out,
                                   uint32_t out_size);
CAM3A_EXPORT int32_t awb_algo_main(int32_t sensor, const awb_input_t* in, awb_output_t* out);
/* Copies width x height statistic blocks of in->stat (32 bytes each) as 24-byte records to out. */
CAM3A_EXPORT int32_t awb_algo_get_stat_ext(const awb_input_t* in, uint32_t value, int32_t width, int32_t height,
                                           void* out);
CAM3A_EXPORT int32_t awb_algo_dbg_ctrl(int32_t sensor, uint32_t item, void* in, uint32_t in_size, void* out,
                                       uint32_t out_size);
CAM3A_EXPORT void save_awb_core_info(void);
/* Calibration is not supported: AWB_E_NOT_SUPPORTED. */
CAM3A_EXPORT int32_t awb_cali_create(void);
CAM3A_EXPORT int32_t awb_cali_destroy(void);
CAM3A_EXPORT int32_t awb_cali_ctrl(void);

/* "$Rev: 5863 $" */
CAM3A_EXPORT const char* tindle_GetModuleVersionString(void);
/* "$RevPatch: 5001 $" */
CAM3A_EXPORT const char* tindle_GetModuleVersionPatchString(void);

/* The API replay harness: replays a csv list of recorded calls and their data files against this
 * library's entry points and compares the outputs. Its own 20 contexts, by index 0..19. */
#define AWB_API_TEST_CTRL_OPEN 1        /* arg: awb_api_test_open_arg, 2,080 bytes */
#define AWB_API_TEST_CTRL_CLOSE 2
#define AWB_API_TEST_CTRL_RUN 3         /* writes the test and main logs into the current folder */
#define AWB_API_TEST_CTRL_SET_DB_PATH 4 /* arg: awb_api_test_db_arg, 2,048 bytes */

typedef struct awb_api_test_open_arg {
    awb_log_flag_func log;          /* null: the library's defaults */
    awb_log_func err_log;
    awb_get_prop_func get_prop;
    awb_set_prop_func set_prop;
    char csv_path[1024];            /* the csv list */
    char data_folder[1024];         /* the folder of the data files the records name */
} awb_api_test_open_arg;

typedef struct awb_api_test_db_arg {
    char map_path[1024];
    char param_path[1024];
} awb_api_test_db_arg;

#ifndef TINDLE_32BIT_COMPILE_CHECK
CAM3A_ABI_ASSERT(sizeof(awb_api_test_open_arg) == 2080);
CAM3A_ABI_ASSERT(sizeof(awb_api_test_db_arg) == 2048);
#endif

/* index >= 20: AWB_E_BAD_SENSOR; an existing context is kept. */
CAM3A_EXPORT int32_t awb_algo_api_test_create(uint32_t index);
CAM3A_EXPORT int32_t awb_algo_api_test_destroy(uint32_t index);
/* Runs the operation of the type; 0 whatever it found (its outcome is in the logs), or
 * AWB_E_BAD_SENSOR for an index without a context. */
CAM3A_EXPORT int32_t awb_algo_api_test_ctrl(uint32_t index, uint32_t type, void* arg, int32_t size);
/* 5863 and "$Rev: 5863 $" */
CAM3A_EXPORT int32_t awb_algo_api_test_GetModuleVersion(void);
CAM3A_EXPORT const char* awb_algo_api_test_GetModuleVersionString(void);

CAM3A_EXTERN_C_END

#endif /* TINDLE_H */
