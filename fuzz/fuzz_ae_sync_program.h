// The encoding of the sync target's inputs (fuzz_ae_sync.cpp), shared with the seed writer
// (fuzz_seeds.cpp): the choices the target reads, in the order it reads them.
//
//   input    := step* (at most kSyncMaxSteps)
//   step     := op (below kSyncOpCount), then by op:
//               property: name (pick kSyncPropertyNames), value (below kPropertyValueCount + 2: a
//                         listed value, unset, or a text)
//               ae init:  camera, platform (pick kAePlatforms), tuning (below 2: 0 plausible,
//                         1 arbitrary bytes), target mode (pick kTargetModes), then the camera's
//                         device record when it has none yet: its fill, gain count (below 1025)
//               ae frame: camera, master camera, state (pick kFrameStates), lock (below 2), the
//                         statistics word (u32), grid width and height less one (below 128 each;
//                         the width byte's top bit asks for a scene, fuzz_ae_scene.h, read after
//                         the exposure the statistics were taken at)
//               ae reset: camera
//               platform: size (below 8 ? the item's : pick kArgSizes), null (below 16 == 0),
//                         data null (below 16 == 0), the platform (pick kSyncPlatforms)
//               init:     null (below 2 == 0), size (below 4 ? 0 : u32)
//               ctrl:     id (pick kSyncCtrlIds), group(ctrl id, in), group(ctrl id, out)
//               main:     group(main, in), group(main, out)
//               reset
//               v6_s:     kind (below kV6sKinds), then by kind (records of include/ae_sync_items.h;
//                         a record is null by below(16) == 0, its size the record's by below(8) != 0
//                         else pick kArgSizes, its bytes a fill):
//                         init: null, size, fill; vsync: null, size, fill, master camera;
//                         vsync_v2: null, size, fill, then per record of four: camera, target mode
//                         (pick kTargetModes), binning ratio (pick kBinRatios);
//                         hdr info: null, size; exif: null; other: id (u32);
//                         main: null, size, null, size (in, out), then per record of four: camera,
//                         with AAO (below 4 == 0), the result's fill, tuning, device and table
//                         record each present by below(8) != 0, then the camera's host records
//                         when it has none yet: table rows less one (below 1024), pline rows less
//                         one (below 128), gain count (below 17), fills of the tables, the table
//                         record, the device block and the tuning record
//   group    := arg size (below 8 ? the group's : pick kArgSizes), null (below 16 == 0), count
//               (below kSyncMaxItems + 1), items null (below 16 == 0, when count > 0), item*
//   item     := camera, type (below 4 ? a known type of the call : below 2 ? below 10 : u32),
//               size (pick_size of the record), no data (below 10 == 0), the record's fill, then
//               by type: device pointers: a mask byte (1 device, 2 gain table) and, for a camera
//               without records, its device fill and gain count; statistics: per side null
//               (below 8 == 0) or a block (pick_block_size, fill_block); an input exposure: below
//               2 == 0 the camera's last AE result in place of the fill (when it has one)
//   camera   := pick kSyncCameras
#pragma once

#include <cstdint>

#include "ae_frame_items.h"
#include "ae_pline_types.h"
#include "fuzz_ae_exports_program.h"
#include "merrow.h"

namespace fuzz_ae_sync {

using fuzz_ae::kFromInput;

constexpr int kSyncMaxSteps = 96;
// Up to twelve items: more exposures than the sync has cameras.
constexpr uint32_t kSyncMaxItems = 12;

enum : uint32_t {
    kSyncOpProperty,
    kSyncOpAeInit,
    kSyncOpAeFrame,
    kSyncOpAeReset,
    kSyncOpPlatform,
    kSyncOpInit,
    kSyncOpCtrl,
    kSyncOpMain,
    kSyncOpReset,
    kSyncOpV6s,  // the default platform's fixed records
    kSyncOpCount
};

// Eleven cameras (one more than the sync and the AE library hold), and any id.
constexpr uint32_t kSyncCameras[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2, kFromInput};
constexpr uint32_t kCameraIds = 11;  // the ids 0..10 a step may name without the input's words
constexpr uint32_t kAePlatforms[] = {1, 1, 1, 2, 0};
constexpr uint32_t kTargetModes[] = {0, 0, 7, 9, 10, kFromInput};
constexpr uint32_t kFrameStates[] = {1, 1, 2, 5, kFromInput};  // preview, precapture, strobe
constexpr uint32_t kSyncPlatforms[] = {1, 1, 2, 0, 3, kFromInput};
constexpr uint32_t kSyncCtrlIds[] = {0, 5, 0, 5, 6, 1, kFromInput};

enum : uint32_t { kV6sInit, kV6sVsync, kV6sVsyncV2, kV6sHdrInfo, kV6sExif, kV6sOther, kV6sMain, kV6sKinds };
constexpr uint32_t kBinRatios[] = {0, 2, 500, 999, 1000, 2000, 4000, 0xFFFFFFFFu, kFromInput};

// Which call a group belongs to.
enum SyncCall : uint8_t { kSyncMainIn, kSyncMainOut, kSyncVsync, kSyncOnChange, kSyncOtherCtrl };

// The item types of each call with their records' sizes; a call's known types in this order.
struct TypeRecord {
    SyncCall call;
    uint32_t type;
    uint32_t size;
};

constexpr TypeRecord kTypes[] = {
    {kSyncMainIn, AESYNC_MAIN_IN_MASTER, sizeof(aesync_master_info)},
    {kSyncMainIn, AESYNC_MAIN_IN_EXP, sizeof(ae_exp_setting_info)},
    {kSyncMainIn, AESYNC_MAIN_IN_EV, sizeof(aesync_ev_pair)},
    {kSyncMainOut, AESYNC_MAIN_OUT_EXP, sizeof(ae_exp_setting_info)},
    {kSyncMainOut, AESYNC_MAIN_OUT_EV, sizeof(aesync_ev_pair)},
    {kSyncVsync, AESYNC_VSYNC_APP, sizeof(aesync_vsync_app)},
    {kSyncVsync, AESYNC_VSYNC_CAM, sizeof(aesync_vsync_cam)},
    {kSyncOnChange, 0, 0},
    {kSyncOnChange, AESYNC_ONCHANGE_CAM_TYPE, 4},
    {kSyncOnChange, AESYNC_ONCHANGE_DEVICE, sizeof(aesync_device_ptrs)},
    {kSyncOnChange, AESYNC_ONCHANGE_PARA, sizeof(ae_para_info)},
    {kSyncOnChange, AESYNC_ONCHANGE_KEY, 4 * 13},
    {kSyncOnChange, AESYNC_ONCHANGE_STG_HDR, sizeof(ae_stg_hdr_info)},
    {kSyncOnChange, AESYNC_ONCHANGE_FOV, sizeof(aesync_fov_info)},
    {kSyncOnChange, AESYNC_ONCHANGE_STAT, sizeof(aesync_fov_stat)},
};

constexpr const char* kSyncPropertyNames[] = {
    "vendor.debug.ae.sync.perf.enable", "vendor.debug.ae.sync.manual", "vendor.debug.ae.sync.evofst",
    "vendor.debug.ae.log.enable",       "vendor.debug.ae.log.level",   "vendor.debug.ae_alg.log.level",
    "vendor.debug.ae.perf.enable",      "vendor.debug.ae.sub_sample",
};

}  // namespace fuzz_ae_sync
