// The recording doubles of the AF core's tests.
#include "af_core_doubles.h"

#include "af_fdaf.h"
#include "af_hybrid.h"
#include "af_main.h"
#include "af_pointlight.h"
#include "af_stats.h"
#include "af_syncaf.h"
#include "af_table.h"
#include "af_zoomeffect.h"

namespace af_core_doubles {

std::vector<int32_t> states_in(const af_Main_Data* main, int32_t frame_number) {
    std::vector<int32_t> out;
    const af_MainStateHistory& h = main->history;
    for (int32_t k = 1; k <= kAfStateHistoryCount; ++k) {
        const af_StateHistoryEntry& e = h.entries[(h.index + k) % kAfStateHistoryCount];
        if (e.frame == frame_number) out.push_back(e.state);
    }
    return out;
}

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

int32_t FDAF_GetFaceOption0(const af_FDAF_Data*) { return modules().face_option0; }

void SyncAF_SetAfState(af_SyncAF_Data* data, int32_t state) {
    if (data) af_core_doubles::syncaf().states.push_back(state);
}

int32_t SyncAF_GetManualOtpMid(const af_SyncAF_Data*) { return af_core_doubles::syncaf().manual_otp_mid; }

void SyncAF_SetOtpMid(af_SyncAF_Data* data, int32_t otp_mid) {
    if (data) af_core_doubles::syncaf().otp_mids.push_back(otp_mid);
}

void Stats_SetFilter(af_Stats_Data*, int32_t filter) { modules().filters_set.push_back(filter); }

void Stats_UpdateHwConfig(af_Stats_Data*, int32_t iso, const af_Rect* area, int32_t, af_HwConfig*, int32_t*) {
    modules().hw_updates.push_back({iso, area->x, area->y, area->w, area->h});
}

int32_t ZoomEffect_IsEnabled(const af_ZoomEffect_Data*, int32_t roi_sel) {
    return roi_sel == modules().zoom_effect_roi ? 1 : 0;
}

int32_t Table_GetInfPos(const af_Table_Data*) { return modules().inf_pos; }

int32_t Table_GetMacroPos(const af_Table_Data*) { return modules().macro_pos; }

int32_t Table_ConvertPosByZoom(const af_Table_Data*, int32_t zoom, int32_t focus, int32_t target_zoom) {
    return focus + modules().convert_gain * (target_zoom - zoom);
}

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

int32_t SyncAF_GetSyncPhase(const af_SyncAF_Data*) { return af_core_doubles::syncaf().sync_phase; }

int32_t SyncAF_GetFdWait(const af_SyncAF_Data*, int32_t* frame) {
    if (frame) *frame = af_core_doubles::syncaf().fd_wait_frame;
    return af_core_doubles::syncaf().fd_wait;
}

void SyncAF_EndFdWait(af_SyncAF_Data*, int32_t lens_pos) {
    af_core_doubles::syncaf().fd_wait = 0;
    af_core_doubles::syncaf().fd_wait_ends.push_back(lens_pos);
}

int32_t Hybrid_CheckTypeLimit(const af_Hybrid_Data*, int32_t roi_kind, int32_t limit) {
    return roi_kind >= 1 && roi_kind <= 4 && modules().wait_counts[roi_kind] > limit ? 1 : 0;
}

int32_t Hybrid_IsTypeLimitZero(const af_Hybrid_Data*, int32_t roi_kind) {
    return roi_kind >= 1 && roi_kind <= 4 && modules().wait_counts[roi_kind] == 0 ? 1 : 0;
}

void Hybrid_GetActiveThresholds(const af_Hybrid_Data*, int32_t* confidence_threshold, int32_t* wait_max) {
    *confidence_threshold = modules().conf_threshold;
    *wait_max = modules().wait_max;
}

int32_t Hybrid_RunTracking(af_Hybrid_Data* data) {
    modules().hybrid_track_inputs.push_back(data->track_in);
    data->track_out = modules().hybrid_track_answer;
    return 0;
}

void Hybrid_ResetTracking(af_Hybrid_Data*, int32_t frame_number, int32_t compensation) {
    modules().tracking_resets.push_back({frame_number, compensation});
}

void Stats_ClearOptActive(af_Stats_Data*) { ++modules().opt_active_clears; }

void Stats_RequestConfigUpdate(af_Stats_Data*) { ++modules().config_update_requests; }

int32_t FDAF_IsInputValid(const af_FDAF_Data*) { return modules().fd_valid; }

int32_t FDAF_GetFaceOption1(const af_FDAF_Data*) { return modules().face_option1; }

void FDAF_ResetCounters(af_FDAF_Data*) { ++modules().fdaf_resets; }

void ZoomEffect_SetLensPos(af_ZoomEffect_Data*, int32_t lens_pos) { modules().ze_lens_positions.push_back(lens_pos); }

void ZoomEffect_SetStepSize(af_ZoomEffect_Data*, int32_t step_size) { modules().ze_step_sizes.push_back(step_size); }

int32_t ZoomEffect_GetPrepareCount(const af_ZoomEffect_Data*) { return modules().ze_prepare_count; }

void ZoomEffect_SetPrepareCount(af_ZoomEffect_Data*, int32_t count) { modules().ze_prepare_count = count; }

void ZoomEffect_SetPrepareInputs(af_ZoomEffect_Data*, const af_ZoomEffect_PrepareIn* in) {
    modules().ze_prepare_inputs.push_back(*in);
}

void ZoomEffect_GetPreparePos(af_ZoomEffect_Data*, af_Rect* window) { *window = modules().ze_window; }

void AFShowItem_AFTable(af_Table_Data*, int32_t temp_error, int32_t temp_switch, int32_t show_flags) {
    modules().show_items.push_back({temp_error, temp_switch, show_flags});
}

int32_t af_md_setOtConfig(af_md_Context* context, const af_md_OtConfig* config) {
    modules().ot_contexts.push_back(context);
    modules().ot_configs.push_back(*config);
    return 0;
}
