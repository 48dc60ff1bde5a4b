// The v7_s control-point meter, its target preprocess and the LTM anchors on a v7_s instance
// (the v7_0 state) with test-owned tuning and a statistics buffer in the hardware layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ae_cntrl_meter_v7_s.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_math.h"
#include "ae_meter_fixture.h"
#include "ae_property.h"
#include "ae_tone_math_v7_s.h"

namespace {

constexpr uint32_t kLeMix = 3, kLeY = 4, kSeMix = 9, kSeY = 10;
const char kDbFail[] = "Load 7s parameters fail. Default parameters be used!!!";

// All pixels of histogram k in one bin (an empty histogram for 0 pixels).
void one_bin(uint8_t* block, uint32_t k, uint32_t bin, uint32_t pixels) {
    for (uint32_t b = 0; b < AE_HIST_BINS; ++b) StatBuffer::put(block + 4 * (AE_HIST_BINS * k + b), b == bin ? pixels : 0);
    StatBuffer::put(block + AE_HIST_COUNTS + 4 * k, pixels);
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A v7_s instance on the built-in thresholds (no anchor shares in the tuning) with a frame whose
// long-exposure tones sit in bin 100 and short-exposure bright tone in bin bt_bin, at CWV 500.
struct CpFixture {
    MeterInstance m;
    StatBuffer buf{16, 16};
    explicit CpFixture(uint32_t bt_bin = 20) {
        ae_v7_0_state& s = m.s();
        s.stat_links.main.hist = buf.hist();
        s.stat_links.main.ext[0] = buf.bytes.data() + AE_STAT_EXT0_OFFSET;
        s.metering.check.hist_valid = 1;
        s.metering.stat.cwv_y = 500;
        s.flow.body.stat_exp.ratio.full_rto = 1000;
        s.common.hdr_ratio[0] = 1000;
        s.nb.v7_s.cntrl.ltm_gain = 1024;
        one_bin(buf.hist(), kLeY, 100, 1000);
        one_bin(buf.hist(), kLeMix, 100, 1000);
        one_bin(buf.hist(), kSeMix, bt_bin, 1000);
        one_bin(buf.hist(), kSeY, bt_bin, 1000);
    }
    ae_cntrl_meter_v7_s& cp() { return m.s().nb.v7_s.cntrl; }
    void prop(ae_prop_id id, int32_t v) { m.d->props[id].current = v; }
    void frame() {
        get_ae_target_preprocess(m.d);
        cal_cntrl_meter_v7_s(m.d);
    }
};

}  // namespace

// Without anchor shares in the tuning the meter runs on its built-in tables, over BV -8000 ..
// 10000: their values at the rows, linear between them (BV 0 and 1500) and held beyond the ends.
TEST(CntrlMeter, BuiltInThresholdsOverBv) {
    struct Case { int32_t bv; int32_t dt, mt, ft, bt, tone, dark, dgain; } cases[] = {
        {-9000, 40, 343, 600, 2000, 2048, 2048, 2048},
        {-8000, 40, 343, 600, 2000, 2048, 2048, 2048},
        {0, 40, 1389, 1500, 2400, 4096, 2048, 2048},
        {1500, 50, 1420, 1650, 2500, 5120, 2048, 2560},
        {7000, 80, 1700, 2400, 3000, 6144, 2048, 3072},
        {10000, 80, 1800, 2400, 3400, 6144, 2048, 4096},
        {12000, 80, 1800, 2400, 3400, 6144, 2048, 4096},
    };
    for (const auto& c : cases) {
        CpFixture f;
        std::string& log = capture_log(0);
        f.m.s().metering.bv.real_x1000 = c.bv;
        f.frame();
        const ae_cntrl_meter_v7_s& cp = f.cp();
        EXPECT_EQ(cp.db_fail, 1);
        EXPECT_EQ(cp.thd[AE_CP_DT], c.dt) << c.bv;
        EXPECT_EQ(cp.thd[AE_CP_MT], c.mt) << c.bv;
        EXPECT_EQ(cp.thd[AE_CP_FP], c.ft) << c.bv;
        EXPECT_EQ(cp.thd[AE_CP_BT], c.bt) << c.bv;
        EXPECT_EQ(cp.thd[AE_CP_GCT], 4095);
        EXPECT_EQ(cp.max_tone_gain, c.tone) << c.bv;
        EXPECT_EQ(cp.max_dark_gain, c.dark) << c.bv;
        EXPECT_EQ(cp.max_dgain, c.dgain) << c.bv;
        // The missing tuning is reported by the anchors, the thresholds and the colour step.
        EXPECT_EQ(count_of(log, kDbFail), 3u) << log;
    }
}

// The tables themselves: their anchor values at the BV rows.
TEST(CntrlMeter, BuiltInTables) {
    const int32_t bv[] = {-8000, -5000, 0, 3000, 5000, 7000, 8000, 10000};
    const int32_t bt[] = {2000, 2200, 2400, 2600, 2800, 3000, 3200, 3400};
    const int32_t mt[] = {343, 343, 1389, 1451, 1640, 1700, 1800, 1800};
    const int32_t ft[] = {600, 900, 1500, 1800, 2100, 2400, 2400, 2400};
    const int32_t dt[] = {40, 40, 40, 60, 60, 80, 80, 80};
    const int32_t tone[] = {2048, 2048, 4096, 6144, 6144, 6144, 6144, 6144};
    const int32_t dgain[] = {2048, 2048, 2048, 3072, 3072, 3072, 4096, 4096};
    for (int i = 0; i < AE_CP_BUILTIN_POINTS; ++i) {
        EXPECT_EQ(ae_cp_builtin_bv[i], bv[i]);
        EXPECT_EQ(ae_cp_builtin_bt_thd[i], bt[i]);
        EXPECT_EQ(ae_cp_builtin_mt_thd[i], mt[i]);
        EXPECT_EQ(ae_cp_builtin_ft_thd[i], ft[i]);
        EXPECT_EQ(ae_cp_builtin_dt_thd[i], dt[i]);
        EXPECT_EQ(ae_cp_builtin_max_tone_gain[i], tone[i]);
        EXPECT_EQ(ae_cp_builtin_max_dark_gain[i], 2048);
        EXPECT_EQ(ae_cp_builtin_max_dgain[i], dgain[i]);
    }
}

// The tuning counts as present when either anchor mid share is set: its tables then give the
// thresholds (each column over BV first, then over the dynamic range), and nothing is reported.
TEST(CntrlMeter, TuningTablesWhenPresent) {
    CpFixture f;
    std::string& log = capture_log(0);
    ae_meter_Param& p = f.m.t().meter;
    p.cp_mid_pct[1] = 600;
    p.cp_dark_pct = 200;
    p.cp_bright_pct = 70;
    p.cp_gct_pct = 5;
    p.cp_dr_mid_pct[1] = 600;
    p.cp_dr_dark_pct = 200;
    p.cp_dr_bright_pct = 70;
    // MT over BV {0, 2000} and B2M {0, 10000}: rows {1000, 2000} and {3000, 4000}.
    ae_cp_thd_table& t = p.cp_mt_thd;
    t.bv_points = 2;
    t.x_points = 2;
    t.bv[0] = 0;
    t.bv[1] = 2000;
    t.x[0] = 0;
    t.x[1] = 10000;
    const int32_t thd[4] = {1000, 2000, 3000, 4000};
    for (int i = 0; i < 4; ++i) t.thd[i] = thd[i];
    f.m.s().metering.bv.real_x1000 = 1000;
    f.frame();
    const ae_cntrl_meter_v7_s& cp = f.cp();
    EXPECT_EQ(cp.db_fail, 0);
    const int32_t at_bv[2] = {2000, 3000};
    const int32_t axis[2] = {0, 10000};
    EXPECT_EQ(cp.thd[AE_CP_MT], interpo_multi_seg_lin(axis, at_bv, cp.b2m, 2));
    EXPECT_EQ(cp.thd[AE_CP_FP], 0);  // no face
    EXPECT_EQ(cp.thd[AE_CP_BLD], 0);
    EXPECT_EQ(count_of(log, kDbFail), 0u);
}

// Edges of the gains: an anchor of 16 or less counts as 16; process_min left at 0 is 1 and
// bounds the tone gain by the MT threshold x 1024 without a face; the debug thresholds win.
TEST(CntrlMeter, GainEdges) {
    CpFixture f;
    capture_log(0);
    one_bin(f.buf.hist(), kLeY, 2, 1000);  // dark and mid tones of 8
    f.frame();
    const ae_cntrl_meter_v7_s& cp = f.cp();
    ASSERT_LE(cp.anchor[AE_CP_DT], 16);
    EXPECT_EQ(cp.gain[AE_CP_DT], (40 * 1024 + 8) / 16);
    EXPECT_EQ(cp.gain[AE_CP_MT], (1389 * 1024 + 8) / 16);
    EXPECT_EQ(cp.target[AE_CP_MT], 500 * cp.gain[AE_CP_MT] >> 10);
    EXPECT_EQ(cp.process_min, 1);
    EXPECT_EQ(cp.pure_min, 1);
    EXPECT_EQ(cp.tnc_gain_lim, 1389 * 1024);

    f.prop(AE_PROP_PROCESS_MIN, 4);
    f.prop(AE_PROP_MID_TONE_TH, 1000);
    f.prop(AE_PROP_DARK_TONE_TH, 100);
    f.frame();
    EXPECT_EQ(cp.process_min, 4);
    EXPECT_EQ(cp.thd[AE_CP_MT], 1000);
    EXPECT_EQ(cp.thd[AE_CP_DT], 100);
    EXPECT_EQ(cp.tnc_gain_lim, 1000 * 1024 / 4);
}

// The exposure carries what the tone curve does not: with the bright tone not limiting, the tone
// curve takes the whole mid gain and the exposure stays at CWR0; a de-flicker raise of one stop
// then lowers the tone share so that the exposure carries the raise.
TEST(CntrlMeter, DeflickerRaiseGoesToTheExposure) {
    int32_t cwr0 = 0, real = 0;
    for (int flicker = 0; flicker < 2; ++flicker) {
        CpFixture f;
        capture_log(0);
        if (flicker) {
            ae_meter_Param& p = f.m.t().meter;
            p.deflk_en_b = 1;
            p.deflk_lut_points = 2;
            p.deflk_lut_axis[0] = -100000;
            p.deflk_lut_axis[1] = 100000;
            p.deflk_lut_offset[0] = p.deflk_lut_offset[1] = 1000;
            f.m.t().hdr.als_flk_en = 1;
            f.m.s().nb.target.own.flk.als_flk_state = 1;
            f.m.s().flow.inputs.flicker_ev = 5000;
            f.m.s().common.evc.cur.ev_idx = 6000;
        }
        f.frame();
        const ae_cntrl_meter_v7_s& cp = f.cp();
        const int32_t c0 = cp.target[AE_CP_BT] < cp.target[AE_CP_MT] ? cp.target[AE_CP_BT] : cp.target[AE_CP_MT];
        if (!flicker) {
            cwr0 = c0;
            real = cp.real_gain;
            EXPECT_EQ(cp.tnc_gain, cp.real_gain);
            EXPECT_EQ(cp.cwr, cwr0);
        } else {
            EXPECT_EQ(c0, cwr0);
            EXPECT_EQ(cp.real_gain, real);
            EXPECT_EQ(cp.tnc_gain, real * cwr0 / (2 * cwr0));
            EXPECT_EQ(cp.cwr, real * cwr0 / cp.tnc_gain);
            EXPECT_GE(cp.cwr, 2 * cwr0 - 2);
        }
        EXPECT_EQ(cp.evc_gain, cp.cwr * 1024 / 500);
        EXPECT_EQ(cp.exp_cwr, 500 * cp.evc_gain >> 10);
        EXPECT_EQ(f.m.s().nb.target.cwr, static_cast<uint32_t>(cp.exp_cwr));
    }
}

// The tail position of a histogram: one bin gives that bin (the four tail means coincide); 500
// pixels at each end give 397 from the dark end and 909 from the bright end; an empty histogram
// gives 0; only bit 0 of from_bright counts.
TEST(LtmAnchor, GlobalAnchorAxis) {
    static uint32_t hist[AE_HIST_BINS];
    const int32_t sub[4] = {250, 500, 750, 1000};
    struct Case { std::initializer_list<std::pair<uint32_t, uint32_t>> bins; int32_t from_bright; int32_t want; const char* avg; } cases[] = {
        {{{300, 1000}}, 0, 300, "avg:300/300/300/300"},
        {{{300, 1000}}, 1, 300, "avg:300/300/300/300"},
        {{{0, 500}, {1023, 500}}, 0, 397, "avg:0/0/341/511"},
        {{{0, 500}, {1023, 500}}, 1, 909, "avg:1023/1023/682/511"},
        {{{0, 500}, {1023, 500}}, 2, 397, "avg:0/0/341/511"},
        {{}, 1, 0, "avg:0/0/0/0"},
    };
    for (const auto& c : cases) {
        std::string& log = capture_log(0x20);
        for (auto& b : hist) b = 0;
        for (const auto& p : c.bins) hist[p.first] = p.second;
        EXPECT_EQ(get_glb_anchor_axis(hist, sub, c.from_bright), c.want) << c.from_bright;
        EXPECT_NE(log.find(c.avg), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("is_from_bright:") + (c.from_bright & 1 ? "1" : "0")), std::string::npos);
    }
}

