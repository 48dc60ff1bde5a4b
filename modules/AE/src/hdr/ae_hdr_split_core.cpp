// The cores of the exposure split that both platforms' steps wrap: the ME/SE limits, the readout
// limit and the reconfiguration gain step, each on the plain inputs its caller passes. Kept apart
// from the per-platform files so that a platform links these without the other platform's steps.
#include "ae_log.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "hdr_frame.h"

namespace {

constexpr uint32_t kLogHdr = 0x200u;
constexpr int64_t kMarginDefaultNs = 10000;     // integration-time margin when the sensor gives none
constexpr int64_t kReadoutDefaultNs = 10000000;
constexpr uint32_t kStgNdol = 1;
constexpr uint32_t kStgDol = 2;

int64_t min3(int64_t a, int64_t b, int64_t c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }
int64_t min2(int64_t a, int64_t b) { return a < b ? a : b; }
// Division in C++ truncates toward zero; this rounds down for a negative a as well, so -1 over 10
// gives -1 and not 0. It expects a positive b.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
uint32_t sat32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }

// A total A split over whole flicker periods: the longer of the two parts on period bounds.
void flicker_split(int64_t a, int64_t min, int64_t p, int64_t* me, int64_t* se) {
    // When half the total is under a period, ME takes the whole periods that still leave min for
    // SE: 15 ms with p = 10 ms and min = 1 ms gives 10 and 5. Otherwise SE takes the whole periods
    // within its half and ME the rest: 45 ms gives SE 20 and ME 25.
    const int64_t h = a / 2;
    if (h < p) {
        *me = p * floor_div(a - min, p);
        *se = a - *me;
    } else {
        *se = p * floor_div(h, p);
        *me = a - *se;
    }
}

}  // namespace

// The table holds microseconds and the result is nanoseconds. Null tuning and an interpolated 0
// both mean the default.
int64_t hdr_max_total_exp_ns(const ae_hdr_Param* t, int32_t bv) {
    if (!t) return kHdrTotalExpDefaultNs;
    const ae_hdr_table_Param& tb = t->max_tot_exp;
    const uint32_t n = tb.cnt < 0 ? 0u : tb.cnt > 8 ? 8u : static_cast<uint32_t>(tb.cnt);
    const int64_t us = interpo_multi_seg_lin(tb.x, tb.y, bv, n);
    return us == 0 ? kHdrTotalExpDefaultNs : us * 1000;
}

// An offset of 0 counts as not given, as does a null stg, so a margin of exactly zero can't be
// configured.
int64_t hdr_margin_ns(const ae_stg_hdr_info* stg) {
    const int64_t us = stg ? stg->exp_offset_us : 0;
    return us == 0 ? kMarginDefaultNs : us * 1000;
}

int64_t hdr_readout_ns(const ae_stg_hdr_info* stg) {
    const int64_t ns = stg ? stg->readout_time_ns : 0;
    return ns == 0 ? kReadoutDefaultNs : ns;
}

// Group 0 means ungrouped, so two exposures that both carry 0 do not count as sharing a group.
bool hdr_grouped(const ae_stg_hdr_info* stg, int other) {
    return stg && stg->exp_grp[0] != 0 && stg->exp_grp[0] == stg->exp_grp[other];
}

