// Synchronisation of platform 0 (v6_s), the default: up to four v6_s cameras through fixed host
// records. Every frame the host passes each camera's v6_s AE result with a sync header; the
// slaves' exposures (and HDR exposures) are recomputed from the master's exposure, the slave's EV
// offset (manual, module calibration, golden-module tuning, the binning difference, or the two
// cameras' statistics) and the slave's own exposure table. With AAO a camera's v6_s instance is
// read through the view the platform answers of it (ae_sync_view_v6_s.cpp).
#pragma once

#include <stdint.h>

#include "ae_sync_items.h"
#include "ae_v6_s_records.h"
#include "sync_frame.h"

struct ae_algo_data;
struct aesync_state;
namespace config {
struct ae_group_Param;
}  // namespace config

// What the sync reads of a v6_s camera's instance.
struct aesync_v6_s_view {
    const void* stat_raw;  // the instance's statistics buffers; null before its first statistics
    const void* stat_calc;
    const void* stat_block;
    // The exposure table as the sync's table record: indexes of the frame, bounds, steps and the
    // tables' addresses; the rest zero.
    aesync_pline_v6_s pline;
    const ae_device_block_v6_s* device;
    int32_t req_num, frame_key, calc;
    int32_t exp_cwr;
    int32_t autotest;  // "vendor.autotesttool.enable" as the instance read it
    int32_t flicker_60hz;  // flicker mode 60 Hz, or automatic with 60 Hz detected
    int32_t sensor_mode;
};

// The HDR exposures of a new normal exposure of a v6_s camera, split at its own HDR ratio.
struct aesync_hdr_split_in_v6_s {
    const ae_device_block_v6_s* device;
    const ae_gain_table* gains;
    uint32_t flicker_hz;
    int32_t sensor_mode;
    int32_t target_mode;
    uint32_t stg_type;
    uint32_t ratio_pct;  // LE/SE, percent
    uint32_t exp_offset_us;
    uint32_t readout_ns;
    uint32_t bin_sum_en;
    uint32_t bin_sum_ratio;  // x1000
    ae_ev_setting_v6_s ne;   // ISP gain 1024 = 1x
};
struct aesync_hdr_split_out_v6_s {
    uint32_t ratio, ratio2;     // x1000
    ae_ev_setting_v6_s e[3];    // LE, ME, SE; ISP gain 1024 = 1x, extra: ISO (0 when not given)
};

// The camera's v6_s AE instance, or null (none, or one on another platform).
ae_algo_data* aesync_instance_v6_s(uint32_t cam_id);
aesync_v6_s_view aesync_view_v6_s(const ae_algo_data* instance);
// The exposure the instance's last accepted statistics were taken at, and their CWV.
void aesync_stat_exposure_v6_s(const ae_algo_data* instance, uint32_t cam_id, ae_ev_setting_v6_s* exp, uint32_t* cwv);
// false when the split gives none.
bool aesync_hdr_split_v6_s(const aesync_hdr_split_in_v6_s* in, aesync_hdr_split_out_v6_s* out);

struct aesync_v6_s_slot {
    int32_t cam_id;  // -1: free
    // From the main input header (valid during the main call that set them).
    int32_t cam_type, with_aao, exp_trans;
    const ae_main_out_v6_s* in;             // the camera's result inside the host's input
    const config::ae_group_Param* nvram;    // its tuning record; null reads as zero tuning
    const ae_device_block_v6_s* device;     // the host's, or the AE instance's copy with AAO
    aesync_pline_v6_s* pline;               // the host's record, or `summary` with AAO
    aesync_pline_v6_s summary;              // built from the AE instance at every main call
    ae_algo_data* ae;                       // with AAO: the camera's v6_s instance
    int32_t usable;                         // this main call may read the camera's data
    ae_main_out_v6_s out;
    // Offsets (x1000).
    int32_t otp_y, otp_exp, otp_gain, otp_en;
    int32_t total, otp_ofst, aao, golden, bin;
    // From vsync_v2.
    int32_t is_hdr, tg_mode, stg_type, word, bin_rto, en_bin;
    int32_t hdr_sync_type, sync_state, smooth_cnt;
    int32_t exp_ofst_us, max_me_t_us, max_se_t_us, read_out_t_ns, cit_margin_ns;
    // HDR ratios of the last main call, percent: LE/ME, ME/SE, SE/VSE.
    int32_t hdr_rto[3];
};

struct aesync_v6_s_area {
    int32_t cam_num;  // at most AESYNC_CAM_MAX_V6_S
    int32_t master_id;
    const int32_t* log2_table;
    int32_t master_idx;
    int32_t app_type;
    int32_t sync_type;
    int32_t cam_set_type;
    int32_t zoom_ratio;
    int32_t manual, manual_evofst;  // the two properties, taken at every main call
    int32_t order_cnt;
    int32_t order[AESYNC_CAM_MAX_V6_S];  // slot index of each input record of the last main call; -1 none
    aesync_v6_s_slot slot[AESYNC_CAM_MAX_V6_S];
};

int32_t ae_sync_init_v6_s(aesync_state* state, const void* in, uint32_t in_size);
int32_t ae_sync_main_v6_s(aesync_state* state, const void* in, uint32_t in_size, void* out, uint32_t out_size);
int32_t ae_sync_ctrl_v6_s(aesync_state* state, uint32_t id, const void* in, uint32_t in_size, void* out,
                          uint32_t out_size);
int32_t aesync_reset_v6s(aesync_state* state);

// The gain range of an exposure: AFE gain 1024 = 1x, ISP gain 4096 = 1x.
struct aesync_gain_range_v6_s {
    uint32_t afe_min, afe_max, isp_min, isp_max;
    double min, max;  // their products
};

// The largest gain-table value not above gain (the first when none is), or without a table the
// gain rounded down to a multiple of the step; then held to lo..hi.
uint32_t aesync_quantize_gain_v6_s(uint32_t gain, const ae_gain_table* table, uint32_t lo, uint32_t hi,
                                   uint32_t step);

// Offsets of every camera of the last main call (area->order), against the master slot.
void aesync_evofst_v6_s(aesync_v6_s_area* area, aesync_v6_s_slot* master);
int32_t aesync_module_evofst_v6_s(const aesync_v6_s_slot* master, const aesync_v6_s_slot* slave);

// The slaves' exposures from the master's, their offsets and their tables; every camera's HDR
// ratios.
void aesync_cal_slave_settings_v6_s(aesync_v6_s_area* area, aesync_v6_s_slot* master);

// An exposure d (x1000) away from `ref` on the slave's finer table, near its index.
void aesync_pline(int32_t d, int32_t index, const aesync_v6_s_slot* slave, const ae_ev_setting_v6_s& ref,
                  ae_ev_setting_v6_s* out);
// An exposure d away from `ref`, at the master's exposure time where the slave's gains reach.
void aesync_exp_align_v6_s(int32_t d, const aesync_gain_range_v6_s& range, const aesync_v6_s_slot* master,
                           const aesync_v6_s_slot* slave, const ae_ev_setting_v6_s& ref, ae_ev_setting_v6_s* out);
