#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "ae_exp_log.h"
#include "ae_log_capture.h"
#include "ae_ratio.h"

namespace {

ae_exp_setting_info empty_result() {
    ae_exp_setting_info info;
    memset(&info, 0, sizeof info);
    return info;
}

void set_entry(ae_exp_setting_info& info, int idx, uint64_t exp, uint32_t afe, uint32_t isp) {
    ae_exp_entry& e = info.entry[idx].exp;
    e.valid = 1;
    e.exp = exp;
    e.afe = afe;
    e.isp = isp;
}

}  // namespace

// The ratio of two settings counts exposure, AFE gain and DCG gain; a DCG gain of 1x or less
// (0 included) counts as 1x; a zero new setting gives 1x.
TEST(ExposureRatio, OldToNew) {
    struct Case { uint64_t exp_o; uint32_t afe_o, dcg_o; uint64_t exp_n; uint32_t afe_n, dcg_n, want; } cases[] = {
        {20000000, 1024, 0, 10000000, 1024, 0, 2000},   {20000000, 1024, 1024, 10000000, 1024, 0, 2000},
        {20000000, 1024, 2048, 10000000, 1024, 0, 4000}, {10000000, 1024, 0, 10000000, 2048, 512, 500},
        {10000000, 1024, 0, 30000000, 1024, 0, 333},     {20000000, 1024, 0, 30000000, 1024, 0, 667},
        {10000000, 1024, 0, 0, 1024, 0, 1000},
    };
    capture_log(0);
    for (const auto& c : cases) {
        EXPECT_EQ(cal_rto_from_exp_afe_v7_0(c.exp_o, c.afe_o, c.dcg_o, c.exp_n, c.afe_n, c.dcg_n), c.want)
            << c.exp_o << "/" << c.exp_n;
    }
    std::string& log = capture_log(AE_LOG_INFO);
    cal_rto_from_exp_afe_v7_0(20000000, 1024, 0, 10000000, 1024, 0);
    EXPECT_EQ(log, "[cal_rto_from_exp_afe_v7_0] exp_o/n:20000000/10000000, afe_o/n:1024/1024, dcg_o/n:0/0, "
                   "gain_o/n:20971520000000000/10485760000000, ratio:2000\n");
}

// The HDR ratio pairs entry 4 (NE) with entry 5 or 6 by the staggered-HDR mode and the kind.
TEST(ExposureRatio, HdrPairsByModeAndKind) {
    capture_log(0);
    ae_exp_setting_info info = empty_result();
    set_entry(info, AE_EXP_IDX_NE, 40000000, 1024, 4096);
    set_entry(info, AE_EXP_IDX_ME, 20000000, 1024, 4096);
    set_entry(info, AE_EXP_IDX_SE, 10000000, 1024, 4096);
    ae_exp_ratio_info ratio;
    memset(&ratio, 0, sizeof ratio);
    ratio.entry[AE_EXP_IDX_SE].dcg = 2048;  // the DCG gain of the other entry counts too
    struct Case { int32_t mode, kind; uint32_t want; } cases[] = {
        {0, 2, 1000}, {8, 3, 1000}, {7, 0, 2000}, {9, 2, 2000}, {9, 3, 1000}, {10, 2, 2000}, {10, 3, 2000},
        {10, 1, 1000}, {1, 0, 2000}, {6, 0, 2000}, {11, 0, 2000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cal_hdr_rto_from_exp_afe_v7_0(&info, &ratio, c.mode, c.kind), c.want) << c.mode << "/" << c.kind;
    }
}

