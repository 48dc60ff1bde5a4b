// The parameter reload and the commands that cause it.
#include "af_param_update.h"
#include "af_device.h"

#include <string.h>

#include "af_aiseg.h"
#include "af_db_DBHandle.h"
#include "af_fdaf.h"
#include "af_frame_steps.h"
#include "af_hybrid.h"
#include "af_init.h"
#include "af_log.h"
#include "af_ltc.h"
#include "af_main.h"
#include "af_param_source.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace {

// The bytes of the key the host gives: the nine key ids.
constexpr size_t kKeyBytes = offsetof(config::af_ParamMap, af_ParamID);

// Compares the whole record, af_ParamID included, so two scenarios that lead to the same parameter
// set still count as different rows.
bool same_row(const config::af_ParamMap& a, const config::af_ParamMap& b) { return memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Modules that were not created are skipped one by one, so a device with disabled modules still
// reloads the rest.
int32_t afc_updateParameter(const af_Device& dev, const af_NvramData* block) {
    af_Main_Data* main = dev.main;
    if (!main) return 0;
    // Comes first because every later step reads its tuning through the pointers and the working
    // copy that this call renews. A null block keeps the stored NVRAM copy.
    UpdateAFParamPtr(dev, block);
    const af_TuningPtrs& t = main->tuning;

    afc_applyCommonParam(dev, t.common, t.coefs);
    if (af_Stats_Data* stats = dev.stats) Stats_SetParam(stats, t.hwthres);
    af_Table_Data* table = dev.table;
    const af_Table_Tuning focus_tuning = {t.calitable, t.hbtable, t.opticalzoom};
    // The table takes its tuning before its boundary is fitted below, and before the Hybrid step,
    // where initAF_hybrid reads the focus table's range.
    if (table) setAFParam(table, &focus_tuning);

    // Before initAF the table has no positions: fitting it to none would undo the tuned table.
    int32_t inf = table ? Table_GetInfPos(table) : 0;
    int32_t macro = table ? Table_GetMacroPos(table) : 0;
    // A non-zero camera id is enough by itself; with id 0 both ends must be set. Positions 0 and
    // 500 with id 0, for instance, skip the fitting.
    if (table && (main->locks.init.camera_id != 0 || (inf != 0 && macro != 0))) {
        int32_t first = 0;
        int32_t last = 0;
        updateAFtableBoundary(table, &inf, &macro, &first, &last);
    } else {
        AF_LOG("[updateAFtableBoundary(%d)] aftable skip before initAF (%d,%d,%d)\n", 0, inf, macro,
               t.revs ? t.revs->version : 0);
    }

    if (af_ZoomEffect_Data* ze = dev.zoom_effect) ZoomEffect_SetParam(ze, t.ze);
    if (af_FDAF_Data* fd = dev.fdaf) {
        // Without the easytuning block the face percentage is passed as 0.
        FDAF_SetParam(fd, t.face, t.easytuning ? t.easytuning->min_face_pct : 0);
        // The frame's face record carries tuning words; the next steps read the new ones.
        FDAF_GetFrameOut(fd, &main->flow.fdaf_record);
    }
    if (af_LTC_Data* ltc = dev.ltc) LTC_SetParam(ltc, t.temperr);
    if (af_PointLight_Data* pl = dev.pointlight) {
        PointLight_SetParam(pl, t.pl);
        PointLight_SetSceneCheckParam(pl, t.pl);
    }
    GetSync_Param(dev, t.dual);
    if (af_Hybrid_Data* hybrid = dev.hybrid) {
        Hybrid_SetParam(hybrid, t.pd ? t.pd->pd_enable : 0, t.ld ? t.ld->ld_enable : 0);
        // Read back after the parameters are set, so the test below sees the new enabled state. A
        // reload with the module enabled also resets its history through initAF_hybrid.
        Hybrid_GetRecord(hybrid, &main->flow.hybrid_record);
        if (main->flow.hybrid_record.enabled) initAF_hybrid(dev);
    }

    if (af_Scene_Data* scene = dev.scene) {
        // The scene module also takes the face and revs blocks, so a change in either reaches it
        // through this step.
        const af_Scene_Tuning scene_tuning = {t.scene0, t.scene1, t.scene2, t.face, t.revs, dev.id};
        Scene_SetParam(scene, &scene_tuning);
    }
    // The search adapter is part of the Main buffer, so it needs no null test of its own.
    AFSearch_SetParams(&main->search.adapter, t.search);
    // Zero for both counts leaves the change counts as the tuning gives them.
    afc_setOtConfig(dev, 0, 0);
    if (af_AISEG_Data* aiseg = dev.aiseg) AISEG_SetParam(aiseg, t.coefs);
    af_log_print("[%s] param ver %d\n", "afc_updateParameter", t.revs ? t.revs->version : 0);
    return 0;
}

void afc_setParamMapKey(const af_Device& dev, const void* key, int32_t size) {
    af_Main_Data* main = dev.main;
    if (!main || !key || size < 1) return;
    config::af_ParamMap k = {};
    // The copy stops before af_ParamID, which stays 0 in the lookup key even when the host passes
    // a longer record.
    memcpy(&k, key, static_cast<size_t>(size) < kKeyBytes ? static_cast<size_t>(size) : kKeyBytes);
    // Precedes the row lookup and the change test, which both ask the handle about the set
    // selected here.
    af_db_loadData(main->db.handle, &k, &main->db.group);
    const config::af_ParamMap* row = main->db.handle ? af_db_getParamMapOrgPtr(main->db.handle) : nullptr;
    // The row must be stored before the reload: UpdateAFParamPtr decides between database and
    // NVRAM by its af_ParamID. With no row found, the device keeps its earlier one.
    if (row) main->db.row = af_db_getParamMapOrgPtr(main->db.handle);
    // Null because no new NVRAM block comes with a key; if the new row's id is 0, the reload
    // returns to the stored copy.
    if (af_db_isParamIDChanged(main->db.handle)) afc_updateParameter(dev, nullptr);
    if (!row) return;
    af_MainParamRows& rows = main->param_rows;
    // The old row is saved before it is overwritten; in the other order both would be equal and
    // the change below would never be logged.
    rows.previous = rows.current;
    rows.current = *row;
    if (!same_row(rows.previous, rows.current)) {
        AF_LOG("[AF][DB] db_CustomIDAF %d db_ProjectIDAF %d db_SensorIDAF %d db_ActionIDAF %d db_SensorModeIDAF %d "
               "db_AppIDAF %d db_CameraModuleIDAF %d db_YUVSizeIDAF %d db_FPSIDAF %d af_ParamID %d\n",
               row->db_CustomIDAF, row->db_ProjectIDAF, row->db_SensorIDAF, row->db_ActionIDAF, row->db_SensorModeIDAF,
               row->db_AppIDAF, row->db_CameraModuleIDAF, row->db_YUVSizeIDAF, row->db_FPSIDAF, row->af_ParamID);
    }
}
