/*
 * Finds where a tuning slot's values start inside af_TuningSlots, treating the struct as one run
 * of 32-bit words. A table built from the field offsets gives each slot's first word, and a
 * compile-time walk proves that table agrees with the value counts before the lookup can use it.
 */
#include "af_tuning_slots.h"

namespace {

// Word index of each slot's first value; the static check below keeps it in step with the struct.
constexpr int32_t kFirstWord[kAfTuningSlotCount] = {
    offsetof(af_TuningSlots, db_id_assign) / 4,        offsetof(af_TuningSlots, awb_params) / 4,
    offsetof(af_TuningSlots, dac_access) / 4,          offsetof(af_TuningSlots, info_get) / 4,
    offsetof(af_TuningSlots, prop_reset) / 4,          offsetof(af_TuningSlots, ai_seg) / 4,
    offsetof(af_TuningSlots, back_jump_param) / 4,     offsetof(af_TuningSlots, bracket_shift) / 4,
    offsetof(af_TuningSlots, conti_fs_en) / 4,         offsetof(af_TuningSlots, full_scan_mode) / 4,
    offsetof(af_TuningSlots, full_scan_param) / 4,     offsetof(af_TuningSlots, full_scan_step) / 4,
    offsetof(af_TuningSlots, global_ctrl) / 4,         offsetof(af_TuningSlots, hw_cali_param) / 4,
    offsetof(af_TuningSlots, hw_cali_trigger) / 4,     offsetof(af_TuningSlots, hw_set_filter) / 4,
    offsetof(af_TuningSlots, hw_set_min_thr) / 4,      offsetof(af_TuningSlots, hw_set_sgg) / 4,
    offsetof(af_TuningSlots, inf_scn_data_en) / 4,     offsetof(af_TuningSlots, interval10) / 4,
    offsetof(af_TuningSlots, interval_n) / 4,          offsetof(af_TuningSlots, local_scan_range) / 4,
    offsetof(af_TuningSlots, lock_en) / 4,             offsetof(af_TuningSlots, ltc_set_dist_info) / 4,
    offsetof(af_TuningSlots, ltc_tuning) / 4,          offsetof(af_TuningSlots, multi_cam_ctrl) / 4,
    offsetof(af_TuningSlots, pl_scene_check) / 4,      offsetof(af_TuningSlots, set_convg_pos) / 4,
    offsetof(af_TuningSlots, set_state) / 4,           offsetof(af_TuningSlots, show_info_mode) / 4,
    offsetof(af_TuningSlots, sync_param) / 4,          offsetof(af_TuningSlots, zec_cali) / 4,
    offsetof(af_TuningSlots, zoom_track_dac_info) / 4, offsetof(af_TuningSlots, zoom_track_info) / 4,
    offsetof(af_TuningSlots, zoom_track_mode) / 4,
};

// Adds up the counts and expects each slot to start at the running total: with counts 2 and 3, the
// first three slots must start at words 0, 2 and 5. A reordered field, a gap or a wrong count
// breaks the match.
constexpr bool RunsAreContiguous() {
    int32_t word = 0;
    for (int32_t s = 0; s < kAfTuningSlotCount; ++s) {
        if (kFirstWord[s] != word) return false;
        word += kAfTuningSlotValueCount[s];
    }
    // The loop tests only starts, so the last slot's count is checked here, against the total.
    return word == kAfTuningSlotWords;
}
static_assert(RunsAreContiguous(), "every slot's run follows the one before, as the value counts say");

}  // namespace

int32_t* af_TuningSlotValues(af_TuningSlots* slots, int32_t slot) {
    if (slots == nullptr || slot < 0 || slot >= kAfTuningSlotCount) return nullptr;
    // The addition steps in int32_t units, which is why the table holds byte offsets divided by 4.
    // Reading beyond the slot's own count runs into the next slot.
    return reinterpret_cast<int32_t*>(slots) + kFirstWord[slot];
}
