// The state machine's queries around a hybrid move: the threshold set's weak threshold and wait
// max for the Prepare states, and the tracking state's reset when a move begins.
#include <string.h>

#include "af_hybrid.h"
#include "af_numeric.h"

void Hybrid_GetActiveThresholds(const af_Hybrid_Data* data, int32_t* confidence_threshold, int32_t* wait_max) {
    const af_PdThresholdSet* t = data ? data->thr_in_use : nullptr;
    if (confidence_threshold) *confidence_threshold = t ? t->weak_in_use : 0;
    if (wait_max) *wait_max = t ? t->wait_max : 0;
}

void Hybrid_ResetTracking(af_Hybrid_Data* data, int32_t frame_number, int32_t compensation) {
    if (!data) return;
    af_HybridTrackState& st = data->track;
    memset(&data->track_out, 0, sizeof data->track_out);
    memset(st.hist_pos, 0, sizeof st.hist_pos);
    memset(st.hist_fv, 0, sizeof st.hist_fv);
    st.hist_index = 0;
    memset(st.hunt_ring, 0, sizeof st.hunt_ring);
    st.hunt_index = 0;
    st.frame_counter = 0;
    st.move_state = 0;
    st.low_conf_count = 0;
    st.move_frames = 0;
    st.source2_count = 0;
    st.iso_count = 0;
    st.source0_count = 0;
    // Wide: the frame number and the host's target are not trusted to stay clear of the int32 ends.
    st.last_move_frame = af_SatI32(static_cast<int64_t>(frame_number) - 1);
    st.conf_offset = af_SatI32(static_cast<int64_t>(data->multi_result[0]) - compensation);
    st.one_shot_result = 104;
}