// Picks raw ME and SE ceilings by mode and sensor type, then clamps them in a fixed order. The
// later clamps win: SE never exceeds ME and ME never exceeds NE, even when NE itself is shorter
// than the minimum exposure.
ae_hdr_me_se hdr_me_se_max_exp(const ae_hdr_limit_in& in) {
    const int64_t ne = in.ne;
    const ae_stg_hdr_info* stg = in.stg;
    const int64_t m = hdr_margin_ns(stg);
    // A device limit of 0 means none was given, so NE becomes the bound.
    const int64_t dev_me = stg && stg->max_me_time_us != 0 ? int64_t{stg->max_me_time_us} * 1000 : ne;
    const int64_t dev_se = stg && stg->max_se_time_us != 0 ? int64_t{stg->max_se_time_us} * 1000 : ne;
    const int64_t rd = hdr_readout_ns(stg);
    const int64_t t = in.max_total_ns;
    const int64_t min = in.min_ns;
    const int64_t p = in.period_ns;
    const bool ne_me = hdr_grouped(stg, 1);
    int64_t me = dev_me;
    int64_t se = dev_se;
    bool raise_me = true;
    const int32_t mode = in.target_mode;
    if (mode == 7 || mode == 8) {
        me = se = ne;
    } else if ((mode == 10 || (mode == 9 && in.readout_mode9)) && in.stg_type != kStgNdol) {
        const bool dol = in.stg_type == kStgDol;
        if (in.calc_exp_num == 2) {
            // ME gets what the total leaves after three margins and the larger claim of NE or, on
            // DOL, readout plus minimum SE. With t = 33 ms, m = 0.01, min = 0.1, readout 10 and NE
            // 20, the terms are 22.87 and 12.97 ms, so ME may reach 12.97.
            me = ne_me ? ne : dol ? min3(min2(t - 3 * m - min - rd, t - 3 * m - ne), ne, dev_me)
                                  : min3(t - 3 * m - min - ne, ne, dev_me);
            // With two computed exposures the third needs no budget, so it is pinned to the
            // minimum.
            se = min;
        } else if (in.calc_exp_num == 3) {
            if (ne_me) {
                // An ME grouped with NE may be as long as NE, which leaves two margins to subtract
                // instead of three.
                me = ne;
                se = dol ? min2(t - rd - 2 * m, ne) : min2(t - ne - 2 * m, ne);
            } else {
                // This is the joint budget of ME and SE, divided between them below.
                const int64_t a = dol ? min2(t - rd - 3 * m, t - 3 * m - ne) : t - 3 * m - ne;
                // A budget shorter than one flicker period can't hold a whole period, so it is
                // simply halved.
                if ((dol ? a : a - min) < p) {
                    me = min3(a / 2, ne, dev_me);
                    se = min2(me, dev_se);
                } else {
                    int64_t me_part = 0, se_part = 0;
                    flicker_split(a, min, p, &me_part, &se_part);
                    me = min3(me_part, ne, dev_me);
                    // SE is bounded by the already limited ME, so a device cap on ME also pulls SE
                    // down.
                    se = min3(se_part, me, dev_se);
                }
            }
        } else {
            me = se = min;
            raise_me = false;
        }
    }
    // From here the order matters: ME must be final before SE is capped against it.
    if (raise_me && me < min) {
        AE_LOG_IF(kLogHdr, "[%s] tmp_max_me_time_ns(%ld) < min_exp_ns(%ld)\n", in.head,
                  static_cast<long>(me), static_cast<long>(min));
        me = min;
    }
    if (me > ne) {
        AE_LOG_IF(kLogHdr, "[%s] tmp_max_me_time_ns(%ld) > ne_exp(%ld)\n", in.head,
                  static_cast<long>(me), static_cast<long>(ne));
        me = ne;
    }
    if (se < min) {
        AE_LOG_IF(kLogHdr, "[%s] tmp_max_se_time_ns(%ld) < min_exp_ns(%ld)\n", in.head,
                  static_cast<long>(se), static_cast<long>(min));
        se = min;
    }
    if (se > me) {
        AE_LOG_IF(kLogHdr, "[%s] tmp_max_se_time_ns(%ld) > tmp_max_me_time_ns(%ld)\n", in.head,
                  static_cast<long>(se), static_cast<long>(me));
        se = me;
    }
    AE_LOG_IF(kLogHdr,
              "[%s] max_me:%ld, max_se:%ld, dev_max_me_time_ns:%ld, dev_max_se_time_ns:%ld, "
              "flk_exp_base:%d, min_exp_ns:%ld, cit_margin_ns:%ld\n",
              in.head, static_cast<long>(me), static_cast<long>(se), static_cast<long>(dev_me), static_cast<long>(dev_se),
              static_cast<int32_t>(p), static_cast<long>(min), static_cast<long>(m));
    return {me, se};
}

