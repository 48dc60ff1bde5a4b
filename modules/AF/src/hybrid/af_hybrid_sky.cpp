// The dynamic choice between the weighted select and the merge: select only while the selected
// window is a near, confident object standing clear of a far background that is not sky.
#include <stdlib.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

// Decides per frame whether to use mode 1, the weighted select, or the mode the caller requests.
// The distance function turns the lens position into the separation, in percent of the lens span,
// that the clusters must show. The mode function then tests the window stored in sel_index against
// the clusters, its neighbours, its confidence and the sky. Its change counter lives in the choice
// state, where the pending-switch query also reads it.
int32_t Hybrid_DistAtLens(const af_Hybrid_Data* data) {
    if (!data || !data->param.hb) return 0;
    const int32_t dist = data->param.hb->dist;
    // Two three-digit values are packed in one number: 30015 means 15 at infinity and 30 at macro.
    // A zero upper group, as in 15, uses the lower value at both ends.
    const int32_t at_inf = dist % 1000;
    const int32_t at_mac = (dist / 1000) % 1000 != 0 ? (dist / 1000) % 1000 : at_inf;
    const af_HybridFrameInput& in = data->frame_in;
    return af_Interpolate(in.lens_pos, in.inf, in.mac, at_inf, at_mac);
}

namespace {

// What the selected window says for select.
struct SelectCase {
    bool near, neighbour, conf, sky;
    int32_t ratio, delta, far_centre, near_centre;
};

// The sky ratio of `w`: asked of the host's AI segmentation when the sky is enabled. A failed
// query gives 0 and forgets the stored ratio; "unchanged" takes the stored one.
int32_t skyRatio(af_Hybrid_Data* data, const af_PdWindowResult& w, bool* failed) {
    const af_HybridFrameInput& in = data->frame_in;
    af_PdChoiceState& st = data->choice;
    *failed = false;
    if (in.ai_sky_enable == 0) return 0;
    const int32_t rect[4] = {w.x, w.y, w.w, w.h};
    int32_t got = 0;
    // A missing callback counts as a failed query.
    if (!in.sky_ratio || in.sky_ratio(in.sky_context, rect, &got) != 0) {
        *failed = true;
        st.sky_ratio = 0;
        return 0;
    }
    if (got != -1) st.sky_ratio = got;
    return st.sky_ratio;
}

}  // namespace

// Returns the mode to use, which stays `current` until a different candidate has lasted long
// enough. Without data or a list it returns `current` unchanged.
int32_t SelectSky(af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t cols, int32_t rows, int32_t requested,
                  int32_t current) {
    if (!data || !list) return current;
    static const af_hb_View kNone = {};
    const af_hb_View& hb = data->param.hb ? *data->param.hb : kNone;
    const af_HybridFrameInput& in = data->frame_in;
    af_PdChoiceState& st = data->choice;
    const int32_t a = requested, b = current;
    int32_t e = Hybrid_DistAtLens(data);
    const int32_t weak = data->param.pd_set.weak_in_use;
    int32_t smooth = hb.smooth, min_conf = weak, n_thr = hb.n_dist;
    if (a != b) {
        // Leaving the current mode is made easier: fewer frames, a lower bar.
        smooth = hb.smooth / 2;
        min_conf = af_SatI32(static_cast<int64_t>(weak) - 5);
        n_thr = af_SatI32(static_cast<int64_t>(hb.n_dist) + 35);
        // The required separation drops by 3 but not below 2: 10 becomes 7, and 5 becomes 2.
        e = e < 6 ? 2 : e - 3;
    }
    SelectCase sc = {};
    int32_t mode = b, candidate = a, skip;
    // At high ISO the requested mode is taken at once, without the persistence count. A limit of 0
    // turns this off.
    if (hb.dyn_merge_iso > 0 && hb.dyn_merge_iso < in.iso) {
        mode = a;
        st.dyn_change = 0;
        skip = 1;
    } else {
        const int64_t cells = static_cast<int64_t>(cols < 0 ? 0 : cols) * (rows < 0 ? 0 : rows);
        const int32_t n = cells > kHbPdListMax ? kHbPdListMax : static_cast<int32_t>(cells);
        af_PdClusterResult cr = {};
        if (Hybrid_PdClassifyCluster(data, list, n, hb.pd_classify_num, weak, &cr) == 100 && e > 0) {
            const int32_t sel = af_ClampI32(st.sel_index, 0, kHbPdListMax - 1);
            const af_PdWindowResult& w = list[sel];
            for (int32_t j = 0; j < st.sorted_count; ++j) {
                if (st.sorted_dac[j] != w.dac) continue;
                // Cluster 0 is the far one and the last is the near one. If no sorted DAC matches
                // the window's, `near` stays false.
                sc.near = st.sorted_label[j] == cr.count - 1;
                break;
            }
            sc.neighbour = hb.n_dist < 1 || Hybrid_NeighbourCheck(data, list, cols, rows, sel, n_thr) == 101;
            sc.conf = w.confidence >= min_conf;
            bool failed = false;
            sc.ratio = skyRatio(data, w, &failed);
            // A setting of 100 puts the limit at the infinity end, and lower settings move it
            // towards macro.
            const int32_t sky_limit = af_Interpolate(in.ai_sky_enable, 100, 0, in.inf, in.mac);
            sc.far_centre = cr.centres[0];
            sc.near_centre = cr.centres[cr.count - 1];
            // A failed query counts as sky only when flat_sky is set; either way the near cluster
            // must also lie below the limit.
            sc.sky = ((in.flat_sky != 0 && failed) || sc.ratio > in.sky_ratio_limit) && sc.near_centre < sky_limit;
            AF_LOGV("[SelectSky] area(%d,%d,%d,%d) ratio= %d", w.x, w.y, w.w, w.h, sc.ratio);
            const int64_t span = llabs(static_cast<int64_t>(in.mac) - in.inf);
            const int64_t gap = llabs(static_cast<int64_t>(sc.far_centre) - sc.near_centre);
            // A gap of 60 codes in a span of 400 gives 15. A zero span gives 0 instead of dividing
            // by it.
            sc.delta = span == 0 ? 0 : af_SatI32(gap * 100 / span);
            candidate = sc.neighbour && !sc.sky && sc.near && sc.delta >= e && sc.conf ? 1 : a;
            skip = 0;
        } else {
            // Without usable clusters a running select stays, and any other mode heads for the
            // requested one.
            candidate = b == 1 ? 1 : a;
            skip = 2;
        }
        // A new mode must persist before it is taken.
        st.dyn_change = candidate == b ? 0 : st.dyn_change + 1;
        // With smooth at 4 and the requested mode differing from the current one, the limit is 2:
        // the first differing frame waits and the second switches.
        if (st.dyn_change >= smooth) {
            mode = candidate;
            st.dyn_change = 0;
        } else if (st.dyn_change > 0) {
            skip = 3;
        }
    }
    AF_LOG("[Dynamic M/S] delta %d(%d)(F %d - N %d) , ", sc.delta, e, sc.far_centre, sc.near_centre);
    AF_LOG("isSel Near %d Neighbor %d, ISO %d conf %d SkyEn %d IsSky %d(%d)", sc.near ? 1 : 0, sc.neighbour ? 1 : 0,
           in.iso, sc.conf ? 1 : 0, in.ai_sky_enable, sc.sky ? 1 : 0, sc.ratio);
    AF_LOG("chg %d, skip %d, cal %d res %d\n", st.dyn_change, skip, candidate, mode);
    return mode;
}
