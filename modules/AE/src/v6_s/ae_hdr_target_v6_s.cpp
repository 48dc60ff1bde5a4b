// The HDR statistics, BV and target of platform v6_s: the LE histogram mapped by the ISP gain
// (AOE) and the full luminance histogram of the sensor's HDR statistics, their measures, the
// equivalent gain of the iHDR and mHDR targets, the mVHDR target by BV with its histogram
// stretch, the contrast-linked CWR and the face BV value.
#include <stddef.h>
#include <string.h>

#include "ae_hdr_v6_s.h"
#include "ae_hdr_v6_s_local.h"
#include "ae_log.h"
#include "ae_meter_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_targets_v6_s.h"

using namespace hdr_v6_s;

namespace {

// The LE histogram fills words 96 to 351 and the SE histogram follows directly from word 352,
// since 96 + 256 = 352. Both are word indexes, so every load multiplies them by 4 to get the byte
// offset.
constexpr size_t kLeHistWord = 96;   // words of the sensor's statistics buffer
constexpr size_t kSeHistWord = 352;
constexpr uint32_t kBins = AE_HDR_HIST_BINS_V6_S;
static_assert(4 * (kSeHistWord + kBins) == AE_V6_S_MHDR_SENSOR_BUF_BYTES, "the host buffer holds both histograms");

// Truncated toward zero, held to the int32 range.
int32_t sat_double(double v) { return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v); }

// The index picks one of the three tuning sets and is also added to kAoeCompEntry, so holding it
// to 0..2 keeps both kinds of table read in bounds whatever the tuning holds.
int32_t aoe_idx(const ae_meter_Param& m) { return m.aoe_idx < 0 ? 0 : m.aoe_idx > 2 ? 2 : m.aoe_idx; }

// The AOE compensation factors (x256, one per index) are meter words 1248..1250; they share these
// words with the last entries of the mixed-weighting table, which only a full 5 x 5 x 5 table
// reaches. A factor of 0 or less switches the compensation off.
constexpr size_t kAoeCompEntry = 465;
static_assert(offsetof(ae_meter_Param, mix_wt) + 4 * kAoeCompEntry == 4 * 1248, "AOE compensation at word 1248");
// The caller must pass an index already held by aoe_idx. The word comes back raw, negative values
// included, and the caller tests for a positive factor.
int32_t aoe_comp_factor(const ae_meter_Param& m, int32_t i) { return m.mix_wt[kAoeCompEntry + static_cast<size_t>(i)]; }

// Count-weighted mean bin of the bins [from, to] (either order of walk), 0 when empty.
struct BinMean {
    // Both sums are 64-bit because a bin times a 32-bit count can pass 32 bits. The mean is
    // truncated: three counts in bin 10 and one in bin 20 give 50 / 4 = 12.
    uint64_t count = 0;
    uint64_t sum = 0;
    void add(uint32_t j, uint32_t c) {
        count += c;
        sum += uint64_t{j} * c;
    }
    int32_t mean() const { return count == 0 ? 0 : static_cast<int32_t>(sum / count); }
};

// Rounded to the nearest percent: 2 of 3 blocks give (200 + 1) / 3 = 67. The block count must not
// be zero, which the floor of 1 on h.blocks ensures. Counts that sum past the block count give
// more than 100.
int32_t pct_of(uint64_t count, uint32_t blocks) { return static_cast<int32_t>((count * 100 + blocks / 2) / blocks); }

// Walk down from the top bin until the count exceeds thr; the mean bin of what was walked.
BinMean top_mean(const uint32_t* hist, uint64_t thr) {
    BinMean m;
    for (int32_t j = kBins - 1; j >= 0; --j) {
        m.add(static_cast<uint32_t>(j), hist[j]);
        // The bin that crosses the threshold is counted whole. With a threshold of 0 the walk
        // stops at the highest occupied bin, so the mean is that bin. If the count never passes
        // the threshold, the result is the mean of the whole histogram.
        if (m.count > thr) break;
    }
    return m;
}

