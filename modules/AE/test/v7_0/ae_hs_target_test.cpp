// The histogram-stretch target on a v7_0 instance with test-owned tuning.
#include <gtest/gtest.h>

#include "ae_log_capture.h"
#include "ae_meter_fixture.h"
#include "ae_targets_v7_0.h"

namespace ae_hs_target_test {

namespace {

constexpr uint32_t kHistMix = 3, kHistY = 4;

void set_hist(uint8_t* block, uint32_t k, uint32_t dark_pixels, uint32_t bright_pixels) {
    for (uint32_t b = 0; b < AE_HIST_BINS; ++b) StatBuffer::put(block + 4 * (AE_HIST_BINS * k + b), 0);
    StatBuffer::put(block + 4 * (AE_HIST_BINS * k + 0), dark_pixels);
    StatBuffer::put(block + 4 * (AE_HIST_BINS * k + 1000), bright_pixels);
    StatBuffer::put(block + AE_HIST_COUNTS + 4 * k, dark_pixels + bright_pixels);
}

struct HsFixture {
    MeterInstance m;
    StatBuffer buf{16, 16};
    HsFixture() {
        m.s().stat_links.main.hist = buf.hist();
        set_hist(buf.hist(), kHistY, 900, 100);
        set_hist(buf.hist(), kHistMix, 900, 100);
        ae_meter_Param& p = m.t().meter;
        p.hs_bt_pct[0] = p.sg_bt_pct[0] = 50;
        p.hs_mt_pct[0] = 0;
        p.hs_mt_pct[1] = 1000;
        p.hs_dt_pct = 200;
        p.hs_bt_thd[0] = 3000;
        p.hs_mt_thd[0] = 1000;
        p.hs_dt_thd[0] = 4000;
        p.hs_weight_scale = 2048;
        m.s().meter.base_target = 500;
        m.s().metering.stat.cwv_y = 4000;
    }
    ae_target_info& ti() { return m.s().nb.target.own.info; }
};

}  // namespace

// With all three tone weights 0 the blend has nothing to weigh: gain and target 0, the bright
// tone takes the whole probability.
TEST(HsTarget, AllWeightsZero) {
    HsFixture f;
    capture_log(0);
    int32_t target = -1, weight = -1;
    check_histogram_stretch(f.m.d, &target, &weight);
    EXPECT_EQ(f.ti().hs.hs_gain, 0);
    EXPECT_EQ(target, 0);
    EXPECT_EQ(weight, 0);
    EXPECT_EQ(f.ti().prob.prob[8], 0);
    EXPECT_EQ(f.ti().prob.prob[9], 0);
    EXPECT_EQ(f.ti().prob.prob[10], 1024);
}

// Tables whose row or column count is 0 are read as one point (their first entry); the dark tone
// far below its threshold gives a gain of 4,096,000, and CWV x gain needs 64 bits.
TEST(HsTarget, CountZeroIsOnePointAndTheTargetIsWide) {
    HsFixture f;
    capture_log(0);
    f.ti().dt_wet = 100;
    f.ti().wet_sum = 100;
    int32_t target = 0, weight = 0;
    check_histogram_stretch(f.m.d, &target, &weight);
    const ae_hs_values& v = f.ti().hs;
    EXPECT_EQ(v.thd[0], 4000);
    EXPECT_EQ(v.thd[1], 1000);
    EXPECT_EQ(v.thd[2], 3000);
    EXPECT_EQ(v.final_y[0], 1);  // a dark mean of 0 is floored at 1
    EXPECT_EQ(v.gain[0], 4096000);
    EXPECT_EQ(v.hs_gain, 4096000);
    EXPECT_EQ(target, 16000000);
    EXPECT_EQ(weight, 2048);
    EXPECT_EQ(f.ti().prob.prob[8], 1024);
}

// An invalid CWV keeps the base target with the full weight; a bright share with mean 0 returns
// without changing the target.
TEST(HsTarget, InvalidCwvAndEmptyBrightShare) {
    HsFixture f;
    capture_log(0);
    f.ti().t_hs = 500;
    f.m.s().metering.stat.cwv_y = 0;
    int32_t target = 0, weight = 0;
    check_histogram_stretch(f.m.d, &target, &weight);
    EXPECT_EQ(target, 500);
    EXPECT_EQ(weight, 1024);
    EXPECT_EQ(f.ti().prev_hs_target, 500);

    f.m.s().metering.stat.cwv_y = 1000;
    set_hist(f.buf.hist(), kHistMix, 1000, 0);
    int32_t hs = 777;
    ae_scene_hists h;
    load_scene_hists(f.m.d, &h);
    get_hs_target(f.m.d, &hs, &h);
    EXPECT_EQ(hs, 777);
}

}  // namespace ae_hs_target_test
