// The v6_s HDR exposure split: the NE setting becomes LE, and the shorter exposures follow at
// the ratio, aligned to the exposure grid and the gain table of the sensor mode.
#include <math.h>

#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"

using namespace hdr_v6_s;

namespace {

// Lamps on 60 Hz mains flicker 120 times a second, hence about 8.333 ms; on 50 Hz mains the period
// is 10 ms.
constexpr uint64_t kFlkBase60Ns = 8333000;
constexpr uint64_t kFlkBase50Ns = 10000000;

// Stands in when no tuning is loaded, so callers of tuning() can read fields without a null check
// and see zeros.
const config::ae_group_Param kNoTuning = {};

// Rounds up, so an exposure of 1 ns becomes 1 us rather than 0, and 1000001 ns becomes 1001 us.
uint32_t ns_to_us_up(uint64_t ns) { return sat32((ns + 999) / 1000); }

}  // namespace

namespace hdr_v6_s {

const config::ae_group_Param& tuning(const ae_algo_data* instance) {
    const config::ae_group_Param* g = v6_s_state(instance)->res.nvram;
    return g ? *g : kNoTuning;
}

}  // namespace hdr_v6_s

void dbg_hdr_ev_set_v6_s(ae_algo_data* instance, const ae_ev_setting_v6_s* ne, uint32_t ratio, uint32_t ratio_min,
                         uint32_t ratio_max, ae_hdr_ev_setting_v6_s* out) {
    // On a null argument out is left unwritten.
    if (!ne || !out) return;
    ae_v6_s_state& st = *v6_s_state(instance);
    ae_v6_s_algo& a = st.algo;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const uint64_t unit = ae_vhdr_get_exp_unit(&a.device, a.flow.sensor_mode);
    uint64_t min_ns = uint64_t{ae_vhdr_get_min_exp_us(&a.device, a.flow.sensor_mode)} * 1000u;
    // An exposure can't be shorter than one step of the sensor's exposure grid.
    if (min_ns < unit) min_ns = unit;
    const uint64_t flk = flicker_60hz(a.flow) ? kFlkBase60Ns : kFlkBase50Ns;
    // The range is repaired before use: its low end is at least unity and its high end at least
    // the low end.
    const uint32_t lo = ratio_min < kRatioUnity ? kRatioUnity : ratio_min;
    const uint32_t hi = ratio_max < lo ? lo : ratio_max;
    const uint32_t r = clamp_u32(ratio, lo, hi);
    const ae_hdr_align_exp_v6_s le = {uint64_t{ne->exp} * 1000u, ne->afe_gain};
    const ae_hdr_align_in_v6_s in = {lo, hi, flk, min_ns, le.exp, unit, t.exp_trans, st.res.gain_list, &a.device};
    // SE and ME start as copies of LE; without a third exposure ME is never aligned and stays
    // equal to LE.
    ae_hdr_align_exp_v6_s se = le;
    ae_hdr_align_exp_v6_s me = le;
    dbg_hdr_ev_set_align_v6_s(le, &se, r, in);
    const bool three = a.flow.target_mode == 10 || a.hdr.run.valid_exp_num == 3;
    // The square root puts ME midway in ratio: r = 4000 gives 2000, so LE to ME and ME to SE are
    // both a factor of two.
    const uint32_t me_ratio = three ? static_cast<uint32_t>(sqrt(static_cast<double>(r) * 1000.0)) : kRatioUnity;
    if (three) dbg_hdr_ev_set_align_v6_s(le, &me, me_ratio, in);
    // All exposures share one ISP gain, so it cancels out and the ratios below need only exposure
    // and sensor gain.
    const uint32_t isp = ne->isp_gain;
    out->e[AE_HDR_EXP_LE] = {ne->exp, ne->afe_gain, isp, 0};
    out->e[AE_HDR_EXP_ME] = {ns_to_us_up(me.exp), me.afe_gain, isp, 0};
    out->e[AE_HDR_EXP_SE] = {ns_to_us_up(se.exp), se.afe_gain, isp, 0};
    out->e[AE_HDR_EXP_VSE] = out->e[AE_HDR_EXP_SE];
    const ae_hdr_exp_v6_s& o = out->e[AE_HDR_EXP_LE];
    const ae_hdr_exp_v6_s& m = out->e[AE_HDR_EXP_ME];
    const ae_hdr_exp_v6_s& s = out->e[AE_HDR_EXP_SE];
    // The ratios are measured again from the final settings, since alignment and rounding to
    // microseconds can move them off the requested value.
    const uint32_t ne_me = ae_vhdr_cal_rto_from_exp_afe_v6_s(o.exp, o.afe_gain, m.exp, m.afe_gain);
    const uint32_t ne_se = ae_vhdr_cal_rto_from_exp_afe_v6_s(o.exp, o.afe_gain, s.exp, s.afe_gain);
    out->ratio = ne_se;
    out->ratio2 = ne_me;
    // Both entries take the achieved ratio, so smoothing that reads the previous one starts from
    // what was really set.
    a.hdr.ratio[AE_V6_S_HDR_CURRENT] = a.hdr.ratio[AE_V6_S_HDR_PREVIOUS] = ne_se;
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_ev_set] NE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, ne/me_rt:%d, ne/se_rt:%d, min_gain:%d, "
              "flk_exp_base:%d, exp_trans:%d, max_exp_total/m/s:%d/%d/%d, exp_offset_ns:%d\n",
              o.exp, o.afe_gain, o.isp_gain, m.exp, m.afe_gain, m.isp_gain, s.exp, s.afe_gain, s.isp_gain, ne_me, ne_se,
              a.device.min_gain, sat32(flk), t.exp_trans, sat32(le.exp), sat32(le.exp), sat32(le.exp), 0);
}
