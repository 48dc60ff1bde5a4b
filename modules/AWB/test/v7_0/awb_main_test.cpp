// The v7 core's per-frame main through awb_algo_main, with the scripted double of the estimation
// core: how many steps each frame runs for every cycle, when an estimate completes, the cycle
// choice, the colour-change detection, the smoothing and the debug file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "awb_core_double.h"
#include "awb_core_fixture.h"
#include "v7_0/awb_main.h"
#include "v7_0/awb_v7_0.h"

using awb_test::HostLog;

namespace {

// awb_misc_Param bytes and word the main reads for the cycle and the colour-change detection.

class AwbMain : public awb_test::AwbCoreTest {
protected:
    void SetUp() override {
        for (const char* name : {"vendor.debug.awb.cache.log.level", "vendor.awb.debug.dump.enable",
                                 "vendor.debug.awb.perframe.prop_check"}) {
            unsetenv(name);
        }
        AwbCoreTest::SetUp();
        core_double::reset();
        in.streaming = 1;
        in.exposure_us = 33333;
        in.max_fps_x1000 = 30000;
        in.lv = 100;
    }

    // Changes the misc tuning record through its named view.
    template <typename Edit>
    void edit_misc(Edit edit) {
        awb_misc_View misc = awb_view_of<awb_misc_View>(core->sub.tuning.misc);
        edit(misc);
        awb_view_store(&core->sub.tuning.misc, misc);
    }
    void set_algo_fps(int32_t fps) {
        edit_misc([fps](awb_misc_View& m) { m.algo_fps = fps; });
    }

    int32_t frame() { return awb_algo_main(0, &in, output.get()); }

    // The estimation states the steps of one frame found.
    std::vector<int32_t> frame_steps() {
        core_double::steps().clear();
        EXPECT_EQ(frame(), AWB_OK);
        std::vector<int32_t> seen;
        for (const auto& s : core_double::steps()) seen.push_back(s.state_in);
        return seen;
    }

