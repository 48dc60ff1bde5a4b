// The PointLight module's decisions: entering point-light focusing, the non-saturated green,
// the confidence, the PLFV checks and the scene and flag queries.
#include <math.h>

#include "af_log.h"
#include "af_numeric.h"
#include "af_pointlight_decide.h"
#include "af_pointlight_frame.h"
#include "af_pointlight_parts.h"

namespace {

// 1 at u >= 1, else max(0, 1 - 2 (u - 1)^2).
double shape(double u) {
    if (u >= 1.0) return 1.0;
    // The score falls off as a parabola below the threshold: u = 0.5 gives 1 - 2 x 0.25 = 0.5, and
    // below about 0.293 the value turns negative and is cut to 0.
    const double v = 1.0 - 2.0 * (u - 1.0) * (u - 1.0);
    return v > 0.0 ? v : 0.0;
}


// The first checks: 1 when the minimum area or the LV rules the scene out.
bool abnormalArea(const af_PointLight_State& s, uint64_t wamin) {
    const af_PointLight_Param& p = s.param;
    const int64_t iso = s.in.iso;
    // The limit slides with ISO from area_low at iso_low to area_high at iso_high. With areas 500
    // and 100 and ISO bounds 100 and 900, ISO 500 gives 500 - 400 x 400 / 800 = 300. Equal ISO
    // bounds keep area_low, which also avoids dividing by zero.
    int64_t limit = p.area_low;
    if (p.iso_high != p.iso_low) {
        const int64_t over = iso > p.iso_low ? iso - p.iso_low : 1;
        limit = p.area_low - over * (static_cast<int64_t>(p.area_low) - p.area_high) / (p.iso_high - p.iso_low);
    }
    const uint64_t ulimit = static_cast<uint64_t>(limit);
    // Below iso_high the sliding limit decides; from iso_high on, a fixed floor of 100 takes over.
    // Both comparisons are unsigned, so wamin and the limit must be non-negative to compare as
    // written.
    if ((wamin < ulimit && iso < p.iso_high) || (wamin <= 99u && iso >= p.iso_high)) {
        AF_LOG("[PLF] abnormal minArea %d%d ISO %d  limitWArea %d\n", af_Hi32(wamin), af_Lo32(wamin), s.in.iso,
               static_cast<int32_t>(limit));
        return true;
    }
    // An LV equal to lv_th still passes here, while PointLight_CheckPLFV and
    // PointLight_IsPlSceneByLV need it strictly below.
    if (static_cast<uint32_t>(s.in.lv) > static_cast<uint32_t>(p.lv_th)) {
        AF_LOG("[PLF] abnormal by high LV %d (%d)", s.in.lv, p.lv_th);
        return true;
    }
    return false;
}

}  // namespace

