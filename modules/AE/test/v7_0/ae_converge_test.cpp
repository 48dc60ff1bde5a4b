#include <gtest/gtest.h>

#include <string>

#include "ae_converge_v7_0.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace ae_converge_test {

// Distances from a target of 2000 (log2 table, x1000): 2042 is 30 away, 2063 45, 2086 61, 2100 70.
// The quantisation step at 2000 is 1, below the EV base unit of 10.
namespace {

constexpr uint32_t kCwr = 2000;

// Normal thresholds of 2 and 5 units: 30 to become stable, 60 to stay.
void normal_tuning(MeterInstance& inst) {
    inst.t().flow.stable_in = 2;
    inst.t().flow.stable_out = 5;
}

}  // namespace

// The threshold is never finer than one code of the target: the larger log2 step to a neighbour,
// with 4095 as the upper neighbour of 4095 and 0 as the lower neighbour of 0.
TEST(Convergence, QuantisationStepOfTheTarget) {
    struct Case {
        uint32_t cwr;
        int32_t want;
    } cases[] = {{2, 1000}, {3, 585}, {2000, 10}, {4095, 10}, {0, 10}, {70000, 10}};
    capture_log(0);
    for (const auto& c : cases) {
        MeterInstance inst;
        EXPECT_EQ(get_converge_thd_v7_0(inst.d, c.cwr, c.cwr), c.want) << c.cwr;
    }
}

// Hysteresis: an unstable AE needs the distance at or below the in threshold to become stable, a
// stable one a distance above the out threshold to become unstable.
TEST(Convergence, HysteresisInAndOut) {
    MeterInstance inst;
    normal_tuning(inst);
    ae_v7_0_stable_state& st = inst.s().common.stable;
    capture_log(0);
    struct Step {
        uint32_t cwv;
        int32_t stable_after;
    } steps[] = {{2063, 0}, {2042, 1}, {2063, 1}, {2085, 1}, {2086, 0}, {2063, 0}};
    for (const auto& step : steps) {
        EXPECT_EQ(update_converge_state_v7_0(inst.d, step.cwv, kCwr), step.stable_after) << step.cwv;
        EXPECT_EQ(st.is_stable, step.stable_after) << step.cwv;
    }
    EXPECT_EQ(inst.s().metering.conv.status, 0);

    std::string& log = capture_log(AE_LOG_INFO);
    EXPECT_EQ(is_converged_v7_0(inst.d, 2042, kCwr), 1);
    EXPECT_EQ(inst.s().metering.conv.status, 2);
    EXPECT_NE(log.find("[is_converged_v7_0] app:0, is_converged:1, cwr:2000, cwv:2042, diff_ev:30, diff_ev_fd:30, "
                       "stable_thd:30, en_fd_stb_purcwr:0\n"),
              std::string::npos);
}

// With the case logic off, touch and face states leave the normal threshold; with it on, a touch
// that may report stable uses the touch thresholds.
TEST(Convergence, CaseLogicSwitch) {
    MeterInstance inst;
    normal_tuning(inst);
    inst.t().face.touch_in = 10;
    inst.t().flow.face_en = 1;
    inst.s().touch.touch = 1;
    inst.s().nb.target.touch.stable_en = 1;
    capture_log(0);
    EXPECT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_TOUCH);
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 30);
    inst.t().flow.case_en = 1;
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 110);
    // Under EV compensation the touch table of its own applies when enabled.
    inst.t().face.touch_tbl_en = 1;
    inst.t().face.touch_tbl_in = 4;
    inst.s().common.evc.ev_comp = 1000;
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 50);

    // A touch without the stable enable falls back to the normal (here de-flicker) rule.
    inst.s().nb.target.touch.stable_en = 0;
    inst.t().meter.deflk_en_a = 1;
    inst.t().meter.deflk_en_b = 1;
    inst.t().meter.deflk_in = 7;
    inst.s().nb.target.deflicker = 1;
    std::string& log = capture_log(AE_LOG_INFO);
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 80);
    EXPECT_NE(log.find("[get_converge_thd_v7_0] de-flicker case, stable: 0, stable_thd: 80 \n"), std::string::npos);
    inst.t().flow.case_en = 0;
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 30);
}

