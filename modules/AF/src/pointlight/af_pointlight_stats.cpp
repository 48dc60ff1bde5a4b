// The PointLight module's per-sample statistics of a scan (pl_stats) and the sample accessor.
#include "af_log.h"
#include "af_pointlight_decide.h"
#include "af_pointlight_frame.h"
#include "af_pointlight_parts.h"

namespace {

bool sampleInRange(int32_t i, const char* who) {
    if (i >= 0 && i < kAfPlSamples) return true;
    AF_LOG("[%s] sample %d outside 0..%d, ignored\n", who, i, kAfPlSamples - 1);
    return false;
}

// The bright-bins outlier rule, then the weighted area of the histogram.
int64_t weightedArea(af_PointLight_State& s, int32_t i, int32_t frame) {
    af_PointLight_Input& in = s.in;
    const af_PointLight_Param& p = s.param;
    int64_t bright = 0;
    for (int32_t k = 20; k < 32; ++k) bright += in.hist[k];
    // The decision is made on a scan's first sample and kept for the later ones: if the top twelve
    // bins start almost empty, bright counts that appear afterwards are treated as outliers.
    if (i == 0) s.bright_bins = bright < p.outlier_cnt ? 1 : 0;
    if (s.bright_bins && bright > 0) {
        const int32_t* h = in.hist;
        AF_LOG("[PLF] %d %d original Hist32 %d %d %d %d, %d %d %d %d, %d %d %d %d, %d %d %d %d, %d %d %d %d, "
               "%d %d %d %d, %d %d %d %d, %d %d %d %d\n",
               i, frame, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11], h[12], h[13],
               h[14], h[15], h[16], h[17], h[18], h[19], h[20], h[21], h[22], h[23], h[24], h[25], h[26], h[27],
               h[28], h[29], h[30], h[31]);
        // The bins are cleared in the input itself, so the histogram line logged at the end of
        // pl_stats shows them as zero; the original is logged just above for that reason.
        for (int32_t k = 20; k < 32; ++k) in.hist[k] = 0;
    }
    // Unsigned: the sum wraps by definition for absurd counts, and the result is capped below.
    uint64_t sum = 0;
    for (int32_t k = 0; k < 32; ++k) {
        // A negative count would turn into a huge unsigned number, so it is taken as 0.
        const uint64_t bin = in.hist[k] > 0 ? static_cast<uint64_t>(in.hist[k]) : 0u;
        sum += bin * static_cast<uint64_t>(s.hist_weight[k]);
    }
    // Dividing by the window's size makes windows of different sizes comparable: a sum of 1000 in
    // a 36 by 36 window gives 1000 * 324 / 36 / 36 = 250. Multiplying first keeps precision.
    // pl_stats has already refused sizes of 0 or less.
    uint64_t wa = sum * 324u / static_cast<uint64_t>(in.xnum) / static_cast<uint64_t>(in.ynum);
    wa = wa > static_cast<uint64_t>(kAfPlWideCap) ? static_cast<uint64_t>(kAfPlWideCap) : wa;
    // Below iso_high the area shrinks with the ISO's place between the two limits: with limits 100
    // and 500, ISO 300 turns 1000 into 1000 * 200 / 400 = 500. At or below iso_low the numerator
    // is 1 rather than 0, so a large area does not vanish entirely.
    if (in.iso < p.iso_high) {
        const int64_t num = in.iso > p.iso_low ? static_cast<int64_t>(in.iso) - p.iso_low : 1;
        wa = static_cast<uint64_t>(
            af_DivOr1(static_cast<int64_t>(wa) * num, static_cast<int64_t>(p.iso_high) - p.iso_low));
    }
    return af_PlCap(static_cast<int64_t>(wa));
}

void trackMax(int64_t v, int64_t* max, int32_t* max_index, int32_t i) {
    // The comparison is strict, so among equal values the index of the earliest sample is kept.
    // trackMin does the same.
    if (v > *max) {
        *max = v;
        if (max_index) *max_index = i;
    }
}
void trackMin(int64_t v, int64_t* min, int32_t* min_index, int32_t i) {
    if (v < *min) {
        *min = v;
        if (min_index) *min_index = i;
    }
}

// The spot PLFV ratios around the curve's maximum.
void plfvRatios(af_PointLight_State& s, int32_t i) {
    af_PointLight_Scan& c = s.scan;
    const int64_t* pv = s.samples.spot_plfv;
    const int32_t k = c.plfv_max_index;
    // This ratio compares the first two samples, wherever the maximum is. It reads pv[1], which is
    // why pl_stats calls this function only from the second sample on.
    c.left_plfvratio = af_SatI32(af_DivOr1(af_AbsI64(pv[1] - pv[0]) * 1000, pv[1]));
    // Where the peak has no neighbour yet, the peak itself stands in, which makes that side's
    // ratio 0. A peak of 800 with a left neighbour of 600 gives 200 * 1000 / 800 = 250.
    const int64_t left = k == 0 ? pv[0] : pv[k - 1];
    const int64_t right = k >= i ? pv[k] : pv[k + 1];
    c.left_plfvpeakratio = af_SatI32(af_DivOr1((pv[k] - left) * 1000, pv[k]));
    c.right_plfvpeakratio = af_SatI32(af_DivOr1((pv[k] - right) * 1000, pv[k]));
    AF_LOG("[PLF] left_plfvratio %d \n", c.left_plfvratio);
    AF_LOG("[PLF] left_plfvpeakratio %d right_plfvpeakratio %d\n", c.left_plfvpeakratio, c.right_plfvpeakratio);
}

