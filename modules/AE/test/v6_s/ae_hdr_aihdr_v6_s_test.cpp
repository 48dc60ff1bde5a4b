// The v6_s AI-HDR EV choice, the HDR tuning copy, the AOE compensation of the HDR BV and the EV
// compensation and face/touch target inside the HDR target, on a v6_s instance.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_hdr_table_fill.h"
#include "ae_hdr_v6_s.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_property.h"
#include "ae_v6_s_fixture.h"
#include "targets_frame.h"

namespace ae_hdr_aihdr_v6_s_test {

namespace {

constexpr uint32_t kLogHdr = 0x200u;

int32_t L(int32_t v) { return ae_log2_at(nullptr, v); }

// A v6_s instance with raw statistics whose luminance, centre and mixed-channel histograms the test
// fills, and their totals.
struct Ai : ae_v6_s_test::Instance {
    std::vector<uint8_t> raw = std::vector<uint8_t>(AE_V6_S_RAW_STAT_SIZE);
    Ai() {
        EXPECT_EQ(init_full(), 1);
        state()->res.stat_raw = raw.data();
        algo().meter.real_bv = 5000;
    }
    ae_hdr_Param& t() { return nvram->hdr; }
    ae_hdr_ai_v6_s& ai() { return algo().hdr.scene.ai; }
    void put(size_t hist, uint32_t bin, uint32_t count) { v6_s_store_u32(raw.data(), hist + 4 * bin, count); }
    void totals(uint32_t y, uint32_t edge) {
        algo().flow.hist_total[AE_V6_S_HIST_TOTAL_Y] = y;
        algo().flow.hist_total[3] = edge;
    }
    // 1000 over-exposed pixels of 4000, 250 of them in the centre; 500 of 2000 on the edge plane;
    // the rest at bin 10 (luminance 40).
    void scene() {
        put(AE_V6_S_RAW_HIST_Y, 1000, 1000);
        put(AE_V6_S_RAW_HIST_Y, 10, 3000);
        put(AE_V6_S_RAW_HIST_CEN_Y, 1000, 250);
        put(AE_V6_S_RAW_HIST_MIX, 900, 500);
        totals(4000, 2000);
    }
    // Normal SE table of 2 BV rows by 3 OE points, rows as long as the OE size.
    void lut(ae_hdr_oe_lut_Param* l, int32_t* bv_size, int32_t* oe_size, int32_t row1_mid) {
        *bv_size = 2;
        *oe_size = 3;
        const int32_t bv[2] = {0, 10000}, oe[3] = {0, 224, 1000};
        const int32_t values[6] = {1000, 2000, 3000, 1000, row1_mid, 3000};
        memcpy(l->bv, bv, sizeof bv);
        memcpy(l->oe, oe, sizeof oe);
        memcpy(&l->rt[0][0], values, sizeof values);
    }
    void select() { aihdr_ev_select_v6_s(data.get()); }
};

}  // namespace

// The over-exposure ratios: each count x1024 over its total, the part outside the centre from the
// luminance less the centre; the final ratio weighs that part by the edge weight and the centre
// twice. The SE difference comes from the table (rows as long as the OE size) at the BV and that
// ratio, blended with the dark-to-target difference by the weight.
TEST(HdrV6sAiHdr, OeRatiosAndSeTable) {
    struct Case {
        int32_t weight;     // dark-to-target weight, x1024
        int32_t min_cnt;    // pixels the dark pass must count
        int32_t face_y, face_tbl;
        int32_t se_evd;
    } cases[] = {
        // BV 5000 halfway between the rows: OE point 224 reads (2000 + 4000) / 2.
        {0, 0, 0, 0, 3000},
        // The darkest half (bin 10, luminance 40) against the level 80 is one stop.
        {1024, 0, 0, 0, 1000},
        {512, 0, 0, 0, 2000},
        // Too few dark pixels: no dark distance.
        {1024, 100000, 0, 0, 0},
        // A face with the face table on reads the face set (its middle value 6000 on the second row).
        {0, 0, 300, 1, 4000},
        // A face without the switch keeps the normal set.
        {0, 0, 300, 0, 3000},
    };
    for (const Case& c : cases) {
        Ai f;
        f.scene();
        ae_hdr_Param& t = f.t();
        t.edge_oe_wt = 50;
        t.se_evd_d2t_wt = c.weight;
        t.dt_min_cnt = c.min_cnt;
        table(&t.dt_frac, {{0, 512}});
        table(&t.dt_lvl, {{0, 80}});
        table(&t.ai_bt_pct, {{0, 100}});
        f.lut(&t.oe_lut, &t.oe_bv_size, &t.oe_oe_size, 4000);
        f.lut(&t.face_lut, &t.face_bv_size, &t.face_oe_size, 6000);
        t.face_oe_en = c.face_tbl;
        f.algo().face_y.fy.meter_fdy = c.face_y;
        std::string& log = capture_log(kLogHdr);
        f.select();
        const ae_hdr_ai_v6_s& ai = f.ai();
        EXPECT_EQ(ai.oe_rt[0], 256);
        EXPECT_EQ(ai.oe_rt[1], 64);
        EXPECT_EQ(ai.oe_rt[2], 192);
        EXPECT_EQ(ai.oe_rt[3], 256);
        EXPECT_EQ(ai.final_oe_rt, 192 * 50 / 100 + 2 * 64);
        EXPECT_EQ(ai.d2t_evd, c.min_cnt == 0 ? L(80) - L(40) : 0);
        EXPECT_EQ(ai.se_evd, c.se_evd) << c.weight << " " << c.face_tbl;
        EXPECT_EQ(ai.ne_se_evd, c.se_evd);
        EXPECT_EQ(ai.le_ne_evd, 3000);
        EXPECT_NE(log.find("[aihdr_cal_oe_ratio] oe_rt:256/64/192/256/224, total_count:4000/2000, "
                           "oe_count:1000/250/750/500, edge_wt:50\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[aihdr_ev_select_v6_s] ver200225_1 le_ne_evdx1000/manual:3000/0, "), std::string::npos);
    }
}

// No bright pixels: the SE difference is 0 and the table step is skipped; the debug property's
// fixed value then stands for the NE/SE difference.
TEST(HdrV6sAiHdr, EmptyHistogramAndFixedValue) {
    Ai f;
    table(&f.t().ai_bt_pct, {{0, 100}});
    f.ai().se_evd = 777;
    f.ai().final_oe_rt = 777;
    std::string& log = capture_log(kLogHdr);
    f.select();
    EXPECT_EQ(f.ai().se_evd, 0);
    EXPECT_EQ(f.ai().final_oe_rt, 0);
    EXPECT_EQ(f.ai().ne_se_evd, 0);
    EXPECT_EQ(log.find("[aihdr_cal_oe_ratio]"), std::string::npos);
    EXPECT_EQ(log.find("[aihdr_se_ev_sel]"), std::string::npos);
    f.data->props[AE_PROP_AIHDR_SE_RTO].current = 1500;
    f.select();
    EXPECT_EQ(f.ai().ne_se_evd, 1500);
    EXPECT_EQ(f.ai().ne_se_fix, 1500);
}

// Touch or face: the touch case reports the special target against the normal one and no face
// difference; otherwise the face difference, and with the minimum face-luminance rule the SE
// difference is raised to keep the face at the minimum Y. The EV-bar difference is the EV
// compensation's move of the CWR.
TEST(HdrV6sAiHdr, TouchFaceAndEvBar) {
    struct Case {
        int32_t touch, min_en, special;
        int32_t touch_evd, face_evd, min_evd, se_evd;
    } cases[] = {
        {1, 1, 1000, L(1000) - L(500), 0, 0, 0},
        {0, 0, 1000, 0, L(1000) - L(500), 0, 0},
        {0, 1, 1000, 0, L(1000) - L(500), L(1000) - L(250), L(1000) - L(250)},
        // Targets equal: no face move, the rule stays out.
        {0, 1, 500, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Ai f;
        f.t().min_fdy_en = c.min_en;
        f.t().min_fdy = 1000;
        ae_v6_s_algo& a = f.algo();
        a.meter.in.touch_active = c.touch;
        a.face_y.fy.meter_fdy = 250;
        a.target.final_cw = 500;
        a.target.ft_cwr = c.special;
        a.target.evc_cwr[0] = 500;
        a.target.evc_cwr[1] = 1000;
        a.hdr.scene.detect.decision = 1;
        std::string& log = capture_log(kLogHdr);
        f.select();
        EXPECT_EQ(f.ai().touch_evd, c.touch_evd) << c.touch << c.min_en << c.special;
        EXPECT_EQ(f.ai().face_evd, c.face_evd);
        EXPECT_EQ(f.ai().min_fdy_evd, c.min_evd);
        EXPECT_EQ(f.ai().se_evd, c.se_evd);
        EXPECT_EQ(f.ai().evbar_evd, 1000);
        char tail[160];
        snprintf(tail, sizeof tail, "evbar_evdx1024:1000, auto_det_hdr:1, min_fdy_en/fdy/fdy_evd:%d/250/%d\n", c.min_en,
                 c.min_evd);
        EXPECT_NE(log.find(tail), std::string::npos) << log;
    }
}

// Hostile tuning and missing statistics: counts beyond the tables and negative sizes read no
// further than the tables; no raw statistics is logged and counts nothing; no tuning record at all
// reads as zeros.
TEST(HdrV6sAiHdr, ShortOrMissingTuningAndStatistics) {
    Ai f;
    f.scene();
    ae_hdr_Param& t = f.t();
    t.oe_bv_size = 1000;
    t.oe_oe_size = 9;
    t.face_bv_size = -5;
    t.dt_frac.cnt = 99;
    t.dt_lvl.cnt = -1;
    t.ai_bt_pct.cnt = 1 << 30;
    t.ai_bt_pct.x[0] = 0;
    t.ai_bt_pct.y[0] = 100;
    f.select();  // the sanitizer build checks the reads
    EXPECT_EQ(f.ai().oe_rt[0], 256);

    f.state()->res.stat_raw = nullptr;
    std::string& log = capture_log(0);
    f.select();
    EXPECT_NE(log.find("[aihdr_ev_select_v6_s] error, no statistics\n"), std::string::npos);
    EXPECT_EQ(f.ai().oe_cnt[0], 0u);
    EXPECT_EQ(f.ai().se_evd, 0);

    ae_v6_s_test::Instance bare;  // never initialised: no tuning record
    aihdr_ev_select_v6_s(bare.data.get());
    load_hdr_param_v6_s(bare.data.get());
    EXPECT_EQ(bare.algo().hdr.scene.ai.le_ne_evd, 3000);
    EXPECT_EQ(bare.algo().hdr.scene.param.oe_prot_en, 0);
}

// The tuning copy takes the HDR words and the face BV table; a later change of the record shows
// only after the next copy.
TEST(HdrV6sAiHdr, TuningCopy) {
    Ai f;
    ae_hdr_Param& t = f.t();
    t.aihdr_en = 1;
    t.auto_detect_en = 1;
    t.oe_prot_en = 1;
    const int32_t prot[5] = {10, 20, 30, 40, 50};
    memcpy(t.oe_prot, prot, sizeof prot);
    t.link_mode = 2;
    t.exp_trans = 1;
    t.se_evd_d2t_wt = 300;
    t.edge_oe_wt = 60;
    t.min_fdy_en = 1;
    t.min_fdy = 700;
    const int32_t face[5] = {1, 2, 3, 4, 5};
    memcpy(f.nvram->face.fd_lce_maxgain, face, sizeof face);
    load_hdr_param_v6_s(f.data.get());
    const ae_hdr_param_copy_v6_s& p = f.algo().hdr.scene.param;
    EXPECT_EQ(p.aihdr_en, 1);
    EXPECT_EQ(p.auto_detect_en, 1);
    EXPECT_EQ(memcmp(p.oe_prot, prot, sizeof prot), 0);
    EXPECT_EQ(p.link_mode, 2);
    EXPECT_EQ(p.exp_trans, 1);
    EXPECT_EQ(p.se_evd_d2t_wt, 300);
    EXPECT_EQ(p.edge_oe_wt, 60);
    EXPECT_EQ(p.min_fdy, 700);
    EXPECT_EQ(memcmp(p.face_bv_tbl, face, sizeof face), 0);
    t.link_mode = 3;
    EXPECT_EQ(p.link_mode, 2);
    load_hdr_param_v6_s(f.data.get());
    EXPECT_EQ(p.link_mode, 3);
}

// AOE compensation: a CWR below the AOE Y target lowers the HDR BV by the distance x the index's
// factor / 256; at or above the target, or with a factor of 0 or less, the BV is the real one.
// The BV the target reads is the real BV at least the tuned minimum, + 50.
TEST(HdrV6sAiHdr, AoeCompensationOfTheHdrBv) {
    struct Case {
        int32_t idx, factor, cwr;
        int32_t bv;
    } cases[] = {
        {0, 256, 300, 100 - 200}, {0, 128, 300, 100 - 100}, {2, 512, 400, 100 - 200},
        {0, 256, 500, 100},       {0, 256, 600, 100},       {0, 0, 300, 100},
        {0, -256, 300, 100},      {7, 256, 300, 100 - 200},  // an index beyond the sets reads set 2
    };
    for (const Case& c : cases) {
        Ai f;
        config::ae_group_Param& g = *f.nvram;
        g.meter.aoe_idx = c.idx;
        const int32_t i = c.idx > 2 ? 2 : c.idx;
        g.meter.aoe_y_tgt[i] = 500;
        g.meter.mix_wt[465 + i] = c.factor;  // meter words 1248..1250
        g.flow.bv_min = 150;
        f.algo().meter.real_bv_x10 = 100;
        f.algo().hdr.run.cwr = c.cwr;
        update_hdr_bv_v6_s(f.data.get());
        EXPECT_EQ(f.algo().hdr.run.hdr_bv, c.bv) << c.idx << " " << c.factor << " " << c.cwr;
        EXPECT_EQ(f.algo().hdr.run.bv_target, 200);
    }
}

// The HDR target is the frame's CWR recommendation, moved by the EV compensation; in mVHDR the
// touch or face target takes the stretch result's place; the face lock takes the CW value last.
TEST(HdrV6sAiHdr, HdrTargetWithEvCompFaceAndTouch) {
    struct Case {
        int32_t mode, ev_comp, touch, lock;
        int32_t cwr;
    } cases[] = {
        {2, 0, 0, 0, 500},          // mHDR: the Y target
        {2, 100, 0, 0, 500 + 480},  // +1 EV: the base target added
        {2, -100, 0, 0, 250},       // -1 EV: halved
        {6, 0, 0, 0, 600},          // mVHDR: the BV table
        {6, 0, 1, 0, 900},          // touch: the touch target on the HDR CW value (600 x 360 / 240)
        {6, 100, 1, 0, 900 + 480},
        {6, 100, 1, 1, 1000},       // face lock: the CW value
    };
    for (const Case& c : cases) {
        Ai f;
        config::ae_group_Param& g = *f.nvram;
        ae_v6_s_test::Frame frame;
        capture_log(0);
        ASSERT_EQ(is_stat_ready_v6_s(f.data.get(), &frame.in), 1);
        frame.word(AE_V6_S_CALC_CWV, 480);
        g.flow.face_en = 1;
        ae_v6_s_algo& a = f.algo();
        ae_hdr_run_v6_s& h = a.hdr.run;
        a.flow.target_mode = c.mode;
        a.evc.ev_comp = c.ev_comp;
        g.meter.base_target = 480;
        // mHDR: no over-exposure, a large target gain; the Y target caps.
        g.meter.aoe_y_tgt[0] = 500;
        g.meter.aoe_oe_bnd[0] = 1000;
        h.max_lumi_bin = 10;
        h.weighted_cw = 100;
        // mVHDR: 600 at the LE BV, an in-range CW value and no AOE histogram (no stretch).
        table(&g.hdr.mvhdr_tgt, {{0, 400}, {100, 800}});
        h.le_bv = 50;
        h.mhdr_cw = 1000;
        h.cwv = 360;  // the HDR CW value the mVHDR touch target reads, not the frame's CWV
        // Touch metering as the face target's own tests set it up.
        g.face.plain_thd[0] = g.face.plain_thd[1] = 300;
        g.flow.touch_band[0] = 150;
        g.flow.touch_band[1] = 50;
        g.flow.touch_thd[0] = g.flow.touch_thd[1] = 600;
        g.flow.touch_ratio[0] = 0;
        g.flow.touch_ratio[1] = 4096;
        a.touch.touch = c.touch;
        a.touch.toh_y = 240;
        a.meter.in.touch_stable_y = 240;
        a.face.fail_cnt = 100;
        a.face.fd_state = 3;
        h.face_lock = c.lock;
        std::string& log = capture_log(kLogHdr | AE_LOG_TARGET);
        get_hdr_target_v6_s(f.data.get());
        EXPECT_EQ(h.cwr, c.cwr) << c.mode << " " << c.ev_comp << " " << c.touch << " " << c.lock;
        EXPECT_EQ(a.target.exp_cwr, c.cwr);
        EXPECT_NE(log.find("[get_ev_comp_cwr_v6_s] AEComp:"), std::string::npos) << log;
        EXPECT_EQ(log.find("[cal_face_touch_target_v6_s]") != std::string::npos, c.mode == 6) << log;
    }
}

}  // namespace ae_hdr_aihdr_v6_s_test
