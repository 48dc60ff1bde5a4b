// The smoothing steps of the v6_s HDR modes (ae_smooth_v6_s.h): one tuning set each for touch,
// face and normal frames.

#include "ae_log.h"
#include "ae_smooth_parts.h"
#include "ae_smooth_v6_s.h"
#include "ae_smooth_v7_0.h"
#include "ae_state_v6_s.h"
#include "ae_wide_arith.h"

namespace {

constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kNoLimit = 100000;  // the largest step when its table is off

// rate x (D - comp x C / 100) / 100 with the rate ramped over |D|, then held to the largest step of
// its direction at the BV: a darkening step (D < 1) to -limit, a brightening one to +limit.
void hdr_step(ae_algo_data* instance, const ae_hdr_delta_Param& p, int32_t code, const char* head, int32_t* step) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_smooth_work& w = a.smooth.work;
    const int32_t d = w.raw;
    const int32_t rate = ae_smooth_ramp(p.ramp, ae_sat_i32(ae_smooth_abs(d)));
    const int64_t comp = ae_smooth_sat_mul(p.comp, w.cycle_sum) / 100;
    int32_t st = ae_sat_i32(ae_smooth_sat_mul(rate, static_cast<int64_t>(d) - comp) / 100);
    const bool down = d < 1;
    const int32_t en = down ? p.dn_en : p.up_en;
    const ae_hdr_table_Param& tb = down ? p.dn : p.up;
    const int32_t limit = en != 0 ? ae_smooth_table(tb.x, tb.y, tb.cnt, a.meter.real_bv) : kNoLimit;
    if (ae_smooth_abs(st) > ae_smooth_abs(limit)) st = down ? ae_smooth_signed(-1, limit) : limit;
    *step = st;
    w.case_code = code;
    w.small_range = 0;
    w.one_step = 0;
    AE_LOG_IF(kLogSmooth, "[%s] DeltaIndex:%d, perframe_ratio:%d, compensation_ratio1:%d, max_delta_index:%d\n", head,
              st, rate, p.comp, limit);
}

}  // namespace

void get_touch_hdr_delta_idx_v6_s(ae_algo_data* instance, int32_t* step) {
    const ae_hdr_Param& t = v6_s_state(instance)->res.nvram->hdr;
    hdr_step(instance, t.delta_touch, AE_SMOOTH_CASE_TOUCH_NORMAL, "get_touch_hdr_delta_idx_v6_s", step);
}

void get_hdr_delta_idx_v6_s(ae_algo_data* instance, int32_t* step) {
    const ae_v6_s_state* st = v6_s_state(instance);
    const ae_hdr_Param& t = st->res.nvram->hdr;
    if (st->algo.face_y.area.count != 0) {
        hdr_step(instance, t.delta_face, AE_SMOOTH_CASE_FACE, "get_hdr_face_delta_idx", step);
    } else {
        hdr_step(instance, t.delta_normal, AE_SMOOTH_CASE_NORMAL, "get_hdr_normal_delta_idx", step);
    }
}
