// The exposure split of a staggered-HDR frame: ME and SE from the NE exposure and the HDR ratio,
// within the sensor's readout (DOL, FDOL, NDOL) and total-exposure limits.
#include <math.h>
#include <string.h>

#include "ae_default_tuning_v7_0.h"
#include "ae_exp_setting.h"
#include "ae_gain_arith.h"
#include "ae_hdr_v7_0.h"
#include "ae_hdr_steps_v7_0.h"
#include "ae_instance_v7_0.h"
#include "ae_log.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_ratio.h"

namespace {

// Turns one NE exposure and a wished ratio into NE, ME and SE entries that the sensor can deliver.
// hdr_split_v7_0 is the common path for running frames (dbg_hdr_ev_set) and for start-up
// (vhdr_get_init_ev_v7_0): it finds the longest ME and SE, searches exposures near the ratio,
// shortens NE where the readout demands it, completes the entries and measures the ratio reached.
// The inputs travel in a ae_hdr_split_in, and the readout state in a ae_hdr_readout that only the
// frame path carries on to the next call.
constexpr uint32_t kLogHdr = 0x200u;
constexpr uint32_t kStgNdol = 1;
constexpr uint32_t kRatioMax2 = 64000;   // the two-exposure search
constexpr uint32_t kRatioMax3 = 256000;  // the three-exposure SE search
// Bounds each search. If no try lands inside the limits, the result of the last one stands.
constexpr int kSearchTries = 5;

// A DCG gain of 0 or below unity counts as unity, which also keeps it usable as a divisor.
uint32_t dcg_at_least_unity(uint32_t g) { return g < AE_GAIN_UNITY ? AE_GAIN_UNITY : g; }
uint32_t stg_dcg(const ae_hdr_split_in& in, int which) {
    return dcg_at_least_unity(in.stg ? in.stg->dcg_gain[which] : 0u);
}

int64_t margin_ns(const ae_stg_hdr_info* stg) { return hdr_margin_ns(stg); }
int64_t readout_ns(const ae_stg_hdr_info* stg) { return hdr_readout_ns(stg); }
bool grouped(const ae_stg_hdr_info* stg, int other) { return hdr_grouped(stg, other); }

// Flicker half period in ns; 1 without flicker, so that a division by it stays defined.
int64_t half_period_ns(uint32_t hz) { return hz == 0 ? 1 : 1000000000ll / (2ll * hz); }

int64_t min2(int64_t a, int64_t b) { return a < b ? a : b; }

// The upper limit of the NE to ME ratio in modes 14 and 15. The search applies it only when it is
// above unity, so the 1000 of the other modes sets no limit.
uint32_t fixed_me_ratio(uint32_t dcg_mode) { return dcg_mode == 14 ? 4000u : dcg_mode == 15 ? 16000u : 1000u; }

// ratio x g1 / g0 in 64 bits, held to 32.
uint32_t scale_ratio(uint32_t r, uint32_t g1, uint32_t g0) {
    // g0 must not be 0; the callers pass gains lifted to unity. An exposure with twice the DCG
    // gain of NE needs half the exposure x AFE, so a ratio of 4000 becomes 8000.
    const uint64_t v = static_cast<uint64_t>(r) * g1 / g0;
    return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

// One exposure of the split at ratio r to NE; the entry's valid flag stays as it was.
void exposure_at(const ae_hdr_split_in& in, const ae_exp_entry& ne, ae_exp_entry* out, uint32_t r, int64_t longest,
                 bool group) {
    // The calculation gets the whole entry to write, so the flag is saved before and put back
    // after. A negative longest time is passed as 0.
    const int32_t valid = out->valid;
    vhdr_cal_exp_by_rt_v7_0(out, &ne, r, in.device, in.gains, in.flicker_hz,
                            longest < 0 ? 0u : static_cast<uint64_t>(longest), in.iris, group ? 1 : 0);
    out->valid = valid;
}

void minimum_exposure(const ae_hdr_split_in& in, const ae_exp_entry& ne, ae_exp_entry* out) {
    // The entry becomes a copy of NE with the shortest time and the quantised minimum gain. Its
    // other fields follow NE, apart from its own valid flag.
    const int32_t valid = out->valid;
    *out = ne;
    out->valid = valid;
    out->exp = in.device->min_time_ns;
    out->afe = quantize_gain_v7_0(in.device, in.gains, in.device->min_gain);
}

}  // namespace

// Gives the longest ME and SE times beside the given NE. Without a device the minimum time counts
// as 0.
void vhdr_get_me_se_max_exp_v7_0(const ae_hdr_split_in& in, int64_t ne, int64_t* me, int64_t* se) {
    const ae_hdr_limit_in lim = {in.stg,
                                 in.max_total_ns,
                                 in.device ? static_cast<int64_t>(in.device->min_time_ns) : 0,
                                 half_period_ns(in.flicker_hz),
                                 in.target_mode,
                                 in.stg_type,
                                 in.calc_exp_num,
                                 true,
                                 "vhdr_get_me_se_max_exp_v7_0",
                                 ne};
    const ae_hdr_me_se out = hdr_me_se_max_exp(lim);
    *me = out.me;
    *se = out.se;
}

// Time and gain are quantised, so the ratio reached can differ from the one asked. Each search
// sets an exposure, measures its ratio to NE and nudges the request until the result is inside the
// limits. NE must already be filled in and the device present.
void search_hdr_exp_by_ratio_v7_0(const ae_hdr_split_in& in, ae_exp_setting_info* exp, uint32_t ratio, int64_t me_max,
                                  int64_t se_max) {
    const ae_exp_entry& ne = exp->entry[AE_EXP_IDX_NE].exp;
    ae_exp_entry* me = &exp->entry[AE_EXP_IDX_ME].exp;
    ae_exp_entry* se = &exp->entry[AE_EXP_IDX_SE].exp;
    const uint32_t g_ne = stg_dcg(in, AE_STG_DCG_NE);
    const uint32_t g_me = stg_dcg(in, AE_STG_DCG_ME);
    const uint32_t g_se = stg_dcg(in, AE_STG_DCG_SE);
    // The number names the other exposure: 1 is ME, 3 is SE.
    const bool ne_me = grouped(in.stg, 1);
    const bool ne_se = grouped(in.stg, 3);
    // Exposure x AFE x DCG of NE to that of the other exposure.
    const auto achieved = [&](const ae_exp_entry& o, uint32_t g) {
        return cal_rto_from_exp_afe_v7_0(ne.exp, ne.afe, g_ne, o.exp, o.afe, g);
    };
    if (in.calc_exp_num == 2) {
        // The wished ratio includes the DCG gains, while the exposure step works on time and AFE
        // gain alone, so the gains are taken out first.
        uint32_t r = scale_ratio(ratio, g_me, g_ne);
        for (int i = 0; i < kSearchTries; ++i) {
            exposure_at(in, ne, me, r, me_max, ne_me);
            const uint32_t v = achieved(*me, g_me);
            if (v >= AE_HDR_RATIO_UNITY && v <= kRatioMax2) break;
            // A larger request makes ME shorter and the measured ratio higher. A result below
            // unity, say 998, therefore raises the request by 3, and one above 64000 lowers it by
            // 190.
            r = v < AE_HDR_RATIO_UNITY ? r + 3 : r - 190;
        }
        // With two exposures SE is not searched; it gets the shortest time at minimum gain.
        minimum_exposure(in, ne, se);
    } else if (in.calc_exp_num == 3) {
        // SE is searched before ME, because both the ME ratio and the time left for ME depend on
        // the SE that was reached.
        uint32_t r = scale_ratio(ratio, g_se, g_ne);
        uint32_t v = AE_HDR_RATIO_UNITY;
        for (int i = 0; i < kSearchTries; ++i) {
            exposure_at(in, ne, se, r, se_max, ne_se);
            v = achieved(*se, g_se);
            if (v >= AE_HDR_RATIO_UNITY && v <= kRatioMax3) break;
            r = v < AE_HDR_RATIO_UNITY ? r + 3 : r - 500;
        }
        if (in.target_mode == 9 || in.target_mode == 10) {
            // ME may use what the total leaves beside NE and SE, up to the sensor's ME limit.
            const int64_t off_ns = in.stg ? int64_t{in.stg->exp_offset_us} * 1000 : 0;
            const int64_t max_me_ns = in.stg ? int64_t{in.stg->max_me_time_us} * 1000 : 0;
            const int64_t left = in.max_total_ns - off_ns - static_cast<int64_t>(ne.exp) - static_cast<int64_t>(se->exp);
            // The ME limit changes only if the remainder exceeds it and the sensor allows that
            // remainder, and it is then held to NE. With a total of 33 ms, no offset, NE 12 ms and
            // SE 1 ms, 20 ms are left; from a limit of 10 ms ME goes to 12 ms, provided the sensor
            // takes 20 ms.
            if (me_max < left && left <= max_me_ns) me_max = min2(static_cast<int64_t>(ne.exp), left);
        }
        // The geometric mean puts ME midway between NE and SE in ratio terms. An SE ratio of 16000
        // gives 4000, so both NE to ME and ME to SE are 4 to 1.
        uint32_t m = static_cast<uint32_t>(sqrt(static_cast<double>(v) * 1000.0));
        const uint32_t f = fixed_me_ratio(in.dcg_mode);
        // In mode 14 an SE ratio of 64000 would give 8000 here, and the limit brings it to 4000.
        if (f > AE_HDR_RATIO_UNITY && m > f) m = f;
        if (m < AE_HDR_RATIO_UNITY) m = AE_HDR_RATIO_UNITY;
        // Comes after the lift to unity, so the SE ratio has the last word and ME is not asked to
        // be darker than SE.
        if (m > v) m = v;
        r = scale_ratio(m, g_me, g_ne);
        for (int i = 0; i < kSearchTries; ++i) {
            exposure_at(in, ne, me, r, me_max, ne_me);
            const uint32_t w = achieved(*me, g_me);
            // ME is accepted when it is no brighter than NE and no darker than SE, measured by
            // exposure x gains.
            if (w >= AE_HDR_RATIO_UNITY && w <= v) break;
            r = w < AE_HDR_RATIO_UNITY ? r + 3 : r - 3;
        }
    } else {
        // For any other count nothing is searched, and both short exposures get the minimum.
        minimum_exposure(in, ne, me);
        minimum_exposure(in, ne, se);
    }
}

// Shortens NE when the readout of this frame, seen together with the exposures of the previous
// one, requires it. It runs after the search because it needs the final ME and SE.
void get_hdr_readout_limit_v7_0(const ae_hdr_split_in& in, ae_exp_setting_info* exp, const ae_exp_setting_info* prev,
                                ae_hdr_readout* rd) {
    const uint32_t code = in.dcg_mode;
    const bool wide = code >= 14 && code <= 19;
    // Modes 14 to 19, 3 and 4 have a readout limit. For the others the value is 0, and the
    // function returns with exposures and readout state unchanged.
    const int32_t calc_limit = wide ? 21 : code == 3 ? 20 : code == 4 ? 30 : 0;
    // These two values only feed the message; the limit step is given rd itself.
    const int64_t pre_fll = rd->fll_ns == 0 ? kHdrTotalExpDefaultNs : static_cast<int64_t>(rd->fll_ns);
    const int64_t pre_rd = static_cast<int64_t>(rd->rd_ofs_ns);
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_ev_set] calc_limit:%d, cur/pre_rd_ofs:%d/%d, cur/pre_fll:%d/%d, next_max_cit_ne/se:%d/%d\n",
              calc_limit, static_cast<int32_t>(pre_rd), static_cast<int32_t>(pre_rd), static_cast<int32_t>(pre_fll),
              static_cast<int32_t>(pre_fll), 0, 0);
    if (calc_limit == 0) return;
    const auto exp_of = [](const ae_exp_setting_info* b, int idx) {
        // A missing setting counts as zero exposure, so prev may be null.
        return b ? static_cast<int64_t>(b->entry[idx].exp.exp) : 0;
    };
    const ae_hdr_readout_in ri = {exp_of(exp, AE_EXP_IDX_NE),  exp_of(exp, AE_EXP_IDX_ME),  exp_of(exp, AE_EXP_IDX_SE),
                                  exp_of(prev, AE_EXP_IDX_NE), exp_of(prev, AE_EXP_IDX_ME), exp_of(prev, AE_EXP_IDX_SE),
                                  margin_ns(in.stg),           readout_ns(in.stg),          in.stg_type,
                                  code == 4,                   wide,                        false,
                                  calc_limit};
    const ae_hdr_readout_out out = hdr_readout_limit(ri, *rd);
    const int64_t limit = out.limit;
    if (!out.lower || !in.device) return;
    // Rounding uses floor, so that fitting the time to the flicker period or the sensor's unit
    // does not lengthen it. A negative limit counts as 0.
    const uint64_t new_exp = round_exp_to_flicker_v7_0(limit < 0 ? 0u : static_cast<uint64_t>(limit), in.flicker_hz,
                                                       floor, in.device->exp_unit, in.device->min_time_ns);
    // Exposure x gain stays the same; a zero exposure gives a zero gain.
    const auto requantise = [&](ae_exp_entry* e) {
        // The gain has to be worked out before the old exposure is overwritten. 20 ms at a gain of
        // 1024 cut to 10 ms asks for 2048, which is then quantised.
        const uint64_t g = new_exp == 0 ? 0 : uint64_t{e->afe} * e->exp / new_exp;
        e->exp = new_exp;
        e->afe = quantize_gain_v7_0(in.device, in.gains, g > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(g));
    };
    requantise(&exp->entry[AE_EXP_IDX_NE].exp);
    // In these modes ME takes the same shortened time as NE, with a gain worked out from its own
    // exposure and gain.
    if (code == 14 || code == 15 || code == 18) requantise(&exp->entry[AE_EXP_IDX_ME].exp);
}

