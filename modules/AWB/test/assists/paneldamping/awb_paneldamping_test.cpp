#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assists/paneldamping/paneldamping.h"
#include "awb_test_log.h"
#include "log_capture.h"

namespace {

using awb_test::HostLog;
using cam3a_test::LoggerCapture;

// The parameters of the sequences: P0 is 100 (b = 100, no neutral cell, T1 50 and T2 10), so that
// P follows P1; strength and speed follow P at any XY distance; default speed 20, full speed 100.
awb_pdamp_param params() {
    awb_pdamp_param p = {};
    p.enable = 1;
    p.p0_low = 50;
    p.p0_high = 10;
    p.rep0_high = 100;
    p.lv_limit = 180;
    p.trigger_diff = 20;
    p.trigger_rgain = 5;
    p.ramp_diff = 20;
    p.xy_high = 1000;
    p.strength_low = p.strength_high = p.speed_low = p.speed_high = 100;
    p.default_speed = 20;
    return p;
}

struct Damping {
    std::unique_ptr<awb_pdamp_ctx> ctx{new awb_pdamp_ctx()};
    int32_t scale = 0;
    explicit Damping(const awb_pdamp_param& p = params()) {
        HostLog::lines().clear();
        LoggerCapture::clear();
        awb_pdamp_config config = {HostLog::log, LoggerCapture::log, {0, 100, 10, 4, 0, 18, 19, 22, 23}, 1};
        EXPECT_EQ(pdamp_constr(ctx.get(), config), 0);
        EXPECT_EQ(pdamp_init(ctx.get()), 0);
        EXPECT_EQ(pdamp_set_param(ctx.get(), &p, sizeof(p)), 0);
    }
    // One frame of one pixel of (r, g, b) at LV lv; the estimate before it is 1x.
    int32_t frame(int32_t lv, int32_t r, int32_t g, int32_t b, awb_pdamp_step_out* out, int32_t bp = 0,
                  int32_t br = 0) {
        const awb_pdamp_input input = {1, lv, lv + 40, scale};
        EXPECT_EQ(pdamp_set_input(ctx.get(), &input, sizeof(input)), 0);
        awb_pdamp_step_in in = {};
        in.damped_gain = {512, 512, 512};
        in.wb_gain = {512, 512, 512};
        in.sum[0] = r;
        in.sum[1] = g;
        in.sum[2] = b;
        in.pixels = 1;
        in.bright_ref = 100;
        in.bright_p0 = bp;
        in.bright_reweight = br;
        *out = {};
        return pdamp_step(ctx.get(), in, *out);
    }
};

struct Frame {
    const char* what;
    int32_t lv, r, g, b;
    int32_t want_y, want_count, want_trigger, want_p1, want_gain_r, want_speed;
};

// Every sequence opens on a grey frame of Y 100, and most then rise to 130 with the red gain up 43 %.
const Frame kFirst = {"first frame: nothing to compare", 100, 100, 100, 100, 100, 1, 0, 0, 512, 20};
const Frame kArm = {"rise with a red-gain jump: trigger", 100, 100, 143, 143, 130, 1, 1, 0, 512, 20};

void run(Damping& d, const std::vector<Frame>& frames) {
    for (const Frame& f : frames) {
        awb_pdamp_step_out out;
        ASSERT_EQ(d.frame(f.lv, f.r, f.g, f.b, &out), 0) << f.what;
        const awb_pdamp_ctx& c = *d.ctx;
        EXPECT_EQ(c.y[c.count], f.want_y) << f.what;
        EXPECT_EQ(c.count, f.want_count) << f.what;
        EXPECT_EQ(c.trigger, f.want_trigger) << f.what;
        EXPECT_EQ(c.p1, f.want_p1) << f.what;
        EXPECT_EQ(c.p, f.want_p1) << f.what;  // P0 100: P follows P1
        EXPECT_EQ(out.gain.r, f.want_gain_r) << f.what;
        EXPECT_EQ(out.speed, f.want_speed) << f.what;
        EXPECT_EQ(out.sat_ratio, 100) << f.what;
        EXPECT_EQ(out.panel_prob, f.want_p1) << f.what;
    }
}

// Y = 0.299 R + 0.587 G + 0.114 B of the mean colour, each term rounded. A rise of 30 with a red
// gain jump of 43 % arms the trigger and restarts the window; a fall of 28 then ramps P1 by 8, and
// the output moves 8 % of the way to the frame's gain (704) at speed 20 + 8 % of 80. High LV decays
// P1; a swing far beyond the threshold caps it at 100, where the output is the frame's own gain.
TEST(AwbPanelDamping, FrameSequence) {
    Damping d;
    run(d, {
               kFirst,
               kArm,
               {"fall after the peak: ramp by 28 - 20", 100, 80, 110, 110, 102, 1, 1, 8, 527, 26},
               {"LV at the limit: decay", 180, 100, 100, 100, 100, 2, 1, 7, 512, 26},
               {"a swing of 900: P1 capped", 100, 1000, 1000, 1000, 1000, 1, 1, 100, 512, 100},
               {"another: stays at 100", 100, 400, 1000, 400, 0 + 120 + 587 + 46, 1, 1, 100, 1280, 100},
           });
    EXPECT_NE(HostLog::printed().find("[pdamp]  Y:100 0 0 0 0 0 0 0 0 0\n"), std::string::npos);
    EXPECT_NE(HostLog::printed().find("[pdamp] Panel P0:100 ReP0:100 P1:8 P:8  Str Gain:8 Speed:8  ConvergeSpeed:26  SatRatio:100"),
              std::string::npos)
        << HostLog::printed();
}

// P1 of 2 decays to 1, then 0, and stays there while the LV is high.
TEST(AwbPanelDamping, DecayAtHighLv) {
    Damping d;
    run(d, {
               kFirst,
               kArm,
               {"ramp by 2", 100, 100, 110, 110, 108, 1, 1, 2, 513, 22},
               {"decay", 200, 100, 100, 100, 100, 2, 1, 1, 512, 21},
               {"decay", 200, 100, 100, 100, 100, 3, 1, 0, 512, 20},
               {"stays", 200, 100, 100, 100, 100, 4, 1, 0, 512, 20},
           });
}

// A rise without a red-gain jump does not trigger; the window slides after ten frames.
TEST(AwbPanelDamping, NoTriggerWithoutRedJump) {
    Damping d;
    std::vector<Frame> frames = {kFirst, {"rise, grey", 100, 130, 130, 130, 130, 2, 0, 0, 512, 20}};
    for (int32_t k = 3; k <= 11; ++k) frames.push_back({"steady", 100, 130, 130, 130, 130, k > 10 ? 10 : k, 0, 0, 512, 20});
    run(d, frames);
    EXPECT_EQ(d.ctx->y[1], 130);  // the first frame has left the window
}

// P0: 0 at T1 percent of b, 100 at T2; the re-weighting by br between T3 and T4 percent of s
// leaves it alone when s is 0.
TEST(AwbPanelDamping, P0AndReweighting) {
    struct Case {
        int32_t scale, bp, br, want;
    } cases[] = {{0, 30, 50, 50}, {0, 50, 0, 0}, {0, 10, 0, 100}, {100, 30, 50, 25}, {100, 30, 100, 0}};
    awb_pdamp_param p = params();
    p.reweight_high = 100;
    for (const Case& c : cases) {
        Damping d(p);
        d.scale = c.scale;
        awb_pdamp_step_out out;
        d.frame(100, 100, 100, 100, &out, c.bp, c.br);
        EXPECT_EQ(d.ctx->p0, c.want) << c.scale << " " << c.bp << " " << c.br;
    }
}

// With the saturation knots set the ratio falls from 100 at P = T19 (0) to the distance's ratio
// (40) at T20 (100): a fall of 45 ramps P1, and so P, to 25, which keeps 85.
TEST(AwbPanelDamping, SaturationRatio) {
    awb_pdamp_param p = params();
    p.sat_low = p.sat_high = 40;
    p.sat_p_high = 100;
    Damping d(p);
    awb_pdamp_step_out out;
    d.frame(100, 100, 100, 100, &out);
    EXPECT_EQ(out.sat_ratio, 100);
    d.frame(100, 100, 143, 143, &out);
    d.frame(100, 50, 100, 100, &out);
    EXPECT_EQ(d.ctx->p, 25);
    EXPECT_EQ(out.sat_ratio, 85);
}

// Parameters: 137 bytes are refused; T2 above T1 is clamped to T1, the LV limit into 0..180;
// disabled, the step reports 1 with the default speed and leaves the gain alone.
TEST(AwbPanelDamping, ParametersAndDisabledStep) {
    auto ctx = std::make_unique<awb_pdamp_ctx>();
    awb_pdamp_config config = {HostLog::log, LoggerCapture::log, {0, 100, 10, 4, 0, 18, 19, 22, 23}, 1};
    ASSERT_EQ(pdamp_constr(ctx.get(), config), 0);
    std::vector<uint8_t> big(137, 0);
    EXPECT_EQ(pdamp_set_param(ctx.get(), reinterpret_cast<const awb_pdamp_param*>(big.data()), 137), 5);
    EXPECT_EQ(pdamp_set_param(nullptr, reinterpret_cast<const awb_pdamp_param*>(big.data()), 136), 5);
    awb_pdamp_param p = params();
    p.enable = 0;
    p.p0_low = 40;
    p.p0_high = 70;
    p.lv_limit = 500;
    p.xy_high = -5;
    ASSERT_EQ(pdamp_set_param(ctx.get(), &p, sizeof(p)), 0);
    EXPECT_EQ(ctx->param[2], 40);
    EXPECT_EQ(ctx->param[7], 180);
    EXPECT_EQ(ctx->param[12], 0);
    EXPECT_EQ(ctx->enable, 0);

    HostLog::lines().clear();
    const awb_pdamp_input input = {1, 95, 135, 0};
    pdamp_set_input(ctx.get(), &input, sizeof(input));
    awb_pdamp_step_in in = {};
    awb_pdamp_step_out out = {{1, 2, 3}, 0, 0, 7, 7};
    EXPECT_EQ(pdamp_step(ctx.get(), in, out), PDAMP_NOT_APPLIED);
    EXPECT_EQ(out.gain.r, 1);
    EXPECT_EQ(out.gain.b, 3);
    EXPECT_EQ(out.sat_ratio, 100);
    EXPECT_EQ(out.speed, 20);
    EXPECT_EQ(out.xy_distance, 0);
    EXPECT_EQ(HostLog::printed(), "[pdamp]Feature disable - LV:95 ConvergeSpeed:20 SatRatio:100\n");
}

TEST(AwbPanelDamping, ControlErrors) {
    Damping d;
    LoggerCapture::clear();
    awb_pdamp_step_in in = {};
    awb_pdamp_step_out out = {};
    int32_t enable = 0;
    EXPECT_EQ(pdamp_get_enable(d.ctx.get(), enable), 0);
    EXPECT_EQ(enable, 1);
    EXPECT_EQ(pdamp_get_enable(nullptr, enable), 4);
    EXPECT_EQ(pdamp_step(nullptr, in, out), 4);
    EXPECT_EQ(pdamp_constr(nullptr, awb_pdamp_config{}), 5);
    EXPECT_EQ(pdamp_uninit(d.ctx.get()), 0);
    EXPECT_EQ(d.ctx->sensor, -1);
    EXPECT_EQ(d.ctx->p1, 0);
    EXPECT_EQ(pdamp_notify(d.ctx.get(), 0), 0);
    EXPECT_NE(LoggerCapture::joined().find("[-1][Panel] Unknown event(0) \n"), std::string::npos);
}

}  // namespace
