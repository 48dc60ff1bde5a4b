#include "ae_hdr_v6_s.h"

#include "ae_log.h"

namespace {

// The period exp (us) as a whole number of units (ns), in us.
uint32_t cal_hdr_round_exp(uint32_t exp_us, uint32_t unit_ns) {
    const uint64_t exp_ns = static_cast<uint64_t>(exp_us) * 1000u;
    if (exp_ns < unit_ns) {
        AE_LOG("[cal_hdr_round_exp] Error: exposure time < exposure unit, exp:%d, expUnit:%d\n", exp_us, unit_ns);
        return 1024;
    }
    const uint64_t units = (exp_ns + unit_ns / 2) / unit_ns;
    const uint64_t rounded_ns = unit_ns * units;
    if (rounded_ns < 500) {
        AE_LOG("[cal_hdr_round_exp] Error, i4Exp == 0\n");
        return unit_ns;
    }
    const uint64_t us = (rounded_ns + 500) / 1000;
    return us > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(us);
}

}  // namespace

int32_t is_mvhdr_mode_v6_s(int32_t target_mode) { return target_mode == 2 || target_mode == 6 ? 1 : 0; }

void cal_hdr_flicker_base_v6_s(uint32_t exp_unit, uint32_t base[2]) {
    const uint32_t unit = exp_unit == 0 ? 1 : exp_unit;
    base[AE_HDR_FLICKER_BASE_50HZ] = cal_hdr_round_exp(10000, unit);
    base[AE_HDR_FLICKER_BASE_60HZ] = cal_hdr_round_exp(8333, unit);
    AE_LOG("[cal_hdr_flicker_base_v6_s] u4ExpUnit:%d, i4FlkrExpoBase:%d/%d\n", exp_unit,
           base[AE_HDR_FLICKER_BASE_50HZ], base[AE_HDR_FLICKER_BASE_60HZ]);
}
