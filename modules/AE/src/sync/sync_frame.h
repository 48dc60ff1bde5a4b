// What the multi-camera exposure sync leaves in a master camera's AE instance: the sync record,
// which the platform keeps in its state and copies into its EXIF block. The synchronisations
// themselves are the platforms' (v7_0/ae_sync_v7_0.h, v6_s/ae_sync_v6_s.h), each over the
// instances of its own platform; the process-wide state and the entry points belong to the front
// end (front/ae_sync_entry.cpp).
#pragma once

#include <stdint.h>

#include "ae_pline_types.h"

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
