// The records the core's frame steps exchange with the module: each step asks once and reads the
// answer whole, so the module's state is not pulled word by word across a frame.
#include "af_hybrid.h"

// Copies module state into records owned by the caller, so one call gives a consistent answer. The
// setup call stores the requested source mode before it reads the words back, and the scene call
// runs the spread history before it judges focus and table range. The other two take the data as
// const and only read it.
void Hybrid_GetRecord(const af_Hybrid_Data* data, af_Hybrid_Record* out) {
    if (!out) return;
    *out = af_Hybrid_Record{};
    // Asked before the null check, so the enabled word is filled even without module data.
    out->enabled = Hybrid_IsEnabled(data);
    if (!data) return;
    const af_HybridParam& p = data->param;
    out->ap2_enabled = p.ap2_enable;
    out->md_source_active = p.md_single_enable || p.md_sub_enable ? 1 : 0;
}

void Hybrid_RunSetup(af_Hybrid_Data* data, const af_Hybrid_SetupIn* in, af_Hybrid_SetupWords* out) {
    if (in) Hybrid_SetDafIOMode(data, in->requested, in->manual, in->frame_number);
    Hybrid_GetSetupWords(data, out);
}

void Hybrid_RunSceneWords(af_Hybrid_Data* data, const af_Hybrid_SceneIn* in, af_Hybrid_SceneOut* out) {
    if (!out) return;
    *out = af_Hybrid_SceneOut{};
    if (!data || !in) return;
    // Without a set in use the thresholds stay zero from the clearing above, and the calls below
    // run with those zeros.
    if (data->thr_in_use) out->set = *data->thr_in_use;
    const af_PdThresholdSet& set = out->set;
    out->source_waiting = Hybrid_CheckTypeLimit(data, in->roi_kind, 0);
    Hybrid_UpdateHistory(data, kHybridHistSpread, nullptr, set.trigger_count, set.weak_in_use, &out->spread);
    out->in_focus = Hybrid_CalcWeightedTarget(data, in->lens_pos, in->lens_comp, set.trigger_thr_inf,
                                              set.trigger_thr_mac, in->table_count);
    out->range = Hybrid_FindTableIndex(in->table_pos, in->table_count, in->table_offset, in->lens_pos, in->lens_comp,
                                       &out->table_index);
}

void Hybrid_GetPrepareWords(const af_Hybrid_Data* data, int32_t roi_kind, af_Hybrid_PrepareWords* out) {
    if (!out) return;
    *out = af_Hybrid_PrepareWords{};
    if (!data) return;
    Hybrid_GetActiveThresholds(data, &out->conf_threshold, &out->wait_max);
    const af_PdReception& r = data->reception;
    // Indexed by ROI kind: 1 AP, 2 OT, 3 FD, 4 centre. Entry 0 only pads the table; the range
    // check keeps other kinds from indexing it.
    const int32_t waits[5] = {0, r.wait_ap, r.wait_ot, r.wait_fd, r.wait_cen};
    out->has_source = roi_kind >= 1 && roi_kind <= 4 ? 1 : 0;
    out->wait_count = out->has_source ? waits[roi_kind] : 0;
    out->wait_cen = r.wait_cen;
    out->wait_ap = r.wait_ap;
    out->wait_fd = r.wait_fd;
}
