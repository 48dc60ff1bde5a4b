// Scene probabilities: the tone repair of the dynamic range, the night-scene CDF stage and colour
// saturation through their cores with the histograms and blocks a platform hands them; and the ROI-map
// histograms a v7_0 instance reads from a statistics buffer in the hardware layout.
#include <gtest/gtest.h>

#include <memory>

#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_math.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"
#include "ae_v7_0_test_util.h"
#include "targets_frame.h"

namespace ae_scene_probs_test {

namespace {

constexpr uint32_t kHistMix = 3, kHistY = 4;

// A histogram of the block: all its pixels split over (bin, pixels) pairs, and the count word.
void set_hist(uint8_t* block, uint32_t k, std::initializer_list<std::pair<uint32_t, uint32_t>> bins) {
    uint32_t total = 0;
    for (uint32_t b = 0; b < AE_HIST_BINS; ++b) StatBuffer::put(block + 4 * (AE_HIST_BINS * k + b), 0);
    for (const auto& p : bins) {
        StatBuffer::put(block + 4 * (AE_HIST_BINS * k + p.first), p.second);
        total += p.second;
    }
    StatBuffer::put(block + AE_HIST_COUNTS + 4 * k, total);
}

void set_roi_hist(uint8_t* ext0, uint32_t offset, uint32_t bin, uint32_t pixels) {
    for (uint32_t b = 0; b < AE_HIST_BINS; ++b) StatBuffer::put(ext0 + offset + 4 * b, b == bin ? pixels : 0);
}

struct SceneFixture {
    MeterInstance m;
    StatBuffer buf{16, 16};
    SceneFixture() {
        m.s().stat_links.main.hist = buf.hist();
        m.s().stat_links.main.ext[0] = buf.bytes.data() + AE_STAT_EXT0_OFFSET;
        ae_meter_Param& p = m.t().meter;
        p.dt_pct = 200;
        p.mt_pct[0] = 200;
        p.mt_pct[1] = 880;
        p.bt_pct = 40;
        p.y_hist_tones = 1;
        p.ns_dark_pct = 300;
        p.ns_bright_pct = 50;
        m.t().hdr.hdrdt_dark_pct = 100;
        m.t().hdr.hdrdt_bright_pct = 100;
        m.t().hdr.hdrdt_bin_lo = 0;
        m.t().hdr.hdrdt_bin_hi = 1023;
    }
    ae_target_info& ti() { return m.s().nb.target.own.info; }
};

int32_t L(int32_t v) { return ae_log2_table[v]; }

// A histogram of 1,000 pixels split over (bin, pixels) pairs.
struct Hist {
    uint32_t bins[AE_HIST_BINS] = {};
    uint32_t count = 0;
    Hist(std::initializer_list<std::pair<uint32_t, uint32_t>> b) {
        for (const auto& p : b) {
            bins[p.first] = p.second;
            count += p.second;
        }
    }
    ae_hist_ref ref() const { return {bins, count}; }
};

// The meter tuning of the tone and night measures.
std::unique_ptr<ae_meter_Param> tone_tuning() {
    std::unique_ptr<ae_meter_Param> p(new ae_meter_Param());
    p->dt_pct = 200;
    p->mt_pct[0] = 200;
    p->mt_pct[1] = 880;
    p->bt_pct = 40;
    p->ns_dark_pct = 300;
    p->ns_bright_pct = 50;
    return p;
}

// Blocks of a binned grid, 16 a row, for the colour core.
struct ColorBlocks {
    uint32_t r[256] = {}, g[256] = {}, b[256] = {};
    ae_color_blocks in(int32_t cols, int32_t rows, int32_t bv = 0, uint32_t cwv = 0) const {
        return {r, g, b, cols, rows, bv, cwv};
    }
};

}  // namespace

// All pixels in one bin: the three tones coincide, the repair spreads them by 2 codes each, so
// the dynamic range is small but never 0 (a 0 would divide the mid ratio by zero).
TEST(SceneProbs, FlatGreyFrameIsRepaired) {
    std::string& log = capture_log(0x20);
    const Hist h{{128, 1000}};
    ae_target_info ti = {};
    dr_measure(*tone_tuning(), &ti, h.ref(), h.ref(), nullptr, true);
    EXPECT_EQ(ti.dt_y, 512);
    EXPECT_EQ(ti.mt_y, 514);
    EXPECT_EQ(ti.bt_y, 516);
    EXPECT_EQ(ti.dr_b2d, L(516) - L(512));
    EXPECT_GT(ti.dr_b2d, 0);
    EXPECT_EQ(ti.ori_mid_ratio, ((L(514) - L(512)) * 1000 + ti.dr_b2d / 2) / ti.dr_b2d);
    EXPECT_NE(log.find("[cal_target_probs] Error MT_Y<=DT_Y\n"), std::string::npos);
    EXPECT_NE(log.find("[cal_target_probs] Error BT_Y<=MT_Y\n"), std::string::npos);
}

// The CDF stage runs only with a non-zero BV probability; otherwise the final night-scene
// probability is the BV probability and the CDF fields keep what they held.
TEST(SceneProbs, NightSceneCdfStage) {
    struct Case { int32_t bv; int32_t bv_prob; bool cdf_runs; } cases[] = {
        {5000, 0, false}, {-2000, 1024, true},
    };
    for (const auto& c : cases) {
        capture_log(0);
        const Hist h{{100, 500}, {300, 500}};
        std::unique_ptr<ae_meter_Param> p = tone_tuning();
        const int32_t ns_ramp[4] = {-1000, 1024, 2500, 0};
        const int32_t cdf_ramp[4] = {-3500, 100000, 1024, 0};
        memcpy(p->ns_bv_ramp, ns_ramp, sizeof ns_ramp);
        memcpy(p->cdf_ramp, cdf_ramp, sizeof cdf_ramp);
        p->cdf_en = 1;
        p->cdf_pct = 700;
        ae_target_info ti = {};
        ti.cdf_y = ti.cdf_bv = ti.cdf_prob = 77;
        int32_t asked = -1;
        // The platform turns the CDF level into its BV: here level x 10 less 15,000.
        if (ns_measure(*p, &ti, h.ref(), h.ref(), c.bv)) {
            asked = ti.cdf_y;
            ns_cdf_weight(*p, &ti, asked * 10 - 15000);
        }
        SCOPED_TRACE(c.bv);
        EXPECT_EQ(ti.ns_bv, c.bv);
        EXPECT_EQ(ti.ns_bv_prob, c.bv_prob);
        if (c.cdf_runs) {
            EXPECT_EQ(ti.cdf_y, 1200);  // 70 % of the pixels reached in bin 300
            EXPECT_EQ(asked, 1200);
            EXPECT_EQ(ti.cdf_bv, -3000);
            EXPECT_EQ(ti.cdf_prob, interpo_one_seg_lin(-3500, 100000, 1024, 0, -3000));
            EXPECT_EQ(ti.wet_ns, (c.bv_prob * ti.cdf_prob) >> 10);
        } else {
            EXPECT_EQ(asked, -1);
            EXPECT_EQ(ti.cdf_y, 77);
            EXPECT_EQ(ti.cdf_bv, 77);
            EXPECT_EQ(ti.cdf_prob, 77);
            EXPECT_EQ(ti.wet_ns, 0);
        }
        // The two means of the night-scene range: dark 30 % in bin 100, bright 5 % in bin 300.
        EXPECT_EQ(ti.ns_dark_y, 400);
        EXPECT_EQ(ti.ns_bright_y, 1200);
        EXPECT_EQ(ti.ns_dr, L(1200) - L(400));
    }
}

// Saturation per block: a block with one channel at 0 is 1023 (not 1024, the histograms have
// 1,024 bins); a black block is 0 (G-dominant); ties go to G over R and to B only when strictly
// larger. Every block weighs at least 1, and the dominant channel's histogram takes it at its
// saturation, the other two at bin 0. The next frame's histograms hold only its own blocks.
TEST(SceneProbs, ColourSaturation) {
    capture_log(0);
    std::unique_ptr<ae_meter_Param> m(new ae_meter_Param());
    std::unique_ptr<ae_color_state> c(new ae_color_state());
    ae_color_marks marks = {};
    ColorBlocks k;
    const uint32_t rgb[4][3] = {{100, 50, 0}, {0, 0, 0}, {80, 80, 80}, {50, 50, 60}};
    for (int i = 0; i < 4; ++i) {
        k.r[i] = rgb[i][0];
        k.g[i] = rgb[i][1];
        k.b[i] = rgb[i][2];
    }
    m->color_en = 1;
    m->color_pct = 1000;
    color_measure(*m, k.in(4, 1), c.get(), &marks);
    EXPECT_EQ(c->hist[0][1023], 1u);  // mixed: the R-dominant block
    EXPECT_EQ(c->hist[1][1023], 1u);  // R
    EXPECT_EQ(c->hist[0][0], 2u);     // the black and the grey block
    EXPECT_EQ(c->hist[0][170], 1u);   // (60 - 50) x 1024 / 60
    EXPECT_EQ(c->hist[2][0], 4u);     // G: the grey and the black block at 0, bin 0 for the R and B blocks
    EXPECT_EQ(c->hist[3][170], 1u);   // B
    EXPECT_EQ(c->weight_sum, 4);
    // All of each histogram: its mean saturation.
    EXPECT_EQ(c->sat[1], 1023 / 4);
    EXPECT_EQ(c->sat[0], (1023 + 170) / 4);

    // The next frame: one block, whose bins alone are counted.
    k.r[0] = 100;
    k.g[0] = k.b[0] = 75;
    color_measure(*m, k.in(1, 1), c.get(), &marks);
    std::unique_ptr<ae_color_state> want(new ae_color_state());
    want->hist[0][256] = want->hist[1][256] = want->hist[2][0] = want->hist[3][0] = 1;
    EXPECT_EQ(memcmp(c->hist, want->hist, sizeof want->hist), 0);
    EXPECT_EQ(c->sat[0], 256);
    EXPECT_EQ(c->weight_sum, 1);

    // Histograms written from elsewhere (all marked) are cleared whole.
    c->hist[2][700] = 5;
    marks.all = 1;
    color_measure(*m, k.in(1, 1), c.get(), &marks);
    EXPECT_EQ(memcmp(c->hist, want->hist, sizeof want->hist), 0);

    // Off: the values are 0 and the histograms empty.
    m->color_en = 0;
    color_measure(*m, k.in(4, 1), c.get(), &marks);
    EXPECT_EQ(c->sat[0], 0);
    EXPECT_EQ(c->hist[0][256], 0u);
    EXPECT_EQ(c->hist[2][0], 0u);
}

// A block's brightness at the ends of the BV range (a host's extreme exposure) takes the weight of
// the axis's end instead of wrapping to the other end. (fuzz/regressions/ae_exports/
// color_block_bv_extreme.bin found the sum wrapping.)
TEST(SceneProbs, ColourWeightAtExtremeBv) {
    for (const int32_t bv : {INT32_MAX, INT32_MIN}) {
        capture_log(0);
        ColorBlocks k;
        k.r[0] = 100;
        k.g[0] = 50;
        std::unique_ptr<ae_meter_Param> m(new ae_meter_Param());
        m->color_en = 1;
        m->color_pct = 1000;
        m->color_bv_points = 2;
        m->color_bv_axis[0] = -1000;
        m->color_bv_axis[1] = 1000;
        m->color_block_wt[0] = 3;
        m->color_block_wt[1] = 9;
        std::unique_ptr<ae_color_state> c(new ae_color_state());
        ae_color_marks marks = {};
        color_measure(*m, k.in(1, 1, bv, 1), c.get(), &marks);
        SCOPED_TRACE(bv);
        EXPECT_EQ(c->hist[0][1023], bv > 0 ? 9u : 3u);
    }
}

// With the ROI-map switch on, every measure reads the ROI-map histograms, the HDR detection
// included; off, the frame histograms.
TEST(SceneProbs, RoiMapMovesEveryMeasure) {
    for (int32_t roi : {0, 1}) {
        SceneFixture f;
        capture_log(0);
        set_hist(f.buf.hist(), kHistY, {{100, 1000}});
        set_hist(f.buf.hist(), kHistMix, {{100, 1000}});
        uint8_t* ext0 = f.buf.bytes.data() + AE_STAT_EXT0_OFFSET;
        set_roi_hist(ext0, AE_ROI_HIST_Y, 300, 50);
        set_roi_hist(ext0, AE_ROI_HIST_MIX, 300, 50);
        f.m.t().meter.roi_map_en = roi;
        cal_target_probs(f.m.d);
        const int32_t want = roi ? 1200 : 400;
        SCOPED_TRACE(roi);
        const ae_hdr_detect_info& d = f.m.s().nb.target.own.hdrdt;
        EXPECT_EQ(d.dpy, want);
        EXPECT_EQ(d.bpy, want);
        EXPECT_EQ(d.hlpcnt, 1000);
        EXPECT_EQ(f.ti().dt_y, want);
        EXPECT_EQ(f.ti().ns_dark_y, want);
        EXPECT_EQ(f.ti().ns_bright_y, want);
    }
}

}  // namespace ae_scene_probs_test
