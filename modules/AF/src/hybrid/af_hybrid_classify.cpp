// The clustering of the centre windows' targets into near and far groups, and the search end's
// median of the confident centre targets.
#include <stdlib.h>

#include <algorithm>

#include "af_hybrid.h"
#include "af_log.h"
#include "af_numeric.h"

namespace {

// Upper bound on the refinement passes, so the clustering ends even if the centres keep moving.
constexpr int32_t kMaxPasses = 31;

struct Valid {
    int32_t dac, conf, pd;
};

}  // namespace

// Groups the confident windows by DAC with a confidence-weighted k-means in one dimension. Returns
// 100 with the centres in ascending seed order, or -102, in which case neither out nor the stored
// sorted list is touched.
int32_t Hybrid_PdClassifyCluster(af_Hybrid_Data* data, const af_PdWindowResult* list, int32_t n, int32_t k,
                                 int32_t min_conf, af_PdClusterResult* out) {
    if (!data || !list || !out) return -102;
    // Between 2 and 5 groups, the upper end being the size of the centre array.
    k = k < 3 ? 2 : (k > 5 ? 5 : k);
    const int32_t limit = n < 0 ? 0 : (n > kHbPdListMax ? kHbPdListMax : n);
    Valid v[kHbPdListMax];
    int32_t count = 0;
    for (int32_t i = 0; i < limit; ++i) {
        const af_PdWindowResult& w = list[i];
        // Zero confidence is dropped even when min_conf is 0, as it would add no weight to a
        // centre.
        if (w.confidence != 0 && w.confidence >= min_conf) v[count++] = Valid{w.dac, w.confidence, w.pd_value};
    }
    // At least one window per group is needed; this also keeps count / k below from being zero,
    // which is then a divisor.
    if (count < k) {
        AF_LOG("[HB][PD Classify] valid pd info not enough %d/%d\n", count, k);
        return -102;
    }
    std::stable_sort(v, v + count, [](const Valid& a, const Valid& b) { return a.dac < b.dac; });
    int64_t centre[5];
    int32_t label[kHbPdListMax];
    AF_LOGV("[HB][PD Classify] divide data %d to %d cluster. init center index ", count, k);
    for (int32_t m = 0; m < k; ++m) {
        // Middle of each of k equal slices of the sorted list: 10 windows in 3 groups give indexes
        // 1, 5 and 8.
        const int32_t idx = count * (2 * m + 1) / (2 * k);
        centre[m] = v[idx].dac;
        AF_LOGV("%d ", idx);
    }
    AF_LOGV("\n");
    const int32_t per = count / k;
    for (int32_t j = 0; j < count; ++j) {
        // The remainder joins the last group: with 10 windows and 3 groups, per is 3 and index 9
        // would get label 3, so it is held at 2.
        const int32_t l = j / per;
        label[j] = l > k - 1 ? k - 1 : l;
    }
    AF_LOGV("[HB][PD Classify] sorted valid input ");
    for (int32_t j = 0; j < count; ++j) AF_LOGV("%d(%d) ", v[j].dac, label[j]);
    AF_LOGV("\n");
    for (int32_t pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        for (int32_t m = 0; m < k; ++m) {
            int64_t sum = 0, weight = 0;
            for (int32_t j = 0; j < count; ++j) {
                if (label[j] != m) continue;
                sum += static_cast<int64_t>(v[j].dac) * v[j].conf;
                weight += v[j].conf;
            }
            // An emptied group keeps its previous centre and does not count as a change; dividing
            // would fail here.
            if (weight == 0) {
                AF_LOG("[HB][PD Classify] no data in this cluster %d.\n", m);
                continue;
            }
            // Weighted mean, truncated: DAC 100 at confidence 1 and 200 at confidence 3 give 700 /
            // 4 = 175.
            const int64_t c = sum / weight;
            changed = changed || c != centre[m];
            centre[m] = c;
        }
        for (int32_t j = 0; j < count; ++j) {
            int32_t best = 0;
            for (int32_t m = 1; m < k; ++m) {
                // Strictly less, so a tie stays with the lower group: 150 between centres 100 and
                // 200 goes to 100.
                if (llabs(v[j].dac - centre[m]) < llabs(v[j].dac - centre[best])) best = m;
            }
            label[j] = best;
        }
        AF_LOGV("[HB][PD Classify] iteration %d.res ", pass);
        for (int32_t j = 0; j < count; ++j) AF_LOGV("%d(%d) ", v[j].dac, label[j]);
        AF_LOGV("\n");
        if (!changed) break;
    }
    int64_t dist = 0, conf = 0;
    int32_t near = 0;
    for (int32_t j = 0; j < count; ++j) {
        // The last group, the one with the highest DACs, is taken as the near one.
        if (label[j] != k - 1) continue;
        dist += llabs(v[j].dac - centre[k - 1]);
        conf += v[j].conf;
        ++near;
    }
    out->count = k;
    for (int32_t m = 0; m < 5; ++m) out->centres[m] = m < k ? static_cast<int32_t>(centre[m]) : 0;
    // -1 marks an empty near group, for both averages.
    out->near_avg_dist = near ? static_cast<int32_t>(dist / near) : -1;
    out->near_avg_conf = near ? static_cast<int32_t>(conf / near) : -1;
    af_PdChoiceState& st = data->choice;
    // Only the first sorted_count entries are renewed; later ones may hold values of an earlier
    // run.
    st.sorted_count = count;
    for (int32_t j = 0; j < count; ++j) {
        st.sorted_dac[j] = v[j].dac;
        st.sorted_label[j] = label[j];
    }
    AF_LOG("[HB][PD Classify] divide data %d to %d cluster. res center ", count, k);
    for (int32_t m = 0; m < k; ++m) AF_LOG("%d ", out->centres[m]);
    AF_LOG("near_avg_dist %d, near_avg_conf %d\n", out->near_avg_dist, out->near_avg_conf);
    return 100;
}

