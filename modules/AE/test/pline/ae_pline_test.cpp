#include <gtest/gtest.h>

#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "ae_exp_setting.h"
#include "ae_gain_arith.h"
#include "ae_log_capture.h"
#include "ae_pline_fixture.h"
#include "ae_pline_rows.h"
#include "ae_pline.h"

namespace ae_pline_test {

namespace {

constexpr uint32_t k50Hz = 50;
constexpr uint32_t k60Hz = 60;

struct RowWant {
    int32_t ev_max, ev_min;
    uint64_t exp_min, exp_max;
    uint32_t afe_min, afe_max, isp_min, isp_max;
};

void expect_rows(const ae_pline_info& t, const std::vector<RowWant>& want) {
    ASSERT_EQ(t.cnt, want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const ae_pline_row& r = t.row[i];
        EXPECT_EQ(r.ev_max, want[i].ev_max) << "row " << i;
        EXPECT_EQ(r.ev_min, want[i].ev_min) << "row " << i;
        EXPECT_EQ(r.exp_min, want[i].exp_min) << "row " << i;
        EXPECT_EQ(r.exp_max, want[i].exp_max) << "row " << i;
        EXPECT_EQ(r.afe_min, want[i].afe_min) << "row " << i;
        EXPECT_EQ(r.afe_max, want[i].afe_max) << "row " << i;
        EXPECT_EQ(r.isp_min, want[i].isp_min) << "row " << i;
        EXPECT_EQ(r.isp_max, want[i].isp_max) << "row " << i;
    }
}

}  // namespace

// The sensor takes the last table gain it can reach from 1x without passing the wanted gain, or
// one within 3/1024 of it; without a table, whole gain steps; always inside its gain range.
TEST(QuantizeGain, SnapsToTheSensorsGains) {
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    struct Case { uint32_t gain, want; } cases[] = {
        {1024, 1024}, {2047, 2048},  // 1 below 2048 lies within 2047 * 3 >> 10 = 5
        {2040, 1536}, {2896, 2048}, {16384, 16384}, {40000, 16384}, {500, 1024}, {0, 1024},
    };
    for (const auto& c : cases) EXPECT_EQ(quantize_gain_v7_0(&d, gains.get(), c.gain), c.want) << c.gain;

    const TestGains empty({});
    ae_device_info stepped = d;
    stepped.gain_step = 100;
    EXPECT_EQ(quantize_gain_v7_0(&stepped, empty.get(), 2050), 2000u);
    stepped.gain_step = 0;  // no step: 0, then raised to the least gain
    EXPECT_EQ(quantize_gain_v7_0(&stepped, empty.get(), 2050), 1024u);
    EXPECT_EQ(quantize_gain_v7_0(&stepped, nullptr, 2050), 1024u);

    // A count with the sign bit set walks nothing: 1x.
    TestGains huge({2048});
    huge.words[0] = 0x80000000u;
    ae_device_info low = d;
    low.min_gain = 0;
    EXPECT_EQ(quantize_gain_v7_0(&low, huge.get(), 5000), 1024u);
}

// The fixture's program line in total-gain mode, row by row, with the header's EV range.
TEST(PlineBuild, TotalGainRows) {
    capture_log(0);
    ae_pline_anchor_table anchors = test_anchors();
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 77;
    EXPECT_EQ(update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, k50Hz, 100, 30, 0), 1);
    EXPECT_EQ(t.gain_mode, AE_GAIN_MODE_TOTAL);
    expect_rows(t, {
        {9288, 2644, 100000, 10000000, 1024, 1024, 0, 0},
        {2644, 1644, 10000000, 10000000, 1024, 2048, 0, 0},
        {1644, 59, 10000000, 30000000, 2048, 2048, 0, 0},
        {59, -2941, 30000000, 30000000, 2048, 16384, 0, 0},
    });
    EXPECT_EQ(t.ev_max, 9288);
    EXPECT_EQ(t.ev_min, -2941);
    EXPECT_EQ(flicker_ev, 2644u);  // the first EV whose exposure exceeds one period less a line
}

