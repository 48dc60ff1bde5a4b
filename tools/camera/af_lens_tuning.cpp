// The simulated camera's AF tuning (declared in af_afo_camera.h), written by the named views'
// fields. Compiled here once, with the views on the include path, so that the programs which call
// it need not see the library's headers.
#include "af_afo_camera.h"
#include "af_tuning_edit.h"

namespace cam3a_camera {
namespace af_lens {

// Fills the base record that the other functions here refine through the same views. Where two of
// them write one field the later call wins, so this one goes first, as in scenario_tuning.
void focus_tuning(af_NvramData* block) {
    edit_block<af_calitable_View>(block->calitable, [](af_calitable_View& v) {
        v.norm_num = 10;
        // Ten evenly spaced entries: 100, 180, 260 and so on up to 820.
        for (int32_t i = 0; i < 10; ++i) v.pos[i] = 100 + 80 * i;
    });
    edit_block<af_common_View>(block->common, [](af_common_View& v) {
        v.stat_gain = 1;
        v.frame_time = 33;
        v.full_frame_w = 4000;
        v.full_frame_h = 3000;
    });
    edit_block<af_search_View>(block->search, [](af_search_View& v) {
        v.IsAFSearchEnabled = 1;
        v.StepSizeMaxStart = 80;
        v.StepSizeMaxSearch = 40;
        v.ContrastFVRatioFlat = 995;
        v.ContrastFVRatioSharp = 970;
    });
    edit_block<af_revs_View>(block->revs, [](af_revs_View& v) { v.version = 1; });
    edit_block<af_opticalzoom_View>(block->opticalzoom, [](af_opticalzoom_View& v) { v.enable = 0; });
}

// Replaces the ten-entry table of focus_tuning, so it must run after it.
void module_table_tuning(af_NvramData* block) {
    edit_block<af_calitable_View>(block->calitable, [](af_calitable_View& v) {
        v.norm_num = kModuleTableLength;
        v.inf_idx_ofst = 1;
        v.mc_idx_ofst = 1;
        // 80 between the calibrated entries and beyond macro (re-fitted to 67 DAC), 53 beyond
        // infinity (44 DAC).
        v.pos[0] = 100;
        // Each entry builds on the one before, so the loop has to run upwards: 100, 153, 233, 313
        // and so on.
        for (int32_t i = 1; i < kModuleTableLength; ++i) v.pos[i] = v.pos[i - 1] + (i == 1 ? 53 : 80);
    });
}

// Overwrites the search step of 40 with 8 and the ratios 995 and 970 with 99 and 97; called before
// focus_tuning, these would be lost.
void loop_search_tuning(af_NvramData* block) {
    edit_block<af_search_View>(block->search, [](af_search_View& v) {
        v.StepSizeMaxSearch = 8;
        v.ContrastFVRatioFlat = 99;
        v.ContrastFVRatioSharp = 97;
        v.ContrastFVRatioSub = 98;
        v.ContrastSearchSpeed = 100;
        v.ModeFlag = 0xA80;
    });
}

void pd_hybrid_tuning(af_NvramData* block) {
    edit_block<af_pd_View>(block->pd, [](af_pd_View& v) {
        v.pd_enable = 1;
        v.caf_weak = 30;
        v.caf_strong = 80;
        v.taf_weak = 30;
        v.taf_strong = 80;
        v.tracking_dac = 10;
    });
    edit_block<af_hbtable_View>(block->hbtable, [](af_hbtable_View& v) {
        v.norm_num = 11;
        // Entries run from 0 to 1000 in steps of 100, so a threshold given as a percentage of the
        // table step reads directly in DAC: 20 % is 20 DAC.
        for (int32_t k = 0; k < 11; ++k) v.pos[k] = 100 * k;
    });
    edit_block<af_hb_View>(block->hb, [](af_hb_View& v) {
        v.sub_win_cols = 2;
        v.sub_win_rows = 2;
    });
}

// Gives the fine search around a PD target the same ratios and speed as loop_search_tuning gives
// the contrast search. Left at zero, the speed would make each step 1 DAC.
void pd_fine_search_tuning(af_NvramData* block) {
    edit_block<af_search_View>(block->search, [](af_search_View& v) {
        v.PDFVRatioFlat = 99;
        v.PDFVRatioSharp = 97;
        v.PDFVRatioSub = 98;
        v.PDSearchSpeed = 100;
        v.PDSearchRange = 100;
    });
}

// Complements pd_hybrid_tuning, which sets the confidence thresholds but no move mode, speed or
// convergence threshold for targets between weak and strong.
void pd_move_tuning(af_NvramData* block) {
    edit_block<af_pd_View>(block->pd, [](af_pd_View& v) {
        v.mode_inf = 1;
        v.mov_speed_inf = 100;
        v.mode_mac = 1;
        v.mov_speed_mac = 100;
        v.conv_thr_inf = 20;
        v.conv_thr_mac = 20;
    });
}

// Change and stability share one threshold and one count, 100 and 2.
void gyro_scene_tuning(af_NvramData* block) {
    edit_block<af_scene0_View>(block->scene0, [](af_scene0_View& v) {
        v.gyro_chg_thr = 100;
        v.gyro_chg_num = 2;
        v.gyro_stb_thr = 100;
        v.gyro_stb_num = 2;
    });
}

}  // namespace af_lens
}  // namespace cam3a_camera
