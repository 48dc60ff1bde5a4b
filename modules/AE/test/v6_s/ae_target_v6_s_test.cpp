// The v6_s members of the metering targets called directly on a v6_s instance: the region
// statistics, the LTM over-exposure ratio and the EV-compensation step on the CWR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ae_init_v6_s.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_meter_v6_s.h"
#include "ae_stat_v6_s.h"
#include "ae_target_steps.h"
#include "ae_targets_v6_s.h"
#include "ae_v6_s_fixture.h"

using ae_v6_s_test::Frame;
using ae_v6_s_test::Instance;

namespace {

void init(Instance& in) {
    capture_log(0);
    ASSERT_EQ(in.init_full(), 1);
}

// The test scene's statistics, accepted by the instance.
void accept(Instance& in, Frame& f) {
    capture_log(0);
    ASSERT_EQ(f.generated, 1);
    ASSERT_EQ(is_stat_ready_v6_s(in.data.get(), &f.in), 1);
}

}  // namespace

// In the 5 x 5 mode each region has a dark mean of its own from the zones around the centre; in the
// 15 x 15 mode every region's dark mean is the dark reference. A uniform frame has no difference.
TEST(SceneV6s, RegionDarkMeans) {
    Instance in;
    init(in);
    in.nvram->meter.dark_ref_pct = 500;
    Frame f;
    accept(in, f);
    ae_v6_s_target_state& t = in.algo().target;
    get_scene_sts_v6_s(in.data.get());
    EXPECT_EQ(t.dark_ref, 480);  // every pixel of the test scene in bin 120
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t.ctype_diff[k], 0) << k;
        EXPECT_EQ(t.corner_diff[k], 0) << k;
    }
    EXPECT_EQ(t.abl_diff, 0);

    // A bright top and a dark zone left of the centre.
    for (uint32_t z = 0; z < 5; ++z) f.zone(z, 2000);
    f.zone(11, 100);
    get_scene_sts_v6_s(in.data.get());
    EXPECT_EQ(t.ctype_bright[0], (5 * 2000 + 4 * 480) / 9);
    EXPECT_EQ(t.ctype_dark[0], (480 + (480 * 2 * 112 + 480 * 128) / 352) >> 1);  // zones 17, 7, 12
    EXPECT_EQ(t.ctype_dark[2], (480 + ((480 + 100) * 112 + 480 * 128) / 352) >> 1);  // zones 13, 11, 12
    EXPECT_NE(t.ctype_dark[0], t.ctype_dark[2]);
    EXPECT_GT(t.abl_diff, 0);
    EXPECT_EQ(t.coe_inner, 480);

    in.nvram->meter.mixed_en = 1;
    get_scene_sts_v6_s(in.data.get());
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t.ctype_dark[k], t.dark_ref) << k;
        EXPECT_EQ(t.corner_dark[k], t.dark_ref) << k;
    }
}

// A positive largest difference below the table's first point with a larger negative magnitude
// (and the magnitude switch on) selects the magnitude and its tables; otherwise the difference
// and the first tables decide.
TEST(SceneV6s, AblDifferenceChoice) {
    Instance in;
    init(in);
    config::ae_group_Param& t = *in.nvram;
    t.meter.dark_ref_pct = 500;
    t.meter.abl_diff_lut[0] = 3000;
    t.meter.abl_diff_lut[1] = 0;
    t.meter.abl_diff_lut[2] = 6200;
    t.meter.abl_diff_lut[3] = 1024;
    const int32_t full[4] = {0, 100000, 1024, 1024};  // BV ramps at 1024 everywhere
    memcpy(t.meter.abl_bv_ramp, full, sizeof full);
    const int32_t mag_ramp[4] = {0, 100000, 1024, 1024};
    memcpy(t.meter.abl_mag_bv_ramp, mag_ramp, sizeof mag_ramp);
    const int32_t mag_lut[4] = {1000, 2000, 0, 1024};
    memcpy(t.meter.abl_mag_diff_lut, mag_lut, sizeof mag_lut);
    in.algo().meter.real_bv = 5000;
    Frame f;
    accept(in, f);
    // A dark top row: every difference is 0 or negative (the top corners' the largest magnitude).
    for (uint32_t z = 0; z < 5; ++z) f.zone(z, 30);
    ae_v6_s_target_state& s = in.algo().target;
    struct Case { int32_t mag_en; bool by_mag; } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        t.meter.abl_mag_en = c.mag_en;
        get_scene_sts_v6_s(in.data.get());
        ASSERT_LT(s.max_diff, 3000);
        ASSERT_GT(s.max_mag, s.max_diff);
        EXPECT_EQ(s.abl_diff, c.by_mag ? s.max_mag : s.max_diff) << c.mag_en;
        const int32_t want_p = c.by_mag ? (s.max_mag >= 2000 ? 1024 : (s.max_mag - 1000) * 1024 / 1000) : 0;
        EXPECT_NEAR(s.abl_p, want_p, 1) << c.mag_en;
    }
}

