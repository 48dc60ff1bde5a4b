// The v6_s HDR exposure split: the NE setting becomes LE, and the shorter exposures follow at
// the ratio, aligned to the exposure grid and the gain table of the sensor mode.
#include <math.h>
#include <stdio.h>

#include "ae_hdr_twins_v6_s.h"
#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"

using namespace hdr_v6_s;

namespace {

constexpr uint64_t kFlkBase60Ns = 8333000;
constexpr uint64_t kFlkBase50Ns = 10000000;
// Used in place of a zero host word, as is the readout default below: 10 us between exposures and
// 10 ms of readout.
constexpr int64_t kMarginDefaultNs = 10000;
constexpr int64_t kReadoutDefaultNs = 10000000;

// Stands in when the instance has no tuning, so callers of tuning() always get a valid reference
// and need no null test.
const config::ae_group_Param kNoTuning = {};

// Rounds up, so 8333001 ns becomes 8334 us and a positive time never becomes 0. Zero and negative
// times give 0.
uint32_t ns_to_us_up(int64_t ns) { return ns <= 0 ? 0u : sat32((static_cast<uint64_t>(ns) + 999) / 1000); }

// What one v6_s split works from besides the NE setting.
struct SplitIn {
    const ae_device_block_v6_s* device;
    const ae_gain_table* gains;
    int32_t sensor_mode;
    uint64_t flk;  // flicker base, ns
    int32_t target_mode;
    uint32_t valid_exp_num;
    ae_stg_hdr_info stg;  // offset, readout, ME and SE limits, type
    int64_t max_total_ns;
    int32_t method;       // alignment: 1 gain first, else shutter first
};

// What the split leaves for its log line.
struct SplitOut {
    // The limits and the margin are in ns. The two ratios count 1000 as 1x and are measured on the
    // final setting, not on the requested ratio.
    int64_t me_max;
    int64_t se_max;
    int64_t margin;
    uint32_t ne_me;
    uint32_t ne_se;
};

int64_t margin_of(const ae_stg_hdr_info& stg) {
    return stg.exp_offset_us == 0 ? kMarginDefaultNs : int64_t{stg.exp_offset_us} * 1000;
}

// The v6_s split: limits of the shorter exposures, alignment at the ratio within [lo, hi], the
// readout limit against prev, results in us rounded up. out's ratio words get the achieved ratios.
SplitOut split_v6_s(const SplitIn& in, const ae_ev_setting_v6_s& ne, uint32_t ratio, uint32_t lo, uint32_t hi,
                    const ae_hdr_ev_setting_v6_s& prev, ae_hdr_readout* rd, ae_hdr_ev_setting_v6_s* out) {
    // Exposures are handled in ns inside the split, while the settings coming in and going out are
    // in us. The minimum is raised to one grid step, so the grid never offers less than the
    // minimum.
    const int64_t unit = ae_vhdr_get_exp_unit(in.device, in.sensor_mode);
    int64_t min_ns = int64_t{ae_vhdr_get_min_exp_us(in.device, in.sensor_mode)} * 1000;
    if (min_ns < unit) min_ns = unit;
    const uint32_t calc = hdr_calc_exp_num_v6_s(in.target_mode, in.valid_exp_num);
    const int64_t ne_ns = int64_t{ne.exp} * 1000;
    const ae_hdr_limit_in lim = {&in.stg,         in.max_total_ns, min_ns, static_cast<int64_t>(in.flk),
                                 in.target_mode,  in.stg.stg_type, calc,   false,
                                 "vhdr_get_me_se_max_exp_v6_s", 0};
    SplitOut o = {0, 0, margin_of(in.stg), 0, 0};
    // The limits of ME and SE depend on how long NE is, so they are found before any shorter
    // exposure is aligned.
    vhdr_get_me_se_max_exp_v6_s(lim, ne_ns, &o.me_max, &o.se_max);
    const uint32_t r = clamp_u32(ratio, lo, hi);
    const ae_hdr_align_exp_v6_s le = {static_cast<uint64_t>(ne_ns), ne.afe_gain};
    // Two exposures: the second is delivered as SE and keeps to the second exposure's (ME) limit.
    const bool three = calc == 3;
    const int64_t se_lim = three ? o.se_max : o.me_max;
    // The limit is raised to the shortest exposure when NE leaves less room than that, so the
    // alignment never gets a maximum below its minimum.
    const ae_hdr_align_in_v6_s se_in = {lo, hi, in.flk, static_cast<uint64_t>(min_ns),
                                        static_cast<uint64_t>(se_lim < min_ns ? min_ns : se_lim),
                                        static_cast<uint64_t>(unit), in.method, in.gains, in.device};
    ae_hdr_align_exp_v6_s se = le;
    ae_hdr_align_exp_v6_s me = le;
    // With one or two exposures ME is not aligned and stays equal to LE, as set just above.
    dbg_hdr_ev_set_align_v6_s(le, &se, r, se_in);
    if (three) {
        ae_hdr_align_in_v6_s me_in = se_in;
        me_in.max_exp = static_cast<uint64_t>(o.me_max < min_ns ? min_ns : o.me_max);
        // ME aims for the geometric middle between LE and SE: r 9000 gives sqrt(9000000) = 3000,
        // so both steps are 3x. It differs from the SE input only in its own exposure limit.
        dbg_hdr_ev_set_align_v6_s(le, &me, static_cast<uint32_t>(sqrt(static_cast<double>(r) * 1000.0)), me_in);
    }
    ae_hdr_exps_v6_s cur = {{ne_ns, static_cast<int64_t>(me.exp), static_cast<int64_t>(se.exp)},
                            {ne.afe_gain, me.afe_gain, se.afe_gain}};
    const ae_hdr_exps_v6_s before = {{int64_t{prev.e[AE_HDR_EXP_LE].exp} * 1000, int64_t{prev.e[AE_HDR_EXP_ME].exp} * 1000,
                                      int64_t{prev.e[AE_HDR_EXP_SE].exp} * 1000},
                                     {prev.e[AE_HDR_EXP_LE].afe_gain, prev.e[AE_HDR_EXP_ME].afe_gain,
                                      prev.e[AE_HDR_EXP_SE].afe_gain}};
    const int64_t readout = in.stg.readout_time_ns == 0 ? kReadoutDefaultNs : in.stg.readout_time_ns;
    const ae_hdr_readout_ctx_v6_s rc = {in.target_mode, in.stg.stg_type, o.margin, readout, min_ns, unit, in.gains,
                                        in.device};
    // The readout check runs after the alignment because it needs all three new exposures beside
    // the previous ones. It can shorten NE and raise its gain, so cur must not be copied to the
    // output before it.
    get_hdr_readout_limit_v6_s(rc, &cur, before, rd);
    const uint32_t isp = ne.isp_gain;
    out->e[AE_HDR_EXP_LE] = {ns_to_us_up(cur.exp[0]), cur.afe[0], isp, 0};
    out->e[AE_HDR_EXP_ME] = {ns_to_us_up(cur.exp[1]), cur.afe[1], isp, 0};
    out->e[AE_HDR_EXP_SE] = {ns_to_us_up(cur.exp[2]), cur.afe[2], isp, 0};
    // VSE carries a copy of SE, so all four entries of the output are filled.
    out->e[AE_HDR_EXP_VSE] = out->e[AE_HDR_EXP_SE];
    const ae_hdr_exp_v6_s& l = out->e[AE_HDR_EXP_LE];
    const ae_hdr_exp_v6_s& m = out->e[AE_HDR_EXP_ME];
    const ae_hdr_exp_v6_s& s = out->e[AE_HDR_EXP_SE];
    // The ratios are measured again from the rounded output values. Grid, gain table, limits and
    // the readout check can all move the exposures away from the requested ratio.
    o.ne_me = ae_vhdr_cal_rto_from_exp_afe_v6_s(l.exp, l.afe_gain, m.exp, m.afe_gain);
    o.ne_se = ae_vhdr_cal_rto_from_exp_afe_v6_s(l.exp, l.afe_gain, s.exp, s.afe_gain);
    out->ratio = o.ne_se;
    out->ratio2 = o.ne_me;
    return o;
}

}  // namespace