// G1 blends toward its new value by a weight that follows the face frame count: 100 % with no
// count, then 40 % just after a face left, 20 % at 50 and 51, 12 % at 80, 5 % from 104 on; the first call
// after init with a count takes the new value whole.
TEST(LtmAnchor, BlendWeightByFaceFrameCount) {
    struct Case { int32_t n; int32_t reset; int32_t t; } cases[] = {
        {0, 0, 100}, {-3, 0, 100}, {1, 0, 40}, {50, 0, 20}, {51, 0, 20}, {80, 0, 12},
        {104, 0, 5}, {105, 0, 5}, {500, 0, 5}, {105, 1, 100},
    };
    for (const auto& c : cases) {
        CpFixture f;
        std::string& log = capture_log(0x20);
        ae_v7_0_state& s = f.m.s();
        s.nb.v7_s.face_hold_cnt = c.n;
        s.nb.v7_s.tone.anchor.blend_reset = c.reset;
        s.nb.v7_s.tone.anchor.pre_g1 = 2000;
        s.nb.v7_s.tone.info.max_x = 4095;
        f.cp().face = 1;
        f.cp().anchor[AE_CP_FP] = 1000;
        get_unit_LTMC_anchor_v7_s(1024, f.m.d, 1000, 0);
        const int32_t bld = (c.t * 1000 + 2000 * (100 - c.t)) / 100;
        EXPECT_EQ(s.nb.v7_s.tone.anchor.pre_g1, bld) << c.n;
        EXPECT_EQ(s.nb.v7_s.tone.anchor.blend_reset, 0);
        EXPECT_NE(log.find("ltm_bld_ratio:" + std::to_string(c.t) + ",pre_g1:2000,ori_g1:1000,bld_g1:" +
                           std::to_string(bld) + "\n"),
                  std::string::npos)
            << log;
        // A face shown at its own luminance is lifted by 819000 / max_x after gamma.
        EXPECT_EQ(s.nb.v7_s.tone.info.anchor_g1, ae_gamma_on(bld, 4095) + 819000 / 4095);
    }
}

