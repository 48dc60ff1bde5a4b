// The mode forcing by the debug slots and the full-scan step of AF modes 7 and 8.
#include <stdint.h>
#include "af_device.h"

#include "af_debug_info.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_lens_writes.h"
#include "af_log.h"
#include "af_main.h"
#include "af_numeric.h"
#include "af_mf.h"
#include "af_property.h"
#include "af_stats.h"
#include "af_table.h"

namespace {

constexpr int32_t kMaxLensCode = 65535;
// The longest frame interval the full scan's settle count is derived from.
constexpr int32_t kMaxInterval = 18001;
constexpr int32_t kModeFullScan = 8;
constexpr int32_t kModeCalibration = 10;
constexpr int32_t kModeLocalFullScan = 11;


}  // namespace

void AF_ApplyModeForcing(const af_Device& dev, int32_t full_scan_step) {
    af_Main_Data* main = dev.main;
    af_MF_Data* mf = dev.mf;
    if (!main) return;
    af_MF_ScanControl& sc = main->flow.mf_record;
    sc = af_MF_ScanControl{};
    if (!mf) return;
    MF_GetScanControl(mf, &sc);
    af_MainFocus& focus = main->focus;
    focus.range_min = af_ClampI32(focus.range_min, 0, kMaxLensCode);
    focus.range_max = af_ClampI32(focus.range_max, focus.range_min, kMaxLensCode);
    const int32_t fmax = focus.range_max;
    sc.scan_step = af_ClampI32(full_scan_step, 1, fmax < 1 ? 1 : fmax);
    int32_t& mode = main->mode.mode;
    if (af_GetProperty(dev.id, AF_PROP_DUMPDATA, 0) == 1 && main->tuning_words.trigger_flag != 0) {
        sc.dump_flag = 1;
        mode = kModeFullScan;
    }
    const af_TuningSlots& s = main->slots;
    if (s.full_scan_step > 0) sc.scan_step = s.full_scan_step < fmax ? s.full_scan_step : fmax;
    const int32_t interval = main->control.frame_interval > kMaxInterval ? kMaxInterval : main->control.frame_interval;
    sc.pre_run_tar = interval < 2 ? 0 : interval - 1;
    switch (s.full_scan_mode) {
        case 3:
            sc.win_w = s.full_scan_param[1];
            sc.win_h = s.full_scan_param[2];
            mode = kModeFullScan;
            if (s.full_scan_param[3] == 1 && sc.state == 0) {
                sc.state = 1;
                afc_clearDebugInfo(dev);
            }
            break;
        case 2:
            if (mode != kModeCalibration) {
                main->control.cali_start = 1;
                mode = kModeCalibration;
            }
            break;
        case 1:
            if (mode == 1) {
                sc.local_center = static_cast<int32_t>(sc.last_result);
                sc.local_range = af_ClampI32(s.local_scan_range, 5, fmax < 5 ? 5 : fmax);
                mode = kModeLocalFullScan;
                sc.state = 1;
                afc_clearDebugInfo(dev);
            }
            break;
        default: break;
    }
    if (s.conti_fs_en == 1) mode = kModeCalibration;
    MF_SetScanControl(mf, &sc);
}

void AF_RunFullScanStep(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    af_MF_Data* mf = dev.mf;
    af_Stats_Data* stats = dev.stats;
    if (!main || !mf || !stats) return;
    af_MF_FullScanInput in{};
    in.mode = main->mode.mode;
    // The hybrid frame's words as the exchange kept them (zero while the hybrid is off).
    const af_HybridFrameWords& hw = main->flow.hybrid_words;
    const af_Stats_FrameOut& rec = main->flow.stats_record;
    in.pd_val = hw.scan[0];
    in.pd_conf = hw.scan[1];
    in.hb_word = hw.scan[2];
    // The grid comes from a slot the host or a property sets: the MF module holds 16 windows.
    const af_TuningSlots& s = main->slots;
    const int64_t cols = s.full_scan_param[1] < 0 ? 0 : s.full_scan_param[1];
    const int64_t rows = s.full_scan_param[2] < 0 ? 0 : s.full_scan_param[2];
    const int64_t grid = cols * rows;
    in.windows = grid > kAfFullScanWinMax ? kAfFullScanWinMax : static_cast<int32_t>(grid);
    in.dual_pd = s.full_scan_param[0] == 1 ? 1 : 0;
    for (int32_t i = 0; i < in.windows; ++i) {
        const int32_t f = i < kHybridWinPdMax ? hw.win_pd[i] : 0;
        if (in.dual_pd) {
            in.win_pd[i][0] = f / 1000000;
            in.win_pd[i][1] = f / 1000 - 1000 * (f / 1000000);
        } else {
            in.win_pd[i][0] = f;
        }
        in.win_fv[i] = af_Stats_FvOfSet(rec.fine.fv_multi[af_Stats_IndexSlot(i, kStatsMultiMax)], rec.filter);
    }
    af_MF_ScanControl& sc = main->flow.mf_record;
    in.lens_not_ready = main->flow.lens_not_ready;
    // The statistics are set up as the scan starts, which waits for a ready lens.
    if (sc.state == 1 && in.lens_not_ready != 1)
        Stats_UpdateHwConfig(stats, main->flow.iso, &main->flow.af_area, main->slots.hw_set_sgg, &main->results.hw_config,
                             nullptr);
    in.frame_fv = rec.fv;
    in.scan[0] = main->flow.lens_pos;
    in.scan[1] = main->focus.range_max;
    in.scan[2] = main->focus.range_min;
    if (dev.table) {
        in.inf_pos = main->flow.table_record.inf_pos;
        in.macro_pos = main->flow.table_record.macro_pos;
    }
    af_MF_ScanResult r{};
    runAFFullScan(mf, &in, &r);
    sc.state = r.state;
    // A frame without a new target keeps the frame's default: the lens as reported, or the last
    // target while the lens is not ready.
    const bool sent = r.target >= 0 && AF_SetFocusPos(dev, r.target);
    // A peak the lens is not sent to (outside the focus range, or while the lens is not ready) is
    // no success: the lens stays where the scan left it.
    if (r.status == 1) main->flow.search_success = sent ? 1 : 0;
    else if (r.status == 2) main->flow.search_success = 0;
}