// Runs only for target modes 1 and 2, after the histograms and h.blocks are set. get_hdr_eqv_gain
// later reads max_lumi_bin and pct80_bin, and get_hdr_target_v6_s reads weighted_cw.
void histogram_info(ae_algo_data* instance, ae_hdr_run_v6_s& h, const ae_meter_Param& m) {
    const int32_t i = aoe_idx(m);
    const uint32_t blocks = h.blocks;
    const int32_t oe_pct = m.aoe_oe_pct[i] > 1000 ? 1000 : m.aoe_oe_pct[i] < 0 ? 0 : m.aoe_oe_pct[i];
    AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] i4AOEOE_Percent:%d\n", oe_pct);
    // The share is per mille here, while the low share further down is in percent. With 14400
    // blocks and a share of 5, the threshold is 72 blocks.
    const uint64_t oe_thr = uint64_t{blocks} * static_cast<uint32_t>(oe_pct) / 1000;
    const BinMean top = top_mean(h.aoe_hist, oe_thr);
    h.max_lumi_bin = top.mean();
    AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] u4MaxLumiBin:%d, u4AOEWeightCount:%d\n", h.max_lumi_bin, sat32(top.count));
    const BinMean top2 = top_mean(h.full_hist, oe_thr);
    h.max_lumi_bin2 = top2.mean();
    AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] u4MaxLumiBin2:%d, u4AOEWeightCount:%d\n", h.max_lumi_bin2,
              sat32(top2.count));
    const int32_t low_pct = m.aoe_low_pct[i] < 0 ? 0 : m.aoe_low_pct[i];
    AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] i4AOELow_Percent:%d\n", low_pct);
    // The percentage has no upper limit: a threshold above the histogram's total is never reached,
    // and the mean then covers all bins. A threshold of 0 is met at bin 0 at once and gives a mean
    // of 0.
    const uint64_t low_thr = uint64_t{blocks} * static_cast<uint32_t>(low_pct) / 100;
    BinMean low;
    for (uint32_t j = 0; j < kBins; ++j) {
        low.add(j, h.aoe_hist[j]);
        if (low.count >= low_thr) break;
    }
    h.pct80_bin = low.mean();
    AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] u4AOE_80PercentBin:%d, u4AOECount:%d\n", h.pct80_bin, sat32(low.count));
    // The bound itself is included in the walk, so a bound of 256 would index one past the end.
    // The second loop condition stops at bin 255.
    const int32_t bound = m.aoe_le_bnd[i] < 0 ? 0 : m.aoe_le_bnd[i] > 256 ? 256 : m.aoe_le_bnd[i];
    AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] i4LEBound:%d\n", bound);
    BinMean le_low;
    for (int32_t j = 0; j <= bound && j < static_cast<int32_t>(kBins); ++j) le_low.add(static_cast<uint32_t>(j), h.aoe_hist[j]);
    h.le_low_avg = le_low.mean();
    AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] u4LE_LowAvg:%d, u4AOECount:%d\n", h.le_low_avg, sat32(le_low.count));
    // Each segment includes its lower edge and excludes its upper one, so the four cover all 256
    // bins with no overlap.
    static const uint32_t kSeg[5] = {0, 32, 64, 128, 256};
    for (int s = 0; s < 4; ++s) {
        BinMean seg;
        for (uint32_t j = kSeg[s]; j < kSeg[s + 1]; ++j) seg.add(j, h.aoe_hist[j]);
        h.seg_pct[s] = pct_of(seg.count, blocks);
        h.seg_avg[s] = seg.mean();
        AE_LOG_IF(kLogHdr, "[get_mhdr_histgram_info] Seg%d(%d~%d) Count:%d, AvgBin:%d\n", s, kSeg[s], kSeg[s + 1] - 1,
                  h.seg_pct[s], h.seg_avg[s]);
    }
    // The highest bin at which the count from the top reaches 1/200 of the blocks; a heavy top bin
    // reaches beyond the scale.
    uint64_t acc = 0;
    int32_t oe_max = 0;
    for (int32_t j = kBins - 1; j >= 0; --j) {
        acc += h.aoe_hist[j];
        // The test multiplies the count instead of dividing the blocks, so small grids lose
        // nothing to truncation. With 10000 blocks, the walk ends where 50 blocks have been
        // counted from the top.
        if (acc * 200 >= blocks) {
            oe_max = j;
            break;
        }
    }
    // In this scale 128 is one percent of the blocks. Above that the result starts at 256 and
    // gains one step per further half percent, so code using oe_max_bin must accept values past
    // 255. A top bin holding 10 percent gives a share of 1280 and a result of 256 + 1152 / 64 =
    // 274.
    if (oe_max == 255) {
        const uint64_t share = uint64_t{h.aoe_hist[255]} * 12800 / blocks;
        if (share > 128) {
            const uint64_t ext = 256 + (share - 128) / 64;
            oe_max = ext > 512 ? 512 : static_cast<int32_t>(ext);
        }
    }
    h.oe_max_bin = oe_max;
    // The weighted CW of the 5 x 5 block levels with the metering weights.
    const ae_v6_s_state& st = *v6_s_state(instance);
    uint64_t sum_w = 0, sum_lw = 0, over = 0;
    for (uint32_t z = 0; z < 25; ++z) {
        // Without a statistics block every level reads as 0, so weighted_cw becomes 0 instead of
        // keeping the previous frame's value.
        const uint64_t l = st.res.stat_block ? v6_s_load_u32(st.res.stat_block, AE_V6_S_BLOCK_5X5 + 4 * z) : 0;
        const int32_t wi = st.algo.target.in.meter_wt[z];
        const uint64_t w = wi < 0 ? 0u : static_cast<uint32_t>(wi);
        sum_w += w;
        sum_lw += l * w;
        // Bright blocks count extra on top of their level: twice their weight from 250, once from
        // 225 and half from 200. The half is an integer division, so a weight of 1 adds nothing in
        // the lowest step.
        over += l >= 250 ? 2 * w : l >= 225 ? w : l >= 200 ? w / 2 : 0;
    }
    if (sum_w == 0) {
        AE_LOG("[update_mhdr_statistic_v6_s] The u4WeightingSum is zero\n");
        sum_w = 1;
    }
    // The weighted mean level is scaled by 16 and the bright-block share by 128, each rounded on
    // its own. The result can leave the 12-bit range: 25 blocks at level 250 with weight 1 give
    // 4000 + 256 = 4256.
    h.weighted_cw = ae_sat_i32(static_cast<int64_t>((over * 128 + sum_w / 2) / sum_w + (sum_lw * 16 + sum_w / 2) / sum_w));
}

