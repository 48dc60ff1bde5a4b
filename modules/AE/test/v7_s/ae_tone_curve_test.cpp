// The v7_s tone curve on a v7_s instance (the v7_0 state) whose control-point meter results are
// set by the test: the constant tables, the Bezier samples, the digital-gain target, the tone gain,
// the choice of generation and the edges of generations 3 and 4.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "ae_cntrl_meter_v7_s.h"
#include "ae_gamma22_lut.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_property.h"
#include "ae_tone_curve_v7_s.h"
#include "ae_tone_math_v7_s.h"

namespace {

using Curve = std::vector<int32_t>;

Curve curve(const int32_t* c, int n = AE_TONE_POINTS) { return Curve(c, c + n); }

// A frame metered as a plain scene: dark, mid, bright and clip tones with their targets, tone gains
// allowing 4x, no face, unit LTM gain and no exposure left to the tone curve.
struct Tone {
    MeterInstance m;
    explicit Tone(int32_t version = 1) {
        ae_cntrl_meter_v7_s& c = cp();
        const int32_t anchors[AE_CP_ANCHORS] = {100, 500, 0, 500, 2500, 3000};
        const int32_t thds[AE_CP_ANCHORS] = {200, 800, 0, 800, 3000, 4095};
        for (int k = 0; k < AE_CP_ANCHORS; ++k) {
            c.anchor[k] = anchors[k];
            c.thd[k] = thds[k];
        }
        c.max_tone_gain = 4096;
        c.max_dark_gain = 2048;
        c.max_dgain = 4096;
        c.real_gain = 2048;
        c.tnc_gain = 1024;
        c.ltm_gain = 1024;
        c.pure_min = 1;
        c.ev_comp_gain = 1024;
        m.s().common.hdr_ratio[0] = 1000;
        prop(AE_PROP_CNTRL_VER, version);
    }
    ae_cntrl_meter_v7_s& cp() { return m.s().nb.v7_s.cntrl; }
    ae_tone_state_v7_s& tone() { return m.s().nb.v7_s.tone; }
    ae_tone_work_v7_s& w() { return tone().work; }
    void prop(ae_prop_id id, int32_t v) { m.d->props[id].current = v; }
    void frame() { get_ae_tone_curve(m.d); }
};

int32_t log2_gamma_libm(uint32_t x) {
    if (x == 0) return 0;
    return static_cast<int32_t>(floor(4095.0 * pow(pow(4095.478, x / 4095.0) / 4095.0, 1.0 / 2.2) + 0.5));
}

}  // namespace

// The log2-gamma map at the rows its definition names, and every entry as the C library computes it.
TEST(ToneTables, Log2GammaRowsAndEveryEntry) {
    const uint32_t rows[][2] = {{0, 0},      {1, 93},     {2, 94},     {16, 95},     {64, 99},     {256, 118},
                                {1024, 240}, {2048, 619}, {3072, 1593}, {4000, 3751}, {4095, 4095}};
    for (const auto& r : rows) EXPECT_EQ(ae_log2_gamma_lut[r[0]], static_cast<int32_t>(r[1])) << r[0];
    for (uint32_t x = 0; x < 4096; ++x) ASSERT_EQ(ae_log2_gamma_lut[x], log2_gamma_libm(x)) << x;
    // The axis, and the gamma map it is read through.
    EXPECT_EQ(curve(ae_tone_axis), (Curve{0, 256, 512, 768, 1024, 1280, 1536, 1792, 2048, 2304, 2560, 2816, 3072, 3328,
                                          3584, 3840, 4095}));
    EXPECT_EQ(ae_gamma22_lut[256], 1161);
}

