// Records of the platform flow that live in the core context: the database state, the
// debug-property words, the sensor set-up, the debug blocks and the per-frame main's state. Types
// only: the context that holds them is composed in the core, so that the core and the platform
// above it share one definition.
#ifndef AWB_PLATFORM_TYPES_H
#define AWB_PLATFORM_TYPES_H

#include <cstddef>
#include <cstdint>

#include "awb_param_Records.h"
#include "cam_debug_channel.h"
#include "tindle.h"
#include "toolbox/awb_toolbox.h"
#include "tuning/awb_tuning_records.h"

struct awb_db_DBHandle;
namespace config {
struct awb_ParamMap;
}

// The database side of the tuning: the handle, its current key and the six group records the
// last load handed out (owned by the handle).
struct awb_db_state {
    awb_db_DBHandle* handle;
    config::awb_ParamMap* cur_key;
    const config::awb_groupnormal_Param* groupnormal;
    const config::awb_grouphwstat_Param* grouphwstat;
    const config::awb_groupaisa_Param* groupaisa;
    const config::awb_groupaima_Param* groupaima;
    const config::awb_grouphdrwb_Param* grouphdrwb;
    const config::awb_grouplite_Param* grouplite;
    int32_t param_id;  // parameter-set id shown in logs
};

// The debug-property words, re-read by awb_update_property (0 when a property is unset).
struct awb_debug_props {
    int32_t systrace_tag;        // "vendor.debug.awb.systracetag"
    int32_t autotest;            // "vendor.autotesttool.enable": "[CAT]" lines at level 1
    int32_t multifrm_disable;    // "vendor.debug.awb.multiFrmUpdate.disable"
    int32_t fpsctrl_disable;     // "vendor.debug.awb.fpsctrl.mgr.disable"
    int32_t alg_log_level;       // "vendor.debug.awb_alg.log.level"
    int32_t vgamma_enable;       // "vendor.debug.awb.vgamma.en"
    int32_t vgamma_ct;           // "vendor.debug.awb.vgamma.ct", read while the enable is 1
    int32_t vgamma_tp;           // "vendor.debug.awb.vgamma.tp", read while the enable is 1
    int32_t rwb;                 // "vendor.debug.awb.rwb"
    int32_t cache_disable;       // "vendor.debug.awb.cache.disable"
    int32_t cache_log_level;     // "vendor.debug.awb.cache.log.level"
    int32_t hdrwb_disable;       // "vendor.awb.debug.hdrwb.disable"
    int32_t ut_verify;           // "vendor.awb.debug.ut.verify"
    int32_t ut_dump;             // "vendor.awb.debug.ut.dump"
    int32_t log_type;            // "vendor.debug.awb.log.type": 1 logs through the host's logi
    int32_t dump_enable;         // "vendor.awb.debug.dump.enable"
    int32_t option;              // "vendor.debug.awb.option"
    int32_t sa_log[3];           // "vendor.debug.awb.sa.log.enable", ".sa.log.level", ".sa.mode"
    int32_t dumpif;              // "vendor.debug.awb.dumpif": the API dump's switch
    int32_t trace_state;         // 1 while the trace tag is on
    int32_t test_mode;           // AWB_ALGO_CTRL_SET_TEST_MODE
};

// The statistic set-up of the host (AWB_ALGO_CTRL_SET_STAT_CONF, init) and the buffers it sizes.
struct awb_stat_setup {
    awb_stat_conf_t conf;
    int32_t in_sensor[2];    // in-sensor statistic width, height
    int32_t win_count;       // W x H
    int32_t platform;        // statistic platform id; 6 and above use the host's buffers
    void* opt_buf;           // the opt buffer and its size
    int32_t opt_size;
    void* se_stat;           // HDR short-exposure statistic, its backup pointer, the SE block statistic
    void* se_stat_bak;
    void* se_cb_stat;
    int32_t se_cb_size;
    int32_t hdr_wb_method;      // 0, 1 or 2
    int32_t se_hdr_config;      // short-exposure HDR configuration flag
    int32_t se_hdr_enable;      // short-exposure HDR enable the per-frame main keeps
    int32_t stat_hdr_mode;      // HDR mode and ratio of the statistics in use
    int32_t stat_hdr_ratio;
    // The host's own statistic buffers (AWB_ALGO_CTRL_SET_HLS_BUF).
    const void* aao;
    int32_t aao_size;
    const void* aaho;
    int32_t aaho_size;
    int32_t cache_enable;            // the per-frame main's result-cache switch
    uint8_t result_cache[2][16];     // the host's two result-cache records
};