// The histogram the anchors come from, in order of preference, and the fixed positions without
// one (always reported); without a face G1 stays below half the top input.
TEST(LtmAnchor, HistogramChoice) {
    struct Case { int32_t ltms; uint32_t se_mix; uint32_t se_y; const char* line; } cases[] = {
        {1, 1000, 1000, "[get_unit_LTMC_anchor_v7_s] using ltms"},
        {0, 1000, 1000, "[get_unit_LTMC_anchor_v7_s] using hist_rgb_se"},
        {0, 1, 1000, "[get_unit_LTMC_anchor_v7_s] using hist_y_se"},
        {0, 1, 1, "[get_unit_LTMC_anchor_v7_s] Warning, no match hist\n"},
    };
    for (const auto& c : cases) {
        CpFixture f;
        std::string& log = capture_log(c.ltms == 0 && c.se_y == 1 ? 0 : 0x20);
        one_bin(f.buf.hist(), kSeMix, 20, c.se_mix);
        one_bin(f.buf.hist(), kSeY, 20, c.se_y);
        ae_cntrl_meter_v7_s& cp = f.cp();
        cp.ltms_val = c.ltms;
        cp.ltms_ratio = 1000;
        cp.ev_comp_gain = 1024;
        cp.ltms_hist[4 * 50 + 3] = 100;
        ae_tone_curve_info& info = f.m.s().nb.v7_s.tone.info;
        info.max_x = 4095;
        get_unit_LTMC_anchor_v7_s(1024, f.m.d, 1000, 1);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        const int32_t g1_bin = c.ltms ? 203 : c.se_y == 1 ? 128 : 20;
        const int32_t g2_bin = c.ltms ? 203 : c.se_y == 1 ? 512 : 20;
        const int32_t le_max = ae_gamma_on(4095, 4095);
        int32_t g1 = ae_gamma_on(g1_bin * 64 > 4095 ? 4095 : g1_bin * 64, 4095);
        if (g1 > le_max / 2) g1 = le_max / 2;
        EXPECT_EQ(info.anchor_g1, g1);
        EXPECT_EQ(info.anchor_g2, ae_gamma_on(g2_bin * 64 > 4095 ? 4095 : g2_bin * 64, 4095));
    }
}