namespace hdr_v6_s {

const config::ae_group_Param& tuning(const ae_algo_data* instance) {
    const config::ae_group_Param* g = v6_s_state(instance)->res.nvram;
    return g ? *g : kNoTuning;
}


// Works out an ISO for each exposure as the base times both gains, where 1024 is 1x. Base 100 with
// sensor gain 4096 and ISP gain 2048 gives 400 and then 800. The returned HDR ISO is the SE value
// scaled by the ratio.
uint32_t hdr_real_iso_v6_s(const char* tag, uint32_t base_iso, uint32_t bin_sum_en, uint32_t bin_sum_ratio,
                           const ae_hdr_ev_setting_v6_s& s, uint32_t ratio_word, uint32_t iso[AE_HDR_EXP_COUNT]) {
    constexpr uint64_t kBaseGain = 1024;
    for (int k = 0; k < AE_HDR_EXP_COUNT; ++k) {
        // The host's gains and ISO base can take the products past 64 bits: held at the top.
        uint64_t v = ae_sat_mul_u64(uint64_t{base_iso} * s.e[k].afe_gain / kBaseGain, s.e[k].isp_gain) / kBaseGain;
        // The binning factor counts 1000 as 1x and applies only when the enable word is exactly 1.
        if (bin_sum_en == 1) v = ae_sat_mul_u64(v, bin_sum_ratio) / 1000u;
        iso[k] = v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
    }
    // Rounded to nearest: an SE ISO of 200 at ratio 4000 gives (800000 + 500) / 1000 = 800.
    const uint64_t hv = (uint64_t{iso[AE_HDR_EXP_SE]} * ratio_word + 500) / 1000;
    const uint32_t hdr = hv > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(hv);
    AE_LOG_IF(kLogHdr,
              "[%s] base gain:%d, base iso:%d, HDR iso:%d, afe_gain:%d/%d/%d/%d, isp_gain:%d/%d/%d/%d, "
              "iso:%d/%d/%d/%d, en/bin_sum_ratio:%d/%d\n",
              tag, static_cast<int32_t>(kBaseGain), base_iso, hdr, s.e[0].afe_gain, s.e[1].afe_gain, s.e[2].afe_gain,
              s.e[3].afe_gain, s.e[0].isp_gain, s.e[1].isp_gain, s.e[2].isp_gain, s.e[3].isp_gain, iso[0], iso[1],
              iso[2], iso[3], bin_sum_en, bin_sum_ratio);
    return hdr;
}
}  // namespace hdr_v6_s