// Each valid entry gets its ratio to the next valid one, the last one 1000; full_rto runs from the
// first valid entry to the last. A single valid entry has ratio 1000 and full_rto 1000.
TEST(ExposureRatio, RatioBlockOfAResult) {
    capture_log(0);
    ae_exp_setting_info info = empty_result();
    set_entry(info, AE_EXP_IDX_NE, 40000000, 2048, 4096);
    set_entry(info, AE_EXP_IDX_ME, 20000000, 1024, 4096);
    set_entry(info, AE_EXP_IDX_VSE, 5000000, 1024, 4096);
    info.entry[AE_EXP_IDX_SE].exp.valid = 2;  // only a valid word of 1 counts
    ae_exp_ratio_info ratio;
    memset(&ratio, 0, sizeof ratio);
    cal_rto_from_exp_afe(&ratio, &info);
    EXPECT_EQ(ratio.count, 3u);
    EXPECT_EQ(info.exp_cnt, 3u);
    EXPECT_EQ(ratio.entry[AE_EXP_IDX_NE].ratio, 4000u);
    EXPECT_EQ(ratio.entry[AE_EXP_IDX_ME].ratio, 4000u);
    EXPECT_EQ(ratio.entry[AE_EXP_IDX_VSE].ratio, 1000u);
    EXPECT_EQ(ratio.entry[AE_EXP_IDX_VSE].valid, 1u);
    EXPECT_EQ(ratio.entry[AE_EXP_IDX_SE].valid, 0u);
    EXPECT_EQ(ratio.full_rto, 16000u);

    ae_exp_setting_info single = empty_result();
    set_entry(single, AE_EXP_IDX_NE, 10000000, 1024, 4096);
    memset(&ratio, 0, sizeof ratio);
    cal_rto_from_exp_afe(&ratio, &single);
    EXPECT_EQ(ratio.entry[AE_EXP_IDX_NE].ratio, 1000u);
    EXPECT_EQ(ratio.full_rto, 1000u);
    EXPECT_EQ(single.exp_cnt, 1u);

    // A zero product on the new side gives 1000, never a division by zero.
    ae_exp_setting_info zero = empty_result();
    set_entry(zero, 3, 10000000, 1024, 4096);
    set_entry(zero, 4, 0, 1024, 4096);
    memset(&ratio, 0, sizeof ratio);
    cal_rto_from_exp_afe(&ratio, &zero);
    EXPECT_EQ(ratio.entry[3].ratio, 1000u);
    EXPECT_EQ(ratio.full_rto, 1000u);
}

TEST(ExposureRatio, RatioBlockLogLine) {
    std::string& log = capture_log(AE_LOG_INFO);
    ae_exp_setting_info info = empty_result();
    set_entry(info, AE_EXP_IDX_NE, 20000000, 1024, 4096);
    set_entry(info, AE_EXP_IDX_SE, 10000000, 1024, 4096);
    ae_exp_ratio_info ratio;
    memset(&ratio, 0, sizeof ratio);
    cal_rto_from_exp_afe(&ratio, &info);
    EXPECT_EQ(log,
              "[cal_rto_from_exp_afe]rto:2000,old:20000000/1024/4096,new:10000000/1024/4096\n"
              "[cal_rto_from_exp_afe]rto:2000,old:20000000/1024/4096,new:10000000/1024/4096\n");
}

// The ISO of an exposure from the fixed-point helper: ISO 100 at 1x, gains below 1x count as 1x,
// a DCG gain multiplies; a zero divisor gives 0.
TEST(EvRatio, FixedPointHelpers) {
    struct Case { uint32_t a, b, c, d, e, want; } floor_cases[] = {
        {4096, 100, 1024, 4096, 1024, 100}, {4096, 100, 0, 0, 0, 25},  // gains below 1x read as 1024
        {4096, 100, 2048, 8192, 1024, 400}, {4096, 100, 1024, 4096, 2048, 200}, {0, 100, 1024, 4096, 1024, 0},
    };
    for (const auto& c : floor_cases) {
        EXPECT_EQ(cal_ev_ratio_floor(c.a, c.b, c.c, c.d, c.e), c.want) << c.c << "/" << c.d << "/" << c.e;
    }
    EXPECT_EQ(cal_ev_ratio(4096, 100, 1024, 4096), 100u);
    EXPECT_EQ(cal_ev_ratio(4096, 100, 512, 4096), 50u);  // no floor at 1x here
    EXPECT_EQ(cal_ev_ratio(0, 100, 1024, 4096), 0u);
    // A host's gains and ISO base at their ends: the product past 64 bits or the quotient past 32
    // is held at the u32 top (both wrapped).
    EXPECT_EQ(cal_ev_ratio(4096, UINT32_MAX, UINT32_MAX, UINT32_MAX), UINT32_MAX);
    EXPECT_EQ(cal_ev_ratio(1, 1u << 20, 1u << 20, 1u << 20), UINT32_MAX);
    EXPECT_EQ(cal_ev_ratio_floor(4096, UINT32_MAX, UINT32_MAX, UINT32_MAX, 1024), UINT32_MAX);
    EXPECT_EQ(cal_ev_ratio_floor(4096, 1u << 22, 1u << 20, 1u << 20, UINT32_MAX), UINT32_MAX);
    EXPECT_EQ(cal_ev_ratio_floor(4096, 100, 1024, 4096, UINT32_MAX), 419430399u);  // 100 x (2^32 - 1) >> 10
}

TEST(EvRatio, PowerOfTwoGain) {
    struct Case { int32_t a, b, c, d, want; } cases[] = {
        {1024, 2000, 1000, 1000, 2048}, {1024, 0, 1000, 1000, 512}, {1024, 1500, 1000, 1000, 1448},
        {-1024, 2000, 1000, 1000, -2048}, {1024, 2000, 1000, 0, 0},  // a zero divisor gives 0
        {INT32_MAX, 2000, 1000, 1000, INT32_MAX},                     // the product is held, not wrapped
    };
    for (const auto& c : cases) EXPECT_EQ(cal_exp2_gain(c.a, c.b, c.c, c.d), c.want) << c.a << "," << c.b;
}

