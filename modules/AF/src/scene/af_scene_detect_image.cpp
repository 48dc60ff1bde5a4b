// The detectors of the picture itself: the focus value of the multi-zone windows, their colour
// sums, and the similarity of the G histogram with its history.
#include "af_log.h"
#include "af_numeric.h"
#include "af_scene.h"
#include "af_scene_parts.h"

namespace {

int32_t pct_of(int32_t count, int32_t need) {
    if (need < 1) return 0;
    const int64_t p = static_cast<int64_t>(count) * 100 / need;
    return p > 100 ? 100 : static_cast<int32_t>(p);
}

// One window's FV against its reference: a drop below fvChgDrop % or a rise beyond fvChgRise %
// of the current value (a missing value changes whenever the two differ).
bool window_changed(int64_t r, int64_t c, int64_t drop, int64_t rise) {
    if (r <= 0 || c <= 0) return r != c;
    // With drop 150, rise 70 and c = 100, a reference of 160 counts as changed (160 > 150), and so
    // does one of 60 (60 < 70); a reference from 70 to 150 does not.
    if (r >= c && r > drop * c / 100) return true;
    return r < rise * c / 100 && c >= r;
}

}  // namespace

void scd_detectFV(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_scene1_View& s1 = *d->scene1;
    af_SceneDetectors& det = d->det;
    // A change or stable count below 1 switches the detector off: no change, settled, and the
    // counters left as they are.
    if (s1.fv_chg_num < 1 || s1.fv_stb_num < 1) {
        d->chg[kScdBitFv] = 0;
        d->stb[kScdBitFv] = 1;
        return;
    }
    const int32_t n = af_ClampI32(in.winNum, 0, kAfSceneWinMax);
    AF_LOG("SCD_D: FVChg (conv,cur)");
    int32_t changed = 0;
    int64_t sum = 0;
    for (int32_t k = 0; k < n; ++k) {
        const bool c = window_changed(det.fv_ref[k], in.winFv[k], s1.fv_chg_drop, s1.fv_chg_rise);
        changed += c ? 1 : 0;
        sum += in.winFv[k];
        AF_LOG("[%d] (%d,%d) chg(%d) ", k, det.fv_ref[k], in.winFv[k], c ? 1 : 0);
    }
    // More than half of the windows must have changed, 5 of 9 for instance. A quiet frame leaves
    // the count as it is, so changed frames add up without having to be consecutive.
    if (changed > n / 2 && det.fv_chg_count < INT32_MAX) ++det.fv_chg_count;
    const int32_t need = scd_framesUpTo(d, s1.fv_chg_num, 2);
    // Strictly above: with need = 3 the fourth counted frame raises the change.
    const int32_t change = det.fv_chg_count > need ? 1 : 0;
    AF_LOG("Change Counter:%d TH:%d\n", det.fv_chg_count, need);
    const int64_t last = det.fv_last_sum;
    // Compares with the frame before, not with the reference, so a slow drift stays steady. With
    // fv_stb_thr = 5 and last = 2000 the sum may move by 100. A sum below 1 on either side passes
    // as steady.
    const bool steady = last < 1 || sum < 1 || af_AbsI64(last - sum) <= af_AbsI64(s1.fv_stb_thr * last / 100);
    det.fv_last_sum = sum;
    det.fv_steady_count = steady ? (det.fv_steady_count < INT32_MAX ? det.fv_steady_count + 1 : INT32_MAX) : 0;
    const int32_t tuned = scd_stableCount(d, s1.fv_stb_num, d->param.hb_stb_fv);
    const int32_t m = scd_framesUpTo(d, tuned, 1);
    const int32_t stable = det.fv_steady_count >= m ? 1 : 0;
    AF_LOG("SCD_D: FVStb (last,cur)");
    AF_LOG("[%d] (%lld,%lld) ret:%d, ", 0, static_cast<long long>(last), static_cast<long long>(sum), steady ? 1 : 0);
    AF_LOG(" Cnt:%d(%d) Fv last %lld\n", det.fv_steady_count, m, static_cast<long long>(sum));
    AF_LOG("SCD_D: MZ FV Enable chg %d stb %d\n", change, stable);
    d->chg[kScdBitFv] = change;
    d->stb[kScdBitFv] = stable;
}