// The over-exposure protected CW value of the AOE histogram.
void oe_protect(ae_hdr_run_v6_s& h, const ae_hdr_Param& t) {
    const int32_t a = t.oe_prot[0], b = t.oe_prot[1], c = t.oe_prot[2], d = t.oe_prot[3], n = t.oe_prot[4];
    // The share of the top bin in 1/1024 of a percent, the scale that the tuning percentages reach
    // when multiplied by 1024. 20 counts out of 1000 give 2048, which is 2 percent.
    const int32_t r = h.aoe_sum == 0 ? 0 : ae_sat_i32(static_cast<int64_t>(uint64_t{h.aoe_hist[255]} * 102400 / h.aoe_sum));
    uint64_t acc = 0;
    for (int32_t j = 0; j < static_cast<int32_t>(kBins); ++j) {
        int32_t w;
        // Tuning words are outside input: the products are taken in 64 bits and held to 32.
        const int32_t b10 = ae_sat_i32(int64_t{b} * 1024);
        // Bins below n keep their own level as weight. From n up, the weight depends on the top
        // bin's share: it runs from n at c percent to the bin's own level at b percent, then on to
        // the level times d at a percent. Few clipped blocks therefore lower oe_cw and many raise
        // it, and get_mvhdr_target divides by oe_cw, so its target moves the other way.
        if (j < n) {
            w = j;
        } else if (r < b10) {
            w = interpo_one_seg_lin(ae_sat_i32(int64_t{c} * 1024), b10, n, n > j ? n : j, r);
        } else {
            const int32_t jd = ae_sat_i32(int64_t{j} * d);
            w = interpo_one_seg_lin(b10, ae_sat_i32(int64_t{a} * 1024), j, j > jd ? j : jd, r);
        }
        acc += uint64_t{h.aoe_hist[j]} * static_cast<uint32_t>(w < 0 ? 0 : w);
    }
    // An empty histogram gives 0, which get_mvhdr_target tests before it divides.
    h.oe_cw = h.aoe_sum == 0 ? 0 : ae_sat_i32(static_cast<int64_t>((h.aoe_sum / 2 + 16 * acc) / h.aoe_sum));
}

}  // namespace