// The LTM curve: with le_max 4095 the y anchors are the x anchors (G2 raised to le_max); an anchor G1 of 0 leaves no
// toe (the curve is the Bezier squeezed by 4095 / 4096); a G1 inside the range gives a straight
// toe from (0, 0) to (G1, its curve value).
TEST(LtmAnchor, CurveToeAndStretch) {
    struct Case { int32_t g1; int32_t g2; } cases[] = {{0, 2000}, {1024, 3000}};
    for (const auto& c : cases) {
        CpFixture f;
        std::string& log = capture_log(0x20);
        ae_tone_curve_info& info = f.m.s().nb.v7_s.tone.info;
        info.anchor_g1 = c.g1;
        info.anchor_g2 = c.g2;
        int32_t ltm[AE_TONE_POINTS], xs[31], ys[31];
        get_unit_gama_LTMC_V0_v7_s(4095, f.m.d, ltm, xs, ys);
        const std::string anchors = "0 " + std::to_string(c.g1) + " 4095 4095 \n";
        EXPECT_NE(log.find("[get_unit_gama_LTMC_V0_v7_s] anchorX gama " + anchors), std::string::npos) << log;
        EXPECT_NE(log.find("[get_unit_gama_LTMC_V0_v7_s] anchorY gama " + anchors), std::string::npos) << log;
        EXPECT_EQ(xs[30], 4095);
        EXPECT_EQ(ys[30], 4095);
        EXPECT_EQ(xs[0], 0);
        EXPECT_EQ(ltm[0], 0);
        int32_t g1_y = 0;
        if (c.g1 > 0) ae_resample_polyline(xs, ys, 31, &c.g1, 1, &g1_y);
        EXPECT_NE(log.find("gama ltm_g1_y " + std::to_string(g1_y) + " \n"), std::string::npos) << log;
        EXPECT_EQ(ltm[16], g1_y + ((4095 * (4095 - g1_y)) >> 12));
        if (c.g1 == 1024) {
            EXPECT_EQ(ltm[2], interpo_one_seg_lin(0, 1024, 0, g1_y, 512));  // on the toe
        } else {
            EXPECT_EQ(g1_y, 0);
        }
    }
}

