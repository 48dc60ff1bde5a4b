// The v6_s members of the metering targets called directly on a v6_s instance: the region
// statistics, the LTM over-exposure ratio and the EV-compensation step on the CWR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ae_init_v6_s.h"
#include "ae_log2_table.h"
#include "ae_log_capture.h"
#include "ae_stat_v6_s.h"
#include "ae_targets_v6_s.h"
#include "ae_targets_v7_0.h"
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