// Judges the scan's smallest weighted area and the latest area ratio, so the scan statistics must
// be up to date before the call. The order matters: the area and LV rules answer 1 without
// touching abnormal_scene, while the window and scene rejections answer 0 and set that flag, which
// PointLight_EndSearch later reports and clears.
int32_t PointLight_CheckEnter(af_PointLight_Data* data, uint32_t x, uint32_t y, uint32_t left, uint32_t right,
                              uint32_t top, uint32_t bottom, int32_t display) {
    if (!data) return 0;
    af_PointLight_State& s = data->s;
    const af_PointLight_Param& p = s.param;
    const af_PointLight_Scan& c = s.scan;
    const uint64_t wamin = static_cast<uint64_t>(c.warea_min);
    const uint64_t r = static_cast<uint64_t>(c.warea_ratio);
    if (abnormalArea(s, wamin)) return 1;
    // The bounds are inclusive: a point lying on an edge of the rectangle is still inside.
    if (x < left || x > right || y < top || y > bottom) {
        AF_LOG("[PLF] LRUD =%d %d %d %d", left, right, top, bottom);
        AF_LOG(", xy= %d %d\n", x, y);
        s.abnormal_scene = 1;
        return 0;
    }
    int64_t rtop = p.rtop, sr = p.sr, br = p.br, qr = p.qr;
    if (s.in.scene_value < p.scene_limit) {
        // When both area minima sit at sample 0, a scene below the limit is turned down before the
        // thresholds are raised.
        if (c.weight_area_min_index == 0 && c.total_area_min_index == 0) {
            AF_LOG("[PLF] abnormal scene %d limit %d ", s.in.scene_value, p.scene_limit);
            s.abnormal_scene = 1;
            return 0;
        }
        // The boost counts tenths on top of 1.0: boost 5 gives f = 15, so a br of 200 becomes 300.
        // As the ratio must exceed these values, a boost makes entry harder. rmax and rmin are not
        // scaled.
        const int64_t f = p.boost + 10;
        br = br * f / 10;
        qr = qr * f / 10;
        rtop = rtop * f / 10;
        sr = sr * f / 10;
        AF_LOG("[PLF] current %d limit %d  ", s.in.scene_value, p.scene_limit);
        AF_LOG("  Rtop(%d) Sr(%d) Br(%d) Qr(%d)\n", af_SatI32(rtop), af_SatI32(sr), af_SatI32(br), af_SatI32(qr));
    }
    // The boosted values steer the slope between AMin and Sa, not the default.
    int64_t w = p.rtop;
    const uint64_t sa = static_cast<uint64_t>(static_cast<int64_t>(p.sa));
    const uint64_t amin = static_cast<uint64_t>(static_cast<int64_t>(p.amin));
    // Strictly between amin and sa the required ratio drops linearly from rtop to sr. With amin
    // 100, sa 300, rtop 400 and sr 200, an area of 200 needs 400 - 100 x 200 / 200 = 300.
    if (wamin < sa && wamin > amin) {
        const int64_t span = af_PlCap(static_cast<int64_t>(wamin - amin));
        w = rtop - span * (rtop - sr) / (p.sa - p.amin == 0 ? 1 : static_cast<int64_t>(p.sa) - p.amin);
    }
    auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
    // Each test pairs a ratio that must be exceeded with an area that must be reached; c_min
    // accepts an area of 1 or more. Passing one of the six is enough to enter, so loosening a
    // single pair widens entry whatever the others say.
    const bool c_max = r > u(p.rmax) && wamin >= u(p.amax);
    const bool c_brba = r > u(br) && wamin >= u(p.ba);
    const bool c_srsa = r > u(sr) && wamin >= u(p.sa);
    const bool c_qrqa = r > u(qr) && wamin >= u(p.qa);
    const bool c_ssr = r > u(w) && wamin >= u(p.amin);
    const bool c_min = r > u(p.rmin) && wamin > 0;
    const int32_t result = (c_max || c_brba || c_srsa || c_qrqa || c_ssr || c_min) ? 2 : 0;
    AF_LOG("[PLF] Enter PL? (Max)%d (BrBa)%d (SrSa)%d (QrQa)%d (SsrMin)%d (Min)%d \n", c_max, c_brba, c_srsa,
           c_qrqa, c_ssr, c_min);
    if (g_af_log.level >= 1) {
        const uint64_t wamax = static_cast<uint64_t>(c.warea_max);
        af_log_print("[PLF]%d %d %d ", s.in.sample_index, display, result);
        af_log_print("%d%d %d%d ", af_Hi32(wamax), af_Lo32(wamax), af_Hi32(wamin), af_Lo32(wamin));
        af_log_print(" %d%d  (%d,%d)", af_Hi32(r), af_Lo32(r), p.amax, p.rmax);
        af_log_print("(%d,%d)(%d,%d)(%d,%d)", p.ba, af_SatI32(br), p.sa, af_SatI32(sr), p.qa, af_SatI32(qr));
        af_log_print("(%d,%d,%d) %d\n", af_SatI32(w), p.amin, p.rmin, s.in.scene_value);
    }
    return result;
}

// Takes sat_hw_th out of the green sum for each saturated pixel and spreads the rest over the
// other pixels. With gpixel 999, scnt 100, gsum 190000 and sat_hw_th 1000 the mean is 90000 / 900
// = 100. The count is gpixel + 1, and a count equal to scnt answers 0 instead of dividing by zero.
int64_t af_PlNonSatMean(const af_PointLight_State& s) {
    const int64_t n = static_cast<int64_t>(s.in.gpixel) + 1;
    const int64_t scnt = s.in.scnt;
    return n == scnt ? 0 : af_PlCap(af_PlCap(s.in.gsum) - scnt * s.param.sat_hw_th) / (n - scnt);
}

