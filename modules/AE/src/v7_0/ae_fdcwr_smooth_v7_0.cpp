// Face CWR smoothing: the scene target keeps the face link CWR of recent frames in two rings so
// that face metering does not pump when the face luminance jitters. The short ring gives a trimmed
// mean (the extremes left out); the long FIR ring gives a plain mean, the mean of a shorter second
// window and the start-to-end difference the scene target reads as a stability measure. Zero slots
// never count, so a freshly cleared ring smooths over the frames stored since.
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_fdcwr_smooth.h"
#include "ae_hist_ring.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_wide_arith.h"
#include "ae_targets_v7_0.h"

namespace {

}  // namespace

// The v7_0 members read the instance's face state, stable flag and tuning.
ae_fdcwr_smooth_in fdcwr_smooth_inputs_v7_0(ae_algo_data* instance) {
    const ae_v7_0_state& s = *v7_0_state(instance);
    const ae_face_Param& t = ae_tuning_group_v7_0(instance)->face;
    ae_fdcwr_smooth_in in{};
    in.sensor_id = static_cast<int32_t>(instance->sensor_id);
    in.face_count = s.face_track.area.count;
    in.face_frame_counter = s.face_track.area.frame_counter;
    in.stable = s.common.stable.is_stable;
    fdcwr_smooth_tuning(t, &in);
    return in;
}

namespace {

ae_fdcwr_smooth_state* v7_0_smooth(ae_algo_data* instance) { return &v7_0_state(instance)->face_track.cwr_smooth; }

}  // namespace

void check_fdcwr_smooth_v7_0(ae_algo_data* instance, int32_t frames) {
    ae_fdcwr_smooth_store(v7_0_smooth(instance), fdcwr_smooth_inputs_v7_0(instance), frames, ae_policy_v7_0);
}

int32_t get_fdcwr_smooth_v7_0(ae_algo_data* instance) {
    return ae_fdcwr_smooth_mean(v7_0_smooth(instance), fdcwr_smooth_inputs_v7_0(instance), ae_policy_v7_0);
}

void check_fdcwr_smooth_fir_v7_0(ae_algo_data* instance, int32_t frames, int32_t reset) {
    ae_fdcwr_fir_store(v7_0_smooth(instance), fdcwr_smooth_inputs_v7_0(instance), frames, reset, ae_policy_v7_0);
}

int32_t hist_fdcwr_smooth_fir(ae_algo_data* instance) {
    return ae_fdcwr_fir_mean(v7_0_smooth(instance), fdcwr_smooth_inputs_v7_0(instance), ae_policy_v7_0);
}

int32_t get_fdcwr_smooth_iir_v7_0(ae_algo_data* instance) {
    return ae_fdcwr_iir_mean(v7_0_smooth(instance), fdcwr_smooth_inputs_v7_0(instance), ae_policy_v7_0);
}