    awb_input_t in = {};
};

using States = std::vector<int32_t>;

// Each frame of a cycle runs its share of the estimate; the slot reports a finished estimate
// only once `cycle` mains have run and all steps are done. The first frame of a new cycle runs a
// whole estimate, so the table starts with the second.
TEST_F(AwbMain, StepsPerFrameFollowTheCycle) {
    struct Case {
        int32_t mode, cycle;
        std::vector<States> frames;
        std::vector<int32_t> slot;  // slot state after each frame
    } cases[] = {
        {1, 1, {{0, 1, 2, 3}, {0, 1, 2, 3}}, {4, 4}},
        {1, 2, {{0, 1}, {2, 3}, {0, 1}}, {3, 4, 3}},
        {1, 3, {{0, 1}, {2}, {3}, {0, 1}}, {3, 3, 4, 3}},
        {1, 4, {{0}, {1}, {2}, {3}, {0}}, {3, 3, 3, 4, 3}},
        {1, 5, {{0}, {1}, {2}, {3}, {}, {0}}, {3, 3, 3, 3, 4, 3}},
        {2, 1, {{0, 3}, {0, 3}}, {4, 4}},
        {2, 3, {{0}, {3}, {4}, {0}}, {3, 3, 4, 3}},
        {2, 6, {{0}, {3}, {}, {}, {}, {}, {0}}, {3, 3, 3, 3, 3, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " cycle " + std::to_string(c.cycle));
        core->awb_mode = c.mode;
        in.dynamic_cycle_enable = 1;
        in.dynamic_cycle = c.cycle;
        core->main.prev_cycle = 0;
        frame_steps();  // a new cycle: one whole estimate, completed
        ASSERT_EQ(awb_get_slot(0)->state, AWB_SLOT_ESTIMATE_DONE);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            EXPECT_EQ(frame_steps(), c.frames[f]) << "frame " << f + 2;
            EXPECT_EQ(awb_get_slot(0)->state, c.slot[f]) << "frame " << f + 2;
        }
    }
}

// A change of cycle in the middle of an estimate restarts it and completes it in that frame.
TEST_F(AwbMain, CycleChangeRestartsTheEstimate) {
    in.dynamic_cycle_enable = 1;
    in.dynamic_cycle = 3;
    frame_steps();
    EXPECT_EQ(frame_steps(), (States{0, 1}));
    in.dynamic_cycle = 2;
    EXPECT_EQ(frame_steps(), (States{0, 1, 2, 3}));
    EXPECT_EQ(awb_get_slot(0)->state, AWB_SLOT_ESTIMATE_DONE);
    EXPECT_EQ(core->sub.core.core_state, AWB_CORE_STEP_INPUT);
    EXPECT_EQ(core->main.frame_count, 0);
}

// A failing step ends the frame with its result: the estimate starts over and the host's output
// is left as it was.
TEST_F(AwbMain, NegativeStepResultIsReturnedWithoutOutput) {
    in.dynamic_cycle_enable = 1;
    in.dynamic_cycle = 1;
    frame_steps();
    std::memset(output.get(), 0x5A, sizeof(awb_output_t));
    core_double::script() = {0, E_LIBTINDLE_STATISTIC_ERROR};
    core_double::steps().clear();
    EXPECT_EQ(frame(), E_LIBTINDLE_STATISTIC_ERROR);
    EXPECT_EQ(core_double::steps().size(), 2u);
    EXPECT_EQ(core->sub.core.core_state, AWB_CORE_STEP_INPUT);
    EXPECT_EQ(output->pv_awb_gain.r, 0x5A5A5A5A);
}

// The disabled mode runs no step and returns its code.
TEST_F(AwbMain, DisabledModeRunsNoStep) {
    core->awb_mode = 0;
    core->sub.core.core_state = 2;
    EXPECT_EQ(frame(), E_LIBTINDLE_DISABLE);
    EXPECT_TRUE(core_double::steps().empty());
    EXPECT_EQ(core->sub.core.core_state, 0);
    ASSERT_FALSE(cam3a_test::LoggerCapture::lines().empty());
    EXPECT_EQ(cam3a_test::LoggerCapture::lines().back().rfind("[algo_core_process()] Err: ", 0), 0u);
}

// Frames per estimate from the frame rate over the algorithm rate (rounded up), the host's
// dynamic cycle (clamped to 1..30) and the fps control (30 / target).
TEST_F(AwbMain, CycleFromFrameRateDynamicCycleAndFpsControl) {
    struct Case {
        int32_t algo_fps, dynamic_enable, dynamic_cycle, fps_ctrl_target, want;
        bool warning;
    } cases[] = {
        {10, 0, 0, 0, 3, false}, {7, 0, 0, 0, 5, false}, {40, 0, 0, 0, 1, true},
        {10, 1, 0, 0, 1, false}, {10, 1, 45, 0, 30, false}, {10, 0, 0, 8, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algo_fps * 1000 + c.dynamic_cycle * 10 + c.fps_ctrl_target);
        set_algo_fps(c.algo_fps);
        edit_misc([&c](awb_misc_View& m) {
            m.fpsctrl_enable = c.fps_ctrl_target != 0 ? 1 : 0;
            m.fpsctrl_target = static_cast<uint8_t>(c.fps_ctrl_target);
        });
        in.dynamic_cycle_enable = c.dynamic_enable;
        in.dynamic_cycle = c.dynamic_cycle;
        HostLog::lines().clear();
        ASSERT_EQ(frame(), AWB_OK);
        EXPECT_EQ(core->main.cycle, c.want);
        EXPECT_EQ(HostLog::with("get_awb_proc_cycle, [Warning] awb fps enum(40) > isp fps(30.000").size(),
                  c.warning ? 1u : 0u);
    }
    // A one-shot call always runs the whole estimate.
    set_algo_fps(10);
    in.streaming = 0;
    ASSERT_EQ(frame(), AWB_OK);
    EXPECT_EQ(core->main.cycle, 1);
}

class AwbCdet : public AwbMain {
protected:
    void SetUp() override {
        AwbMain::SetUp();
        setenv("vendor.debug.awb.cache.log.level", "2", 1);
        setenv("vendor.debug.awb.perframe.prop_check", "1", 1);
        awb_update_property(core);
        ASSERT_EQ(core->props.cache_log_level, 2);
        edit_misc([](awb_misc_View& m) {
            m.cdet_enable = 1;
            m.cdet_period = 10;
            m.cdet_threshold[0] = 100;  // G
            m.cdet_threshold[1] = 50;   // ratio
            m.cdet_threshold[2] = 200;  // sum
            m.cdet_startup = 3;
            m.cdet_hit_threshold = 1;
        });
        core->common.cdet_step = 3;
        in.dynamic_cycle_enable = 1;
        in.dynamic_cycle = 1;
        core->main.cdet.min_level = 1;
    }
    void sums(int64_t r, int64_t g, int64_t b) {
        core->main.cdet = {core->main.cdet.enable, {r, g, g, b}, 1, core->main.cdet.prev_g,
                           {core->main.cdet.prev_ratio[0], core->main.cdet.prev_ratio[1]},
                           core->main.cdet.startup_count, core->main.cdet.total_count, core->main.cdet.hit_count,
                           core->main.cdet.predicted_count, core->main.cdet.cycle_raised};
    }
};

// With a startup count of 3 the first four frames are only recorded; the fifth compares. A G
// change of 10 % is dG 102: at a threshold of 100 it resets, and the counts start again.
TEST_F(AwbCdet, StartupThenCompareAndResetByG) {
    for (int f = 0; f < 4; ++f) {
        sums(1000, 2000, 1500);
        ASSERT_EQ(frame(), AWB_OK);
        EXPECT_EQ(core->main.cdet.startup_count, f + 1);
        EXPECT_EQ(core->main.cdet.hit_count, 0);
    }
    EXPECT_TRUE(HostLog::with("[0][CDet] CoreStat").empty());
    sums(1100, 2200, 1650);
    ASSERT_EQ(frame(), AWB_OK);
    const auto lines = HostLog::with("[0][CDet] CoreStat");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("G-Ratio:102, Cycle:1 ----------------> Reset by G-value"), std::string::npos) << lines[0];
    EXPECT_EQ(core->main.cdet.startup_count, 0);
    EXPECT_EQ(core->main.cdet.prev_g, 2200);
}