// Bezier samples with single-precision u and products and double sums: each row holds a sample where
// an all-double evaluation truncates to a neighbouring integer (the last two rows), so the row
// shows the precision; the last sample is always 4095.
TEST(ToneTables, BezierSamples) {
    struct Case {
        Curve control;
        int32_t n;
        Curve expected;
    } cases[] = {
        {{0, 2000, 4095}, 5, {0, 1005, 2023, 3053, 4095}},
        {{0, 1000, 3000, 4095}, 31, {0,    103,  212,  328,  448,  574,  704,  839,  977,  1118, 1262,
                                     1409, 1558, 1708, 1859, 2011, 2164, 2316, 2468, 2619, 2768, 2916,
                                     3062, 3204, 3344, 3480, 3613, 3741, 3864, 3982, 4095}},
        {{0, 500, 1200, 3600, 4095}, 29, {0,    73,   151,  234,  325,  424,  531,  648,  775,  911,
                                          1057, 1213, 1377, 1550, 1730, 1917, 2109, 2305, 2503, 2702,
                                          2898, 3090, 3276, 3453, 3618, 3768, 3900, 4010, 4095}},
        {{0, 300, 900, 2000, 3600, 4095}, 32, {0,    51,   109,  174,  247,  327,  415,  511,  615,  727,  847,
                                               975,  1111, 1254, 1405, 1562, 1725, 1894, 2067, 2244, 2423, 2603,
                                               2783, 2962, 3137, 3307, 3470, 3623, 3765, 3893, 4004, 4095}},
        {{0, 3556, 3793, 4095}, 31, {0,    344,  667,  970,  1253, 1517, 1762, 1990, 2200, 2395, 2574,
                                     2739, 2890, 3028, 3153, 3267, 3370, 3463, 3547, 3622, 3689, 3749,
                                     3803, 3851, 3894, 3933, 3969, 4002, 4034, 4064, 4095}},
        {{0, 30, 1269, 4095}, 31, {0,    7,    22,   45,   77,   117,  166,  223,  289,  363,  447,
                                   539,  640,  750,  870,  999,  1137, 1284, 1441, 1607, 1784, 1969,
                                   2165, 2371, 2586, 2812, 3048, 3294, 3550, 3817, 4095}},
    };
    for (const auto& c : cases) {
        Curve out(c.n, -1);
        gen_bezier_curve(c.control.data(), static_cast<int32_t>(c.control.size()), out.data(), c.n);
        EXPECT_EQ(out, c.expected) << c.control.size() << " points, " << c.n << " samples";
    }
    // Other control counts write nothing.
    Curve untouched(4, -1);
    const int32_t two[2] = {0, 4095};
    gen_bezier_curve(two, 2, untouched.data(), 4);
    EXPECT_EQ(untouched, Curve(4, -1));
}

// Resampling at a sample's own abscissa gives its ordinate exactly; of two samples at one abscissa,
// the earlier one's.
TEST(ToneTables, ResamplingAtASample) {
    const int32_t x[5] = {0, 100, 100, 300, 4095};
    const int32_t y[5] = {0, 700, 900, 1000, 4095};
    const int32_t at[6] = {-5, 100, 200, 300, 301, 5000};
    int32_t out[6];
    ae_resample_polyline(x, y, 5, at, 6, out);
    EXPECT_EQ(curve(out, 6), (Curve{0, 700, 950, 1000, 1001, 4095}));
}