// A prior of 1 on any anchor makes the whole table separate-gain. The sensor-first anchor raises
// the AFE gain to 8x; the ISP-first anchor after it keeps 8x and raises the ISP gain to 4x.
TEST(PlineBuild, SeparateGainRows) {
    capture_log(0);
    ae_pline_anchor_table anchors = make_anchors({
        {100000, 10000000, 1000, 1000, 0},
        {10000000, 10000000, 1000, 8000, 1},
        {10000000, 10000000, 8000, 32000, 2},
    });
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, 0, 100, 0, 8);
    EXPECT_EQ(t.gain_mode, AE_GAIN_MODE_SEPARATE);  // the caller's gain mode applies to total-gain tables only
    expect_rows(t, {
        {9288, 2644, 100000, 10000000, 1024, 1024, 4096, 4096},
        {2644, -356, 10000000, 10000000, 1024, 8192, 4096, 4096},
        {-356, -2356, 10000000, 10000000, 8192, 8192, 4096, 16384},
    });
    EXPECT_EQ(flicker_ev, 0u);  // no flicker
}

// A separate-gain anchor with a prior other than 0, 1 or 2 gets no gains; its EV is defined (the
// brightest one) instead of the logarithm of zero.
TEST(PlineBuild, SeparateRowWithoutGainsHasDefinedEv) {
    capture_log(0);
    ae_pline_anchor_table anchors = make_anchors({
        {100000, 10000000, 1000, 1000, 1},
        {10000000, 10000000, 1000, 2000, 5},
    });
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    update_pline_info_sep_gain_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, 0, 100, 0);
    ASSERT_EQ(t.cnt, 2u);
    EXPECT_EQ(t.row[1].afe_max, 0u);
    EXPECT_EQ(t.row[1].no_flicker, 4u);
    EXPECT_EQ(t.row[1].ev_max, INT32_MAX);
    EXPECT_EQ(t.row[1].ev_min, INT32_MAX);
    EXPECT_EQ(get_ev(10000000, 0, 50, 100), INT32_MAX);
}

// Anchor exposures go to the exposure grid and, beyond one flicker period, to the nearest whole
// number of periods: at 50 Hz 19.6 ms (0.96 of a period past one) becomes 20 ms and 10.3 ms 10 ms;
// 8 ms is shorter than a period and stays. An anchor with prior bit 4 takes no rounding.
TEST(PlineBuild, AnchorExposuresFollowTheFlickerPeriod) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    struct Case { uint64_t exp; uint32_t prior, flicker; uint64_t want; } cases[] = {
        {19600000, 0, k50Hz, 20000000}, {10300000, 0, k50Hz, 10000000}, {8000000, 0, k50Hz, 8000000},
        {8004999, 0, k50Hz, 8000000},   {19600000, 4, k50Hz, 19600000}, {19600000, 0, 0, 19600000},
        {16500000, 0, k60Hz, 16670000},  // 2 x 8,333,333 on the grid
        {8500000, 0, k60Hz, 8330000},     {5000, 0, k50Hz, 10000},  // below the shortest exposure
    };
    for (const auto& c : cases) {
        ae_pline_anchor_table anchors = make_anchors({{c.exp, c.exp, 1000, 2000, c.prior}});
        ae_pline_info t;
        uint32_t flicker_ev = 0;
        update_pline_info_total_gain_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, c.flicker, 100, 0);
        EXPECT_EQ(t.row[0].exp_max, c.want) << c.exp << " at " << c.flicker << " Hz, prior " << c.prior;
        EXPECT_EQ(t.row[0].exp_min, c.want);
        EXPECT_EQ(t.row[0].no_flicker, c.prior & 4);
    }
}

