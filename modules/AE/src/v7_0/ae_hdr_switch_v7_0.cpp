// Sensor-mode changes around HDR: the seamless switch result, the reconfiguration decision by the
// exposure's EV product and the exposure of a sensor reconfiguration; and two helpers no flow calls
// yet: the neighbouring sensor gains of a gain and the ISO of a seamless HDR setting.
#include <stdlib.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_gain_arith.h"
#include "ae_hdr_v7_0.h"
#include "ae_hdr_steps_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_wide_arith.h"
#include "ae_param_Records.h"
#include "ae_ratio.h"

namespace {

constexpr uint32_t kLogHdr = 0x200u;
constexpr uint32_t kCounterWrap = 9999;  // the hysteresis counters restart above this
constexpr int32_t kRcfgNone = 0;
constexpr int32_t kRcfgOn = 1;
constexpr int32_t kRcfgOff = 2;
constexpr uint32_t kIspUnity = 4096;

// A tuned threshold below 1024 is replaced by 4096, which is 1x on the ISP scale: 1000 becomes
// 4096, while 1024 itself is kept.
uint32_t isp_threshold(const ae_hdr_Param& t) {
    return t.rcfg_isp_thd < 1024 ? kIspUnity : static_cast<uint32_t>(t.rcfg_isp_thd);
}
// Holds the value at the 32-bit maximum; a plain cast would drop the high bits and could turn a
// huge product into a small one.
uint32_t sat32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

}  // namespace

// Compares exposure x ISO / 100000 with a threshold and keeps the answer in rcfg_ret: 10 ms at ISO
// 800 gives 10,000,000 x 800 / 100000 = 80000. The two counters live in the HDR link, so the
// answer depends on earlier calls. A null entry counts as a product of 0, which is above no
// threshold.
void check_rcfg_ev(ae_algo_data* instance, const ae_exp_entry* entry, uint32_t thd_high, uint32_t thd_low,
                   int32_t is_hdr) {
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_hdr_link& h = s.nb.hdr;
    // Exposure ns x ISO overflows 32 bits within ordinary settings (10 ms at ISO 800 is 8e9).
    // The exposure is a 64-bit word: past 64 bits the product is formed in floating point and held.
    const uint64_t ev = entry ? ae_mul_div_u64(entry->exp, entry->iso, 100000u) : 0;
    int32_t ret;
    if (is_hdr != 0) {
        // With two calculated exposures, a product above thd_high must persist before the answer
        // is on: the counter values 0 to 3 still answer off, so the fifth call in a row is the
        // first to answer on. One product at or below the threshold restarts the count.
        if (h.calc_exp_num == 2) {
            h.rcfg_cnt_l = 0;
            if (ev > thd_high) {
                if (h.rcfg_cnt_h > kCounterWrap) {
                    h.rcfg_cnt_h = 0;
                    ret = kRcfgOff;
                } else {
                    ret = h.rcfg_cnt_h > 3 ? kRcfgOn : kRcfgOff;
                    h.rcfg_cnt_h += 1;
                }
            } else {
                h.rcfg_cnt_h = 0;
                ret = kRcfgOff;
            }
        } else {
            // HDR with another number of calculated exposures takes no decision, and both counters
            // keep their values.
            ret = kRcfgNone;
        }
    } else {
        h.rcfg_cnt_h = 0;
        // Outside HDR the delay is on the way to off: a product above thd_low answers on at once
        // and clears the counter, while one at or below it must come five times running before the
        // answer is off.
        if (ev > thd_low) {
            h.rcfg_cnt_l = 0;
            ret = kRcfgOn;
        } else if (h.rcfg_cnt_l > kCounterWrap) {
            h.rcfg_cnt_l = 0;
            ret = kRcfgOn;
        } else {
            ret = h.rcfg_cnt_l >= 4 ? kRcfgOff : kRcfgOn;
            h.rcfg_cnt_l += 1;
        }
    }
    h.rcfg_ret = ret;
    AE_LOG_IF(kLogHdr, "[check_rcfg_ev] ev_ret:%d rcfg_ev:%d rcfg_ev_thd_h/l:%d/%d rcfg_ev_cnt_h/l:%d/%d\n", ret,
              static_cast<int32_t>(sat32(ev)), thd_high, thd_low, h.rcfg_cnt_h, h.rcfg_cnt_l);
}

