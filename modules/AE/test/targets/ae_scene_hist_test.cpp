// The histogram measures of the target cores (targets_frame.h) on a histogram record alone: two
// spikes whose shares and levels are known, and a record without pixels.
#include <gtest/gtest.h>

#include <vector>

#include "targets_frame.h"

namespace {

// 900 pixels at bin 100 (level 400) and 100 at bin 900 (level 3600), of 1024 bins x4 = 12 bits.
struct TwoSpikes {
    std::vector<uint32_t> bins = std::vector<uint32_t>(AE_HIST_BINS, 0);
    TwoSpikes() {
        bins[100] = 900;
        bins[900] = 100;
    }
    ae_hist_ref ref(uint32_t count = 1000) const { return {bins.data(), count}; }
};

}  // namespace

// A share that lies within one spike measures that spike's level; a share across both weighs
// them; the bin share counts per mille of the pixel total.
TEST(SceneHist, MeasuresOfTwoSpikes) {
    const TwoSpikes h;
    EXPECT_EQ(hist_dark_mean(h.ref(), 100), 400);
    EXPECT_EQ(hist_dark_mean(h.ref(), 900), 400);
    EXPECT_EQ(hist_bright_mean(h.ref(), 100), 3600);
    EXPECT_EQ(hist_bright_mean(h.ref(), 200), (100 * 3600 + 100 * 400) / 200);
    EXPECT_EQ(hist_mid_mean(h.ref(), 0, 900), 400);
    EXPECT_EQ(hist_bin_share(h.ref(), 0, 511), 900);
    EXPECT_EQ(hist_bin_share(h.ref(), 512, 1023), 100);
    EXPECT_EQ(hist_level(h.ref(), 500), 400);
}

// A record with no pixels measures 0 whatever its bins hold.
TEST(SceneHist, NoPixelsMeasureZero) {
    const TwoSpikes h;
    EXPECT_EQ(hist_dark_mean(h.ref(0), 100), 0);
    EXPECT_EQ(hist_bright_mean(h.ref(0), 100), 0);
    EXPECT_EQ(hist_mid_mean(h.ref(0), 0, 900), 0);
    EXPECT_EQ(hist_level(h.ref(0), 500), 0);
    EXPECT_EQ(hist_bin_share(h.ref(0), 0, 1023), 0);
}