// At 30 fps the frame holds 33.33 ms: the grid value nearest to it, and at 50 Hz whole periods
// below it (3.33 periods round down to 30 ms). Prior bit 4 takes only the grid limit.
TEST(PlineBuild, FrameRateLimitsTheLongestExposure) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    struct Case { uint32_t prior, flicker, fps, margin; uint64_t want; } cases[] = {
        {0, k50Hz, 30, 0, 30000000}, {4, k50Hz, 30, 0, 33330000}, {0, 0, 30, 0, 33330000},
        {0, k50Hz, 0, 0, 100000000}, {0, 0, 30, 3333333, 30000000},
        {0, 0, 30, 40000000, 10000},  // a margin longer than the frame leaves the shortest exposure
    };
    for (const auto& c : cases) {
        ae_pline_anchor_table anchors = make_anchors({{100000, 100000000, 1000, 1000, c.prior}});
        ae_device_info dev = d;
        dev.exp_margin = c.margin;
        ae_pline_info t;
        uint32_t flicker_ev = 0;
        update_pline_info_v7_0(&anchors, &t, &dev, gains.get(), &flicker_ev, c.flicker, 100, c.fps, 1);
        EXPECT_EQ(t.row[0].exp_max, c.want) << "prior " << c.prior << ", " << c.flicker << " Hz, " << c.fps
                                             << " fps, margin " << c.margin;
    }
}

// Gain mode 8 passed with a total-gain table is stored; 0 and 1 store 1.
TEST(PlineBuild, CallersGainModeOnTotalGainTables) {
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    struct Case { uint32_t mode, want; } cases[] = {{8, 8}, {4, 4}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        std::string& log = capture_log(AE_LOG_PLINE);
        ae_pline_anchor_table anchors = test_anchors();
        ae_pline_info t;
        uint32_t flicker_ev = 0;
        update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, 0, 100, 0, c.mode);
        EXPECT_EQ(t.gain_mode, c.want) << c.mode;
        const bool logged = log.find("[update_pline_info_v7_0] set special gain_mode:" + std::to_string(c.mode)) !=
                            std::string::npos;
        EXPECT_EQ(logged, c.mode > 1) << c.mode;
    }
}

// An anchor with a zero value ends the table; an anchor whose exposure and ISO both move is logged
// and leaves a zero row that still counts.
TEST(PlineBuild, ZeroAnchorEndsAndInvalidAnchorCounts) {
    std::string& log = capture_log(0);
    ae_pline_anchor_table anchors = make_anchors({
        {100000, 10000000, 1000, 1000, 0},
        {10000000, 20000000, 1000, 2000, 0},
        {20000000, 20000000, 0, 4000, 0},
        {20000000, 20000000, 2000, 4000, 0},
    });
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    update_pline_info_total_gain_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, 0, 100, 0);
    ASSERT_EQ(t.cnt, 2u);
    EXPECT_EQ(t.row[1].exp_max, 0u);
    EXPECT_EQ(t.row[1].ev_max, 0);  // the EV of no exposure
    EXPECT_NE(log.find("[update_pline_info_total_gain_v7_0] pline anchor invalid, exp:10000000/20000000, "
                       "iso:1000/2000\n"),
              std::string::npos);
    EXPECT_NE(log.find("[get_ev] input is wrong, exp_ns:0, gain_base:50\n"), std::string::npos);
}

// A host count above 30 is read as 30: the build never reads past the anchors.
TEST(PlineBuild, HostAnchorCountIsBounded) {
    capture_log(0);
    ae_pline_anchor_table anchors = test_anchors();
    anchors.anchor_cnt = 1000;
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, 0, 100, 0, 1);
    EXPECT_EQ(t.cnt, 4u);  // the fifth anchor is zero and ends the table
    EXPECT_EQ(update_anchor_evcomp_v7_0(&anchors, 0, 1, 2000), 0);  // read as a full table
}

TEST(PlineBuild, AnchorChecksLog) {
    std::string& log = capture_log(0);
    ae_pline_anchor_table empty = make_anchors({});
    chk_anchor_tbl(&empty);
    EXPECT_EQ(log, "[chk_anchor_tbl] pline invalid, table_sie:0\n");
    log.clear();
    ae_pline_anchor_table anchors = make_anchors({
        {100000, 10000000, 1000, 2000, 0},
        {5000000, 5000000, 1500, 1500, 0},
    });
    chk_anchor_tbl(&anchors);
    EXPECT_EQ(log,
              "[chk_anchor_tbl] anchor invalid, idx:1, exp:5000000/5000000, iso:1500/1500\n"
              "[chk_anchor_tbl] anchor set invalid, idx:1, exp_max:10000000/5000000, exp_min:100000/5000000, "
              "iso_max:2000/1500, iso_min:1000/1500\n");
}