// Modes 9 and 10 follow the number of valid exposures, up to two and three. A count of 0 gives the
// full number of the mode. The other modes have a fixed number and ignore the count.
uint32_t hdr_calc_exp_num_v6_s(int32_t target_mode, uint32_t valid) {
    switch (target_mode) {
        case 0:
        case 8: return 1;
        case 7: return 2;
        case 9: return valid == 1 ? 1u : 2u;
        case 10: return valid == 1 ? 1u : valid == 2 ? 2u : 3u;
        default: return 3;
    }
}

void vhdr_get_me_se_max_exp_v6_s(const ae_hdr_limit_in& in, int64_t ne, int64_t* me, int64_t* se) {
    // The shared calculation gets a copy with this platform's readout flag and the caller's NE
    // filled in, so the caller's input stays unchanged and the ne it carries is ignored.
    ae_hdr_limit_in v = in;
    v.readout_mode9 = false;
    v.ne = ne;
    const ae_hdr_me_se out = hdr_me_se_max_exp(v);
    *me = out.me;
    *se = out.se;
}

void get_hdr_readout_limit_v6_s(const ae_hdr_readout_ctx_v6_s& in, ae_hdr_exps_v6_s* cur, const ae_hdr_exps_v6_s& prev,
                                ae_hdr_readout* rd) {
    // A stored frame length of 0 means that none is known yet, and the default total is logged
    // instead.
    const int64_t pre_fll = rd->fll_ns == 0 ? kHdrTotalExpDefaultNs : static_cast<int64_t>(rd->fll_ns);
    const int64_t pre_rd = static_cast<int64_t>(rd->rd_ofs_ns);
    AE_LOG_IF(kLogHdr, "[dbg_hdr_ev_set] cur/pre_rd_ofs:%d/%d, cur/pre_fll:%d/%d, next_max_cit_ne/se:%d/%d\n",
              ae_sat_i32(pre_rd), ae_sat_i32(pre_rd), ae_sat_i32(pre_fll), ae_sat_i32(pre_fll), 0, 0);
    // Cleared before the mode test, so modes without a readout check do not report a limit left
    // from an earlier frame.
    rd->trig_ne_limit = 0;
    if (in.target_mode != 9 && in.target_mode != 10) return;
    // Mode 10 counts the previous ME and SE, mode 9 the previous SE alone.
    const ae_hdr_readout_in ri = {cur->exp[0], cur->exp[1], cur->exp[2], prev.exp[0], prev.exp[1], prev.exp[2],
                                  in.margin,   in.readout,  in.stg_type, in.target_mode == 10,   true,  true,
                                  -1};
    const ae_hdr_readout_out out = hdr_readout_limit(ri, *rd);
    const int64_t limit = out.limit;
    if (!out.lower) return;
    // NE on the grid at the limit, its gain re-split so that exposure x gain stays.
    const uint64_t cap = limit < in.min_ns ? static_cast<uint64_t>(in.min_ns) : static_cast<uint64_t>(limit);
    uint64_t o = 0, u = 0, d = 0;
    ae_vhdr_get_exposure(cap, static_cast<uint64_t>(in.min_ns), cap, static_cast<uint64_t>(in.unit), 0, &o, &u, &d);
    // The grid value can come out above the cap, and then the lower neighbour is taken so that NE
    // stays within the limit.
    const uint64_t e = o <= cap ? o : d;
    // Rounded to nearest: cutting 30 ms at gain 2048 to 20 ms asks for gain 3072. When the grid
    // gives 0 the old gain is kept, which avoids a division by zero.
    const uint64_t want = e == 0 ? cur->afe[0] : (static_cast<uint64_t>(cur->exp[0]) * cur->afe[0] + e / 2) / e;
    uint32_t g = 0, gu = 0, gd = 0;
    ae_vhdr_get_afe_gain_v6_s(sat32(want), &g, &gu, &gd, in.gains, in.device);
    cur->exp[0] = static_cast<int64_t>(e);
    cur->afe[0] = g;
}