// The state carries the readout offset and frame length from one call to the next. The old values
// are read first because the branches below overwrite them. The result tells whether NE exceeds
// the returned limit.
ae_hdr_readout_out hdr_readout_limit(const ae_hdr_readout_in& in, ae_hdr_readout& state) {
    ae_hdr_readout* rd = &state;
    const int64_t m = in.margin;
    // A stored frame length of 0 means none has been recorded yet, so the default takes its place.
    const int64_t pre_fll = rd->fll_ns == 0 ? kHdrTotalExpDefaultNs : static_cast<int64_t>(rd->fll_ns);
    const int64_t pre_rd = static_cast<int64_t>(rd->rd_ofs_ns);
    const int64_t p_other = in.other_se ? in.p_se : in.p_me;
    // A negative calc_limit only selects the log line without that number; the limit itself is
    // unaffected.
    const bool head = in.calc_limit >= 0;
    int64_t limit;
    if (in.stg_type == kStgDol) {
        const int64_t ofs = in.three ? in.p_me + 2 * m + in.p_se : m + p_other;
        int64_t fll = in.three || in.dol_full ? in.p_ne + in.p_me + in.p_se + 3 * m : in.p_ne + p_other + 2 * m;
        if (fll < kHdrTotalExpDefaultNs) fll = kHdrTotalExpDefaultNs;
        // When the default doesn't lengthen the frame, the three-exposure limit comes out as p_ne:
        // 20 ms NE, 5 ms ME, 1 ms SE and 0.01 ms margins give 26.03 - 0.01 - 6.02 = 20. A frame
        // raised to the default adds its slack to the limit.
        limit = fll - m - ofs;
        rd->rd_ofs_ns = static_cast<uint64_t>(ofs);
        rd->fll_ns = static_cast<uint64_t>(fll);
        rd->trig_ne_limit = in.ne > limit ? 1 : 0;
        if (head) {
            AE_LOG_IF(kLogHdr,
                      "[dbg_hdr_ev_set] calc_limit:%d, DOL cur_rd_ofs:%d, cur_fll:%d, next_max_cit_ne/se:%d/%d, "
                      "trig_ne/se_limit:%d/%d\n",
                      in.calc_limit, static_cast<int32_t>(ofs), static_cast<int32_t>(fll), static_cast<int32_t>(limit),
                      0, rd->trig_ne_limit, 0);
        } else {
            AE_LOG_IF(kLogHdr,
                      "[dbg_hdr_ev_set] DOL cur_rd_ofs:%d, cur_fll:%d, next_max_cit_ne/se:%d/%d, "
                      "trig_ne/se_limit:%d/%d\n",
                      static_cast<int32_t>(ofs), static_cast<int32_t>(fll), static_cast<int32_t>(limit), 0,
                      rd->trig_ne_limit, 0);
        }
    } else if (in.stg_type == kStgNdol) {
        // This return leaves the stored offset, frame length and trigger flag as they were.
        AE_LOG_IF(kLogHdr, "[dbg_hdr_ev_set] NDOL \n");
        return {false, 0};
    } else {
        // A positive u is how far the last offset plus the readout ran past the last frame length;
        // it then replaces the offset built from the exposures.
        const int64_t u = pre_rd + in.readout - pre_fll;
        int64_t w, v;
        if (u >= 1) {
            w = u;
            v = in.three ? in.p_se + 3 * m + in.p_me : 2 * m + p_other;
        } else if (in.three) {
            w = in.p_me + 2 * m + in.p_se;
            v = in.p_se + 3 * m + in.p_me;
        } else {
            w = p_other + m;
            v = 2 * m + p_other;
        }
        int64_t b = v + in.p_ne;
        if (b < kHdrTotalExpDefaultNs) b = kHdrTotalExpDefaultNs;
        // Without an overrun v exceeds w by one margin, so the limit is again p_ne plus any slack
        // from the default.
        limit = b - m - w;
        const int64_t cur = in.three ? in.me + 2 * m + in.se : (in.other_se ? in.se : in.me) + m;
        // The stored offset is the larger of the planned one and the one the current exposures
        // need, and the next call tests it for overrun.
        const int64_t ofs = w > cur ? w : cur;
        rd->rd_ofs_ns = static_cast<uint64_t>(ofs);
        rd->fll_ns = static_cast<uint64_t>(b);
        rd->trig_ne_limit = in.ne > limit ? 1 : 0;
        if (head) {
            AE_LOG_IF(kLogHdr,
                      "[dbg_hdr_ev_set] calc_limit:%d, FDOL cur_rd_ofs:%d, cur/next_fll:%d/%d, next_max_cit_ne/se:%d/%d, "
                      "trig_ne/se_limit:%d/%d\n",
                      in.calc_limit, static_cast<int32_t>(ofs), static_cast<int32_t>(pre_fll), static_cast<int32_t>(b),
                      static_cast<int32_t>(limit), 0, rd->trig_ne_limit, 0);
        } else {
            AE_LOG_IF(kLogHdr,
                      "[dbg_hdr_ev_set] FDOL cur_rd_ofs:%d, cur/next_fll:%d/%d, next_max_cit_ne/se:%d/%d, "
                      "trig_ne/se_limit:%d/%d\n",
                      static_cast<int32_t>(ofs), static_cast<int32_t>(pre_fll), static_cast<int32_t>(b),
                      static_cast<int32_t>(limit), 0, rd->trig_ne_limit, 0);
        }
    }
    return {rd->trig_ne_limit != 0, limit};
}