// Gaps between rows are closed by raising the later row's bright end; overlaps stay; the walk
// ends at the first row without an exposure or gain.
TEST(PlineGaps, GapsCloseOverlapsStay) {
    capture_log(0);
    ae_pline_info t = make_table(AE_GAIN_MODE_TOTAL, {
        make_row(5000, 3000, 100000, 1000000, 1024, 1024),
        make_row(2000, 1000, 1000000, 1000000, 1024, 2048),  // gap 3000..2000
        make_row(1500, 500, 1000000, 2000000, 2048, 2048),   // overlap
        make_row(0, -100, 2000000, 2000000, 0, 0),           // no gain: ends the walk
        make_row(-500, -900, 2000000, 2000000, 2048, 4096),
    });
    EXPECT_EQ(comp_pline_info_v7_0(&t), 1);
    EXPECT_EQ(t.row[1].ev_max, 3000);
    EXPECT_EQ(t.row[2].ev_max, 1500);
    EXPECT_EQ(t.row[4].ev_max, -500);
}

// Switching the EV compensation on appends an anchor that holds the last exposure and multiplies
// the ISO by the whole number 2^(extend_ev / 1000); switching it off removes it again.
TEST(PlineEvExtension, AppendsAndRemovesOneAnchor) {
    struct Case { int32_t extend_ev; uint32_t factor; } cases[] = {{2000, 4}, {1500, 2}, {1000, 2}, {3999, 15}};
    for (const auto& c : cases) {
        std::string& log = capture_log(AE_LOG_PLINE);
        ae_pline_anchor_table anchors = test_anchors();
        EXPECT_EQ(update_anchor_evcomp_v7_0(&anchors, 0, 3, c.extend_ev), 1);
        ASSERT_EQ(anchors.anchor_cnt, 5u);
        const ae_pline_anchor& a = anchors.anchor[4];
        EXPECT_EQ(a.exp_min, 30000000u);
        EXPECT_EQ(a.exp_max, 30000000u);
        EXPECT_EQ(a.iso_min, 16000u);
        EXPECT_EQ(a.iso_max, 16000u * c.factor) << c.extend_ev;
        EXPECT_EQ(a.prior, 0u);
        if (c.extend_ev == 2000) {
            EXPECT_EQ(log, "[update_anchor_evcomp_v7_0]anchor_cnt:5/4,end_node:30000000/30000000/16000/64000/0,"
                           "extend_ev:2000\n");
        }
        EXPECT_EQ(update_anchor_evcomp_v7_0(&anchors, 3, 3, c.extend_ev), 0);  // still on
        log.clear();
        EXPECT_EQ(update_anchor_evcomp_v7_0(&anchors, 3, 0, c.extend_ev), 1);
        EXPECT_EQ(anchors.anchor_cnt, 4u);
        EXPECT_EQ(anchors.anchor[4].iso_max, 0u);
        EXPECT_EQ(anchors.anchor[4].exp_max, 0u);
        EXPECT_EQ(log, "[update_anchor_evcomp_v7_0] restore to original pline table\n");
    }
}

// The extension anchor's ISO ratio is the last anchor's times the factor, held at the u32 top: a
// host's or tuning's ratio near it wrapped below the anchor's own.
TEST(PlineEvExtension, IsoRatioHeldAtItsTop) {
    struct Case { uint32_t iso_max; int32_t extend_ev; uint32_t want; } cases[] = {
        {16000, 2000, 64000}, {0x40000000u, 2000, UINT32_MAX}, {UINT32_MAX, 1000, UINT32_MAX}, {0x3FFFFFFFu, 2000, 0xFFFFFFFCu},
    };
    for (const auto& c : cases) {
        capture_log(0);
        ae_pline_anchor_table anchors = test_anchors();
        anchors.anchor[3].iso_max = c.iso_max;
        EXPECT_EQ(update_anchor_evcomp_v7_0(&anchors, 0, 3, c.extend_ev), 1);
        EXPECT_EQ(anchors.anchor[4].iso_min, c.iso_max);
        EXPECT_EQ(anchors.anchor[4].iso_max, c.want) << c.iso_max;
    }
}

