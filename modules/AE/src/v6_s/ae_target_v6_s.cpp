#include <math.h>

#include "ae_cwr_range.h"
#include "ae_fixed_point.h"
#include "ae_log.h"
#include "ae_param_Records.h"
#include "ae_state_v6_s.h"
#include "ae_targets_v6_s.h"
#include "targets_frame.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kUnity = 1024;

}  // namespace

void get_ev_comp_cwr_v6_s(ae_algo_data* instance) {
    ae_v6_s_state* s = v6_s_state(instance);
    ae_v6_s_target_state& t = s->algo.target;
    const config::ae_group_Param* tune = s->res.nvram;
    if (!tune) return;
    const int32_t en = tune->flowft.evc.en;
    if (en != 0) {
        // The restore compensates the statistics instead.
        AE_LOG_IF(AE_LOG_TARGET, "[get_ev_comp_cwr_v6_s] skip ev cwr comp, cwr=%d, en=%d\n", t.exp_cwr, en);
        return;
    }
    const int32_t c = s->algo.evc.ev_comp;
    const int32_t g = ae_trunc_i32(pow(2.0, static_cast<double>(c) / 100.0) * kUnity);
    const int32_t base = tune->meter.base_target;
    int32_t lo, hi;
    ae_cwr_range(tune->flow, &lo, &hi);
    const int32_t before = t.exp_cwr;
    const int32_t before_fd = t.face_cwr;
    auto apply = [&](int32_t cwr) {
        if (g > kUnity - 1) {
            // Brighter: the base target's gain added as an offset, held to the top of the range.
            const int64_t v = cwr + static_cast<int64_t>(g) * base / kUnity - base;
            return v > hi ? hi : ae_sat_i32(v);
        }
        // Darker: scaled by the gain (a whole-number factor g >> 10 would be 0 for every negative
        // compensation), held to the bottom of the range.
        const int64_t v = (static_cast<int64_t>(cwr) * g) >> 10;
        return v < lo ? lo : ae_sat_i32(v);
    };
    t.exp_cwr = apply(t.exp_cwr);
    t.face_cwr = apply(t.face_cwr);
    t.evc_cwr[0] = before;
    t.evc_cwr[1] = t.exp_cwr;
    t.evc_gain = t.exp_cwr == before ? kUnity : g;
    AE_LOG_IF(AE_LOG_TARGET,
              "[get_ev_comp_cwr_v6_s] AEComp:%d/%d, cwr:%d, before_cwr:%d, before_FD_L:%d, after_cwr:%d, aftre_FD_L:%d, "
              "EVDiff:%d\n",
              c, g, t.exp_cwr, before, before_fd, t.exp_cwr, t.face_cwr, ae_sat_i32(static_cast<int64_t>(t.exp_cwr) - before));
}