// h.isp_gain must already hold the gain of these statistics, because mode 6 maps the LE bins by
// it; update_hdr_stat_info_v6_s writes it. That function also writes the real ratio, so whichever
// runs later decides its value.
void update_mhdr_statistic_v6_s(ae_algo_data* instance, const ae_mhdr_stat_v6_s* stat) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const config::ae_group_Param& g = tuning(instance);
    // The clearing comes before the buffer check, so a frame without statistics leaves empty
    // histograms and zero measures, not old ones. le_bv, weighted_cw, the block count and the real
    // ratio are not cleared and keep their last values on that path.
    memset(h.aoe_hist, 0, sizeof h.aoe_hist);
    memset(h.full_hist, 0, sizeof h.full_hist);
    h.aoe_sum = h.full_sum = 0;
    h.mhdr_cw = h.oe_cw = h.max_lumi_bin = h.max_lumi_bin2 = h.pct80_bin = h.le_low_avg = h.oe_max_bin = 0;
    memset(h.seg_pct, 0, sizeof h.seg_pct);
    memset(h.seg_avg, 0, sizeof h.seg_avg);
    const uint8_t* buf = stat ? host_address<const uint8_t>(stat->sensor_buf) : nullptr;
    if (!buf) {
        AE_LOG("[update_mhdr_statistic_v6_s] error, no statistics(%d)\n", stat ? 1 : 0);
        return;
    }
    if (stat->ratio >= kRatioUnity) a.hdr.ratio[AE_V6_S_HDR_REAL] = stat->ratio;
    const uint64_t blocks = uint64_t{stat->value[0]} * stat->value[1];
    if (blocks == 0) AE_LOG("[update_mhdr_statistic_v6_s] Abnormal Block:%d/%d\n", stat->value[0], stat->value[1]);
    // The measures divide by the block count: an empty grid counts one block.
    h.blocks = blocks == 0 ? 1u : sat32(blocks);
    const uint32_t isp = h.isp_gain;
    AE_LOG_IF(kLogHdr, "[update_mhdr_statistic_v6_s] ISPGain:%d, HDRRatio:%d/%d\n", isp, stat->ratio,
              a.hdr.ratio[AE_V6_S_HDR_REAL]);
    const int32_t mode = a.flow.target_mode;
    if (mode == 6) {
        uint64_t le_sum = 0, se_sum = 0, weighted = 0;
        for (uint32_t j = 0; j < kBins; ++j) {
            const uint32_t le = v6_s_load_u32(buf, 4 * (kLeHistWord + j));
            const uint32_t se = v6_s_load_u32(buf, 4 * (kSeHistWord + j));
            // Rounds the bin times the gain to the nearest bin. At a gain of 2048, bin 100 moves
            // to 200, and bins from 128 up all land in 255. Several source bins can share one
            // target bin, so the counts are added, while the SE bins are copied unmapped.
            const uint64_t to = (512 + uint64_t{j} * isp) >> 10;
            const uint32_t bin = to > 255 ? 255u : static_cast<uint32_t>(to);
            h.aoe_hist[bin] += le;
            h.full_hist[j] = se;
            le_sum += le;
            se_sum += se;
        }
        for (uint32_t j = 0; j < kBins; ++j) weighted += uint64_t{j} * h.aoe_hist[j] * 16;
        h.aoe_sum = sat32(le_sum);
        h.full_sum = sat32(se_sum);
        // Levels are scaled by 16, so a frame entirely in bin 255 reads 4080. The sum before
        // saturation is the divisor, which keeps the mean exact when aoe_sum is held.
        h.mhdr_cw = le_sum == 0 ? 0 : ae_sat_i32(static_cast<int64_t>((weighted + le_sum / 2) / le_sum));
        h.le_bv = get_bv_v6_s(instance, h.mhdr_cw);
        AE_LOG_IF(kLogHdr, "[update_mhdr_statistic_v6_s] u4LEHISTSum:%d, u4SEHISTSum:%d\n", h.aoe_sum, h.full_sum);
        // oe_cw stays 0 unless the switch is 1. get_mvhdr_target tests the same switch, and the
        // two must change together or its target becomes 0.
        if (g.hdr.oe_prot_en == 1) oe_protect(h, g.hdr);
        AE_LOG_IF(kLogHdr, "[update_mhdr_statistic_v6_s] MHDRCWValue:%d, MHDRLEBV:%d, u4MHDROECWValue:%d, u4HdrLEHistCount:%d\n",
                  h.mhdr_cw, h.le_bv, h.oe_cw, h.aoe_sum);
    } else if (mode == 1 || mode == 2) {
        // These modes take both histograms without the ISP gain mapping. aoe_sum, full_sum and
        // mhdr_cw stay 0 here, as the measures of these modes come from histogram_info.
        for (uint32_t j = 0; j < kBins; ++j) {
            h.aoe_hist[j] += v6_s_load_u32(buf, 4 * (kLeHistWord + j));
            h.full_hist[j] += v6_s_load_u32(buf, 4 * (kSeHistWord + j));
        }
        histogram_info(instance, h, g.meter);
    } else {
        AE_LOG_IF(kLogHdr, "[update_mhdr_statistic_v6_s] Not MHDR Mode, AE mode:%d\n", mode);
    }
}

void update_hdr_stat_info_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    // This sets hdr_bv to the plain scene BV. A call to update_hdr_bv_v6_s must come later for its
    // compensated value to stand.
    h.hdr_bv = a.meter.real_bv_x10;
    h.isp_gain = a.cur.isp_gain;
    h.blocks = h.blocks == 0 ? 1u : h.blocks;
    // The statistics of a frame were taken under the setting two frames back.
    const ae_hdr_ev_setting_v6_s& seen = a.hdr.queue.slot[AE_HDR_QUEUE_SLOTS - 1];
    const uint32_t real = a.flow.target_mode == 7 ? seen.ratio2 : seen.ratio;
    if (real >= kRatioUnity) a.hdr.ratio[AE_V6_S_HDR_REAL] = real;
}