// The order is fixed: the limits feed the search, the readout step needs the searched exposures,
// and the ratio is measured last because quantising and shortening have changed it. The returned
// ratio can thus differ from hdr_ratio.
uint32_t hdr_split_v7_0(const ae_hdr_split_in& in, ae_exp_setting_info* exp, const ae_exp_setting_info* prev,
                        ae_exp_ratio_info* ratio, uint32_t hdr_ratio, ae_hdr_readout* rd, const char* tag) {
    ae_exp_entry& ne = exp->entry[AE_EXP_IDX_NE].exp;
    int64_t me_max = 0, se_max = 0;
    vhdr_get_me_se_max_exp_v7_0(in, static_cast<int64_t>(ne.exp), &me_max, &se_max);
    search_hdr_exp_by_ratio_v7_0(in, exp, hdr_ratio, me_max, se_max);
    get_hdr_readout_limit_v7_0(in, exp, prev, rd);
    static const int kSplit[] = {AE_EXP_IDX_NE, AE_EXP_IDX_ME, AE_EXP_IDX_SE};
    for (int idx : kSplit) {
        ae_exp_entry& e = exp->entry[idx].exp;
        // NE is completed in each case, ME and SE only when marked valid. The search keeps those
        // flags, so the caller's choice still holds here.
        if (idx != AE_EXP_IDX_NE && !e.valid) continue;
        get_valid_info_v7_0(&e, &e, in.device, in.iris, dcg_at_least_unity(ratio->entry[idx].dcg));
    }
    const ae_exp_entry& me = exp->entry[AE_EXP_IDX_ME].exp;
    const ae_exp_entry& se = exp->entry[AE_EXP_IDX_SE].exp;
    const uint32_t g_ne = stg_dcg(in, AE_STG_DCG_NE);
    // These two ratios only go into the messages; the returned one is computed separately from the
    // finished entries.
    const uint32_t ne_me = cal_rto_from_exp_afe_v7_0(ne.exp, ne.afe, g_ne, me.exp, me.afe, stg_dcg(in, AE_STG_DCG_ME));
    const uint32_t ne_se = cal_rto_from_exp_afe_v7_0(ne.exp, ne.afe, g_ne, se.exp, se.afe, stg_dcg(in, AE_STG_DCG_SE));
    const uint32_t got = cal_hdr_rto_from_exp_afe_v7_0(exp, ratio, in.target_mode, static_cast<int32_t>(in.calc_exp_num));
    const int32_t m = static_cast<int32_t>(margin_ns(in.stg));
    // The first letter of the tag selects the message format, so a new caller's tag has to be
    // chosen with that in mind.
    if (tag[0] == 'd') {
        AE_LOG_IF(kLogHdr,
                  "[dbg_hdr_ev_set] NE:%d/%d/%d/%d, ME:%d/%d/%d/%d, SE:%d/%d/%d/%d, ne/me_rt:%d, ne/se_rt:%d, "
                  "flk_hz:%d, max_exp_total/m/s:%d/%d/%d, exp_offset_ns:%d\n",
                  ae_lo32(ne.exp), ne.afe, ne.isp, ne.iso, ae_lo32(me.exp), me.afe, me.isp, me.iso, ae_lo32(se.exp),
                  se.afe, se.isp, se.iso, ne_me, ne_se, in.flicker_hz, static_cast<int32_t>(in.max_total_ns),
                  static_cast<int32_t>(me_max), static_cast<int32_t>(se_max), m);
    } else {
        AE_LOG_IF(kLogHdr,
                  "[vhdr_get_init_ev_v7_0] NE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, ne/me_rt:%d, ne/se_rt:%d, "
                  "flk_hz:%d, max_exp_total/m/s:%d/%d/%d, exp_offset_ns:%d\n",
                  ae_lo32(ne.exp), ne.afe, ne.isp, ae_lo32(me.exp), me.afe, me.isp, ae_lo32(se.exp), se.afe, se.isp,
                  ne_me, ne_se, in.flicker_hz, static_cast<int32_t>(in.max_total_ns), static_cast<int32_t>(me_max),
                  static_cast<int32_t>(se_max), m);
    }
    return got;
}

