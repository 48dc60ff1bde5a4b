// Manual white balance through the entry points: the presets of modes 2..9, the colour-temperature
// gain of mode 10 and its light-area control, the refused modes and the frame without statistic;
// and the panel damping at the end of the preference colour.
#include <memory>
#include <string>
#include <vector>

#include "assists/paneldamping/paneldamping.h"
#include "assists/pwb/pwb.h"
#include "awb_core_test_fixture.h"
#include "core/awb_core_services.h"
#include "core/awb_submodule_calls.h"

namespace awb_core_test {
namespace awb_core_mwb_test {
namespace {

constexpr size_t kCct = 864;
constexpr size_t kCalibrateGains = 192 + 140;  // knots 0..2 at 140, 152, 164; 3 and 4 at 188, 200
constexpr size_t kMwb = 14360;
constexpr size_t kPresets = awb_tuning::kPwb + 144;

// Q9 quotient rounded, for positive values.
int32_t q9(int32_t a, int32_t b) { return (a * 512 + b / 2) / b; }
std::vector<int32_t> v(const awb_gain_triple& g) { return {g.r, g.g, g.b}; }
// A gain divided by the tuning's D65 gain (600, 512, 700), as the manual target is.
std::vector<int32_t> per_d65(int32_t r, int32_t b) { return {q9(r, 600), 512, q9(b, 700)}; }

const int32_t kKnots[5] = {2300, 2850, 4000, 5100, 6500};
const awb_gain_triple kKnotGains[5] = {{380, 512, 1150}, {450, 512, 1000}, {560, 512, 800}, {620, 512, 700},
                                       {700, 512, 600}};

class CoreMwb : public CoreFixture {
protected:
    void SetUp() override {
        init_mode = 2;
        for (int32_t m = 2; m <= 9; ++m) tuning.gain(kPresets + 12 * (m - 2), 500 + 50 * m, 512, 900 - 40 * m);
        tuning.gain(awb_tuning::kPwb, 1000, -1000, 20).word(awb_tuning::kPwb + 12, -20);  // the reference area
        for (int32_t i = 0; i < 5; ++i) tuning.word(kCct + 4 * i, kKnots[i]);
        const size_t at[5] = {0, 12, 24, 48, 60};
        for (int32_t i = 0; i < 5; ++i) {
            tuning.gain(kCalibrateGains + at[i], kKnotGains[i].r, kKnotGains[i].g, kKnotGains[i].b);
        }
        tuning.word(kMwb, 50).word(kMwb + 4, 40);
        tuning.word(awb_tuning::kConvergency, 30);  // the default smoothing speed
        CoreFixture::SetUp();
    }
    int32_t set_mode(int32_t mode) { return awb_algo_ctrl(0, AWB_ALGO_CTRL_SET_MODE, &mode, 4, nullptr, 0); }
    int32_t light_area(int32_t kelvin, int32_t area[4], uint32_t in_size = 4, uint32_t out_size = 16) {
        return awb_algo_ctrl(0, AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA, &kelvin, in_size, area, out_size);
    }
    // One manual frame on a grey daylight statistic, which leaves lights 0 and 1 without blocks.
    int32_t manual_frame(int32_t number) {
        send_stat(aao(400, 400, 400), number);
        return frame(1, number);
    }
    const awb_pwb_ctx& pwb() { return core->sub.pwb; }
};

// Each preset mode puts out its preset gain per D65 gain, whatever the statistic (no block of the
// neutral or the reference light).
TEST_F(CoreMwb, PresetModes) {
    for (int32_t m = 2; m <= 9; ++m) {
        ASSERT_EQ(set_mode(m), AWB_OK);
        ASSERT_EQ(manual_frame(m), AWB_OK) << m;
        EXPECT_EQ(pwb().total, 0) << m;
        EXPECT_EQ(v(pwb().default_gain), (std::vector<int32_t>{500 + 50 * m, 512, 900 - 40 * m})) << m;
        EXPECT_EQ(v(core->sub.core.target.target), per_d65(500 + 50 * m, 900 - 40 * m)) << m;
        EXPECT_EQ(v(core->sub.core.target.target_no_pref), per_d65(500 + 50 * m, 900 - 40 * m)) << m;
        EXPECT_EQ(core->sub.core.core_state, AWB_CORE_STEP_INPUT) << m;  // the estimate completed
    }
}

// The preference white balance's geometry (rotation pair and light bounds of the statistic
// configuration) reaches it whatever the mode at the configuration: a sensor started in the
// automatic mode and switched to a manual one puts out the gains of a sensor started in that
// manual mode (before, it blended with a rotation of (0, 0) and zero bounds). The frames leave the
// neutral light without blocks and give the reference light some, so the reference colour is
// rotated and clamped.
TEST_F(CoreMwb, ManualAfterAutomaticMatchesManualFromTheStart) {
    constexpr int32_t kStartedAuto = 1, kStartedManual = 2;
    for (int32_t sensor : {kStartedAuto, kStartedManual}) {
        auto in = std::make_unique<awb_init_input_t>(*init_in);
        in->awb_mode = sensor == kStartedAuto ? 1 : 3;
        const int32_t bounds[4] = {300, -300, -250, 250};  // x upper, x lower, y lower, y upper
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t pair[2] = {bounds[i], bounds[i]};  // the first two words of each block
            std::memcpy(in->stat_conf.light_ref[i], pair, sizeof pair);
        }
        cam3a_test::StdoutCapture quiet;
        ASSERT_EQ(awb_algo_create(sensor), AWB_OK);
        awb_ext_func funcs = {HostLog::log, LoggerCapture::log, nullptr, nullptr, nullptr};
        ASSERT_EQ(awb_algo_ctrl(sensor, AWB_ALGO_CTRL_SET_EXTERNAL_FUNCTION, &funcs, sizeof funcs, nullptr, 0), AWB_OK);
        auto out = std::make_unique<awb_output_t>();
        awb_gain_t posts[3] = {};
        awb_init_output_t init = {out.get(), {&posts[0], &posts[1], &posts[2]}};
        ASSERT_EQ(awb_algo_init(sensor, in.get(), &init), AWB_OK);
        ASSERT_EQ(awb_algo_ctrl(sensor, AWB_ALGO_CTRL_ALLOCATE_WORKING_BUF, nullptr, 0, nullptr, 0), AWB_OK);
    }
    int32_t manual = 3;
    ASSERT_EQ(awb_algo_ctrl(kStartedAuto, AWB_ALGO_CTRL_SET_MODE, &manual, sizeof manual, nullptr, 0), AWB_OK);

