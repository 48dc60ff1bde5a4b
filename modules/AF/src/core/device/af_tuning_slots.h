// The tuning slots: the debug overrides a tuning engineer writes through the camera-debug channel
// or, while "vendor.debug.af.enable" is set, through per-frame properties. Slot s serves channel
// command s + 4; each slot is a run of values in af_TuningSlots, zero for a new device.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr int32_t kAfTuningSlotCount = 35;
inline constexpr int32_t kAfTuningSlotWords = 53;

struct af_TuningSlots {
    int32_t db_id_assign;            // 0 DBIDAssign (the callback answers; the value is unused)
    int32_t awb_params;              // 1 AWBParams, kept but unused
    int32_t dac_access;              // 2 AFDacAccess
    int32_t info_get;                // 3 InfoGet
    int32_t prop_reset;              // 4 PropReset
    int32_t ai_seg;                  // 5 AFAiSeg
    int32_t back_jump_param[2];      // 6 AFBackJumpParam: R0, X0
    int32_t bracket_shift[2];        // 7 AFBracketShift: push DAC, push trigger
    int32_t conti_fs_en;             // 8 AFContiFsEn
    int32_t full_scan_mode;          // 9 AFFullScanMode
    int32_t full_scan_param[4];      // 10 AFFullScanParam: dual, width, height, auto
    int32_t full_scan_step;          // 11 AFFullScanStep
    int32_t global_ctrl[2];          // 12 AFGlobalCtrl: disable, position
    int32_t hw_cali_param[3];        // 13 AFHwCaliParam: scan mode, interval, range
    int32_t hw_cali_trigger;         // 14 AFHwCaliTrigger
    int32_t hw_set_filter;           // 15 AFHwSetFilter: 0..3 a fixed statistics filter; above 3 read unsigned: chosen per run
    int32_t hw_set_min_thr;          // 16 AFHwSetMinThr
    int32_t hw_set_sgg;              // 17 AFHwSetSgg
    int32_t inf_scn_data_en;         // 18 AFInfScnDataEn
    int32_t interval10;              // 19 AFInterval10
    int32_t interval_n;              // 20 AFIntervalN
    int32_t local_scan_range;        // 21 AFLocalScanRange
    int32_t lock_en;                 // 22 AFLockEn
    int32_t ltc_set_dist_info;       // 23 AFLtcSetDistInfo
    int32_t ltc_tuning[2];           // 24 AFLtcTuning
    int32_t multi_cam_ctrl[3];       // 25 AFMultiCamCtrl: control bits, master position, slave position
    int32_t pl_scene_check[3];       // 26 AFPlSceneCheck
    int32_t set_convg_pos[3];        // 27 AFSetConvgPos: [0] non-zero ends the continuous modes' searches in idle
    int32_t set_state;               // 28 AFSetState
    int32_t show_info_mode;          // 29 AFShowInfoMode
    int32_t sync_param[2];           // 30 AFSyncParam: mode, off
    int32_t zec_cali;                // 31 AFZecCali
    int32_t zoom_track_dac_info[2];  // 32 AFZoomTrackDacInfo: zoom_manual, zoom_manualaf
    int32_t zoom_track_info[2];      // 33 AFZoomTrackInfo: target factor, [1] the smooth level; negative: the tuning's
    int32_t zoom_track_mode;         // 34 AFZoomTrackMode; negative: the tuning's
};
static_assert(sizeof(af_TuningSlots) == kAfTuningSlotWords * sizeof(int32_t), "af_TuningSlots words");

// The number of values of each slot.
inline constexpr int32_t kAfTuningSlotValueCount[kAfTuningSlotCount] = {
    1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 4, 1, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 1, 1, 2, 1, 2, 2, 1};

// The first value of `slot` (0..34), or null for a slot outside the table or a null table.
int32_t* af_TuningSlotValues(af_TuningSlots* slots, int32_t slot);