// At a bound of the exposure table the AE is stable whatever the distance, and keeps the EV
// distance it could not close.
TEST(Convergence, StableAtTableBounds) {
    MeterInstance inst;
    capture_log(0);
    inst.s().common.evc.cur.ev_idx = 20000;
    EXPECT_EQ(is_pline_idx_at_bound_v7_0(inst.d), 1);
    EXPECT_EQ(update_converge_state_v7_0(inst.d, 4000, 1000), 1);
    EXPECT_EQ(inst.s().common.stable.is_stable, 1);
    EXPECT_EQ(inst.s().metering.conv.stable_cwv, 1000);
    EXPECT_EQ(inst.s().metering.conv.remain_ev, -2000);
    inst.s().common.evc.cur.ev_idx = -6000;
    EXPECT_EQ(update_converge_state_v7_0(inst.d, 1000, 4000), 1);
    EXPECT_EQ(inst.s().metering.conv.remain_ev, 2000);
    inst.s().common.evc.cur.ev_idx = 0;
    EXPECT_EQ(is_pline_idx_at_bound_v7_0(inst.d), 0);
    EXPECT_EQ(update_converge_state_v7_0(inst.d, 1000, 4000), 0);
    EXPECT_EQ(inst.s().metering.conv.remain_ev, 0);
}

// Zeroed thresholds converge only on an exact match, unless EV-compensation stabilising adds its
// threshold.
TEST(Convergence, ZeroThresholdsAndEvCompensation) {
    MeterInstance inst;
    normal_tuning(inst);
    inst.t().face.zero_thd = 1;
    capture_log(0);
    EXPECT_EQ(is_converged_v7_0(inst.d, kCwr, kCwr), 1);
    EXPECT_EQ(is_converged_v7_0(inst.d, 2001, kCwr), 0);
    EXPECT_EQ(inst.s().metering.conv.soft_thd, 0);
    inst.t().flowft.evc.en = 1;
    inst.s().common.evc.ev_comp_stat = 300;
    inst.s().common.evc.in_thd = 25;
    inst.s().common.evc.out_thd = 40;
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 25);
    inst.s().common.stable.is_stable = 1;
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 40);
}

// Soft thresholds: 10 and 15 units without tuning, the tuned ones with it; the soft flags follow
// the distance whatever the normal flag does.
TEST(Convergence, SoftStableFlags) {
    MeterInstance inst;
    normal_tuning(inst);
    capture_log(0);
    EXPECT_EQ(is_converged_v7_0(inst.d, 2100, kCwr), 0);
    EXPECT_EQ(inst.s().metering.conv.soft_thd, 110);
    EXPECT_EQ(inst.s().metering.conv.soft_stable, 1);
    EXPECT_EQ(inst.s().metering.conv.soft_flk_stable, 1);
    EXPECT_EQ(is_converged_v7_0(inst.d, 2100, kCwr), 0);
    EXPECT_EQ(inst.s().metering.conv.soft_thd, 160);

    inst.t().flowft.soft_en = 1;
    inst.t().flowft.soft_in = 1;
    inst.t().flowft.soft_out = 3;
    inst.t().flowft.soft_flk_en = 1;
    inst.t().flowft.soft_flk_thd[0] = 2;
    inst.t().flowft.soft_flk_thd[1] = 4;
    EXPECT_EQ(is_converged_v7_0(inst.d, 2100, kCwr), 0);
    EXPECT_EQ(inst.s().metering.conv.soft_thd, 40);
    EXPECT_EQ(inst.s().metering.conv.soft_flk_thd, 30);
    EXPECT_EQ(inst.s().metering.conv.soft_stable, 0);
    EXPECT_EQ(inst.s().metering.conv.soft_flk_stable, 0);
    EXPECT_EQ(is_converged_v7_0(inst.d, 2100, kCwr), 0);
    EXPECT_EQ(inst.s().metering.conv.soft_thd, 20);
    EXPECT_EQ(inst.s().metering.conv.soft_flk_thd, 50);
}

