// The per-frame HDR ratio of platform v6_s: the mHDR ratio from a BV table, the mVHDR ratio from
// the over-exposure of the full luminance histogram (smoothing, stability hold, exposure split),
// the flicker detection control and the dispatch of the staggered modes.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "ae_hdr_twins_v6_s.h"
#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"
#include "ae_log2_table.h"

using namespace hdr_v6_s;

namespace {

// mHDR ratio (x1) by BV index (HDR BV + 55) / 10.
constexpr int32_t kMhdrRatio[19] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr uint32_t kMhdrBase60 = 8335;  // us
constexpr uint32_t kMhdrBase50 = 9995;
constexpr int32_t kFlkEnterDefault = 60;  // frames
constexpr int32_t kFlkLeaveDefault = 75;
constexpr uint32_t kSeamlessMultiRatio = 8000;  // the ratio a switch towards three exposures heads for

// The words share one scale, with 1000 as 1x. The steps pass the frame's ratio along through them:
// TARGET keeps the decision, CURRENT the value being worked on, and PREVIOUS the base for the next
// smoothing.
uint32_t* ratio_words(ae_v6_s_algo& a) { return a.hdr.ratio; }

void set_exp(ae_hdr_exp_v6_s& e, uint32_t exp, uint32_t afe, uint32_t isp) {
    e.exp = exp;
    e.afe_gain = afe;
    e.isp_gain = isp;
}

// The HDR words of the state follow the output image's LE, ME and SE.
void mirror_exp(ae_v6_s_algo& a) {
    // Only the first three exposures are copied. The fourth one of the output image, VSE, has no
    // place in these words.
    for (int k = 0; k < 3; ++k) {
        a.hdr.exp[k][0] = a.hdr.out.e[k].exp;
        a.hdr.exp[k][1] = a.hdr.out.e[k].afe_gain;
        a.hdr.exp[k][2] = a.hdr.out.e[k].isp_gain;
    }
}

// All three exposures start as copies of the LE setting, and only the SE time is cut afterwards.
// Gains stay equal, so the whole ratio comes from exposure time.
void get_mhdr_ratio(ae_v6_s_algo& a) {
    const ae_ev_setting_v6_s& le = a.cur;
    for (int k = 0; k < 3; ++k) set_exp(a.hdr.out.e[k], le.exp, le.afe_gain, le.isp_gain);
    uint32_t base = kMhdrBase60;
    // The order of the tests matters: flicker_auto 1 selects the 60 Hz base even when flicker_mode
    // is 1. When no test matches, the 60 Hz base set above stays, so the divisor below is never
    // zero.
    if (a.flow.flicker_mode == 0 || a.flow.flicker_auto == 1) {
        base = kMhdrBase60;
    } else if (a.flow.flicker_mode == 1 || a.flow.flicker_auto == 0) {
        base = kMhdrBase50;
    } else {
        AE_LOG("[get_mhdr_ratio] FlickerDetect, FlickerMode:%d, AEAutoFlickerMode:%d\n", a.flow.flicker_mode,
               a.flow.flicker_auto);
    }
    // BV 60 gives 115 / 10 = 11 and so a ratio of 4. The clamp to 0..18 keeps very dark and very
    // bright scenes inside the 19 entries.
    int32_t idx = (a.hdr.run.hdr_bv + 55) / 10;
    idx = idx < 0 ? 0 : idx > 18 ? 18 : idx;
    const uint32_t k = static_cast<uint32_t>(kMhdrRatio[idx]);
    // The wanted short exposure is floored to whole flicker bases, at least one, and r is LE over
    // that, rounded to nearest. With LE 33340 us, k 4 and base 8335: q is 1, s is 8335 and r is
    // (33340 + 4167) / 8335 = 4.
    const uint32_t q = le.exp / k / base;
    const uint32_t s = base * (q > 1 ? q : 1);
    uint32_t r = (le.exp + s / 2) / s;
    // An exposure below half a base rounds to no ratio at all: it stays 1x.
    if (r == 0) r = 1;
    uint32_t se = le.exp;
    // SE is cut by the largest power of two not above r. Because q is floored, r can exceed the
    // table value: with k 4 and LE 66000 us, q is still 1 and r becomes 8. At r 1 the SE time
    // stays that of LE.
    if (r == 2 || r == 3) {
        se = le.exp / 2;
    } else if (r == 8) {
        se = le.exp / 8;
    } else if (r >= 4 && r <= 7) {
        se = le.exp / 4;
    }
    a.hdr.out.e[AE_HDR_EXP_SE].exp = se;
    // Only CURRENT is written here; update_hdr_ratio_v6_s copies it to the output image
    // afterwards.
    ratio_words(a)[AE_V6_S_HDR_CURRENT] = r * kRatioUnity;
    AE_LOG_IF(kLogHdr, "[get_mhdr_ratio] InputSE:%d, InputLE:%d, OutputSE:%d, OutputLE:%d\n", le.exp, le.exp, se, le.exp);
}

// Maps a level on a 0..1023 scale to one of 256 bins, four levels to a bin: 512 gives bin 128.
// Levels outside the scale land in the first or last bin.
uint32_t bin_of(int32_t level) {
    const int32_t b = level / 4;
    return b < 0 ? 0u : b > 255 ? 255u : static_cast<uint32_t>(b);
}

// Both ends are inclusive. A band whose start lies above its end sums to 0, and the second test
// stops the loop at the end of the histogram whatever the caller passes.
uint64_t sum_bins(const uint32_t* h, uint32_t from, uint32_t to) {
    uint64_t s = 0;
    for (uint32_t j = from; j <= to && j < AE_HDR_HIST_BINS_V6_S; ++j) s += h[j];
    return s;
}

// Rounds to nearest: 5 of 2000 pixels is (5000 + 1000) / 2000 = 3 per mille. The total must not be
// 0, which get_mvhdr_ratio ensures by replacing an empty count with 1.
uint32_t per_mille(uint64_t count, uint64_t total) { return sat32((count * 1000 + total / 2) / total); }

// The mVHDR ratio decision of the frame (steps up to the highlight decrease).
void get_mvhdr_ratio(ae_v6_s_algo& a, const ae_hdr_Param& t) {
    // The ratio moves up or down from the REAL word by tuning tables indexed with the over-exposed
    // share of two histogram bands, then shrinks by the highlight and BV factors. The result is
    // clamped to the BV's range after each of the two stages.
    ae_hdr_run_v6_s& h = a.hdr.run;
    uint32_t* r = ratio_words(a);
    const uint32_t* hist = h.full_hist;
    h.oe1_tgt = hdr_oe1_target(t, h.hdr_bv);
    AE_LOG_IF(kLogHdr, "[get_mvhdr_ratio] Sensor_SEHIST[0 1 3 7 15 31 63 127 255] = [%d %d %d %d %d %d %d %d %d]\n",
              hist[0], hist[1], hist[3], hist[7], hist[15], hist[31], hist[63], hist[127], hist[255]);
    AE_LOG_IF(kLogHdr, "[get_mvhdr_ratio] EVC:%d, TargetRatio:%d, CurRatio:%d\n", a.evc.ev_comp, r[AE_V6_S_HDR_TARGET],
              r[AE_V6_S_HDR_CURRENT]);
    // Under lock or freeze the last decided target is used again, and the range and over-exposure
    // shares keep their earlier values. The smoothing, the stability hold and the split still run
    // on that target.
    if (a.flow.lock[0] != 0 || h.freeze != 0) {
        r[AE_V6_S_HDR_CURRENT] = r[AE_V6_S_HDR_TARGET];
        return;
    }
    // The upper bound depends on the face case: 43 and 45 use one tuning word, the other cases
    // another. The lower of this bound and the BV table then becomes the maximum.
    const int32_t bound = a.face.face_case == 43 || a.face.face_case == 45 ? t.rtsm_max : t.rtsm_max_v6_s;
    const int32_t by_bv = table_at(t.max_rt, h.hdr_bv);
    const int32_t min_tbl = table_at(t.min_rt, h.hdr_bv);
    // The minimum is at least 1x and the maximum at least the minimum, so the clamps below get an
    // ordered range. With a minimum of 1200, a bound of 8000 and a BV entry of 900, the range is
    // 1200..1200.
    const uint32_t min_r = min_tbl > static_cast<int32_t>(kRatioUnity) ? static_cast<uint32_t>(min_tbl) : kRatioUnity;
    const int32_t m = bound < by_bv ? bound : by_bv;
    const uint32_t max_r = m > static_cast<int32_t>(min_r) ? static_cast<uint32_t>(m) : min_r;
    h.max_ratio = max_r;
    h.min_ratio = min_r;
    uint64_t total = sum_bins(hist, 0, 255);
    // An empty histogram would divide by zero below. With a total of 1 the over-exposed shares
    // come out as 0.
    if (total == 0) {
        AE_LOG("[get_mvhdr_ratio] Error, m_pu4mHdrFullYHist Total Count:%d\n", 0);
        total = 1;
    }
    // With the histogram control off the frame gets 1x in both words. The range has been stored by
    // now, but the over-exposure shares are not refreshed.
    if (t.hist_rt_en == 0) {
        r[AE_V6_S_HDR_TARGET] = r[AE_V6_S_HDR_CURRENT] = kRatioUnity;
        AE_LOG("[get_mvhdr_ratio] Error, no ratio decision enabled histoe_rt_ctrl_en:%d\n", t.hist_rt_en);
        return;
    }
    const uint32_t oe1_lo = bin_of(t.oe1_band[0]), oe1_hi = bin_of(t.oe1_band[1]);
    const uint32_t oe2_lo = bin_of(t.oe2_band[0]), oe2_hi = bin_of(t.oe2_band[1]);
    AE_LOG_IF(kLogHdr, "[get_mvhdr_ratio] base:%d, u4OE1BinStart:%d, End:%d, OE2BinStart:%d, End:%d\n", 256, oe1_lo,
              oe1_hi, oe2_lo, oe2_hi);
    h.oe1_rt = static_cast<int32_t>(per_mille(sum_bins(hist, oe1_lo, oe1_hi), total));
    h.oe2_rt = static_cast<int32_t>(per_mille(sum_bins(hist, oe2_lo, oe2_hi), total));
    const int64_t inc = table_at(t.inc, h.oe1_rt);
    const int64_t dec = table_at(t.dec, h.oe2_rt);
    // The step starts from the REAL word, not from the last CURRENT or PREVIOUS.
    const int64_t j = r[AE_V6_S_HDR_REAL];
    int64_t cur;
    // Rule 2 scales the ratio, the other rule adds to it. In rule 2 the decrease is weighted by
    // the distance from the over-exposure target, with 1024 as full weight.
    if (t.rule2_en != 0) {
        const int64_t k = dec * table_at(t.oe_wt, ae_sat_i32(llabs(int64_t{h.oe1_rt} - h.oe1_tgt))) / 1024;
        // With j 4000, dec -50 and weight 512, k is -25 and the ratio falls by 25 * 4000 / 1000 to
        // 3900. llabs makes the sign of the table value irrelevant. A share exactly on target
        // takes the increase branch.
        if (h.oe1_rt < h.oe1_tgt) {
            // Two tuning tables and the ratio: their product is held at the int64 end.
            cur = j - ae_sat_mul_i64(llabs(k), j) / 1000;
            // A weighted decrease of 1000 per mille or more leaves nothing of the ratio, so it
            // restarts from 1x and the clamp below lifts it to the minimum if needed.
            if (cur <= 0) {
                AE_LOG("[get_mvhdr_ratio] Error, negative ratio cur:%d, dec:%d\n", static_cast<int32_t>(cur),
                       static_cast<int32_t>(dec));
                cur = kRatioUnity;
            }
        } else {
            cur = j + inc * j / 1000;
        }
    } else {
        // An increase of at least 1 wins over the decrease. Otherwise dec is added with its sign,
        // so it must be negative to lower the ratio: 4000 with dec -100 gives 3900.
        cur = inc >= 1 ? j + inc : j + dec;
    }
    // A negative result becomes 0 before the conversion to unsigned. Converted directly it would
    // turn into a huge value and be clamped to the maximum instead of the minimum.
    uint32_t c = clamp_u32(cur < 0 ? 0u : sat32(static_cast<uint64_t>(cur)), min_r, max_r);
    AE_LOG_IF(kLogHdr,
              "[get_mvhdr_ratio] final_oe1_tgt:%d, Ratio4Dec:%d/%d, i4OERatio:%d/%d, Mov:%d/%d, MaxR:%d, Fd_case:%d, "
              "MinR:%d, Ratiov2p0:%d\n",
              h.oe1_tgt, static_cast<int32_t>(j), c, h.oe1_rt, h.oe2_rt, static_cast<int32_t>(inc),
              static_cast<int32_t>(dec), max_r, a.face.face_case, min_r, t.rule2_en);
    // Highlight and BV decrease.
    const int64_t kb = (int64_t{t.hl_level} * 256 + 512) >> 10;
    uint32_t hloe = 0;
    // hl_level is a share in 1024ths of the bins, counted from the bright end: level 10 gives kb 3
    // and so bins 253 to 255. A kb of 0 or above 256 leaves the share at 0, which also keeps the
    // start bin from going below zero.
    if (kb > 0 && kb <= 256) hloe = sat32(sum_bins(hist, static_cast<uint32_t>(256 - kb), 255) * 1000 / total);
    // Both factors are per mille, and 1000 stands for no change when a control is off.
    const int64_t dec_oe = t.hl_dec_en != 0 ? table_at(t.hl_dec, static_cast<int32_t>(hloe)) : 1000;
    const int64_t dec_bv = t.bv_dec_en != 0 ? table_at(t.bv_dec, h.hdr_bv) : 1000;
    const int64_t v = ae_sat_mul_i64(dec_bv, dec_oe * c / 1000) / 1000;  // tuning tables times the ratio
    // With c 4000, a highlight factor of 900 and a BV factor of 800, the result is 3600 and then
    // 2880. The second clamp keeps these decreases from going below the minimum.
    c = clamp_u32(v < 0 ? 0u : sat32(static_cast<uint64_t>(v)), min_r, max_r);
    // TARGET is stored along with CURRENT because the later steps overwrite CURRENT, while a
    // locked frame needs the undisturbed decision again.
    r[AE_V6_S_HDR_CURRENT] = r[AE_V6_S_HDR_TARGET] = c;
    AE_LOG_IF(kLogHdr,
              "[get_mvhdr_ratio] final_oe1_tgt:%d, OERatio:%d, HdrRatio:%d, DecOE:%d, HLOE:%d, DecBv:%d, BV:%d, "
              "FaceCaseNum:%d\n",
              h.oe1_tgt, h.oe1_rt, c, static_cast<int32_t>(dec_oe), hloe, static_cast<int32_t>(dec_bv), h.hdr_bv,
              a.face.face_case);
}

// ((1024 - w) x pre + w x h + 512) >> 10, held to 0..UINT32_MAX.
uint32_t blend(int64_t w, int64_t pre, int64_t h) {
    // The weight is a tuning word: at the int32 bottom (1024 - w) x ratio passes 64 bits, held.
    const int64_t v = ae_sat_add_i64(ae_sat_add_i64(ae_sat_mul_i64(1024 - w, pre), ae_sat_mul_i64(w, h)), 512) >> 10;
    // With w 256, pre 4000 and h 2000 the result is 3500: w is the share of the new value in
    // 1024ths. Weight 0 keeps pre and 1024 takes h. Weights outside that range overshoot and can
    // turn the sum negative.
    return v < 0 ? 0u : sat32(static_cast<uint64_t>(v));
}

// Smoothing toward the decided ratio; returns the smoothed ratio.
uint32_t smooth_ratio(ae_algo_data* instance, ae_v6_s_algo& a, const ae_hdr_Param& t) {
    ae_hdr_run_v6_s& h = a.hdr.run;
    uint32_t* r = ratio_words(a);
    const uint32_t cur = r[AE_V6_S_HDR_CURRENT];
    const uint32_t pre = r[AE_V6_S_HDR_PREVIOUS];
    AE_LOG_IF(kLogHdr, "[set_mhdr_ratio_smooth] Target Hdr Ratio:%d, EvSetting:%d/%d/%d, i4FlickerIdx:%d\n", cur,
              a.cur.exp, a.cur.afe_gain, a.cur.isp_gain, a.target.in.flk_idx);
    // A manual ratio between 1x and the maximum bypasses both blends, and any other value counts
    // as not set. check_mvhdr_stable still runs on the returned value, so a held state can replace
    // it with the previous ratio.
    if (h.manual_ratio >= kRatioUnity && h.manual_ratio <= kRatioMax) {
        AE_LOG_IF(kLogHdr, "[set_mhdr_ratio_smooth] manual_ratio:%d\n", h.manual_ratio);
        return h.manual_ratio;
    }
    uint32_t v = cur > kRatioUnity ? cur : kRatioUnity;
    if (t.dlt_rt_en != 0) {
        // The weight is looked up by the size of the jump, so tuning can treat small corrections
        // and large changes differently.
        const int32_t d = ae_sat_i32(llabs(int64_t{pre} - int64_t{cur}));
        const int32_t w = table_at(t.dlt_rt_wt, d);
        v = blend(w, pre, v);
        AE_LOG_IF(kLogHdr, "[set_mhdr_ratio_smooth] SmoothRatioTbl, Smooth Ratio:%d, pre_Ratio:%d, HdrdeltaRatio:%d, RatioSmoothWeight:%d\n",
                  v, pre, d, w);
    }
    if (t.rtsm_en != 0) {
        const int32_t* lt = instance->log2_table;
        // The distance is taken between log2 table values, so it measures the relative change of
        // cwv since the previous frame rather than its absolute size.
        const int32_t didx = abs(ae_log2_at(lt, h.cwv) - ae_log2_at(lt, h.cwv_prev));
        // A stable AE takes the first weight of the table whatever the measured change is.
        const int32_t w = a.flow.ae_stable != 0 ? t.rtsm_wt.y[0] : table_at(t.rtsm_wt, didx);
        // The second blend works on the result of the first against the same previous ratio, so
        // the two weights multiply. From 4000 towards 2000 with both at 512, the first gives 3000
        // and the second 3500, a quarter of the way.
        v = blend(w, pre, v);
        AE_LOG_IF(kLogHdr,
                  "[set_mhdr_ratio_smooth] LimitRatioTbl, Smooth Ratio:%d, pre_Ratio:%d, u4DeltaIndex:%d, CWR:%d, "
                  "CWV:%d, EVBase:%d, idx_delta:%d, Stable:%d, HdrRatioConvergeLimit:%d\n",
                  v, pre, didx, h.cwr, h.cwv, a.pline.finer_step, didx, a.flow.ae_stable, w);
    }
    return v;
}

// The stability hold of mode 6; returns the frame's ratio.
uint32_t check_mvhdr_stable(ae_v6_s_algo& a, const ae_hdr_Param& t, uint32_t v) {
    // State 0 waits for the over-exposure share to settle near its target, and state 1 holds the
    // previous ratio. Each state has its own tolerance band, so tuning can make the hold harder to
    // enter than to leave.
    ae_hdr_run_v6_s& h = a.hdr.run;
    const uint32_t pre = ratio_words(a)[AE_V6_S_HDR_PREVIOUS];
    const int64_t d = int64_t{h.oe1_rt} - h.oe1_tgt;
    int in_range = 0;
    if (h.stb_state == 0 || h.stb_state == 1) {
        const int64_t up = h.stb_state == 0 ? t.stb_in_up : t.stb_out_up;
        const int64_t dn = h.stb_state == 0 ? t.stb_in_dn : t.stb_out_dn;
        // The band includes both ends: with target 20 and an upper tolerance of 5, a share of 25
        // is inside and 26 is outside.
        in_range = !((d < 0 && -d > dn) || d > up);
        if (!in_range) {
            // One frame outside the band clears the count and ends the hold at once, so this same
            // frame already uses the new ratio.
            h.stb_cnt = 0;
            h.stb_state = 0;
        } else if (h.stb_state == 0) {
            // The frames in range must be consecutive. The frame that reaches stb_frm already
            // returns the previous ratio, because the state is tested again below.
            h.stb_cnt += 1;
            if (h.stb_cnt >= t.stb_frm) h.stb_state = 1;
        }
        if (h.stb_state == 1) v = pre;
    } else {
        AE_LOG("[check_mvhdr_stable] Error, UNKNOWN HDR STATE:%d\n", h.stb_state);
        // Any other state gives 1x and is not repaired here, so it lasts until other code sets the
        // state to 0 or 1.
        v = kRatioUnity;
    }
    AE_LOG_IF(kLogHdr,
              "[check_mvhdr_stable] OE1TargetDiff:%d, RatioStable:%d, RatioStableCount:%d, rt_in_stb_range:%d, "
              "cur/pre_rt:%d/%d, oe1_tgt:%d, oe1_bin_rt:%d, stb_range_out_up/dn:%d/%d, stb_range_in_up/dn:%d/%d\n",
              ae_sat_i32(d), h.stb_state, h.stb_cnt, in_range, v, pre, h.oe1_tgt, h.oe1_rt, t.stb_out_up, t.stb_out_dn, t.stb_in_up,
              t.stb_in_dn);
    return v;
}

struct SplitExp {
    uint32_t exp;
    uint32_t afe;
};

// One shorter exposure at ratio v of P = E x G x 1000 (64 bits); *ratio gets the achieved one
// when the floor of exposure and gain forces it.
SplitExp split_one(uint64_t p, uint32_t e, uint32_t g, uint32_t v, uint32_t base, uint32_t gmin, uint32_t emin,
                   int32_t method, uint32_t* ratio) {
    // p / (v x gain) is the exposure that is v times darker than LE. With E 10000 us, G 4096 and v
    // 4000 that is 2500 us at the same gain. The divisions need e, g, v, gmin and emin above zero;
    // split_mvhdr rules out zeros before calling.
    SplitExp s = {e, g};
    const uint64_t at_gmin = p / (uint64_t{v} * gmin);  // exposure at the minimum gain
    // This is the one path that changes the ratio: shortest exposure and lowest gain are still
    // brighter than asked, so the achieved ratio is reported. LE 1000 us over a floor of 100 us,
    // both at gain 1024, gives 10000 even if 16000 was wanted.
    const auto floor_pair = [&]() {
        s = {emin, gmin};
        *ratio = sat32(p / (uint64_t{gmin} * emin));
    };
    // Method 1 keeps the LE gain and shortens the exposure, then lets the gain absorb the
    // rounding. The other method keeps the LE exposure and lowers the gain for as long as the
    // minimum allows.
    if (method == 1) {
        uint64_t x = (p + uint64_t{g} * v / 2) / (uint64_t{g} * v);
        // If LE spans at least one flicker period, the shorter exposure is cut to whole periods,
        // never under one. With base 10000, e 30000, g 2048 and v 2000: x goes from 15000 to 10000
        // and the gain rises to 3072 to keep the ratio.
        if (base != 0 && e >= base) {
            x = x / base * base;
            if (x < base) x = base;
        }
        if (x < emin) x = emin;
        const uint64_t gain = (p + uint64_t{v} * x / 2) / (uint64_t{v} * x);
        // A gain under the minimum cannot be set, so the gain is fixed at the minimum and the
        // exposure recomputed for it. That exposure is no longer held to whole flicker periods.
        if (gain < gmin) {
            if (at_gmin < emin) {
                floor_pair();
            } else {
                s = {sat32(at_gmin), gmin};
            }
        } else {
            s = {sat32(x), sat32(gain)};
        }
    } else {
        const uint64_t gain = p / (uint64_t{e} * v);
        if (gain >= gmin) {
            s = {e, sat32(gain)};
        } else if (base != 0 && at_gmin > base) {
            const uint64_t x = at_gmin / base * base;
            s = {sat32(x), sat32(p / (uint64_t{v} * x))};
        } else if (at_gmin < emin) {
            floor_pair();
        } else {
            s = {sat32(at_gmin), gmin};
        }
    }
    return s;
}

// The mVHDR exposure split of the LE setting at ratio v; returns the ratio the split achieved.
uint32_t split_mvhdr(ae_v6_s_algo& a, const ae_hdr_Param& t, uint32_t v) {
    const ae_ev_setting_v6_s& le = a.cur;
    ae_hdr_ev_setting_v6_s& out = a.hdr.out;
    // Starting from copies of LE gives the error path and the 1x path a complete setting. It also
    // fixes the ISP gain, which stays equal across the exposures because the split changes only
    // exposure and sensor gain.
    for (int k = 0; k < 3; ++k) set_exp(out.e[k], le.exp, le.afe_gain, le.isp_gain);
    const uint32_t base = a.hdr.flicker_base[flicker_60hz(a.flow) ? AE_HDR_FLICKER_BASE_60HZ : AE_HDR_FLICKER_BASE_50HZ];
    const uint32_t gmin = a.device.min_gain;
    // The shortest exposure in us, never 0: it divides the floor ratio.
    const uint32_t emin_us = ae_vhdr_get_min_exp_us(&a.device, a.flow.sensor_mode);
    const uint32_t emin = emin_us < 1 ? 1u : emin_us;
    uint32_t ratio = v;
    // A zero in one of these words would become a divisor in split_one, so the frame falls back to
    // equal exposures at 1x.
    if (le.exp == 0 || le.afe_gain == 0 || gmin == 0) {
        AE_LOG("[set_mhdr_ratio_smooth] Error, exposure:%d, AfeGain:%d, minGain:%d\n", le.exp, le.afe_gain, gmin);
        ratio = kRatioUnity;
    } else if (v <= kRatioUnity) {
        ratio = kRatioUnity;
    } else {
        const uint64_t p = uint64_t{le.exp} * le.afe_gain * 1000u;
        const SplitExp se = split_one(p, le.exp, le.afe_gain, v, base, gmin, emin, t.exp_trans, &ratio);
        // ME sits at the geometric middle: at v 4000 this is sqrt(4000000) = 2000, so LE to ME and
        // ME to SE are 2x each. If ME hits its floor, only this local ratio changes; the returned
        // one belongs to SE.
        uint32_t me_ratio = static_cast<uint32_t>(sqrt(static_cast<double>(v) * 1000.0));
        const SplitExp me = split_one(p, le.exp, le.afe_gain, me_ratio, base, gmin, emin, t.exp_trans, &me_ratio);
        out.e[AE_HDR_EXP_SE].exp = se.exp;
        out.e[AE_HDR_EXP_SE].afe_gain = se.afe;
        out.e[AE_HDR_EXP_ME].exp = me.exp;
        out.e[AE_HDR_EXP_ME].afe_gain = me.afe;
    }
    const ae_hdr_exp_v6_s& m = out.e[AE_HDR_EXP_ME];
    const ae_hdr_exp_v6_s& s = out.e[AE_HDR_EXP_SE];
    AE_LOG_IF(kLogHdr,
              "[set_mhdr_ratio_smooth] Flicker base:%d, Ratio:%d/%d, LE:%d/%d/%d, ME:%d/%d/%d, SE:%d/%d/%d, "
              "ExpTransMethod:%d\n",
              base, v, ratio, le.exp, le.afe_gain, le.isp_gain, m.exp, m.afe_gain, m.isp_gain, s.exp, s.afe_gain,
              s.isp_gain, t.exp_trans);
    return ratio;
}

// The order is fixed: decide, smooth, hold, split. Smoothing and hold both read PREVIOUS, so it
// may be overwritten only at the end.
void update_mvhdr(ae_algo_data* instance, ae_v6_s_algo& a, const ae_hdr_Param& t) {
    uint32_t* r = ratio_words(a);
    get_mvhdr_ratio(a, t);
    uint32_t v = smooth_ratio(instance, a, t);
    v = check_mvhdr_stable(a, t, v);
    r[AE_V6_S_HDR_CURRENT] = split_mvhdr(a, t, v);
    // PREVIOUS takes the ratio the split achieved, not the one asked for, so the next frame
    // smooths from what the exposures really have.
    r[AE_V6_S_HDR_PREVIOUS] = r[AE_V6_S_HDR_CURRENT];
}

// A two-state switch with a frame count in each direction, so single frames of a changed detection
// result do not flip it. Thresholds below 1 in the tuning are replaced by the defaults.
void flicker_detect_ctrl(ae_v6_s_algo& a, const ae_hdr_Param& t) {
    ae_hdr_run_v6_s& h = a.hdr.run;
    const int32_t enter = t.als_flk_enter < 1 ? kFlkEnterDefault : t.als_flk_enter;
    const int32_t leave = t.als_flk_leave < 1 ? kFlkLeaveDefault : t.als_flk_leave;
    const int32_t pre = h.flk_state;
    const bool flk = h.flk_detect == 1 || h.flk_detect == 2;
    if (h.flk_state == 0) {
        // Only results 1 and 2 count as flicker. Any other value breaks the run and restarts the
        // count from 0.
        h.flk_cnt = flk ? h.flk_cnt + 1 : 0;
        if (h.flk_cnt >= enter) {
            h.flk_state = 1;
            h.non_flk_cnt = 0;
        }
    } else {
        // Leaving needs an unbroken run of result 0; any other result starts the count again.
        h.non_flk_cnt = h.flk_detect == 0 ? h.non_flk_cnt + 1 : 0;
        if (h.non_flk_cnt >= leave) {
            h.flk_state = 0;
            h.flk_cnt = 0;
        }
    }
    AE_LOG_IF(kLogHdr,
              "[ae_vhdr_flicker_detect_ctrl] flk_state:%d/%d, flk_detect:%d, flk_cnt:%d, non_flk_cnt:%d, "
              "flk/non_flk_th:%d/%d\n",
              pre, h.flk_state, h.flk_detect, h.flk_cnt, h.non_flk_cnt, enter, leave);
}

// The staggered modes: the ratio by the shared steps (rescaling, range, bin ratio, smoothing and
// stability, or the seamless switch's targets), then the split of the NE setting at it.
void update_staggered(ae_algo_data* instance, ae_v6_s_algo& a, const ae_hdr_Param& t) {
    uint32_t* r = ratio_words(a);
    ae_hdr_run_v6_s& h = a.hdr.run;
    const int32_t mode = a.flow.target_mode;
    uint32_t ratios[3];
    // With one exposure there is nothing to decide: range and ratio are pinned to 1x and the state
    // is set to held.
    if (mode == 8 || ((mode == 9 || mode == 10) && h.valid_exp_num == 1)) {
        h.stb_state = 1;
        h.max_ratio = h.min_ratio = kRatioUnity;
        r[AE_V6_S_HDR_TARGET] = r[AE_V6_S_HDR_CURRENT] = kRatioUnity;
        dbg_hdr_ev_set_v6_s(instance, &a.cur, kRatioUnity, kRatioUnity, kRatioUnity, &a.hdr.out);
        if (mode != 8) {
            // In modes 9 and 10 the ME and SE times are set to the shortest exposure after the
            // split, since the split would overwrite them. Their gains stay as the split left
            // them.
            const uint32_t min = ae_vhdr_get_min_exp_us(&a.device, a.flow.sensor_mode);
            a.hdr.out.e[AE_HDR_EXP_ME].exp = a.hdr.out.e[AE_HDR_EXP_SE].exp = min;
            AE_LOG_IF(kLogHdr, "[dbg_hdr_rt] stg iso reconfig\n");
        }
    } else {
        vhdr_recalc_rt_by_ne_diff(instance);
        flicker_detect_ctrl(a, t);
        ae_hdr_range range = get_hdr_ratio_range_v6_s(instance);
        const ae_hdr_range smooth = {t.rtsm_max < 1 ? kRatioMax : static_cast<uint32_t>(t.rtsm_max), kRatioUnity};
        const bool to_multi = h.seamless_next[1] > 1;
        const bool three_up = mode == 10 && h.valid_exp_num >= 3 && r[AE_V6_S_HDR_REAL] > kSeamlessMultiRatio;
        // A switch towards several exposures stays on the normal path until mode 10 has three
        // valid exposures and the real ratio is above 8000. Only then is the ratio steered to
        // 8000. A switch towards one exposure uses the seamless path at once.
        if (h.seamless_trig != 1 || (to_multi && !three_up)) {
            ae_vhdr_cal_bin_ratio_v6_s(instance, range);
            dbg_hdr_rtsm_v6_s(instance, smooth);
            dbg_hdr_rtsm_stb_v6_s(instance, range, smooth);
        } else {
            if (to_multi) {
                r[AE_V6_S_HDR_TARGET] = kSeamlessMultiRatio;
            } else {
                const uint32_t div = t.iso_recfg_div_rt < 1001 ? kRatioUnity : static_cast<uint32_t>(t.iso_recfg_div_rt);
                // The minimum is raised to the tuned ratio and the maximum follows if it would
                // fall below. A range of 1000..3000 with div 4000 becomes 4000..4000.
                if (range.min < div) range.min = div;
                if (range.max < range.min) range.max = range.min;
                r[AE_V6_S_HDR_TARGET] = h.seamless_ratio < kRatioUnity ? kRatioUnity : h.seamless_ratio;
            }
            dbg_hdr_rtsm_v6_s(instance, smooth);
            // The stability step is skipped on this path, so the state goes back to 0 and the hold
            // has to be earned again after the switch.
            h.stb_state = 0;
        }
        // The range is stored only now because the seamless path may have changed it. The split
        // below clamps the ratio to the same range.
        h.max_ratio = range.max;
        h.min_ratio = range.min;
        dbg_hdr_ev_set_v6_s(instance, &a.cur, r[AE_V6_S_HDR_CURRENT], range.min, range.max, &a.hdr.out);
    }
    cal_vhdr_setting_ratios_v6_s(&a.hdr.out, ratios);
}

}  // namespace

