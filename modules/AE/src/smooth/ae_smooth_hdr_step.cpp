// The smoothing step of the HDR modes (smooth_frame.h): one tuning set each for touch, face and
// normal frames, which the platform's adapter picks.
#include "ae_log.h"
#include "ae_wide_arith.h"
#include "smooth_frame.h"

namespace {

constexpr uint32_t kLogSmooth = 0x100u;
constexpr int32_t kNoLimit = 100000;  // the largest step when its table is off

}  // namespace

// rate x (D - comp x C / 100) / 100 with the rate ramped over |D|, then held to the largest step of
// its direction at the BV: a darkening step (D < 1) to -limit, a brightening one to +limit.
int32_t ae_smooth_hdr_step(const ae_smooth_hdr_in& in, ae_smooth_work& w, const ae_hdr_delta_Param& p) {
    const int32_t d = w.raw;
    const int32_t rate = ae_smooth_ramp(p.ramp, ae_sat_i32(ae_smooth_abs(d)));
    const int64_t comp = ae_smooth_sat_mul(p.comp, w.cycle_sum) / 100;
    int32_t st = ae_sat_i32(ae_smooth_sat_mul(rate, static_cast<int64_t>(d) - comp) / 100);
    const bool down = d < 1;
    const int32_t en = down ? p.dn_en : p.up_en;
    const ae_hdr_table_Param& tb = down ? p.dn : p.up;
    const int32_t limit = en != 0 ? ae_smooth_table(tb.x, tb.y, tb.cnt, in.bv) : kNoLimit;
    if (ae_smooth_abs(st) > ae_smooth_abs(limit)) st = down ? ae_smooth_signed(-1, limit) : limit;
    w.case_code = in.code;
    w.small_range = 0;
    w.one_step = 0;
    AE_LOG_IF(kLogSmooth, "[%s] DeltaIndex:%d, perframe_ratio:%d, compensation_ratio1:%d, max_delta_index:%d\n", in.head,
              st, rate, p.comp, limit);
    return st;
}
