// Smoothing of the exposure across a sensor reconfiguration on platform v6_s: over N frames the
// exposure and the ISP gain move from the setting in force when the reconfiguration began to the
// target setting, the sensor gain keeping the start brightness, each exposure on the sensor's grid.
#include "hdr_frame.h"
#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"

using namespace hdr_v6_s;

namespace {

constexpr int32_t kFramesDefault = 7;
// Flicker periods in ns: lamps on 60 Hz mains pulse 120 times a second, about 8333 us apart, and
// on 50 Hz mains 100 times, 10000 us apart.
constexpr uint64_t kFlkBase60Ns = 8333000;
constexpr uint64_t kFlkBase50Ns = 10000000;
constexpr uint32_t kIspUnity = 1024;

// Only a negative word selects the default. 0 is a valid tuning and makes ramp return the target
// on the first frame.
int32_t frames(int32_t tuned) { return tuned < 0 ? kFramesDefault : tuned; }

// Linear from the start at k 0 to the target at k n-1. From 10000 to 4000 with n 7, k 3 gives
// 10000 + 3 * -6000 / 6 = 7000. n must not be 1, and signed 64-bit values let the ramp run
// downwards.
int64_t step_at(int64_t from, int64_t to, int32_t k, int32_t n) { return from + k * (to - from) / (n - 1); }

// One frame of the ramp; returns the setting of the frame.
ae_hdr_recfg_exp_v6_s ramp(ae_v6_s_state& st, const char* tag, int32_t n, uint64_t flk) {
    ae_v6_s_algo& a = st.algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_recfg_exp_v6_s& s = h.recfg_tmp;
    const ae_hdr_recfg_exp_v6_s& t = h.recfg_tgt;
    AE_LOG_IF(kLogHdr, "[%s] tmp:%d/%d/%d, tgt:%d/%d/%d\n", tag, s.exp, s.afe_gain, s.isp_gain, t.exp, t.afe_gain,
              t.isp_gain);
    // The last step returns the target exactly instead of a rounded value. It also catches n of 0
    // or 1, so step_at never divides by zero.
    if (h.recfg_k >= n - 1) return t;
    const int32_t k = h.recfg_k;
    int64_t isp = step_at(s.isp_gain, t.isp_gain, k, n);
    if (isp < kIspUnity) isp = kIspUnity;
    const int64_t exp_us = step_at(s.exp, t.exp, k, n);
    if (h.seamless_trig == 1) {
        AE_LOG_IF(kLogHdr, "[recfg_ev_smooth_N2H] isp diff:%d, tgt_ev_setting.u4IspGain:%d\n",
                  ae_sat_i32(int64_t{t.isp_gain} - s.isp_gain), t.isp_gain);
        AE_LOG_IF(kLogHdr, "[recfg_ev_smooth_N2H] exp diff:%d, tgt_ev_setting.u4Eposuretime:%d, tmp_value:%d\n",
                  ae_sat_i32(int64_t{t.exp} - s.exp), t.exp, ae_sat_i32(exp_us));
    }
    const uint64_t unit = ae_vhdr_get_exp_unit(&a.device, a.flow.sensor_mode);
    const uint64_t min_ns = uint64_t{ae_vhdr_get_min_exp_us(&a.device, a.flow.sensor_mode)} * 1000u;
    const uint64_t want_ns = exp_us < 0 ? 0u : static_cast<uint64_t>(exp_us) * 1000u;
    uint64_t o = 0, u = 0, d = 0;
    // The interpolated time is put on the sensor's exposure grid first, because both gains below
    // are worked out from the time really used.
    ae_vhdr_get_exposure(want_ns, min_ns, UINT64_MAX, unit, flk, &o, &u, &d);
    // The exposure divides the brightness below, so a zero result is replaced by 1 ns.
    const uint64_t exp_ns = o == 0 ? 1 : o;
    // The sensor gain that keeps the start brightness (exposure x AFE x ISP), from the table, then
    // the ISP gain that makes up what the table's gain leaves. In double: the product passes 64 bits.
    const double bright = static_cast<double>(s.exp) * 1000.0 * s.afe_gain * s.isp_gain;
    // With a start of 10000 us, AFE 4096 and ISP 2048, and a frame at 5000 us with ISP 2048, the
    // wanted sensor gain is 8192.
    const double afe_want = bright / (static_cast<double>(exp_ns) * static_cast<double>(isp));
    uint32_t afe = 0, up = 0, dn = 0;
    ae_vhdr_get_afe_gain_v6_s(afe_want >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(afe_want), &afe, &up, &dn,
                              st.res.gain_list, &a.device);
    // If the table offers 8000 where 8192 was wanted, an ISP gain of 2048 becomes 2097 to fill the
    // gap. A zero table gain would divide by zero, so the interpolated ISP gain is kept then.
    const double isp_keep = afe == 0 ? static_cast<double>(isp) : bright / (static_cast<double>(exp_ns) * afe);
    ae_hdr_recfg_exp_v6_s r;
    r.exp = sat32((exp_ns + 999) / 1000);
    r.afe_gain = afe;
    // The bounds are tested before the cast because converting a double outside the uint32 range
    // is undefined.
    r.isp_gain = isp_keep < kIspUnity ? kIspUnity : isp_keep >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(isp_keep);
    return r;
}

}  // namespace