// Gathers the inputs of a split that stay constant through its steps. The pointers are stored as
// they are, so what they point to must outlive the use of the result.
ae_hdr_split_in hdr_split_in_v7_0(const ae_device_info* device, const ae_gain_table* gains,
                                  const ae_stg_hdr_info* stg, uint32_t flicker_hz, uint32_t iris, int32_t target_mode,
                                  uint32_t stg_type, uint32_t calc_exp_num, uint32_t dcg_mode, int64_t max_total_ns) {
    ae_hdr_split_in in = {};
    in.device = device;
    in.gains = gains;
    in.stg = stg;
    in.flicker_hz = flicker_hz;
    in.iris = iris;
    in.target_mode = target_mode;
    in.stg_type = stg_type;
    in.calc_exp_num = calc_exp_num;
    in.dcg_mode = dcg_mode;
    in.max_total_ns = max_total_ns;
    return in;
}

// Builds the inputs of a running frame from the instance. The device must be present; both callers
// test for it first.
ae_hdr_split_in hdr_frame_split_in_v7_0(ae_algo_data* instance, uint64_t ne_exp_ns, int32_t target_mode,
                                        uint32_t stg_type, uint32_t calc_exp_num, uint32_t dcg_mode) {
    ae_v7_0_state* s = v7_0_state(instance);
    const ae_device_info* dev = s->links.device;
    int64_t t = hdr_max_total_exp_ns(&ae_tuning_group_v7_0(instance)->hdr, s->metering.bv.real_x1000);
    // The total must hold NE, one shortest exposure and one time unit. With NE 33,000,000 ns, a
    // minimum of 100,000 and a unit of 10,000, a tuned total of 33,000,000 is raised to
    // 33,110,000.
    const int64_t need = static_cast<int64_t>(ne_exp_ns) + static_cast<int64_t>(dev->min_time_ns) + dev->exp_unit;
    if (need >= t) {
        AE_LOG("[dbg_hdr_ev_set] ERR: max_total_exp_ns from NVRAM(%d) is too small\n", static_cast<int32_t>(t));
        t = need;
    }
    return hdr_split_in_v7_0(dev, s->links.gains, &s->ctrl.stg_hdr, s->flow.inputs.flicker_hz, s->flow.inputs.iris,
                             target_mode, stg_type, calc_exp_num, dcg_mode, t);
}

