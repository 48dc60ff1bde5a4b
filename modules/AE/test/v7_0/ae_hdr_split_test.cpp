// The exposure split of a staggered-HDR frame: the ME and SE limits of the readout kinds, the
// search by ratio, the readout limit, the split through the instance and the exposure query's
// form, and the reconfiguration and seamless steps.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "ae_exp_setting.h"
#include "ae_hdr_fixture.h"
#include "ae_hdr_v7_0.h"
#include "ae_hdr_steps_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace ae_hdr_split_test {

namespace {

constexpr uint32_t kStgNdol = 1, kStgDol = 2, kStgFdol = 3;

struct Sensor : HdrSensor {
    Sensor() { stg.stg_valid_exp_num = 3; }
    ae_hdr_split_in in(int32_t mode, uint32_t type, uint32_t calc, int64_t total = kHdrTotalExpDefaultNs) const {
        return hdr_split_in_v7_0(&dev, gains(), &stg, 0, 200, mode, type, calc, 0, total);
    }
};

// An NE exposure with its EV and ISO, and the entries of the mode marked.
ae_exp_setting_info ne_setting(uint64_t exp_ns, uint32_t afe, int32_t mode = 10) {
    static const Sensor sensor;
    ae_exp_setting_info info;
    memset(&info, 0, sizeof info);
    info.exp_cnt = 1;
    info.ratio.count = 1;
    info.entry[AE_EXP_IDX_NE].exp.valid = 1;
    info.entry[AE_EXP_IDX_NE].exp.exp = exp_ns;
    info.entry[AE_EXP_IDX_NE].exp.afe = afe;
    info.entry[AE_EXP_IDX_NE].exp.isp = 4096;
    info.entry[AE_EXP_IDX_NE].exp.iris = 200;
    info.entry[AE_EXP_IDX_NE].exp.iso_base = 100;
    get_valid_info_v7_0(&info.entry[AE_EXP_IDX_NE].exp, &info.entry[AE_EXP_IDX_NE].exp, &sensor.dev, 200, 1024);
    uint32_t calc = 0;
    update_vhdr_exp_cnt_v7_0(static_cast<uint32_t>(mode), 3, &info, &info.ratio, &calc, nullptr);
    return info;
}

int count_of(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

}  // namespace

// The longest ME and SE per readout kind and count; a group shared by NE and ME gives ME = NE; the
// limits are then forced into [minimum exposure, NE] and SE <= ME.
TEST(HdrSplit, MeSeLimitsByReadoutKind) {
    Sensor s;
    s.stg.exp_offset_us = 100;  // margin 100,000 ns
    s.stg.readout_time_ns = 5000000;
    const int64_t ne = 20000000, t = 40000000, m = 100000, rd = 5000000, min = 20000;
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t type, calc;
        int32_t grp_me;  // ME's exposure group (NE's is 1)
        int64_t me, se;
    } cases[] = {
        {"mode 7", 7, kStgDol, 2, 0, ne, ne},
        {"DOL 2 grouped", 9, kStgDol, 2, 1, ne, min},
        {"DOL 2", 9, kStgDol, 2, 0, t - 3 * m - ne, min},  // below T - 3m - min - readout
        {"DOL 3 grouped", 10, kStgDol, 3, 1, ne, ne},       // T - readout - 2m exceeds NE
        {"FDOL 2", 10, kStgFdol, 2, 0, t - 3 * m - min - ne, min},
        {"FDOL 3 grouped", 10, kStgFdol, 3, 1, ne, t - ne - 2 * m},
        {"FDOL 1", 10, kStgFdol, 1, 0, min, min},
        {"NDOL", 10, kStgNdol, 3, 0, ne, ne},  // no device limits: NE
    };
    (void)rd;
    capture_log(0);
    for (const auto& c : cases) {
        s.stg.exp_grp[0] = 1;
        s.stg.exp_grp[1] = c.grp_me;
        int64_t me = 0, se = 0;
        vhdr_get_me_se_max_exp_v7_0(s.in(c.mode, c.type, c.calc, t), ne, &me, &se);
        EXPECT_EQ(me, c.me) << c.what;
        EXPECT_EQ(se, c.se) << c.what;
    }
    // A total too short for NE leaves ME below the minimum: raised, with its line.
    std::string& log = capture_log(0x200);
    int64_t me = 0, se = 0;
    vhdr_get_me_se_max_exp_v7_0(s.in(9, kStgDol, 2, ne), ne, &me, &se);
    EXPECT_EQ(me, min);
    EXPECT_EQ(se, min);
    EXPECT_NE(log.find("[vhdr_get_me_se_max_exp_v7_0] tmp_max_me_time_ns(-"), std::string::npos) << log;
}