TEST(PlineEvExtension, NothingToExtendOrNoRoom) {
    std::string& log = capture_log(0);
    ae_pline_anchor_table empty = make_anchors({});
    EXPECT_EQ(update_anchor_evcomp_v7_0(&empty, 0, 1, 2000), 0);
    ae_pline_anchor_table anchors = test_anchors();
    EXPECT_EQ(update_anchor_evcomp_v7_0(&anchors, 0, 1, 0), 0);
    EXPECT_EQ(update_anchor_evcomp_v7_0(&anchors, 0, 0, 2000), 0);
    EXPECT_EQ(anchors.anchor_cnt, 4u);

    // A full table takes no extension anchor: nothing is written past the 30 anchors.
    ae_pline_anchor_table full = test_anchors();
    for (uint32_t i = 4; i < AE_PLINE_ANCHOR_MAX; ++i) full.anchor[i] = full.anchor[3];
    full.anchor_cnt = AE_PLINE_ANCHOR_MAX;
    EXPECT_EQ(update_anchor_evcomp_v7_0(&full, 0, 1, 2000), 0);
    EXPECT_EQ(full.anchor_cnt, static_cast<uint32_t>(AE_PLINE_ANCHOR_MAX));
    EXPECT_EQ(log, "[update_anchor_evcomp_v7_0] anchor table full, anchor_cnt:30\n");
}

// A table around a reference exposure: the first list builds toward the bright end (rows filled
// downward), the second toward the dark end; the gain mode comes from the last gain step.
TEST(PlineReference, TotalGainStepsAroundTheReference) {
    capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_step_list steps[2] = {
        {2, {AE_PLINE_STEP_TOTAL_GAIN, AE_PLINE_STEP_EXP, 0}},
        {2, {AE_PLINE_STEP_EXP, AE_PLINE_STEP_TOTAL_GAIN, 0}},
    };
    ae_exp_entry ref = {};
    ref.exp = 10000000;
    ref.afe = 2048;
    ref.isp = 4096;
    ae_pline_info t;
    memset(&t, 0, sizeof t);
    gen_pline_table_v7_0(&t, steps, &ref, &d, 33000000, 16384, k50Hz, gains.get());
    EXPECT_EQ(t.gain_mode, AE_GAIN_MODE_TOTAL);
    expect_rows(t, {
        {12610, 2644, 10000, 10000000, 1024, 1024, 0, 0},
        {2644, 1644, 10000000, 10000000, 1024, 2048, 0, 0},
        {1644, 59, 10000000, 30000000, 2048, 2048, 0, 0},  // 33 ms: down to 3 whole periods
        {59, -2941, 30000000, 30000000, 2048, 16384, 0, 0},
    });
    EXPECT_EQ(t.ev_max, 12610);
    EXPECT_EQ(t.ev_min, -2941);
}