// Splits the frame's exposure and stores what the next frame needs. Without a device it returns
// early, and the entries and ratio words stay as they were.
void dbg_hdr_ev_set(ae_algo_data* instance, ae_exp_setting_info* exp, const ae_exp_setting_info* prev,
                    ae_exp_ratio_info* ratio, uint32_t hdr_ratio, int32_t target_mode, uint32_t valid_exp_num,
                    uint32_t stg_type, uint32_t calc_exp_num, uint32_t dcg_mode) {
    (void)valid_exp_num;
    ae_v7_0_state* s = v7_0_state(instance);
    if (!s->links.device) {
        AE_LOG("[dbg_hdr_ev_set] error, no device information\n");
        return;
    }
    const ae_hdr_split_in in = hdr_frame_split_in_v7_0(instance, exp->entry[AE_EXP_IDX_NE].exp.exp, target_mode,
                                                       stg_type, calc_exp_num, dcg_mode);
    ae_v7_0_hdr_link& h = s->nb.hdr;
    // The readout offset and frame length of the last frame enter here, and the split may replace
    // them.
    ae_hdr_readout rd = {h.rd_ofs_ns, h.fll_ns, 0};
    const uint32_t got = hdr_split_v7_0(in, exp, prev, ratio, hdr_ratio, &rd, "dbg_hdr_ev_set");
    // For the NDOL type the stored readout state is left alone, so the values of an earlier frame
    // of another type remain.
    if (in.stg_type != kStgNdol) {
        h.rd_ofs_ns = rd.rd_ofs_ns;
        h.fll_ns = rd.fll_ns;
    }
    h.calc_exp_num = calc_exp_num;
    s->hdr.trig_limit[0] = rd.trig_ne_limit;
    s->hdr.trig_limit[1] = 0;
    s->hdr.exp_ofs = static_cast<int32_t>(margin_ns(in.stg));
    // PREVIOUS keeps the ratio that was asked for, CURRENT the one reached. An AE lock in
    // get_hdr_ratio_v7_0 copies PREVIOUS, so swapping the two would let quantisation errors build
    // up while locked.
    s->common.hdr_ratio[AE_HDR_RATIO_PREVIOUS] = hdr_ratio;
    s->common.hdr_ratio[AE_HDR_RATIO_CURRENT] = got;
}

