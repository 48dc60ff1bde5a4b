// Scene brightness and histogram statistic of platform v7_s: the v7_0 values on the same state,
// under the v7_s log heads.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_bv_v7_s.h"
#include "ae_log_capture.h"
#include "ae_meter_fixture.h"

namespace ae_bv_v7_s_test {

namespace {

struct Scene {
    int32_t ev, comp, offset, floor;
    uint32_t cwv;
};

void set_scene(MeterInstance& inst, const Scene& c) {
    inst.t().flow.bv_offset = c.offset;
    inst.t().flow.bv_min = c.floor;
    inst.s().metering.in.ev_idx_stat = c.ev;
    inst.s().common.evc.ev_comp_stat = c.comp;
    inst.s().metering.stat.cwv_y = c.cwv;
}

// The log with every "_v7_0]" head renamed "_v7_s]".
std::string as_v7_s(std::string log) {
    for (size_t at = log.find("_v7_0]"); at != std::string::npos; at = log.find("_v7_0]", at)) {
        log.replace(at, 6, "_v7_s]");
    }
    return log;
}

}  // namespace

// Over a run of frames the v7_s steps leave the brightness state and the log of the v7_0 steps,
// heads apart: floors, offsets, compensation, a table bound and a black frame.
TEST(BrightnessV7s, SameValuesAsV7_0UnderItsOwnHeads) {
    const Scene frames[] = {
        {8000, 0, 0, 100, 752},  {7000, 1000, 5, -100, 1504}, {-55, 0, 0, -100, 752},
        {30000, 0, 0, -100, 752}, {3000, -500, -3, -50, 0},    {12000, 0, 0, -100, 4095},
    };
    MeterInstance a, b;
    std::string& log = capture_log(AE_LOG_INFO);
    for (const Scene& c : frames) {
        set_scene(a, c);
        set_scene(b, c);
        log.clear();
        update_bv_v7_0(a.d);
        update_bv_tmp_sm_v7_0(a.d);
        update_nits_v7_0(a.d);
        const std::string v7_0_log = log;
        log.clear();
        update_bv_v7_s(b.d);
        update_bv_tmp_sm_v7_s(b.d);
        update_nits_v7_s(b.d);
        EXPECT_EQ(memcmp(&a.s().metering.bv, &b.s().metering.bv, sizeof(ae_v7_0_bv_state)), 0) << c.ev;
        EXPECT_EQ(log, as_v7_s(v7_0_log)) << c.ev;
        EXPECT_EQ(update_real_bv_v7_s(b.d, c.cwv), update_real_bv(a.d, c.cwv)) << c.ev;
    }
    // The real BV keeps its one head on both platforms.
    MeterInstance inst;
    set_scene(inst, {8000, 0, 0, 100, 752});
    log.clear();
    update_bv_v7_s(inst.d);
    EXPECT_EQ(log, "[update_real_bv] BVx1000:8000, CWV:752/9555, BVT:752/9555, EVIdx:8000, DeltaBV:0, MaxBV:20000, "
                   "BVOffset:0\n[update_bv_v7_s] BV:100, Real:80/8000\n");
}

// The first frame fills all ten entries; negative BVs average with truncation toward zero.
TEST(BrightnessV7s, HistoryStartsFullAndAveragesNegativeValuesTowardZero) {
    MeterInstance inst;
    ae_v7_0_bv_state& bv = inst.s().metering.bv;
    std::string& log = capture_log(AE_LOG_INFO);
    bv.real_x1000 = -3;
    update_bv_tmp_sm_v7_s(inst.d);
    EXPECT_EQ(bv.sm_x1000, -3);
    for (int32_t v : bv.history) EXPECT_EQ(v, -3);
    EXPECT_EQ(log, "[update_bv_tmp_sm_v7_s] real_BV_tmp_sm:-3, real_BV[0~9]:-3/-3/-3/-3/-3/-3/-3/-3/-3/-3 \n");
    bv.real_x1000 = 0;
    update_bv_tmp_sm_v7_s(inst.d);
    EXPECT_EQ(bv.sm_x1000, -2);  // -12 / 5
    EXPECT_EQ(bv.history_cnt, 2);
}

// The scene luminance saturates at 10,000 for a very bright scene and reaches 0 for a dark one.
TEST(BrightnessV7s, NitsAtTheEnds) {
    struct Case { Scene scene; int32_t nits; } cases[] = {
        {{20000, 0, 0, 0, 4095}, 10000},
        {{-5000, 0, 30, 0, 10}, 0},  // 107.64 x 2^-10.56
        {{8000, 2000, 0, 0, 752}, 4689},  // the compensation does not count
    };
    std::string& log = capture_log(AE_LOG_INFO);
    for (const Case& c : cases) {
        MeterInstance inst;
        set_scene(inst, c.scene);
        log.clear();
        update_nits_v7_s(inst.d);
        EXPECT_EQ(inst.s().metering.bv.nits, c.nits) << c.scene.ev;
        EXPECT_EQ(log.rfind("[update_nits_v7_s] Nits:" + std::to_string(c.nits) + "/", 0), 0u) << log;
    }
}

// Every question type gives the v7_0 answer on both exposures; a histogram of fewer than 64 bins
// is widened under the v7_s heads.
TEST(HistogramStatisticV7s, SameAnswersAsV7_0) {
    std::vector<uint32_t> bins(256, 0);
    bins[10] = 100;
    bins[120] = 300;
    bins[250] = 600;
    ae_hist_sts questions[6] = {};
    questions[0].ratio = 500;
    questions[1].mode = 2, questions[1].ratio = 100;
    questions[2].mode = 1, questions[2].pct_lo = 50, questions[2].pct_hi = 700;
    questions[3].type = 1, questions[3].frac = 512;
    questions[4].type = 2, questions[4].bin_lo = 100, questions[4].bin_hi = 300;
    questions[5].type = 3, questions[5].half_width = 3;
    capture_log(0);
    for (const ae_hist_sts& q : questions) {
        ae_hist_sts want = q, got = q;
        EXPECT_EQ(cal_hist_sts_le_v7_s(&got, bins.data(), 256, AE_HIST_TOTAL_SUM),
                  cal_hist_sts_le_v7_0(&want, bins.data(), 256, AE_HIST_TOTAL_SUM));
        EXPECT_EQ(memcmp(&got, &want, sizeof got), 0) << q.mode << "/" << q.type;
        want = q, got = q;
        EXPECT_EQ(cal_hist_sts_se_v7_s(&got, bins.data(), 256, 2000), cal_hist_sts_se_v7_0(&want, bins.data(), 256, 2000));
        EXPECT_EQ(memcmp(&got, &want, sizeof got), 0) << q.mode << "/" << q.type;
    }

    std::string& log = capture_log(AE_LOG_INFO);
    ae_hist_sts sts = {};
    sts.ratio = 500;
    cal_hist_sts_le_v7_s(&sts, bins.data(), 16, AE_HIST_TOTAL_SUM);
    cal_hist_sts_se_v7_s(&sts, bins.data(), 32, AE_HIST_TOTAL_SUM);
    EXPECT_EQ(log, "[cal_hist_sts_le_v7_s] bins data out of range:16, modified to 64 bins\n"
                   "[cal_hist_sts_se_v7_s] bins data out of range:32, modified to 64 bins\n");
}

}  // namespace ae_bv_v7_s_test