void update_hdr_bv_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const config::ae_group_Param& g = tuning(instance);
    const int32_t real = a.meter.real_bv_x10;
    const int32_t i = aoe_idx(g.meter);
    const int32_t y_tgt = g.meter.aoe_y_tgt[i];
    const int32_t factor = aoe_comp_factor(g.meter, i);
    // A frame darker than the AOE target reads as a darker scene by the factor (x256).
    h.hdr_bv = factor > 0 && h.cwr < y_tgt ? ae_sat_i32(real - (int64_t{y_tgt} - h.cwr) * factor / 256) : real;
    const int32_t floor = g.flow.bv_min;
    h.bv_target = ae_sat_i32(int64_t{real > floor ? real : floor} + 50);  // the floor is a tuning word
    AE_LOG_IF(kLogHdr, "[update_hdr_bv_v6_s] AOECompBV:%d, RealBV:%d, AOE_Y_Target:%d, CWR:%d, EV:%d, min-BV:%d, Index:%d, CWV:%d\n",
              h.hdr_bv, real, y_tgt, h.cwr, a.evc.ev_comp, floor, a.pline.idx, h.cwv);
}

namespace {

// The equivalent gain (x256) of the iHDR and mHDR targets at CW value cw.
uint32_t get_hdr_eqv_gain(ae_v6_s_algo& a, const ae_meter_Param& m, int32_t cw_in) {
    ae_hdr_run_v6_s& h = a.hdr.run;
    const int32_t i = aoe_idx(m);
    const int64_t cw = cw_in < 1 ? 1 : cw_in;
    const int64_t y_tgt = m.aoe_y_tgt[i];
    // Two gains compete: g lifts the brightest bins to the over-exposure bound and t lifts the CW
    // value to the target. A bound of 240 over a bin of 120 gives g = 512, or 2x. Both divisors
    // are held to at least 1.
    const int64_t g = int64_t{m.aoe_oe_bnd[i]} * 256 / (h.max_lumi_bin < 1 ? 1 : h.max_lumi_bin);
    const int64_t t = y_tgt * 256 / cw;
    AE_LOG_IF(kLogHdr,
              "[get_hdr_eqv_gain] hdr_aoe_oe_bnd:%d, u4MaxLumiBin:%d, u4AOEGain:%d, hdr_aoe_y_tgt:%d, u4CWValue:%d, "
              "u4Cv_TargetGain:%d\n",
              m.aoe_oe_bnd[i], h.max_lumi_bin, ae_sat_i32(g), ae_sat_i32(y_tgt), ae_sat_i32(cw), ae_sat_i32(t));
    int64_t gain;
    // Both branches end up with the lower of g and t. What differs is aoe_oe, which shifts the
    // scene level below and drives the step logic of mode 1 in get_hdr_target_v6_s. A g of exactly
    // 256 counts as over-exposed.
    if (g > 256) {
        h.aoe_oe = 0;
        AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] NoOver Exposure\n");
        gain = g < t && t > 256 ? g : t;
    } else {
        h.aoe_oe = 1;
        AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] Over Exposure, m_sHistInfo.u4AOE_MaxLumiBin:%d, u4AOEGain_H:%d\n",
                  h.max_lumi_bin, ae_sat_i32(g));
        gain = t < g ? t : g;
    }
    AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] u4AOEGain:%d\n", ae_sat_i32(gain));
    // The dark and low-percentile gains act as floors and may lift the gain above the highlight
    // limit g.
    const int64_t dark = int64_t{m.aoe_dark_tgt[i]} * 256 / cw;
    if (dark >= 1 && gain < dark) {
        gain = dark;
        AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] Limit Condition I, cwY:%d, u4AOEDarkGain:%d\n", ae_sat_i32(cw), ae_sat_i32(dark));
    }
    const int64_t low = int64_t{m.aoe_low_tgt[i]} * 256 / (h.pct80_bin < 1 ? 1 : h.pct80_bin);
    if (low > 0 && low > gain) {
        gain = low;
        AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] Limit Condition II, u4LowPercentBin:%d, u4AOE_LowPercentGain:%d\n",
                  h.pct80_bin, ae_sat_i32(low));
    }
    // The floors cannot push the gain past t, so the CW value is not driven beyond its target.
    const int64_t e = t < gain ? t : gain;
    int64_t result = e;
    // Mode 1 moves the gain from e towards t as the scene level rises from lo to hi. With e 256, t
    // 512, lo 100, hi 200 and a level of 150, it is 256 + 12850 / 100 = 384. The hi > lo test also
    // guards the division.
    if (a.flow.target_mode == 1) {
        const int64_t bv = h.hdr_bv;
        // The gains come from tuning targets over the host's levels: their products are held.
        const int64_t lv =
            ae_sat_add_i64(h.aoe_oe == 1 ? ae_sat_add_i64(bv + ae_sat_add_i64(ae_sat_mul_i64(e, cw), 128) / 256, -y_tgt) : bv,
                           50);
        AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] i4SceneLV:%d, i4BV:%d, hdr_aoe_y_tgt:%d, i4CurrCW:%d\n", ae_sat_i32(lv),
                  h.hdr_bv, ae_sat_i32(y_tgt), ae_sat_i32(cw));
        const int64_t lo = m.aoe_lv_lo[i], hi = m.aoe_lv_hi[i];
        int64_t eq;
        if (lv > hi) {
            eq = t;
        } else if (lv > lo && hi > lo) {
            eq = e + ae_sat_add_i64(ae_sat_mul_i64(t - e, lv - lo), (hi - lo) / 2) / (hi - lo);
        } else {
            eq = e;
        }
        result = t < eq ? t : eq;
        AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] u4EqvGain:%d, u4Cv_TargetGain:%d, u4FinalGain:%d\n", ae_sat_i32(eq),
                  ae_sat_i32(t), ae_sat_i32(result));
    }
    AE_LOG_IF(kLogHdr, "[get_hdr_eqv_gain] previewGain:%d, noBoundGain:%d\n", ae_sat_i32(result), ae_sat_i32(gain));
    h.eqv_gain = result < 0 ? 0u : sat32(static_cast<uint64_t>(result));
    return h.eqv_gain;
}