int32_t PointLight_CalcNonSatGMean(const af_PointLight_Data* data) {
    if (!data) return 0;
    const af_PointLight_State& s = data->s;
    const af_PointLight_Param& p = s.param;
    const int64_t n = static_cast<int64_t>(s.in.gpixel) + 1;
    const int64_t gsum = af_PlCap(s.in.gsum);
    const int64_t scnt = s.in.scnt;
    const int64_t mean = af_DivOr1(gsum, n);
    const int64_t nonsat = af_PlNonSatMean(s);
    // Relates the non-saturated mean to the overall mean plus 1, which keeps a black window from
    // dividing by zero. Means of 100 and 190 give 10000 / 191 = 52. A low percentage means that
    // saturated pixels hold much of the light.
    const int64_t pct = af_PlCap(nonsat) * 100 / af_DivOr1(mean + 1, 1);
    AF_LOG("[PLAF][NonSatP] GMean:%d  NonSatGMean:%d  NonSatGMeanPercent:%d", af_SatI32(mean), af_SatI32(nonsat),
           af_SatI32(pct));
    AF_LOG("  GSum:%d  SCnt:%d\tSatHWTH:%d\tGPixel:%d \n", af_SatI32(gsum), s.in.scnt, p.sat_hw_th, s.in.gpixel);
    // Past huge_sat_pct the answer is forced to 0, so PointLight_CalcConfidence works with 1 - 0 =
    // 1 for its third score. The measured percentage has already been logged by then.
    if (af_DivOr1(scnt * 100, n) > p.huge_sat_pct) {
        AF_LOG("[PLAF]Huge PL in ROI:%d \n", af_SatI32(af_DivOr1(scnt * 100, n)));
        return 0;
    }
    return af_SatI32(pct);
}

// Averages three scores of 0..1 into a confidence of 0..100: the saturated share of the window,
// the change of the saturated count per lens position, and how dark the unsaturated part is. The
// frame input and the scan's scnt_max and scnt_min with their positions must be filled first.
void PointLight_CalcConfidence(af_PointLight_Data* data) {
    if (!data) return;
    af_PointLight_State& s = data->s;
    af_PointLight_Scan& c = s.scan;
    const af_PointLight_Param& p = s.param;
    const double gpixel = s.in.gpixel == 0 ? 1.0 : static_cast<double>(s.in.gpixel);
    const double th[6] = {p.conf_th[0] / 100.0, p.conf_th[1] / 100.0, p.conf_th[2] / 100.0,
                          p.conf_th[3] / 100.0, p.conf_th[4] / 100.0, p.conf_th[5] / 100.0};
    // A zero divisor counts as 1, so a threshold tuned to 0 cannot cause a division by zero.
    auto ratio = [](double a, double b) { return a / (b == 0.0 ? 1.0 : b); };
    const double scnt = s.in.scnt;
    const double score1 = shape(ratio(scnt / gpixel, th[0]));
    const double ref = s.in.scnt_ref;
    const double larger = scnt > ref ? scnt : ref;
    // The change is relative to the larger count: 80 against 100 gives 0.2. Equal counts, two
    // zeros included, give 0.
    const double change = scnt == ref ? 0.0 : ratio(fabs(scnt - ref), larger);
    double score2 = 0.0;
    double diff = 0.0;
    const int32_t dac = c.scnt_max_pos > c.scnt_min_pos ? c.scnt_max_pos - c.scnt_min_pos : c.scnt_min_pos - c.scnt_max_pos;
    // A jump beyond th[1] between the two counts makes the tracked extremes unusable: they are
    // reset and score2 stays 0. With scnt_max at 0 the flat test below is also skipped, given a
    // th[2] of 0 or more.
    if (change > th[1]) {
        c.scnt_max = 0;
        c.scnt_min = -1;
    } else {
        const double mx = c.scnt_max;
        const double mn = c.scnt_min;
        // scnt_max and dac must be positive because both are divisors below. With extremes 200 and
        // 100 found 50 positions apart, diff is 0.5 and the slope 0.01; a th[3] of 0.02 then
        // scores 0.5.
        if (c.scnt_max > 0 && dac > 0 && mx / gpixel > th[2]) {
            diff = (mx - mn) / mx;
            score2 = shape(ratio(diff / dac, th[3]));
        }
    }
    const int32_t* h = s.in.hist;
    for (int32_t g = 0; g < 4; ++g) {
        AF_LOG("[PLAF][GHist][%d] %d,%d,%d,%d,%d,%d,%d,%d\n", g, h[g * 8], h[g * 8 + 1], h[g * 8 + 2], h[g * 8 + 3],
               h[g * 8 + 4], h[g * 8 + 5], h[g * 8 + 6], h[g * 8 + 7]);
    }
    double total = 0.0;
    for (int32_t k = 0; k < 32; ++k) total += h[k];
    int32_t flat = 0;
    if (c.scnt_max / gpixel > th[2]) {
        // Looks for two neighbouring bins, from 3 and 4 up to 30 and 31, that together hold more
        // than th[4] of the histogram. An empty histogram finds none, as 0 > 0 is false.
        for (int32_t k = 3; k < 31 && !flat; ++k) flat = static_cast<double>(h[k]) + h[k + 1] > th[4] * total;
    }
    const int32_t nonsat_pct = PointLight_CalcNonSatGMean(data);
    const double nonsat = nonsat_pct / 100.0;
    const double score3 = shape(ratio(1.0 - nonsat, th[5]));
    const double sat = s.in.sat_pct / 100.0;
    const double score4 = shape(ratio(sat, th[5]));
    // A dominant bin pair lifts a third score of exactly 0 to 0.5; other values stand. Scores 1.0,
    // 0.5 and 0 with flat set give 2.0 x 100 / 3, stored as 66 after truncation. score4 is only
    // logged.
    const double conf = (score1 + score2 + (score3 == 0.0 && flat ? 0.5 : score3)) * 100.0 / 3.0;
    s.confidence = static_cast<int32_t>(conf);
    AF_LOG("[PL confidence] conf: %.3f(%d), score1: %.3f, scnt=%d, gpixel=%d, score2: %.3f, scnt_max=%d, "
           "scnt_min=%d, scnt_diff= %.3f, dac_diff=%d, score3: %.3f, nonsat=%.3f, pl_with_flat=%d, score4: %.3f, "
           "sat_percent=%.3f\n",
           conf, s.confidence, score1, s.in.scnt, s.in.gpixel, score2, c.scnt_max, c.scnt_min, diff, dac, score3,
           nonsat, flat, score4, sat);
}