void scd_detectHist(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_scene1_View& s1 = *d->scene1;
    const af_SceneParam& p = d->param;
    af_SceneDetectors& det = d->det;
    af_SceneOutput& o = d->output;
    const int32_t dh = in.histogram[0], dv = in.histogram[1], vh = in.histogram[2], vv = in.histogram[6];
    // The flat flags are set before the switch-off test below, so the output carries them even
    // when the detector is off. The first flag asks both directions to be flat, the next two look
    // at the lower value only.
    o.histFlat = dh < p.hist_flat[0] && dv < p.hist_flat[0] ? 1 : 0;
    const int32_t lower = dh < dv ? dh : dv;
    o.histFlatMin2 = lower < p.hist_flat[1] ? 1 : 0;
    o.histFlatMin3 = lower < p.hist_flat[2] ? 1 : 0;
    o.histFlatBoth = o.histFlat;
    if (s1.hist_chg_num < 1 || s1.hist_stb_num < 1) {
        d->chg[kScdBitHist] = 0;
        d->stb[kScdBitHist] = 1;
        return;
    }
    const int32_t t = p.hist_stb_thr, f = p.hist_flat_limit, g = s1.hist_chg_thr;
    const int32_t last_h = det.hist_last_diff[0], last_v = det.hist_last_diff[1];
    AF_LOG("SCD_D: GHIST ");
    // The worse direction decides: with vh = 900, vv = 300 and g = 500, r = 300 counts towards a
    // change. If only dv and last_v are below f, vv is set aside and r becomes 900.
    int32_t r = vh < vv ? vh : vv;
    // A flat picture says little: its similarity is taken as perfect, or from the other direction.
    if (r < t && dh < f && dv < f && last_h < f && last_v < f) {
        AF_LOG("CurHist plane. ");
        r = 1001;
    } else if (vv < g && dv < f && last_v < f) {
        AF_LOG("V plane. ");
        r = vh;
    } else if (vh < g && dh < f && last_h < f) {
        AF_LOG("H plane. ");
        r = vv;
    }
    det.hist_last_diff[0] = dh;
    det.hist_last_diff[1] = dv;
    AF_LOG("ret %d,HistDiff %d/%d, ", r, dh, dv);
    AF_LOG("H/V value [%d/%d] ", vh, vv);
    AF_LOG("TH[%d/%d] ", g, t);
    o.histDiff = r;
    const int32_t n = scd_framesUpTo(d, s1.hist_chg_num, 2);
    // Between g and t neither verdict advances: with g = 500 and t = 800, r = 600 clears the
    // stable count and holds the change count.
    if (r < g) {
        det.hist_stb_count = 0;
        if (det.hist_chg_count < n) ++det.hist_chg_count;
    }
    const int32_t change = det.hist_chg_count >= n ? 1 : 0;
    // The hybrid count may grow beyond its tuned value at short frame times, up to 30; the other
    // one is capped at its tuned value.
    const int32_t m = (d->input.afState == 10 || d->input.afState == 11) && d->input.hybridBits != 0
                          ? af_ClampI32(scd_frames(d, p.hb_stb_ghist), 1, 30)
                          : scd_framesUpTo(d, s1.hist_stb_num, 1);
    if (r > t) {
        if (det.hist_stb_count < m) ++det.hist_stb_count;
        // Similar frames cancel a change still being counted; one that has reached its count stays
        // up.
        if (det.hist_chg_count < scd_framesUpTo(d, s1.hist_chg_num, 1)) det.hist_chg_count = 0;
    } else {
        det.hist_stb_count = 0;
    }
    const int32_t stable = det.hist_stb_count >= m ? 1 : 0;
    AF_LOG("chgCnt[%d/%d] ", det.hist_chg_count, n);
    AF_LOG("stbCnt[%d/%d] ", det.hist_stb_count, m);
    det.hist_chg_pct = pct_of(det.hist_chg_count, n);
    det.hist_stb_pct = pct_of(det.hist_stb_count, m);
    o.histChgCnt = det.hist_chg_count;
    o.histStbCnt = det.hist_stb_count;
    d->chg[kScdBitHist] = change;
    d->stb[kScdBitHist] = stable;
}

