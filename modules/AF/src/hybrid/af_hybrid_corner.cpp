// The corner windows' checks: whether a confident corner takes over from a weak centre.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// The target limit and the most confident corner window nearer than it.
struct BestCorner {
    int32_t limit, index, dac, conf;
};

BestCorner bestCorner(const af_Hybrid_Data* data) {
    const af_HybridFrameInput& in = data->frame_in;
    const af_PdReception& rx = data->reception;
    const int32_t tar_limit = data->param.hb ? data->param.hb->tar_limit_pct : 0;
    const int64_t span = llabs(static_cast<int64_t>(in.mac) - in.inf);
    BestCorner b = {tar_limit < 1 ? in.range_upper : af_SatI32(in.far_pos + tar_limit * span / 100), 0, 0, 0};
    const int32_t n = af_ClampI32(rx.corner_count, 0, kHbPdListMax);
    for (int32_t i = 0; i < n; ++i) {
        if (rx.corner[i].dac < b.limit && rx.corner[i].confidence > b.conf) {
            b.index = i;
            b.dac = rx.corner[i].dac;
            b.conf = rx.corner[i].confidence;
        }
    }
    return b;
}

// The spread of the newest three history entries' DACs in column `col` (confidence in col + 1)
// as percent of the span, or 999 while one of them is below `thr`.
int32_t variation(const int32_t h[][4], int32_t col, int32_t thr, int64_t span) {
    for (int32_t k = 0; k < 3; ++k) {
        if (h[k][col + 1] < thr) return 999;
    }
    const double a = static_cast<double>(h[1][col]) - h[0][col], b = static_cast<double>(h[2][col]) - h[0][col];
    const double v = sqrt((a * a + b * b) / 3.0) * 100.0 / static_cast<double>(span);
    return v >= 999.0 ? 999 : static_cast<int32_t>(v);
}

}  // namespace

int32_t Hybrid_CornerPdCheck(af_Hybrid_Data* data, int32_t cen_conf, int32_t* chosen) {
    if (!data || !chosen) return 102;
    const af_HybridParam& p = data->param;
    const af_PdReception& rx = data->reception;
    const af_HybridFrameInput& in = data->frame_in;
    af_PdChoiceState& st = data->choice;
    const BestCorner bc = bestCorner(data);
    const int32_t limit = bc.limit, best = bc.index, best_conf = bc.conf;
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

int32_t Hybrid_FullPdCheck(af_Hybrid_Data* data, int32_t cen_conf, int32_t cen_dac, int32_t prev_mode,
                           int32_t* chosen) {
    if (!data || !chosen) return 102;
    af_HybridParam& p = data->param;
    const af_PdReception& rx = data->reception;
    const af_HybridFrameInput& in = data->frame_in;
    af_PdChoiceState& st = data->choice;
    const BestCorner bc = bestCorner(data);
    int64_t span = llabs(static_cast<int64_t>(in.mac) - in.inf);
    if (span == 0) span = 1;
    const int32_t depth_thr = p.hb ? p.hb->depth_thr : 0, area_thr = p.hb ? p.hb->area_thr : 0;
    const int64_t u = span * depth_thr / 100;
    int32_t v = 0, w = 100;
    if (u != 0) {
        // The share of confident corners lying apart in depth from the chosen one.
        int32_t confident = 0, apart = 0;
        const int32_t n = af_ClampI32(rx.corner_count, 0, kHbPdListMax);
        for (int32_t i = 0; i < n; ++i) {
            if (rx.corner[i].confidence < p.corner_conf_thr) continue;
            ++confident;
            if (llabs(static_cast<int64_t>(rx.corner[i].dac) - bc.dac) > u) ++apart;
        }
        v = apart * 100 / (confident < 1 ? 1 : confident);
        w = area_thr == 0 ? 100 : area_thr;
    }
    memmove(st.full_history[1], st.full_history[0], sizeof st.full_history - sizeof st.full_history[0]);
    st.full_history[0][0] = cen_dac;
    st.full_history[0][1] = cen_conf;
    st.full_history[0][2] = bc.dac;
    st.full_history[0][3] = bc.conf;
    const int32_t q = variation(st.full_history, 2, p.corner_conf_thr, span);
    const int32_t s = variation(st.full_history, 0, p.centre_conf_thr, span);
    const bool from_b = rx.src_cen == 512;
    const int64_t strong = p.pd_set.caf_strong;
    bool gain;
    if (prev_mode == 4) {
        // The corner in use keeps it unless the centre is confident against a raised threshold.
        p.centre_conf_thr = af_SatI32(static_cast<int64_t>(p.centre_conf_thr) + 5);
        gain = bc.conf > p.corner_conf_thr && ((from_b && cen_conf < strong + 5) || s > 15 || cen_conf < p.centre_conf_thr);
    } else {
        gain = bc.conf > p.corner_conf_thr && q <= 14 && v < w &&
               ((from_b && cen_conf < strong) || cen_conf < p.centre_conf_thr);
    }
    st.corner_counter = af_ClampI32(st.corner_counter + (gain ? 1 : -1), 0, 2);
    st.corner_index = bc.index;
    // Past the fourth corner the 3 x 3 layout skips its centre cell.
    *chosen = bc.index + (bc.index > 3 ? 1 : 0);
    st.corner_result = st.corner_counter == 2 && in.depth_map_flag == 0 ? 101 : (st.corner_counter > 0 ? 104 : 102);
    AF_LOG("[HB][FullPD] conf cen %d(%d) conf cor %d(%d),", cen_conf, p.centre_conf_thr, bc.conf, p.corner_conf_thr);
    AF_LOG(" chg %d, res idx %d stat %d mode %d, ", st.corner_counter, st.corner_index, st.corner_result, prev_mode);
    AF_LOG("final tar/vari cen %d/%d, cor %d/%d tar_limit %d, depth diff area %d, depth thr %d, area thr %d\n", cen_dac,
           s, bc.dac, q, bc.limit, v, af_SatI32(u), w);
    return st.corner_result;
}