int32_t PointLight_CheckPLFV(const af_PointLight_Data* data) {
    if (!data) return 0;
    const af_PointLight_State& s = data->s;
    const int32_t ret = s.in.lv < s.param.lv_th && s.in.scnt > s.param.scnt_min ? 1 : 0;
    AF_LOG("[PLFV] ret: %d LV (%d/%d)", ret, s.in.lv, s.param.lv_th);
    AF_LOG(", SCnt (%d/%d) %d \n", s.in.scnt, s.param.scnt_min, s.in.sample_index);
    return ret;
}

int32_t PointLight_CheckPLFVDiff(const af_PointLight_Data* data) {
    if (!data) return 0;
    const af_PointLight_Scan& c = data->s.scan;
    const int64_t deno = c.scnt_max > 1 ? c.scnt_max : 1;
    // Widened to 64 bits first, so neither the subtraction nor the factor 1000 can overflow. The
    // spread is per mille of the maximum: 200 and 150 give 50 x 1000 / 200 = 250.
    const int64_t diff = static_cast<int64_t>(c.scnt_max) - c.scnt_min;
    const int32_t res = diff * 1000 / deno > data->s.param.scnt_th ? 1 : 0;
    AF_LOG("[PLFV]: res: %d diff_SCnt/scnt_deno (%d/%d), TH %d \n", res, af_SatI32(diff), af_SatI32(deno),
           data->s.param.scnt_th);
    return res;
}

int32_t PointLight_IsPlScene(const af_PointLight_Data* data) {
    if (!data) return 0;
    return data->s.state == 2 || data->s.state == 3 ? 1 : 0;
}

int32_t PointLight_IsPlSceneByLV(const af_PointLight_Data* data) {
    if (!data) return 0;
    const af_PointLight_State& s = data->s;
    // Tests the run's smallest count, not the frame's, so one weak sample is enough to answer 0.
    // The -1 left by a reset in PointLight_CalcConfidence also fails a threshold of 0 or more.
    const int32_t ret = s.in.lv < s.param.lv_th && s.scan.scnt_min > s.param.lv_scene_scnt_th ? 1 : 0;
    AF_LOG("[PLF] Is PL scene: ret %d LV (%d/%d)", ret, s.in.lv, s.param.lv_th);
    AF_LOG(", SCnt (%ld/%d) \n", static_cast<long>(s.scan.scnt_min), s.param.lv_scene_scnt_th);
    return ret;
}

// These flags come from the loaded tuning and do not follow the scan; a null module reads the same
// as a cleared flag.
int32_t PointLight_GetStopFlag(const af_PointLight_Data* data) { return data ? data->s.param.inf_enable : 0; }
int32_t PointLight_GetExtFlag(const af_PointLight_Data* data) { return data ? data->s.param.ext_enable : 0; }
int32_t PointLight_GetMaxFlag(const af_PointLight_Data* data) { return data ? data->s.param.max_enable : 0; }
