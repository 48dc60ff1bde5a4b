/*
 * Builds the working tuning of a device: the loaded database group or the kept NVRAM block is
 * copied into tuning_copy in the Main buffer, and the views of main->tuning are pointed into that
 * copy. The preset, the verify-flow override and the manual coefficient write through those views,
 * so both sources stay as they were. Each new choice of the source thus discards earlier rewrites;
 * the preset and the override are applied again at once, while a manual coefficient has to be set
 * again.
 */
#include "af_param_source.h"
#include "af_device.h"

#include <stddef.h>
#include <string.h>

#include "af_db_Schema.h"
#include "af_log.h"
#include "af_main.h"
#include "af_param_Records.h"
#include "af_property.h"

// The NVRAM block is the group record followed by reserved bytes: one set of offsets serves both.
#define AF_CHECK_NVRAM_MEMBER(name, size, offset)                                        \
    static_assert(offsetof(af_NvramData, name) == offsetof(config::af_group_Param, name), \
                  "af_NvramData." #name " offset");                                     \
    static_assert(sizeof(af_NvramData::name) == (size), "af_NvramData." #name " size");
// A member whose offset or size drifts stops the build here. Without this, the raw copy of a group
// record into the NVRAM-shaped working copy would put words under the wrong view.
AF_GROUP_MEMBERS(AF_CHECK_NVRAM_MEMBER)
#undef AF_CHECK_NVRAM_MEMBER

namespace {

// The views are plain casts into the memory at base and own nothing, so that memory must outlive
// them, and a write through a view changes it directly.
void point_into(af_TuningPtrs& t, uint8_t* base) {
#define AF_POINT(name) t.name = reinterpret_cast<af_##name##_View*>(base + offsetof(af_NvramData, name))
    AF_POINT(revs);
    AF_POINT(coefs);
    AF_POINT(scene0);
    AF_POINT(scene1);
    AF_POINT(scene2);
    AF_POINT(pd);
    AF_POINT(ld);
    AF_POINT(face);
    AF_POINT(common);
    AF_POINT(pl);
    AF_POINT(dual);
    AF_POINT(temperr);
    AF_POINT(ze);
    AF_POINT(calitable);
    AF_POINT(hbtable);
    AF_POINT(hwthres);
    AF_POINT(hb);
    AF_POINT(easytuning);
    AF_POINT(search);
    AF_POINT(opticalzoom);
#undef AF_POINT
}

// The verify-flow override adds this to the search mode word.
constexpr uint32_t kVerifyFlowModeAdd = 8192;

}  // namespace

// The pointers are tested before the id is read, so a device without a loaded group or row simply
// falls back to the NVRAM block, as does a row with id 0.
bool afc_isDBParamActive(const af_Main_Data* main) {
    return main && main->db.group && main->db.row && main->db.row->af_ParamID != 0;
}

int32_t UpdateAFParamPtr(const af_Device& dev, const af_NvramData* nvram) {
    af_Main_Data* main = dev.main;
    if (!main) return -1;
    // Decided from the database state alone: a given block does not displace an active database
    // set.
    const bool db = afc_isDBParamActive(main);
    AF_LOG("%s load parameter from %s ,nvram addr is ", "UpdateAFParamPtr", db ? "DB" : "Nvram");
    if (nvram) {
        // Kept even while the database is the source, so that a later call with no block can fall
        // back to it once the row's id becomes 0.
        memcpy(&main->nvram, nvram, sizeof main->nvram);
        AF_LOG("%p\n", static_cast<const void*>(nvram));
    } else {
        AF_LOG("null\n");
    }
    // The group record is the NVRAM block without its reserved tail, which no view reaches.
    if (db) {
        // The length is that of the smaller group record; copying the size of tuning_copy would
        // read past its end.
        memcpy(&main->tuning_copy, main->db.group, sizeof *main->db.group);
    } else {
        main->tuning_copy = main->nvram;
    }
    // Has to come before the two rewrites below, which reach the tuning words only through these
    // pointers.
    point_into(main->tuning, reinterpret_cast<uint8_t*>(&main->tuning_copy));
    // Because the copy is fresh, setting the preset word back to 0 brings the source's own values
    // back at the next call.
    if (main->tuning_words.preset != 0) afc_applyParamPreset(main);
    if (main->tuning_words.verify_flow > 0) afc_applyVerifyFlowOverride(dev);
    return 0;
}

void afc_applyParamPreset(af_Main_Data* main) {
    if (!main) return;
    af_TuningPtrs& t = main->tuning;
    // All five blocks are required whichever preset is chosen, so a preset is applied whole or not
    // at all.
    if (!t.common || !t.hb || !t.pd || !t.pl || !t.face) return;
    switch (main->tuning_words.preset) {
        case 2:
            t.common->full_frame_w = 100;
            t.common->full_frame_h = 100;
            t.hb->corner_roi_type = 4;
            t.hb->corner_roi_w_pct = 30;
            t.hb->corner_roi_h_pct = 30;
            t.hb->corner_offset_pct = 1;
            t.hb->corner_conf_thr = 20;
            t.hb->tar_limit_pct = 50;
            t.pd->caf_weak = 20;
            t.pd->caf_strong = 100;
            break;
        case 3:
            t.hb->second_ap_roi_pct = 60;
            t.pd->taf_strong = 100;
            t.hb->dist = 5;
            break;
        case 4:
            t.hb->sub_win_ext_x_pct = 150;
            t.hb->sub_win_ext_y_pct = 150;
            t.hb->n_dist = 100;
            t.hb->spot_pd = 5;
            t.hb->spot_roi_w_pct = 18;
            t.hb->spot_roi_h_pct = 24;
            t.hb->frame_ctrl_mov = 1;
            t.hb->source_select_mode = 1;
            t.pd->weak_lv_points[0] = 90;
            t.pd->weak_lv_points[1] = 70;
            t.pd->weak_lv_points[2] = 50;
            t.pd->conf_def_weak[0] = 15;
            t.pd->track_speed = 25;
            t.pd->merge_select = 5;
            t.pd->conf_def_weak[1] = 13;
            t.pd->conf_def_weak[2] = 11;
            break;
        case 5:
            t.common->dzoom_check = 1;
            t.common->dzoom_ratio = 0;
            t.hb->spot_pd = 50;
            t.hb->zoom_spot_w_pct = 12;
            t.hb->zoom_spot_h_pct = 16;
            break;
        case 6:
            t.hb->depth_map_bits = 20;
            t.hb->sub_win_cols = 1;
            t.hb->sub_win_rows = 1;
            t.hb->fv_sub_win_cols = 3;
            t.hb->fv_sub_win_rows = 3;
            t.pd->caf_strong = 100;
            break;
        case 7:
            t.pl->ctrl_bit = 11832337;
            break;
        case 8:
            t.face->pd_enables = 100;
            t.face->dev_mode = 1;
            break;
        default:
            break;
    }
}

void afc_applyVerifyFlowOverride(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    // Repeats the caller's test so that a direct call with the word at 0 or below changes nothing.
    if (!main || main->tuning_words.verify_flow <= 0) return;
    af_TuningPtrs& t = main->tuning;
    // Checked before the first write, so the override never stops halfway with some blocks
    // rewritten.
    if (!t.face || !t.search || !t.common || !t.coefs || !t.scene2 || !t.pl) return;
    const int32_t face = af_GetProperty(dev.id, AF_PROP_VERIFY_FLOW_FACE, 0);
    const int32_t frm = af_GetProperty(dev.id, AF_PROP_VERIFY_FLOW_FRM, 0);
    const int32_t div = af_GetProperty(dev.id, AF_PROP_VERIFY_FLOW_DIV, 0);
    // A non-zero property keeps the tuned fd_enable; it does not switch it on. The trigger mode is
    // cleared in both cases.
    if (face == 0) t.face->fd_enable = 0;
    t.face->fd_trig_mode = 0;
    // Integer division: 4 gives a step of 25, 3 gives 33, and anything above 100 gives 0. The test
    // for 0 keeps an unset property from dividing by zero and gives 10 instead.
    t.search->StepSizeMaxSearch = div != 0 ? 100 / div : 10;
    // One frame count serves the small, medium and large moves alike, 4 when the property is 0.
    const int32_t frames = frm != 0 ? frm : 4;
    t.search->MovingFrameMinS = frames;
    t.search->MovingFrameMinM = frames;
    t.search->MovingFrameMinL = frames;
    t.search->MovingDACDiffSM = 1;
    t.search->MovingDACDiffML = 2;
    // Added once per choice of the parameter source: the working copy is taken afresh each time.
    // A 32-bit word add: a mode word near the top wraps instead of overflowing.
    t.search->ModeFlag = static_cast<int32_t>(static_cast<uint32_t>(t.search->ModeFlag) + kVerifyFlowModeAdd);
    t.face->fd_af_brk_num = 0;
    t.face->fd_af_fs_stb = 799;
    t.face->fd_af_chg_thr = 60;
    for (int32_t& step : t.common->mf_step) step = 65535;
    t.common->frame_delays = 0;
    t.search->ContrastSearchSpeed = 100;
    t.coefs->sky_scene_lv = 0;
    t.coefs->night_scene_lv = 0;
    t.search->ContrastFVRatioSharp = 0;
    t.scene2->ai_sky_roi = 0;
    t.scene2->ai_sky_scene = 0;
    t.pl->version = 0;
    t.scene2->cd_chg_bits = 19423;
    t.scene2->hb_chg_bits = 19167;
}

// The word goes into the working copy only, so it lasts until UpdateAFParamPtr next refills that
// copy. For example, 203,500,042 splits into type 2, index 35 and value 42, which sets word 35 of
// the pd block to 42.
void afc_setManualCoef(const af_Device& dev, int32_t value) {
    if (value <= 99999999) return;
    af_Main_Data* main = dev.main;
    if (!main) return;
    // An int32 allows types up to 21; those without a case fall to the default and write nothing.
    const int32_t type = value / 100000000;
    uint32_t index = static_cast<uint32_t>((value / 100000) % 1000);
    // A larger index is pulled back, not rejected: 107,000,005 has index 70 and so writes 5 to
    // word 63 of hb.
    if (index > 63) index = 63;
    // Five digits remain, so the value lies in 0..99,999 and a negative word cannot be set this
    // way.
    const int32_t word = value % 100000;
    af_TuningPtrs& t = main->tuning;
    switch (type) {
        case 1: af_tuning_set_word(t.hb, kAfTuningWords512, index, word); break;
        case 2: af_tuning_set_word(t.pd, kAfTuningWords256, index, word); break;
        case 3: af_tuning_set_word(t.ld, kAfTuningWords256, index, word); break;
        case 5: af_tuning_set_word(t.scene1, kAfTuningWords256, index, word); break;
        case 6: af_tuning_set_word(t.face, kAfTuningWords256, index, word); break;
        // Continues type 1 in the same block, since the index alone stops at 63: 700,100,009 has
        // index 1 and sets hb word 65 to 9. The reach ends at word 127.
        case 7: af_tuning_set_word(t.hb, kAfTuningWords512, index + 64, word); break;
        case 8: af_tuning_set_word(t.common, kAfTuningWords256, index, word); break;
        case 9: af_tuning_set_word(t.revs, kAfTuningWords256, index, word); break;
        default: break;
    }
    AF_LOG("*[AFParam] |==================================================\n");
    // The index shown is the limited one, and for type 7 it does not include the added 64.
    AF_LOG("*[AFParam] | manual adb %d = set %d coef[%d] = %d             \n", value, type, static_cast<int>(index), word);
    AF_LOG("*[AFParam] | (1)Hybrid (2)PD (3)LD (5)Scene2 (6)FD (7)Hybrid2 (8)common \n");
    AF_LOG("*[AFParam] |==================================================\n");
}