// Collects the split's input from the instance, runs the split and stores what later frames need:
// readout offsets, limit flag and achieved ratio. A null NE or output returns before any state is
// touched. The ratio is a request, clamped to the given range.
void dbg_hdr_ev_set_v6_s(ae_algo_data* instance, const ae_ev_setting_v6_s* ne, uint32_t ratio, uint32_t ratio_min,
                         uint32_t ratio_max, ae_hdr_ev_setting_v6_s* out) {
    if (!ne || !out) return;
    ae_v6_s_state& st = *v6_s_state(instance);
    ae_v6_s_algo& a = st.algo;
    const ae_hdr_Param& t = tuning(instance).hdr;
    const ae_v6_s_host_words& hw = a.host;
    SplitIn in = {};
    in.device = &a.device;
    in.gains = st.res.gain_list;
    in.sensor_mode = a.flow.sensor_mode;
    in.flk = flicker_60hz(a.flow) ? kFlkBase60Ns : kFlkBase50Ns;
    in.target_mode = a.flow.target_mode;
    // A negative count becomes 0 rather than a huge unsigned number, and hdr_calc_exp_num_v6_s
    // then uses the mode's full count.
    in.valid_exp_num = a.hdr.run.valid_exp_num < 0 ? 0u : static_cast<uint32_t>(a.hdr.run.valid_exp_num);
    in.stg.exp_offset_us = ae_sat_i32(hw.timing[0]);
    in.stg.max_me_time_us = ae_sat_i32(hw.timing[1]);
    in.stg.max_se_time_us = ae_sat_i32(hw.timing[2]);
    in.stg.readout_time_ns = ae_sat_i32(hw.timing[3]);
    in.stg.stg_type = static_cast<uint32_t>(hw.stg_type);
    in.method = t.exp_trans;
    // The longest total of the tuning at the BV, raised (logged) to what NE needs beside one
    // shortest exposure.
    int64_t total = hdr_max_total_exp_ns(&t, a.meter.real_bv);
    // Room for NE, one shortest exposure and one grid step. A smaller total would leave nothing
    // for the exposures that follow NE.
    const int64_t need = int64_t{ne->exp} * 1000 + int64_t{ae_vhdr_get_min_exp_us(&a.device, a.flow.sensor_mode)} * 1000 +
                         ae_vhdr_get_exp_unit(&a.device, a.flow.sensor_mode);
    if (need >= total) {
        AE_LOG("[dbg_hdr_ev_set] ERR: max_total_exp_ns from NVRAM(%d) is too small\n", ae_sat_i32(total));
        total = need;
    }
    in.max_total_ns = total;
    // The range is put in order here, with the lower end at 1x or more. A range of 500..800
    // becomes 1000..1000.
    const uint32_t lo = ratio_min < kRatioUnity ? kRatioUnity : ratio_min;
    const uint32_t hi = ratio_max < lo ? lo : ratio_max;
    ae_hdr_run_v6_s& h = a.hdr.run;
    // The readout words of the last frame go in, and the previous setting comes from queue slot 0,
    // so the check can compare the two frames.
    ae_hdr_readout rd = {h.rd_ofs_ns, h.fll_ns, 0};
    const SplitOut o = split_v6_s(in, *ne, ratio, lo, hi, a.hdr.queue.slot[0], &rd, out);
    // For staggered type 1 the stored offset and frame length are left alone, while the limit flag
    // is updated for every type.
    if (in.stg.stg_type != 1) {
        h.rd_ofs_ns = rd.rd_ofs_ns;
        h.fll_ns = rd.fll_ns;
    }
    h.trig_ne_limit = rd.trig_ne_limit;
    // The achieved ratio replaces the requested one in both words, so the next frame's smoothing
    // starts from what the exposures really have.
    a.hdr.ratio[AE_V6_S_HDR_CURRENT] = a.hdr.ratio[AE_V6_S_HDR_PREVIOUS] = o.ne_se;
    const ae_hdr_exp_v6_s& l = out->e[AE_HDR_EXP_LE];
    const ae_hdr_exp_v6_s& m = out->e[AE_HDR_EXP_ME];
    const ae_hdr_exp_v6_s& s = out->e[AE_HDR_EXP_SE];
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_ev_set] NE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, ne/me_rt:%d, ne/se_rt:%d, min_gain:%d, "
              "flk_exp_base:%d, exp_trans:%d, max_exp_total/m/s:%d/%d/%d, exp_offset_ns:%d\n",
              l.exp, l.afe_gain, l.isp_gain, m.exp, m.afe_gain, m.isp_gain, s.exp, s.afe_gain, s.isp_gain, o.ne_me,
              o.ne_se, a.device.min_gain, sat32(in.flk), t.exp_trans, ae_sat_i32(total), ae_sat_i32(o.me_max),
              ae_sat_i32(o.se_max), ae_sat_i32(o.margin));
}

