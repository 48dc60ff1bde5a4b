// The ratio and split steps that platforms v7_0 and v6_s share through a policy: the same input
// through both policies gives the same result where the platforms agree and shows each difference
// where they do not (oe0 threshold, reach-bound bands, ISP gain base, readout-limit modes); the v6_s
// forms over a v6_s instance (staggered frames, initial EV of a request, reconfiguration EV).
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "ae_hdr_v7_0.h"
#include "ae_hdr_steps_v7_0.h"
#include "ae_hdr_twins_v6_s.h"
#include "ae_hdr_v6_s.h"
#include "ae_log_capture.h"
#include "ae_param_Records.h"
#include "ae_hdr_table_fill.h"
#include "ae_v6_s_fixture.h"

namespace ae_hdr_twin_test {

namespace {

constexpr uint32_t kLogHdr = 0x200u;

// A tuning whose bin ratio moves the real ratio up by half on over-exposure and down by half
// otherwise; the oe1 band is the top two levels, the oe1 target 100 per mille.
ae_hdr_Param bin_tuning(int32_t oe0_thd) {
    ae_hdr_Param t = {};
    table(&t.inc, {{0, 500}});
    table(&t.dec, {{0, 500}});
    table(&t.oe_wt, {{0, 1024}});
    t.oe1_band[0] = 1022;
    t.oe1_band[1] = 1023;
    t.oe2_band[0] = 0;
    t.oe2_band[1] = 1023;
    t.oe1_tgt = 100;
    t.oe0_thd = oe0_thd;
    return t;
}

uint32_t bin_ratio_of(const ae_hdr_ratio_policy& pol, const ae_hdr_Param& t, const uint32_t* hist, uint32_t isp) {
    const ae_hdr_bin_in in = {&pol, hist, 256, isp, 0, {64000, 1000}};
    uint32_t r[4] = {1000, 1000, 1000, 2000};
    hdr_bin_ratio(in, r, t);
    EXPECT_EQ(r[AE_HDR_RATIO_TARGET], r[AE_HDR_RATIO_CURRENT]);
    return r[AE_HDR_RATIO_CURRENT];
}

}  // namespace

// The oe0 threshold that a tuning below 1 leaves: 2 per mille on v7_0, 1000 on v6_s; a tuned one
// is the same for both. Bins from 64 on map beyond level 1021 and count as oe0.
TEST(HdrTwin, Oe0ThresholdByPlatform) {
    struct Case {
        int32_t tuned;
        uint32_t oe0_share;  // per mille of the histogram in bin 100
        uint32_t v7_0, v6_s;
    } cases[] = {
        {0, 5, 3000, 1000},    // 5 > 2 raises on v7_0; below 1000 it lowers on v6_s
        {0, 1, 1000, 1000},    // within both defaults
        {-3, 5, 3000, 1000},   // below 1 counts as the default
        {10, 5, 1000, 1000},   // a tuned threshold holds for both
        {10, 20, 3000, 3000},
    };
    for (const Case& c : cases) {
        const ae_hdr_Param t = bin_tuning(c.tuned);
        uint32_t hist[256] = {};
        hist[100] = c.oe0_share;
        hist[10] = 1000 - c.oe0_share;
        EXPECT_EQ(bin_ratio_of(kHdrRatioPolicyV7_0, t, hist, 0), c.v7_0) << c.tuned << " " << c.oe0_share;
        EXPECT_EQ(bin_ratio_of(kHdrRatioPolicyV6_s, t, hist, 0), c.v6_s) << c.tuned << " " << c.oe0_share;
    }
}

// The histogram mapping divides by the digital gain from its 1x on: 4096 on v7_0, 1024 on v6_s.
// ISP gain 2048 halves the v6_s step, so bin 100 no longer reaches the oe0 levels there.
TEST(HdrTwin, DigitalGainBaseOfTheMapping) {
    ae_hdr_Param t = bin_tuning(10);
    t.hist_dgn_en = 1;
    uint32_t hist[256] = {};
    hist[100] = 20;
    hist[10] = 980;
    EXPECT_EQ(bin_ratio_of(kHdrRatioPolicyV7_0, t, hist, 2048), 3000u);
    EXPECT_EQ(bin_ratio_of(kHdrRatioPolicyV6_s, t, hist, 2048), 1000u);
    // At the v6_s 1x both map alike.
    EXPECT_EQ(bin_ratio_of(kHdrRatioPolicyV6_s, t, hist, 1024), 3000u);
}

// Reach-bound flag of the stability step over the range [1000, 10000]: v7_0 bands 979/1024 and
// 1069/1024 and the tests beyond the ends; v6_s bands 999/1024 and 1049/1024 without them.
TEST(HdrTwin, ReachBoundByPlatform) {
    struct Case {
        uint32_t pre, cur;
        uint32_t v7_0, v6_s;
    } cases[] = {
        {9800, 9900, 1, 1},   // within both upper bands, rising
        {9700, 9800, 1, 0},   // 9560 <= 9700 < 9755: only the v7_0 band
        {5000, 10000, 1, 0},  // current at the maximum: only v7_0 tests it
        {1020, 1010, 2, 2},   // within both lower bands, falling
        {1040, 1030, 2, 0},   // 1024 < 1040 <= 1043: only the v7_0 band
        {1060, 1000, 2, 0},   // beyond both bands, current at the minimum: v7_0's last case
        {5000, 5000, 0, 0},
    };
    ae_hdr_Param t = {};
    t.stb_frm = 3;
    for (const Case& c : cases) {
        for (int k = 0; k < 2; ++k) {
            const ae_hdr_ratio_policy& pol = k == 0 ? kHdrRatioPolicyV7_0 : kHdrRatioPolicyV6_s;
            const ae_hdr_stb_in in = {&pol, {10000, 1000}, {64000, 1000}, 0, 0, 0};
            uint32_t r[4] = {c.cur, c.cur, c.pre, c.pre};
            int32_t state = 0, cnt = 0;
            uint32_t reach = 99;
            ae_hdr_stb_words w = {r, &state, &cnt, &reach};
            const ae_hdr_stb_out out = hdr_rtsm_stb(in, w, t);
            EXPECT_EQ(reach, k == 0 ? c.v7_0 : c.v6_s) << k << ": " << c.pre << "/" << c.cur;
            EXPECT_EQ(out.copies[1], k == 0 ? 2 : 1000);  // the oe0 threshold in force
        }
    }
}

// Where the platforms agree, the same step gives the same ratio: the rescaling to a new NE and the
// hold that keeps the previous ratio once the scene is steady.
TEST(HdrTwin, SameResultWhereThePlatformsAgree) {
    for (const ae_hdr_ratio_policy* pol : {&kHdrRatioPolicyV7_0, &kHdrRatioPolicyV6_s}) {
        uint32_t r[4] = {3000, 4000, 5000, 6000};
        hdr_recalc_ratio({1000, 2000, 3000, pol}, r);
        EXPECT_EQ(r[0], 6000u);
        EXPECT_EQ(r[1], 8000u);
        EXPECT_EQ(r[2], 10000u);
        EXPECT_EQ(r[3], 4000u);
        ae_hdr_Param t = {};
        t.oe1_tgt = 100;
        t.stb_in_up = t.stb_in_dn = 50;
        t.stb_frm = 2;
        t.oe0_thd = 10;
        const ae_hdr_stb_in in = {pol, {8000, 1000}, {64000, 1000}, 0, 110, 0};
        uint32_t s[4] = {5000, 5200, 5000, 5000};
        int32_t state = 0, cnt = 0;
        uint32_t reach = 0;
        ae_hdr_stb_words w = {s, &state, &cnt, &reach};
        hdr_rtsm_stb(in, w, t);
        hdr_rtsm_stb(in, w, t);
        EXPECT_EQ(state, 1);
        EXPECT_EQ(s[AE_HDR_RATIO_CURRENT], 5000u);
    }
    // A zero divisor leaves the words and names the platform's step.
    std::string& log = capture_log(0);
    uint32_t r[4] = {3000, 4000, 5000, 6000};
    hdr_recalc_ratio({0, 2000, 0, &kHdrRatioPolicyV6_s}, r);
    EXPECT_EQ(r[1], 4000u);
    EXPECT_EQ(r[3], 6000u);
    EXPECT_NE(log.find("[vhdr_recalc_rt_by_ne_diff]: err: divide 0\n"), std::string::npos);
    EXPECT_EQ(log.find("[dbg_hdr_rtsm_recalc_rt]"), std::string::npos);
}

// Tuning words at the int32 ends through both policies: the stability band's edges (the oe1
// target less the oe0 threshold, the target plus its upper band) and the bin ratio's decrease (two
// tables times the ratio) are formed in 64 bits and held, where they overflowed; a decrease held
// beyond the ratio keeps the current ratio, as any decrease past it does.
TEST(HdrTwin, TuningWordsAtTheInt32Ends) {
    struct Case { int32_t oe1_tgt, oe0_thd, in_up, in_dn; int32_t want_state; } cases[] = {
        {100, 10, 50, 50, 1},
        {INT32_MIN, INT32_MAX, 0, 0, 0},        // the band's lower edge at the int32 bottom: 110 is above it
        {INT32_MAX, 10, INT32_MAX, 50, 1},      // widened down to the oe0 threshold, up without end
    };
    for (const ae_hdr_ratio_policy* pol : {&kHdrRatioPolicyV7_0, &kHdrRatioPolicyV6_s}) {
        for (const auto& c : cases) {
            ae_hdr_Param t = {};
            t.oe1_tgt = c.oe1_tgt;
            t.oe0_thd = c.oe0_thd;
            t.stb_in_up = c.in_up;
            t.stb_in_dn = c.in_dn;
            t.stb_frm = 2;
            const ae_hdr_stb_in in = {pol, {8000, 1000}, {64000, 1000}, 0, 110, 0};
            uint32_t s[4] = {5000, 5200, 5000, 5000};
            int32_t state = 0, cnt = 0;
            uint32_t reach = 0;
            ae_hdr_stb_words w = {s, &state, &cnt, &reach};
            capture_log(kLogHdr);
            hdr_rtsm_stb(in, w, t);
            hdr_rtsm_stb(in, w, t);
            EXPECT_EQ(state, c.want_state) << c.oe1_tgt << " " << c.oe0_thd;
            EXPECT_EQ(s[AE_HDR_RATIO_CURRENT], c.want_state == 1 ? 5000u : 5200u) << c.oe1_tgt;
        }
        // The decrease: both tables at the int32 top over a real ratio of 4x.
        ae_hdr_Param t = bin_tuning(10);
        table(&t.dec, {{0, INT32_MAX}});
        table(&t.oe_wt, {{0, INT32_MAX}});
        uint32_t hist[256] = {1000};
        const ae_hdr_bin_in in = {pol, hist, 256, 4096, 0, {64000, 1000}};
        uint32_t r[4] = {1000, 1500, 1000, 4000};
        capture_log(0);
        hdr_bin_ratio(in, r, t);
        EXPECT_EQ(r[AE_HDR_RATIO_CURRENT], 1500u);
        EXPECT_EQ(r[AE_HDR_RATIO_TARGET], 1500u);
    }
}

namespace {

// A DOL sensor: NE 20 ms, margin 10 us, readout 10 ms, total 40 ms, no exposure groups.
ae_hdr_limit_in limit_in(const ae_stg_hdr_info* stg, int32_t mode, uint32_t calc) {
    return {stg, 40000000, 100000, 8333000, mode, 2, calc, true, "limits", 0};
}

}  // namespace

// ME/SE limits: the readout-based limits serve target mode 9 on v7_0 only; mode 10 is the same
// on both, and modes 7 and 8 give NE on both.
TEST(HdrTwin, MeSeLimitsByTargetMode) {
    ae_stg_hdr_info stg = {};
    stg.exp_offset_us = 10;
    stg.readout_time_ns = 10000000;
    stg.stg_type = 2;
    struct Case {
        int32_t mode;
        uint32_t calc;
        bool differ;
    } cases[] = {{9, 2, true}, {10, 2, false}, {10, 3, false}, {7, 2, false}, {8, 1, false}};
    for (const Case& c : cases) {
        int64_t me7 = 0, se7 = 0, me6 = 0, se6 = 0;
        ae_hdr_limit_in in = limit_in(&stg, c.mode, c.calc);
        in.ne = 20000000;
        const ae_hdr_me_se v7 = hdr_me_se_max_exp(in);
        me7 = v7.me;
        se7 = v7.se;
        vhdr_get_me_se_max_exp_v6_s(limit_in(&stg, c.mode, c.calc), 20000000, &me6, &se6);
        if (c.differ) {
            // v7_0: ME = min(T - 3m - min - readout, T - 3m - NE, NE); v6_s: the device limit (NE).
            EXPECT_EQ(me7, 40000000 - 30000 - 20000000);
            EXPECT_EQ(me6, 20000000);
            EXPECT_EQ(se6, 20000000);
        } else {
            EXPECT_EQ(me6, me7) << c.mode;
            EXPECT_EQ(se6, se7) << c.mode;
        }
    }
}

// The v6_s readout limit: target modes 9 and 10 only, chosen by the mode; the DOL frame length
// counts all three previous exposures in both; a limited NE lands on the exposure grid with the
// gain that keeps its product.
TEST(HdrTwin, ReadoutLimitOfTheV6sModes) {
    ae_device_block_v6_s dev = {};
    dev.min_gain = 1024;
    dev.max_gain = 16384;
    dev.gain_step = 1;
    struct Case {
        int32_t mode;
        uint32_t stg_type;
        int64_t limit;  // 0: no limit
    } cases[] = {
        // DOL: frame length max(33.333 ms, 20 + 5 + 2 ms + 30 us); offset 5 + 2 ms + 20 us (mode 10)
        // or 2 ms + 10 us (mode 9, the SE alone).
        {10, 2, 33333000 - 10000 - (5000000 + 20000 + 2000000)},
        {9, 2, 33333000 - 10000 - (2000000 + 10000)},
        {7, 2, 0},
        {10, 1, 0},  // NDOL
    };
    for (const Case& c : cases) {
        const ae_hdr_readout_ctx_v6_s in = {c.mode, c.stg_type, 10000, 10000000, 100000, 1000, nullptr, &dev};
        ae_hdr_exps_v6_s cur = {{32000000, 6000000, 1500000}, {2048, 2048, 2048}};
        const ae_hdr_exps_v6_s prev = {{20000000, 5000000, 2000000}, {1024, 1024, 1024}};
        ae_hdr_readout rd = {0, 0, 0};
        get_hdr_readout_limit_v6_s(in, &cur, prev, &rd);
        if (c.limit == 0) {
            EXPECT_EQ(cur.exp[0], 32000000) << c.mode;
            EXPECT_EQ(rd.trig_ne_limit, 0);
            continue;
        }
        EXPECT_EQ(rd.trig_ne_limit, 1) << c.mode;
        EXPECT_LE(cur.exp[0], c.limit) << c.mode;
        EXPECT_GT(cur.exp[0], c.limit - 1000) << c.mode;
        EXPECT_EQ((cur.exp[0] - 100000) % 1000, 0);  // on the grid min + n x unit
        EXPECT_NEAR(static_cast<double>(cur.exp[0]) * cur.afe[0], 32000000.0 * 2048, 32000000.0 * 2);
    }
}

namespace {

struct V6s : ae_v6_s_test::Instance {
    ae_gain_table gains = {};
    V6s() {
        EXPECT_EQ(init_full(), 1);
        ae_v6_s_algo& a = algo();
        a.device.exp_unit = 1000;
        a.device.min_exp_us = 100;
        a.device.gain_step = 1;
        a.flow.flicker_mode = 1;  // 50 Hz: no 60 Hz base in the way of the exposures below
        state()->res.gain_list = &gains;
    }
};

ae_hdr_init_ev_info_v6_s init_info(const ae_device_block_v6_s* dev, const ae_gain_table* gains, int32_t mode,
                                   uint32_t valid, uint32_t ratio_pct) {
    ae_hdr_init_ev_info_v6_s info = {};
    info.device = dev;
    info.gains = gains;
    info.flicker_hz = 50;
    info.target_mode = mode;
    info.valid_exp_num = valid;
    info.stg_type = 1;
    info.ratio_pct = ratio_pct;
    info.exp_trans = 1;
    return info;
}

}  // namespace

// The initial exposures of a request: the ratio word (percent) x 10, three exposures for mode 10
// with no valid count, two for mode 9 (ME stays the LE); the ISO of each exposure goes out. Missing
// parts are refused with their line.
TEST(HdrTwin, InitialEvOfARequest) {
    V6s v;
    const ae_device_block_v6_s& dev = v.algo().device;
    struct Case {
        int32_t mode;
        uint32_t valid;
        bool me_between;
    } cases[] = {{10, 0, true}, {9, 0, false}, {10, 2, false}};
    for (const Case& c : cases) {
        const ae_hdr_init_ev_info_v6_s info = init_info(&dev, &v.gains, c.mode, c.valid, 400);
        const ae_ev_setting_v6_s ne = {20000, 1024, 2048, 0};
        ae_hdr_ev_setting_v6_s out = {};
        uint32_t iso[4] = {};
        const ae_hdr_init_ev_req_v6_s req = {&ne, &out, iso, &info};
        std::string& log = capture_log(kLogHdr);
        ASSERT_EQ(vhdr_get_init_ev_v6_s(&req), 1);
        EXPECT_EQ(out.e[AE_HDR_EXP_LE].exp, 20000u);
        EXPECT_EQ(out.e[AE_HDR_EXP_SE].exp, 5000u) << c.mode;  // 4x by the exposure at the same gain
        EXPECT_EQ(out.ratio, 4000u);
        if (c.me_between) {
            EXPECT_EQ(out.e[AE_HDR_EXP_ME].exp, 10000u);  // sqrt(4000 x 1000) = 2000
            EXPECT_EQ(out.ratio2, 2000u);
        } else {
            EXPECT_EQ(out.e[AE_HDR_EXP_ME].exp, 20000u) << c.mode;
        }
        EXPECT_EQ(iso[AE_HDR_EXP_LE], 200u);  // base ISO 100 x 1 x 2
        EXPECT_NE(log.find("[vhdr_get_init_ev_v6_s] NE:20000/1024/2048"), std::string::npos);
        EXPECT_NE(log.find("ISO/LE/ME/SE:800/200/"), std::string::npos);  // HDR ISO: SE ISO x 4
    }
    // Refusals: nothing written.
    std::string& log = capture_log(0);
    const ae_ev_setting_v6_s ne = {20000, 1024, 2048, 0};
    ae_hdr_ev_setting_v6_s out = {};
    const ae_hdr_init_ev_info_v6_s no_gains = init_info(&dev, nullptr, 10, 3, 400);
    const ae_hdr_init_ev_req_v6_s missing = {&ne, nullptr, nullptr, &no_gains};
    EXPECT_EQ(vhdr_get_init_ev_v6_s(&missing), 0);
    EXPECT_NE(log.find("[vhdr_get_init_ev_v6_s] input is null(input, output, pline_info): "), std::string::npos);
    const ae_hdr_init_ev_req_v6_s gainless = {&ne, &out, nullptr, &no_gains};
    EXPECT_EQ(vhdr_get_init_ev_v6_s(&gainless), 0);
    EXPECT_NE(log.find("[vhdr_get_init_ev_v6_s] sensor_gain_tbl is null\n"), std::string::npos);
    EXPECT_EQ(out.ratio, 0u);
    EXPECT_EQ(vhdr_get_init_ev_v6_s(nullptr), 0);
}

// Reconfiguration EV: in mode 8 (or one valid exposure) the NE keeps the reconfiguration setting's
// brightness at its exposure with the nearest sensor gain, the ISP gain taking the rest; above the
// ISP threshold the sensor gain takes it back. No ISP floor, and nothing outside those modes.
TEST(HdrTwin, ReconfigurationEv) {
    struct Case {
        int32_t mode;
        int32_t valid;
        uint32_t cur_afe, cur_isp;
        uint32_t afe, isp;
    } cases[] = {
        {8, 3, 4096, 1024, 2048, 2048},   // want 2048 < 4096: k = 2x moves into the ISP gain
        {10, 1, 4096, 1024, 2048, 2048},  // one valid exposure
        {8, 3, 16384, 1024, 4096, 4096},  // ISP 8x > threshold 4096: the sensor gain takes 2x back
        {8, 3, 1024, 1024, 1024, 1024},   // the setting needs more gain than NE has: unchanged
        {10, 3, 4096, 1024, 4096, 1024},  // not a reconfiguration
    };
    for (const Case& c : cases) {
        V6s v;
        ae_v6_s_algo& a = v.algo();
        a.device.min_gain = 1024;
        a.device.max_gain = 65536;
        a.flow.target_mode = c.mode;
        a.hdr.run.valid_exp_num = c.valid;
        a.hdr.run.recfg_tgt = {10000, 1024, 1024};
        a.cur = {5000, c.cur_afe, c.cur_isp, 0};
        get_recfg_ev_setting_v6_s(v.data.get());
        EXPECT_EQ(a.cur.afe_gain, c.afe) << c.mode << " " << c.cur_afe;
        EXPECT_EQ(a.cur.isp_gain, c.isp) << c.mode << " " << c.cur_afe;
        EXPECT_EQ(a.cur.exp, 5000u);
    }
}

// A staggered mode-10 frame of a v6_s instance runs the shared steps: the bin ratio from the real
// ratio, the range by BV within the v6_s bound, the split within the sensor's limits; the
// achieved ratio becomes current and previous.
TEST(HdrTwin, StaggeredFrameOfAV6sInstance) {
    V6s v;
    ae_v6_s_algo& a = v.algo();
    ae_hdr_Param& t = v.nvram->hdr;
    table(&t.max_rt, {{0, 8000}});
    table(&t.min_rt, {{0, 1000}});
    table(&t.inc, {{0, 1000}});  // any frame: double the real ratio
    t.oe1_band[0] = 0;           // every level: oe1 1000 per mille, outside the stable band
    t.oe1_band[1] = 1023;
    t.oe1_tgt = 0;
    t.rtsm_max_v6_s = 64000;
    t.exp_trans = 1;
    a.flow.target_mode = 10;
    a.hdr.run.valid_exp_num = 3;
    a.host.stg_type = 1;
    a.cur = {20000, 1024, 1024, 0};
    a.hdr.ratio[AE_V6_S_HDR_REAL] = 3000;
    for (ae_hdr_ev_setting_v6_s& s : a.hdr.queue.slot) s.e[AE_HDR_EXP_LE] = {20000, 1024, 1024, 0};
    a.hdr.run.full_hist[10] = 100;
    std::string& log = capture_log(kLogHdr);
    update_hdr_ratio_v6_s(v.data.get());
    // 6000 within [1000, 8000]: SE at a sixth, ME at sqrt(6) of the LE.
    EXPECT_NEAR(a.hdr.run.max_ratio, 8000u, 1u);  // the BV table in the log domain
    EXPECT_EQ(a.hdr.out.e[AE_HDR_EXP_LE].exp, 20000u);
    EXPECT_NEAR(a.hdr.out.ratio, 6000u, 30u);
    EXPECT_EQ(a.hdr.ratio[AE_V6_S_HDR_CURRENT], a.hdr.out.ratio);
    EXPECT_EQ(a.hdr.ratio[AE_V6_S_HDR_PREVIOUS], a.hdr.out.ratio);
    EXPECT_GT(a.hdr.out.e[AE_HDR_EXP_ME].exp, a.hdr.out.e[AE_HDR_EXP_SE].exp);
    EXPECT_NE(log.find("[bin_rto] "), std::string::npos);
    EXPECT_NE(log.find("[ae_vhdr_get_min_hdr_ratio] bv:"), std::string::npos);
    EXPECT_NE(log.find("[check_is_ratio_reach_boundary]"), std::string::npos);
    EXPECT_NE(log.find("[dbg_hdr_ev_set] NDOL \n"), std::string::npos);
    EXPECT_NE(log.find("[vhdr_get_me_se_max_exp_v6_s] max_me:"), std::string::npos);
}

// The exposure unit and shortest exposure come per sensor mode on v6_s (modes 2..9 from their
// entries when non-zero, else the default; a zero unit logs and counts as 10 ns), where v7_0 has
// one unit; the split's shorter exposures land on that mode's grid.
TEST(HdrTwin, ExposureUnitPerSensorMode) {
    ae_device_block_v6_s dev = {};
    dev.exp_unit = 1000;
    dev.min_exp_us = 100;
    dev.mode_exp_unit[3 - 2] = 7000;
    dev.mode_min_exp_us[3 - 2] = 50;
    dev.mode_exp_unit[9 - 2] = 3000;
    struct Case {
        int32_t mode;
        uint32_t unit, min_us;
    } cases[] = {{0, 1000, 100}, {2, 1000, 100}, {3, 7000, 50}, {9, 3000, 100}, {10, 1000, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(ae_vhdr_get_exp_unit(&dev, c.mode), c.unit) << c.mode;
        EXPECT_EQ(ae_vhdr_get_min_exp_us(&dev, c.mode), c.min_us) << c.mode;
        ae_gain_table gains = {};
        ae_hdr_init_ev_info_v6_s info = init_info(&dev, &gains, 9, 2, 300);
        info.sensor_mode = c.mode;
        info.exp_trans = 1;
        const ae_ev_setting_v6_s ne = {20000, 1024, 1024, 0};
        ae_hdr_ev_setting_v6_s out = {};
        const ae_hdr_init_ev_req_v6_s req = {&ne, &out, nullptr, &info};
        ASSERT_EQ(vhdr_get_init_ev_v6_s(&req), 1);
        const uint64_t se_ns = uint64_t{out.e[AE_HDR_EXP_SE].exp} * 1000;
        EXPECT_EQ((se_ns - uint64_t{c.min_us} * 1000) % c.unit, 0u) << c.mode << " " << se_ns;
    }
    std::string& log = capture_log(0);
    dev.exp_unit = 0;
    EXPECT_EQ(ae_vhdr_get_exp_unit(&dev, 0), 10u);
    EXPECT_NE(log.find("[ae_vhdr_get_exp_unit] Error: exp_unit=0\n"), std::string::npos);
}

// The v6_s range works on pline indexes: the index the exposure heads for (next index less the
// deltas the statistics have not seen, plus the frame's full delta unless AE is stable) against the
// flicker index. At or before it (f <= 0) the range ramps in the log domain towards 1000 over
// -100..0 of the difference; past it, in a flickering scene, the maximum is the ratio that keeps the
// SE at one flicker base of the heading row, moved to the current NE.
TEST(HdrTwin, RangeDeflickerByIndex) {
    struct Case {
        int32_t next, raw, stable, flk_idx;
        uint32_t max, min;
    } cases[] = {
        {2, 0, 1, 52, 0, 1000},       // 50 indexes before: half-way between the BV maximum and 1x
        {2, 0, 1, 2, 1000, 1000},     // at the flicker index: 1x
        {2, 0, 1, 202, 8000, 1000},   // 200 before: beyond the ramp, the BV range
        {3, 0, 1, 1, 4000, 1000},     // past it: 40 ms x 1x over 10 ms x 1x = 4x
        {1, 16, 0, 1, 4000, 1000},    // AE moving: the full delta (2 indexes) counts
    };
    for (const Case& c : cases) {
        V6s v;
        ae_v6_s_algo& a = v.algo();
        ae_hdr_Param& t = v.nvram->hdr;
        table(&t.max_rt, {{0, 8000}});
        table(&t.min_rt, {{0, 1000}});
        t.rtsm_max_v6_s = 64000;
        t.deflk_en = 1;
        v.finer[1] = {10000, 1024, 4096, 0};
        v.finer[2] = {20000, 1024, 4096, 0};
        v.finer[3] = {40000, 1024, 4096, 0};
        v.state()->res.finer_table = v.finer;
        a.pline.idx_f_min = 0;
        a.pline.idx_f_max = 3;
        a.pline.idx_f = c.next;
        a.smooth.work.raw = c.raw;
        a.flow.ae_stable = c.stable;
        a.target.in.flk_idx = c.flk_idx;
        a.cur = {40000, 1024, 1024, 0};
        std::string& log = capture_log(kLogHdr);
        const ae_hdr_range r = get_hdr_ratio_range_v6_s(v.data.get());
        if (c.flk_idx == 52) {
            EXPECT_NEAR(r.max, 2828u, 3u);  // sqrt(8000 x 1000): half-way in log2
        } else {
            EXPECT_NEAR(r.max, c.max, 2u) << c.next << " " << c.flk_idx;
        }
        EXPECT_EQ(r.min, c.min) << c.next << " " << c.flk_idx;
        EXPECT_NE(log.find("[dbg_hdr_rt] v1.1 de-flk-idxf:"), std::string::npos);
        EXPECT_NE(log.find("[dbg_hdr_rt] is_env_flk:1"), std::string::npos);
    }
}

// The range's de-flicker on indexes and deltas at the int32 ends (the host's index, the
// smoothing's deltas, the flicker index) with the prediction blend of a rate at the int32 bottom:
// the sums are formed in 64 bits and held, and the range stays within the tuning's (to its
// rounding).
TEST(HdrTwin, RangeDeflickerIndexesAtTheEnds) {
    struct Case { int32_t next, hist, raw, flk_idx, rate; } cases[] = {
        {2, 0, 0, 2, 0},
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 0},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0},
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        V6s v;
        ae_v6_s_algo& a = v.algo();
        ae_hdr_Param& t = v.nvram->hdr;
        table(&t.max_rt, {{0, 8000}});
        table(&t.min_rt, {{0, 1000}});
        t.rtsm_max_v6_s = 64000;
        t.deflk_en = 1;
        if (c.rate != 0) {
            t.pred_en = 1;
            t.pred_x[0] = 0;
            t.pred_x[1] = 1;
            t.pred_rate[0] = t.pred_rate[1] = c.rate;
        }
        v.finer[1] = {10000, 1024, 4096, 0};
        v.finer[2] = {20000, 1024, 4096, 0};
        v.finer[3] = {40000, 1024, 4096, 0};
        v.state()->res.finer_table = v.finer;
        a.pline.idx_f_min = 0;
        a.pline.idx_f_max = 3;
        a.pline.idx_f = c.next;
        for (int32_t& h : a.smooth.work.hist) h = c.hist;
        a.smooth.work.raw = c.raw;
        a.flow.ae_stable = 0;
        a.target.in.flk_idx = c.flk_idx;
        a.cur = {40000, 1024, 1024, 0};
        std::string& log = capture_log(kLogHdr);
        const ae_hdr_range r = get_hdr_ratio_range_v6_s(v.data.get());
        EXPECT_GE(r.min, 1000u) << c.next << " " << c.flk_idx;
        EXPECT_LE(r.max, 8000u + 2) << c.next << " " << c.flk_idx;  // the table's rounding, as above
        EXPECT_LE(r.min, r.max) << c.next << " " << c.flk_idx;
        EXPECT_NE(log.find("[dbg_hdr_rt] v1.1 de-flk-idxf:"), std::string::npos);
    }
}

