// The recording doubles of the per-frame steps' tests. Each group below replaces one neutral
// file of a module whole (the linker then takes none of that file).
#include "af_frame_doubles.h"

#include "af_fdaf.h"
#include "af_stats.h"

namespace af_frame_doubles {

Modules& modules() {
    static Modules m;
    return m;
}

}  // namespace af_frame_doubles

using af_frame_doubles::modules;

// table/af_table_query.cpp
void Table_GetShowTable(const af_Table_Data*, af_Table_Show* out) { *out = modules().show; }
void Table_GetTableBoundary(const af_Table_Data*, int32_t* first, int32_t* last, int32_t kind) {
    const int32_t* b = kind == 1 ? modules().hb_boundary : modules().boundary;
    if (first) *first = b[0];
    if (last) *last = b[1];
}
int32_t Table_GetInfPos(const af_Table_Data*) { return modules().inf_pos; }
int32_t Table_GetMacroPos(const af_Table_Data*) { return modules().macro_pos; }
int32_t Table_ConvertPosByZoom(const af_Table_Data*, int32_t, int32_t focus, int32_t) { return focus; }
void Table_GetPosture(const af_Table_Data*, af_Table_Posture* out) { *out = modules().posture; }
void Table_SetLastPostComp(af_Table_Data*, int32_t) {}
void AFShowItem_AFTable(af_Table_Data*, int32_t, int32_t, int32_t) {}

// table/af_table_words.cpp
void Table_SetCommonWords(af_Table_Data*, int32_t inf_pos, int32_t posture_comp) {
    modules().table_common.push_back({inf_pos, posture_comp});
}
void Table_GetIndexWords(const af_Table_Data*, af_Table_IndexWords* out) { *out = modules().index_words; }

// stats/af_stats_winstat.cpp
uint64_t Stats_GetWinStat(const af_Stats_Data*, int32_t item, int32_t index) {
    modules().stat_calls.push_back({item, index});
    return static_cast<uint64_t>(item * 1000 + index);
}
// The window information shares the window statistics' file: no histogram.
void Stats_GetWinInfo(const af_Stats_Data*, char, int32_t out[32]) {
    for (int32_t k = 0; k < 32; ++k) out[k] = 0;
}
void Stats_SetFilter(af_Stats_Data*, int32_t) {}
void Stats_UpdateHwConfig(af_Stats_Data*, int32_t iso, const af_Rect* area, int32_t, af_HwConfig*, int32_t*) {
    modules().hw_updates.push_back({iso, area->x, area->y, area->w, area->h});
}
void Stats_ClearOptActive(af_Stats_Data*) { modules().opt_active.push_back(0); }
void Stats_RequestConfigUpdate(af_Stats_Data*) {}

// stats/af_stats_frame.cpp
void Stats_SetStatGain(af_Stats_Data*, int32_t gain) { modules().stat_gain = gain; }
void Stats_SetOptActive(af_Stats_Data*) { modules().opt_active.push_back(1); }
int32_t Stats_GetSceneWinNum(const af_Stats_Data*) { return modules().scene_win_num; }
int64_t Stats_GetValue(const af_Stats_Data*, int32_t type, int32_t set, int32_t index) {
    return type * 100000 + set * 1000 + index;
}
int32_t Stats_GetHistogram(af_Stats_Data*, int32_t out[12]) {
    for (int32_t i = 0; i < 12; ++i) out[i] = modules().histogram[i];
    return 0;
}
void Stats_ResetFVHistory(af_Stats_Data*) { ++modules().fv_resets; }
void Stats_ClearFVHistory(af_Stats_Data*) { ++modules().fv_clears; }
void Stats_ResetHistHistory(af_Stats_Data*) {}
void Stats_ClearHistHistory(af_Stats_Data*) {}
void Stats_GetSpotWindow(const af_Stats_Data*, af_Rect* out) { *out = modules().spot; }
int64_t Stats_GetFaceFv(const af_Stats_Data*, int32_t set) { return modules().face_fvs[set]; }