namespace {

// Names the question that r.ask stands for, so hdr_recfg_answer knows how to read the gain it
// gets. kRecfgDone is 0, which a zeroed run starts with.
enum : int32_t { kRecfgDone, kRecfgSensorGain, kRecfgRaisedGain };

// NE takes sensor gain afe and ISP gain isp, the ISP gain raised to the floor.
void recfg_set(const ae_hdr_recfg_in& in, ae_hdr_gains& ne, ae_hdr_recfg_run& r, uint32_t afe, uint64_t isp) {
    if (isp < in.isp_floor) isp = in.isp_floor;
    ne.afe = afe;
    ne.isp = sat32(isp);
    r.out.changed = true;
}

// With the sensor's gain c for the wanted one: NE keeps its gains when c is 0 or not below its
// sensor gain; otherwise the ISP gain takes the rest, and past its threshold the sensor gain is
// raised (asked of the platform) for the ISP gain to keep the threshold.
void recfg_at_sensor_gain(const ae_hdr_recfg_in& in, ae_hdr_gains& ne, ae_hdr_recfg_run& r, uint32_t c) {
    r.out.c = c;
    if (c == 0 || c >= ne.afe) return;
    // Both factors are in 1/1024: NE gain 4096 with c = 2048 gives k = 2048, and an ISP gain of
    // 1024 becomes 2048.
    const uint64_t k = uint64_t{ne.afe} * 1024 / c;
    r.isp = uint64_t{ne.isp} * k / 1024;
    const uint32_t g = in.isp_thd;
    // NE stays untouched here until the second answer arrives. With ISP gain 2048, threshold 1536
    // and c = 2048, k2 is 1365 and the sensor is asked for 2730.
    if (r.isp > g) {
        const uint64_t k2 = r.isp * 1024 / g;
        r.m = uint64_t{c} * k2 / 1024;
        r.ask = sat32(r.m);
        r.step = kRecfgRaisedGain;
        return;
    }
    recfg_set(in, ne, r, c, r.isp);
}

// With the sensor's gain for the raised one: the ISP gain keeps the wanted product; a sensor that
// gives no gain keeps the ISP gain the wanted one.
void recfg_at_raised_gain(const ae_hdr_recfg_in& in, ae_hdr_gains& ne, ae_hdr_recfg_run& r, uint32_t afe) {
    uint64_t isp = r.isp;
    // The ISP gain makes up for the sensor's rounding: 2730 wanted at threshold 1536 but 2800
    // given yields 1497.
    if (afe != 0) isp = r.m * in.isp_thd / afe;
    else if (in.isp_floor == 0) afe = r.out.c;
    else isp = 0;
    recfg_set(in, ne, r, afe, isp);
}

}  // namespace

// Starts a question-and-answer run: while step is not kRecfgDone, the caller gets the sensor's
// gain for r.ask and passes it to hdr_recfg_answer, twice at most. A zero NE exposure or a zero
// wanted gain ends the run at once with NE unchanged.
ae_hdr_recfg_run hdr_recfg_start(const ae_hdr_recfg_in& in, ae_hdr_gains& ne) {
    ae_hdr_recfg_run r{};
    r.out.want = in.ne_exp == 0 ? 0 : in.recfg_product / in.ne_exp;
    if (r.out.want == 0) {
        recfg_at_sensor_gain(in, ne, r, 0);
    } else {
        r.ask = sat32(r.out.want);
        r.step = kRecfgSensorGain;
    }
    return r;
}

void hdr_recfg_answer(const ae_hdr_recfg_in& in, ae_hdr_gains& ne, ae_hdr_recfg_run& r, uint32_t sensor_gain) {
    // The step is saved and cleared before the handlers run, because the first one may post a new
    // question that a later reset would erase.
    const int32_t step = r.step;
    r.ask = 0;
    r.step = kRecfgDone;
    if (step == kRecfgSensorGain) recfg_at_sensor_gain(in, ne, r, sensor_gain);
    else if (step == kRecfgRaisedGain) recfg_at_raised_gain(in, ne, r, sensor_gain);
}