// Three exposures without a shared group: a total A of at least one flicker period is split on
// whole half periods (10 ms at 50 Hz).
TEST(HdrSplit, FlickerSplitOfTheTotal) {
    Sensor s;
    ae_hdr_split_in in = s.in(10, kStgFdol, 3, 60000000);
    in.flicker_hz = 50;
    int64_t me = 0, se = 0;
    capture_log(0);
    // A = 60 ms - 30 us - 25 ms; half 17.5 ms >= 10 ms: SE part 10 ms, ME the rest, both within NE.
    vhdr_get_me_se_max_exp_v7_0(in, 25000000, &me, &se);
    EXPECT_EQ(se, 10000000);
    EXPECT_EQ(me, 60000000 - 30000 - 25000000 - 10000000);
}

// The search: a requested ratio that cannot be met below 1000 climbs by 3 and stops after five
// computations; a met ratio is accepted at once.
TEST(HdrSplit, SearchByRatioTriesAtMostFive) {
    Sensor s;
    s.stg.dcg_gain[AE_STG_DCG_ME] = 4096;  // ME's conversion gain 4x NE's: NE/ME stays below 1x
    s.dev.min_time_ns = 10000000;
    ae_exp_setting_info exp = ne_setting(10000000, 1024, 7);
    std::string& log = capture_log(0x8);
    search_hdr_exp_by_ratio_v7_0(s.in(7, kStgDol, 2), &exp, 1000, 10000000, 10000000);
    EXPECT_EQ(count_of(log, "[vhdr_cal_exp_by_rt_v7_0]"), 5) << log;
    EXPECT_EQ(exp.entry[AE_EXP_IDX_ME].exp.valid, 1);

    s.stg.dcg_gain[AE_STG_DCG_ME] = 0;
    s.dev.min_time_ns = 20000;
    exp = ne_setting(10000000, 1024, 7);
    capture_log(0x8);
    search_hdr_exp_by_ratio_v7_0(s.in(7, kStgDol, 2), &exp, 4000, 10000000, 10000000);
    EXPECT_EQ(count_of(log, "[vhdr_cal_exp_by_rt_v7_0]"), 1);
    const ae_exp_entry& me = exp.entry[AE_EXP_IDX_ME].exp;
    EXPECT_NEAR(static_cast<double>(me.exp) * me.afe, 10000000.0 * 1024 / 4, 10000000.0 * 1024 / 4 * 0.01);
}