// Runs the same split without an instance, from the request alone, so it reads and changes no
// frame state. It returns 1 with the output filled, or 0 with the output untouched when a needed
// pointer is null.
int32_t vhdr_get_init_ev_v6_s(const ae_hdr_init_ev_req_v6_s* req) {
    if (!req || !req->input || !req->output || !req->pline_info || !req->pline_info->device) {
        AE_LOG("[vhdr_get_init_ev_v6_s] input is null(input, output, pline_info): %p, %p, %p\n",
               req ? static_cast<const void*>(req->input) : nullptr, req ? static_cast<const void*>(req->output) : nullptr,
               req ? static_cast<const void*>(req->pline_info) : nullptr);
        return 0;
    }
    const ae_hdr_init_ev_info_v6_s& info = *req->pline_info;
    if (!info.gains) {
        AE_LOG("[vhdr_get_init_ev_v6_s] sensor_gain_tbl is null\n");
        return 0;
    }
    SplitIn in = {};
    in.device = info.device;
    in.gains = info.gains;
    in.sensor_mode = info.sensor_mode;
    // Any rate other than 60 is treated as 50 Hz.
    in.flk = info.flicker_hz == 60 ? kFlkBase60Ns : kFlkBase50Ns;
    in.target_mode = info.target_mode;
    in.valid_exp_num = info.valid_exp_num;
    // A zero count means the full number for modes 9 and 10. The other modes ignore the count, so
    // 0 can stay there.
    if (in.valid_exp_num == 0) in.valid_exp_num = info.target_mode == 9 ? 2u : info.target_mode == 10 ? 3u : 0u;
    // Bounded before the cast because a larger unsigned value would not fit the signed field and
    // would come out wrong. The same holds for the readout time.
    in.stg.exp_offset_us = static_cast<int32_t>(info.exp_offset_us > INT32_MAX ? INT32_MAX : info.exp_offset_us);
    in.stg.readout_time_ns = static_cast<int32_t>(info.readout_ns > INT32_MAX ? INT32_MAX : info.readout_ns);
    in.stg.stg_type = info.stg_type;
    in.max_total_ns = kHdrTotalExpDefaultNs;
    in.method = info.exp_trans;
    // The request gives the ratio in percent, so 400 becomes 4000, which is 4x.
    const uint32_t ratio = sat32(uint64_t{info.ratio_pct} * 10u);
    const ae_hdr_ev_setting_v6_s none = {};
    // There is no earlier frame, so the previous setting and the readout words are all zero, and
    // the readout check takes its default frame length.
    ae_hdr_readout rd = {0, 0, 0};
    ae_hdr_ev_setting_v6_s& out = *req->output;
    const SplitOut o = split_v6_s(in, *req->input, ratio, kRatioUnity, kRatioMax, none, &rd, &out);
    uint32_t iso[AE_HDR_EXP_COUNT];
    const uint32_t hdr_iso = hdr_real_iso_v6_s("seamless_get_hdr_real_iso_v6_s", info.device->iso_base, info.bin_sum_en,
                                               info.bin_sum_ratio, out, out.ratio, iso);
    // The ISO output is optional; the values are still computed because the log line and the HDR
    // ISO need them.
    if (req->iso_out) {
        for (int k = 0; k < AE_HDR_EXP_COUNT; ++k) req->iso_out[k] = iso[k];
    }
    const ae_hdr_exp_v6_s& l = out.e[AE_HDR_EXP_LE];
    const ae_hdr_exp_v6_s& m = out.e[AE_HDR_EXP_ME];
    const ae_hdr_exp_v6_s& s = out.e[AE_HDR_EXP_SE];
    AE_LOG_IF(kLogHdr,
              "[vhdr_get_init_ev_v6_s] NE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, ne/me_rt:%d, ne/se_rt:%d, min_gain:%d, "
              "flk_exp_base:%d, exp_trans:%d, max_exp_total/m/s:%d/%d/%d, exp_offset_ns:%d, ISO/LE/ME/SE:%d/%d/%d/%d\n",
              l.exp, l.afe_gain, l.isp_gain, m.exp, m.afe_gain, m.isp_gain, s.exp, s.afe_gain, s.isp_gain, o.ne_me,
              o.ne_se, info.device->min_gain, sat32(in.flk), in.method, ae_sat_i32(in.max_total_ns), ae_sat_i32(o.me_max),
              ae_sat_i32(o.se_max), ae_sat_i32(o.margin), hdr_iso, iso[AE_HDR_EXP_LE], iso[AE_HDR_EXP_ME], iso[AE_HDR_EXP_SE]);
    return 1;
}