// The digital-gain target: the mid gain the tone curve does not carry (2x here, EV 1000), within
// the largest digital gain, none with gain mode 1 or touch, and held to the flicker headroom when
// the tone de-flicker is on and a flicker detector's switch allows it (or both are off).
TEST(ToneDgnTarget, GainModeTouchAndDeflicker) {
    struct Case {
        const char* name;
        int32_t gain_mode, touch, deflk, als_en, als_state, img_en, img_state, headroom, max_dgain;
        uint32_t gain;
        int32_t index;
    } cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0, 200, 4096, 2048, -1000},
        {"gain mode 1", 1, 0, 1, 0, 0, 0, 0, 200, 4096, 1024, 0},
        {"touch", 0, 1, 1, 0, 0, 0, 0, 200, 4096, 1024, 0},
        {"largest digital gain", 0, 0, 0, 0, 0, 0, 0, 200, 1536, 1536, -585},
        {"headroom, no detector switch", 0, 0, 1, 0, 0, 0, 0, 200, 4096, 1176, -200},
        {"headroom beyond the gain", 0, 0, 1, 0, 0, 0, 0, 2000, 4096, 2048, -1000},
        {"negative headroom", 0, 0, 1, 0, 0, 0, 0, -100, 4096, 2048, -1000},
        {"als switch without flicker", 0, 0, 1, 1, 0, 0, 0, 200, 4096, 2048, -1000},
        {"als flicker", 0, 0, 1, 1, 1, 0, 0, 200, 4096, 1176, -200},
        {"image flicker", 0, 0, 1, 1, 0, 1, 1, 300, 4096, 1260, -300},
    };
    for (const auto& c : cases) {
        Tone t;
        ae_v7_0_state& s = t.m.s();
        t.prop(AE_PROP_GAIN_MODE, c.gain_mode);
        s.touch.touch = c.touch;
        t.m.t().meter.deflk_en_b = c.deflk;
        t.m.t().hdr.als_flk_en = c.als_en;
        t.m.t().flowft.img_flk_en = c.img_en;
        s.nb.target.own.flk.als_flk_state = c.als_state;
        s.nb.target.own.flk.img_flk_state = c.img_state;
        s.common.evc.cur.ev_idx = 5000;
        s.flow.inputs.flicker_ev = static_cast<uint32_t>(5000 + c.headroom);
        t.cp().max_dgain = c.max_dgain;
        get_dgn_gain_target(t.m.d);
        EXPECT_EQ(t.w().dgn_gain, c.gain) << c.name;
        EXPECT_EQ(t.w().dgain_index, c.index) << c.name;
    }
    // Without a tone share there is no digital gain to ask for.
    Tone zero;
    zero.cp().tnc_gain = 0;
    get_dgn_gain_target(zero.m.d);
    EXPECT_EQ(zero.w().dgn_gain, 1024u);
    EXPECT_EQ(zero.w().dgain_index, 0);
}

// The tone gain makes up for the EV the smoothing left: the negated step plus the negated cycle.
TEST(ToneCurve, ToneGainOfTheLeftEv) {
    const int32_t cases[][3] = {{0, 0, 1024}, {600, 400, 2048}, {-1000, 0, 512}, {0, -1000, 512}};
    for (const auto& c : cases) {
        Tone t;
        t.m.s().smooth.v7_s.neg_step = c[0];
        t.m.s().smooth.v7_s.prev_ev_sum = c[1];
        t.frame();
        EXPECT_EQ(t.w().tone_gain, c[2]) << c[0] << "/" << c[1];
        EXPECT_EQ(t.w().tone_ev, c[0] + c[1]);
        EXPECT_EQ(t.tone().info.mid_lnr, 500 * c[2] / 1024);
    }
}

// Every control version but 2, 3 and 4 runs generation 1; each generation's curve rises from 0 to
// the top and lifts the mid tone.
TEST(ToneCurve, GenerationByControlVersion) {
    Tone one(1);
    one.frame();
    const Curve cnt1 = curve(one.tone().info.cnt_y);
    for (int32_t v : {0, 5, -3}) {
        Tone t(v);
        std::string& log = capture_log(0x20);
        t.frame();
        EXPECT_EQ(curve(t.tone().info.cnt_y), cnt1) << v;
        EXPECT_NE(log.find("[gen_tone_curve_v1] anchorX"), std::string::npos) << v;
        EXPECT_EQ(log.find("[gen_tone_curve_v2]"), std::string::npos) << v;
    }
    for (int32_t v : {1, 2, 3}) {
        Tone t(v);
        std::string& log = capture_log(0x20);
        t.frame();
        const ae_tone_curve_info& info = t.tone().info;
        EXPECT_EQ(info.cnt_y[0], 0) << v;
        // Generation 1 squeezes its Bezier between anchor 1 and the top, so its last sample sits
        // just below 4095.
        EXPECT_GE(info.cnt_y[16], 4090) << v;
        for (int k = 1; k < AE_TONE_POINTS; ++k) EXPECT_GE(info.cnt_y[k], info.cnt_y[k - 1]) << v << " at " << k;
        // The mid tone is lifted toward its target: 500 x 1.6 before gamma.
        EXPECT_GT(info.cnt_y[2], 512) << v;
        EXPECT_NE(log.find("[get_ae_tone_curve] gama cnt y:"), std::string::npos);
        EXPECT_EQ(curve(info.uni_x), curve(ae_tone_axis));
        for (int k = 0; k < AE_TONE_POINTS; ++k) EXPECT_EQ(info.unilog2gam[k], ae_log2_gamma_lut[ae_tone_axis[k]]);
    }
}