// The LTM over-exposure ratio: pixels above each block's threshold bin over all pixels, 1 without
// bins, blocks or pixels; a grid beyond 12 columns is read as 12 (the buffer here holds 12 x 2).
TEST(SceneV6s, LtmOverExposure) {
    Instance in;
    init(in);
    constexpr uint32_t kBins = 16;
    std::vector<uint32_t> hist(12 * 2 * kBins, 0);
    std::vector<uint32_t> thd(12 * 2, 0);
    for (uint32_t b = 0; b < 24; ++b) {
        hist[b * kBins + 3] = 90;   // below the threshold bin's successor
        hist[b * kBins + 12] = 10;  // above
        thd[b] = 1000;              // bin 1000 / (1500 / 15) = 10: counting from bin 11
    }
    struct Case { uint32_t x, y, bins, ct; bool data; int32_t want; } cases[] = {
        {12, 2, kBins, 1500, true, 10000},  // 10 %
        {50, 2, kBins, 1500, true, 10000},  // held to 12 columns
        {12, 2, 1, 1500, true, 1},          // fewer than 2 bins
        {12, 0, kBins, 1500, true, 1},      // no rows
        {12, 2, kBins, 10, true, 10000},    // bin width 0: from bin 1 on
        {12, 2, kBins, 1500, false, 1},     // no histogram
    };
    for (const auto& c : cases) {
        ae_ltm_stat_v6_s ltm = {};
        ltm.x_num = c.x;
        ltm.y_num = c.y;
        ltm.bin_num = c.bins;
        ltm.ltms_ct = c.ct;
        ltm.thd = reinterpret_cast<uintptr_t>(thd.data());
        ltm.hist = c.data ? reinterpret_cast<uintptr_t>(hist.data()) : 0;
        capture_log(0);
        calculate_ltm_oe(in.data.get(), &ltm);
        const int32_t want = c.ct == 10 ? 100000 : c.want;
        EXPECT_EQ(in.algo().target.ltm_oe_ratio, want) << c.x << " " << c.y << " " << c.bins << " " << c.ct;
    }
    // No pixel at all.
    std::fill(hist.begin(), hist.end(), 0);
    ae_ltm_stat_v6_s ltm = {12, 2, kBins, 1500, reinterpret_cast<uintptr_t>(thd.data()), {0, 0},
                            reinterpret_cast<uintptr_t>(hist.data())};
    std::string& log = capture_log(AE_LOG_TARGET);
    calculate_ltm_oe(in.data.get(), &ltm);
    EXPECT_EQ(in.algo().target.ltm_oe_ratio, 1);
    EXPECT_EQ(log,
              "[calculate_ltm_oe] ltm_x_num:12, ltm_y_num:2, ltm_bin_num:16, ltms_ct:1500\n"
              "[calculate_ltm_oe] ltm_oe_count:0, hist_total_count:0, ltm_oe_ratio:1\n");
}

// The EV compensation on the CWR: +1 stop adds the base target's worth (1200 -> 2048 gain, +1200);
// -1 stop halves the CWR instead of dropping it to the floor; the range holds both ends; with the
// statistic restore on the step is skipped.
TEST(SceneV6s, EvCompOnCwr) {
    struct Case { int32_t ev; int32_t restore; int32_t cwr, fd; int32_t want, want_fd, want_gain; } cases[] = {
        {100, 0, 2000, 1500, 3200, 2700, 2048},
        {-100, 0, 2000, 1500, 1000, 750, 512},
        {-100, 0, 300, 150, 200, 200, 512},      // floor 200
        {300, 0, 2000, 1500, 7000, 7000, 8192},  // top 7000
        {0, 0, 2000, 1500, 2000, 1500, 1024},
        {-100, 1, 2000, 1500, 2000, 1500, 0},    // skipped
    };
    for (const auto& c : cases) {
        Instance in;
        init(in);
        config::ae_group_Param& t = *in.nvram;
        t.meter.base_target = 1200;
        t.flow.cwr_range[0] = 200;
        t.flow.cwr_range[1] = 7000;
        t.flowft.evc.en = c.restore;
        ae_v6_s_target_state& s = in.algo().target;
        in.algo().evc.ev_comp = c.ev;
        s.exp_cwr = c.cwr;
        s.face_cwr = c.fd;
        capture_log(0);
        get_ev_comp_cwr_v6_s(in.data.get());
        EXPECT_EQ(s.exp_cwr, c.want) << c.ev << " " << c.cwr;
        EXPECT_EQ(s.face_cwr, c.want_fd) << c.ev << " " << c.cwr;
        EXPECT_EQ(s.evc_gain, c.want_gain) << c.ev << " " << c.cwr;
    }
}