// The mVHDR target: the BV table, the over-exposure protection and the histogram stretch, then
// the face and touch target.
int32_t get_mvhdr_target(ae_algo_data* instance, const config::ae_group_Param& g) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_Param& t = g.hdr;
    int64_t f = table_at(t.mvhdr_tgt, h.le_bv);
    // Scales the table target by the ratio of the plain to the protected CW value: a target of 400
    // with 1000 against 800 becomes 500.
    if (t.oe_prot_en == 1) f = h.oe_cw == 0 ? 0 : int64_t{h.mhdr_cw} * f / h.oe_cw;
    h.target = h.target_copy = ae_sat_i32(f);
    AE_LOG_IF(kLogHdr, "[get_mvhdr_target] BVTarget:%d/%d, MHDRCWValue:%d, MHDROECWValue:%d u4OverExposureProtect:%d\n",
              h.target, h.target_copy, h.mhdr_cw, h.oe_cw, t.oe_prot_en);
    const int64_t cw = h.mhdr_cw;
    // An empty LE histogram leaves mhdr_cw at 0. Returning here avoids dividing by it, and the
    // table target goes back without the stretch or the face and touch step.
    if (cw < 1 || cw > 4094) return h.target;
    const int64_t k = f * 128 / cw;
    ae_hist_sts_req_v6_s req = {};
    req.mode = 2;
    req.type = 0;
    req.ratio = 100;
    cal_hist_sts_le_v6_s(&req, h.aoe_hist, kBins, AE_HIST_TOTAL_SUM);
    const int64_t y = req.mean;
    int64_t tv = f;
    int64_t limit = y;
    int64_t ns_target = 0;
    const int32_t wet_ns = a.target.info.wet_ns;
    if (y != 0) {
        // The node count is held to the size of lims. Each node is first interpolated by BV, then
        // the limit is read between the nodes by flatness. With the limits off, limit stays at y,
        // the gain is 256 and the stretch target is cw itself.
        const int32_t n = t.hs_lim_n < 0 ? 0 : t.hs_lim_n > 8 ? 8 : t.hs_lim_n;
        if (t.hs_lim_en == 1 && n != 0) {
            int32_t lims[8];
            for (int32_t i = 0; i < n; ++i)
                lims[i] = interpo_one_seg_lin(t.hs_lim_bv[0], t.hs_lim_bv[1], t.hs_lim_lo[i], t.hs_lim_hi[i], h.le_bv);
            limit = interpo_multi_seg_lin(t.hs_lim_axis, lims, h.flat, static_cast<uint32_t>(n));
        }
        h.hs_limit = ae_sat_i32(limit);
        // The gain that would bring the mean y to the limit, x256 and rounded: a limit of 100 over
        // a mean of 50 gives 512, so a cw of 800 yields a stretch target of 1600.
        const int64_t gain = (limit * 256 + y / 2) / y;
        tv = (cw * gain + 128) >> 8;
        const ae_meter_Param& m = g.meter;
        if (m.ns_en != 0 && wet_ns != 0) {
            ae_hist_sts_req_v6_s bright = {};
            bright.mode = 2;
            bright.type = 0;
            bright.ratio = m.bright_pct;
            cal_hist_sts_le_v6_s(&bright, h.aoe_hist, kBins, AE_HIST_TOTAL_SUM);
            if (bright.mean == 0) {
                tv = f;
            } else {
                ns_target = (cw * a.target.info.bright_tone_thd + bright.mean / 2) / bright.mean;
                if (ns_target < m.ns_max) ns_target = m.ns_max;
                // The night share is the tuning's, unbounded: the blend is formed in held 64 bits.
                tv = ae_sat_add_i64(ae_sat_add_i64(int64_t{a.target.info.t_ns} * wet_ns,
                                                   ae_sat_mul_i64(int64_t{1024} - wet_ns, tv)),
                                    512) >>
                     10;
            }
        }
    }
    h.hs_target = ae_sat_i32(tv);
    AE_LOG_IF(kLogHdr,
              "[get_mvhdr_hs_target] Per:%d, Y:%d, HSTarget:%d, MVHDR_Hist_HS_LimitTHD:%d, MVHDR_Orig_HS_FLAT:%d, "
              "NS_Prob:%d, NS_Target:%d, NS_Limit:%d\n",
              100, ae_sat_i32(y), h.hs_target, h.hs_limit, h.flat, wet_ns, ae_sat_i32(ns_target), g.meter.ns_max);
    // In effect this picks the stretch target when it is above the table target f. k is truncated,
    // so a slightly lower one can also win: with cw 1000 and f 400, k is 51 and 51000 / 128 is
    // about 398.4, so 399 is enough.
    const bool stretch = cw * k < ae_sat_mul_i64(tv, 128);
    AE_LOG_IF(kLogHdr, "[check_mvhdr_histogram_stretch] a_u4Cwv:%d, TSenbale:%d,\n", h.hs_target, stretch ? 1 : 0);
    const int32_t result = cal_face_touch_target_v6_s(instance, stretch ? h.hs_target : h.target, a.face_y.fy.meter_fdy);
    AE_LOG_IF(kLogHdr,
              "[get_hdr_target_v6_s][3expo-mVHDR] MHDRCWValue:%d, avgy:%d, HdrTarget:%d, HdrHSTarget:%d, "
              "HdrMainTarget:%d, FDProb:%d\n",
              h.mhdr_cw, ae_sat_i32(y), result, h.hs_target, h.target, 0);  // no face probability is kept on v6_s
    return result;
}

}  // namespace