// Sensor information (AWB_ALGO_CTRL_SET_SENSOR_INFO, _SET_OTP_GAIN, _SET_PB_CONFIG, init).
struct awb_pb_config {
    int16_t pb_width;  // PB blocks per row
    int16_t pb_height;
    uint8_t filter_width;
    uint8_t filter_height;
};
static_assert(sizeof(awb_pb_config) == 6, "the PB configuration is 6 bytes");

struct awb_sensor_setup {
    int32_t changed;  // 1: update_common_var refreshes what derives from the sensor
    int32_t otp[19];  // word 0, then six calibration gain triples
    int32_t info[7];  // 0 flag (low byte), 1 conversion selector, 6 mode word
    awb_pb_config pb;
    const void* pipeline;  // AWB_ALGO_CTRL_SET_PIPELINE_INFO, kept for the estimation
    int32_t pipeline_value;
};

// The flash white-balance calculation (fifteen words of the debug information).
struct awb_flash_record {
    int32_t version;
    int32_t state;  // 100 after init, 201 after a calculation
    awb_gain_triple pure;
    awb_gain_triple preview;
    awb_gain_triple preference;
    int32_t weight;
    awb_gain_triple result;
};
static_assert(sizeof(awb_flash_record) == 60, "the flash record is fifteen words");

// The version record at the head of the first debug block.
struct awb_dbg_version {
    int32_t build_ver;
    int32_t alg_if_ver;
    int32_t exif_ver;
    int32_t param_ver;
    int32_t nvram_ver;
    int32_t stat_platform;
    int32_t rgbw_ratio;
};

// The two debug blocks handed to the host (7,960 and 6,236 bytes).
struct awb_dbg_info {
    awb_dbg_version version;
    uint8_t rest[7960 - sizeof(awb_dbg_version)];
};
static_assert(sizeof(awb_dbg_info) == 7960, "the first debug block is 7,960 bytes");

// The per-frame main's own words in the first block, right after the version record: where a
// debug tool finds the estimate's gain, the colour temperature and LV, and the last flash
// calculation.
struct awb_dbg_main_words {
    int32_t revision;  // build revision of the shared sources
    int32_t db_date;   // MMDDhhmm of the parameter database, 0 without one
    int32_t ma_enabled;
    int32_t sa_enabled;
    awb_gain_triple final_gain;
    int32_t cct;
    int32_t lv;
    awb_flash_record flash;
};
static_assert(sizeof(awb_dbg_main_words) == 96, "the main's words are 24 words");
constexpr size_t AWB_DBG_MAIN_WORDS_AT = offsetof(awb_dbg_info, rest);
static_assert(AWB_DBG_MAIN_WORDS_AT == 28, "the main's words follow the 28-byte version record");
static_assert(offsetof(awb_dbg_main_words, flash) == 36, "the flash record is at byte 64 of the block");
struct awb_dbg_info2 {
    uint8_t raw[6236];
};

// The camera-debug client of the sensor: the channel of module "awb" through which a tuning tool
// reloads parameter sets and reads or forces the AWBParams items.
constexpr int32_t AWB_DEBUG_PARAM_COUNT = 40;
struct awb_debug_control {
    int32_t sensor;  // also the instance number of the channel's property names
    awb_log_flag_func log;
    awb_log_func err_log;  // kept, not used by the commands
    cam_debug_channel channel;
    uint8_t log_flag;            // 1 when the core logged at set-up
    awb_db_DBHandle* db_handle;  // the handle its reload commands use; null while none is open
    int32_t reported[AWB_DEBUG_PARAM_COUNT];   // written by the per-frame main
    int32_t requested[AWB_DEBUG_PARAM_COUNT];  // written by the tool, read by the per-frame main
    cam_debug_get_prop_fn get_prop;
    cam_debug_set_prop_fn set_prop;
};

// The information the assists receive from the host between frames, with their update flags.
struct awb_assist_info {
    awb_sa_info sa;
    awb_ma_info ma;
    int32_t aifa_update;
    awb_aifa_info aifa;
    awb_cs_info_t cs[2];  // main and inverse sensor
    int32_t cs_update[2];
    int32_t sa_scene_prob[2];  // the sun assist's last scene probabilities
};

