// Synchronisation of platforms 1 (v7_0) and 2 (v7_s): up to ten cameras in this process, one of
// them the master; every other camera gets an exposure whose EV is the master's plus its own EV
// offset (manual, module calibration, golden-module tuning, or the two cameras' statistics over
// the whole frame or their overlapping field of view). It reads each camera's v7 instance through
// the view the platform answers of it (ae_sync_view_v7_0.cpp) and prepares a camera through the
// AE library's extension entry, as a host would.
#pragma once

#include <stdint.h>

#include "ae_frame_items.h"
#include "ae_pline_types.h"
#include "ae_sync_items.h"
#include "sync_frame.h"

struct ae_algo_data;
struct aesync_state;
struct aesync_wiring;
namespace config {
struct ae_group_Param;
struct ae_grouppline_Param;
}  // namespace config

// Luminance means of a statistics window (12-bit): weighted (CWV) and plain, of Y and L.
struct aesync_lum {
    uint32_t cwv_y, cwv_l, avg_y, avg_l;
};

// A window of AAO blocks, inclusive on both ends.
struct aesync_window {
    int32_t x_lo, x_hi, y_lo, y_hi;
};

// What the sync reads of a v7 camera's AE instance, as the instance holds it at the moment of
// the read. The addresses point into the instance and live as long as it does.
struct aesync_cam_view {
    int32_t req_num, frame_key;
    const config::ae_group_Param* group;
    const config::ae_grouppline_Param* grouppline;
    aesync_lum stat;                       // the frame's metering statistics
    const ae_exp_setting_info* stat_exp;   // the exposure those statistics were taken at
    const ae_pline_anchor_table* anchors;  // the tuning's exposure-table anchors
    const ae_pline_info* pline;            // the real-time exposure table
    uint32_t flicker_hz, iris, fps;        // the exposure table's inputs (iris f-number x100)
    uint32_t gain_mode;
    uint32_t cwr;      // the frame's target (12-bit)
    int32_t calc;      // the frame was computed
    int32_t lock;      // AE lock
    int32_t sub_skip;  // sub-sampling left this frame's metering out
    ae_sync_record* record;
};

// The view of a v7 instance (v7_0 or v7_s: they run on one state); its record is the instance's.
aesync_cam_view aesync_view_of(ae_algo_data* instance);
// The slave takes the master's stability and flicker decisions.
void aesync_follow_master_v7_0(ae_algo_data* slave, const ae_algo_data* master);
// The AAO blocks a raw-image rectangle covers in a w x h grid, held inside it; false when the
// rectangle covers none.
bool aesync_fov_window_v7_0(const aesync_fov_rect* rect, uint32_t w, uint32_t h, aesync_window* window);
// The weighted luminance of a window of an AAO block.
void aesync_window_lum_v7_0(const aesync_window* window, const uint8_t* aao, aesync_lum* lum);

#define AESYNC_CAM_MAX 10
#define AESYNC_KEY_IDS 13

// A camera's EV offset and what it was made of (x1000 each).
struct aesync_evofst {
    int32_t aao_valid;  // both cameras' statistics offsets could be taken
    int32_t otp;        // both cameras carry module calibration
    int32_t otp_y, otp_exp, otp_gain, otp_en;
    int32_t total;      // the offset the camera runs at
    int32_t aao;        // statistics (AAO or FOV) part
    int32_t stable;     // the total of the previous frame
    int32_t golden;
    int32_t otp_ofst;
    int32_t manual;
};

// One side (master or slave camera) of the overlapping-view statistics.
struct aesync_stat_side {
    aesync_stat_block block;  // the host's record as it came
    const uint8_t* aao;       // its AAO block data, null while the side is invalid
};