// A seamless switch of a staggered frame: towards three exposures from a mode-10 frame whose real
// ratio is above 8x the ratio heads for 8x; towards one exposure it heads for the host's seamless
// ratio with the range held at the ISO-reconfiguration divide ratio; with no switch pending the
// histogram decides. The stability state restarts on a switch.
TEST(HdrTwin, StaggeredSeamlessTargets) {
    struct Case {
        int32_t trig, next_valid;
        uint32_t real;
        uint32_t ratio;
        int32_t state;
    } cases[] = {
        {1, 3, 12000, 8000, 0},  // towards three exposures, real above 8x
        {1, 3, 6000, 4000, 1},   // real at most 8x: the bin ratio's path, where the stable hold keeps
                                 // the previous ratio (the init's 4x)
        {1, 1, 6000, 3000, 0},   // towards one exposure: the seamless ratio word
        {0, 0, 6000, 4000, 1},   // none pending: the same path
    };
    for (const Case& c : cases) {
        V6s v;
        ae_v6_s_algo& a = v.algo();
        ae_hdr_Param& t = v.nvram->hdr;
        table(&t.max_rt, {{0, 16000}});
        table(&t.min_rt, {{0, 1000}});
        table(&t.inc, {{0, 1000}});
        t.rtsm_max_v6_s = 64000;
        t.iso_recfg_div_rt = 2000;
        t.exp_trans = 1;
        a.flow.target_mode = 10;
        a.hdr.run.valid_exp_num = 3;
        a.hdr.run.seamless_trig = c.trig;
        a.hdr.run.seamless_next[1] = c.next_valid;
        a.hdr.run.seamless_ratio = 3000;
        a.hdr.run.stb_state = 1;
        a.hdr.run.full_hist[10] = 100;
        a.cur = {64000, 1024, 1024, 0};
        a.hdr.ratio[AE_V6_S_HDR_REAL] = c.real;
        for (ae_hdr_ev_setting_v6_s& s : a.hdr.queue.slot) s.e[AE_HDR_EXP_LE] = {64000, 1024, 1024, 0};
        update_hdr_ratio_v6_s(v.data.get());
        EXPECT_NEAR(a.hdr.out.ratio, c.ratio, c.ratio / 200) << c.trig << " " << c.next_valid << " " << c.real;
        EXPECT_EQ(a.hdr.run.stb_state, c.state) << c.trig << " " << c.next_valid << " " << c.real;
    }
}

}  // namespace ae_hdr_twin_test