// The start-up split works without an instance. hdr_ratio is both input and output: the wished
// ratio goes in, the reached one comes out. If a required pointer is null, nothing is written.
void vhdr_get_init_ev_v7_0(ae_exp_setting_info* exp, ae_exp_ratio_info* ratio, uint32_t* hdr_ratio,
                           const ae_device_info* device, const ae_gain_table* gains, uint32_t flicker_hz,
                           uint32_t iris, int32_t target_mode, uint32_t valid_exp_num, uint32_t stg_type,
                           uint32_t calc_exp_num, uint32_t hdr_word, const ae_stg_hdr_info* stg) {
    (void)valid_exp_num;
    if (!exp || !ratio || !hdr_ratio || !device) return;
    const ae_hdr_split_in in = hdr_split_in_v7_0(device, gains, stg, flicker_hz, iris, target_mode, stg_type,
                                                 calc_exp_num, hdr_word, kHdrTotalExpDefaultNs);
    // There is no earlier frame at start-up, so the previous exposures and the readout state are
    // all zero.
    ae_exp_setting_info prev;
    memset(&prev, 0, sizeof prev);
    ae_hdr_readout rd = {0, 0, 0};
    *hdr_ratio = hdr_split_v7_0(in, exp, &prev, ratio, *hdr_ratio, &rd, "vhdr_get_init_ev_v7_0");
}
