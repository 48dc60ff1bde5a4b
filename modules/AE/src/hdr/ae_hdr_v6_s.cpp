/*
 * Works out HDR exposure figures for platform v6_s: ratios x1000 between neighbouring exposures,
 * and flicker periods as whole exposure units. The setting ratios come from running the
 * single-pair calculation down a chain of four exposures, and both flicker bases come from one
 * rounding helper. Nothing is kept between calls; results go back by value or into the caller's
 * memory.
 */
#include "ae_hdr_v6_s.h"

#include "ae_log.h"

namespace {

constexpr uint32_t kRatioUnity = 1000u;
constexpr uint32_t kLogHdr = 0x200u;  // HDR lines

// The period exp (us) as a whole number of units (ns), in us.
uint32_t cal_hdr_round_exp(uint32_t exp_us, uint32_t unit_ns) {
    const uint64_t exp_ns = static_cast<uint64_t>(exp_us) * 1000u;
    if (exp_ns < unit_ns) {
        AE_LOG("[cal_hdr_round_exp] Error: exposure time < exposure unit, exp:%d, expUnit:%d\n", exp_us, unit_ns);
        return 1024;
    }
    // Half a unit is added so the division rounds to nearest: 10,000 us at 9,500 ns gives 1053
    // units, 10,003,500 ns, returned as 10004 us.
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

int32_t is_hdr_target_mode_v6_s(int32_t target_mode) { return target_mode != 0 ? 1 : 0; }

void reset_hdr_ev_setting_queue_v6_s(ae_hdr_ev_setting_queue_v6_s* queue) {
    for (ae_hdr_ev_setting_v6_s& s : queue->slot) s.ratio = s.ratio2 = kRatioUnity;
}

uint32_t ae_vhdr_cal_rto_from_exp_afe_v6_s(uint32_t exp_o, uint32_t afe_o, uint32_t exp_n, uint32_t afe_n) {
    const uint64_t o = static_cast<uint64_t>(exp_o) * afe_o;
    const uint64_t d = static_cast<uint64_t>(exp_n) * afe_n;
    // A zero product on the n side keeps this 1x, so nothing divides by zero. Otherwise 20000 x
    // 1024 over 5000 x 2048 gives 2000; the divide-first form drops the fraction of o / d.
    uint64_t ratio = kRatioUnity;
    // o x 1000 stays below 2^74 only in 128 bits: divide first when it would pass 64.
    if (d != 0) ratio = o <= (UINT64_MAX - d / 2) / kRatioUnity ? (o * kRatioUnity + d / 2) / d : o / d * kRatioUnity;
    const uint32_t r = ratio > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ratio);
    AE_LOG_IF(kLogHdr, "[ae_vhdr_cal_rto_from_exp_afe_v6_s] exp_o/n:%d/%d, afe_o/n:%d/%d, gain_o/n:%ld/%ld, ratio:%d\n",
            exp_o, exp_n, afe_o, afe_n, static_cast<long>(o), static_cast<long>(d), r);
    return r;
}

void cal_vhdr_setting_ratios_v6_s(const ae_hdr_ev_setting_v6_s* s, uint32_t ratios[3]) {
    for (int k = 0; k < 3; ++k) {
        const ae_hdr_exp_v6_s& o = s->e[k];
        const ae_hdr_exp_v6_s& n = s->e[k + 1];
        ratios[k] = ae_vhdr_cal_rto_from_exp_afe_v6_s(o.exp, o.afe_gain, n.exp, n.afe_gain);
    }
}

void cal_hdr_flicker_base_v6_s(uint32_t exp_unit, uint32_t base[2]) {
    // The helper divides by the unit, so 0 must be replaced before the calls; the log still prints
    // the value passed in.
    const uint32_t unit = exp_unit == 0 ? 1 : exp_unit;
    base[AE_HDR_FLICKER_BASE_50HZ] = cal_hdr_round_exp(10000, unit);
    base[AE_HDR_FLICKER_BASE_60HZ] = cal_hdr_round_exp(8333, unit);
    AE_LOG("[cal_hdr_flicker_base_v6_s] u4ExpUnit:%d, i4FlkrExpoBase:%d/%d\n", exp_unit,
           base[AE_HDR_FLICKER_BASE_50HZ], base[AE_HDR_FLICKER_BASE_60HZ]);
}