// The face case: chosen by the face state; it may count the face distance in; it sets the face
// metering's stable flag.
TEST(Convergence, FaceCase) {
    MeterInstance inst;
    normal_tuning(inst);
    inst.t().flow.face_en = 1;
    inst.t().flow.case_en = 1;
    inst.t().face.fd_in = 3;
    ae_v7_0_face_link& f = inst.s().nb.target.face;
    capture_log(0);
    EXPECT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_NORMAL);
    f.present = 1;
    EXPECT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_FACE);
    inst.t().face.fd_size_en = 1;  // a face size is needed now
    EXPECT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_NORMAL);
    f.size[0] = 20;
    f.size[1] = 30;
    EXPECT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_FACE);
    // No face now, but the face count is past the frame limit while the frame word is not.
    f.present = 0;
    inst.t().face.lock_max_cnt = 5;
    f.count = 6;
    f.frame = 5;
    EXPECT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_FACE);
    f.frame = 6;
    inst.s().metering.conv.case_flag = 1;
    EXPECT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_NORMAL_1);

    f.present = 1;
    f.y = 1000;
    f.target_y = 1500;  // 585 apart
    EXPECT_EQ(is_converged_v7_0(inst.d, kCwr, kCwr), 1);
    EXPECT_EQ(inst.s().metering.conv.status, 12);
    EXPECT_EQ(f.stable, 1);
    inst.t().face.fd_stb_purcwr = 1;
    EXPECT_EQ(is_converged_v7_0(inst.d, kCwr, kCwr), 0);
    EXPECT_EQ(inst.s().metering.conv.status, 13);
    EXPECT_EQ(f.stable, 0);
}

// The face case with the EV unit (a host's debug image restores it) and the tuning's fixed
// threshold and multiplier at the int32 ends: the fixed base and the multiplier's share are each
// 2^62, their sum is held at the int64 top (it overflowed) and the threshold at the int32 top, so
// any distance converges; the EV compensation's extra is added held too.
TEST(Convergence, FaceThresholdWordsAtTheEnds) {
    for (int evc = 0; evc < 2; ++evc) {
        MeterInstance inst;
        normal_tuning(inst);
        inst.t().flow.face_en = 1;
        inst.t().flow.case_en = 1;
        inst.t().face.fd_fix_thd_en = 1;
        inst.t().face.fd_fix_thd = INT32_MIN;
        inst.t().face.fd_in = INT32_MIN;
        inst.s().common.evc.ev_base = INT32_MIN;
        if (evc) {
            inst.t().flowft.evc.en = 1;
            inst.s().common.evc.ev_comp_stat = 1000;
            inst.s().common.evc.in_thd = INT32_MAX;
        }
        ae_v7_0_face_link& f = inst.s().nb.target.face;
        f.present = 1;
        f.y = 1000;
        f.target_y = 1000;
        capture_log(AE_LOG_INFO);
        ASSERT_EQ(get_converge_case_v7_0(inst.d), AE_CONVERGE_FACE);
        EXPECT_EQ(is_converged_v7_0(inst.d, 100, 4000), 1) << evc;
    }
}

// While stable, the face case holds its in threshold until the face-stable counter passes its
// limit, then the out threshold; a distance beyond the in threshold at the limit restarts it.
TEST(Convergence, FaceStableCounter) {
    MeterInstance inst;
    inst.t().flow.face_en = 1;
    inst.t().flow.case_en = 1;
    inst.t().face.fd_in = 3;
    inst.t().face.fd_out_le = 8;
    inst.t().face.fd_out_gt = 9;
    inst.t().face.fd_stable_cnt_max = 1;
    ae_v7_0_face_link& f = inst.s().nb.target.face;
    f.present = 1;
    f.meter_mode = 2;
    f.book[1] = 1;
    inst.s().common.stable.is_stable = 1;
    capture_log(0);
    const int32_t want[] = {40, 40, 90, 90};
    for (int i = 0; i < 4; ++i) {
        f.count = i + 1;  // a new face result every frame
        EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), want[i]) << i;
        EXPECT_EQ(f.stable_cnt, i + 1) << i;
    }
    EXPECT_EQ(f.out, 1);
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr - 1, kCwr), 100);  // the target above the CWV
    f.stable_cnt = 1;
    f.count = 10;
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, 2100, kCwr), 40);
    EXPECT_EQ(f.stable_cnt, 0);
    EXPECT_EQ(f.out, 0);
    inst.s().common.stable.is_stable = 0;
    f.stable_cnt = 5;
    EXPECT_EQ(get_converge_thd_v7_0(inst.d, kCwr, kCwr), 40);
    EXPECT_EQ(f.stable_cnt, 0);
}

}  // namespace ae_converge_test