void get_hdr_target_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const config::ae_group_Param& g = tuning(instance);
    const int32_t mode = a.flow.target_mode;
    const int32_t y_tgt = g.meter.aoe_y_tgt[aoe_idx(g.meter)];
    const int32_t cw = h.weighted_cw;
    // Modes other than 1, 2 and 6 keep the current recommendation as the target, and it still goes
    // through the EV compensation below.
    int32_t target = h.cwr;
    if (mode == 2) {
        const int64_t gain = get_hdr_eqv_gain(a, g.meter, cw);
        const int64_t c = (gain * cw + 128) >> 8;
        target = ae_sat_i32(c < y_tgt ? c : y_tgt);
        h.aoe_prev = h.aoe_oe;
        AE_LOG_IF(kLogHdr,
                  "[get_mhdr_target] mAOECurrState:%d, mAOEPrvState:%d, mCWValue:%d, mAoeGain:%d, mCurrCW:%d, "
                  "mPrvCW:%d, mstep:%d, mFinalCW:%d\n",
                  h.aoe_oe, h.aoe_prev, cw, ae_sat_i32(gain), ae_sat_i32(c), h.prev_cw, h.ihdr_step, target);
    } else if (mode == 1) {
        const int64_t gain = get_hdr_eqv_gain(a, g.meter, cw);
        const int32_t c = ae_sat_i32((gain * cw + 128) >> 8);
        // A change of the over-exposure flag is spread over two frames. On the change the step is
        // 1 and the result is halfway between the last CW and the new one: 400 and 600 give 500.
        // If the flag then holds, the step becomes 2 and prev_cw drops out of the sum.
        if (h.aoe_oe == h.aoe_prev) {
            if (h.ihdr_step > 0) h.prev_cw = c;
            if (h.ihdr_step >= 0 && h.ihdr_step < 2) h.ihdr_step += 1;
        } else {
            h.ihdr_step = 1;
        }
        const int64_t final_cw = (int64_t{c} * h.ihdr_step + int64_t{h.prev_cw} * (2 - h.ihdr_step)) / 2;
        target = ae_sat_i32(final_cw < y_tgt ? final_cw : y_tgt);
        AE_LOG_IF(kLogHdr,
                  "[get_ihdr_target] AOECurrState:%d, AOEPrvState:%d, CWValue:%d, AoeGain:%d, CurrCW:%d, PrvCW:%d, "
                  "step:%d, FinalCW:%d\n",
                  h.aoe_oe, h.aoe_prev, cw, ae_sat_i32(gain), c, h.prev_cw, h.ihdr_step, ae_sat_i32(final_cw));
        // The flag is stored only after the comparison above; stored earlier, a change would never
        // be seen.
        h.aoe_prev = h.aoe_oe;
    } else if (mode == 6) {
        target = get_mvhdr_target(instance, g);
    }
    AE_LOG_IF(kLogHdr, "[get_hdr_target_v6_s] HdrType:%d, FinalHdrTargetY:%d, LimitTargetY:%d, AvgY:%d, CWY:%d\n", mode,
              target, y_tgt, h.mhdr_cw, cw);
    // The target is the frame's CWR recommendation, which the EV compensation then moves.
    a.target.exp_cwr = target;
    // The compensation works on a.target.exp_cwr, so the target is placed there first and copied
    // back to h.cwr at the end.
    get_ev_comp_cwr_v6_s(instance);
    // The lock is applied after the compensation, so it replaces both the target and its EV shift
    // with the measured mhdr_cw.
    if (h.face_lock != 0) {
        a.target.exp_cwr = h.mhdr_cw;
        AE_LOG_IF(kLogHdr, "[get_hdr_target_v6_s] face, FaceAELock:%d, CWRecommend:%d\n", h.face_lock, a.target.exp_cwr);
    }
    h.cwr = a.target.exp_cwr;
}

