// Colour detection of the scene measures on any platform's binned statistics: four saturation
// histograms weighted by the brightness of each block, and the saturation of their brightest share.
// Each frame clears and scans only the bins the histograms may hold (the marks), not the 4,096.
#include "targets_frame.h"

#include <string.h>

#include "ae_hist_sts.h"
#include "ae_log.h"
#include "ae_log2_table.h"
#include "ae_math.h"
#include "ae_param_Records.h"
#include "ae_table2d.h"
#include "ae_wide_arith.h"

namespace {

constexpr int32_t kColorAxisMax = 8;
constexpr int32_t kGridMax = 16;

// The colour saturation of one block: 0..1023 and the dominant channel (0 R, 1 G, 2 B).
void block_saturation(uint32_t r, uint32_t g, uint32_t b, int32_t* sat, int* channel, uint32_t* max) {
    uint32_t hi;
    if (g < r) {
        *channel = b > r ? 2 : 0;
        hi = b > r ? b : r;
    } else {
        *channel = b > g ? 2 : 1;
        hi = b > g ? b : g;
    }
    uint32_t lo = r < g ? r : g;
    if (b < lo) lo = b;
    *max = hi;
    if (hi == 0) {
        *sat = 0;
        return;
    }
    const uint64_t s = static_cast<uint64_t>(hi - lo) * 1024 / hi;
    *sat = s > 1023 ? 1023 : static_cast<int32_t>(s);
}

// Zero in every histogram the bins the marks name (all of them when the marks say any), and no
// mark left.
void clear_marked(ae_color_state* c, ae_color_marks* marks) {
    if (marks->all != 0) {
        memset(c->hist, 0, sizeof c->hist);
    } else {
        for (uint32_t k = 0; k < AE_SAT_BINS / 64; ++k) {
            for (uint64_t m = marks->bins[k]; m != 0; m &= m - 1) {
                const uint32_t j = 64 * k + static_cast<uint32_t>(__builtin_ctzll(m));
                for (auto& h : c->hist) h[j] = 0;
            }
        }
    }
    memset(marks->bins, 0, sizeof marks->bins);
    marks->all = 0;
}

}  // namespace

void color_measure(const ae_meter_Param& m, const ae_color_blocks& in, ae_color_state* out, ae_color_marks* marks) {
    ae_color_state& c = *out;
    clear_marked(out, marks);
    c.weight_sum = 0;
    if (m.color_en == 0) {
        AE_LOG_IF(AE_LOG_TARGET, "[cal_color_probs] disable color detection \n");
        memset(c.sat, 0, sizeof c.sat);
        return;
    }
    const int32_t l_cwv = ae_log2_of(in.cwv);
    const uint32_t points = static_cast<uint32_t>(ae_points_in(m.color_bv_points, kColorAxisMax));
    const int32_t rows = in.rows < 0 ? 0 : in.rows > kGridMax ? kGridMax : in.rows;
    const int32_t cols = in.cols < 0 ? 0 : in.cols > kGridMax ? kGridMax : in.cols;
    uint64_t weights = 0;
    for (int32_t y = 0; y < rows; ++y) {
        for (int32_t x = 0; x < cols; ++x) {
            const int32_t i = y * kGridMax + x;
            int32_t sat;
            int channel;
            uint32_t max;
            block_saturation(in.r[i], in.g[i], in.b[i], &sat, &channel, &max);
            // The block's brightness in BV: an extreme BV saturates instead of wrapping.
            const int32_t block_bv = ae_sat_i32(static_cast<int64_t>(ae_log2_of(max)) + in.bv - l_cwv);
            int32_t w = interpo_multi_seg_lin(m.color_bv_axis, m.color_block_wt, block_bv, points);
            if (w == 0) w = 1;
            const uint32_t wu = static_cast<uint32_t>(w);
            c.hist[0][sat] += wu;
            for (int k = 0; k < 3; ++k) c.hist[1 + k][k == channel ? sat : 0] += wu;
            marks->bins[sat / 64] |= 1ull << (sat % 64);
            weights += wu;
        }
    }
    // The channels a block does not favour count it at bin 0.
    if (rows > 0 && cols > 0) marks->bins[0] |= 1u;
    const uint32_t total = weights > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(weights);
    c.weight_sum = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total);
    const int32_t pct = m.color_pct == 0 ? 10 : m.color_pct;
    // Stored mix, R, G, B; the histograms are mixed, R-, G- and B-dominant.
    for (int k = 0; k < 4; ++k) c.sat[k] = hist_bright_mean_marked(c.hist[k], AE_SAT_BINS, total, pct, marks->bins) / 4;
    AE_LOG_IF(AE_LOG_TARGET, "[cal_color_probs] spec:%d, mix_sat:%d, r_sat:%d, g_sat:%d, b_sat:%d,mix_cnt:%d \n", pct,
              c.sat[0], c.sat[1], c.sat[2], c.sat[3], c.weight_sum);
}