// FDOL without a previous frame length reads 33,333,000 ns; an NE beyond the limit is lowered and
// its gain raised so that exposure x gain stays; DOL and NDOL by their own rules; other DCG codes
// leave NE alone.
TEST(HdrSplit, ReadoutLimit) {
    Sensor s;
    ae_exp_setting_info prev = ne_setting(20000000, 1024);
    prev.entry[AE_EXP_IDX_ME].exp.exp = 2000000;
    prev.entry[AE_EXP_IDX_SE].exp.exp = 500000;
    struct Case {
        const char* what;
        uint32_t type, dcg;
        uint64_t limit;  // 0: NE untouched
        uint64_t fll;
    } cases[] = {
        // w = previous ME + margin; B = 33,333,000; limit = B - margin - w.
        {"FDOL", kStgFdol, 3, 33333000 - 10000 - 2010000, 33333000},
        // Frame length max(33,333,000, NE + ME + 2 margins); offset margin + ME.
        {"DOL", kStgDol, 3, 33333000 - 10000 - 2010000, 33333000},
        {"NDOL", kStgNdol, 3, 0, 0},
        {"no readout code", kStgFdol, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ae_exp_setting_info exp = ne_setting(40000000, 2048);
        ae_hdr_readout rd = {0, 0, 0};
        capture_log(0);
        ae_hdr_split_in in = s.in(10, c.type, 3);
        in.dcg_mode = c.dcg;
        get_hdr_readout_limit_v7_0(in, &exp, &prev, &rd);
        const ae_exp_entry& ne = exp.entry[AE_EXP_IDX_NE].exp;
        EXPECT_EQ(rd.fll_ns, c.fll) << c.what;
        if (c.limit == 0) {
            EXPECT_EQ(ne.exp, 40000000u) << c.what;
            EXPECT_EQ(rd.trig_ne_limit, 0) << c.what;
        } else {
            EXPECT_EQ(rd.trig_ne_limit, 1) << c.what;
            EXPECT_LE(ne.exp, c.limit) << c.what;
            EXPECT_GT(ne.exp, c.limit - s.dev.exp_unit) << c.what;
            EXPECT_NEAR(static_cast<double>(ne.exp) * ne.afe, 40000000.0 * 2048, 40000000.0 * 2048 * 0.001) << c.what;
        }
    }
}

// The split on an instance: mode 10 with three exposures meets the ratio, logs its line and stores
// previous = requested and current = achieved; a device minimum of 0 gives a zero SE exposure
// and, with nothing to divide by, a ratio of 1000.
TEST(HdrSplit, SplitStoresRequestedAndAchievedRatios) {
    MeterInstance m;
    Sensor s;
    m.s().links.device = &s.dev;
    m.s().links.gains = s.gains();
    m.s().flow.inputs.iris = 200;
    m.s().ctrl.stg_hdr = s.stg;
    ae_exp_setting_info exp = ne_setting(20000000, 1024);
    ae_exp_setting_info prev = exp;
    std::string& log = capture_log(0x200);
    dbg_hdr_ev_set(m.d, &exp, &prev, &exp.ratio, 8000, 10, 3, kStgNdol, 3, 0);
    const uint32_t* r = m.s().common.hdr_ratio;
    EXPECT_EQ(r[AE_HDR_RATIO_PREVIOUS], 8000u);
    EXPECT_NEAR(r[AE_HDR_RATIO_CURRENT], 8000, 80);
    EXPECT_NE(log.find("[dbg_hdr_ev_set] NE:20000000/1024/4096/"), std::string::npos) << log;
    const ae_exp_entry& se = exp.entry[AE_EXP_IDX_SE].exp;
    EXPECT_GT(se.ev, exp.entry[AE_EXP_IDX_NE].exp.ev);  // EV re-derived: SE is 3 stops shorter
    EXPECT_EQ(m.s().nb.hdr.calc_exp_num, 3u);

    s.dev.min_time_ns = 0;
    s.dev.min_gain = 0;
    exp = ne_setting(20000000, 1024);
    capture_log(0x200);
    dbg_hdr_ev_set(m.d, &exp, &prev, &exp.ratio, 8000, 10, 2, kStgNdol, 2, 0);
    EXPECT_EQ(exp.entry[AE_EXP_IDX_SE].exp.exp, 0u);
    EXPECT_NE(log.find("ne/se_rt:1000, "), std::string::npos) << log;
}

// The exposure query's form: the total fixed at 33,333,000 ns, the ratio written back, no instance.
TEST(HdrSplit, InitialExposuresOfAQuery) {
    Sensor s;
    ae_exp_setting_info exp = ne_setting(10000000, 1024);
    uint32_t ratio = 4000;
    std::string& log = capture_log(0x200);
    vhdr_get_init_ev_v7_0(&exp, &exp.ratio, &ratio, &s.dev, s.gains(), 0, 200, 10, 3, kStgFdol, 3, 0, &s.stg);
    EXPECT_NEAR(ratio, 4000, 40);
    EXPECT_NE(log.find("[vhdr_get_init_ev_v7_0] NE:10000000/1024/4096, "), std::string::npos) << log;
    EXPECT_NE(log.find("max_exp_total/m/s:33333000/"), std::string::npos) << log;
}

// The reconfiguration decision: the EV product exposure ns x ISO / 100,000 in 64 bits (10 ms at ISO
// 800 is 80,000; in 32 bits it would read 37,050), with the hysteresis counts of HDR on and off.
TEST(HdrSwitch, ReconfigurationEvHysteresis) {
    MeterInstance m;
    ae_exp_entry e = {};
    e.exp = 10000000;
    e.iso = 800;
    capture_log(0);
    check_rcfg_ev(m.d, &e, 1000000, 79999, 0);
    EXPECT_EQ(m.s().nb.hdr.rcfg_ret, 1);  // above the low threshold

    struct Step {
        int32_t hdr;
        uint32_t calc;
        uint32_t ev_thd;  // threshold of the side tested; the product is 80,000
        int32_t ret;
    } steps[] = {
        // HDR off, below the low threshold: 1 for four frames, then 2.
        {0, 0, 90000, 1}, {0, 0, 90000, 1}, {0, 0, 90000, 1}, {0, 0, 90000, 1}, {0, 0, 90000, 2},
        // HDR on with two exposures above the high threshold: 2 for four frames, then 1.
        {1, 2, 70000, 2}, {1, 2, 70000, 2}, {1, 2, 70000, 2}, {1, 2, 70000, 2}, {1, 2, 70000, 1},
        {1, 2, 90000, 2},  // below: restart
        {1, 3, 70000, 0},  // three exposures: no decision
    };
    int n = 0;
    for (const auto& st : steps) {
        m.s().nb.hdr.calc_exp_num = st.calc;
        check_rcfg_ev(m.d, &e, st.ev_thd, st.ev_thd, st.hdr);
        EXPECT_EQ(m.s().nb.hdr.rcfg_ret, st.ret) << "step " << n++;
    }
}

// The seamless result: 2 without a trigger; a switch to a single exposure waits the frame total;
// a switch within HDR is done once the full ratio is near the divide ratio.
TEST(HdrSwitch, SeamlessResult) {
    MeterInstance m;
    m.t().hdr.seamless_frm = 2;
    m.t().hdr.seamless_tol = 30;   // x1024: about 3 %
    m.s().nb.hdr.iso_recfg_div_rt = 4000;
    capture_log(0);
    vhdr_update_seamless_result_v7_0(m.d);
    EXPECT_EQ(m.s().nb.hdr.seamless_res, 2);

    m.s().ctrl.seamless_trig = 1;
    m.s().common.target_mode = 8;
    vhdr_update_seamless_result_v7_0(m.d);
    EXPECT_EQ(m.s().nb.hdr.seamless_res, 0);
    vhdr_update_seamless_result_v7_0(m.d);
    EXPECT_EQ(m.s().nb.hdr.seamless_res, 1);

    m.s().common.target_mode = 9;
    m.s().hdr.stg_valid_exp = 2;
    m.s().flow.body.result.ratio.full_rto = 6000;
    vhdr_update_seamless_result_v7_0(m.d);
    EXPECT_EQ(m.s().nb.hdr.seamless_res, 0);
    m.s().flow.body.result.ratio.full_rto = 4100;  // within 30/1024 of 4000
    vhdr_update_seamless_result_v7_0(m.d);
    EXPECT_EQ(m.s().nb.hdr.seamless_res, 1);
}

// The reconfiguration exposure: the NE gain is held to what keeps the host's setting's brightness,
// the rest moves into the ISP gain up to its threshold.
TEST(HdrSwitch, ReconfigurationExposure) {
    MeterInstance m;
    Sensor s;
    m.s().links.device = &s.dev;
    m.s().links.gains = s.gains();
    m.s().common.target_mode = 8;
    m.t().hdr.rcfg_isp_thd = 8192;
    ae_exp_entry& ne = m.s().flow.body.result.entry[AE_EXP_IDX_NE].exp;
    ne.valid = 1;
    ne.exp = 10000000;
    ne.afe = 8192;
    ne.isp = 4096;
    capture_log(0);
    get_recfg_ev_setting_v7_0(m.d);  // no host setting: nothing
    EXPECT_EQ(ne.afe, 8192u);

    m.s().nb.hdr.recfg.valid = 1;
    m.s().nb.hdr.recfg.exp = 10000000;
    m.s().nb.hdr.recfg.afe = 2048;
    get_recfg_ev_setting_v7_0(m.d);
    // c = 2048; the ISP would be 4x, capped at 2x with the rest back in the sensor gain.
    EXPECT_EQ(ne.isp, 8192u);
    EXPECT_EQ(ne.afe, 4096u);
}

// The neighbouring sensor gains: from the table (nearest entry and its neighbours) or, without one,
// on multiples of the gain step (no step below the first multiple); each within the device's range.
TEST(HdrSwitch, NeighbouringSensorGains) {
    Sensor s;
    s.dev.gain_step = 512;
    struct Case {
        uint32_t gain, out, up, down;
    } by_step[] = {{1300, 1536, 2048, 1024}, {700, 1024, 1024, 1024}, {3000, 3072, 3584, 2560}, {16300, 16384, 16384, 15872}};
    capture_log(0);
    for (const auto& c : by_step) {
        uint32_t o = 0, u = 0, d = 0;
        ae_vhdr_get_afe_gain_v7_0(c.gain, &o, &u, &d, s.gains(), &s.dev);
        EXPECT_EQ(o, c.out) << c.gain;
        EXPECT_EQ(u, c.up) << c.gain;
        EXPECT_EQ(d, c.down) << c.gain;
    }
    const TestGains table = test_gains();  // 1x 1.5x 2x 3x 4x 6x 8x 12x 16x
    uint32_t o = 0, u = 0, d = 0;
    ae_vhdr_get_afe_gain_v7_0(2600, &o, &u, &d, table.get(), &s.dev);
    EXPECT_EQ(o, 3072u);
    EXPECT_EQ(u, 4096u);
    EXPECT_EQ(d, 2048u);
    ae_vhdr_get_afe_gain_v7_0(500, &o, &u, &d, table.get(), &s.dev);
    EXPECT_EQ(o, 1024u);
    EXPECT_EQ(d, 1024u);
}

// ISO of each exposure of a seamless setting and the HDR ISO: the SE ISO times the ratio word.
TEST(HdrSwitch, SeamlessHdrIso) {
    ae_exp_entry e[4] = {};
    const uint32_t afe[4] = {4096, 2048, 1024, 1024};
    for (int i = 0; i < 4; ++i) {
        e[i].afe = afe[i];
        e[i].isp = 1024;
    }
    const uint32_t ratio_words[2] = {1000, 4000};
    uint32_t iso[4] = {};
    capture_log(0);
    EXPECT_EQ(seamless_get_hdr_real_iso_v7_0(e, ratio_words, 100, iso), 400u);
    EXPECT_EQ(iso[0], 400u);
    EXPECT_EQ(iso[1], 200u);
    EXPECT_EQ(iso[2], 100u);
}

}  // namespace ae_hdr_split_test
