// The multi-camera exposure sync's cores, seen from the layer that wires them: the sync state,
// what the sync reads of a camera's AE instance (its views, filled by that instance's platform),
// what it leaves there (the master's record, the slave's stability), and the services the wiring
// installs. The cores know no platform and no instance: an instance is an opaque address that
// they only compare and hand back to the services. The process-wide state and the entry points
// belong to the wiring (front/ae_sync_entry.cpp).
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"
#include "ae_sync_items.h"
#include "ae_v6_s_records.h"

namespace config {
struct ae_group_Param;
struct ae_grouppline_Param;
}  // namespace config

// ---- What the sync leaves in a master's instance ------------------------------------------------

#define AE_SYNC_RECORD_CAMS 3

// The sync state of the frame and, for the first three cameras it served, their offsets and
// exposures. The sync writes it; the master's EXIF block copies it; an instance no sync served as
// master keeps it zero.
struct ae_sync_record_cam {
    int32_t cam_id;  // -1: no camera
    int32_t unused;
    int32_t cam_type;
    int32_t aao_valid;
    int32_t otp;
    int32_t otp_y, otp_exp, otp_gain;
    // EV offsets x1000: total, statistics (AAO or FOV), the last total, golden, OTP, manual.
    int32_t total, aao, stable, golden, otp_ofst, manual;
    int32_t cwv;         // 0 in sync mode 2 or without an AE instance
    int32_t fov_cwv[2];  // master side, slave side
    int32_t sync_en;
    int32_t zero;
    int32_t shrink;
    int32_t extend;
    int32_t is_exp_align;
    ae_exp_setting_info in;
    ae_exp_setting_info out;
};

struct ae_sync_record {
    int32_t cur_id;  // the camera whose instance holds the record (the master)
    int32_t master_id;
    int32_t cam_num;
    int32_t app_type;
    int32_t zoom_ratio;
    int32_t written;  // 1 once the sync wrote the record
    ae_sync_record_cam cam[AE_SYNC_RECORD_CAMS];
};

// ---- Views of a v7 (v7_0 or v7_s) camera ---------------------------------------------------------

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

// ---- Views of a v6_s camera ----------------------------------------------------------------------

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

// ---- The services -------------------------------------------------------------------------------

// What the wiring gives the cores: the AE instances of this process and the platform code that
// reads and writes them. Every entry is set.
struct aesync_services {
    int32_t revision;  // the library's revision number, in the sync's summary line
    // The camera's AE instance in this process, or null.
    void* (*instance)(uint32_t cam_id);
    // The camera's v6_s AE instance, or null (none, or one on another platform).
    void* (*instance_v6_s)(uint32_t cam_id);
    // The AE library's extension entry (ae_algo_ext), as a host calls it.
    int (*ext)(uint32_t ext_id, uint32_t sensor_id, const void* in, uint32_t in_size, void* out, uint32_t out_size);

    // v7 instances.
    void (*view_v7)(void* instance, aesync_cam_view* view);
    // The slave takes the master's stability and flicker decisions.
    void (*follow_master_v7)(void* slave, const void* master);
    // The grid of an AAO block (0 when it has none).
    int32_t (*aao_grid)(const uint8_t* aao, uint32_t* w, uint32_t* h);
    // The AAO blocks a raw-image rectangle covers in a w x h grid, held inside it; false when
    // the rectangle covers none.
    bool (*fov_window)(const aesync_fov_rect* rect, uint32_t w, uint32_t h, aesync_window* window);
    // The weighted luminance of a window of an AAO block.
    void (*window_lum)(const aesync_window* window, const uint8_t* aao, aesync_lum* lum);

    // v6_s instances.
    void (*view_v6_s)(void* instance, aesync_v6_s_view* view);
    // The exposure the instance's last accepted statistics were taken at, and their CWV.
    void (*stat_exposure_v6_s)(void* instance, uint32_t cam_id, ae_ev_setting_v6_s* exp, uint32_t* cwv);
    // false when the split gives none.
    bool (*hdr_split_v6_s)(const aesync_hdr_split_in_v6_s* in, aesync_hdr_split_out_v6_s* out);
    // The exposure ratio of two exposures (x1000).
    uint32_t (*hdr_ratio_v6_s)(uint32_t exp_o, uint32_t afe_o, uint32_t exp_n, uint32_t afe_n);
    // The sync's EXIF words.
    void (*exif_v6_s)(void* out);
};