// Entry point for the frame's ratio, working from the LE setting already in a.cur. Mode 2 uses the
// BV table, mode 6 the full histogram, and other nonzero modes the staggered path. Mode 0 decides
// nothing, and the existing CURRENT word and exposures are published again.
void update_hdr_ratio_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    const ae_hdr_Param& t = tuning(instance).hdr;
    uint32_t* r = ratio_words(a);
    const int32_t mode = a.flow.target_mode;
    if (mode == 2) {
        get_mhdr_ratio(a);
    } else if (mode == 6) {
        update_mvhdr(instance, a, t);
    } else if (mode != 0) {
        update_staggered(instance, a, t);
    }
    // The mode 2 and mode 6 paths write only the ratio word, so the output image gets its ratio
    // here.
    a.hdr.out.ratio = r[AE_V6_S_HDR_CURRENT];
    a.hdr.run.frame_ratio = r[AE_V6_S_HDR_CURRENT];
    // This must come last: update_staggered can still change the ME and SE times after its split,
    // and the mirrored words would miss that.
    mirror_exp(a);
    AE_LOG_IF(kLogHdr,
              "[dbg_hdr_rt] HDRMode:%d, valid_exp_num:%d, AECHdrRatio:%d, bv_real_bf_ne_stb:%d, bv_real_1000_tmp_sm:%d\n",
              mode, a.hdr.run.valid_exp_num, r[AE_V6_S_HDR_CURRENT], a.meter.real_bv, a.meter.bv_sm);
}