// What update_common_var derives from the tuning and the sensor set-up.
struct awb_common_var {
    int32_t mode_word;        // sensor-information word 6
    uint8_t flag_byte;        // low byte of sensor-information word 0
    int32_t rc_cnv;           // conversion selector, 0 or 1
    int32_t otp_word;         // OTP word 0
    int32_t slope[5];         // a, b, a^2, b^2, a x b of the NVRAM slope pair
    int32_t pb_count;
    awb_gain_triple stat_cal;    // the NVRAM D65 gain
    awb_gain_triple output_cal;  // first post gain x StatCal
    uint8_t pb_weight_table[256];
    awb_gain_triple asd_d65;
    awb_gain_triple asd_cwf;
    int32_t cdet_period;
    int32_t cdet_step;
};

// The twelve-byte result of a parameter-set load, as the host receives it.
struct awb_load_result {
    int32_t changed;   // 1 when a new parameter set was applied
    int32_t previous;  // awb_ParamID before the load
    int32_t current;   // awb_ParamID after it
};

// The calibration the raw pregains come from.
struct awb_pregain_state {
    int32_t gain_set;             // 1 without calibration, else the OTP block's gain-set number
    awb_gain_triple cali[6];      // H unit, H golden, M unit, M golden, L unit, L golden as used
    int32_t cal_illum_enable;     // three-illuminant calibration of the tuning
};

// Two records of the estimation that AWB_ALGO_CTRL_GET_PARAM hands out as its sets 12 and 14.
struct awb_param_set12 {
    uint8_t raw[708];
};
struct awb_param_set14 {
    uint8_t raw[3520];
};

// The colour-change detection (the result cache): while the scene colour stays put, the frames
// between estimates may grow. Counters persist between frames.
struct awb_cdet_state {
    int32_t enable;
    int64_t sum[4];      // R, Gr, Gb, B sums of the frame, written by the frame-statistic step
    int32_t min_level;   // the statistic's minimum level; below 1 nothing is compared
    int64_t prev_g;      // (Gr + Gb) / 2 of the last compared frame
    int32_t prev_ratio[2];  // Gr x 4096 / R and Gb x 4096 / B of that frame
    int32_t startup_count;
    int32_t total_count;
    int32_t hit_count;
    int32_t predicted_count;  // frames that started an estimate
    int8_t cycle_raised;      // 1 on a frame whose hit raised the cycle
};

// The colour temperature of the frame's gain: its XY point, the mireds of the two knots around
// x and the interpolated mired (1,000,000 / K).
struct awb_cct_result {
    int32_t x;
    int32_t y;
    int32_t mired_lo;
    int32_t mired_hi;
    int32_t mired;
    int32_t cct;
};

constexpr int32_t AWB_FRAME_MODES = 4;  // preview modes 0..2 and capture 3

// What the per-frame main keeps between frames and hands to the output.
struct awb_main_state {
    int32_t cycle;        // frames per estimate
    int32_t prev_cycle;
    int32_t frame_count;  // mains since the last completed estimate
    int32_t frame_mode;   // 0..AWB_FRAME_MODES - 1
    uint32_t option;      // debug gain option: 2 preview override, 4 capture override
    int32_t rwb;          // RWB conversion of the frame
    int32_t magic;        // the input's statistic magic, frame word and four frame values
    int32_t frame_word;
    float frame_values[4];
    int32_t lv;
    int32_t strobe;
    int32_t awb_mode;  // the mode word as the frame began
    int32_t stable;
    int8_t host_speed_override;  // the host's speed replaces the frame's smoothing speed
    int32_t host_speed;
    int32_t face_speed;          // the face assist's speed under the host's speed control
    int32_t speed;  // the frame's smoothing speed: the tuning's, unless panel damping set one
    int32_t ut_lv;
    awb_gain_triple host_gain;   // the input's gain, when it gives one
    awb_gain_triple host_ratio;  // its ratio to the reference gain; zeros without one
    awb_gain_triple mode_gain[AWB_FRAME_MODES][2];  // last final and second final gain per mode
    awb_gain_triple awb_gain;      // what the frame put out
    awb_gain_triple full_gain;
    awb_gain_triple raw_pregain2;
    awb_gain_triple target_out;    // normalised target and second gains, for the record
    awb_gain_triple second_out;
    awb_gain_triple second_raw;    // the second gain before normalisation
    awb_gain_triple rwb_back[3];   // the RWB-converted awb, full and target gains back through the first matrix
    awb_cct_result cct;
    int32_t cct_further;  // the temperature of the estimation's further gain
    int32_t cct_se;       // of the HDR short-exposure gain
    awb_cdet_state cdet;
};

struct awb_api_dump_context;

#endif  // AWB_PLATFORM_TYPES_H
