#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ae_bv_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace ae_bv_test {

namespace {

void meter(MeterInstance& inst, int32_t ev_idx_stat, int32_t ev_comp_stat, uint32_t cwv) {
    inst.s().metering.in.ev_idx_stat = ev_idx_stat;
    inst.s().common.evc.ev_comp_stat = ev_comp_stat;
    inst.s().metering.stat.cwv_y = cwv;
}

}  // namespace

// Mid-grey at EV index 8000 is BV 8; the reported BV is held at the tuning's floor; x10 rounds
// by adding 50 and truncating toward zero; the statistics' compensation and the BV offset count.
TEST(Brightness, WorkedValues) {
    struct Case {
        int32_t ev, comp, offset, floor;
        uint32_t cwv;
        int32_t real, x10, reported;
    } cases[] = {
        {8000, 0, 0, 100, 752, 8000, 80, 100},
        {8000, 0, 0, -100, 752, 8000, 80, 80},
        {-55, 0, 0, -100, 752, -55, 0, 0},
        {-200, 0, 0, -100, 752, -200, -1, -1},
        {7000, 1000, 5, -100, 1504, 8500, 85, 85},  // one stop over grey, 0.5 EV of offset
        {30000, 0, 0, -100, 752, 20000, 200, 200},  // the EV index is held to the table
    };
    capture_log(0);
    for (const auto& c : cases) {
        MeterInstance inst;
        inst.t().flow.bv_offset = c.offset;
        inst.t().flow.bv_min = c.floor;
        meter(inst, c.ev, c.comp, c.cwv);
        update_bv_v7_0(inst.d);
        const ae_v7_0_bv_state& bv = inst.s().metering.bv;
        EXPECT_EQ(bv.real_x1000, c.real) << c.ev;
        EXPECT_EQ(bv.real_x10, c.x10) << c.ev;
        EXPECT_EQ(bv.real_x10_rep, c.x10) << c.ev;
        EXPECT_EQ(bv.bv_x10, c.reported) << c.ev;
        EXPECT_EQ(bv.bv_x10_p50, c.reported + 50) << c.ev;
    }
    MeterInstance inst;
    inst.t().flow.bv_min = 100;
    meter(inst, 8000, 0, 752);
    std::string& log = capture_log(AE_LOG_INFO);
    update_bv_v7_0(inst.d);
    EXPECT_EQ(log, "[update_real_bv] BVx1000:8000, CWV:752/9555, BVT:752/9555, EVIdx:8000, DeltaBV:0, MaxBV:20000, "
                   "BVOffset:0\n[update_bv_v7_0] BV:100, Real:80/8000\n");
}

// The first value fills the history; later ones push the oldest out; the smoothed BV is the mean
// of the five newest.
TEST(Brightness, TemporalSmoothing) {
    MeterInstance inst;
    ae_v7_0_bv_state& bv = inst.s().metering.bv;
    capture_log(0);
    bv.real_x1000 = 5000;
    update_bv_tmp_sm_v7_0(inst.d);
    EXPECT_EQ(bv.sm_x1000, 5000);
    EXPECT_EQ(bv.history_cnt, 1);
    bv.real_x1000 = 10000;
    update_bv_tmp_sm_v7_0(inst.d);
    EXPECT_EQ(bv.sm_x1000, (10000 + 4 * 5000) / 5);
    EXPECT_EQ(bv.history[0], 10000);
    EXPECT_EQ(bv.history[9], 5000);
    for (int i = 0; i < 20; ++i) update_bv_tmp_sm_v7_0(inst.d);
    EXPECT_EQ(bv.history_cnt, 10);
    EXPECT_EQ(bv.sm_x1000, 10000);
    // Negative means truncate toward zero.
    bv.history_cnt = 0;
    bv.real_x1000 = -3;
    update_bv_tmp_sm_v7_0(inst.d);
    bv.real_x1000 = 0;
    update_bv_tmp_sm_v7_0(inst.d);
    EXPECT_EQ(bv.sm_x1000, -2);  // -12 / 5
}

