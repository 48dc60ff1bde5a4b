// The PD results of one window kind: gathering a kind's windows from a result list into one
// confidence, the PDMUL merge of a grid into one target over the hybrid table's bins, and the
// remapping of list B's raw confidences onto the module's scale.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Room for a full table plus the lower edge 0 and the upper range edge. The low-light bins share
// the array, so their maximum must not outgrow the table's.
constexpr int32_t kMergeEdgesMax = kHybridTableMax + 2;

// The window's column or row lies in the centre: index n / 2, and n / 2 - 1 as well for even n.
bool centreIndex(int32_t i, int32_t n) { return i == n / 2 || (n % 2 == 0 && i == n / 2 - 1); }

int32_t clampCount(int32_t count) { return af_ClampI32(count, 0, kHbPdWindows); }

}  // namespace

// Maps raw along three straight segments: 0 to k1 onto 0 to t1, k1 to k2 onto t1 to t2, and k2 to
// 100 onto t2 to 100. A source's weak and strong points thus land on the module's own thresholds.
// With k1 20, k2 92, t1 30 and t2 60, a raw 56 is halfway and becomes 45.
int32_t Hybrid_RemapConfidence(const af_Hybrid_Data* data, int32_t kind, int32_t saturation, int32_t raw) {
    if (!data) return 0;
    const af_HybridParam& p = data->param;
    const af_PdThresholdSet& s = p.pd_set;
    int32_t t1, t2;
    if (kind == kPdKindAp || kind == kPdKindAp2) {
        t1 = s.taf_weak;
        t2 = s.taf_strong;
    } else if (kind == kPdKindF1 || kind == kPdKindF4) {
        t1 = s.fd_weak;
        t2 = s.fd_strong;
    } else {
        t1 = s.caf_weak;
        t2 = s.caf_strong;
    }
    int32_t k1, k2;
    // Saturation matters only for centre windows: above the HB record's limit they use its pl
    // pair, and without an HB record a fixed pair applies from saturation 6.
    if (kind == kPdKindF1 || kind == kPdKindF4) {
        k1 = p.pd ? p.pd->source2_fd_weak : 50;
        k2 = p.pd ? p.pd->source2_fd_strong : 86;
    } else if (kind == kPdKindCen && p.hb && p.hb->pl_thr > 0 && saturation > p.hb->pl_thr) {
        k1 = p.hb->pl_weak;
        k2 = p.hb->pl_strong;
    } else if (kind == kPdKindCen && !p.hb && saturation >= 6) {
        k1 = 20;
        k2 = 85;
    } else {
        k1 = p.pd ? p.pd->source2_caf_weak : 20;
        k2 = p.pd ? p.pd->source2_caf_strong : 92;
    }
    int32_t v;
    if (raw < k1) {
        v = af_Interpolate(raw, 0, k1, 0, t1);
    } else if (raw >= k2) {
        // Both segment starts are capped at 100 so that a larger tuning value cannot place a start
        // beyond its end.
        v = af_Interpolate(raw, k2 < 100 ? k2 : 100, 100, t2 < 100 ? t2 : 100, 100);
    } else {
        v = af_Interpolate(raw, k1, k2, t1, t2);
    }
    return af_ClampI32(v, 0, 100);
}