    // The estimate's target: the smoothing toward it starts from each sensor's initial gain,
    // which the mode at init chooses.
    awb_gain_triple targets[3] = {};
    for (int32_t sensor : {kStartedAuto, kStartedManual}) {
        for (int32_t number = 1; number <= 2; ++number) {
            ASSERT_NO_FATAL_FAILURE(send_stat(aao(700, 400, 200, 1), number, sensor));
            ASSERT_EQ(frame(1, number, sensor), AWB_OK) << sensor;
        }
        const awb_core_data* c = awb_get_core_data(sensor);
        targets[sensor] = c->sub.core.target.target;
        const awb_pwb_ctx& p = c->sub.pwb;
        EXPECT_EQ(p.rotation[0], 256) << sensor;
        EXPECT_EQ(p.x_bound_a[0], 300) << sensor;
        EXPECT_EQ(p.neutral_count, 0) << sensor;
        EXPECT_GT(p.reference_count, 0) << sensor;
        EXPECT_EQ(v(p.target_gain), v(p.reference_gain)) << sensor;
    }
    EXPECT_EQ(v(targets[kStartedAuto]), v(targets[kStartedManual]));
    for (int32_t sensor : {kStartedAuto, kStartedManual}) awb_algo_destroy(sensor);
}

// Mode 10 before any light-area request targets the unit gain; after one, its temperature gain.
TEST_F(CoreMwb, TemperatureMode) {
    ASSERT_EQ(set_mode(10), AWB_OK);
    ASSERT_EQ(manual_frame(1), AWB_OK);
    EXPECT_EQ(v(pwb().default_gain), (std::vector<int32_t>{512, 512, 512}));
    EXPECT_EQ(v(core->sub.core.target.target), per_d65(512, 512));

    int32_t area[4] = {};
    ASSERT_EQ(light_area(5100, area), AWB_OK);
    const awb_gain_triple g = pwb().temperature_gain;
    ASSERT_EQ(manual_frame(2), AWB_OK);
    EXPECT_EQ(v(pwb().default_gain), v(g));
    EXPECT_EQ(v(core->sub.core.target.target), per_d65(g.r, g.b));
    EXPECT_EQ(HostLog::with("[MWB] get_dft_pwb_gain").back(),
              "[MWB] get_dft_pwb_gain: Rgain = " + std::to_string(g.r) + ", Ggain = 512, Bgain = " +
                  std::to_string(g.b) + "\n");
}

// Temperatures beyond 2,000..10,000 K answer as the clamps; a knot gives its own gain up to the
// round trip through the XY plane; the top knot (10,000 K) continues the last two gains. The area
// is the point +-50 in x and +-40 in y, the y bounds held in the reference area's +-20.
TEST_F(CoreMwb, LightAreaByTemperature) {
    ASSERT_EQ(set_mode(10), AWB_OK);
    struct Case {
        int32_t kelvin, same_as;  // 0: a knot gain to compare instead
        awb_gain_triple knot;
    } cases[] = {
        {1500, 2000, {}}, {12000, 10000, {}}, {2300, 0, kKnotGains[0]}, {5100, 0, kKnotGains[3]},
        {10000, 0, {780, 512, 500}},  // 2 x (700, 512, 600) - (620, 512, 700)
        {2000, 0, kKnotGains[0]},  // below the first knot: its gain
    };
    for (const Case& c : cases) {
        int32_t area[4] = {};
        ASSERT_EQ(light_area(c.kelvin, area), AWB_OK) << c.kelvin;
        const awb_pwb_ctx got = pwb();
        EXPECT_EQ(got.temperature, c.kelvin < 2000 ? 2000 : c.kelvin > 10000 ? 10000 : c.kelvin);
        const awb_xy_point p = got.temperature_xy;
        auto clamp20 = [](int32_t y) { return y > 20 ? 20 : y < -20 ? -20 : y; };
        EXPECT_EQ(std::vector<int32_t>(area, area + 4),
                  (std::vector<int32_t>{p.x + 50, p.x - 50, clamp20(p.y + 40), clamp20(p.y - 40)}))
            << c.kelvin;
        if (c.same_as != 0) {
            int32_t other[4] = {};
            ASSERT_EQ(light_area(c.same_as, other), AWB_OK);
            EXPECT_EQ(std::vector<int32_t>(area, area + 4), std::vector<int32_t>(other, other + 4)) << c.kelvin;
            EXPECT_EQ(v(got.temperature_gain), v(pwb().temperature_gain)) << c.kelvin;
        } else {
            EXPECT_NEAR(got.temperature_gain.r, c.knot.r, 3) << c.kelvin;
            EXPECT_EQ(got.temperature_gain.g, 512) << c.kelvin;
            EXPECT_NEAR(got.temperature_gain.b, c.knot.b, 3) << c.kelvin;
        }
    }
    // Between two knots the gain lies between theirs.
    int32_t area[4] = {};
    ASSERT_EQ(light_area(4550, area), AWB_OK);
    EXPECT_GT(pwb().temperature_gain.r, 560);
    EXPECT_LT(pwb().temperature_gain.r, 620);
}

TEST_F(CoreMwb, LightAreaRefusals) {
    int32_t area[4] = {7, 7, 7, 7};
    struct Case {
        int32_t mode;
        uint32_t in_size, out_size;
        const char* line;
    } cases[] = {
        {2, 4, 16, "[0][MWB] Not MWB Mode, Cur Mode 2\n"},
        {10, 3, 16, "[0][AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA] input size incorrect\n"},
        {10, 4, 12, "[0][AWB_ALGO_CTRL_GET_MWB_LIGHT_AREA] input size incorrect\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set_mode(c.mode), AWB_OK);
        HostLog::lines().clear();
        EXPECT_EQ(light_area(6000, area, c.in_size, c.out_size), AWB_E_BAD_ARGUMENT) << c.line;
        EXPECT_EQ(HostLog::with("[0]"), std::vector<std::string>{c.line});
        EXPECT_EQ(pwb().temperature, 0) << c.line;
    }
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{7, 7, 7, 7}));
}

// Mode 11 is refused after the target was written, the state staying at 3 so that the next call
// tries again; through the main the frame fails and the estimate starts over.
TEST_F(CoreMwb, UnsupportedModeIsRefused) {
    ASSERT_EQ(set_mode(11), AWB_OK);
    send_stat(aao(400, 400, 400), 1);
    input.streaming = 1;
    input.lv = 100;
    awb_core_state& cs = core->sub.core;
    cs.core_state = AWB_CORE_STEP_INPUT;
    ASSERT_EQ(mwb_core_process(0, &input), AWB_OK);
    EXPECT_EQ(cs.core_state, AWB_CORE_STEP_LIGHT);
    cs.target.target = {1, 1, 1};
    EXPECT_EQ(mwb_core_process(0, &input), AWB_E_NOT_SUPPORTED);
    EXPECT_EQ(cs.core_state, AWB_CORE_STEP_LIGHT);
    EXPECT_EQ(cs.target.target.g, 512);  // written all the same
    EXPECT_EQ(mwb_core_process(0, &input), AWB_E_NOT_SUPPORTED);
    EXPECT_EQ(cs.core_state, AWB_CORE_STEP_LIGHT);

    cs.core_state = AWB_CORE_STEP_INPUT;
    EXPECT_EQ(manual_frame(2), AWB_E_NOT_SUPPORTED);
    EXPECT_EQ(cs.core_state, AWB_CORE_STEP_INPUT);
}

// Without any statistic a manual frame reports the statistic error and keeps its target.
TEST_F(CoreMwb, FrameWithoutStatistic) {
    ASSERT_EQ(set_mode(3), AWB_OK);
    core->sub.core.target.target = {1, 2, 3};
    EXPECT_EQ(frame(1, 1), E_LIBTINDLE_STATISTIC_ERROR);
    EXPECT_EQ(core->sub.core.core_state, AWB_CORE_STEP_INPUT);
    EXPECT_EQ(v(core->sub.core.target.target), (std::vector<int32_t>{1, 2, 3}));
    input.streaming = 1;
    EXPECT_EQ(mwb_core_process(0, &input), E_LIBTINDLE_STATISTIC_ERROR);
    EXPECT_EQ(core->sub.core.core_state, AWB_CORE_STEP_INPUT);
}

// At the end of the preference colour, panel damping moves an armed frame's target 99 % of the way
// to the frame's own gain and sets the speed from it; disabled, the target stays and the speed is
// the tuning's default.
TEST_F(CoreMwb, PanelDampingInThePreferenceColour) {
    awb_core_state& cs = core->sub.core;
    awb_reset_gain_info(&cs.gain_info);
    cs.light_mask = 0;
    cs.frame.r = 3000;
    cs.frame.g = 4000;
    cs.frame.b = 2000;
    cs.frame.count = 10;
    calc_prefer_color_v20(core);
    const awb_gain_triple before = cs.target.target;
    EXPECT_EQ(core->main.speed, 30);

    awb_pdamp_param p = {};
    p.enable = 1;
    p.rep0_high = 1;  // ReP0 100 once P1 is up
    p.lv_limit = 180;
    p.xy_high = 1000;
    p.strength_low = p.strength_high = p.speed_low = p.speed_high = 100;
    p.default_speed = 30;
    ASSERT_EQ(pdamp_set_param(&core->sub.pdamp, &p, sizeof(p)), 0);
    core->sub.pdamp.p1 = 100;  // armed: this frame decays it to 99
    calc_prefer_color_v20(core);
    awb_gain_triple raw, frame_gain, want;
    awb_rgb_to_gain(3000, 4000, 2000, &raw);
    awb_gain_divide(&frame_gain, raw, {600, 512, 700});
    awb_interp_gain_clamped(&want, 99, 0, 100, before, frame_gain);
    EXPECT_EQ(core->sub.pdamp.p, 99);
    EXPECT_EQ(v(cs.target.target), v(want));
    EXPECT_NE(v(cs.target.target), v(before));
    EXPECT_EQ(core->main.speed, 30 + 69);  // 99 % of the way from 30 to 100
}

}  // namespace
}  // namespace awb_core_mwb_test
}  // namespace awb_core_test