// Scene luminance from the EV index without compensation, in single precision as the tools
// compute it; a very bright scene saturates at 10,000.
TEST(Brightness, Nits) {
    struct Case {
        int32_t ev;
        uint32_t cwv;
        int32_t nits;
    } cases[] = {
        {8000, 752, 4689},
        {0, 100, 18},
        {3000, 2000, 147},
        {20000, 4095, 10000},
    };
    capture_log(0);
    for (const auto& c : cases) {
        MeterInstance inst;
        meter(inst, c.ev, 2000, c.cwv);  // the compensation of the statistics is not counted
        update_nits_v7_0(inst.d);
        EXPECT_EQ(inst.s().metering.bv.nits, c.nits) << c.ev;
    }
    // An EV index far beyond any table: still 10,000, not an overflow.
    MeterInstance inst;
    inst.s().flow.body.pline.ev_max = INT32_MAX;
    meter(inst, INT32_MAX, 0, 4095);
    update_nits_v7_0(inst.d);
    EXPECT_EQ(inst.s().metering.bv.nits, 10000);
}

// A 256-bin histogram with every pixel in bin 255: the median lies at 255 x 1024 / 256 = 1020, x4.
TEST(HistogramStatistic, AllPixelsInTheTopBin) {
    std::vector<uint32_t> bins(256, 0);
    bins[255] = 1000;
    ae_hist_sts sts = {};
    sts.mode = 0;
    sts.type = 0;
    sts.ratio = 500;
    capture_log(0);
    const int64_t s = cal_hist_sts_le_v7_0(&sts, bins.data(), 256, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(sts.pos, 4080);
    EXPECT_EQ(sts.mean, 4080);
    EXPECT_EQ(sts.count, 500);
    EXPECT_EQ(s, 4 * 4 * 255 * 500);

    // From the bright end the target is passed in bin 255 at once.
    ae_hist_sts top = {};
    top.mode = 2;
    top.ratio = 100;
    cal_hist_sts_le_v7_0(&top, bins.data(), 256, 1000);
    EXPECT_EQ(top.pos, 4080);
    EXPECT_EQ(top.count, 100);

    // The short-exposure twin scales by 16.
    ae_hist_sts se = {};
    se.ratio = 500;
    cal_hist_sts_se_v7_0(&se, bins.data(), 256, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(se.pos, 1020 * 16);
    EXPECT_EQ(se.mean, 1020 * 16);
}

// Full bins with percentiles far beyond 1000 per mille: the target pixel counts saturate instead of
// wrapping, so the scan never passes them and takes the whole histogram.
TEST(HistogramStatistic, HugePercentilesOnFullBins) {
    std::vector<uint32_t> bins(64, UINT32_MAX);
    capture_log(0);
    ae_hist_sts all = {};
    all.mode = 0;
    all.ratio = INT32_MAX;
    cal_hist_sts_le_v7_0(&all, bins.data(), 64, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(all.mean, 4 * (16 * (63 * 64 / 2) / 64));  // weight 16 x the mean bin, x4
    EXPECT_EQ(all.pos, 1024 * 4);  // never passed: the top end

    ae_hist_sts range = {};
    range.mode = 1;
    range.pct_lo = INT32_MAX;
    range.pct_hi = INT32_MAX;
    cal_hist_sts_le_v7_0(&range, bins.data(), 64, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(range.bin_lo, 63 * 4);
    EXPECT_EQ(range.bin_hi, 63 * 4);
    EXPECT_EQ(range.count, 0);
}

// Percentile ranges, fraction means, bin ranges and the peak window on a 64-bin histogram.
TEST(HistogramStatistic, Types) {
    std::vector<uint32_t> bins(64, 0);
    bins[10] = 100;
    bins[20] = 300;
    bins[40] = 600;
    capture_log(0);

    ae_hist_sts range = {};
    range.mode = 1;
    range.pct_lo = 50;   // 50 pixels
    range.pct_hi = 500;  // 500 pixels: bin 10 from 50, bin 20 whole, 100 of bin 40
    cal_hist_sts_le_v7_0(&range, bins.data(), 64, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(range.bin_lo, 10 * 4);
    EXPECT_EQ(range.bin_hi, 40 * 4);
    EXPECT_EQ(range.count, 450);
    EXPECT_EQ(range.mean, (16 * (10 * 50 + 20 * 300 + 40 * 100) / 450) * 4);

    ae_hist_sts frac = {};
    frac.mode = 0;
    frac.type = 1;
    frac.frac = 512;  // bins 0..32
    cal_hist_sts_le_v7_0(&frac, bins.data(), 64, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(frac.count, 400);
    EXPECT_EQ(frac.ratio, 400);
    EXPECT_EQ(frac.pos, ((33 * 1024 + 32) / 64) * 4);

    ae_hist_sts bin_range = {};
    bin_range.type = 2;
    bin_range.bin_lo = 15;
    bin_range.bin_hi = 1000;  // held to the last bin
    cal_hist_sts_le_v7_0(&bin_range, bins.data(), 64, 2000);
    EXPECT_EQ(bin_range.count, 900);
    EXPECT_EQ(bin_range.ratio, 450);

    ae_hist_sts peak = {};
    peak.type = 3;
    peak.half_width = 2;
    cal_hist_sts_le_v7_0(&peak, bins.data(), 64, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(peak.pos, 40 * 4);
    EXPECT_EQ(peak.count, 600);
    EXPECT_EQ(peak.mean, 40 * 4);  // weights are the bin indexes

    ae_hist_sts empty = {};
    empty.type = 1;
    empty.frac = 100;
    cal_hist_sts_le_v7_0(&empty, bins.data(), 64, 0);
    EXPECT_EQ(empty.ratio, 0);
}

namespace {

// A percentile statistic (type 0) of the long exposure as a plain bin-by-bin scan: the meaning
// the grouped scan keeps. Returns the weighted sum x4.
int64_t reference_percentile_le(ae_hist_sts* sts, const uint32_t* h, uint32_t n, uint32_t total_arg) {
    const bool summed = total_arg == AE_HIST_TOTAL_SUM;
    int64_t total = total_arg;
    if (summed) {
        total = 0;
        for (uint32_t j = 0; j < n; ++j) total += h[j];
    }
    const int64_t w = 1024 / n;
    int64_t s = 0, d = 0, position = 0;
    const auto take = [&](uint32_t j, int64_t pixels) {
        s += w * j * pixels;
        d += pixels;
    };
    if (sts->mode == 0 || sts->mode == 2) {
        const int64_t t = total * (sts->ratio < 0 ? 0 : sts->ratio) / 1000;
        int64_t run = 0;
        bool passed = false;
        for (uint32_t k = 0; k < n && !passed; ++k) {
            const uint32_t j = sts->mode == 0 ? k : n - 1 - k;
            if (run + h[j] > t) {
                take(j, t - run);
                d = t;
                position = int64_t(j) * 1024;
                passed = true;
            } else {
                run += h[j];
                take(j, h[j]);
            }
        }
        if (!passed) {
            d = run;
            position = sts->mode == 0 ? int64_t(n) * 1024 : 0;
        }
    } else if (sts->mode == 1) {
        const int64_t u = total * (sts->pct_lo < 0 ? 0 : sts->pct_lo) / 1000;
        const int64_t v = std::max(total * sts->pct_hi / 1000, u);
        int64_t run = 0;
        uint32_t j = 0;
        while (j < n && run + h[j] <= u) run += h[j++];
        if (j == n) {
            sts->bin_lo = sts->bin_hi = int32_t(n - 1);
        } else {
            sts->bin_lo = sts->bin_hi = int32_t(j);
            if (run + h[j] >= v) {
                s = w * (v - u) * j;
            } else {
                take(j, run + h[j] - u);
                run += h[j];
                for (++j; j < n && run < v; ++j) {
                    const int64_t part = run + h[j] <= v ? h[j] : v - run;
                    take(j, part);
                    run += part;
                    sts->bin_hi = int32_t(j);
                }
            }
        }
        d = v - u;
        position = int64_t(sts->bin_hi) * 1024;
    }
    // Figures beyond 32 bits (counts of 2^32 - 1 pixels) are held at its ends.
    const auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    sts->pos = held((position + n / 2) / n);
    sts->count = held(d);
    sts->mean = d != 0 ? held(s / d) : sts->mode != 0 ? sts->pos : 0;
    sts->mean = held(int64_t(sts->mean) * 4);
    sts->pos = held(int64_t(sts->pos) * 4);
    sts->bin_lo *= 4;
    sts->bin_hi *= 4;
    return s * 4;
}

}  // namespace

// The percentile scans give the statistic of a plain bin-by-bin scan, on random histograms
// (sparse, dense, one spike, runs between empty stretches; the pixel total summed or given), every
// mode, percentiles inside and outside 0..1000 per mille.
TEST(HistogramStatistic, PercentileScansMatchBinByBin) {
    std::mt19937 rng(20261215);
    capture_log(0);
    const uint32_t sizes[] = {64, 100, 256, 1000, 1024};
    for (int round = 0; round < 600; ++round) {
        const uint32_t n = sizes[rng() % 5];
        std::vector<uint32_t> bins(n, 0);
        const uint32_t shape = rng() % 4;
        for (uint32_t j = 0; j < n; ++j) {
            if (shape == 0 && rng() % 8 == 0) bins[j] = rng() % 500;
            if (shape == 1) bins[j] = rng() % 40;
        }
        if (shape == 2) bins[rng() % n] = 1 + rng() % 100000;
        // A few runs of filled bins between long empty stretches, as a scene leaves them; now and
        // then a count of 2^24 or more (any 32-bit count).
        for (uint32_t run = 0; shape == 3 && run < 1 + rng() % 3; ++run) {
            const uint32_t first = rng() % n, length = 1 + rng() % 120;
            for (uint32_t j = first; j < n && j < first + length; ++j) {
                const uint32_t pick = rng() % 64;
                bins[j] = pick < 48 ? rng() % 3000 : pick < 63 ? 0 : std::max<uint32_t>(rng(), 1u << 24);
            }
        }
        uint64_t sum = 0;
        for (uint32_t v : bins) sum += v;
        const uint32_t total = rng() % 2 ? AE_HIST_TOTAL_SUM : uint32_t(rng() % (2 * sum + 2));
        ae_hist_sts got = {};
        got.mode = int32_t(rng() % 3);
        got.ratio = int32_t(rng() % 1200) - 50;
        got.pct_lo = int32_t(rng() % 1200) - 50;
        got.pct_hi = int32_t(rng() % 1200) - 50;
        ae_hist_sts want = got;
        SCOPED_TRACE("round " + std::to_string(round) + ", mode " + std::to_string(got.mode));
        const int64_t s = cal_hist_sts_le_v7_0(&got, bins.data(), n, total);
        EXPECT_EQ(s, reference_percentile_le(&want, bins.data(), n, total));
        EXPECT_EQ(got.mean, want.mean);
        EXPECT_EQ(got.pos, want.pos);
        EXPECT_EQ(got.count, want.count);
        EXPECT_EQ(got.bin_lo, want.bin_lo);
        EXPECT_EQ(got.bin_hi, want.bin_hi);
    }
    // Ranges that end exactly at the end of a group's pixels, before its empty last bins (the range
    // ends at the last bin it needs), one pixel short of it and one beyond; empty tops and bottoms.
    std::vector<uint32_t> edge(64, 0);
    edge[0] = 10;
    for (uint32_t j = 1; j <= 12; ++j) edge[j] = 10;
    edge[40] = 870;
    const int32_t his[] = {129, 130, 131, 1000};
    for (const int32_t mode : {0, 1, 2}) {
        for (const int32_t hi : his) {
            ae_hist_sts got = {};
            got.mode = mode;
            got.ratio = hi;
            got.pct_hi = hi;
            ae_hist_sts want = got;
            SCOPED_TRACE("mode " + std::to_string(mode) + ", upper " + std::to_string(hi));
            const int64_t sum = cal_hist_sts_le_v7_0(&got, edge.data(), 64, 1000);
            EXPECT_EQ(sum, reference_percentile_le(&want, edge.data(), 64, 1000));
            EXPECT_EQ(got.mean, want.mean);
            EXPECT_EQ(got.pos, want.pos);
            EXPECT_EQ(got.bin_hi, want.bin_hi);
        }
    }
}

// The bright-end mean read from the marked bins alone equals the whole scan's, on random sparse
// histograms of 1,024 and 64 bins whose marks are their non-zero bins, or those and more; the total
// given (also 0 and beyond the sum) or summed; percentiles inside and outside 0..1000 per mille;
// counts up to 2^32 - 1.
TEST(HistogramStatistic, MarkedBrightMeanMatchesTheScan) {
    std::mt19937 rng(20261216);
    capture_log(0);
    for (int round = 0; round < 2000; ++round) {
        const uint32_t n = rng() % 4 ? 1024 : 64;
        std::vector<uint32_t> bins(n, 0);
        std::vector<uint64_t> marks(n / 64, 0);
        const uint32_t filled = rng() % 40;
        for (uint32_t i = 0; i < filled; ++i) {
            const uint32_t j = rng() % 8 ? rng() % n : (rng() % 2 ? 0 : n - 1);
            bins[j] = rng() % 16 ? rng() % 1000 : UINT32_MAX - rng() % 4;
            marks[j / 64] |= 1ull << (j % 64);
        }
        for (uint32_t i = rng() % 5; i > 0; --i) {  // marked bins left at 0
            const uint32_t j = rng() % n;
            marks[j / 64] |= 1ull << (j % 64);
        }
        uint64_t sum = 0;
        for (uint32_t v : bins) sum += v;
        const uint32_t choice = rng() % 4;
        const uint32_t total = choice == 0   ? AE_HIST_TOTAL_SUM
                               : choice == 1 ? 0
                                             : uint32_t(rng() % (2 * sum + 2));
        const int32_t pct = rng() % 8 ? int32_t(rng() % 1001) : int32_t(rng() % 3000) - 1000;
        ae_hist_sts q = {};
        q.mode = 2;
        q.ratio = pct;
        cal_hist_sts_le_v7_0(&q, bins.data(), n, total);
        const int32_t want = total == 0 ? 0 : q.mean;
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(hist_bright_mean_marked(bins.data(), n, total, pct, marks.data()), want);
    }
}

// A histogram of fewer than 64 bins is read through a zeroed 64-bin copy: nothing past its end is
// read, and its weight stays 1024 / its own count.
TEST(HistogramStatistic, ShortHistogramWidened) {
    std::vector<uint32_t> bins(16, 0);
    bins[15] = 64;
    ae_hist_sts sts = {};
    sts.mode = 2;
    sts.ratio = 500;
    std::string& log = capture_log(AE_LOG_INFO);
    const int64_t s = cal_hist_sts_le_v7_0(&sts, bins.data(), 16, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(log, "[cal_hist_sts_le_v7_0] bins data out of range:16, modified to 64 bins\n");
    EXPECT_EQ(sts.count, 32);
    EXPECT_EQ(s, 4 * 64 * 15 * 32);
    EXPECT_EQ(sts.mean, 64 * 15 * 4);
    // Bins 16..63 read as empty: from the bright end the target is passed only at bin 15.
    EXPECT_EQ(sts.pos, ((15 * 1024 + 32) / 64) * 4);
}

}  // namespace ae_bv_test