// Windows vote for the bin edges around their DAC, and the heaviest edge supplies the weighted
// mean DAC and PD value plus the largest confidence that voted there. A refused grid leaves the
// outputs alone; an all-zero grid or one without votes sets only conf to 0.
int32_t Hybrid_PdMulMerge(af_Hybrid_Data* data, int32_t cols, int32_t rows, const af_PdWindowResult* list,
                          const af_PdWindowResult* prev, int32_t* dac, int32_t* conf, int32_t* pd_value) {
    if (!data || !list || !prev || !dac || !conf || !pd_value) return -999;
    af_HybridParam& p = data->param;
    const af_HybridFrameInput& in = data->frame_in;
    const int64_t n_win = static_cast<int64_t>(cols) * rows;
    // The gathered list holds 25 windows: a larger grid is refused before any window is read.
    if (cols < 1 || rows < 1 || n_win > kHbPdListMax) {
        AF_LOG("PDMUL block too large, not support merged/select use center block.\n");
        return -999;
    }
    const int32_t n = static_cast<int32_t>(n_win);
    bool any = false;
    int32_t h = 0;
    for (int32_t j = 0; j < n; ++j) {
        if (list[j].dac != 0) any = true;
        if (list[j].confidence > h) h = list[j].confidence;
    }
    if (!any) {
        *conf = 0;
        AF_LOG("PDMUL all input position is zero\n");
        return -999;
    }
    // The edges, the low-light bins while the scene is dark enough.
    const int32_t dyn_iso = p.hb ? p.hb->dyn_merge_iso : 0;
    // The previous decision gives hysteresis: with an ISO limit of 1000, low light starts above
    // 1000 and holds while ISO stays above 500. An LV limit of 20 relaxes to 25 in the same way,
    // and an LV limit of 0 drops that condition. The flag lives in the parameter block, so every
    // merge that gets this far affects the next one.
    const bool was_low = p.low_light_flag != 0;
    const int64_t iso_limit = static_cast<int64_t>(dyn_iso) - (was_low ? 500 : 0);
    const int64_t lv_limit = static_cast<int64_t>(in.low_light_lv_limit) + (was_low ? 5 : 0);
    const bool low = p.low_light_bin_count > 0 && in.iso > iso_limit &&
                     (in.low_light_lv_limit == 0 || in.lv < lv_limit);
    p.low_light_flag = low ? 1 : 0;
    int64_t edge[kMergeEdgesMax] = {};
    int32_t edges_inner;
    // edge[0] stays 0 in both cases. Low-light edges start at inf and are evenly spaced; table
    // edges are shifted by the table offset and the lens compensation, to be comparable with the
    // window DACs.
    if (low) {
        edges_inner = p.low_light_bin_count < kHybridLowLightBinMax ? p.low_light_bin_count : kHybridLowLightBinMax;
        for (int32_t k = 0; k < edges_inner; ++k)
            edge[k + 1] = static_cast<int64_t>(in.inf) + static_cast<int64_t>(k) * p.low_light_bin_size;
    } else {
        edges_inner = af_ClampI32(p.hb_table_count, 0, kHybridTableMax);
        for (int32_t k = 0; k < edges_inner; ++k)
            edge[k + 1] = static_cast<int64_t>(p.hb_table_pos[k]) + p.hb_table_offset + in.lens_comp;
    }
    edge[edges_inner + 1] = in.range_upper;
    const int32_t n_acc = edges_inner + 2;
    // The floor and the jump unit.
    const int32_t source_weak = p.pd ? p.pd->source_weak : 0;
    // The floor applies only if some window exceeds the weak threshold; otherwise it is 0, so a
    // frame of weak windows can still be merged.
    const int32_t floor_conf = source_weak < h ? source_weak : 0;
    const int64_t span = af_AbsDiffI64(in.mac, in.inf);
    int64_t g = 1;
    // One jump unit is a quarter of the focus span, limited by the upper range.
    if (span >= 4) g = span / 4 < in.range_upper ? span / 4 : in.range_upper;
    if (g < 1) g = 1;  // a focus range ending at 0 or below must not divide by zero
    const int32_t sat_w = p.pd ? p.pd->merge_saturation_w : 0;
    const int32_t cw = p.centre_weight;
    int64_t w_sum[kMergeEdgesMax] = {}, d_sum[kMergeEdgesMax] = {}, v_sum[kMergeEdgesMax] = {};
    int32_t m_max[kMergeEdgesMax] = {};
    for (int32_t j = 0; j < n; ++j) {
        const af_PdWindowResult& win = list[j];
        const int64_t d = win.dac;
        const int64_t sat = af_ClampI32(win.saturation, 0, 100);
        // Saturation lowers the confidence: saturation 40 with weight 50 leaves 80 percent, so 70
        // becomes 56.
        const int64_t c = (100 - sat * sat_w / 100) * win.confidence / 100;
        int64_t e = c;
        const int64_t jump = af_AbsDiffI64(d, prev[j].dac);
        // A confident window that moved more than one unit since the previous result loses weight
        // by halvings. With g 100 and a jump of 250 the shift is 3, so 56 votes as 7.
        if (c >= source_weak && jump > g) {
            const int64_t shift = jump / g + 1;
            e = shift >= 31 ? 0 : (c >> shift);
        }
        // The floor tests c, not the damped e, so a window that jumped still votes with its
        // reduced weight.
        if (c < floor_conf) continue;
        // The centre weight starts again from c, so jump damping does not apply to centre windows.
        // Up to 1000 it is added, above that it is a factor in thousandths: for c 56, 200 gives
        // 256 and 1500 gives 84.
        if (cw > 0 && centreIndex(j % cols, cols) && centreIndex(j / cols, rows)) {
            e = cw <= 1000 ? c + cw : c * cw / 1000;
        }
        for (int32_t k = 0; k + 1 < n_acc; ++k) {
            // Voting for both ends lets windows on either side of an edge support each other: with
            // edges 100, 150 and 200, DACs 120 and 160 meet at 150. The break keeps a DAC lying
            // exactly on an edge from voting in two bins.
            if (edge[k] <= d && d <= edge[k + 1]) {
                for (int32_t q = k; q <= k + 1; ++q) {
                    w_sum[q] += e;
                    d_sum[q] += e * d;
                    v_sum[q] += e * win.pd_value;
                    if (c > m_max[q]) m_max[q] = static_cast<int32_t>(c);
                }
                break;
            }
        }
    }
    if (g_af_log.level > 0) {
        af_log_print("PDMUL Bin ");
        for (int32_t k = 0; k < n_acc; ++k) {
            af_log_print("[%d]=(%d,%d,%d) ", af_SatI32(edge[k]), af_SatI32(w_sum[k]),
                         af_SatI32(w_sum[k] != 0 ? d_sum[k] / w_sum[k] : 0), m_max[k]);
        }
        af_log_print("\n");
    }
    int32_t sel = -1;
    for (int32_t k = 0; k < n_acc; ++k) {
        // Ties go to the later edge. Requiring a weight of at least 1 also protects the divisions
        // below.
        if (w_sum[k] >= 1 && (sel < 0 || w_sum[k] >= w_sum[sel])) sel = k;
    }
    if (sel < 0) {
        AF_LOG("PDMUL mergedError! sel_bin = %d\n", -1);
        *conf = 0;
        return 100;
    }
    *dac = af_SatI32(d_sum[sel] / w_sum[sel]);
    *pd_value = af_SatI32(v_sum[sel] / w_sum[sel]);
    *conf = m_max[sel];
    AF_LOG("PDMUL mergedPos %d, mergedConf %d, mergedPd %d, conf_thr %d, ", *dac, *conf, *pd_value, floor_conf);
    AF_LOG("binIdx %d, cnt %d, isLowLight %d\n", sel, af_SatI32(w_sum[sel]), p.low_light_flag);
    // inf may be the larger end, so the bounds are ordered before clamping.
    const int32_t lo = in.inf < in.mac ? in.inf : in.mac, hi = in.inf < in.mac ? in.mac : in.inf;
    *dac = af_ClampI32(*dac, lo, hi);
    return 100;
}

