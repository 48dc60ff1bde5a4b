// The recording doubles of the AF core's tests.
#include "af_core_doubles.h"

#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_pointlight.h"
#include "af_scene.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace af_core_doubles {

SyncAFDouble& syncaf() {
    static SyncAFDouble d;
    return d;
}

ModulesDouble& modules() {
    static ModulesDouble d;
    return d;
}

}  // namespace af_core_doubles

using af_core_doubles::modules;

int32_t Hybrid_IsEnabled(const af_Hybrid_Data*) { return modules().hybrid_enabled; }

void Table_GetShowTable(const af_Table_Data*, af_Table_Show* out) {
    out->count = modules().show_count;
    for (int32_t i = 0; i < kAfTableShowMax; ++i) out->pos[i] = modules().show_pos[i];
}

void Table_GetTableBoundary(const af_Table_Data*, int32_t* first, int32_t* last, int32_t kind) {
    const int32_t* b = kind == 1 ? modules().hb_boundary : modules().boundary;
    if (first) *first = b[0];
    if (last) *last = b[1];
}

uint64_t Stats_GetWinStat(const af_Stats_Data*, int32_t item, int32_t sub) {
    modules().stat_calls.push_back({item, sub});
    return modules().stat_value;
}

int32_t FDAF_GetFaceOption0(const af_FDAF_Data*) { return modules().face_option0; }

int32_t PointLight_GetScntLimit(const af_PointLight_Data*) { return modules().pl_scnt_limit; }

int32_t Scene_GetFilterFlag(const af_Scene_Data*) { return modules().scene_filter; }

void Scene_ClearMTrig(af_Scene_Data*) { ++modules().clear_mtrig_calls; }

void SyncAF_SetAfState(af_SyncAF_Data* data, int32_t state) {
    if (data) af_core_doubles::syncaf().states.push_back(state);
}

int32_t SyncAF_GetManualOtpMid(const af_SyncAF_Data*) { return af_core_doubles::syncaf().manual_otp_mid; }

void SyncAF_SetOtpMid(af_SyncAF_Data* data, int32_t otp_mid) {
    if (data) af_core_doubles::syncaf().otp_mids.push_back(otp_mid);
}

void Stats_SetFilter(af_Stats_Data*, int32_t filter) { modules().filters_set.push_back(filter); }

void Stats_UpdateHwConfig(af_Stats_Data*, int32_t iso, const af_Rect* area, af_HwConfig*) {
    modules().hw_updates.push_back({iso, area->x, area->y, area->w, area->h});
}

void PointLight_ResetForRun(af_PointLight_Data*) { ++modules().pl_resets; }

int32_t PointLight_GetTableDivisor(const af_PointLight_Data*) { return modules().pl_divisor; }

int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data*, int32_t roi_sel) {
    return roi_sel == modules().zoom_effect_roi ? 1 : 0;
}

int32_t Table_GetInfPos(const af_Table_Data*) { return modules().inf_pos; }

int32_t Table_GetMacroPos(const af_Table_Data*) { return modules().macro_pos; }

int32_t Table_ConvertPosByZoom(const af_Table_Data*, int32_t zoom, int32_t focus, int32_t target_zoom) {
    return focus + modules().convert_gain * (target_zoom - zoom);
}

uint32_t Scene_GetStatusBits(const af_Scene_Data*) { return modules().scene_bits; }

void Scene_UpdateFocusingRef(af_Scene_Data*) { ++modules().focusing_ref_updates; }

void ZoomTrack_SetConverter(af_ZoomPosConverter converter, void* context) {
    modules().converter = converter;
    modules().converter_context = context;
}

void ZoomTrack_Run(af_ZoomTrack_Data*, af_ZoomTrack_Record* record) {
    modules().track_runs.push_back(*record);
    const af_ZoomTrack_Record& a = modules().track_answer;
    record->mov_state = a.mov_state;
    record->expected_zoom = a.expected_zoom;
    record->expected_focus = a.expected_focus;
    record->zoom_speed = a.zoom_speed;
    record->focus_speed = a.focus_speed;
}

void Table_GetPosture(const af_Table_Data*, af_Table_Posture* out) {
    out->post_comp = modules().post_comp;
    out->last_comp = modules().last_comp;
    out->scale = modules().posture_scale;
}

void Table_SetLastPostComp(af_Table_Data*, int32_t last_comp) { modules().last_comp_set.push_back(last_comp); }

int32_t SyncAF_GetSyncMode(const af_SyncAF_Data*) { return af_core_doubles::syncaf().sync_mode; }

int32_t af_md_setOtConfig(uint32_t device, const af_md_OtConfig* config) {
    modules().ot_devices.push_back(device);
    modules().ot_configs.push_back(*config);
    return 0;
}