namespace {

// The colour sums of a window as a copy the compensation may scale: window k's G, R, B.
struct Rgb {
    int64_t c[3];
};

Rgb window_rgb(const af_SceneInput& in, int32_t k) { return {{in.winG[k], in.winR[k], in.winB[k]}}; }

// d = ref - cur and p = d x 100 / max(ref, 1) of one channel: a window changed when a channel
// moved by at least `pct_thr` percent and by at least `abs_thr`.
bool channel_moved(int64_t ref, int64_t cur, int64_t pct_thr, int64_t abs_thr) {
    const int64_t diff = ref - cur;
    // With limits of 10 percent and 100, a step from 2000 to 1700 moves (15 percent, 300), while
    // 20 to 10 does not: 50 percent, but only 10. The floor of 1 avoids dividing by a zero
    // reference.
    const int64_t pct = diff * 100 / (ref > 1 ? ref : 1);
    return af_AbsI64(pct) >= pct_thr && af_AbsI64(diff) >= abs_thr;
}

}  // namespace

void scd_detectGSum(af_Scene_Data* d) {
    const af_SceneInput& in = d->input;
    const af_scene1_View& s1 = *d->scene1;
    const af_SceneParam& p = d->param;
    af_SceneDetectors& det = d->det;
    if (s1.gsum_chg_cnt < 1 || s1.gsum_stb_cnt < 1) {
        d->chg[kScdBitGSum] = 0;
        d->stb[kScdBitGSum] = 1;
        return;
    }
    const int32_t n = af_ClampI32(in.winNum, 0, kAfSceneWinMax);
    // The call comes before gsum_ref_bv and the reference sums are read below, so this frame is
    // already judged by what it renewed.
    if (in.bvReset == 1 || in.reConfig != 0) {
        scd_takeGSumRef(d);
        AF_LOG("SCD_U: IsResetBv /reConfig %d /%d updateMultiRGBRef\n", in.bvReset, in.reConfig);
    }
    // The sums compensated for the brightness change since the reference: 2^(k / 100).
    const int64_t dbv = static_cast<int64_t>(in.bv) - det.gsum_ref_bv;
    det.gsum_bv_change = af_SatI32(dbv);
    const int64_t base = in.bvBase != 0 ? in.bvBase : 1;
    // With bvBase = 100 a rise of 1000 gives k = -100 and a ratio of 0.5, which takes the added
    // brightness out of the current sums. A negative bvBase takes a tenth of the rise with its
    // sign kept, here 100; a bvBase of 0 counts as 1.
    const int32_t k = af_SatI32(in.bvBase < 0 ? dbv / 10 : -10 * dbv / base);
    const float ratio = af_Pow2Ratio(k, 100);
    Rgb comp[kAfSceneWinMax] = {};
    for (int32_t w = 0; w < n; ++w) {
        const Rgb raw = window_rgb(in, w);
        // Sums of up to 2^31 times a ratio of up to about 1,000: formed in 64 bits and held to the
        // range of an unsigned 32-bit sum.
        for (int32_t ch = 0; ch < 3; ++ch) {
            const int64_t v = static_cast<int64_t>(static_cast<double>(raw.c[ch]) * static_cast<double>(ratio));
            comp[w].c[ch] = v > static_cast<int64_t>(UINT32_MAX) ? static_cast<int64_t>(UINT32_MAX) : v;
        }
    }
    AF_LOG("Gsum dbvIdx %d oGRB=(%d,%d,%d) ", k, in.winG[0], in.winR[0], in.winB[0]);
    AF_LOG("nGRB=(%d,%d,%d)BVbase %d ", af_SatI32(comp[0].c[0]), af_SatI32(comp[0].c[1]), af_SatI32(comp[0].c[2]),
           in.bvBase);
    AF_LOG("-> accuDBV=%d(%d-%d), ratio= %d \n", det.gsum_bv_change, in.bv, det.gsum_ref_bv,
           static_cast<int32_t>(ratio * 1000.0f));
    AF_LOG("SCD_D: GSumChg TH:%d GRB (Ref,diffP) ", s1.gsum_chg_thr);
    int32_t changed = 0;
    for (int32_t w = 0; w < n; ++w) {
        const int64_t ref[3] = {det.gsum_ref_g[w], det.gsum_ref_r[w], det.gsum_ref_b[w]};
        bool moved = false;
        AF_LOG("[%d] ", w);
        for (int32_t ch = 0; ch < 3; ++ch) {
            // One channel is enough. The absolute limit, gsum_stb_vlu, is shared with the
            // stability test; diff and pct below serve the log only.
            moved = moved || channel_moved(ref[ch], comp[w].c[ch], s1.gsum_chg_thr, p.gsum_stb_vlu);
            const int64_t diff = ref[ch] - comp[w].c[ch];
            const int32_t pct = af_SatI32(diff * 100 / (ref[ch] > 1 ? ref[ch] : 1));
            if (ch == 0) AF_LOG("(%d,%d ", static_cast<int32_t>(ref[ch]), pct);
            else if (ch == 1) AF_LOG("%d,%d ", static_cast<int32_t>(ref[ch]), pct);
            else AF_LOG("%d,%d) ", static_cast<int32_t>(ref[ch]), pct);
        }
        changed += moved ? 1 : 0;
    }
    // The share is rounded to nearest: 9 windows at 50 percent give (450 + 50) / 100 = 5, so six
    // must have changed.
    const int64_t area = (static_cast<int64_t>(n) * s1.gsum_chg_area + 50) / 100;
    // A window count other than the reference's counts as a change even if no window moved. A
    // frame without change leaves the count standing.
    if ((changed > area || in.winNum != det.gsum_ref_win_num) && det.gsum_chg_count < INT32_MAX) ++det.gsum_chg_count;
    const int32_t need = scd_framesUpTo(d, s1.gsum_chg_cnt, 2);
    const int32_t change = det.gsum_chg_count > need ? 1 : 0;
    AF_LOG("Cnt:%d(%d) %d(%d) ", det.gsum_chg_count, need, changed, static_cast<int32_t>(area));
    AF_LOG("SCD_D: GSumStb TH:%d GRB (latest,diffP) ", p.gsum_stb_thr);
    bool steady = true;
    // Stability compares the raw sums with those of the previous frame, without the compensation,
    // so a change in brightness can break it too. One moving window is enough.
    for (int32_t w = 0; w < n; ++w) {
        const Rgb raw = window_rgb(in, w);
        const int64_t prev[3] = {det.gsum_prev_g[w], det.gsum_prev_r[w], det.gsum_prev_b[w]};
        // Gathered over the channels: one may pass the percentage and another the absolute limit
        // and the window still counts as moving, whereas channel_moved wants both from the same
        // channel.
        bool pct_over = false, abs_over = false;
        for (int32_t ch = 0; ch < 3; ++ch) {
            const int64_t diff = prev[ch] - raw.c[ch];
            pct_over = pct_over || af_AbsI64(diff * 100 / (prev[ch] > 1 ? prev[ch] : 1)) >= p.gsum_stb_thr;
            abs_over = abs_over || af_AbsI64(diff) >= p.gsum_stb_vlu;
        }
        if (pct_over && abs_over) steady = false;
        AF_LOG("[%d/%d] (%d/%d, ", w, pct_over ? 1 : 0, in.winG[w], det.gsum_prev_g[w]);
        AF_LOG("%d/%d, %d/%d) ", in.winR[w], det.gsum_prev_r[w], in.winB[w], det.gsum_prev_b[w]);
        // Only the n windows in use are stored; a window that drops out keeps its older sums and
        // is compared with them on its return.
        det.gsum_prev_g[w] = in.winG[w];
        det.gsum_prev_r[w] = in.winR[w];
        det.gsum_prev_b[w] = in.winB[w];
    }
    det.gsum_stb_count = steady ? (det.gsum_stb_count < INT32_MAX ? det.gsum_stb_count + 1 : INT32_MAX) : 0;
    const int32_t m = scd_framesUpTo(d, scd_stableCount(d, s1.gsum_stb_cnt, p.hb_stb_gs), 1);
    const int32_t stable = det.gsum_stb_count >= m ? 1 : 0;
    AF_LOG("Cnt:%d(%d) ", det.gsum_stb_count, m);
    d->chg[kScdBitGSum] = change;
    d->stb[kScdBitGSum] = stable;
}
