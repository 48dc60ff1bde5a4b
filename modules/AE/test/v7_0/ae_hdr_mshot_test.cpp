// The multi-shot plan: limits by BV, the EV differences and the order of the shots, the raw
// statistics it refuses, and the ISO cap of a shot.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "ae_exp_setting.h"
#include "ae_hdr_fixture.h"
#include "ae_hdr_mshot_v7_0.h"
#include "ae_hdr_v7_0.h"
#include "ae_log_capture.h"
#include "ae_param_Records.h"

namespace ae_hdr_mshot_test {

namespace {

constexpr uint32_t kRawSize = 1261628;  // through the pixel count

struct Plan {
    std::unique_ptr<ae_hdr_Param> hdr{new ae_hdr_Param()};
    std::unique_ptr<ae_mshot_Param> mshot{new ae_mshot_Param()};
    HdrSensor sensor;
    std::vector<uint8_t> raw = std::vector<uint8_t>(kRawSize);
    ae_exp_setting_info in = {};
    ae_pline_anchor_table anchors = {};
    int32_t bv[2] = {2000, 0};
    uint32_t aperture = 200;
    uint8_t faces[1604] = {};
    std::vector<uint8_t> work = std::vector<uint8_t>(AE_MSHOT_WORK_SIZE);
    ae_exp_setting_info out = {};