void vhdr_update_seamless_result_v7_0(ae_algo_data* instance) {
    static constexpr ae_seamless_policy kPolicy = {30, true};
    ae_v7_0_state& s = *v7_0_state(instance);
    ae_v7_0_hdr_link& h = s.nb.hdr;
    const ae_seamless_in in = {kPolicy,
                               s.ctrl.seamless_trig,
                               s.common.target_mode,
                               s.hdr.stg_valid_exp,
                               s.ctrl.seamless_next[0],
                               s.ctrl.seamless_next[1],
                               h.iso_recfg_div_rt,
                               s.flow.body.result.ratio.full_rto};
    // These words go in by address, so the core updates them in the HDR link itself and they carry
    // over to the next call.
    ae_seamless_words w = {&h.seamless_res, &h.rtsm_frm_cnt, &h.frm_cnt_2hdr};
    vhdr_update_seamless_result(in, w, ae_tuning_group_v7_0(instance)->hdr);
}

void get_recfg_ev_setting_v7_0(ae_algo_data* instance) {
    ae_v7_0_state& s = *v7_0_state(instance);
    const ae_hdr_Param& t = ae_tuning_group_v7_0(instance)->hdr;
    ae_v7_0_hdr_link& h = s.nb.hdr;
    // Target mode 8 passes whatever its exposure count; another mode passes when exactly one
    // exposure is valid.
    if (s.common.target_mode != 8 && s.hdr.stg_valid_exp != 1) return;
    if (!h.recfg.valid || !s.links.device) return;
    const ae_device_info* dev = s.links.device;
    ae_exp_entry& ne = s.flow.body.result.entry[AE_EXP_IDX_NE].exp;
    const uint32_t g = isp_threshold(t);
    // The core works on copies of the NE gains; the frame's entry keeps its own until the
    // write-back below.
    ae_hdr_gains gains = {ne.afe, ne.isp};
    const ae_hdr_recfg_in in = {ne.exp, h.recfg.exp * h.recfg.afe, g, kIspUnity};
    // The core puts a gain to be quantized in run.ask and the loop hands back the sensor's value
    // for it, until ask is 0. run.out is read after that.
    ae_hdr_recfg_run run = hdr_recfg_start(in, gains);
    while (run.ask != 0) hdr_recfg_answer(in, gains, run, quantize_gain_v7_0(dev, s.links.gains, run.ask));
    const ae_hdr_recfg_out& out = run.out;
    ne.afe = gains.afe;
    ne.isp = gains.isp;
    // Validates the entry in place, source and destination being the same, so it has to follow the
    // write-back of the gains.
    if (out.changed) get_valid_info_v7_0(&ne, &ne, dev, s.flow.inputs.iris, AE_GAIN_UNITY);
    AE_LOG_IF(kLogHdr, "[get_recfg_ev_setting_v7_0] max_afe_gain:%d, iso_recfg_div_rt:%d, temp_num:%d, isp_gain_thd:%d\n",
              out.c, h.iso_recfg_div_rt, static_cast<int32_t>(sat32(out.want)), g);
}

void ae_vhdr_get_afe_gain_v7_0(uint32_t gain, uint32_t* out, uint32_t* up, uint32_t* down, const ae_gain_table* gains,
                               const ae_device_info* device) {
    if (!out || !up || !down || !device) return;
    hdr_neighbour_gains("ae_vhdr_get_afe_gain_v7_0", gain, out, up, down, gains,
                        {device->min_gain, device->max_gain, device->gain_step});
}

uint32_t seamless_get_hdr_real_iso_v7_0(const ae_exp_entry exps[4], const uint32_t ratio_words[2], uint32_t base_iso,
                                        uint32_t iso_out[4]) {
    constexpr uint32_t kBaseGain = 1024;
    for (int i = 0; i < 4; ++i) {
        iso_out[i] = cal_ev_ratio_floor(kBaseGain, base_iso, exps[i].afe, exps[i].isp, AE_GAIN_UNITY);
    }
    // Index 2 is the SE exposure. Adding 500 rounds to the nearest: ISO 125 at ratio 2500 gives
    // (312500 + 500) / 1000 = 313. The product is formed in 64 bits and held to 32 afterwards.
    const uint32_t hdr_iso = sat32((uint64_t{iso_out[2]} * ratio_words[1] + 500) / 1000);
    AE_LOG_IF(kLogHdr,
              "[seamless_get_hdr_real_iso_v6_s] base gain:%d, base iso:%d, HDR iso:%d, afe_gain:%d/%d/%d/%d, "
              "isp_gain:%d/%d/%d/%d, iso:%d/%d/%d/%d\n",
              kBaseGain, base_iso, hdr_iso, exps[0].afe, exps[1].afe, exps[2].afe, exps[3].afe, exps[0].isp, exps[1].isp,
              exps[2].isp, exps[3].isp, iso_out[0], iso_out[1], iso_out[2], iso_out[3]);
    return hdr_iso;
}