// stats/af_stats_frame.cpp: the frame record carries the scene windows' and face windows' values
// as the getters above answer them.
void Stats_RunFrame(af_Stats_Data*, const af_Stats_FrameIn*, af_Stats_FrameOut* out) {
    if (!out) return;
    *out = af_Stats_FrameOut{};
    af_Stats_FrameScene& sc = out->scene;
    sc.count = modules().scene_win_num;
    for (int32_t k = 0; k < kStatsSceneMax; ++k) {
        sc.fv[k] = Stats_GetValue(nullptr, 7, 1, k);
        sc.g[k] = static_cast<uint64_t>(45000 + k);
        sc.r[k] = static_cast<uint64_t>(46000 + k);
        sc.b[k] = static_cast<uint64_t>(47000 + k);
    }
    sc.sat_ratio = 8000;
    out->items.scene_sat = 7000;
    for (int32_t k = 0; k < 4; ++k) out->face_fv[k] = modules().face_fvs[k];
}
int32_t Stats_GetDebugWord(const af_Stats_Data* s) { return s ? s->frame_number : 0; }
void Stats_GetDebugWords(const af_Stats_Data*, int32_t out[4]) {
    for (int32_t i = 0; i < 4; ++i) out[i] = 0;
}

// sync/af_syncaf_frame.cpp
void SyncAF_GetFrameWords(const af_SyncAF_Data*, af_SyncAF_FrameWords* out) { *out = modules().sync; }
void SyncAF_SetSlaveCountdown(af_SyncAF_Data*, int32_t count) { modules().sync.slave_countdown = count; }
void SyncAF_ClearFirstLaunch(af_SyncAF_Data*) { modules().sync.first_launch = 0; }
void SyncAF_SetMasterFdStatus(af_SyncAF_Data*, int32_t fd_status) { modules().fd_status_given.push_back(fd_status); }
int32_t SyncAF_TakeNewResult(af_SyncAF_Data*, int32_t* dac, int32_t* peer_ref) {
    if (!modules().sync_new) return 0;
    modules().sync_new = 0;
    *dac = modules().sync_dac;
    *peer_ref = modules().peer_ref;
    return 1;
}
void SyncAF_SetFirstLaunch(af_SyncAF_Data*, int32_t first_launch) { modules().sync.first_launch = first_launch; }
void SyncAF_SetMasterWords(af_SyncAF_Data*, int32_t soft_ae_stable, const af_Rect*, int32_t, int32_t, int32_t) {
    modules().master_soft_given.push_back(soft_ae_stable);
}
int32_t SyncAF_GetMasterSoftAeStable(const af_SyncAF_Data*) { return modules().master_soft; }
void SyncAF_RefreshReferences(af_SyncAF_Data*, int32_t, int32_t lens_pos) { modules().refreshed_pos = lens_pos; }

// scene/af_scene_frame.cpp
int32_t Scene_UpdateRefFlag(af_Scene_Data*, int32_t* fv_history_reset, int32_t* fv_history_clear) {
    *fv_history_reset = modules().fv_history_reset;
    *fv_history_clear = modules().fv_history_clear;
    return 0;
}
void Scene_GetFrameWords(const af_Scene_Data*, af_Scene_FrameWords* out) { *out = modules().scene; }
void scd_resetFaceRef(af_Scene_Data*) {}
void Scene_SetMTrig(af_Scene_Data*) {}

// mf/af_mf_scan.cpp
void MF_GetScanControl(const af_MF_Data*, af_MF_ScanControl* out) { *out = modules().scan; }
void MF_SetScanControl(af_MF_Data*, const af_MF_ScanControl* in) { modules().scan = *in; }
void MF_SetLensGroup(af_MF_Data*, const int32_t steps[4], int32_t word36) {
    modules().lens_group = {steps[0], steps[1], steps[2], steps[3], word36};
}
void runAFLocalFullScan(af_MF_Data*, const af_MF_LocalScanInput* in, af_MF_ScanResult* out) {
    modules().local_scans.push_back(*in);
    *out = modules().scan_result;
    modules().scan.state = modules().local_state_after;
}
void runAFFullScan(af_MF_Data*, const af_MF_FullScanInput* in, af_MF_ScanResult* out) {
    modules().full_scans.push_back(*in);
    *out = modules().scan_result;
}

// face/af_fdaf_frame.cpp
void FDAF_GetSceneWords(const af_FDAF_Data*, int32_t face[32], int32_t* face_option1) {
    for (int32_t i = 0; i < 32; ++i) face[i] = modules().face_block[i];
    *face_option1 = modules().face_option1;
}
void FDAF_GetFvWords(const af_FDAF_Data*, af_FDAF_FvWords* out) { *out = modules().fv_words; }
void FDAF_SetFaceFvs(af_FDAF_Data*, const int64_t*, int64_t fv, int32_t force_lm_ext) {
    modules().face_fv = fv;
    modules().force_lm_ext = force_lm_ext;
}
const void* FDAF_GetFaceRecords(const af_FDAF_Data*) { return nullptr; }
