// The HDR steps of platform v6_s on a v6_s instance: the mHDR ratio by BV, the mVHDR ratio with
// its smoothing, stability and exposure split, the alignment of a shorter exposure, the HDR EV
// setting queue and the HDR ISO, and a few frames of the HDR words per target mode.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "ae_hdr_steps_v7_0.h"
#include "ae_hdr_v6_s.h"
#include "ae_hdr_table_fill.h"
#include "ae_log_capture.h"
#include "ae_v6_s_fixture.h"

namespace ae_hdr_v6_s_test {

namespace {

constexpr uint32_t kLogHdr = 0x200u;

struct Hdr : ae_v6_s_test::Instance {
    Hdr() {
        EXPECT_EQ(init_full(), 1);
        ae_v6_s_algo& a = algo();
        a.device.exp_unit = 1000;  // ns
        a.device.min_exp_us = 20;
        a.device.gain_step = 1;
        a.flow.sensor_mode = 0;
        a.flow.flicker_mode = 0;
        a.flow.flicker_auto = 0;
    }
    ae_hdr_Param& t() { return nvram->hdr; }
    ae_hdr_run_v6_s& run() { return algo().hdr.run; }
    uint32_t* ratio() { return algo().hdr.ratio; }
    const ae_hdr_ev_setting_v6_s& out() { return algo().hdr.out; }
    void le(uint32_t exp, uint32_t afe, uint32_t isp = 1024) { algo().cur = {exp, afe, isp, 0}; }
    void mode(int32_t m) { algo().flow.target_mode = m; }
    void frame() { update_hdr_ratio_v6_s(data.get()); }
};

// A v6_s device block with its sensor gain limits and step.
ae_device_block_v6_s device(uint32_t min_gain, uint32_t max_gain, uint32_t step) {
    ae_device_block_v6_s dev = {};
    dev.min_gain = min_gain;
    dev.max_gain = max_gain;
    dev.gain_step = step;
    return dev;
}

int count_of(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace

// mHDR: the ratio steps by BV index (HDR BV + 55) / 10 and the LE's multiple of the flicker base.
// Index 9 is the first with k = 2; an exposure under half a base stays 1x rather than 0x.
// The init sets the flicker bases, and the test's record gives none of its own: 8,335 us here.
TEST(HdrV6sRatio, MhdrRatioByBvIndex) {
    struct Case {
        int32_t bv;
        uint32_t le;
        uint32_t ratio, se;
    } cases[] = {
        {40, 2 * 8335, 2000, 8335},        // index 9, LE = 2 x base
        {50, 2 * 8335, 2000, 8335},        // index 10
        {34, 2 * 8335, 1000, 2 * 8335},    // index 8: k = 1
        {-60, 3 * 8335, 1000, 3 * 8335},   // index 0 (clamped)
        {60, 3 * 8335, 3000, 3 * 8335 / 2},  // index 11: k = 4 above the LE: r = LE / base = 3
        {60, 8 * 8335, 4000, 2 * 8335},    // index 11: k = 4, s = 2 bases, r = 4
        {500, 64 * 8335, 4000, 16 * 8335}, // index clamped to 18
        {40, 100, 1000, 100},              // shorter than half a base: 1x
    };
    for (const Case& c : cases) {
        Hdr h;
        h.mode(2);
        h.le(c.le, 2048);
        h.run().hdr_bv = c.bv;
        h.frame();
        EXPECT_EQ(h.ratio()[AE_V6_S_HDR_CURRENT], c.ratio) << c.bv << " " << c.le;
        EXPECT_EQ(h.out().e[AE_HDR_EXP_SE].exp, c.se) << c.bv << " " << c.le;
        EXPECT_EQ(h.out().e[AE_HDR_EXP_LE].exp, c.le);
        EXPECT_EQ(h.out().ratio, c.ratio);
    }
}

// The 50 Hz base applies for flicker mode 1; a mode that names neither base says so and uses 60 Hz.
TEST(HdrV6sRatio, MhdrFlickerBase) {
    Hdr h;
    std::string& log = capture_log(kLogHdr);
    h.mode(2);
    h.run().hdr_bv = 40;
    h.le(2 * 9995, 1024);
    h.algo().flow.flicker_mode = 1;
    h.algo().flow.flicker_auto = 2;
    h.frame();
    EXPECT_EQ(h.out().e[AE_HDR_EXP_SE].exp, 9995u);
    EXPECT_EQ(log.find("FlickerDetect"), std::string::npos);
    h.algo().flow.flicker_mode = 3;
    h.frame();
    EXPECT_NE(log.find("[get_mhdr_ratio] FlickerDetect, FlickerMode:3, AEAutoFlickerMode:2\n"), std::string::npos);
}

namespace {

// A mode-6 instance whose histogram decision moves the real ratio by the increase table.
struct Mvhdr : Hdr {
    Mvhdr() {
        mode(6);
        le(40000, 1024);
        t().hist_rt_en = 1;
        t().oe1_band[0] = 800;   // bins 200..255
        t().oe1_band[1] = 1023;
        t().oe2_band[0] = 800;
        t().oe2_band[1] = 1023;
        t().rtsm_max_v6_s = 16000;
        table(&t().max_rt, {{0, 16000}});
        table(&t().min_rt, {{0, 1000}});
        table(&t().inc, {{0, 0}, {1000, 1000}});
        t().stb_in_up = t().stb_in_dn = 50;
        t().stb_out_up = t().stb_out_dn = 100;
        t().stb_frm = 3;
        t().exp_trans = 1;
        t().oe1_tgt = 100;
        ratio()[AE_V6_S_HDR_REAL] = 2000;
        ratio()[AE_V6_S_HDR_PREVIOUS] = 2000;
    }
    // A histogram with share per mille of its 1000 counts in the top bin.
    void bright(uint32_t share) {
        memset(run().full_hist, 0, sizeof run().full_hist);
        run().full_hist[255] = share;
        run().full_hist[10] = 1000 - share;
    }
};

}  // namespace

// An empty histogram counts a total of 1 (logged): the shares are 0 and the ratio stays in range.
TEST(HdrV6sRatio, MvhdrEmptyHistogramCountsOne) {
    Mvhdr h;
    std::string& log = capture_log(0);
    h.frame();
    EXPECT_NE(log.find("[get_mvhdr_ratio] Error, m_pu4mHdrFullYHist Total Count:0\n"), std::string::npos);
    EXPECT_EQ(h.run().oe1_rt, 0);
    EXPECT_GE(h.ratio()[AE_V6_S_HDR_CURRENT], 1000u);
}

// The manual ratio word is the smoothed ratio when it lies in 1000..64000, ignored above.
TEST(HdrV6sRatio, ManualRatioWithinLimits) {
    struct Case {
        uint32_t manual;
        bool used;
    } cases[] = {{64000, true}, {64001, false}, {1000, true}, {999, false}};
    for (const Case& c : cases) {
        Mvhdr h;
        h.bright(0);
        h.run().manual_ratio = c.manual;
        h.t().stb_frm = 100;
        h.run().oe1_rt = 0;
        h.t().exp_trans = 0;  // shutter first: the SE gain carries the ratio
        h.le(40000, 65536);
        h.algo().device.max_gain = 65536;
        std::string& log = capture_log(kLogHdr);
        h.frame();
        const std::string line = "[set_mhdr_ratio_smooth] manual_ratio:" + std::to_string(c.manual) + "\n";
        EXPECT_EQ(log.find(line) != std::string::npos, c.used) << c.manual;
        if (c.used) {
            EXPECT_NE(log.find("Ratio:" + std::to_string(c.manual) + "/"), std::string::npos) << log;
        }
    }
}

// Stability: inside the enter band the count grows; from the frame it reaches the stable frame
// count the ratio is held at the previous ratio, and leaving the stay band lets it move again.
TEST(HdrV6sRatio, MvhdrStabilityHoldsPreviousRatio) {
    Mvhdr h;
    h.bright(100);  // oe1 = 100 per mille = target
    uint32_t seen[4];
    for (int f = 0; f < 4; ++f) {
        h.ratio()[AE_V6_S_HDR_REAL] = 2000 + 500 * f;  // the real ratio moves; the decision follows it
        h.frame();
        seen[f] = h.ratio()[AE_V6_S_HDR_CURRENT];
        EXPECT_EQ(h.run().stb_cnt, f < 3 ? f + 1 : 3) << f;
    }
    EXPECT_EQ(h.run().stb_state, 1);
    EXPECT_EQ(seen[0], 2100u);  // real ratio + the increase at oe1 = 100
    EXPECT_EQ(seen[1], 2600u);
    EXPECT_EQ(seen[2], 2600u);  // the frame the count reaches 3 takes the previous ratio
    EXPECT_EQ(seen[3], 2600u);  // and holds it
    h.bright(400);  // far outside the stay band
    h.ratio()[AE_V6_S_HDR_REAL] = 4000;
    h.frame();
    EXPECT_EQ(h.run().stb_state, 0);
    EXPECT_EQ(h.run().stb_cnt, 0);
    EXPECT_GT(h.ratio()[AE_V6_S_HDR_CURRENT], seen[3]);
}

// The decrease and the highlight and BV decreases are products of tuning tables and the ratio:
// at the int32 top they pass 64 bits and are held (they overflowed), a decrease past the ratio
// reads as the negative ratio it is and a held product as the range's top.
TEST(HdrV6sRatio, MvhdrTableProductsAtTheEnds) {
    for (int k = 0; k < 2; ++k) {
        Mvhdr h;
        h.bright(0);  // oe1 = 0, below its target: the decrease
        h.t().rule2_en = k == 0 ? 1 : 0;
        table(&h.t().dec, {{0, k == 0 ? INT32_MAX : 0}});
        table(&h.t().oe_wt, {{0, INT32_MAX}});
        if (k == 1) {
            h.t().bv_dec_en = 1;
            h.t().hl_dec_en = 1;
            table(&h.t().bv_dec, {{0, INT32_MAX}});
            table(&h.t().hl_dec, {{0, INT32_MAX}});
        }
        h.ratio()[AE_V6_S_HDR_REAL] = 4000;
        std::string& log = capture_log(kLogHdr);
        h.frame();
        EXPECT_EQ(log.find("[get_mvhdr_ratio] Error, negative ratio cur:") != std::string::npos, k == 0) << k;
        EXPECT_GE(h.ratio()[AE_V6_S_HDR_TARGET], 1000u) << k;
        EXPECT_LE(h.ratio()[AE_V6_S_HDR_TARGET], 16000u) << k;
        if (k == 1) {
            EXPECT_EQ(h.ratio()[AE_V6_S_HDR_TARGET], 16000u);
        }
    }
}

// A ratio of exactly 1000 gives the LE only: ME and SE are the LE setting.
TEST(HdrV6sRatio, MvhdrUnityRatioGivesLeOnly) {
    Mvhdr h;
    h.t().hist_rt_en = 0;  // target = current = 1000
    h.ratio()[AE_V6_S_HDR_PREVIOUS] = 1000;
    h.le(30000, 3000, 2048);
    h.frame();
    EXPECT_EQ(h.ratio()[AE_V6_S_HDR_CURRENT], 1000u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(h.out().e[k].exp, 30000u) << k;
        EXPECT_EQ(h.out().e[k].afe_gain, 3000u) << k;
    }
}

// The split's product E x G x 1000 passes 32 bits for long exposures at high gain, and a zero
// minimum exposure counts as 1 us instead of dividing by zero.
TEST(HdrV6sRatio, MvhdrSplitIn64BitsWithExposureFloor) {
    struct Case {
        uint32_t exp, afe, min_exp_us, ratio;
        uint32_t se_exp, se_afe, achieved;
    } cases[] = {
        // 1 s at 64x: P = 6.6e13. Gain first: x = E / 4 = 250,000, taken down to whole 60 Hz
        // bases of the instance (8,330 us): 249,900; the gain keeps the product.
        {1000000, 65536, 20, 4000, 249900, 65562, 4000},
        // The exposure and gain floors meet: SE = (Emin, Gmin) and the ratio is P / (Gmin x Emin).
        {50, 1024, 0, 64000, 1, 1024, 50000},
    };
    for (const Case& c : cases) {
        Mvhdr h;
        h.t().hist_rt_en = 0;
        h.run().manual_ratio = c.ratio;
        h.algo().device.min_exp_us = c.min_exp_us;
        h.algo().device.max_gain = 1u << 20;
        h.le(c.exp, c.afe);
        h.frame();
        EXPECT_EQ(h.out().e[AE_HDR_EXP_SE].exp, c.se_exp) << c.exp;
        EXPECT_EQ(h.out().e[AE_HDR_EXP_SE].afe_gain, c.se_afe) << c.exp;
        if (c.min_exp_us == 0) {
            EXPECT_EQ(h.ratio()[AE_V6_S_HDR_CURRENT], c.achieved);
        }
    }
}

// The alignment of a shorter exposure: a ratio of 9000 is aligned as 8000; an exposure below one
// flicker base lies on the unit grid only; one above it is taken down to whole bases first.
TEST(HdrV6sAlign, RatioCapAndExposureGrid) {
    const ae_device_block_v6_s dev = device(1024, 16384, 1);
    ae_hdr_align_in_v6_s in = {1000, 64000, 0, 20000, 80000000, 1000, 1, nullptr, &dev};
    const ae_hdr_align_exp_v6_s lng = {80000000, 1024};
    ae_hdr_align_exp_v6_s out = {};
    EXPECT_EQ(dbg_hdr_ev_set_align_v6_s(lng, &out, 9000, in), 8000u);
    EXPECT_EQ(out.exp, 10000000u);
    // With a flicker base the 10 ms come down to one whole 60 Hz base.
    in.flk_base = 8333000;
    EXPECT_EQ(dbg_hdr_ev_set_align_v6_s(lng, &out, 9000, in), 9600u);
    EXPECT_EQ(out.exp, 8333000u);
    uint64_t o = 0, u = 0, d = 0;
    ae_vhdr_get_exposure(5000400, 20000, 80000000, 1000, 8333000, &o, &u, &d);
    EXPECT_EQ(o, 5000000u);
    EXPECT_EQ(u, 5001000u);
    EXPECT_EQ(d, 4999000u);
    ae_vhdr_get_exposure(17000000, 20000, 80000000, 1000, 8333000, &o, &u, &d);
    EXPECT_EQ(o, 16666000u);
    // Below the floor: everything at the floor.
    ae_vhdr_get_exposure(100, 20000, 80000000, 1000, 8333000, &o, &u, &d);
    EXPECT_EQ(o, 20000u);
    EXPECT_EQ(d, 20000u);
    // A ratio of at most 1000 with the long exposure above the floor keeps the long exposure.
    EXPECT_EQ(dbg_hdr_ev_set_align_v6_s(lng, &out, 900, in), 1000u);
    EXPECT_EQ(out.exp, lng.exp);
}

// Gain first: a wanted exposure below the minimum takes the minimum and the gain keeps the
// product; shutter first keeps the exposure and splits the gain.
TEST(HdrV6sAlign, GainFirstAndShutterFirst) {
    const ae_device_block_v6_s dev = device(1024, 65536, 1);
    ae_hdr_align_in_v6_s in = {1000, 64000, 10000000, 1000000, 4000000, 1000, 1, nullptr, &dev};
    const ae_hdr_align_exp_v6_s lng = {4000000, 8192};
    ae_hdr_align_exp_v6_s out = {};
    EXPECT_EQ(dbg_hdr_ev_set_align_gain(lng, &out, 8000, in), 8000u);
    EXPECT_EQ(out.exp, 1000000u);
    EXPECT_EQ(out.afe_gain, 4096u);
    in.method = 0;
    EXPECT_EQ(dbg_hdr_ev_set_align_v6_s(lng, &out, 4000, in), 4000u);
    EXPECT_EQ(out.exp, 4000000u);
    EXPECT_EQ(out.afe_gain, 2048u);
}

// Twin check: the v6_s gain split is the shared operation under its own log tag.
TEST(HdrV6sTwin, AfeGainSplitMatchesV70) {
    const ae_device_block_v6_s dev6 = device(1024, 8192, 64);
    ae_device_info dev7 = {};
    dev7.min_gain = 1024;
    dev7.max_gain = 8192;
    dev7.gain_step = 64;
    std::string& log = capture_log(kLogHdr);
    for (uint32_t g : {0u, 1000u, 1500u, 3000u, 9000u}) {
        uint32_t a[3], b[3];
        ae_vhdr_get_afe_gain_v6_s(g, &a[0], &a[1], &a[2], nullptr, &dev6);
        ae_vhdr_get_afe_gain_v7_0(g, &b[0], &b[1], &b[2], nullptr, &dev7);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i], b[i]) << g;
    }
    EXPECT_EQ(count_of(log, "[ae_vhdr_get_afe_gain_v6_s] afe_o/u/d/i:"), 5);
    EXPECT_EQ(count_of(log, "[ae_vhdr_get_afe_gain_v7_0] afe_o/u/d/i:"), 5);
}

// Ratio from exposure x gain pairs, the three setting ratios and their zero-divisor fallback.
TEST(HdrV6sRatio, RatioFromExposureAndGain) {
    EXPECT_EQ(ae_vhdr_cal_rto_from_exp_afe_v6_s(8000, 1024, 1000, 1024), 8000u);
    EXPECT_EQ(ae_vhdr_cal_rto_from_exp_afe_v6_s(3, 1024, 2, 1024), 1500u);
    EXPECT_EQ(ae_vhdr_cal_rto_from_exp_afe_v6_s(8000, 1024, 0, 1024), 1000u);
    EXPECT_EQ(ae_vhdr_cal_rto_from_exp_afe_v6_s(UINT32_MAX, UINT32_MAX, 1, 1), UINT32_MAX);
    ae_hdr_ev_setting_v6_s s = {};
    s.e[0] = {16000, 1024, 1024, 0};
    s.e[1] = {4000, 1024, 1024, 0};
    s.e[2] = {1000, 2048, 1024, 0};
    uint32_t r[3];
    cal_vhdr_setting_ratios_v6_s(&s, r);
    EXPECT_EQ(r[0], 4000u);
    EXPECT_EQ(r[1], 2000u);
    EXPECT_EQ(r[2], 1000u);  // no VSE
}

// A few frames per target mode: the output image's HDR words, the queue of the last three and its
// lines under the HDR bit; target mode 0 queues the plain NE setting at ratio 1000.
TEST(HdrV6sInstance, FramesPerTargetMode) {
    struct Case {
        int32_t mode;
        int32_t valid;
        uint32_t first_ratio;  // after the first frame
    } cases[] = {{2, 2, 2000}, {6, 2, 1000}, {9, 1, 1000}, {10, 3, 0}};
    for (const Case& c : cases) {
        Mvhdr h;
        h.t().hist_rt_en = c.mode == 6 ? 0 : 1;
        h.mode(c.mode);
        h.run().hdr_bv = 40;
        h.run().valid_exp_num = c.valid;
        h.ratio()[AE_V6_S_HDR_CURRENT] = 4000;
        h.le(2 * 8335, 1024);
        std::string& log = capture_log(kLogHdr);
        uint32_t ratios[3];
        for (int f = 0; f < 3; ++f) {
            h.frame();
            ae_hdr_ev_setting_v6_s img = h.out();
            update_hdr_ev_setting_queue_v6_s(h.data.get(), &img);
            ratios[f] = img.ratio;
            EXPECT_GE(img.ratio, 1000u) << c.mode;
            EXPECT_EQ(img.e[AE_HDR_EXP_LE].exp, 2 * 8335u) << c.mode;
            EXPECT_LE(img.e[AE_HDR_EXP_SE].exp, img.e[AE_HDR_EXP_LE].exp) << c.mode;
            EXPECT_LE(img.e[AE_HDR_EXP_ME].exp, img.e[AE_HDR_EXP_LE].exp) << c.mode;
        }
        if (c.first_ratio != 0) {
            EXPECT_EQ(ratios[0], c.first_ratio) << c.mode;
        }
        if (c.mode == 9) {
            EXPECT_EQ(h.out().e[AE_HDR_EXP_SE].exp, 20u);  // the sensor mode's shortest exposure
            EXPECT_NE(log.find("[dbg_hdr_rt] stg iso reconfig\n"), std::string::npos);
        }
        if (c.mode == 10) {
            // The staggered ratio starts from the real ratio (2000): an empty histogram without a
            // decrease table keeps it, whatever the current word held; ME lies between LE and SE.
            EXPECT_EQ(ratios[0], 2000u);
            EXPECT_GT(h.out().e[AE_HDR_EXP_ME].exp, h.out().e[AE_HDR_EXP_SE].exp);
            EXPECT_LT(h.out().e[AE_HDR_EXP_ME].exp, h.out().e[AE_HDR_EXP_LE].exp);
        }
        const ae_hdr_ev_setting_queue_v6_s& q = h.algo().hdr.queue;
        EXPECT_EQ(q.slot[0].ratio, ratios[2]);
        EXPECT_EQ(q.slot[1].ratio, ratios[1]);
        EXPECT_EQ(q.slot[2].ratio, ratios[0]);
        EXPECT_EQ(count_of(log, "[update_hdr_ev_setting_queue_v6_s] Queue0(Cur), ratio:"), 3) << c.mode;
        EXPECT_EQ(count_of(log, "[update_hdr_ev_setting_queue_v6_s] Queue2(Cur-2), ratio:"), 3) << c.mode;
    }
    // Mode 0: the plain setting, and no line without the HDR bit.
    Hdr h;
    std::string& log = capture_log(0x4);
    h.mode(0);
    h.le(5000, 2048, 3072);
    ae_hdr_ev_setting_v6_s img = {};
    img.ratio = 7000;
    update_hdr_ev_setting_queue_v6_s(h.data.get(), &img);
    EXPECT_EQ(h.algo().hdr.queue.slot[0].ratio, 1000u);
    EXPECT_EQ(h.algo().hdr.queue.slot[0].ratio2, 1000u);
    EXPECT_EQ(h.algo().hdr.queue.slot[0].e[AE_HDR_EXP_VSE].exp, 5000u);
    EXPECT_EQ(h.algo().hdr.queue.slot[0].e[AE_HDR_EXP_VSE].isp_gain, 3072u);
    EXPECT_EQ(h.algo().hdr.queue.slot[1].ratio, 1000u);  // the init's queue words
    EXPECT_EQ(log.find("[update_hdr_ev_setting_queue_v6_s]"), std::string::npos);
}

// HDR ISO: each exposure's ISO from the base ISO and both gains, scaled by the bin-sum ratio when
// binning sums; the HDR ISO is the SE ISO times the ratio word. HDR off gives nothing.
TEST(HdrV6sIso, RealIsoOfTheFourExposures) {
    Hdr h;
    h.mode(9);
    ae_hdr_ev_setting_v6_s s = {};
    s.ratio = 4000;
    s.e[0] = {8000, 2048, 1024, 0};
    s.e[1] = {4000, 2048, 1024, 0};
    s.e[2] = {2000, 1024, 2048, 0};
    s.e[3] = {2000, 1024, 1024, 0};
    uint32_t iso[4];
    EXPECT_EQ(get_hdr_real_iso_value_v6_s(h.data.get(), &s, iso), 800u);
    EXPECT_EQ(iso[0], 200u);
    EXPECT_EQ(iso[2], 200u);
    EXPECT_EQ(iso[3], 100u);
    h.run().bin_sum_en = 1;
    h.run().bin_sum_ratio = 2000;
    EXPECT_EQ(seamless_get_hdr_real_iso_v6_s(h.data.get(), &s, iso), 1600u);
    EXPECT_EQ(iso[0], 400u);
    h.mode(0);
    EXPECT_EQ(get_hdr_real_iso_value_v6_s(h.data.get(), &s, iso), 0u);
    // The host's gains and bin-sum ratio at the u32 top: the ISO times the ratio passes 64 bits (it
    // wrapped to a small ISO); held at the top, as an ISO past 32 bits is.
    h.mode(9);
    h.run().bin_sum_en = 1;
    h.run().bin_sum_ratio = 1u << 22;
    s.e[0] = {8000, 1u << 31, 1u << 31, 0};  // 100 x 2^21 x 2^21 x 2^22: 100 x 2^64, which wrapped to 0
    get_hdr_real_iso_value_v6_s(h.data.get(), &s, iso);
    EXPECT_EQ(iso[0], UINT32_MAX);
    EXPECT_EQ(iso[3], 419430u);  // 100 x 2^22 / 1000
}

namespace {

// The sensor's HDR statistics buffer: LE histogram at word 96, SE histogram at word 352.
struct SensorStat {
    uint32_t words[608] = {};
    ae_mhdr_stat_v6_s rec = {};
    SensorStat(uint32_t bx, uint32_t by) {
        rec.valid = 1;
        rec.ratio = 2000;
        rec.value[0] = bx;
        rec.value[1] = by;
        rec.sensor_buf = reinterpret_cast<uintptr_t>(words);
    }
    void le(uint32_t bin, uint32_t count) { words[96 + bin] = count; }
    void se(uint32_t bin, uint32_t count) { words[352 + bin] = count; }
};

}  // namespace

// mVHDR statistics: the LE histogram moves up by the ISP gain (2048: bin 128 lands on 255, bin
// 127 on 254), the SE histogram is the full one, and the mean level x16 is the CW value.
TEST(HdrV6sStat, LeHistogramMappedByIspGain) {
    Hdr h;
    h.mode(6);
    h.run().isp_gain = 2048;
    SensorStat s(5, 5);
    s.le(128, 100);
    s.le(127, 100);
    s.se(50, 300);
    update_mhdr_statistic_v6_s(h.data.get(), &s.rec);
    EXPECT_EQ(h.run().aoe_hist[255], 100u);
    EXPECT_EQ(h.run().aoe_hist[254], 100u);
    EXPECT_EQ(h.run().full_hist[50], 300u);
    EXPECT_EQ(h.run().aoe_sum, 200u);
    EXPECT_EQ(h.run().mhdr_cw, (255 * 100 * 16 + 254 * 100 * 16 + 100) / 200);
    EXPECT_EQ(h.ratio()[AE_V6_S_HDR_REAL], 2000u);
}

// Bad statistics: no buffer is logged and read as nothing; an empty block grid is logged and
// counts one block, so the mHDR measures divide by 1; zero weights give a weighted CW of 0.
TEST(HdrV6sStat, MissingBufferAndEmptyGrid) {
    Hdr h;
    h.mode(2);
    std::string& log = capture_log(0);
    update_mhdr_statistic_v6_s(h.data.get(), nullptr);
    EXPECT_NE(log.find("[update_mhdr_statistic_v6_s] error, no statistics(0)\n"), std::string::npos);
    SensorStat s(0, 7);
    s.le(255, 10);
    h.run().weighted_cw = 99;
    update_mhdr_statistic_v6_s(h.data.get(), &s.rec);
    EXPECT_NE(log.find("[update_mhdr_statistic_v6_s] Abnormal Block:0/7\n"), std::string::npos);
    EXPECT_NE(log.find("[update_mhdr_statistic_v6_s] The u4WeightingSum is zero\n"), std::string::npos);
    EXPECT_EQ(h.run().blocks, 1u);
    EXPECT_EQ(h.run().weighted_cw, 0);
    // One block, 10 counts in the top bin: over-exposed beyond the scale, held to 512.
    EXPECT_EQ(h.run().oe_max_bin, 512);
}

// The equivalent gain: a maximum luminance bin of 0 counts as 1, so the AOE gain is the bound x 256.
TEST(HdrV6sTarget, AoeMaxBinZeroCountsAsOne) {
    Hdr h;
    h.mode(2);
    h.nvram->meter.aoe_oe_bnd[0] = 200;
    h.nvram->meter.aoe_y_tgt[0] = 500;
    h.run().max_lumi_bin = 0;
    h.run().weighted_cw = 100;
    std::string& log = capture_log(kLogHdr);
    get_hdr_target_v6_s(h.data.get());
    EXPECT_NE(log.find("[get_hdr_eqv_gain] hdr_aoe_oe_bnd:200, u4MaxLumiBin:0, u4AOEGain:51200, hdr_aoe_y_tgt:500, "
                       "u4CWValue:100, u4Cv_TargetGain:1280\n"),
              std::string::npos)
        << log;
    // No over-exposure: the target gain (5x) wins, and the target is capped at the Y target.
    EXPECT_EQ(h.run().aoe_oe, 0);
    EXPECT_EQ(h.run().cwr, 500);
}

// The HDR BV target is the larger of the real BV and the tuning's floor, plus 50: a floor at the
// int32 top is held there (the sum overflowed).
TEST(HdrV6sTarget, BvTargetOfAFloorAtTheTop) {
    struct Case { int32_t floor, want; } cases[] = {{-100, 250}, {INT32_MAX - 50, INT32_MAX}, {INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        Hdr h;
        h.nvram->flow.bv_min = c.floor;
        h.algo().meter.real_bv_x10 = 200;
        capture_log(kLogHdr);
        update_hdr_bv_v6_s(h.data.get());
        EXPECT_EQ(h.run().bv_target, c.want) << c.floor;
    }
}

// Face BV index: below -59 index 0, from 140 index 18, else (BV + 50) / 10 over the 5-point table.
TEST(HdrV6sTarget, FaceBvIndexes) {
    struct Case {
        int32_t bv;
        int32_t value;
    } cases[] = {{-60, 100}, {-59, 100}, {0, 200}, {139, 460}, {140, 460}, {150, 460}};
    for (const Case& c : cases) {
        Hdr h;
        const int32_t tbl[5] = {100, 200, 300, 400, 500};
        memcpy(h.nvram->face.fd_lce_maxgain, tbl, sizeof tbl);
        h.run().hdr_bv = c.bv;
        interpo_face_bv_tbl_v6_s(h.data.get());
        EXPECT_EQ(h.run().face_bv_val, c.value) << c.bv;
    }
}

// Contrast link: the link mode scales the CWR by the contrast word over the reference; without it
// the CWR rises only when the reference falls below the gain-limited CWR; capture and skip states
// leave it.
TEST(HdrV6sTarget, ContrastLinkedCwr) {
    struct Case {
        int32_t mode, max_gain, state;
        int32_t cwr;
    } cases[] = {{1, 0, 0, 600}, {0, 1000, 0, 300}, {0, 100, 0, 1801}, {1, 0, 3, 300}};
    for (const Case& c : cases) {
        Hdr h;
        h.t().link_mode = c.mode;
        h.run().link_ref = 100;
        h.run().link_cwr = 200;
        h.run().link_max_gain = c.max_gain;
        h.run().flow_state = c.state;
        h.run().cwr = 300;
        get_hdr_contrast_link_cwr_v6_s(h.data.get());
        EXPECT_EQ(h.run().cwr, c.cwr) << c.mode << " " << c.max_gain << " " << c.state;
    }
}

// The mVHDR target is the BV table's at the LE BV; a CW value outside 1..4094 takes it as is.
TEST(HdrV6sTarget, MvhdrTargetByBv) {
    Hdr h;
    h.mode(6);
    table(&h.t().mvhdr_tgt, {{0, 400}, {100, 800}});
    h.run().le_bv = 50;
    h.run().mhdr_cw = 0;
    get_hdr_target_v6_s(h.data.get());
    EXPECT_EQ(h.run().target, 600);
    EXPECT_EQ(h.run().cwr, 600);
    h.run().face_lock = 1;
    h.run().mhdr_cw = 1234;
    h.t().oe_prot_en = 1;
    h.run().oe_cw = 0;  // no protected CW: the target is 0 rather than a division by zero
    get_hdr_target_v6_s(h.data.get());
    EXPECT_EQ(h.run().target, 0);
    EXPECT_EQ(h.run().cwr, 1234);  // face lock: the CW value
}

// Reconfiguration smoothing: the exposure and ISP gain ramp from the start setting to the target
// over N frames (a negative total is 7), reaching it on frame N - 1; N = 1 takes it at once. Other
// modes clear the counter.
TEST(HdrV6sRecfg, RampOverTotalFrames) {
    struct Case {
        int32_t total;
        int32_t frames_to_target;
    } cases[] = {{-1, 6}, {1, 0}, {3, 2}};
    for (const Case& c : cases) {
        Hdr h;
        h.mode(8);
        h.t().rcfg_frm = c.total;
        h.le(10000, 1024, 1024);
        h.run().recfg_tgt = {20000, 1024, 1024};
        uint32_t prev = 0;
        for (int f = 0; f <= c.frames_to_target; ++f) {
            recfg_smooth_ctrl_v6_s(h.data.get());
            const uint32_t e = h.algo().cur.exp;
            EXPECT_GE(e, prev) << c.total << " frame " << f;  // no overshoot back
            EXPECT_LE(e, 20000u) << c.total << " frame " << f;
            if (f < c.frames_to_target) {
                EXPECT_LT(e, 20000u) << c.total << " frame " << f;
            }
            prev = e;
        }
        EXPECT_EQ(h.algo().cur.exp, 20000u) << c.total;
        EXPECT_EQ(h.run().recfg_n, c.total < 0 ? 7 : c.total);
    }
    Hdr h;
    h.mode(10);
    h.run().valid_exp_num = 3;
    h.run().recfg_k = 4;
    recfg_smooth_ctrl_v6_s(h.data.get());
    EXPECT_EQ(h.run().recfg_k, 0);
}

// Twin check of the seamless result: v6_s counts a tolerance below 1 as 20, v7_0 as 30 (x1024 of
// the divide ratio). A ratio 25 off the target is done on v7_0 and still waiting on v6_s; one 10
// off is done on both, and no trigger is "no switch" on both.
TEST(HdrV6sTwin, SeamlessToleranceDiffers) {
    struct Case {
        int32_t trig;
        uint32_t ratio;
        int32_t v6_s, v7_0;
    } cases[] = {{1, 1025, 0, 1}, {1, 1010, 1, 1}, {0, 1025, 2, 2}};
    for (const Case& c : cases) {
        Hdr h;
        h.mode(9);
        h.run().valid_exp_num = 2;
        h.run().seamless_trig = c.trig;
        h.algo().hdr.out.ratio = c.ratio;
        vhdr_update_seamless_result_v6_s(h.data.get());
        int32_t res = -1, cnt = 0, frm = 0;
        ae_seamless_words w = {&res, &cnt, &frm};
        vhdr_update_seamless_result({{30, true}, c.trig, 9, 2, 0, 0, 1000, c.ratio}, w, h.t());
        EXPECT_EQ(h.run().seamless_res, c.v6_s) << c.ratio;
        EXPECT_EQ(res, c.v7_0) << c.ratio;
    }
}

}  // namespace ae_hdr_v6_s_test