// Redistributes the gain of the current setting between sensor and ISP ahead of a reconfiguration.
// The exposure time is not changed. It acts only in mode 8 or with one valid exposure.
void get_recfg_ev_setting_v6_s(ae_algo_data* instance) {
    ae_v6_s_state& st = *v6_s_state(instance);
    ae_v6_s_algo& a = st.algo;
    const ae_hdr_Param& t = tuning(instance).hdr;
    ae_hdr_run_v6_s& h = a.hdr.run;
    if (a.flow.target_mode != 8 && h.valid_exp_num != 1) return;
    // A threshold below 1024, which is 1x, cannot be meant as a gain limit and is replaced by
    // 4096, that is 4x.
    const uint32_t g = t.rcfg_isp_thd < 1024 ? 4096u : static_cast<uint32_t>(t.rcfg_isp_thd);
    const uint32_t div_rt = t.iso_recfg_div_rt < 1001 ? kRatioUnity : static_cast<uint32_t>(t.iso_recfg_div_rt);
    // The gains are worked on in a copy, and a.cur gets them only after the exchange below has
    // finished.
    ae_hdr_gains ne = {a.cur.afe_gain, a.cur.isp_gain};
    // No ISP floor; the sensor gain asked for is the nearest of the table.
    const ae_hdr_recfg_in in = {a.cur.exp, uint64_t{h.recfg_tgt.exp} * h.recfg_tgt.afe_gain, g, 0u};
    ae_hdr_recfg_run run = hdr_recfg_start(in, ne);
    // The shared calculation cannot read this platform's gain table itself. It leaves a wanted
    // gain in run.ask, the loop looks it up and hands back the table's value, and this repeats
    // until nothing more is asked.
    while (run.ask != 0) {
        uint32_t o = 0, u = 0, d = 0;
        ae_vhdr_get_afe_gain_v6_s(run.ask, &o, &u, &d, st.res.gain_list, &a.device);
        hdr_recfg_answer(in, ne, run, o);
    }
    const ae_hdr_recfg_out& out = run.out;
    a.cur.afe_gain = ne.afe;
    a.cur.isp_gain = ne.isp;
    AE_LOG_IF(kLogHdr, "[get_recfg_ev_setting_v6_s] max_afe_gain:%d, iso_recfg_div_rt:%d, temp_num:%d, isp_gain_thd:%d\n",
              out.c, div_rt, ae_sat_i32(static_cast<int64_t>(sat32(out.want))), g);
}