void interpo_face_bv_tbl_v6_s(ae_algo_data* instance) {
    ae_hdr_run_v6_s& h = v6_s_state(instance)->algo.hdr.run;
    const int32_t* tbl = tuning(instance).face.fd_lce_maxgain;
    const int32_t bv = h.hdr_bv;
    // The BV is cut into 19 steps of 10, and five steps span one pair of table entries. A BV of 75
    // gives step 12, which is two fifths of the way from entry 2 to entry 3. Step 18 is the last,
    // so the result stops three fifths of the way to entry 4.
    const int32_t i = bv < -59 ? 0 : bv >= 140 ? 18 : (bv + 50) / 10;
    const int32_t seg = i / 5;
    h.face_bv_val = interpo_one_seg_lin(0, 5, tbl[seg], tbl[seg + 1], i % 5);  // i <= 18: seg + 1 <= 4
}

void get_hdr_contrast_link_cwr_v6_s(ae_algo_data* instance) {
    ae_v6_s_algo& a = v6_s_state(instance)->algo;
    ae_hdr_run_v6_s& h = a.hdr.run;
    const ae_hdr_Param& t = tuning(instance).hdr;
    // While held, nothing is updated: h.cwr, the two stable copies and face_bv_val all keep their
    // values.
    const bool hold = (h.flow_state == 2 && h.capture != 0) || h.flow_state == 3 || h.skip != 0;
    if (!hold) {
        interpo_face_bv_tbl_v6_s(instance);
        const int64_t ref = h.link_ref, b = h.link_cwr, e = h.link_max_gain, cwr = h.cwr;
        // A zero reference skips the link and its divisions, but the stable copies below still
        // take the unchanged h.cwr.
        if (ref != 0) {
            // The words are 32-bit: their products are taken in double and held to 32 bits.
            const double bc = static_cast<double>(b) * static_cast<double>(cwr);
            if (t.link_mode != 0) {
                // Scales the CWR by b / ref. When b is below ref, one is added before truncation:
                // b 800, ref 1000 and a CWR of 500 give 401 instead of 400.
                h.cwr = sat_double((bc + static_cast<double>(b < ref ? ref : 0)) / static_cast<double>(ref));
            } else if (e != 0 && static_cast<double>(ref) < bc / static_cast<double>(e)) {
                const double re = static_cast<double>(ref) * static_cast<double>(e);
                // Reached only when b x cwr exceeds ref x e. With b 1000, ref 1000, e 400 and a
                // CWR of 500, the excess is 1.25 and the result is 1 + 500 x 1.25 = 626. Otherwise
                // h.cwr stays as it is.
                h.cwr = sat_double((re + bc * static_cast<double>(cwr)) / re);
            }
            AE_LOG_IF(kLogHdr, "[get_hdr_contrast_link_cwr_v6_s] FinalLinkCWR:%d\n", h.cwr);
        }
        h.cwr_pure_stable = h.cwr_stable = h.cwr;
    }
    AE_LOG_IF(kLogHdr, "[get_hdr_contrast_link_cwr_v6_s] CWRecommendPureAE_Stable:%d, CWRecommend_Stable:%d, MaxGain:%d\n",
              h.cwr_pure_stable, h.cwr_stable, h.link_max_gain);
}