// The LTM statistic: its ratio (Q8) and its 256 bins spread to every fourth bin of the LTM
// histogram; a frame without one (ratio 0) keeps the previous flag and ratio; the debug property
// switches it off; the face frame counter reloads with a face and counts down to 0 without.
TEST(TargetPreprocess, LtmStatisticAndFaceCounter) {
    CpFixture f;
    capture_log(0);
    uint8_t* ext = f.buf.bytes.data() + AE_STAT_EXT0_OFFSET;
    StatBuffer::put(ext + AE_LTM_STAT_RATIO, 128);
    StatBuffer::put(ext + AE_LTM_STAT_BINS + 4 * 10, 70);
    StatBuffer::put(ext + AE_LTM_STAT_BINS + 4 * 255, 30);
    f.prop(AE_PROP_FACE_FRAME_CNT, 105);
    f.m.s().face_track.fy.face_valid = 1;
    get_ae_target_preprocess(f.m.d);
    ae_cntrl_meter_v7_s& cp = f.cp();
    EXPECT_EQ(cp.ltms_val, 1);
    EXPECT_EQ(cp.ltms_ratio, 500);
    EXPECT_EQ(cp.ltms_hist[43], 70u);
    EXPECT_EQ(cp.ltms_hist[1023], 30u);
    EXPECT_EQ(cp.ltms_hist[40], 0u);
    EXPECT_EQ(cp.hist_cnt, 100);
    EXPECT_EQ(cp.ev_comp_gain, 1024);
    EXPECT_EQ(f.m.s().nb.v7_s.face_hold_cnt, 105);

    StatBuffer::put(ext + AE_LTM_STAT_RATIO, 0);
    f.m.s().face_track.fy.face_valid = 0;
    get_ae_target_preprocess(f.m.d);
    EXPECT_EQ(cp.ltms_val, 1);
    EXPECT_EQ(cp.ltms_ratio, 500);
    EXPECT_EQ(f.m.s().nb.v7_s.face_hold_cnt, 104);

    f.prop(AE_PROP_LTMS_DISABLE, 1);
    f.m.s().nb.v7_s.face_hold_cnt = 1;
    get_ae_target_preprocess(f.m.d);
    EXPECT_EQ(cp.ltms_val, 0);
    get_ae_target_preprocess(f.m.d);
    EXPECT_EQ(f.m.s().nb.v7_s.face_hold_cnt, 0);
}

