/*
 * Keeps the last three HDR exposure settings of an instance and derives ratios, flicker periods
 * and ISO values from such settings. Once per new setting, the queue update shifts the history
 * held in the algorithm state and stores the newest in front, after flattening it when HDR is off.
 * The ratio helpers work on plain values and touch no instance. Both ISO entry points pass the
 * setting and its first ratio word to one shared helper, and differ only in whether the mode is
 * checked first.
 */
#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"

#include "ae_log.h"
#include "ae_state_v6_s.h"

namespace {

// Serves both as the neutral ratio (1.0) and as the scale factor in the ratio calculation, so the
// two cannot be changed apart.
constexpr uint32_t kRatioUnity = 1000u;
constexpr uint32_t kLogHdr = 0x200u;  // HDR lines

// The period exp (us) as a whole number of units (ns), in us.
uint32_t cal_hdr_round_exp(uint32_t exp_us, uint32_t unit_ns) {
    const uint64_t exp_ns = static_cast<uint64_t>(exp_us) * 1000u;
    if (exp_ns < unit_ns) {
        AE_LOG("[cal_hdr_round_exp] Error: exposure time < exposure unit, exp:%d, expUnit:%d\n", exp_us, unit_ns);
        return 1024;
    }
    // Adding half a unit rounds to the nearest whole count. With a unit of 7000 ns, 10000 us gives
    // 1429 units, or 10003 us, while 8333 us gives 1190 units, or 8330 us. unit_ns must not be 0
    // here; the caller ensures that.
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
    // Only the ratio words are written; the exposures in the slots keep their contents.
    for (ae_hdr_ev_setting_v6_s& s : queue->slot) s.ratio = s.ratio2 = kRatioUnity;
}

uint32_t ae_vhdr_cal_rto_from_exp_afe_v6_s(uint32_t exp_o, uint32_t afe_o, uint32_t exp_n, uint32_t afe_n) {
    const uint64_t o = static_cast<uint64_t>(exp_o) * afe_o;
    const uint64_t d = static_cast<uint64_t>(exp_n) * afe_n;
    // Stays in force when the divisor is 0. Otherwise the quotient is rounded to nearest: 10000 us
    // at gain 1024 over 3000 us at gain 2048 gives 1667. The divide-first branch drops the
    // fraction, so its result is a multiple of 1000.
    uint64_t ratio = kRatioUnity;
    // o x 1000 stays below 2^74 only in 128 bits: divide first when it would pass 64.
    if (d != 0) ratio = o <= (UINT64_MAX - d / 2) / kRatioUnity ? (o * kRatioUnity + d / 2) / d : o / d * kRatioUnity;
    const uint32_t r = ratio > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ratio);
    AE_LOG_IF(kLogHdr, "[ae_vhdr_cal_rto_from_exp_afe_v6_s] exp_o/n:%d/%d, afe_o/n:%d/%d, gain_o/n:%ld/%ld, ratio:%d\n",
            exp_o, exp_n, afe_o, afe_n, static_cast<long>(o), static_cast<long>(d), r);
    return r;
}

// Each exposure is divided by the next shorter one in the array, so three ratios come from four
// entries. An entry with zero exposure or gain as divisor yields 1000.
void cal_vhdr_setting_ratios_v6_s(const ae_hdr_ev_setting_v6_s* s, uint32_t ratios[3]) {
    for (int k = 0; k < 3; ++k) {
        const ae_hdr_exp_v6_s& o = s->e[k];
        const ae_hdr_exp_v6_s& n = s->e[k + 1];
        ratios[k] = ae_vhdr_cal_rto_from_exp_afe_v6_s(o.exp, o.afe_gain, n.exp, n.afe_gain);
    }
}