TEST(PlineReference, SeparateStepsAndUnknownSteps) {
    std::string& log = capture_log(0);
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    const ae_pline_step_list steps[2] = {
        {9, {AE_PLINE_STEP_TOTAL_GAIN, AE_PLINE_STEP_ISP_GAIN, AE_PLINE_STEP_AFE_GAIN}},  // count read as 3
        {2, {AE_PLINE_STEP_AFE_GAIN, AE_PLINE_STEP_ISP_GAIN, 0}},
    };
    ae_exp_entry ref = {};
    ref.exp = 10000000;
    ref.afe = 4096;
    ref.isp = 8192;
    ae_pline_info t;
    memset(&t, 0, sizeof t);
    gen_pline_table_v7_0(&t, steps, &ref, &d, 33000000, 65536, 0, gains.get());
    EXPECT_EQ(t.gain_mode, AE_GAIN_MODE_SEPARATE);  // the first list's last gain step is an AFE step
    // Bright side, rows 2 down to 0: a total-gain step, which does not belong to separate gains
    // (equal ends), the ISP gain to 1x, the AFE gain to the least gain. Dark side from the
    // reference: the AFE gain to its quantized maximum, then the ISP gain to max total / max AFE
    // (65536 << 12 / 16384).
    expect_rows(t, {
        {2644, 644, 10000000, 10000000, 1024, 4096, 4096, 4096},
        {644, -356, 10000000, 10000000, 4096, 4096, 4096, 8192},
        {-356, -356, 10000000, 10000000, 4096, 4096, 8192, 8192},
        {-356, -2356, 10000000, 10000000, 4096, 16384, 8192, 8192},
        {-2356, -3356, 10000000, 10000000, 16384, 16384, 8192, 16384},
    });
    EXPECT_EQ(log, "");

    const ae_pline_step_list exposure_only[2] = {{1, {AE_PLINE_STEP_EXP, 0, 0}}, {0, {0, 0, 0}}};
    memset(&t, 0, sizeof t);
    gen_pline_table_v7_0(&t, exposure_only, &ref, &d, 33000000, 16384, 0, gains.get());
    EXPECT_EQ(log, "[gen_pline_table_v7_0] gain mode not found\n");
    EXPECT_EQ(t.gain_mode, AE_GAIN_MODE_TOTAL);
    EXPECT_EQ(t.cnt, 1u);
}

TEST(PlineIndex, BoundsAndClamp) {
    ae_pline_info t = make_table(AE_GAIN_MODE_TOTAL, {make_row(5000, -2000, 1, 2, 1024, 1024)});
    EXPECT_EQ(get_pline_max_idx_v7_0(&t), 5000);
    EXPECT_EQ(get_pline_min_idx_v7_0(&t), -2000);
    struct Case { int32_t ev, at_max, at_min, clamped; } cases[] = {
        {6000, 1, 0, 5000}, {5000, 1, 0, 5000}, {0, 0, 0, 0}, {-2000, 0, 1, -2000}, {-9000, 0, 1, -2000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_pline_idx_at_max_v7_0(&t, c.ev), c.at_max) << c.ev;
        EXPECT_EQ(is_pline_idx_at_min_v7_0(&t, c.ev), c.at_min) << c.ev;
        EXPECT_EQ(clamp_pline_idx_v7_0(&t, c.ev), c.clamped) << c.ev;
    }
}

// The table printer writes one header and one line per row under log-mask bit 0x8.
TEST(PlinePrint, RowsUnderTheTableBit) {
    ae_pline_info t = make_table(AE_GAIN_MODE_SEPARATE, {make_row(9288, 2644, 100000, 10000000, 1024, 1024, 4096, 4096)});
    std::string& log = capture_log(AE_LOG_PLINE);
    print_pline_info_v7_0("tag", &t);
    EXPECT_EQ(log,
              "[tag] rt index, ev_max, ev_min, exp_min, exp_max, afe_min, afe_max, isp_min, isp_max\n"
              "[tag]  0,  9288,  2644,     100000,   10000000,    1024,    1024,    4096,    4096\n");
    capture_log(~AE_LOG_PLINE);
    print_pline_info_v7_0("tag", &t);
    EXPECT_EQ(captured_log(), "");
}