    Plan() {
        ae_exp_entry& ne = in.entry[AE_EXP_IDX_NE].exp;
        ne = {1, 0, 10000000, 0, 2048, 4096, 200, 0, 100};
        get_valid_info_v7_0(&ne, &ne, &sensor.dev, 200, 1024);
        in.exp_cnt = 1;
        // Half the pixels over-exposed in the luminance histogram, none in the centre one.
        put(1253392 + 4 * 100, 500);
        put(1261624, 1000);
        hdr->edge_oe_wt = 100;
        hdr->oe_bv_size = 1;
        hdr->oe_oe_size = 2;
        hdr->oe_lut.oe[1] = 2048;
        hdr->oe_lut.rt[0][0] = 1000;
        hdr->oe_lut.rt[0][1] = 3000;  // over-exposure 512: an SE EV difference of 1500
        hdr->force_me_rt = 2000;
        hdr->force_le_rt = 4000;
    }
    void put(uint32_t at, uint32_t v) { memcpy(raw.data() + at, &v, sizeof v); }
    ae_mshot_work run(uint32_t raw_size, const void* raw_data) {
        const ae_device_pair dev = {&sensor.dev, sensor.gains()};
        const ae_mshot_limit_input limit = {raw_size, 0, raw_data};
        process_mshot_v7_0(&out, work.data(), 0, hdr.get(), mshot.get(), bv, &dev, &aperture, faces, &in, &limit,
                           &anchors);
        ae_mshot_work w;
        memcpy(&w, work.data(), sizeof w);
        return w;
    }
    ae_mshot_work run() { return run(kRawSize, raw.data()); }
};

}  // namespace

// Limits by BV: the first row at or above the scene BV, the last row above every row, the defaults
// for a table size outside 1..9 (SE 1 s, the HDR tuning's middle and LE, ISO ratio 320,000).
TEST(Mshot, LimitsByBv) {
    Plan p;
    p.hdr->me_max_exp_us = 50000;
    p.hdr->le_max_exp_us = 70000;
    p.mshot->max_exp.size = 10;
    p.mshot->max_iso.size = 10;
    capture_log(0);
    ae_mshot_work w = p.run();
    EXPECT_EQ(w.max_exp_ns[0], 1000000000u);
    EXPECT_EQ(w.max_exp_ns[1], 50000000u);
    EXPECT_EQ(w.max_exp_ns[2], 70000000u);
    for (uint32_t iso : w.max_iso) EXPECT_EQ(iso, 320000u);

    Plan q;
    ae_mshot_limit_Param& e = q.mshot->max_exp;
    e.size = 2;
    e.bv[0] = 0;
    e.bv[1] = 1000;
    e.se[0] = 100;
    e.se[1] = 200;
    e.me[1] = 300;
    e.le[1] = 400;
    q.mshot->max_iso = e;
    q.mshot->max_iso.se[1] = 6400;
    w = q.run();  // BV 2000 lies above both rows: the last one
    EXPECT_EQ(w.max_exp_ns[0], 200000u);
    EXPECT_EQ(w.max_exp_ns[1], 300000u);
    EXPECT_EQ(w.max_exp_ns[2], 400000u);
    EXPECT_EQ(w.max_iso[0], 6400u);
    q.bv[0] = 500;
    w = q.run();
    EXPECT_EQ(w.max_exp_ns[0], 200000u);
    q.bv[0] = -100;
    w = q.run();
    EXPECT_EQ(w.max_exp_ns[0], 100000u);
}

// EV differences: SE from the over-exposure tables, the middle and LE from their force ratios
// (with the policy off, whatever the force switch); 999 gives 0 and 65,536 reads the table's end
// (16 - log2 1000 stops) without reading past it. The shots follow SE from NE, middle from SE, LE
// from the middle, each EV index its base shot's EV minus its difference.
TEST(Mshot, EvDifferencesAndTheDefaultOrder) {
    struct Case {
        int32_t me_rt, le_rt;
        int32_t me_evd, le_evd;
    } cases[] = {{2000, 4000, 1000, 2000}, {999, 65536, 0, 6034}, {-2000, 0, -1000, 0}};
    for (const auto& c : cases) {
        Plan p;
        p.hdr->force_me_rt = c.me_rt;
        p.hdr->force_le_rt = c.le_rt;
        capture_log(0);
        const ae_mshot_work w = p.run();
        EXPECT_EQ(w.evd[0], 1500) << c.me_rt;
        EXPECT_EQ(w.evd[1], c.me_evd) << c.me_rt;
        EXPECT_EQ(w.evd[2], c.le_evd) << c.le_rt;
        const int32_t ne_ev = p.in.entry[AE_EXP_IDX_NE].exp.ev;
        EXPECT_EQ(w.ev_idx[0], ne_ev - 1500);
        EXPECT_EQ(w.ev_idx[1], p.out.entry[AE_EXP_IDX_SE].exp.ev - c.me_evd);
        EXPECT_EQ(w.ev_idx[2], p.out.entry[AE_EXP_IDX_NE].exp.ev - c.le_evd);
        EXPECT_EQ(p.out.exp_cnt, 3u);
        for (int idx : {AE_EXP_IDX_LE, AE_EXP_IDX_NE, AE_EXP_IDX_SE}) EXPECT_EQ(p.out.entry[idx].exp.valid, 1) << idx;
        EXPECT_EQ(p.out.entry[AE_EXP_IDX_ME].exp.valid, 0);
    }
    // Policy mode 2 with the force ratios: SE and middle by the ratios, no LE difference.
    Plan m;
    m.mshot->ev_policy_en = 1;
    m.mshot->ev_mode = 2;
    m.hdr->force_rt_en = 1;
    capture_log(0);
    const ae_mshot_work w = m.run();
    EXPECT_EQ(w.evd[0], -1000);
    EXPECT_EQ(w.evd[1], -2000);
    EXPECT_EQ(w.evd[2], 0);
    EXPECT_EQ(w.ev_idx[2], m.in.entry[AE_EXP_IDX_NE].exp.ev);  // LE from NE
}

// Raw statistics that are missing, oversized or too short for the histograms: the error line and
// three copies of the input NE.
TEST(Mshot, RefusedRawStatisticsGiveThreeCopiesOfNe) {
    Plan p;
    std::vector<uint8_t> big(1500169);
    struct Case {
        uint32_t size;
        const void* data;
    } cases[] = {{1500169, big.data()}, {kRawSize - 1, p.raw.data()}, {kRawSize, nullptr}};
    for (const auto& c : cases) {
        memset(&p.out, 0, sizeof p.out);
        std::string& log = capture_log(0);
        p.run(c.size, c.data);
        EXPECT_EQ(log, "[process_mshot_v7_0][0] error, invalid raw data, size:" + std::to_string(c.size) +
                           "/1500168\n");
        EXPECT_EQ(p.out.exp_cnt, 3u);
        for (int idx : {AE_EXP_IDX_LE, AE_EXP_IDX_NE, AE_EXP_IDX_SE}) {
            EXPECT_EQ(p.out.entry[idx].exp.exp, 10000000u) << idx;
            EXPECT_EQ(p.out.entry[idx].exp.afe, 2048u) << idx;
        }
    }
}

// The sensor-gain cap of a shot is max ISO ratio x minimum ISO x 128 / 125 / base ISO: with a
// minimum ISO of 1000 and a ratio of 40x the product exceeds 32 bits; the cap (40x) stays above the
// device's 16x, so a dark shot reaches 16x (a wrapped product would cap it near 6.4x).
TEST(Mshot, IsoCapOfAShotInSixtyFourBits) {
    HdrSensor s;
    s.dev.min_iso = 1000;
    s.dev.iso_base = 1000;
    ae_exp_entry base = {1, 0, 10000000, 0, 1024, 4096, 200, 0, 1000};
    get_valid_info_v7_0(&base, &base, &s.dev, 200, 1024);
    const ae_pline_step_list steps[2] = {{0, {0, 0, 0}}, {2, {0, 2, 0}}};
    ae_pline_anchor_table anchors = {};
    ae_exp_entry shot = {};
    capture_log(0);
    aemshot_get_exp_settings(&shot, &base, steps, &anchors, &s.dev, s.gains(), base.ev - 6000, 200, 40000, 10000000);
    EXPECT_EQ(shot.valid, 1);
    EXPECT_EQ(shot.afe, 16384u);
}

// The over-exposure shares of the raw statistics are the host's counts over its total: a share past
// int32 (counts far above a small total) is held, not wrapped, and the edge-weighted ratio is
// formed in 64 bits (100 x 2^30 and 2 x 2^30 overflowed it).
TEST(Mshot, OverExposureSharesAtTheWordsEnds) {
    constexpr uint32_t kHistY = 1253392, kHistC = 1257488, kTotal = 1261624, kFirstBin = 64;
    const struct {
        uint32_t y, c, total;
        int32_t edge;
        int32_t rt_y, rt_c, rt_e, final_rt;
    } cases[] = {
        {1000, 0, 4000, 100, 256, 0, 256, 256},
        {1u << 20, 0, 1, 100, 1 << 30, 0, 1 << 30, 1 << 30},
        {1u << 21, 1u << 20, 1, 100, INT32_MAX, 1 << 30, 1 << 30, INT32_MAX},
        {1u << 22, 0, 1, INT32_MAX, INT32_MAX, 0, INT32_MAX, INT32_MAX},
    };
    std::unique_ptr<ae_hdr_oe_lut_Param> lut(new ae_hdr_oe_lut_Param());
    for (const auto& c : cases) {
        std::vector<uint8_t> raw(kRawSize);
        memcpy(raw.data() + kHistY + 4 * kFirstBin, &c.y, 4);
        memcpy(raw.data() + kHistC + 4 * kFirstBin, &c.c, 4);
        memcpy(raw.data() + kTotal, &c.total, 4);
        const ae_mshot_ctx ctx = {0, 0, 0, c.edge, 0, 0, lut.get()};
        ae_mshot_oe oe = {};
        capture_log(0);
        aemshot_cal_se_evd(&oe, &ctx, raw.data(), 0);
        EXPECT_EQ(oe.rt_y, c.rt_y) << c.y;
        EXPECT_EQ(oe.rt_c, c.rt_c) << c.y;
        EXPECT_EQ(oe.rt_e, c.rt_e) << c.y;
        EXPECT_EQ(oe.final_rt, c.final_rt) << c.y;
    }
}

}  // namespace ae_hdr_mshot_test