// Over a few frames of a changing scene: the 32 words the debug record images from the DT anchor
// on hold the anchors at words 0..5, the thresholds at 8..13 and the targets at 24..29, each
// target the CWV times its gain from its threshold and anchor.
TEST(CntrlMeter, DebugWordsOverFrames) {
    CpFixture f;
    capture_log(0);
    const uint32_t cwv[] = {300, 500, 900};
    const uint32_t bt_bin[] = {20, 150, 400};
    for (int frame = 0; frame < 3; ++frame) {
        f.m.s().metering.stat.cwv_y = cwv[frame];
        one_bin(f.buf.hist(), kSeMix, bt_bin[frame], 1000);
        f.frame();
        const ae_cntrl_meter_v7_s& cp = f.cp();
        const int32_t* words = cp.anchor;
        EXPECT_EQ(words[0], cp.anchor[AE_CP_DT]);
        for (int k = 0; k < AE_CP_ANCHORS; ++k) {
            const int32_t y = words[k] <= 16 ? 16 : words[k];
            const int32_t gain = (words[8 + k] * 1024 + y / 2) / y;
            EXPECT_EQ(words[16 + k], gain) << frame << " " << k;
            EXPECT_EQ(words[24 + k], static_cast<int32_t>(cwv[frame] * static_cast<uint32_t>(gain) >> 10)) << frame;
        }
        EXPECT_EQ(words[13], 4095);  // GCT threshold
        EXPECT_GE(words[5], 4095);   // GCT anchor
        EXPECT_EQ(words[AE_CP_BT], 64 * static_cast<int32_t>(bt_bin[frame]));  // a bin is 4 codes, x16 scale
        EXPECT_EQ(cp.evc_gain, cp.cwr * 1024 / static_cast<int32_t>(cwv[frame]));
    }
}