// Returns the kind's confidence for a list of the given age: 0 is gathered afresh, 1 repeats prev,
// anything older gives 0. The output pointers are written only for a fresh list of a centre or 3x3
// kind.
int32_t Hybrid_GatherPdKind(af_Hybrid_Data* data, const af_WinStatBuf* list, int32_t kind, int32_t prev, int32_t age,
                            int32_t* dac, int32_t* conf, int32_t* pd_value) {
    if (!data || !list) return 0;
    if (age == 1) return prev;
    if (age != 0) return 0;
    af_PdWindowResult g[kHbPdListMax];
    // The merge reads cols * rows entries even when fewer windows matched; zeroed slots then count
    // as confidence 0.
    memset(g, 0, sizeof g);
    int32_t matched = 0, c_max = 0;
    int64_t conf_sum = 0, sat_sum = 0;
    const int32_t count = clampCount(list->count);
    for (int32_t i = 0; i < count; ++i) {
        if (list->kind[i] != kind) continue;
        // A list may hold 36 windows but g only 25: further matches overwrite the last slot, while
        // the maximum and the sums still include them.
        af_PdWindowResult& r = g[matched < kHbPdListMax ? matched : kHbPdListMax - 1];
        r.kind = kind;
        r.x = list->windows[i].x;
        r.y = list->windows[i].y;
        r.w = list->windows[i].w;
        r.h = list->windows[i].h;
        r.tag = list->windows[i].tag;
        r.dac = list->target_dac[i];
        r.confidence = list->confidence[i];
        r.pd_value = list->pd_value[i];
        r.saturation = list->saturation[i];
        r.ext_curve_range = list->ext_curve_range[i];
        if (r.confidence > c_max) c_max = r.confidence;
        conf_sum += r.confidence;
        sat_sum += r.saturation;
        ++matched;
    }
    int32_t e = 0;
    if ((kind == kPdKindCen || kind == kPdKindMd3x3) && dac && conf && pd_value) {
        af_PdReception& rx = data->reception;
        const int32_t cols = kind == kPdKindMd3x3 ? 3 : data->param.centre_grid[0];
        const int32_t rows = kind == kPdKindMd3x3 ? 3 : data->param.centre_grid[1];
        // count covers windows of all kinds in the list, not just the matching ones. Smaller lists
        // or single-row grids report the first gathered window instead.
        if (cols > 1 && rows > 1 && static_cast<int64_t>(count) >= static_cast<int64_t>(cols) * rows) {
            Hybrid_PdMulMerge(data, cols, rows, g, kind == kPdKindMd3x3 ? rx.md_prev : rx.cen_prev, dac, conf,
                              pd_value);
            e = *conf;
        } else {
            *dac = g[0].dac;
            *conf = g[0].confidence;
            *pd_value = g[0].pd_value;
        }
    }
    // With no matching window there is no average to take: the largest-or-merged rule applies.
    const int32_t pl_thr = data->param.hb ? data->param.hb->pl_thr : 0;
    // Highly saturated frames return the mean confidence: nine windows with saturation sum 120
    // average 13, above a limit of 10, so a confidence sum of 540 returns 60.
    if (matched > 0 && pl_thr > 0 && pl_thr < sat_sum / matched) return static_cast<int32_t>(conf_sum / matched);
    return e < 1 ? c_max : e;
}