// A 12-bit luminance moved across the whole EV range: from about 9 stops up its product with the
// factor no longer fits 32 bits (a face under +10 EV of compensation came out negative); 21 stops
// up the factor itself is held at INT32_MAX, and 10 stops or more down it truncates to nothing.
TEST(EvRatio, PowerOfTwoGainAtTheEndsOfTheEvRange) {
    struct Case { int32_t a, b, c, want; } cases[] = {
        {4095, 9000, 0, 2096640},    {4095, 10000, 0, 4193280},   {4095, 20000, 0, 2147483647},
        {4095, 21000, 0, INT32_MAX}, {-4095, 10000, 0, -4193280}, {-4095, 21000, 0, INT32_MIN},
        {4095, 0, 9000, 7},          {4095, 0, 10000, 3},         {4095, 0, 21000, 0},
        // Indexes at the int32 ends: the distance is taken whole (a 32-bit difference wrapped to
        // one of the other sign, 2^32 - 1 to -1 and 1 - 2^32 to +1).
        {4095, INT32_MAX, INT32_MIN, INT32_MAX}, {4095, INT32_MIN, INT32_MAX, 0},
        {4095, 2000000000, -2000000000, INT32_MAX}, {4095, -2000000000, 2000000000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cal_exp2_gain(c.a, c.b, c.c, 1000), c.want) << c.a << "," << c.b << "," << c.c;
        EXPECT_EQ(cal_exp2_gain_by(c.a, static_cast<int64_t>(c.b) - c.c, 1000), c.want) << c.a << "," << c.b << "," << c.c;
    }
}

TEST(ResultLog, ExpCntInfo) {
    std::string& log = capture_log(AE_LOG_INFO);
    ae_exp_setting_info info = empty_result();
    info.exp_cnt = 1;
    set_entry(info, AE_EXP_IDX_NE, 10000000, 2048, 4096);
    ae_exp_entry& ne = info.entry[AE_EXP_IDX_NE].exp;
    ne.ev = 1644;
    ne.iso = 100;
    ne.iso_base = 50;
    ne.iris = 180;
    ae_exp_ratio_info ratio;
    memset(&ratio, 0, sizeof ratio);
    ratio.full_rto = 1000;
    ratio.entry[AE_EXP_IDX_NE].ratio = 1000;
    print_exp_cnt_info("main", 3, &info, &ratio);
    print_exp_cnt_info(nullptr, -1, &info, nullptr);
    print_exp_cnt_info("main", 3, nullptr, &ratio);
    EXPECT_EQ(log,
              "main[3]exp_cnt:1,full_rto:1000,exp[4]:ev(1644)/exp(10000000)/gain(2048/4096)/iso(100,50)/iris(180)"
              "/rto(1000)\n"
              "exp_cnt:1,exp[4]:ev(1644)/exp(10000000)/gain(2048/4096)/iso(100,50)/iris(180)\n");
    log.clear();
    capture_log(~AE_LOG_INFO);
    print_exp_cnt_info("main", 3, &info, &ratio);
    EXPECT_EQ(captured_log(), "");

    // The prefixed line form, under the parameter bit; the caller flushes.
    capture_log(AE_LOG_PARAM);
    set_log_line_prefix(&ae_prefixed_log_line, "[P]");
    print_exp_cnt_info_line("ae", &info, &ratio);
    print_exp_cnt_info_line("ae", &info, nullptr);
    flush_prefixed_log_line(&ae_prefixed_log_line);
    EXPECT_EQ(captured_log(), "[P]ae_exp_cnt:1,ae_full_rto:1000,ae_EXP4:1644/10000000/2048/4096/100/50/180/1000,");
}

TEST(ResultLog, TargetProbabilities) {
    std::string& log = capture_log(AE_LOG_INFO);
    ae_target_prob_info prob;
    for (int i = 0; i < AE_TARGET_PROB_COUNT; ++i) prob.prob[i] = i;
    print_target_prob("get_cwr", &prob);
    EXPECT_EQ(log,
              "[get_cwr] prob AET:0, ABL:1/2/3/4/5, MT:6, HS:7/8/9/10, NS:11/12/13/14/15/16/17/18, Face:19/20/21/22, "
              "Touch:23/24/25/26, FLT:27/28/29\n");
    capture_log(~AE_LOG_INFO);
    print_target_prob("get_cwr", &prob);
    EXPECT_EQ(captured_log(), "");
}