// With a face the meter hands its face flag to the face weighting and blends by the probability
// it leaves: BLD between the face luminance and MT, its threshold between FT and MT; the face's
// group (FP, FT) and BLD take the mid tone's place in the exposure.
TEST(CntrlMeter, FaceBlendsTheMidTone) {
    CpFixture f;
    capture_log(0);
    ae_v7_0_state& s = f.m.s();
    s.face_track.fy.face_valid = 1;
    s.face_track.fy.meter_fdy = 800;
    f.m.t().face.link_size.points = 1;
    f.m.t().face.link_size.y[0] = 512;  // size probability 1/2, BV and location 1
    f.frame();
    const ae_cntrl_meter_v7_s& cp = f.cp();
    EXPECT_EQ(cp.face, 1);
    EXPECT_EQ(s.face_track.weighting.cntrl_face, 1);
    EXPECT_EQ(s.face_track.weighting.total_prob, 512);
    EXPECT_EQ(cp.anchor[AE_CP_FP], 800);
    EXPECT_EQ(cp.anchor[AE_CP_BLD], (800 * 512 + cp.anchor[AE_CP_MT] * 512) >> 10);
    EXPECT_EQ(cp.thd[AE_CP_FP], 1500);
    EXPECT_EQ(cp.thd[AE_CP_BLD], (1500 * 512 + 1389 * 512) >> 10);
    const int32_t cwr0 = cp.target[AE_CP_BT] < cp.target[AE_CP_BLD] ? cp.target[AE_CP_BT] : cp.target[AE_CP_BLD];
    EXPECT_EQ(cp.real_gain, ((cp.gain[AE_CP_BLD] * 500) & ~1023) / cwr0);
    EXPECT_EQ(cp.tnc_gain_lim, (cp.gain[AE_CP_BLD] * 500) & ~1023);
}

// The customer values: without histograms nothing changes; otherwise the mid tone of the long
// exposure, the top of the tone range from the brightest 5 per mille (at least 4095), the face
// luminance as FP, and a zero working LTM curve; the SE Y histogram is the last choice, and with
// none the top is 4095.
TEST(CustAeInfo, MidTopAndZeroLtm) {
    struct Case { uint32_t se_mix; uint32_t se_y; const char* line; int32_t max_x; } cases[] = {
        {1000, 1000, "", 400 * 4 * 16},
        {1, 1000, "[cal_cust_ae_info] using hist_y_se", 300 * 4 * 16},
        {1, 1, "[cal_cust_ae_info] Warning, no match hist\n", 4095},
    };
    for (const auto& c : cases) {
        CpFixture f;
        std::string& log = capture_log(c.se_y == 1 ? 0 : 0x20);
        one_bin(f.buf.hist(), kSeMix, 400, c.se_mix);
        one_bin(f.buf.hist(), kSeY, 300, c.se_y);
        ae_tone_state_v7_s& tone = f.m.s().nb.v7_s.tone;
        for (auto& v : tone.ltm) v = 7;
        f.m.s().face_track.fy.meter_fdy = 321;
        cal_cust_ae_info(f.m.d);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        EXPECT_EQ(tone.info.max_x, c.max_x);
        EXPECT_EQ(tone.info.mid_lnr, 400);  // bin 100
        EXPECT_EQ(tone.info.mid, ae_gamma_on(400, 4095));
        EXPECT_EQ(f.cp().anchor[AE_CP_FP], 321);
        for (int32_t v : tone.ltm) EXPECT_EQ(v, 0);
    }
    CpFixture none;
    none.m.s().stat_links.main.hist = nullptr;
    none.m.s().nb.v7_s.tone.info.max_x = 5;
    cal_cust_ae_info(none.m.d);
    EXPECT_EQ(none.m.s().nb.v7_s.tone.info.max_x, 5);
}

