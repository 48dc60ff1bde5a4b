// The spot window's checks: whether the spot takes over from the centre.
#include <stdlib.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// The counter moved by `step`, the result, and the threshold and limit of the next frame.
int32_t spotStep(af_Hybrid_Data* data, int32_t step, int32_t prev_mode) {
    af_PdChoiceState& st = data->choice;
    const int32_t sum = st.spot_counter + step;
    // The counter stays within 0 to 2, so two gains in a row from 0 give 104 and then 101, and one
    // loss from 2 falls back to 104. The pending-switch query treats 104 as undecided.
    st.spot_counter = af_ClampI32(sum, 0, 2);
    st.spot_result = sum >= 2 ? 101 : (sum == 1 ? 104 : 102);
    const int32_t spot_pd = data->param.hb ? data->param.hb->spot_pd : 0;
    const bool wins = sum > 1 || (sum == 1 && prev_mode == 5);
    // A winning spot faces a bar 2 lower on the next frame, 8 for a setting of 10, so small
    // changes do not flip it.
    st.spot_thr = af_ClampI32(wins ? af_SatI32(static_cast<int64_t>(spot_pd) - 2) : spot_pd, 0, 100);
    st.spot_sat_limit = wins ? 4 : 5;
    return st.spot_result;
}

}  // namespace

int32_t Hybrid_SpotDistanceCheck(af_Hybrid_Data* data, int32_t centre_dac, int32_t prev_mode) {
    if (!data) return 102;
    const af_HybridFrameInput& in = data->frame_in;
    const af_PdKindRecord& spot = data->reception.spot;
    const af_PdChoiceState& st = data->choice;
    const int64_t span = llabs(static_cast<int64_t>(in.mac) - in.inf);
    // Signed percentage of the lens span: a spot at 260 against a centre at 200 over 400 gives 15.
    const int32_t d = span == 0 ? 0 : af_SatI32((static_cast<int64_t>(spot.dac) - centre_dac) * 100 / span);
    // Copied first because spotStep overwrites both for the next frame, while the log shows the
    // values used here.
    const int32_t thr = st.spot_thr, limit = st.spot_sat_limit;
    const bool gain = data->param.pd_set.weak_in_use < spot.confidence && thr < d && in.sat_ratio < limit;
    const int32_t result = spotStep(data, gain ? 1 : -1, prev_mode);
    AF_LOG("\n[HB][SpotPD] cen %d spt %d, diff %d, min thr %d, ", centre_dac, spot.dac, d, thr);
    AF_LOG("Spct %d(%d) chg %d res %d\n", in.sat_ratio, limit, st.spot_counter, result);
    return result;
}

int32_t Hybrid_SpotSaturationCheck(af_Hybrid_Data* data, int32_t prev_mode) {
    if (!data) return 102;
    const af_PdKindRecord& spot = data->reception.spot;
    const int32_t thr = data->choice.spot_thr;
    const int32_t result = spotStep(data, spot.saturation > 0 && spot.saturation > thr ? 1 : -1, prev_mode);
    AF_LOG("\n[HB][SpotPD_pl] sat %d thr %d chg %d res %d\n ", spot.saturation, thr, data->choice.spot_counter, result);
    return result;
}
