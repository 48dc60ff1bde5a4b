// EV compensation of platform v6_s: the index offset between metering and output indices, the
// gain for what the offset does not carry, the stable thresholds and the statistic restore.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "ae_ev_comp_v6_s.h"
#include "ae_log_capture.h"
#include "ae_v6_s_fixture.h"

namespace ae_ev_comp_v6_s_test {

using ae_v6_s_test::Instance;

namespace {

// Metering indices 50 / 500 of 0..100 / 0..1000 at the given finer base.
void set_indices(Instance& in, int32_t base, int32_t ev_comp) {
    ae_v6_s_algo& a = in.algo();
    a.pline = {};
    a.pline.idx = 50;
    a.pline.idx_f = 500;
    a.pline.idx_max = 100;
    a.pline.idx_f_max = 1000;
    a.pline.finer_base = base;
    a.evc.ev_comp = ev_comp;
    a.evc.gain = 0;
    in.state()->res.nvram = in.nvram.get();
}

}  // namespace

// Codes 0..40 are +0.1 EV steps, codes above count down from 40: 41 is -0.1 EV.
TEST(EvCompV6s, HostCodes) {
    struct Case { uint32_t code; int32_t ev; } cases[] = {{0, 0}, {1, 10}, {40, 400}, {41, -10}, {50, -100}};
    for (const auto& c : cases) EXPECT_EQ(conv_ev_comp_v6_s(c.code), c.ev) << c.code;
}

// The offset is e / (10 / base) finer indices: 50 at base 10 for +0.5 EV; nothing at base 100,
// whose finer step is finer than the compensation's unit.
TEST(EvCompV6s, IndexOffsetByFinerBase) {
    struct Case { int32_t base, e, want_out_f; } cases[] = {
        {10, 50, 550}, {100, 50, 500}, {1, 50, 505}, {10, -50, 450}, {10, 9000, 1000},
    };
    for (const auto& c : cases) {
        Instance in;
        set_indices(in, c.base, c.e);
        in.algo().flow.lock[0] = 1;
        capture_log(0);
        cal_lock_ev_comp_v6_s(in.data.get());
        EXPECT_EQ(in.algo().pline.out_idx_f, c.want_out_f) << c.base << " " << c.e;
        EXPECT_EQ(in.algo().pline.out_idx, c.want_out_f / c.base) << c.base << " " << c.e;
        cal_normal_ev_comp_v6_s(in.data.get());
        EXPECT_EQ(in.algo().pline.out_idx_f, c.want_out_f) << c.base << " " << c.e;
    }
    // At init the metering index is taken back from the output one.
    Instance in;
    set_indices(in, 10, 50);
    in.algo().pline.out_idx_f = 550;
    in.algo().pline.out_idx = 55;
    cal_init_ev_comp_v6_s(in.data.get());
    EXPECT_EQ(in.algo().pline.idx_f, 500);
    EXPECT_EQ(in.algo().pline.idx, 50);
}

// Without restore the normal step offsets only under lock word A; with restore the offset carries
// up to the transition threshold and the gain the rest, within the headroom of the table.
TEST(EvCompV6s, NormalStepSplitsOffsetAndGain) {
    {
        Instance in;
        set_indices(in, 10, 50);
        std::string& log = capture_log(0);
        cal_normal_ev_comp_v6_s(in.data.get());
        EXPECT_EQ(in.algo().pline.out_idx_f, 500);
        EXPECT_EQ(in.algo().evc.gain, 1024);
        EXPECT_EQ(log, "[cal_normal_ev_comp_v6_s] skip ev comp without lock, ev=50\n");
    }
    struct Case { int32_t e, trans; int32_t want_out_f, want_gain; } cases[] = {
        {300, 200, 700, 2048},  // 200 by offset, 100 (1 EV) by gain
        {150, 200, 650, 1024},
        {-300, 200, 200, 1024},
        // A transition threshold at the int32 bottom (the host tuning record's word): the whole
        // compensation and more goes to the gain, its share formed in 64 bits and held; the offset
        // takes the index to the table's bottom and the gain carries the headroom (10 EV).
        {300, INT32_MIN, 0, 1024 << 10},
    };
    for (const auto& c : cases) {
        Instance in;
        set_indices(in, 10, c.e);
        in.nvram->flowft.evc.en = 1;
        in.nvram->flowft.evc.trans_thd = c.trans;
        capture_log(0);
        cal_normal_ev_comp_v6_s(in.data.get());
        EXPECT_EQ(in.algo().pline.out_idx_f, c.want_out_f) << c.e;
        EXPECT_EQ(in.algo().evc.gain, c.want_gain) << c.e;
    }
    // Headroom: pline steps above the output index, 0.1 EV each; the gain carries no more.
    Instance in;
    set_indices(in, 10, 300);
    in.algo().pline.idx_max = 75;  // output pline index 70: 0.5 EV left
    in.nvram->flowft.evc.en = 1;
    in.nvram->flowft.evc.trans_thd = 200;
    cal_normal_ev_comp_v6_s(in.data.get());
    EXPECT_EQ(in.algo().pline.out_idx, 70);
    EXPECT_EQ(in.algo().evc.gain, 1448);  // 2^0.5

    uint32_t isp = 1024;
    get_ev_comp_gain_v6_s(in.data.get(), &isp);
    EXPECT_EQ(isp, 1448u);
}

// The host moved the output indices: the metering ones follow by the same change, within range.
TEST(EvCompV6s, ReverseFollowsTheHost) {
    Instance in;
    set_indices(in, 10, 0);
    in.algo().pline.out_idx = 55;
    in.algo().pline.out_idx_f = 550;
    capture_log(0);
    reverse_normal_ev_comp_v6_s(in.data.get(), 53, 530);
    EXPECT_EQ(in.algo().pline.idx, 48);
    EXPECT_EQ(in.algo().pline.idx_f, 480);
    EXPECT_EQ(in.algo().pline.out_idx, 53);
    EXPECT_EQ(in.algo().pline.out_idx_f, 530);
    reverse_normal_ev_comp_v6_s(in.data.get(), 253, 5530);
    EXPECT_EQ(in.algo().pline.idx, 100);
    EXPECT_EQ(in.algo().pline.idx_f, 1000);
}

// The debug properties override the tuning and are written back into the host's record; with none
// set every word stays. The thresholds scale with the compensation against stable.thd.
TEST(EvCompV6s, ConfigurationFromPropertiesAndStableThresholds) {
    Instance in;
    set_indices(in, 10, 100);
    config::ae_group_Param& g = *in.nvram;
    g.flowft.evc.en = 1;
    g.flowft.evc.lut[1].ratio[4] = 77;
    g.flowft.evc.stable_thd = 200;
    g.flowft.evc.stable_in = 3;
    g.flowft.evc.stable_out = 1;
    const config::ae_group_Param before = g;
    capture_log(0);
    get_ev_cfg_v6_s(in.data.get());
    EXPECT_EQ(memcmp(&before, &g, sizeof g), 0);
    // q = 100 / 200: in = trunc(3 x 0.5) x 100 / 10 = 10; out = trunc(0.5) = 0 from a non-zero value: 100 / 10.
    EXPECT_EQ(in.algo().evc.in_thd, 10);
    EXPECT_EQ(in.algo().evc.out_thd, 10);

    setenv("vendor.debug.ae.ev.lut_19", "55", 1);
    setenv("vendor.debug.ae.ev.trans.thd", "123", 1);
    get_ev_cfg_v6_s(in.data.get());
    EXPECT_EQ(g.flowft.evc.lut[1].ratio[4], 55);
    EXPECT_EQ(g.flowft.evc.trans_thd, 123);
    unsetenv("vendor.debug.ae.ev.lut_19");
    unsetenv("vendor.debug.ae.ev.trans.thd");

    in.algo().evc.ev_comp = 0;
    get_ev_cfg_v6_s(in.data.get());
    EXPECT_EQ(in.algo().evc.in_thd, 0);
    EXPECT_EQ(in.algo().evc.out_thd, 0);
}

namespace {

// Raw statistics of a 20 x 10 grid, every LE block at `le` and SE block at `se`; window the
// whole grid.
struct Stats {
    std::vector<uint8_t> raw = std::vector<uint8_t>(AE_V6_S_RAW_STAT_SIZE);
    std::vector<uint8_t> block = std::vector<uint8_t>(AE_V6_S_BLOCK_STAT_SIZE);
    std::vector<uint8_t> calc = std::vector<uint8_t>(AE_V6_S_CALC_STAT_SIZE);

