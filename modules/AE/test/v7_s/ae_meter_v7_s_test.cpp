// Metering core of platform v7_s where it differs from v7_0: convergence without the face and touch
// cases, the stability update from the smoothing's result, the floor of the weighted Y, the quiet
// AI checks and the Gaussian row spread; and the block statistics under the v7_s heads.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "ae_converge_v7_0.h"
#include "ae_log.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_meter_v7_s.h"
#include "ae_stat_read_v7_s.h"

namespace ae_meter_v7_s_test {

namespace {

constexpr uint32_t kCwr = 2000;  // 2086 lies 61 away (log2 table, x1000)

void face_tuning(MeterInstance& inst) {
    inst.t().flow.stable_in = 2;
    inst.t().flow.stable_out = 5;
    inst.t().flow.face_en = 1;
    inst.t().flow.case_en = 1;
    inst.t().face.fd_in = 30;  // a face case would allow 310
    ae_v7_0_face_link& f = inst.s().nb.target.face;
    f.present = 1;
    f.y = 1000;
    f.target_y = 1500;
}

}  // namespace

// A face present changes neither the threshold nor the result, the code stays 2/0 and the face
// flag is not touched; on v7_0 the same frame converges in the face case.
TEST(MeterV7s, ConvergenceIgnoresFaces) {
    MeterInstance inst;
    face_tuning(inst);
    inst.t().face.fd_stb_purcwr = 1;
    ae_v7_0_face_link& f = inst.s().nb.target.face;
    f.stable = 7;
    std::string& log = capture_log(AE_LOG_INFO);
    EXPECT_EQ(get_converge_thd_v7_s(inst.d, 2086, kCwr), 30);
    EXPECT_EQ(is_converged_v7_s(inst.d, 2086, kCwr), 0);
    EXPECT_EQ(inst.s().metering.conv.status, 0);
    EXPECT_EQ(is_converged_v7_s(inst.d, kCwr, kCwr), 1);
    EXPECT_EQ(inst.s().metering.conv.status, 2);
    EXPECT_EQ(f.stable, 7);
    EXPECT_NE(log.find("[is_converged_v7_s] app:2, is_converged:1, cwr:2000, cwv:2000, diff_ev:0, diff_ev_fd:585, "
                       "stable_thd:30, en_fd_stb_purcwr:1, disFD\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("[get_converge_thd_v7_0]"), std::string::npos) << log;

    inst.t().face.fd_stb_purcwr = 0;
    EXPECT_EQ(is_converged_v7_0(inst.d, 2086, kCwr), 1);
}

// Inside the table the smoothing's result decides; at a bound the state is stable whatever it.
TEST(MeterV7s, StableStateFromTheSmoothingResult) {
    MeterInstance inst;
    capture_log(0);
    ae_v7_0_state& s = inst.s();
    s.common.evc.cur.ev_idx = 5000;
    s.metering.conv.remain_ev = 9;
    EXPECT_EQ(update_stable_state_v7_s(inst.d, 1000, kCwr, 0), 0);
    EXPECT_EQ(s.common.stable.is_stable, 0);
    EXPECT_EQ(s.metering.conv.remain_ev, 0);
    // Far apart, yet converged as the smoothing decided.
    EXPECT_EQ(update_stable_state_v7_s(inst.d, 1000, kCwr, 1), 1);
    EXPECT_EQ(s.common.stable.is_stable, 1);
    EXPECT_EQ(s.metering.conv.stable_cwv, 1000);
    s.common.evc.cur.ev_idx = 20000;
    EXPECT_EQ(update_stable_state_v7_s(inst.d, 1000, kCwr, 0), 1);
    EXPECT_EQ(s.metering.conv.stable_cwv, static_cast<int32_t>(kCwr));
    EXPECT_EQ(s.metering.conv.remain_ev, 1000);
}

// An all-black window meters as 1 on v7_s (0 on v7_0).
TEST(MeterV7s, BlackWindowMetersAsOne) {
    StatBuffer buf(8, 8);
    auto table = std::make_unique<ae_weighting_table>();
    for (uint32_t i = 0; i < 64; ++i) table->weight[i] = 1;
    auto result = std::make_unique<ae_stat_calc_result>();
    capture_log(0);
    const ae_meter_window win = {0, 7, 0, 7};
    get_stat_calc_v7_s(result.get(), &win, table.get(), buf.aao(), nullptr, 1000);
    EXPECT_EQ(result->cwv_y, 1u);
    EXPECT_EQ(result->avg_y, 0u);
    get_stat_calc_7_0(result.get(), &win, table.get(), buf.aao(), nullptr, 1000);
    EXPECT_EQ(result->cwv_y, 0u);
}

// Without an item the AI checks clear their regions and warn only under the information bit.
TEST(MeterV7s, AiChecksWarnOnlyUnderTheInformationBit) {
    MeterInstance inst;
    inst.s().face.fd_num = 1;
    std::string& log = capture_log(0);
    EXPECT_EQ(is_aifa_ready_v7_s(inst.d, nullptr), 1);
    EXPECT_EQ(is_aisa_ready_v7_s(inst.d, nullptr), 1);
    EXPECT_EQ(log, "");
    capture_log(AE_LOG_INFO);
    EXPECT_EQ(is_aifa_ready_v7_s(inst.d, nullptr), 1);
    EXPECT_EQ(is_aisa_ready_v7_s(inst.d, nullptr), 1);
    EXPECT_EQ(log, "[is_aifa_ready_v7_s] warning, no match aifa aao, mag:0, fd_num:1\n"
                   "[is_aisa_ready_v7_s] warning, no match aisa aao, mag:0\n");
}

// A skin box may end on the grid's right or bottom edge; an empty one (left = right) or one past
// the edge is dropped. The grid is that of the current statistics when no AI-face frame matches.
TEST(MeterV7s, SkinBoxesAreCheckedAgainstTheGrid) {
    MeterInstance inst;
    StatBuffer buf(16, 12);
    capture_log(0);
    const ae_stat_desc desc = buf.desc();
    ASSERT_EQ(is_stat_ready_v7_s(inst.d, &desc), 1);
    auto aifa = std::make_unique<ae_aifa_stat>();
    struct Case { ae_aifa_skin box; int32_t valid; } cases[] = {
        {{1, 10, 0, 16, 12}, 1},
        {{1, 5, 2, 5, 6}, 0},
        {{1, 0, 0, 17, 4}, 0},
        {{1, 0, 3, 4, 3}, 0},
    };
    aifa->skin_cnt = 4;
    for (int i = 0; i < 4; ++i) aifa->skin[i] = cases[i].box;
    get_aifa_stat_v7_s(inst.d, aifa.get());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(aifa->skin[i].valid, cases[i].valid) << i;
}

// The case is still worked out (and logged by the convergence test): touch before face before the
// case flag.
TEST(MeterV7s, ConvergeCaseTouchFaceFlag) {
    struct Case { int32_t touch, face, flag, want; } cases[] = {
        {1, 1, 1, 3}, {0, 1, 1, 2}, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        MeterInstance inst;
        inst.t().flow.face_en = 1;
        inst.s().touch.touch = c.touch;
        inst.s().nb.target.face.present = c.face;
        inst.s().metering.conv.case_flag = c.flag;
        EXPECT_EQ(get_converge_case_v7_s(inst.d), c.want) << c.touch << c.face << c.flag;
    }
}

// At or beyond either end of the exposure table (-5,000..20,000 here) the index is at a bound.
TEST(MeterV7s, EvIndexAtBound) {
    struct Case { int32_t ev; int32_t want; } cases[] = {
        {20000, 1}, {25000, 1}, {-5000, 1}, {-9000, 1}, {19999, 0}, {-4999, 0}, {0, 0},
    };
    for (const Case& c : cases) {
        MeterInstance inst;
        inst.s().common.evc.cur.ev_idx = c.ev;
        EXPECT_EQ(is_ev_idx_at_bound_v7_s(inst.d), c.want) << c.ev;
    }
}

// A row's Gaussian spreads by sigma_w x sigma_h: on a 9 x 3 window (sigma_w 2.5, sigma_h 1) the
// outer rows weigh floor(64 exp(-1 / 5)) = 52 where v7_0 gives floor(64 exp(-1 / 2)) = 38; the
// columns and a square window are v7_0's.
TEST(MeterV7s, WeightingRowsSpreadBySigmaProduct) {
    StatBuffer buf(16, 8);
    auto mine = std::make_unique<ae_weighting_table>();
    auto theirs = std::make_unique<ae_weighting_table>();
    std::string& log = capture_log(AE_LOG_INFO);
    const ae_meter_window wide = {2, 10, 1, 3};
    mine->update = theirs->update = 1;
    get_weighting_table_v7_s(mine.get(), &wide, buf.aao());
    EXPECT_NE(log.find("[get_weighting_table_v7_s] update weight table, offset x/y:2/1, w/h:9/3, aao x/y:16/8\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("_v7_0]"), std::string::npos) << log;
    get_weighting_table_v7_0(theirs.get(), &wide, buf.aao());
    const uint32_t columns[9] = {17, 31, 46, 59, 64, 59, 46, 31, 17};
    for (uint32_t x = 0; x < 9; ++x) {
        EXPECT_EQ(mine->weight[2 * 16 + 2 + x], 64 * columns[x]) << x;
        EXPECT_EQ(mine->weight[1 * 16 + 2 + x], 52 * columns[x]) << x;
        EXPECT_EQ(mine->weight[3 * 16 + 2 + x], 52 * columns[x]) << x;
        EXPECT_EQ(theirs->weight[1 * 16 + 2 + x], 38 * columns[x]) << x;
    }
    EXPECT_EQ(mine->weight[0 * 16 + 6], 0u);
    EXPECT_EQ(mine->weight[4 * 16 + 6], 0u);

    const ae_meter_window square = {3, 7, 2, 6};
    mine->update = theirs->update = 1;
    get_weighting_table_v7_s(mine.get(), &square, buf.aao());
    get_weighting_table_v7_0(theirs.get(), &square, buf.aao());
    EXPECT_EQ(memcmp(mine->weight, theirs->weight, sizeof mine->weight), 0);
}

// The binning map and the binned statistics are v7_0's; the binning keeps its one head, the binned
// statistics log under the v7_s head (the 2 x 2 line only under the information bit, the
// replaced pre-gains always).
TEST(MeterV7s, BinnedStatisticsUnderTheV7sHeads) {
    StatBuffer buf(16, 16);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            buf.plane(AE_AAO_PLANE_Y, x, y, 64 * x);  // bin means 224 and 736 across a bin row
            buf.plane(AE_AAO_PLANE_R, x, y, 10 * y);
        }
    }
    auto mine = std::make_unique<ae_bin_stat>();
    auto theirs = std::make_unique<ae_bin_stat>();
    const uint32_t gains[3] = {1024, 512, 256};
    std::string& log = capture_log(AE_LOG_INFO);
    calc_binning_map_idx_v7_s(&mine->map, buf.aao());
    EXPECT_EQ(log, "[calc_binning_map_idx] re-calc binning_map_idx , org aao w/h:0/0, org aao w/h:16/16\n");
    log.clear();
    get_bin_calc_v7_s(mine.get(), buf.aao(), gains);
    EXPECT_EQ(log, "[get_bin_calc_v7_s]awb_gain(r,g,b):(1024, 512, 256),bin_le[0]: 480,\n");
    calc_binning_map_idx(&theirs->map, buf.aao());
    get_bin_calc_v7_0(theirs.get(), buf.aao(), gains);
    EXPECT_EQ(memcmp(mine.get(), theirs.get(), sizeof *mine), 0);
    EXPECT_EQ(mine->y[17], 736u);

    std::string& quiet = capture_log(0);
    const uint32_t none[3] = {0, 512, 0};
    get_bin_calc_v7_s(mine.get(), buf.aao(), none);
    EXPECT_EQ(quiet, "[get_bin_calc_v7_s] awb pregain error, replace to R/G/B =820/512/1290 \n");
}

// The AAI table is v7_0's spread of the tuning table over the grid, logged under the v7_s head;
// switched off, the table is left as it was.
TEST(MeterV7s, AaiTableUnderTheV7sHead) {
    MeterInstance inst;
    ae_meter_Param& m = inst.t().meter;
    m.aai_en = 1;
    m.aai_w = 3;
    m.aai_h = 1;
    m.aai[0] = 7, m.aai[1] = 8, m.aai[2] = 9;
    uint8_t mine[AE_AAO_BLOCK_MAX] = {0}, theirs[AE_AAO_BLOCK_MAX] = {0};
    std::string& log = capture_log(AE_LOG_INFO);
    get_aai_table_v7_s(inst.d, mine, 6, 2);
    EXPECT_EQ(log, "[get_aai_table_v7_s] update aai table, aao x/y:6/2\n");
    get_aai_table_v7_0(inst.d, theirs, 6, 2);
    EXPECT_EQ(memcmp(mine, theirs, sizeof mine), 0);
    EXPECT_EQ(mine[7], 7);
    EXPECT_EQ(mine[11], 9);
    m.aai_en = 0;
    m.aai[0] = 99;
    get_aai_table_v7_s(inst.d, mine, 6, 2);
    EXPECT_EQ(mine[0], 7);
}

}  // namespace ae_meter_v7_s_test