struct aesync_cam_slot {
    int32_t cam_id;  // -1: free
    int32_t cam_type;
    // Per frame (VSYNC).
    int32_t tg_mode, align_mode, is_aao, is_exp_align, is_hdr, sync_mode;
    // The camera's tuning switches as the last step that read them left them.
    int32_t extend, shrink;  // exposure-align extend and shrink
    int32_t sync_en;         // statistics offsets enabled
    int32_t key[AESYNC_KEY_IDS];
    const config::ae_group_Param* group;
    const config::ae_grouppline_Param* grouppline;
    const ae_device_info* device;  // the host's, from ONCHANGE
    const ae_gain_table* gains;
    ae_stg_hdr_info stg;
    ae_pline_anchor_table para;  // the camera's exposure-table anchors
    uint32_t para_word;          // the word after them in the ONCHANGE record
    ae_pline_info pline;         // the sync's own copy of the camera's exposure table
    uint32_t flicker_ev;
    ae_algo_data* ae;            // the camera's AE instance, null while it has none; checked against the
                                 // AE library's slots at the start of every control and main call
    int32_t fov_change;
    aesync_fov_rect fov[2];      // master side, slave side
    aesync_stat_side stat[2];
    int32_t fov_valid;
    aesync_lum fov_stat[2];
    aesync_ev_pair in_ev;
    ae_exp_setting_info in;
    aesync_ev_pair out_ev;
    ae_exp_setting_info out;
    aesync_evofst ofst;
};

struct aesync_v7_0_area {
    const aesync_wiring* env;  // the state's, set at every call
    int32_t master_id;  // -1: none
    int32_t platform;   // copy of the common field
    int32_t cam_num;
    int32_t app_type;
    int32_t zoom_ratio;
    int32_t master_change;
    int32_t manual;
    int32_t manual_evofst;
    aesync_cam_slot slot[AESYNC_CAM_MAX];
    // The cameras that sent an exposure in this main call, in order (slot indexes).
    uint32_t list_cnt;
    uint32_t list[AESYNC_CAM_MAX];
};

int32_t ae_sync_init_v7_0(aesync_state* state, const void* in, uint32_t in_size);
int32_t ae_sync_main_v7_0(aesync_state* state, const void* in, uint32_t in_size, void* out, uint32_t out_size);
int32_t ae_sync_ctrl_v7_0(aesync_state* state, uint32_t id, const void* in, uint32_t in_size, void* out,
                          uint32_t out_size);
int32_t ae_sync_reset_v7_0(aesync_state* state);

// The slot of the camera: its own, else the first free one (which takes the id); null when ten
// other cameras hold them.
aesync_cam_slot* aesync_find_slot(aesync_v7_0_area* area, uint32_t cam_id);

// Prepares a camera through the AE library's own entry points: platform, exposure-table
// parameters of its key, its instance and tuning, the slot's table. 0 when the AE library has no
// instance for it (every AE slot taken).
int32_t aesync_init_pline(const aesync_wiring* env, uint32_t platform, aesync_cam_slot* slot);

// Offsets (x1000).
int32_t aesync_module_evofst(int32_t cam_id, const aesync_cam_slot* master, const aesync_cam_slot* slave);
int32_t aesync_golden_evofst(const aesync_cam_slot* master, const aesync_cam_slot* slave);
int32_t aesync_check_fov(const aesync_cam_slot* master, aesync_cam_slot* slave);
int32_t aesync_cal_fov_evofst(const aesync_cam_slot* master, const aesync_cam_slot* slave);
int32_t aesync_cal_aao_evofst(const aesync_cam_slot* master, const aesync_cam_slot* slave);
bool aesync_is_aao_valid_v7_0(const ae_exp_setting_info* block);

// Exposures.
void aesync_exp_align(ae_exp_entry* out, const aesync_cam_slot* master, aesync_cam_slot* slave, uint32_t index,
                      int32_t target_ev, uint32_t flicker_hz);
void aesync_print_exp_cnt_v7_0(const char* prefix, int32_t cam_id, const ae_exp_setting_info* exp,
                               const ae_exp_ratio_info* ratio);

// One side of a type-7 statistics item: keeps the record and its AAO data when the size covers
// the grid's planes, else marks the side invalid.
void aesync_take_stat_side(aesync_stat_side* side, const aesync_stat_block* block);


