// Statistics readers and exposure ratios of platform v7_s: the raw colour means, the average-meter
// replacement and the exposure ratios, with the v7_s log heads.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_ratio_v7_s.h"
#include "ae_stat_read_v7_s.h"

namespace ae_stat_read_v7_s_test {

namespace {

void put_i32(uint8_t* at, int32_t v) { memcpy(at, &v, sizeof v); }

}  // namespace

// Means round to nearest over rows x columns; an empty block counts as one value (means 0); the
// log gives the means without the map's digital gain first.
TEST(StatReadV7s, RawColourMeans) {
    StatBuffer buf(8, 8);
    uint8_t* raw = buf.raw();
    for (uint32_t i = 0; i < 6; ++i) {
        StatBuffer::put(raw + AE_RAW_PLANE_R + 4 * i, 10 * (i + 1));  // mean 35
        StatBuffer::put(raw + AE_RAW_PLANE_G + 4 * i, 1);
        StatBuffer::put(raw + AE_RAW_PLANE_B + 4 * i, i == 0 ? 4 : 0);  // 4 / 6 rounds to 1
    }
    StatBuffer::put(buf.map() + AE_MAP_DGN, 8192);
    struct Case { int32_t rows, cols; uint32_t r, g, b; const char* line; } cases[] = {
        {2, 3, 35, 1, 1, "[get_raw_stat_v7_s] raw_avg_r/g/b:17/0/0, dgn_avg_r/g/b:35/1/1, stat w/h/sum:3/2/6 \n"},
        {0, 0, 0, 0, 0, "[get_raw_stat_v7_s] raw_avg_r/g/b:0/0/0, dgn_avg_r/g/b:0/0/0, stat w/h/sum:0/0/0 \n"},
    };
    std::string& log = capture_log(AE_LOG_INFO);
    for (const Case& c : cases) {
        put_i32(raw + AE_RAW_ROWS, c.rows);
        put_i32(raw + AE_RAW_COLS, c.cols);
        ae_raw_stat_result got = {9, 9, 9};
        log.clear();
        get_raw_stat_v7_s(&got, raw, buf.map());
        EXPECT_EQ(got.r, c.r) << c.rows;
        EXPECT_EQ(got.g, c.g) << c.rows;
        EXPECT_EQ(got.b, c.b) << c.rows;
        EXPECT_EQ(log, c.line);
    }
}

// The average-meter replacement is v7_0's: with both words 0 the record stays as it was, with
// either set the plain averages replace the weighted values; the line carries the v7_s head.
TEST(StatReadV7s, AverageMeterReplacesOnlyWhenAsked) {
    MeterInstance inst;
    auto before = std::make_unique<ae_stat_calc_result>();
    before->cwv_y = 1, before->cwv_l = 2, before->cwv_l_hdr = 3, before->cwv_l_max = 2;
    before->avg_y = 10, before->avg_l = 70000, before->avg_l_hdr = 30;
    struct Case { int32_t mode[2]; bool replaced; } cases[] = {{{0, 0}, false}, {{2, 0}, true}, {{0, 1}, true}};
    std::string& log = capture_log(AE_LOG_INFO);
    for (const Case& c : cases) {
        memcpy(inst.s().metering.in.avg_meter, c.mode, sizeof c.mode);
        auto mine = std::make_unique<ae_stat_calc_result>(*before);
        auto theirs = std::make_unique<ae_stat_calc_result>(*before);
        check_meter_stat_v7_s(inst.d, mine.get());
        check_meter_stat_v7_0(inst.d, theirs.get());
        EXPECT_EQ(memcmp(mine.get(), theirs.get(), sizeof *mine), 0) << c.mode[0];
        EXPECT_EQ(memcmp(mine.get(), before.get(), sizeof *mine) != 0, c.replaced) << c.mode[0];
    }
    EXPECT_EQ(log.rfind("[check_meter_stat_v7_s] mode:0/0, cwv_y:1/2/3/2\n", 0), 0u) << log;
}

// Old over new exposure x AFE gain x DCG gain (a DCG gain of 1024 or less counts as 1x), rounded;
// a new product of 0 gives 1000.
TEST(RatioV7s, OldOverNewSetting) {
    struct Case { uint64_t exp_o; uint32_t afe_o, dcg_o; uint64_t exp_n; uint32_t afe_n, dcg_n, want; } cases[] = {
        {10000, 2048, 1024, 10000, 2048, 1024, 1000},
        {20000, 1024, 0, 10000, 4096, 0, 500},      // DCG gains 0: exposure and AFE alone
        {10000, 1024, 2048, 10000, 1024, 0, 2000},
        {2, 1024, 1024, 3, 1024, 1024, 667},        // 666.7 rounds up
        {10000, 1024, 1024, 0, 1024, 1024, 1000},   // no new exposure
        {10000, 1024, 1024, 10000, 0, 4096, 1000},  // no new gain
        // A second at 64x (x 1024 x 1000) passes 64 bits: formed in floating point, not wrapped.
        {1000000000, 65536, 1024, 1000000000, 1024, 1024, 64000},
        {UINT64_MAX, 1, 0, 1, 1, 0, UINT32_MAX},
        {10000000000ull, 1024, 1024, 1, 1, 0, UINT32_MAX},  // products within 64 bits, the ratio past 32
    };
    capture_log(0);
    for (const Case& c : cases) {
        EXPECT_EQ(cal_rto_from_exp_afe_v7_s(c.exp_o, c.afe_o, c.dcg_o, c.exp_n, c.afe_n, c.dcg_n), c.want) << c.exp_o;
    }
    std::string& log = capture_log(AE_LOG_INFO);
    cal_rto_from_exp_afe_v7_s(10000, 2048, 1024, 10000, 2048, 1024);
    EXPECT_EQ(log, "[cal_rto_from_exp_afe_v7_s] exp_o/n:10000/10000, afe_o/n:2048/2048, dcg_o/n:1024/1024, "
                   "gain_o/n:20971520000000/20971520000, ratio:1000\n");
}

// The HDR ratio pairs NE with ME or SE by the staggered-HDR mode and the exposure count; the NE
// side always takes the NE DCG gain, the other side its own. NE = 4 x ME = 16 x SE in exposure x
// gain; the DCG gains are 2x (NE), 1x (ME) and 2x (SE).
TEST(RatioV7s, HdrPairByModeAndCount) {
    auto info = std::make_unique<ae_exp_setting_info>();
    memset(info.get(), 0, sizeof *info);
    const uint64_t exp[3] = {8000, 2000, 500};
    const uint32_t dcg[3] = {2048, 1024, 2048};
    const int idx[3] = {AE_EXP_IDX_NE, AE_EXP_IDX_ME, AE_EXP_IDX_SE};
    for (int i = 0; i < 3; ++i) {
        info->entry[idx[i]].exp.exp = exp[i];
        info->entry[idx[i]].exp.afe = 1024;
        info->ratio.entry[idx[i]].dcg = dcg[i];
    }
    constexpr uint32_t kMe = 8000, kSe = 16000;
    struct Case { int32_t mode, count; uint32_t want; } cases[] = {
        {0, 2, 1000}, {8, 3, 1000}, {7, 1, kMe},  {7, 3, kMe},  {9, 2, kMe},  {9, 3, 1000}, {10, 2, kMe},
        {10, 3, kSe}, {10, 1, 1000}, {1, 2, kSe}, {6, 1, kSe}, {11, 2, kSe}, {-1, 2, kSe},
    };
    std::string& log = capture_log(AE_LOG_INFO);
    for (const Case& c : cases) {
        log.clear();
        EXPECT_EQ(cal_hdr_rto_from_exp_afe_v7_s(info.get(), &info->ratio, c.mode, c.count), c.want)
            << c.mode << "/" << c.count;
        if (c.want != 1000) {
            EXPECT_EQ(log.rfind("[cal_rto_from_exp_afe_v7_s] exp_o/n:8000/", 0), 0u) << log;
        }
    }
}

}  // namespace ae_stat_read_v7_s_test