// Generation 4 computes no contrast curve: a fresh instance reports zeros, and after a frame of
// another generation the contrast curve of that frame stays.
TEST(ToneCurve, LtmFirstGenerationKeepsTheContrastCurve) {
    Tone fresh(4);
    fresh.frame();
    EXPECT_EQ(curve(fresh.tone().info.cnt_y), Curve(AE_TONE_POINTS, 0));
    EXPECT_EQ(fresh.w().tnc[16], 4095);
    EXPECT_EQ(fresh.tone().info.max_x, 4095);

    Tone t(2);
    t.frame();
    const Curve before = curve(t.tone().info.cnt_y);
    ASSERT_NE(before, Curve(AE_TONE_POINTS, 0));
    t.prop(AE_PROP_CNTRL_VER, 4);
    t.frame();
    EXPECT_EQ(curve(t.tone().info.cnt_y), before);
}

// Generation 3 splits its samples at X2 / 128: with the mid anchor at the top of the range all but
// the last sample come from the quadratic piece and the cubic's only sample is the curve's end; with
// the mid anchor at 0 the cubic piece makes all 32.
TEST(ToneCurve, QuadraticAndCubicSplitAtTheEdges) {
    {
        Tone t(3);
        t.cp().anchor[AE_CP_MT] = 3000;  // X2 = X5: gamma 4095, p = 31
        std::string& log = capture_log(0x20);
        t.frame();
        EXPECT_NE(log.find("[gen_tone_curve_v3] pointnum1/num2: 31/ 1\n"), std::string::npos) << log;
        EXPECT_EQ(t.w().curve_x[31], 4095);
        EXPECT_EQ(t.w().curve_y[31], 4095);
        EXPECT_EQ(t.w().curve_x[0], 0);
        for (int i = 1; i < 31; ++i) EXPECT_GT(t.w().curve_x[i], t.w().curve_x[i - 1]) << i;
    }
    {
        Tone t(3);
        t.cp().anchor[AE_CP_MT] = 0;
        std::string& log = capture_log(0x20);
        t.frame();
        EXPECT_NE(log.find("[gen_tone_curve_v3] pointnum1/num2: 0/ 32\n"), std::string::npos) << log;
        // The cubic starts at the mid anchor (0 after gamma) and ends at (4095, 4095).
        EXPECT_EQ(t.w().curve_x[0], 0);
        EXPECT_EQ(t.w().curve_x[31], 4095);
    }
}

// A clip tone of 0 makes a range of 0: every abscissa's gamma index reads 0.
TEST(ToneCurve, ZeroClipToneZeroesTheAbscissae) {
    for (int32_t v : {2, 3}) {
        Tone t(v);
        t.cp().anchor[AE_CP_GCT] = 0;
        t.frame();
        EXPECT_EQ(t.tone().info.max_x, 0);
        EXPECT_EQ(curve(t.w().anchor_x, AE_TONE_ANCHORS), Curve(AE_TONE_ANCHORS, 0)) << v;
    }
}

// A mid tone at or above the top of the range reads 4095 through the gamma map.
TEST(ToneCurve, MidAtTheTop) {
    const int32_t cases[][2] = {{4095, 4095}, {5000, 4095}, {1024, 2181}};
    for (const auto& c : cases) {
        Tone t;
        t.cp().anchor[AE_CP_MT] = c[0];
        t.frame();
        EXPECT_EQ(t.tone().info.mid_lnr, c[0]);
        EXPECT_EQ(t.tone().info.mid, c[1]) << c[0];
    }
}