// Unchanged colour hits; once the hits reach the threshold the cycle is raised to the CDet step.
// A frame whose sums leave (min, min x 4096) clears the counts and keeps the previous values.
TEST_F(AwbCdet, HitsRaiseTheCycleAndMinMaxResets) {
    for (int f = 0; f < 6; ++f) {
        sums(1000, 2000, 1500);
        ASSERT_EQ(frame(), AWB_OK);
    }
    EXPECT_EQ(core->main.cdet.hit_count, 2);
    EXPECT_EQ(core->main.cycle, 3);
    EXPECT_EQ(output->cache_result[0], 1);
    EXPECT_EQ(output->cache_result[1], 1);
    sums(1000, 4096, 1500);
    ASSERT_EQ(frame(), AWB_OK);
    EXPECT_EQ(core->main.cdet.hit_count, 0);
    EXPECT_EQ(core->main.cdet.startup_count, 0);
    EXPECT_EQ(core->main.cdet.prev_g, 2000);
    const std::string reset = HostLog::with("[0][CDet] CoreStat:").back();
    EXPECT_NE(reset.find("Curr(1000,4096,4096,1500), min:1, max:4096 ----------------> Reset by min,max"),
              std::string::npos)
        << reset;
}

// SMOOTH: speed 0 keeps the previous gain, the minimum step still moves it by one per channel.
// ONESHOT: halfway between the LV thresholds gives the gain halfway to the target.
TEST_F(AwbMain, SmoothingPerMode) {
    const awb_gain_triple prev = {600, 512, 800};
    const awb_gain_triple target = {700, 512, 700};
    struct Case {
        int32_t streaming, speed, min_step, oneshot;
        awb_gain_triple want;
    } cases[] = {
        {1, 0, 0, 0, prev},
        {1, 0, 1, 0, {601, 512, 799}},
        {1, 100, 0, 0, target},
        {0, 0, 0, 1, {650, 512, 750}},
        {0, 0, 0, 0, target},
    };
    in.dynamic_cycle_enable = 1;
    in.dynamic_cycle = 1;
    in.lv = 50;
    awb_nvram_layout& nv = core->sub.tuning.nvram;
    awb_convergency_View convergency = awb_view_of<awb_convergency_View>(nv.convergency);
    convergency.stable_thr = 0;  // every difference smooths
    awb_oneshot_View oneshot = awb_view_of<awb_oneshot_View>(nv.oneshot);
    oneshot.lv_low = 0;
    oneshot.lv_high = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.streaming * 1000 + c.speed * 10 + c.min_step);
        in.streaming = c.streaming;
        convergency.speed = c.speed;
        convergency.min_step = c.min_step;
        oneshot.enable = c.oneshot;
        awb_view_store(&nv.convergency, convergency);
        awb_view_store(&nv.oneshot, oneshot);
        core->mode_changed = 0;
        core->main.mode_gain[0][0] = prev;
        core->sub.core.target.target = target;
        ASSERT_EQ(frame(), AWB_OK);
        const awb_gain_triple got = core->main.mode_gain[0][0];
        EXPECT_EQ(got.r, c.want.r);
        EXPECT_EQ(got.g, c.want.g);
        EXPECT_EQ(got.b, c.want.b);
    }
}

