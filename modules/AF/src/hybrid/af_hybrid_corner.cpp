// The corner windows' checks: whether a confident corner takes over from a weak centre.
#include <stdlib.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

int32_t Hybrid_CornerPdCheck(af_Hybrid_Data* data, int32_t cen_conf, int32_t* chosen) {
    if (!data || !chosen) return 102;
    const af_HybridParam& p = data->param;
    const af_PdReception& rx = data->reception;
    const af_HybridFrameInput& in = data->frame_in;
    af_PdChoiceState& st = data->choice;
    const int32_t tar_limit = p.hb ? p.hb->tar_limit_pct : 0;
    const int64_t span = llabs(static_cast<int64_t>(in.mac) - in.inf);
    const int32_t limit = tar_limit < 1 ? in.range_upper : af_SatI32(in.far_pos + tar_limit * span / 100);
    int32_t best = 0, best_conf = 0;
    const int32_t n = af_ClampI32(rx.corner_count, 0, kHbPdListMax);
    for (int32_t i = 0; i < n; ++i) {
        if (rx.corner[i].dac < limit && rx.corner[i].confidence > best_conf) {
            best = i;
            best_conf = rx.corner[i].confidence;
        }
    }
    const af_PdThresholdSet& s = p.pd_set;
    // A weak corner or a confident centre: the corner gains only while the sky track holds (list
    // B's centre below CAF strong, the corner above it, list A's centre below CAF weak).
    const bool sky_track = rx.cen_conf_l[1] < s.caf_strong && s.caf_strong < best_conf && rx.cen_conf_l[0] < s.caf_weak;
    int32_t step = 1;
    if (cen_conf >= p.centre_conf_thr || p.corner_conf_thr >= best_conf) step = sky_track ? 1 : -1;
    const int32_t sum = st.corner_counter + step;
    st.corner_counter = af_ClampI32(sum, 0, 2);
    if (sum >= 2 && in.depth_map_flag == 0) {
        st.corner_index = best;
        *chosen = best;
        st.corner_result = 101;
    } else {
        st.corner_result = (sum < 2 ? sum : 2) >= 1 ? 104 : 102;
    }
    AF_LOG("[HB][CornerPD] conf cen %d(%d) conf cor %d(%d),", cen_conf, p.centre_conf_thr, best_conf, p.corner_conf_thr);
    AF_LOG(" tar limit %d chg %d, res idx %d stat %d sky track %d\n", limit, st.corner_counter, st.corner_index,
           st.corner_result, sky_track ? 1 : 0);
    return st.corner_result;
}
