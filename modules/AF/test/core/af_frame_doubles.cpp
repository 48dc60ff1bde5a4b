// The recording doubles of the per-frame steps' tests. Each group below replaces one neutral
// file of a module whole (the linker then takes none of that file).
#include "af_frame_doubles.h"

#include "af_fdaf.h"

namespace af_frame_doubles {

// One function-local static holds everything the doubles answer and record, so values and recorded
// calls carry over from one test to the next in the same process until a test assigns a fresh
// Modules.
Modules& modules() {
    static Modules m;
    return m;
}

}  // namespace af_frame_doubles

using af_frame_doubles::modules;

// table/af_table_query.cpp
void Table_GetShowTable(const af_Table_Data*, af_Table_Show* out) { *out = modules().show; }
// Kind 1 selects the hybrid table's ends and any other kind the AF table's. Either output pointer
// may be null when the caller wants one end only.
void Table_GetTableBoundary(const af_Table_Data*, int32_t* first, int32_t* last, int32_t kind) {
    const int32_t* b = kind == 1 ? modules().hb_boundary : modules().boundary;
    if (first) *first = b[0];
    if (last) *last = b[1];
}
int32_t Table_GetInfPos(const af_Table_Data*) { return modules().inf_pos; }
int32_t Table_GetMacroPos(const af_Table_Data*) { return modules().macro_pos; }
// Hands the focus position back unchanged, so zoom shifts nothing and expected positions can be
// written as plain table values.
int32_t Table_ConvertPosByZoom(const af_Table_Data*, int32_t, int32_t focus, int32_t) { return focus; }
void Table_GetPosture(const af_Table_Data*, af_Table_Posture* out) { *out = modules().posture; }
void Table_SetLastPostComp(af_Table_Data*, int32_t) {}
void AFShowItem_AFTable(af_Table_Data*, int32_t, int32_t, int32_t) {}

// table/af_table_words.cpp
void Table_SetCommonWords(af_Table_Data*, int32_t inf_pos, int32_t posture_comp) {
    // Appends rather than overwrites, so a test can check the number and order of the calls as
    // well as their values.
    modules().table_common.push_back({inf_pos, posture_comp});
}
void Table_GetIndexWords(const af_Table_Data*, af_Table_IndexWords* out) { *out = modules().index_words; }

// hybrid/af_hybrid_core.cpp
int32_t Hybrid_IsEnabled(const af_Hybrid_Data*) { return modules().hybrid_enabled; }
// The comparison is strict: with a limit of 3, a wait count of 3 answers 0 and 4 answers 1. The
// ROI kind is ignored.
int32_t Hybrid_CheckTypeLimit(const af_Hybrid_Data*, int32_t, int32_t limit) { return modules().wait_count > limit ? 1 : 0; }
int32_t Hybrid_IsTypeLimitZero(const af_Hybrid_Data*, int32_t) { return modules().wait_count == 0 ? 1 : 0; }
void Hybrid_GetActiveThresholds(const af_Hybrid_Data*, int32_t* confidence_threshold, int32_t* wait_max) {
    *confidence_threshold = modules().conf_threshold;
    *wait_max = 0;
}
void Hybrid_ResetTracking(af_Hybrid_Data*, int32_t, int32_t) {}

// sync/af_syncaf_frame.cpp
void SyncAF_GetFrameWords(const af_SyncAF_Data*, af_SyncAF_FrameWords* out) { *out = modules().sync; }
// Writes into the same record that SyncAF_GetFrameWords copies out, so a later read sees the new
// countdown.
void SyncAF_SetSlaveCountdown(af_SyncAF_Data*, int32_t count) { modules().sync.slave_countdown = count; }
void SyncAF_ClearFirstLaunch(af_SyncAF_Data*) { modules().sync.first_launch = 0; }
void SyncAF_SetMasterFdStatus(af_SyncAF_Data*, int32_t fd_status) { modules().fd_status_given.push_back(fd_status); }
int32_t SyncAF_TakeNewResult(af_SyncAF_Data*, int32_t* dac, int32_t* peer_ref) {
    // A result is handed out once: taking it clears the flag, and further calls return 0 with both
    // outputs untouched until a test sets sync_new again.
    if (!modules().sync_new) return 0;
    modules().sync_new = 0;
    *dac = modules().sync_dac;
    *peer_ref = modules().peer_ref;
    return 1;
}
void SyncAF_SetFirstLaunch(af_SyncAF_Data*, int32_t first_launch) { modules().sync.first_launch = first_launch; }
void SyncAF_SetMasterWords(af_SyncAF_Data*, int32_t soft_ae_stable, const af_Rect*, int32_t, int32_t, int32_t) {
    // Recorded apart from master_soft, so a word handed over here does not come back through
    // SyncAF_GetMasterSoftAeStable.
    modules().master_soft_given.push_back(soft_ae_stable);
}
int32_t SyncAF_GetMasterSoftAeStable(const af_SyncAF_Data*) { return modules().master_soft; }
void SyncAF_RefreshReferences(af_SyncAF_Data*, int32_t, int32_t lens_pos) { modules().refreshed_pos = lens_pos; }

// scene/af_scene_frame.cpp
int32_t Scene_UpdateRefFlag(af_Scene_Data*, int32_t* fv_history_reset, int32_t* fv_history_clear) {
    *fv_history_reset = modules().fv_history_reset;
    *fv_history_clear = modules().fv_history_clear;
    // Reading does not clear the two flags, so a request repeats on each call until the test
    // resets it.
    return 0;
}
void Scene_GetFrameWords(const af_Scene_Data*, af_Scene_FrameWords* out) { *out = modules().scene; }
void scd_resetFaceRef(af_Scene_Data*) {}
void Scene_SetMTrig(af_Scene_Data*) {}

// mf/af_mf_scan.cpp
void MF_GetScanControl(const af_MF_Data*, af_MF_ScanControl* out) { *out = modules().scan; }
void MF_SetScanControl(af_MF_Data*, const af_MF_ScanControl* in) { modules().scan = *in; }
void MF_SetLensGroup(af_MF_Data*, const int32_t steps[4], int32_t word36) {
    // Replaces the previous entry, keeping only the last call: steps 0, 1, 0, 0 with word 4 give
    // {0, 1, 0, 0, 4}.
    modules().lens_group = {steps[0], steps[1], steps[2], steps[3], word36};
}
void runAFLocalFullScan(af_MF_Data*, const af_MF_LocalScanInput* in, af_MF_ScanResult* out) {
    modules().local_scans.push_back(*in);
    *out = modules().scan_result;
    // Moves the shared scan control to the state the test chose, which the next MF_GetScanControl
    // returns. The default of 1 persists across frames; setting 0 makes the following read show
    // state 0.
    modules().scan.state = modules().local_state_after;
}
void runAFFullScan(af_MF_Data*, const af_MF_FullScanInput* in, af_MF_ScanResult* out) {
    // Unlike the local scan, this leaves scan.state alone, so only the test or MF_SetScanControl
    // changes it.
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
    // Keeps the single FV passed by value and ignores the array. The initial -1 in both fields
    // lets a test tell that no call came.
    modules().face_fv = fv;
    modules().force_lm_ext = force_lm_ext;
}
const void* FDAF_GetFaceRecords(const af_FDAF_Data*) { return nullptr; }