int32_t Hybrid_RunPdClassify(af_Hybrid_Data* data, int32_t k, int32_t min_conf, af_PdClusterResult* out) {
    if (!data) return -102;
    return Hybrid_PdClassifyCluster(data, data->reception.cen, data->reception.cen_count, k, min_conf, out);
}

// Updates *best only when a position is found, so the caller must set it beforehand. The near
// centre is preferred, then the median of the confident windows.
void Hybrid_PdFailPosition(af_Hybrid_Data* data, int32_t k, int32_t* best) {
    if (!data || !best) return;
    const af_PdThresholdSet* set = data->thr_in_use;
    const int32_t conf_thr = set ? set->weak_in_use : 0;
    const int32_t fail_thr = set ? set->taf_weak : conf_thr;
    af_PdClusterResult cl{};
    // Too few windows for k groups ends here, without trying the median.
    if (Hybrid_RunPdClassify(data, k, conf_thr, &cl) != 100 || cl.count < 1) return;
    const int32_t near = cl.centres[af_ClampI32(cl.count, 1, 5) - 1];
    AF_LOG("[FAIL_POS] nearC=%d   nearAvgConf=%d\n", near, cl.near_avg_conf);
    int32_t fallback = 0;
    // An average equal to the threshold is not enough and goes to the median.
    if (fail_thr < cl.near_avg_conf) {
        *best = near;
    } else if (Hybrid_PdClassify(data, fail_thr, &fallback) != 0) {
        *best = fallback;
    }
}

// Median DAC of the centre windows strictly above the threshold. Returns 1 when found, 0
// otherwise, unlike the 100/-102 of the clustering.
int32_t Hybrid_PdClassify(const af_Hybrid_Data* data, int32_t threshold, int32_t* dac) {
    if (!data || !dac) return 0;
    const af_PdReception& rx = data->reception;
    const int32_t n = rx.cen_count < 0 ? 0 : (rx.cen_count > kHbPdListMax ? kHbPdListMax : rx.cen_count);
    int32_t dacs[kHbPdListMax];
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (rx.cen[i].confidence <= threshold) continue;
        AF_LOG("[HB][PD Classify] input dac/conf %d/%d\n", rx.cen[i].dac, rx.cen[i].confidence);
        dacs[count++] = rx.cen[i].dac;
    }
    if (count == 0) {
        *dac = 0;
        AF_LOG("[HB][PD Classify] no confidence block\n");
        return 0;
    }
    if (count == 1) {
        *dac = dacs[0];
        AF_LOG("[HB][PD Classify] only one confidence block\n");
        return 1;
    }
    // For an even count the upper middle is taken: 4 values give index 2.
    std::sort(dacs, dacs + count);
    *dac = dacs[count / 2];
    AF_LOG("[HB][PD Classify] fail index=%d fail pos=%d \n", count / 2, *dac);
    return 1;
}