// An abnormal jump of the areas restarts the extremes; of the ratio, the whole scan.
void abnormalChange(af_PointLight_Data* data, int32_t i) {
    af_PointLight_State& s = data->s;
    af_PointLight_Scan& c = s.scan;
    const af_PointLight_Samples& sm = s.samples;
    const af_PointLight_Param& p = s.param;
    const int64_t wa = sm.weight_area[i];
    const int64_t ta = sm.total_area[i];
    // The previous sample is read here and below, so i must be at least 1.
    const int64_t wa_diff = af_AbsI64(wa - sm.weight_area[i - 1]);
    const int64_t ta_diff = af_AbsI64(ta - sm.total_area[i - 1]);
    // The denominators the change was judged by, logged as they were before the restart.
    const int64_t wa_deno = c.warea_max;
    const int64_t ta_deno = c.tarea_max;
    // Both areas must jump. The maxima used as denominators already include the present sample,
    // because pl_stats updates them before calling.
    if (af_DivOr1(wa_diff * 1000, wa_deno) > p.abnormal_warea_th &&
        af_DivOr1(ta_diff * 1000, ta_deno) > p.abnormal_tarea_th) {
        // The restart takes the current sample as the new reference, unlike the jump test of the
        // focus search, which restarts at the sample before it.
        c.tarea_min = c.tarea_max = ta;
        c.scnt_min64 = c.scnt_max64 = sm.scnt[i];
        c.warea_min = c.warea_max = c.cur_warea = wa;
        c.total_area_min_index = c.weight_area_min_index = c.scnt_min_index = i;
        // This is the ratio formula of pl_stats with maximum and minimum equal: an area of 99
        // gives 9900 / 100 = 99.
        c.warea_ratio = wa * 100 / (wa + 1);
        AF_LOG("[pl_stats]  abnormal area/satcnt change. scnt_deno=%ld, area_deno=%ld,scnt_diff=%ld,"
               "area_diff=%ld,abnormal_warea_th =%d,abnormal_tarea_th=%d\n",
               static_cast<long>(ta_deno), static_cast<long>(wa_deno), static_cast<long>(ta_diff),
               static_cast<long>(wa_diff), p.abnormal_warea_th, p.abnormal_tarea_th);
    }
    const int64_t r_diff = af_AbsI64(sm.weight_ratio[i] - sm.weight_ratio[i - 1]);
    if (af_DivOr1(r_diff * 1000, c.ratio_max) > p.abnormal_ratio_th) {
        AF_LOG("[pl_stats]  abnormal warea ratio change. warearatio_deno=%ld, warearatio_diff=%ld,"
               "abnormal_warea_ratio_th=%d\n",
               static_cast<long>(c.ratio_max), static_cast<long>(r_diff), p.abnormal_ratio_th);
        // The reset comes last because it restarts the scan as a whole, over the range kept in the
        // input, and so takes precedence over the partial restart above.
        PointLight_ResetStat(data, s.in.reset_pos[0], s.in.reset_pos[1]);
    }
}

}  // namespace

// Fills the arrays that the focus search reads directly. The areas, their ratio and the spot PLFV
// are stored by pl_stats instead, which takes its values from the input and not from the gsum and
// plfv given here. Returns 0 when the sample was ignored.
int32_t PointLight_SetSample(af_PointLight_Data* data, int32_t index, int32_t pos, int32_t eq_pos, int64_t fv,
                             int64_t gsum, int32_t scnt, int64_t plfv, int32_t pd_target, int32_t pd_conf) {
    if (!data || !sampleInRange(index, "PointLight_SetSample")) return 0;
    af_PointLight_Samples& sm = data->s.samples;
    sm.pos[index] = pos;
    sm.eq_pos[index] = eq_pos;
    sm.fv[index] = af_PlCap(fv);
    sm.gsum[index] = af_PlCap(gsum);
    sm.scnt[index] = scnt;
    sm.plfv[index] = af_PlCap(plfv);
    sm.pd_target[index] = pd_target;
    sm.pd_conf[index] = pd_conf;
    return 1;
}