// With "vendor.debug.ae.pline.table.log" set, the build logs a lookup every 0.1 EV from the top of
// the table to its bottom as "ev,exp_us,afe,isp,iso;" pieces on lines that start with the
// "[AE_PLINE]" prefix; the pieces need the parameter bit of the log mask.
TEST(PlineSweep, AePlineRowsOfTheFixture) {
    setenv("vendor.debug.ae.pline.table.log", "1", 1);
    std::string& log = capture_log(AE_LOG_PARAM);
    ae_pline_anchor_table anchors = test_anchors();
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, k50Hz, 100, 30, 1);

    const std::string prefix = "[AE_PLINE][ev,exp_us,afe_gain,isp_gain,iso]";
    ASSERT_EQ(log.compare(0, prefix.size(), prefix), 0) << log;
    // The line is emitted whenever the next piece would not fit, with a line end; the last one
    // without.
    std::string pieces;
    size_t pos = 0;
    int lines = 0;
    while (pos < log.size()) {
        ASSERT_EQ(log.compare(pos, prefix.size(), prefix), 0) << "line " << lines;
        const size_t start = pos + prefix.size();
        const size_t end = log.find('\n', start);
        const size_t stop = end == std::string::npos ? log.size() : end;
        EXPECT_LT(stop - start, 900u);
        pieces += log.substr(start, stop - start);
        pos = end == std::string::npos ? log.size() : end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 1);
    EXPECT_NE(log.back(), '\n');

    std::vector<std::vector<long>> rows;
    std::stringstream in(pieces);
    std::string piece;
    while (std::getline(in, piece, ';')) {
        std::vector<long> v;
        std::stringstream fields(piece);
        std::string f;
        while (std::getline(fields, f, ',')) v.push_back(std::stol(f));
        ASSERT_EQ(v.size(), 5u) << piece;
        rows.push_back(v);
    }
    ASSERT_EQ(rows.size(), 123u);  // 9288 down to -2912
    EXPECT_EQ(rows.front(), (std::vector<long>{9288, 100, 1024, 4096, 50}));
    // Row 0 at 1x: 9.6993 ms up to the grid would need a total gain below 1x, so down to 9.69 ms.
    EXPECT_EQ(rows[66], (std::vector<long>{2688, 9690, 1024, 4096, 50}));
    // Row 1 holds 10 ms: the total gain 1986 splits into the table's 1536 and an ISP gain of 5296.
    EXPECT_EQ(rows[76], (std::vector<long>{1688, 10000, 1536, 5296, 97}));
    // Row 2 at 2x: 19.4 ms is 0.94 of a period past one, up to two periods; the gain falls to 1986.
    EXPECT_EQ(rows[86], (std::vector<long>{688, 20000, 1536, 5296, 97}));
    EXPECT_EQ(rows[122][0], -2912);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], rows[i - 1][0] - 100);
        EXPECT_GE(rows[i][1], rows[i - 1][1]) << "exposure falls at " << rows[i][0];
    }
}

// A device record whose smallest gain is 0 makes the bright end infinite (held at the int32 limit):
// the sweep stops 64 stops below the top instead of running billions of lookups. The exports
// fuzzer's reproducer: fuzz/regressions/ae_exports/pline_sweep_unbounded.bin.
TEST(PlineSweep, EndsSixtyFourStopsBelowTheTop) {
    setenv("vendor.debug.ae.pline.table.log", "1", 1);
    std::string& log = capture_log(AE_LOG_PARAM);
    ae_pline_anchor_table anchors = test_anchors();
    for (uint32_t i = 0; i < anchors.anchor_cnt; ++i) anchors.anchor[i].prior = 1;
    ae_device_info d = test_device();
    d.min_gain = 0;
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    update_pline_info_v7_0(&anchors, &t, &d, nullptr, &flicker_ev, k50Hz, 100, 30, 1);
    ASSERT_GT(static_cast<int64_t>(t.ev_max) - t.ev_min, 64000) << t.ev_max << " " << t.ev_min;
    size_t rows = 0;
    for (const char c : log) rows += c == ';';
    EXPECT_EQ(rows, 641u);
}

TEST(PlineSweep, NoRowsWithoutThePropertyOrTheBit) {
    const ae_device_info d = test_device();
    const TestGains gains = test_gains();
    ae_pline_info t;
    uint32_t flicker_ev = 0;
    unsetenv("vendor.debug.ae.pline.table.log");
    std::string& log = capture_log(0xFFFFFFFFu);
    ae_pline_anchor_table anchors = test_anchors();
    update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, k50Hz, 100, 30, 1);
    EXPECT_EQ(log.find("[AE_PLINE]"), std::string::npos);
    setenv("vendor.debug.ae.pline.table.log", "1", 1);
    capture_log(~AE_LOG_PARAM);
    update_pline_info_v7_0(&anchors, &t, &d, gains.get(), &flicker_ev, k50Hz, 100, 30, 1);
    EXPECT_EQ(captured_log().find("[AE_PLINE]"), std::string::npos);
}

}  // namespace ae_pline_test