// The meter measures the frame's colour itself: an R-dominant block gives the red saturation the
// suppression table reads, and with colour detection off nothing is suppressed.
TEST(CntrlMeter, ColourDetectionFeedsTheSuppression) {
    CpFixture f;
    capture_log(0);
    ae_v7_0_state& s = f.m.s();
    s.metering.bin.map.bin_w = 1;
    s.metering.bin.map.bin_h = 1;
    s.metering.bin.r[0] = 100;
    s.metering.bin.g[0] = 50;
    s.metering.bin.b[0] = 0;
    ae_meter_Param& m = f.m.t().meter;
    m.color_en = 1;
    m.color_pct = 1000;
    m.sat_points = 2;
    m.sat_axis[0] = 0;
    m.sat_axis[1] = 1023;
    m.r_sup[0] = 1024;
    m.r_sup[1] = 512;
    f.frame();
    EXPECT_GT(s.color.sat[1], 0);
    EXPECT_LT(f.cp().r_sup_str, 1024);

    m.color_en = 0;
    f.frame();
    EXPECT_EQ(s.color.sat[1], 0);
    EXPECT_EQ(f.cp().r_sup_str, 1024);
}

// Colour suppression and its BV probability far outside their ranges (tuning is outside input):
// the product of the three strengths and the blend of normal and pure targets saturate instead of
// overflowing 64 bits. The exports fuzzer's reproducer:
// fuzz/regressions/ae_exports/colour_suppression_extreme.bin.
TEST(CntrlMeter, ColourSuppressionSaturatesOnExtremeTuning) {
    // The blend over exact 128-bit arithmetic, held to int32.
    auto blend = [](int64_t normal, int64_t pure, int64_t prob) {
        const __int128 v = (static_cast<__int128>(normal) * (1024 - prob) + static_cast<__int128>(pure) * prob) >> 10;
        return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    const struct {
        int32_t sup, prob;
        int32_t sup_str;  // the strengths' product >> 20
        int32_t mid_tone;  // the mid-tone threshold's override (0: none)
    } cases[] = {
        {1024, 0, 1024, 0},
        {INT32_MAX, 512, INT32_MAX, 0},
        {INT32_MIN, 512, INT32_MIN, 0},
        {-1024, INT32_MIN, -1024, 0},
        {INT32_MAX, INT32_MIN, INT32_MAX, 0},
        {INT32_MIN, INT32_MAX, INT32_MIN, 0},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MAX},  // both blend terms near 2^62
    };
    for (const auto& c : cases) {
        CpFixture f;
        capture_log(0);
        f.prop(AE_PROP_MID_TONE_TH, c.mid_tone);
        ae_meter_Param& m = f.m.t().meter;
        m.sat_points = 1;
        m.r_sup[0] = m.g_sup[0] = m.b_sup[0] = c.sup;
        m.color_bv_points = 1;
        m.color_bv_prob[0] = c.prob;
        f.frame();
        const ae_cntrl_meter_v7_s& cp = f.cp();
        EXPECT_EQ(cp.color_sup_str, c.sup_str) << c.sup;
        for (int k = 0; k < AE_CP_GCT; ++k) {
            const int64_t normal = cp.saved_thd[k];
            const int64_t pure = std::clamp<int64_t>((normal * cp.color_sup_str) >> 10, INT32_MIN, INT32_MAX);
            EXPECT_EQ(cp.thd[k], blend(normal, pure, c.prob)) << c.sup << " " << c.prob << " " << k;
        }
    }
}
