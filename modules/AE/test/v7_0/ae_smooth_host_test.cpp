// The smoothing end to end through libmerrow's exports (loaded with dlopen) on the camera stand-in
// and the library's built-in tuning, with the smoothing lines (log bit 0x100) recorded by the host
// logger: brightness steps of two stops converge without oscillation, with a sensor that applies
// an exposure two frames after the frame it was decided for and with one that applies it at once;
// the host's convergence speed scales the step between consecutive outputs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ae_camera.h"
#include "ae_ctrl_items.h"
#include "ae_host_capture.h"
#include "ae_report_types.h"

namespace ae_smooth_host_test {

namespace {

using Lines = std::vector<std::string>;

// The built-in tuning's convergence thresholds: stable once within 3 EV base units (10 thousandths
// of a stop each, plus at most one unit for the luminance step at the target), unstable again
// beyond 6; an applied EV that passes its final value by more than the outer one has overshot.
constexpr int32_t kStableOut = 6 * 10;

// Frames from the first frame whose statistics see a two-stop step to the first frame the flow
// reports stable, with the built-in smoothing: every case takes half of what is left and takes
// the exposure still in flight out in full, so after k decisions 2000 / 2^k is left (rounded up):
// 6 decisions bring it within the stable threshold (3 * 10 + 10 = 40 > 2000 / 64 = 31.25). The sixth decision is made on frame
// 5 after the step; its statistics arrive `delay` frames later, and that frame reports stable.
constexpr int kHalvings = 6;
int frame_budget(int delay) { return kHalvings - 1 + delay; }

constexpr uint32_t kSensor = 0;

int32_t number_after(const std::string& line, const char* key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? INT32_MIN : atoi(line.c_str() + at + strlen(key));
}

struct Loop {
    Merrow lib;
    cam3a_camera::Host host;

    // Built-in tuning (no database at the key's paths), smoothing lines on; the library loaded
    // unless another Loop of the test loaded it into lib.
    void start(int delay, uint32_t sensor = kSensor, bool load = true) {
        if (load) {
            for (const char* name : {"vendor.debug.ae.platform", "vendor.debug.ae_alg.log.level",
                                     "vendor.debug.ae.cache.enable", "vendor.debug.ae.sub_sample", "vendor.debug.ae.lock"}) {
                unsetenv(name);
            }
            setenv("vendor.debug.ae.log.enable", "1", 1);
            setenv("vendor.debug.ae.log.level", "256", 1);
            ASSERT_NO_FATAL_FAILURE(lib.load());
        }
        ASSERT_EQ(lib.install_logger(sensor), 1);
        ASSERT_EQ(lib.select_platform(sensor, AE_PLATFORM_V7_0), 1);
        host.ae = {lib.init, lib.main, lib.ctrl};
        host.sensor = host.master = sensor;
        host.delay = delay;
        ASSERT_EQ(host.init("/nonexistent/ParameterDB.db", "/nonexistent/ParameterDB_ae.db"), 1);
        host_lines().clear();
    }

    ae_info_record info() {
        ae_info_record r;
        memset(&r, 0, sizeof r);
        ae_algo_item item = {1, sizeof r, &r};
        ae_algo_item_group group = {1, &item};
        EXPECT_EQ(lib.ctrl(AE_ALGO_CTRL_GET_AE_INFO, host.sensor, nullptr, 0, &group, sizeof group), 1);
        return r;
    }