// The output gain is normalised by the chip record (smallest channel to its minimum, channels
// held to its maximum). A chip record left empty or broken by the tuning must not turn the gain
// the host applies into 0 while the frame reports success.
TEST_F(AwbMain, OutputGainNormalisationSurvivesABrokenChipRecord) {
    struct Case {
        int32_t min, max;
        awb_gain_triple want;
    } cases[] = {
        {512, 8191, {700, 512, 700}},
        {1024, 1200, {1200, 1024, 1200}},  // held to the maximum
        {0, 0, {700, 512, 700}},           // empty: unit minimum, no upper bound
        {-5, 100, {700, 512, 700}},        // a maximum below the minimum: no upper bound
    };
    in.streaming = 0;  // one frame per estimate: the output is the target
    for (const Case& c : cases) {
        SCOPED_TRACE(c.min);
        awb_chip_View chip = awb_view_of<awb_chip_View>(core->sub.tuning.nvram.chip);
        chip.gain_min = c.min;
        chip.gain_max = c.max;
        awb_view_store(&core->sub.tuning.nvram.chip, chip);
        core->sub.core.target.target = {700, 512, 700};
        ASSERT_EQ(frame(), AWB_OK);
        const awb_gain_triple got = core->main.awb_gain;
        EXPECT_EQ(got.r, c.want.r);
        EXPECT_EQ(got.g, c.want.g);
        EXPECT_EQ(got.b, c.want.b);
    }
}

// The colour temperature interpolates in mired between the knots around x.
TEST(AwbCct, MiredInterpolationBetweenKnots) {
    const int32_t kelvin[5] = {2300, 2800, 4000, 5000, 6500};
    const int32_t knot_x[5] = {-400, -200, 0, 200, 400};
    struct Case {
        int32_t x, want;
    } cases[] = {{-500, 2300}, {-400, 2300}, {400, 6500}, {900, 6500}, {0, 4000}, {100, 4444}, {-300, 2525}};
    for (const Case& c : cases) EXPECT_EQ(awb_cct_from_x(c.x, kelvin, knot_x).cct, c.want) << c.x;
}

class AwbDebugFile : public AwbMain {
protected:
    void SetUp() override {
        AwbMain::SetUp();
        // A frame with the dump off numbers the next file 0 again.
        setenv("vendor.debug.awb.perframe.prop_check", "1", 1);
        ASSERT_EQ(frame(), AWB_OK);
        setenv("vendor.awb.debug.dump.enable", "1", 1);
        if (::mkdir("/data", 0755) != 0 && errno != EEXIST) GTEST_SKIP() << "cannot make /data";
        if (::mkdir("/data/vendor", 0755) != 0 && errno != EEXIST) GTEST_SKIP() << "cannot make /data/vendor";
        if (::mkdir("/data/vendor/awb", 0755) != 0 && errno != EEXIST) GTEST_SKIP() << "cannot make the folder";
        for (int i = 0; i < 3; ++i) ::unlink(name(i).c_str());
    }
    static std::string name(int i) { return "/data/vendor/awb/awb_debug_" + std::to_string(i) + ".dat"; }
};

// Each frame writes the next file: two header words, then both debug blocks (14,204 bytes).
TEST_F(AwbDebugFile, HoldsTheHeadersAndBothBlocks) {
    ASSERT_EQ(frame(), AWB_OK);
    ASSERT_EQ(frame(), AWB_OK);
    for (int i = 0; i < 2; ++i) {
        FILE* f = std::fopen(name(i).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name(i);
        std::vector<uint8_t> bytes(20000);
        const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ASSERT_EQ(n, 14204u);
        int32_t head[3];
        std::memcpy(head, bytes.data(), sizeof head);
        EXPECT_EQ(head[0], 8);
        EXPECT_EQ(head[1], 7968);
        EXPECT_EQ(head[2], 0x001A000A);
        int32_t size2 = 0;
        std::memcpy(&size2, bytes.data() + 8 + 7960, sizeof size2);
        EXPECT_EQ(size2, 6236);
    }
    ::unlink(name(0).c_str());
    ::unlink(name(1).c_str());
}

// A symbolic link planted at the file's name is not followed: its target stays as it was and
// the failure is logged.
TEST_F(AwbDebugFile, DoesNotFollowASymbolicLink) {
    const std::string target = scratch.path() + "/victim";
    FILE* f = std::fopen(target.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("keep", f);
    std::fclose(f);
    ASSERT_EQ(::symlink(target.c_str(), name(0).c_str()), 0);
    ASSERT_EQ(frame(), AWB_OK);
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4);
    const auto& errors = cam3a_test::LoggerCapture::lines();
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("fail to open file to save file: /data/vendor/awb/awb_debug_0.dat"),
              std::string::npos);
    ::unlink(name(0).c_str());
}

}  // namespace