// Works on the input as it stands, so the step's sample must be loaded beforehand; both step
// functions call PointLight_SetStepSample just before. The order inside matters: the extremes are
// updated first, then the ratios, and only then the jump test that may restart them.
void pl_stats(af_PointLight_Data* data, int32_t frame) {
    if (!data) return;
    af_PointLight_State& s = data->s;
    af_PointLight_Input& in = s.in;
    af_PointLight_Scan& c = s.scan;
    af_PointLight_Samples& sm = s.samples;
    const af_PointLight_Param& p = s.param;
    const int32_t i = in.sample_index;
    if (g_af_log.level >= 1) {
        af_log_print("[pl_stats]  pd_win=%d, used Xs=%d,Ys=%d,Xnum=%d,Ynum=%d,Xe=%d,Ye=%d,TotCnt=%d\n", p.pd_win, in.xs,
                     in.ys, in.xnum, in.ynum, in.xe, in.ye, in.total);
    }
    // Both numbers are divisors in weightedArea.
    if (in.xnum <= 0 || in.ynum <= 0) return;
    // Without such pixels the ratio is set to 100 and nothing is recorded: arrays, extremes and
    // sample count keep their earlier values.
    if (in.gpixel == 0) {
        c.warea_ratio = 100;
        return;
    }
    // The sample arrays hold 30 samples: a later sample leaves the scan as it was.
    if (!sampleInRange(i, "pl_stats")) return;

    const int64_t wa = weightedArea(s, i, frame);
    c.cur_warea = wa;
    sm.weight_area[i] = wa;
    trackMax(wa, &c.warea_max, &c.weight_area_max_index, i);
    trackMin(wa, &c.warea_min, &c.weight_area_min_index, i);
    if (c.warea_max < c.warea_min) c.warea_max = c.warea_min;

    // The ratio is that of the scan's largest to its smallest area so far, in percent: 900 and 299
    // give 90000 / 300 = 300. The added 1 prevents a division by zero when the smallest area is 0.
    const int64_t r = c.warea_max * 100 / (c.warea_min + 1);
    c.warea_ratio = r;
    sm.weight_ratio[i] = r;
    if (r > c.ratio_max) c.ratio_max = r;

    const int64_t ta = af_PlCap(static_cast<int64_t>(in.scnt) * p.sat_hw_th);
    sm.total_area[i] = ta;
    trackMin(ta, &c.tarea_min, &c.total_area_min_index, i);
    trackMax(ta, &c.tarea_max, &c.total_area_max_index, i);
    AF_LOG("[PLF] pl_total_area_max_index = %d,pl_total_area_min_index=%d, pl_weight_area_max_index=%d,"
           "pl_weight_area_min_index=%d\n",
           c.total_area_max_index, c.total_area_min_index, c.weight_area_max_index, c.weight_area_min_index);

    trackMin(in.scnt, &c.scnt_min64, &c.scnt_min_index, i);
    trackMax(in.scnt, &c.scnt_max64, &c.scnt_max_index, i);

    sm.spot_plfv[i] = af_PlCap(in.spot_plfv);
    trackMax(sm.spot_plfv[i], &c.plfv_max, &c.plfv_max_index, i);
    trackMin(sm.spot_plfv[i], &c.plfv_min, &c.plfv_min_index, i);
    AF_LOG("[PLF] PLFV: fvSpotPl = %ld,plfv_max=%d,plfv_min=%d,plfv_max_index=%d,plfv_min_index=%d\n",
           static_cast<long>(sm.spot_plfv[i]), af_SatI32(c.plfv_max), af_SatI32(c.plfv_min), c.plfv_max_index,
           c.plfv_min_index);
    if (i > 0) plfvRatios(s, i);

    const int64_t gsum = af_PlCap(in.gsum);
    trackMax(gsum, &c.gsum_max, &c.gsum_max_index, i);
    trackMin(gsum, &c.gsum_min, &c.gsum_min_index, i);
    if (in.cur_pos > c.pos_max) c.pos_max = in.cur_pos;
    if (in.cur_pos < c.pos_min) c.pos_min = in.cur_pos;
    in.sample_index = i;
    // gsumThreshold ramps its threshold on this count, which follows the index and not the number
    // of calls, so repeating an index does not inflate it.
    c.sample_count = i + 1;
    AF_LOG("[PLF] plData->pl_gsum_max_index %d\n", c.gsum_max_index);

    if (i > 0) abnormalChange(data, i);

    // With no saturated count in this sample and the extension rule off, state 2 or 3 falls back
    // to 1.
    if ((s.state == 2 || s.state == 3) && !p.ext_enable && ta == 0) s.state = 1;

    if (g_af_log.level >= 1) {
        const int32_t* h = in.hist;
        af_log_print("[PLF]%d %d R:%d  ISO %d LV %d WArea %d/%d/%d  TotArea %d/%d/%d  SatCnt %d/%d/%d  Hist32 %d %d %d "
                     "%d, %d %d %d %d, %d %d %d %d, %d %d %d %d, %d %d %d %d, %d %d %d %d, %d %d %d %d, %d %d %d %d\n",
                     i, frame, af_SatI32(c.warea_ratio), in.iso, in.lv, af_SatI32(wa), af_SatI32(c.warea_max),
                     af_SatI32(c.warea_min), af_SatI32(ta), af_SatI32(c.tarea_max), af_SatI32(c.tarea_min), in.scnt,
                     af_SatI32(c.scnt_max64), af_SatI32(c.scnt_min64), h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7],
                     h[8], h[9], h[10], h[11], h[12], h[13], h[14], h[15], h[16], h[17], h[18], h[19], h[20], h[21],
                     h[22], h[23], h[24], h[25], h[26], h[27], h[28], h[29], h[30], h[31]);
    }
}