void cal_hdr_flicker_base_v6_s(uint32_t exp_unit, uint32_t base[2]) {
    // Prevents a division by zero in the rounding; the log below still shows the unit as passed
    // in.
    const uint32_t unit = exp_unit == 0 ? 1 : exp_unit;
    base[AE_HDR_FLICKER_BASE_50HZ] = cal_hdr_round_exp(10000, unit);
    base[AE_HDR_FLICKER_BASE_60HZ] = cal_hdr_round_exp(8333, unit);
    AE_LOG("[cal_hdr_flicker_base_v6_s] u4ExpUnit:%d, i4FlkrExpoBase:%d/%d\n", exp_unit,
           base[AE_HDR_FLICKER_BASE_50HZ], base[AE_HDR_FLICKER_BASE_60HZ]);
}

namespace {

void log_queue_slot(const char* name, const ae_hdr_ev_setting_v6_s& s) {
    const ae_hdr_exp_v6_s* e = s.e;
    AE_LOG_IF(kLogHdr, "[update_hdr_ev_setting_queue_v6_s] %s, ratio:%d, LE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, VSE:%d/%d/%d\n",
              name, s.ratio, e[0].exp, e[0].afe_gain, e[0].isp_gain, e[1].exp, e[1].afe_gain, e[1].isp_gain, e[2].exp,
              e[2].afe_gain, e[2].isp_gain, e[3].exp, e[3].afe_gain, e[3].isp_gain);
}

uint32_t hdr_iso(const char* tag, const ae_v6_s_algo& a, const ae_hdr_ev_setting_v6_s& s, uint32_t ratio_word,
                 uint32_t iso[AE_HDR_EXP_COUNT]) {
    const ae_hdr_run_v6_s& h = a.hdr.run;
    return hdr_v6_s::hdr_real_iso_v6_s(tag, a.device.iso_base, h.bin_sum_en, h.bin_sum_ratio, s, ratio_word, iso);
}

}  // namespace

void update_hdr_ev_setting_queue_v6_s(ae_algo_data* instance, ae_hdr_ev_setting_v6_s* setting) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    if (!setting) return;
    if (a.flow.target_mode == 0) {
        // The caller's setting is changed in place, not just the queued copy. All four exposures
        // become equal, which matches a ratio of 1000.
        setting->ratio = setting->ratio2 = kRatioUnity;
        for (ae_hdr_exp_v6_s& e : setting->e) e = {a.cur.exp, a.cur.afe_gain, a.cur.isp_gain, 0};
    }
    ae_hdr_ev_setting_v6_s* q = a.hdr.queue.slot;
    // The oldest slot must be overwritten first, or the newest setting would spread through the
    // queue. The setting must not point at slot 1 or 2, which change before it is read.
    q[2] = q[1];
    q[1] = q[0];
    q[0] = *setting;
    log_queue_slot("Queue0(Cur)", q[0]);
    log_queue_slot("Queue1(Cur-1)", q[1]);
    log_queue_slot("Queue2(Cur-2)", q[2]);
}

uint32_t get_hdr_real_iso_value_v6_s(ae_algo_data* instance, const ae_hdr_ev_setting_v6_s* setting,
                                     uint32_t iso[AE_HDR_EXP_COUNT]) {
    const ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const int32_t mode = a.flow.target_mode;
    // On this early return iso is left unwritten, so a caller must check for 0 before reading it.
    if (!setting || !iso || !(a.hdr.mvhdr != 0 || (mode >= 7 && mode <= 10))) return 0;
    return hdr_iso("get_hdr_real_iso_value_v6_s", a, *setting, setting->ratio, iso);
}

uint32_t seamless_get_hdr_real_iso_v6_s(ae_algo_data* instance, const ae_hdr_ev_setting_v6_s* setting,
                                        uint32_t iso[AE_HDR_EXP_COUNT]) {
    // No mode check here: ISO values are computed even with target mode 0.
    if (!setting || !iso) return 0;
    return hdr_iso("seamless_get_hdr_real_iso_v6_s", v6_s_state(instance)->algo, *setting, setting->ratio, iso);
}
