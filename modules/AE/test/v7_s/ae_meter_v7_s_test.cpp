// Metering core of platform v7_s where it differs from v7_0: convergence without the face and touch
// cases, the stability update from the smoothing's result, the floor of the weighted Y and the
// quiet AI checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ae_converge_v7_0.h"
#include "ae_log.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_meter_v7_s.h"
#include "ae_stat_read_v7_s.h"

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
