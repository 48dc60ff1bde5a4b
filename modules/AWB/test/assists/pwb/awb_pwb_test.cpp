#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assists/pwb/pwb.h"
#include "awb_test_log.h"
#include "log_capture.h"

namespace {

using awb_test::HostLog;
using cam3a_test::LoggerCapture;

std::vector<int32_t> v(const awb_gain_triple& g) { return {g.r, g.g, g.b}; }

// A context built, initialised for sensor 3 and given a geometry whose box for the neutral light
// (index 0) is the single neutral point: a reference colour is clamped to it, whose gain is 1x.
struct Pwb {
    std::unique_ptr<awb_pwb_ctx> ctx{new awb_pwb_ctx()};
    Pwb() {
        HostLog::lines().clear();
        LoggerCapture::clear();
        const awb_pwb_config config = {HostLog::log, LoggerCapture::log, 3};
        EXPECT_EQ(pwb_constr(ctx.get(), config), 0);
        EXPECT_EQ(pwb_init(ctx.get()), 0);
        const awb_pwb_stat_ref ref = {{256, 0}, {0, 500, 0, -500, 0, 400, 0, -400}};
        EXPECT_EQ(pwb_set_stat_ref(ctx.get(), ref), 0);
        ctx->log_id = 1;
        ctx->neutral_index = 0;
        ctx->reference_index = 1;
        ctx->default_gain = {600, 512, 700};
    }
    // n neutral blocks of (1000, 2000, 1500) each and r reddish reference blocks.
    void blocks(int32_t n, int32_t r) {
        ctx->pb[0] = n;
        ctx->wpb[0] = n;
        ctx->sum_r[0] = 1000 * n;
        ctx->sum_g[0] = 2000 * n;
        ctx->sum_b[0] = 1500 * n;
        ctx->pb[1] = r;
        ctx->wpb[1] = r;
        ctx->sum_r[1] = 3000 * r;
        ctx->sum_g[1] = 1000 * r;
        ctx->sum_b[1] = 500 * r;
    }
};

// The neutral light alone (gain 1024, 512, 683), the blend towards the clamped reference (1x),
// the default gain without blocks, and the blend towards the default below the threshold.
TEST(AwbPwb, ManualTargetCases) {
    struct Case {
        const char* name;
        int32_t neutral, reference, threshold;
        std::vector<int32_t> want;
    } cases[] = {
        {"neutral blocks reach the threshold", 10, 30, 10, {1024, 512, 683}},
        {"neutral and reference reach it together: 4 of 10 towards the neutral gain", 4, 6, 10, {717, 512, 580}},
        {"no block at all", 0, 0, 10, {600, 512, 700}},
        {"below the threshold: 2 of 5, then 5 of 10 from the default", 2, 3, 10, {659, 512, 640}},
        {"no threshold in the tuning and no block: still the default", 0, 0, 0, {600, 512, 700}},
        {"no threshold in the tuning and one neutral block", 1, 0, 0, {1024, 512, 683}},
    };
    for (const Case& c : cases) {
        Pwb p;
        p.blocks(c.neutral, c.reference);
        p.ctx->block_threshold = c.threshold;
        EXPECT_EQ(pwb_manual_gain(p.ctx.get()), 0) << c.name;
        EXPECT_EQ(v(p.ctx->target_gain), c.want) << c.name;
        EXPECT_EQ(v(p.ctx->target_copy), c.want) << c.name;
        EXPECT_EQ(p.ctx->total, c.neutral + c.reference) << c.name;
    }
}

// The reference colour is held in the neutral light's box before it becomes a gain.
TEST(AwbPwb, ReferenceIsClampedIntoTheNeutralBox) {
    Pwb p;
    p.blocks(0, 5);
    p.ctx->block_threshold = 10;
    pwb_manual_gain(p.ctx.get());
    EXPECT_GT(p.ctx->reference_xy.x * p.ctx->reference_xy.x + p.ctx->reference_xy.y * p.ctx->reference_xy.y, 0);
    EXPECT_EQ(p.ctx->clamped_xy.x, 0);
    EXPECT_EQ(p.ctx->clamped_xy.y, 0);
    EXPECT_EQ(v(p.ctx->reference_gain), (std::vector<int32_t>{512, 512, 512}));
    EXPECT_NE(HostLog::printed().find("[PWB] Neu 0  Ref 5  PB 5  NonNeutralBlkThr  10  Def  600 512 700  Neu 0 0 0  Ref 512 512 512"),
              std::string::npos)
        << HostLog::printed();
}

// The statistic reference: the rotation pair, then x bound A, x bound B, y bound A and y bound B
// of the two light entries.
TEST(AwbPwb, StatisticReferenceFields) {
    Pwb p;
    const awb_pwb_stat_ref ref = {{128, 64}, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(pwb_set_stat_ref(p.ctx.get(), ref), 0);
    EXPECT_EQ(p.ctx->rotation[0], 128);
    EXPECT_EQ(p.ctx->rotation[1], 64);
    EXPECT_EQ(p.ctx->x_bound_a[0], 1);
    EXPECT_EQ(p.ctx->x_bound_a[1], 2);
    EXPECT_EQ(p.ctx->x_bound_b[1], 4);
    EXPECT_EQ(p.ctx->y_bound_a[0], 5);
    EXPECT_EQ(p.ctx->y_bound_b[1], 8);
    EXPECT_EQ(pwb_set_stat_ref(nullptr, ref), 1);
    EXPECT_EQ(pwb_manual_gain(nullptr), 1);
}

// Construction keeps the two callbacks and the sensor index; init keeps them and starts the
// temperature gain at 1x.
TEST(AwbPwb, LifecycleEdges) {
    auto ctx = std::make_unique<awb_pwb_ctx>();
    const awb_pwb_config config = {HostLog::log, LoggerCapture::log, 2};
    EXPECT_EQ(pwb_constr(nullptr, config), 4);
    EXPECT_EQ(pwb_constr(ctx.get(), config), 0);
    ctx->temperature_gain = {1, 2, 3};
    ctx->target_gain = {4, 5, 6};
    EXPECT_EQ(pwb_init(ctx.get()), 0);
    EXPECT_EQ(v(ctx->temperature_gain), (std::vector<int32_t>{512, 512, 512}));
    EXPECT_EQ(v(ctx->target_gain), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(ctx->log, HostLog::log);
    EXPECT_EQ(pwb_init(nullptr), 1);
    LoggerCapture::clear();
    EXPECT_EQ(pwb_notify(ctx.get(), 0), 0);
    EXPECT_EQ(LoggerCapture::joined(), "[2][PWB] Unknown event(0) \n");
    EXPECT_EQ(pwb_notify(nullptr, 1), 1);
    const int32_t words[2] = {7, 9};
    pwb_set_param(ctx.get(), words);
    EXPECT_EQ(ctx->param[0], 7);
    EXPECT_EQ(ctx->param[1], 9);
}

}  // namespace