    Stats(uint16_t le, uint16_t se) {
        const uint32_t grid[2] = {20, 10};
        memcpy(&raw[AE_V6_S_RAW_COLS], grid, sizeof grid);
        for (uint32_t i = 0; i < 200; ++i) {
            memcpy(&raw[AE_V6_S_RAW_PLANE_Y + 2 * i], &le, 2);
            memcpy(&raw[AE_V6_S_RAW_PLANE_SE_Y + 2 * i], &se, 2);
        }
        const int32_t win[4] = {0, 19, 0, 9};
        memcpy(&calc[AE_V6_S_CALC_WIN], win, sizeof win);
    }
    uint32_t u16(size_t plane, uint32_t i) const {
        uint16_t v;
        memcpy(&v, &raw[plane + 2 * i], 2);
        return v;
    }
    uint32_t u32(const std::vector<uint8_t>& b, size_t at) const {
        uint32_t v;
        memcpy(&v, &b[at], 4);
        return v;
    }
};

void attach(Instance& in, Stats& st, int32_t ev_stat) {
    in.state()->res.nvram = in.nvram.get();
    in.state()->res.stat_raw = st.raw.data();
    in.state()->res.stat_block = st.block.data();
    in.state()->res.stat_calc = st.calc.data();
    in.algo().evc.ev_stat = ev_stat;
    ae_evc_cfg& cfg = in.nvram->flowft.evc;
    cfg.en = 1;
    cfg.lut[0] = {1024, {1000, 2000, 3000, 4000}, {100, 100, 100, 100, 100}};
    cfg.lut[1] = {2048, {1000, 2000, 3000, 4000}, {100, 100, 100, 100, 100}};
}

}  // namespace

// An EV offset of -1 EV (-100) gives the factor 2048: blocks double. A saturated LE block is
// restored from its SE value x 16. The histograms, their totals and the block means follow.
TEST(EvCompV6s, RestoreScalesTheStatisticsBack) {
    struct Case { uint16_t le, se; int32_t ev_stat; uint32_t want_le, want_se; } cases[] = {
        {500, 30, -100, 1000, 62},     // 1000 >> 4 = 62
        {4095, 200, -100, 4095, 400},  // from SE: 3200 x 2 = 6400
        {1000, 60, 100, 500, 31},      // +1 EV: factor 512, 512 x 100 / 100
        {0, 0, -100, 1, 0},            // Y 0: 70 % of the factor, at least 1
    };
    for (const auto& c : cases) {
        Instance in;
        Stats st(c.le, c.se);
        attach(in, st, c.ev_stat);
        capture_log(0);
        EXPECT_EQ(restore_ev_stat_v6_s(in.data.get()), 1);
        EXPECT_EQ(st.u16(AE_V6_S_RAW_PLANE_Y, 37), c.want_le) << c.le << " " << c.ev_stat;
        EXPECT_EQ(st.u16(AE_V6_S_RAW_PLANE_SE_Y, 37), c.want_se) << c.le << " " << c.ev_stat;
        EXPECT_EQ(st.u32(st.calc, AE_V6_S_CALC_HIST_TOTALS + 4 * AE_V6_S_HIST_TOTAL_Y), 200u);
        EXPECT_EQ(st.u32(st.raw, AE_V6_S_RAW_HIST_Y + 4 * (c.want_le / 4)), 200u);
        EXPECT_EQ(st.u32(st.block, AE_V6_S_BLOCK_5X5 + 4 * 12), c.want_le);
        EXPECT_EQ(st.u32(st.block, AE_V6_S_BLOCK_15X15_SE + 4 * 64), c.want_se);
        EXPECT_EQ(st.u32(st.calc, AE_V6_S_CALC_AVG_Y), c.want_le);
        EXPECT_EQ(in.algo().flow.hist_total[AE_V6_S_HIST_TOTAL_CEN_Y], 50u);
    }
    {
        Instance in;
        Stats st(500, 30);
        attach(in, st, -100);
        std::string& log = capture_log(0);
        restore_ev_stat_v6_s(in.data.get());
        EXPECT_NE(log.find("[get_ev_lut] ev:2048, node:1000/2000/3000/4000, ratio:100/100/100/100/100\n"),
                  std::string::npos);
    }
}

// Nothing is restored with restore off or no EV offset; a zero band ratio keeps the block; a
// factor between the row keys blends the rows; a zero row-1 key selects row 1 without dividing.
TEST(EvCompV6s, RestoreSkipsAndGuards) {
    {
        Instance in;
        Stats st(500, 30);
        attach(in, st, 0);
        std::string& log = capture_log(0);
        restore_ev_stat_v6_s(in.data.get());
        EXPECT_EQ(st.u16(AE_V6_S_RAW_PLANE_Y, 0), 500u);
        EXPECT_EQ(log, "[restore_ev_stat_v6_s] skip restore ev stat, ev=0\n");
        in.nvram->flowft.evc.en = 0;
        log.clear();
        cam3a_test::LoggerCapture::clear();
        capture_log(AE_LOG_EV_COMP_V6_S);
        restore_ev_stat_v6_s(in.data.get());
        EXPECT_EQ(captured_log(), "[restore_ev_stat_v6_s] skip ev comp, en=0\n");
        EXPECT_EQ(check_evc_restore_v6_s(in.data.get()), 0);
    }
    {
        Instance in;
        Stats st(500, 30);
        attach(in, st, -100);
        EXPECT_EQ(check_evc_restore_v6_s(in.data.get()), 1);
        in.nvram->flowft.evc.lut[1].ratio[0] = 0;  // the band of 500
        capture_log(0);
        restore_ev_stat_v6_s(in.data.get());
        EXPECT_EQ(st.u16(AE_V6_S_RAW_PLANE_Y, 0), 500u);
    }
    {
        // Factor 1448 (-0.5 EV) between keys 1024 and 2048: ratio = 100 + (200 - 100) x (2048 - 1448) / 2048 = 129.
        Instance in;
        Stats st(1000, 60);
        attach(in, st, -50);
        in.nvram->flowft.evc.lut[1].ratio[0] = 200;
        std::string& log = capture_log(0);
        restore_ev_stat_v6_s(in.data.get());
        EXPECT_NE(log.find("[get_ev_lut] ev:1448, node:1000/2000/3000/4000, ratio:129/100/100/100/100\n"),
                  std::string::npos);
        EXPECT_EQ(st.u16(AE_V6_S_RAW_PLANE_Y, 0), 1823u);  // 129 x 1448 / 100 = 1867; 1867 x 1000 >> 10
    }
    {
        Instance in;
        Stats st(1000, 60);
        attach(in, st, -100);
        in.nvram->flowft.evc.lut[1].ev = 0;
        in.nvram->flowft.evc.lut[0].ev = -5;
        capture_log(0);
        restore_ev_stat_v6_s(in.data.get());
        EXPECT_EQ(st.u16(AE_V6_S_RAW_PLANE_Y, 0), 2000u);
    }
}

}  // namespace ae_ev_comp_v6_s_test