// HDR detection on the scene histogram (the mix histogram here): the dark and bright means of
// their shares, their EV difference and the highlight shares of the detection bins (fixed, or from
// the BV tables) and of the VHDR bins; both lines under the target mask.
TEST(SceneV6s, HdrDetection) {
    Instance in;
    init(in);
    config::ae_group_Param& t = *in.nvram;
    t.hdr.hdrdt_dark_pct = 100;
    t.hdr.hdrdt_bright_pct = 100;
    t.hdr.hdrdt_bin_lo = 800;
    t.hdr.hdrdt_bin_hi = 1023;
    t.hdr.vhdr_bin_lo = 850;
    t.hdr.vhdr_bin_hi = 1023;
    in.algo().meter.real_bv = 5000;
    Frame f;
    accept(in, f);
    // 700 pixels in bin 50, 100 in bin 820, 200 in bin 900.
    std::vector<uint32_t> bins(AE_V6_S_HIST_BINS, 0);
    bins[50] = 700;
    bins[820] = 100;
    bins[900] = 200;
    memcpy(f.raw.data() + AE_V6_S_RAW_HIST_MIX, bins.data(), 4u * AE_V6_S_HIST_BINS);
    in.algo().flow.hist_total[3] = 1000;

    struct Case { int32_t bv_en; int32_t hlpcnt; int32_t first; } cases[] = {
        {0, 300, 800},  // bins 800..1023
        {1, 200, 840},  // the BV tables: bin 840 at BV 5000
    };
    ae_v6_s_target_state& s = in.algo().target;
    for (const auto& c : cases) {
        t.rsv.hdrdt_bv_en = c.bv_en;
        t.rsv.hdrdt_bv_points = 2;
        const int32_t axis[4] = {0, 10000, 0, 0}, pct[4] = {100, 100, 0, 0};
        const int32_t lo[4] = {800, 880, 0, 0}, hi[4] = {1023, 1023, 0, 0};
        memcpy(t.rsv.hdrdt_bv_axis, axis, sizeof axis);
        memcpy(t.rsv.hdrdt_dark_pct, pct, sizeof pct);
        memcpy(t.rsv.hdrdt_bright_pct, pct, sizeof pct);
        memcpy(t.rsv.hdrdt_bin_lo, lo, sizeof lo);
        memcpy(t.rsv.hdrdt_bin_hi, hi, sizeof hi);
        std::string& log = capture_log(AE_LOG_TARGET);
        cal_target_probs_v6_s(in.data.get());
        EXPECT_EQ(s.hdrdt.dpy, 200) << c.bv_en;
        EXPECT_EQ(s.hdrdt.bpy, 3600) << c.bv_en;
        EXPECT_EQ(s.hdrdt.evd, ae_log2_at(in.data->log2_table, 3600) - ae_log2_at(in.data->log2_table, 200));
        EXPECT_EQ(s.hdrdt.hlpcnt, c.hlpcnt) << c.bv_en;
        EXPECT_EQ(s.hlpcnt_vhdr, 200) << c.bv_en;
        EXPECT_NE(log.find("[cal_target_probs] HDRDT, bvtbl_en:" + std::to_string(c.bv_en) +
                           ", bv:5000, dpcnt:100, dpy:200, bpcnt:100, bpy:3600"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("hlpcnt_start:" + std::to_string(c.first) + ", hlpcnt_end:1023, hlpcnt:" +
                           std::to_string(c.hlpcnt) + "\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("[cal_target_probs] VHDRDT, hlpcnt_start_vhdr:850, hlpcnt_end_vhdr:1023, hlpcnt_vhdr:200\n"),
                  std::string::npos)
            << log;
    }
    // Without the target mask neither line is written.
    std::string& quiet = capture_log(0);
    cal_target_probs_v6_s(in.data.get());
    EXPECT_EQ(quiet.find("HDRDT"), std::string::npos);
}

namespace {

// A tuning that leaves only the steps a test turns on: base target 1200, the full CWR range.
void quiet_tuning(config::ae_group_Param& t) {
    t.meter.base_target = 1200;
    t.flow.cwr_range[0] = 1;
    t.flow.cwr_range[1] = 7200;
}

void block_table(Frame& f, size_t table, int32_t i, uint32_t v) {
    v6_s_store_u32(f.block.data(), table + 4u * static_cast<size_t>(i), v);
}

}  // namespace

// ABL acts only on a needed gain (base target x 1024 / CWV) within 170..6144: inside it the target
// moves toward the ABL luminance over the dark reference (capped by the strength limit), outside
// it there is no ABL and the previous ABL target is the base target.
TEST(TargetV6s, AblGainWindow) {
    struct Case { int32_t base, cwv, strength; int32_t want_target, want_case; bool applies; } cases[] = {
        {1200, 480, 4096, 2688, 0, true},   // M 2560, O 5734: (480 x 5734 + 512) >> 10
        {1200, 480, 1824, 2138, 2, true},   // the strength limit 1824 x 1200 caps it
        {1200, 150, 4096, 1200, 0, false},  // M 8192
        {100, 700, 4096, 100, 0, false},    // M 146
    };
    for (const auto& c : cases) {
        Instance in;
        init(in);
        config::ae_group_Param& t = *in.nvram;
        quiet_tuning(t);
        t.meter.base_target = c.base;
        t.meter.abl_en = 1;
        t.meter.abl_target = 560;
        t.meter.abl_strength = c.strength;
        Frame f;
        accept(in, f);
        f.word(AE_V6_S_CALC_CWV, static_cast<uint32_t>(c.cwv));
        ae_v6_s_target_state& s = in.algo().target;
        s.dark_ref = 100;
        s.abl_p = 1024;
        s.abl_weight = 4;
        s.abl_prev = 77;
        capture_log(0);
        get_ae_target_v6_s(in.data.get());
        EXPECT_EQ(s.abl_target, c.want_target) << c.base << " " << c.cwv << " " << c.strength;
        EXPECT_EQ(s.abl_case, c.want_case) << c.cwv << " " << c.strength;
        EXPECT_EQ(s.info.abl_weight, c.applies ? 4 : 0) << c.cwv;
        EXPECT_EQ(s.abl_prev, c.applies ? c.want_target : c.base) << c.cwv;
        // With nothing else weighted the ABL target is the frame's target.
        EXPECT_EQ(s.exp_cwr, c.applies ? c.want_target : c.base) << c.cwv;
        EXPECT_EQ(s.info.flags & 1, c.applies ? 1 : 0) << c.cwv;
    }
}

// The host tuning record's ABL probability and target at the int32 ends (the dark reference 1):
// the gain step's products, past 64 bits, are held at the int64 ends, so the gain stays above the
// needed one and the strength limit caps the target as it does within range.
TEST(TargetV6s, AblWordsAtTheInt32Ends) {
    struct Case { int32_t abl_p, abl_target, dark_ref; int32_t want_target, want_case; } cases[] = {
        {1024, 560, 100, 2138, 2},            // within range (the strength limit 1824 x 1200)
        {INT32_MAX, INT32_MAX, 1, 2138, 2},   // (want - M) x p: 2^41 x 2^31
        {INT32_MIN, 0, 100, 2138, 2},         // 1024 - p: 2^31 + 1024
    };
    for (const auto& c : cases) {
        Instance in;
        init(in);
        config::ae_group_Param& t = *in.nvram;
        quiet_tuning(t);
        t.meter.abl_en = 1;
        t.meter.abl_target = c.abl_target;
        t.meter.abl_strength = 1824;
        Frame f;
        accept(in, f);
        f.word(AE_V6_S_CALC_CWV, 480u);
        ae_v6_s_target_state& s = in.algo().target;
        s.dark_ref = c.dark_ref;
        s.abl_p = c.abl_p;
        s.abl_weight = 4;
        capture_log(AE_LOG_TARGET);
        get_ae_target_v6_s(in.data.get());
        EXPECT_EQ(s.abl_target, c.want_target) << c.abl_p;
        EXPECT_EQ(s.abl_case, c.want_case) << c.abl_p;
        EXPECT_EQ(s.exp_cwr, c.want_target) << c.abl_p;
    }
}

// Block-table weights and block luminances at their ends (the tuning's and the host's words): each
// product fits 64 bits but 225 of them do not; the weighted sums are held at the int64 top, so the
// main luminance is that top over the weights rather than a wrapped sum. With a green probability
// at the int32 bottom and a boost at the top the boosted value is held too, and stays below the
// block's own.
TEST(TargetV6s, MainLuminanceWordsAtTheEnds) {
    struct Case { int32_t weight; uint32_t y; bool green; int32_t want; } cases[] = {
        {1, 480, false, 480},
        {INT32_MAX, 0xFFFFFFFFu, false, 19088743},  // INT64_MAX / (225 x INT32_MAX)
        {INT32_MAX, 0xFFFFFFFFu, true, 19088743},
        {1, 480, true, 480},
    };
    for (const auto& c : cases) {
        Instance in;
        init(in);
        config::ae_group_Param& t = *in.nvram;
        quiet_tuning(t);
        t.meter.mixed_en = 1;
        t.meter.main_en = 1;
        t.meter.hs_weight_scale = 2048;
        const int32_t thd[4] = {0, 600, 1, 600};
        memcpy(t.meter.main_thd_ramp, thd, sizeof thd);
        for (int32_t& w : t.meter.main_wtable) w = c.weight;
        if (c.green) {
            t.meter.green_en = 1;
            t.meter.green_g_min = 160;
            t.meter.green_gr_pct = 90;
            t.meter.green_gb_pct = 115;
            t.meter.green_boost_pct = INT32_MAX;
            const int32_t p[4] = {0, 1, INT32_MIN, INT32_MIN};
            memcpy(t.meter.green_bv_ramp, p, sizeof p);
        }
        Frame f;
        accept(in, f);
        const uint32_t win[4] = {0, 14, 0, 14};
        for (int k = 0; k < 4; ++k) f.word(AE_V6_S_CALC_WIN + 4u * k, win[k]);
        for (int32_t i = 0; i < 225; ++i) block_table(f, AE_V6_S_BLOCK_15X15, i, c.y);
        block_table(f, AE_V6_S_BLOCK_15X15_3, 0, 100);   // R
        block_table(f, AE_V6_S_BLOCK_15X15_4, 0, 1000);  // G: a green block
        block_table(f, AE_V6_S_BLOCK_15X15_5, 0, 100);   // B
        capture_log(AE_LOG_TARGET);
        get_ae_target_v6_s(in.data.get());
        ae_v6_s_target_state& s = in.algo().target;
        EXPECT_EQ(s.gs_cwv, c.want) << c.weight << " " << c.green;
        EXPECT_EQ(s.org_cwv, c.want) << c.weight << " " << c.green;
    }
}

// The main luminance: a green block is boosted toward G x 145 % (GSProb 1024) in Gs_CWV but not in
// Org_CWV; a green block already brighter than its boosted value keeps its own luminance. The main
// target is taken at the main luminance.
TEST(TargetV6s, GreenBlockInMainLuminance) {
    struct Case { uint32_t y0; int32_t want_gs, want_org; } cases[] = {
        {480, (224 * 480 + 1450 + 112) / 225, 480},
        {2000, (224 * 480 + 2000 + 112) / 225, (224 * 480 + 2000 + 112) / 225},
    };
    for (const auto& c : cases) {
        Instance in;
        init(in);
        config::ae_group_Param& t = *in.nvram;
        quiet_tuning(t);
        t.meter.mixed_en = 1;
        t.meter.main_en = 1;
        t.meter.hs_weight_scale = 2048;
        const int32_t thd[4] = {0, 600, 1, 600};
        memcpy(t.meter.main_thd_ramp, thd, sizeof thd);
        for (int32_t& w : t.meter.main_wtable) w = 1;
        t.meter.green_en = 1;
        t.meter.green_g_min = 160;
        t.meter.green_gr_pct = 90;
        t.meter.green_gb_pct = 115;
        t.meter.green_boost_pct = 145;
        const int32_t p[4] = {0, 1, 1024, 1024};
        memcpy(t.meter.green_bv_ramp, p, sizeof p);
        Frame f;
        accept(in, f);
        const uint32_t win[4] = {0, 14, 0, 14};  // the whole grid
        for (int k = 0; k < 4; ++k) f.word(AE_V6_S_CALC_WIN + 4u * k, win[k]);
        block_table(f, AE_V6_S_BLOCK_15X15, 0, c.y0);
        block_table(f, AE_V6_S_BLOCK_15X15_3, 0, 100);   // R
        block_table(f, AE_V6_S_BLOCK_15X15_4, 0, 1000);  // G
        block_table(f, AE_V6_S_BLOCK_15X15_5, 0, 100);   // B
        std::string& log = capture_log(AE_LOG_TARGET);
        get_ae_target_v6_s(in.data.get());
        ae_v6_s_target_state& s = in.algo().target;
        EXPECT_EQ(s.gs_cwv, c.want_gs) << c.y0;
        EXPECT_EQ(s.org_cwv, c.want_org) << c.y0;
        EXPECT_EQ(s.green_cnt, 1) << c.y0;
        EXPECT_EQ(s.info.main_y, c.want_gs) << c.y0;
        EXPECT_EQ(s.info.t_mt, (c.want_gs / 2 + 600 * 480) / c.want_gs) << c.y0;
        EXPECT_NE(log.find("[mt_wtable] full_win:0/14/0/14, win_size:14/14, block_no:15/15, block_size:1/1, valid_size:15/15"),
                  std::string::npos)
            << log;
    }
}

// The dynamic range takes all three tones from the scene histogram without the dark-tone clip (a
// flat frame: MT = DT + 2, BT = DT + 4); the night scene's CDF BV is the frame's real BV with the
// CDF level in place of the CWV.
TEST(TargetV6s, DynamicRangeAndCdfBv) {
    Instance in;
    init(in);
    config::ae_group_Param& t = *in.nvram;
    quiet_tuning(t);
    t.meter.dt_low_clip = 2000;
    t.meter.dt_pct = 200;
    t.meter.mt_pct[0] = 200;
    t.meter.mt_pct[1] = 800;
    t.meter.bt_pct = 40;
    t.meter.cdf_en = 1;
    t.meter.cdf_pct = 700;
    const int32_t ns_bv[4] = {-100000, 1024, 100000, 1024};  // BV probability 1024 everywhere
    memcpy(t.meter.ns_bv_ramp, ns_bv, sizeof ns_bv);
    const int32_t cdf[4] = {-100000, 100000, 1024, 1024};
    memcpy(t.meter.cdf_ramp, cdf, sizeof cdf);
    t.flow.bv_offset = 3;
    Frame f;
    accept(in, f);
    in.algo().meter.frac = 7;
    capture_log(0);
    cal_target_probs_v6_s(in.data.get());
    const ae_target_info& ti = in.algo().target.info;
    EXPECT_EQ(ti.dt_y, 480);  // not the clip
    EXPECT_EQ(ti.mt_y, 482);
    EXPECT_EQ(ti.bt_y, 484);
    ASSERT_GT(ti.cdf_y, 0);
    const ae_v6_s_pline_state& pl = in.algo().pline;
    const int32_t* l2 = in.data->log2_table;
    EXPECT_EQ(ti.cdf_bv, (pl.bv_max - 3) * 100 - pl.idx_f * pl.finer_step + ae_log2_at(l2, ti.cdf_y) -
                             ae_log2_at(l2, 752) - 7);
    EXPECT_EQ(ti.wet_ns, 1024);
}

// Index-based de-flicker: below the flicker index with a stable exposure the detector takes mode 1;
// a score sum at its threshold detects flicker and the CWR rises by the LUT's offset (+1 stop here)
// under full over-exposure protection. EV compensation bypasses it and clears the detector.
TEST(TargetV6s, DeFlickerByIndex) {
    Instance in;
    init(in);
    config::ae_group_Param& t = *in.nvram;
    quiet_tuning(t);
    t.meter.deflk_en_a = 1;
    t.meter.deflk_en_b = 1;
    t.meter.img_flk_window = 1;
    t.meter.img_flk_thd = 5;
    t.meter.img_flk_stable_run = 100;
    t.meter.deflk_lut_points = 2;
    t.meter.deflk_lut_axis[0] = -20000;
    t.meter.deflk_lut_axis[1] = 20000;
    t.meter.deflk_lut_offset[0] = t.meter.deflk_lut_offset[1] = 1000;
    t.meter.deflk_oe_points = 1;
    t.meter.deflk_oe_prot[0] = 1024;
    Frame f;
    accept(in, f);
    ae_v6_s_algo& a = in.algo();
    a.flow.ae_stable = 1;
    a.target.in.flk_idx = a.pline.idx + 10;
    a.target.in.flk_active = 1;
    a.target.in.flk_score[0] = 3;
    a.target.in.flk_score[1] = 10;
    std::string& log = capture_log(AE_LOG_TARGET);
    get_ae_target_v6_s(in.data.get());
    EXPECT_EQ(a.target.deflk.mode, 1);
    EXPECT_EQ(a.target.flk.img_flk_state, 1);
    EXPECT_EQ(a.target.deflk.active, 1);
    EXPECT_EQ(a.target.deflk.cwr_before, 1200);
    EXPECT_EQ(a.target.exp_cwr, 2400);
    EXPECT_NE(log.find("[de_flicker] CWR before:1200, after:2400\n"), std::string::npos) << log;

    a.evc.ev_comp = 50;
    t.flowft.evc.en = 1;  // the EV-compensation step leaves the CWR alone
    log = capture_log(AE_LOG_TARGET);
    get_ae_target_v6_s(in.data.get());
    EXPECT_EQ(a.target.flk.img_flk_state, 0);
    EXPECT_EQ(a.target.exp_cwr, 1200);
    EXPECT_NE(log.find("[de_flicker] de-flicker bypass because of EV/touch/face.\n"), std::string::npos) << log;
}

// Through a whole frame of the instance: statistics accepted, BV, scene probabilities and target;
// the "[check_back_light]" and "[cal_target_probs]" lines appear under the target mask only.
TEST(TargetV6s, FrameThroughInstanceAndMasks) {
    for (uint32_t mask : {0u, static_cast<uint32_t>(AE_LOG_TARGET)}) {
        Instance in;
        init(in);
        config::ae_group_Param& t = *in.nvram;
        quiet_tuning(t);
        t.meter.abl_en = 1;
        t.meter.abl_weight = 4;
        t.meter.abl_target = 560;
        t.meter.abl_strength = 4096;
        t.meter.dark_ref_pct = 500;
        const int32_t one[4] = {-100000, 1024, 100000, 1024};
        memcpy(t.meter.abl_diff_lut, one, sizeof one);
        memcpy(t.meter.abl_bv_ramp, one, sizeof one);
        Frame f;
        accept(in, f);
        std::string& log = capture_log(mask);
        update_bv_v6_s(in.data.get());
        cal_target_probs_v6_s(in.data.get());
        get_ae_target_v6_s(in.data.get());
        const ae_v6_s_algo& a = in.algo();
        const int32_t* l2 = in.data->log2_table;
        EXPECT_EQ(a.meter.real_bv, a.pline.bv + ae_log2_at(l2, 480) - ae_log2_at(l2, 752));
        EXPECT_EQ(a.target.dark_ref, 480);
        EXPECT_EQ(a.target.abl_p, 1024);
        // M = 1200 x 1024 / 480 = 2560; O = round(560 x 1024 / 480) = 1195 is below M: no ABL.
        EXPECT_EQ(a.target.info.abl_weight, 0);
        EXPECT_EQ(a.target.exp_cwr, 1200);
        const bool on = mask != 0;
        EXPECT_EQ(log.find("[cal_target_probs] ABL_DIFF:") != std::string::npos, on) << log;
        EXPECT_EQ(log.find("[cal_target_probs] NS_BV:") != std::string::npos, on) << log;
        EXPECT_EQ(log.find("[get_cwr] FinalCW:1200") != std::string::npos, on) << log;

        // A darker dark reference asks for more gain than the CWV needs: ABL applies and logs.
        in.algo().target.dark_ref = 100;
        log = capture_log(mask);
        get_ae_target_v6_s(in.data.get());
        EXPECT_EQ(in.algo().target.exp_cwr, 2688);
        EXPECT_EQ(log.find("[check_back_light] ABL Limit, TargetStrength:4915200\n") != std::string::npos, on) << log;
        EXPECT_EQ(log.find("[check_back_light] ABL prob:1024/0/0/0\n") != std::string::npos, on) << log;
    }
}

// The v6_s touch luminance reads the 16-bit luminance plane at its fixed stride of 120 blocks,
// whatever the touch flag; a window beyond the grid (held to 120 x 90 whatever the header says) or
// of a single row is reported whatever the mask and skipped.
TEST(TargetV6s, TouchLuminance) {
    Instance in;
    init(in);
    Frame f;
    accept(in, f);
    auto plane = [&](uint32_t x, uint32_t y, uint16_t v) {
        v6_s_store_u16(f.raw.data(), AE_V6_S_RAW_PLANE_Y + 2u * (y * AE_V6_S_RAW_MAX_COLS + x), v);
    };
    for (uint32_t y = 5; y <= 6; ++y) {
        for (uint32_t x = 118; x <= 119; ++x) plane(x, y, 5000);  // above 12 bits: the window reads 4095
    }
    v6_s_store_u32(f.raw.data(), AE_V6_S_RAW_COLS, 500);  // a header beyond the plane
    ae_touch_state& t = in.algo().touch;
    t.touch = 0;
    t.stored_count = 4;
    t.win[0] = {0, 3, 0, 1, 1};       // the test scene: 480
    t.win[1] = {118, 119, 5, 6, 3};   // 4095
    t.win[2] = {119, 120, 0, 1, 9};   // past the last column
    t.win[3] = {0, 3, 2, 2, 9};       // one row
    std::string& log = capture_log(0);
    EXPECT_EQ(cal_touch_y_v6_s(in.data.get()), 1);
    EXPECT_EQ(t.win_y[0], 480);
    EXPECT_EQ(t.win_y[1], 4095);
    EXPECT_EQ(t.win_y[2], 0);
    EXPECT_EQ(t.toh_y, (480 + 3 * 4095 + 2) / 4);
    EXPECT_EQ(in.algo().meter.in.touch_y, t.toh_y);
    EXPECT_EQ(log,
              "[cal_touch_y_v6_s] error, invalid region x:119/120, y:0/1\n"
              "[cal_touch_y_v6_s] error, invalid region x:0/3, y:2/2\n");
    std::string& loud = capture_log(AE_LOG_TOUCH);
    cal_touch_y_v6_s(in.data.get());
    EXPECT_NE(loud.find("[cal_touch_y_v6_s] Roi:1, MeterY:4095, Y:4095, Weight:3\n"), std::string::npos) << loud;
}

// The sorted block statistics' bright tone and over-exposed luminance: a clipped block reads as its
// short-exposure value x16 unless the no-replacement switch is set; an empty selection (skip of
// 100 % or more, or a share of 0) gives 0 without dividing.
TEST(TargetV6s, SortedBlockOe) {
    Instance in;
    init(in);
    Frame f;
    accept(in, f);
    for (int32_t rank = 225 - 22; rank < 225; ++rank) {
        block_table(f, AE_V6_S_BLOCK_SORTED, rank, 5000);
        block_table(f, AE_V6_S_BLOCK_SORTED_SE, rank, 300);
    }
    struct Case { int32_t skip, pct, pure; int32_t bt, oe, skip_cnt, cnt; } cases[] = {
        {0, 10, 0, 4800, 4800, 0, 22},    // the clipped 22, each read as 300 x 16
        {0, 10, 1, 5000, 5000, 0, 22},    // no replacement
        {10, 10, 0, 4800, 480, 22, 22},   // past them
        {100, 10, 0, 4800, 0, 225, 0},
        {120, 10, 0, 4800, 0, 225, 0},
        {10, 0, 0, 4800, 0, 22, 0},
        {90, 50, 0, 4800, 480, 202, 23},  // n held to the blocks left
    };
    for (const auto& c : cases) {
        in.nvram->face.pure_le_en = c.pure;
        ae_v6_s_sorted_oe oe;
        v6_s_sorted_oe(in.data.get(), c.skip, c.pct, &oe);
        EXPECT_EQ(oe.bt_y, c.bt) << c.skip << " " << c.pct << " " << c.pure;
        EXPECT_EQ(oe.oe_y, c.oe) << c.skip << " " << c.pct << " " << c.pure;
        EXPECT_EQ(oe.skip_cnt, c.skip_cnt) << c.skip << " " << c.pct;
        EXPECT_EQ(oe.cnt, c.cnt) << c.skip << " " << c.pct;
    }
}

// The v6_s face link threshold: the link tables at the DR between the bright tone of the sorted
// blocks and the face, corrected by the over-exposed luminance; with the accumulation switch a size
// probability of 512 halves the size factor every frame, and the threshold leaves it out.
TEST(TargetV6s, FaceLinkThreshold) {
    Instance in;
    init(in);
    config::ae_group_Param& t = *in.nvram;
    ae_face_thd_Param& l = t.face.link;
    l.bv_points = 1;
    l.dr_points = 1;
    l.oe_skip[0] = 10;
    l.oe_pct[0] = 10;
    l.oe_thd[0][0] = 240;
    l.face_thd[0][0] = 600;
    l.min_thd[0][0] = 100;
    t.face.link_size.points = 1;
    t.face.link_size.y[0] = 512;
    t.face.aifa_en = 1;
    Frame f;
    accept(in, f);
    std::string& log = capture_log(AE_LOG_FACE);
    const int32_t thd = fd_link_targ_v6_s(in.data.get(), 300);
    const ae_v6_s_face_link& fl = in.algo().target.fd_link;
    // OE Y 480: 600 x 240 / 480 = 300, between the minimum and the face threshold.
    EXPECT_EQ(fl.fig.oe_y, 480);
    EXPECT_EQ(fl.fig.corr_thd, 300);
    EXPECT_EQ(thd, 300);
    EXPECT_EQ(fl.fig.dr, ae_log2_at(in.data->log2_table, 480) - ae_log2_at(in.data->log2_table, 300));
    EXPECT_EQ(fl.sz_ra, 512);
    fd_link_targ_v6_s(in.data.get(), 300);
    EXPECT_EQ(fl.sz_ra, 256);
    EXPECT_NE(log.find("[get_fd_link_tar_oe] bv:"), std::string::npos) << log;
    EXPECT_NE(log.find("[fd_link_targ_v6_s]  fdlinktar:300, fdsize:0, sz_ra:256\n"), std::string::npos) << log;
    // Without a face luminance there is no DR.
    fd_link_targ_v6_s(in.data.get(), 0);
    EXPECT_EQ(fl.fig.dr, 0);
}

// The v6_s form of the histogram stretch: no separate-structure bright tone (its bright mean of 0
// does not stop the stretch), the over-exposure ratio blended with the LTM ratio outside restore,
// and the green scene pulling the bright and mid final luminances toward its limit.
TEST(TargetV6s, StretchLtmBlendAndGreenLimit) {
    Instance in;
    init(in);
    config::ae_group_Param& t = *in.nvram;
    quiet_tuning(t);
    t.meter.hs_bt_pct[0] = 40;
    t.meter.hs_mt_pct[0] = 200;
    t.meter.hs_mt_pct[1] = 800;
    t.meter.hs_dt_pct = 200;
    t.meter.ltm_b_rto = 500;
    ae_target_info ti = {};
    ti.dt_wet = ti.mt_wet = ti.bt_wt = 30;
    const ae_target_frame tf = {in.nvram.get(), &ti, 1200, 480, 5000, 0};
    static ae_scene_hists h;
    memset(&h, 0, sizeof h);
    h.rgb[500] = h.y[500] = 1000;  // 12-bit 2000
    h.rgb_cnt = h.y_cnt = 1000;
    struct Case { int32_t ltm; bool green; int32_t oe_rto, bt_y, mt_y; } cases[] = {
        {-1, false, 0, 2000, 2000},
        {50000, false, 250, 2000, 2000},   // (0 x 500 + 500 x 50,000) / 1000 / 100
        {50000, true, 250, 2400, 2400},    // full green: y x 120 %
    };
    for (const auto& c : cases) {
        const ae_hs_options o = {false, true, c.ltm, c.green, 1024, 1024, 120, 1024};
        int32_t hs = -1;
        capture_log(0);
        target_hs(tf, h, o, &hs);
        EXPECT_NE(hs, -1) << c.ltm << " " << c.green;
        EXPECT_EQ(ti.hs.oe_rto, c.oe_rto) << c.ltm << " " << c.green;
        EXPECT_EQ(ti.hs.final_y[2], c.bt_y) << c.ltm << " " << c.green;
        EXPECT_EQ(ti.hs.final_y[1], c.mt_y) << c.ltm << " " << c.green;
    }
    // Under restore the LTM ratio stays out.
    h.restore = 1;
    target_hs(tf, h, {false, true, 50000, false, 0, 0, 0, 0}, &ti.t_hs);
    EXPECT_EQ(ti.hs.oe_rto, 0);
}

// The customer EV ratio scales the CWR before the final range; a zero ratio leaves it.
TEST(TargetV6s, CustomerRatio) {
    struct Case { int32_t en, ratio, want; } cases[] = {{1, 512, 600}, {1, 0, 1200}, {0, 512, 1200}, {1, 8192, 7200}};
    for (const auto& c : cases) {
        Instance in;
        init(in);
        quiet_tuning(*in.nvram);
        in.nvram->meter.cus_ev_en = c.en;
        Frame f;
        accept(in, f);
        in.algo().target.in.cus_ratio = c.ratio;
        capture_log(0);
        get_ae_target_v6_s(in.data.get());
        EXPECT_EQ(in.algo().target.exp_cwr, c.want) << c.en << " " << c.ratio;
    }
}

// The v6_s touch reset and touch CWR over the v6_s statistics' CWV: a touch luminance twice the
// stable one leaves the 50..150 band and resets touch metering; the touch CWR is bounded by the
// touch ratios of the base target and blended with the normal target by the touch probability.
TEST(TargetV6s, TouchResetAndTarget) {
    Instance in;
    init(in);
    config::ae_group_Param& t = *in.nvram;
    quiet_tuning(t);
    t.flow.touch_band[0] = 150;
    t.flow.touch_band[1] = 50;
    t.flow.touch_thd[0] = t.flow.touch_thd[1] = 600;
    t.flow.touch_ratio[0] = 512;
    t.flow.touch_ratio[1] = 1536;
    t.flow.touch_prob = 512;
    Frame f;
    accept(in, f);
    ae_v6_s_algo& a = in.algo();
    struct Case { int32_t toh_y, want; } cases[] = {
        {240, (512 * 1200 + 512 * 800 + 512) >> 10},  // (600 x 480 + 120) / 240 = 1200
        {100, (512 * 1800 + 512 * 800 + 512) >> 10},  // 2880, cut to 1800
        {2000, (512 * 600 + 512 * 800 + 512) >> 10},  // 144, raised to 600
    };
    for (const auto& c : cases) {
        a.touch.toh_y = c.toh_y;
        int32_t cwr = 0;
        capture_log(0);
        EXPECT_EQ(check_touch_target_v6_s(in.data.get(), 800, &cwr), 1);
        EXPECT_EQ(cwr, c.want) << c.toh_y;
        EXPECT_EQ(a.target.info.prob.prob[23], 512);
    }
    a.touch.touch = 1;
    a.meter.in.touch_stable_y = 240;
    a.touch.toh_y = 240;
    std::string& log = capture_log(AE_LOG_TOUCH);
    EXPECT_EQ(check_touch_reset_v6_s(in.data.get()), 1);
    a.touch.toh_y = 480;
    EXPECT_EQ(check_touch_reset_v6_s(in.data.get()), 0);
    EXPECT_EQ(a.touch.touch, 0);
    EXPECT_EQ(a.meter.in.touch_y, 0);
    EXPECT_NE(log.find("[check_touch_reset_v6_s] Reset metering mode, MeterY:480, StableY:240, Max:150, Min:50\n"),
              std::string::npos)
        << log;
}