    int32_t decided_ev() const { return host.result.entry[AE_EXP_IDX_NE].exp.ev; }
};

struct Frame {
    int32_t applied_ev;  // EV of the exposure the frame's statistics were taken at
    int32_t metered;
    int32_t target;
    int32_t stable;
    int32_t delta;       // the step the smoothing decided on the frame
};

class SmoothLoop : public ::testing::TestWithParam<int>, protected Loop {};

// The frames after the scene changed by `factor`, each read back from the AE information and the
// smoothing's own line; the smoothing's case lines of all of them go to *cases.
std::vector<Frame> run_step(Loop& l, double factor, int frames, Lines* cases) {
    l.host.sensor_model.scene *= factor;
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
        host_lines().clear();
        // The exposure of this frame's statistics (the frame's end may apply the next one).
        const int32_t applied = l.host.stat_exp.exp.entry[AE_EXP_IDX_NE].exp.ev;
        EXPECT_EQ(l.host.run_frame(), 1);
        const ae_info_record info = l.info();
        const Lines done = host_lines_with("[get_ae_smooth_idx_v7_0] dbgsmooth isConverged:");
        EXPECT_EQ(done.size(), 1u) << i;
        out.push_back({applied, info.cwv, info.cwr, info.stable[0], done.empty() ? 0 : number_after(done[0], "Delta:")});
        for (const std::string& line : host_lines_with("[get_normal_delta_idx] dbgsmooth DeltaIndex:")) cases->push_back(line);
    }
    return out;
}

// After a step the applied EV moves monotonically to where it settles, never passes it by more than
// the outer threshold, the decided steps never change direction, and the flow reports stable within
// the budget and stays so; the metered value ends on the target (read from the AE information, as
// a host reads it).
void expect_converges(const std::vector<Frame>& frames, int delay, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(frames.empty());
    const int32_t final_ev = frames.back().applied_ev;
    const int32_t start_ev = frames.front().applied_ev;
    const int32_t dir = final_ev > start_ev ? 1 : -1;
    ASSERT_GT(dir * (final_ev - start_ev), 1500) << "a two-stop step moves the exposure about 2000";
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(dir * (frames[i].applied_ev - frames[i - 1].applied_ev), 0) << "frame " << i;
        EXPECT_LE(dir * (frames[i].applied_ev - final_ev), kStableOut) << "frame " << i;
        EXPECT_GE(frames[i].delta * static_cast<int64_t>(frames[i - 1].delta), 0) << "frame " << i;
    }
    int first_stable = -1;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].stable == 1 && first_stable < 0) first_stable = static_cast<int>(i);
        if (first_stable >= 0) {
            EXPECT_EQ(frames[i].stable, 1) << "frame " << i;
        }
    }
    EXPECT_GE(first_stable, 0);
    EXPECT_LE(first_stable, frame_budget(delay));
    const Frame& last = frames.back();
    EXPECT_NEAR(last.metered, last.target, last.target * 0.05);
}

}  // namespace

TEST_P(SmoothLoop, TwoStopStepsConvergeWithoutOscillation) {
    const int delay = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(delay));
    for (int i = 0; i < 30; ++i) ASSERT_EQ(host.run_frame(), 1);
    ASSERT_EQ(info().stable[0], 1);

    Lines cases;
    const std::vector<Frame> up = run_step(*this, 4.0, 30, &cases);
    expect_converges(up, delay, "two stops brighter");
    // The normal case moved the exposure, at half of what was left.
    ASSERT_FALSE(cases.empty());
    EXPECT_NE(cases[0].find("perframe_ratio:50,"), std::string::npos) << cases[0];
    cases.clear();
    const std::vector<Frame> down = run_step(*this, 0.25, 30, &cases);
    expect_converges(down, delay, "two stops darker");
    EXPECT_FALSE(cases.empty());
}

INSTANTIATE_TEST_SUITE_P(SensorDelay, SmoothLoop, ::testing::Values(2, 1),
                         [](const ::testing::TestParamInfo<int>& p) { return "delay" + std::to_string(p.param); });

// The host's convergence speed (run-time item 8) scales the step between consecutive outputs on
// the first frame of a step, and the smoothing says so.
TEST(SmoothSpeed, RunTimeSpeedScalesTheStep) {
    struct Case {
        int32_t speed;
        int numerator, denominator;  // of the step without a speed
    } cases[] = {{0, 1, 1}, {10, 2, 1}, {-10, 1, 3}};
    Loop loops[3];
    int32_t base = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.speed);
        Loop& l = loops[k];
        if (k > 0) l.lib = loops[0].lib;  // one library, a sensor id per case
        ASSERT_NO_FATAL_FAILURE(l.start(2, k, k == 0));
        for (int i = 0; i < 30; ++i) ASSERT_EQ(l.host.run_frame(), 1);
        ae_runtime_weight_item speed = {c.speed, 0, 0, 0, nullptr};
        ae_algo_item item = {AE_RUNTIME_ITEM_WEIGHT, sizeof speed, &speed};
        ae_algo_item_group group = {1, &item};
        ASSERT_EQ(l.lib.ctrl(AE_ALGO_CTRL_SET_RUN_TIME_INFO, k, &group, sizeof group, nullptr, 0), 1);
        const int32_t before = l.decided_ev();
        l.host.sensor_model.scene *= 4.0;
        host_lines().clear();
        ASSERT_EQ(l.host.run_frame(), 1);
        const int32_t step = l.decided_ev() - before;
        const Lines cust = host_lines_with("[get_ae_smooth_idx_v7_0] cust_deltaidx ori:");
        if (c.speed == 0) {
            base = step;
            EXPECT_GT(base, 500);
            EXPECT_TRUE(cust.empty());
            continue;
        }
        ASSERT_EQ(cust.size(), 1u);
        const int32_t ori = number_after(cust[0], "ori:");
        const int32_t after = number_after(cust[0], "after:");
        EXPECT_EQ(after, c.speed > 0 ? ori * 2 : ori * 10 / 30);
        EXPECT_NEAR(step, after, 5);
        EXPECT_NEAR(step, base * c.numerator / c.denominator, 5);
    }
}

}  // namespace ae_smooth_host_test