void recfg_smooth_ctrl_v6_s(ae_algo_data* instance) {
    ae_v6_s_state& st = *v6_s_state(instance);
    ae_v6_s_algo& a = st.algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_Param& t = tuning(instance).hdr;
    // Outside single exposure the counters are cleared, so the next reconfiguration starts at step
    // 0 and captures a new start setting.
    if (!(a.flow.target_mode == 8 || h.valid_exp_num == 1)) {
        h.recfg_k = h.recfg_n = 0;
        return;
    }
    // Without a target the setting and the step counter stay as they are, so the ramp can still
    // start on a later frame.
    if (h.recfg_tgt.exp == 0) {
        AE_LOG("[recfg_smooth_ctrl_v6_s] pline tale is null\n");
        return;
    }
    // The start is captured on step 0 only. a.cur is overwritten below, so reading it again later
    // would move the start of the ramp along with it.
    if (h.recfg_k == 0) h.recfg_tmp = {a.cur.exp, a.cur.afe_gain, a.cur.isp_gain};
    const uint64_t flk = flicker_60hz(a.flow) ? kFlkBase60Ns : kFlkBase50Ns;
    const bool n2h = h.seamless_trig == 1;
    const char* tag = n2h ? "recfg_ev_smooth_N2H" : "recfg_ev_smooth";
    const int32_t n = frames(n2h ? t.seamless_frm : t.rcfg_frm);
    h.recfg_n = n;
    const ae_hdr_recfg_exp_v6_s r = ramp(st, tag, n, flk);
    a.cur.exp = r.exp;
    a.cur.afe_gain = r.afe_gain;
    a.cur.isp_gain = r.isp_gain;
    a.hdr.out.e[AE_HDR_EXP_LE] = {r.exp, r.afe_gain, r.isp_gain, 0};
    if (n2h) {
        const uint32_t w = h.seamless_ratio < kRatioUnity ? kRatioUnity : h.seamless_ratio;
        // All three words take the switch's ratio, at least 1x. PREVIOUS is included so that later
        // smoothing starts from this value too.
        a.hdr.ratio[AE_V6_S_HDR_TARGET] = a.hdr.ratio[AE_V6_S_HDR_CURRENT] = a.hdr.ratio[AE_V6_S_HDR_PREVIOUS] = w;
    }
    const ae_hdr_exp_v6_s* e = a.hdr.out.e;
    const ae_hdr_recfg_exp_v6_s& s = h.recfg_tmp;
    AE_LOG_IF(kLogHdr,
              "[%s] NE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, tmp:%d/%d/%d, result:%d/%d/%d, flk_exp_base:%d, "
              "cur/total_frm_cnt:%d/%d\n",
              tag, e[0].exp, e[0].afe_gain, e[0].isp_gain, e[1].exp, e[1].afe_gain, e[1].isp_gain, e[2].exp,
              e[2].afe_gain, e[2].isp_gain, s.exp, s.afe_gain, s.isp_gain, r.exp, r.afe_gain, r.isp_gain, sat32(flk),
              h.recfg_k, n);
    // The counter stops at n, and from step n-1 on the target is returned. With n 7, steps 0 to 5
    // follow the ramp and later ones give the target.
    if (h.recfg_k < n) h.recfg_k += 1;
}

void vhdr_update_seamless_result_v6_s(ae_algo_data* instance) {
    static constexpr ae_seamless_policy kPolicy = {20, false};
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const uint32_t div_rt = t.iso_recfg_div_rt < 1001 ? kRatioUnity : static_cast<uint32_t>(t.iso_recfg_div_rt);
    // The ratio is read from the output image, so it is the one the last update_hdr_ratio_v6_s
    // call published.
    const ae_seamless_in in = {kPolicy,           h.seamless_trig, a.flow.target_mode, h.valid_exp_num,
                               h.seamless_next[0], h.seamless_next[1], div_rt,         a.hdr.out.ratio};
    // The words are passed by address so that the shared step can update the run state in place.
    ae_seamless_words w = {&h.seamless_res, &h.rtsm_frm_cnt, &h.frm_cnt_2hdr};
    vhdr_update_seamless_result(in, w, t);
}
