// The clustering of the centre targets (initial centres, passes, near cluster, refusal) and the
// search end's median of confident centre targets.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "af_hybrid.h"
#include "af_test_host.h"
#include "log_capture.h"

namespace af_hybrid_classify_test {

namespace {

struct Module {
    std::unique_ptr<af_Hybrid_Data> data{new af_Hybrid_Data()};
    explicit Module(int32_t level = 1) { af_test::install(level); }
    void centre(const std::vector<std::pair<int32_t, int32_t>>& dac_conf) {
        af_PdReception& rx = data->reception;
        rx.cen_count = static_cast<int32_t>(dac_conf.size());
        for (size_t i = 0; i < dac_conf.size(); ++i) {
            rx.cen[i].dac = static_cast<uint16_t>(dac_conf[i].first);
            rx.cen[i].confidence = static_cast<uint16_t>(dac_conf[i].second);
        }
    }
};

// Six windows into four clusters start from the sorted indices 0, 2, 3, 5 and settle on
// {100}, {110}, {300, 310}, {600, 900}.
TEST(AfHybridClassify, SixWindowsIntoFourClusters) {
    Module m(2);
    m.centre({{600, 50}, {100, 50}, {310, 50}, {900, 50}, {110, 50}, {300, 50}, {700, 0}});
    cam3a_test::LoggerCapture::clear();
    af_PdClusterResult r = {};
    ASSERT_EQ(Hybrid_RunPdClassify(m.data.get(), 4, 1, &r), 100);
    EXPECT_EQ(cam3a_test::LoggerCapture::joined().find("init center index 0 2 3 5 \n") != std::string::npos, true);
    EXPECT_EQ(r.count, 4);
    const int32_t want[4] = {100, 110, 305, 750};
    for (int32_t m2 = 0; m2 < 4; ++m2) EXPECT_EQ(r.centres[m2], want[m2]) << m2;
    EXPECT_EQ(r.near_avg_dist, 150);
    EXPECT_EQ(r.near_avg_conf, 50);
    const af_PdChoiceState& st = m.data->choice;
    ASSERT_EQ(st.sorted_count, 6);
    const int32_t dacs[6] = {100, 110, 300, 310, 600, 900}, labels[6] = {0, 1, 2, 2, 3, 3};
    for (int32_t j = 0; j < 6; ++j) {
        EXPECT_EQ(st.sorted_dac[j], dacs[j]);
        EXPECT_EQ(st.sorted_label[j], labels[j]);
    }
}

// Confidence weighs the centres; counts outside 2..5 are held to it; too few windows are refused.
TEST(AfHybridClassify, WeightsCountsAndRefusal) {
    const struct Case {
        int32_t k, min_conf, result, centres[5];
    } cases[] = {
        {1, 1, 100, {200, 875, 0, 0, 0}},   // 1 counts as 2
        {2, 1, 100, {200, 875, 0, 0, 0}},
        {2, 60, -102, {}},                  // only one window of 60 or more
        {9, 1, -102, {}},                   // 9 counts as 5; four windows
    };
    for (const Case& c : cases) {
        Module m;
        m.centre({{100, 10}, {300, 10}, {800, 30}, {900, 90}});
        af_PdClusterResult r = {};
        EXPECT_EQ(Hybrid_RunPdClassify(m.data.get(), c.k, c.min_conf, &r), c.result) << c.k;
        if (c.result != 100) continue;
        EXPECT_EQ(r.centres[0], c.centres[0]) << c.k;
        EXPECT_EQ(r.centres[1], c.centres[1]) << c.k;
        EXPECT_EQ(r.near_avg_dist, (75 + 25) / 2);
        EXPECT_EQ(r.near_avg_conf, 60);
    }
}

TEST(AfHybridClassify, MedianOfConfidentTargets) {
    const struct Case {
        std::vector<std::pair<int32_t, int32_t>> windows;
        int32_t threshold, result, dac;
    } cases[] = {
        {{{100, 50}, {300, 50}, {200, 50}, {400, 50}}, 20, 1, 300},
        {{{100, 50}, {300, 20}, {200, 50}}, 20, 1, 200},  // the window at the threshold is left out
        {{{100, 10}, {700, 50}}, 20, 1, 700},
        {{{100, 10}, {700, 20}}, 20, 0, 0},
    };
    for (const Case& c : cases) {
        Module m;
        m.centre(c.windows);
        int32_t dac = -1;
        EXPECT_EQ(Hybrid_PdClassify(m.data.get(), c.threshold, &dac), c.result);
        EXPECT_EQ(dac, c.dac);
    }
}

// A failed touch search's position: the near cluster when its windows are confident beyond the
// touch weak threshold on average, else the median of the windows above it, else kept.
TEST(AfHybridClassify, FailPosition) {
    struct Case {
        std::vector<std::pair<int32_t, int32_t>> windows;
        int32_t best;
    } cases[] = {
        {{{100, 20}, {600, 80}, {620, 80}}, 610},             // the near cluster is confident
        {{{100, 80}, {110, 80}, {600, 30}, {620, 30}}, 110},  // it is not: the confident median
        {{{100, 20}, {600, 30}, {620, 30}}, -1},              // nothing above the threshold
        {{{600, 80}}, -1},                                    // fewer windows than clusters
    };
    af_PdThresholdSet set{};
    set.weak_in_use = 10;
    set.taf_weak = 40;
    for (const Case& c : cases) {
        Module m;
        m.data->thr_in_use = &set;
        m.centre(c.windows);
        int32_t best = -1;
        Hybrid_PdFailPosition(m.data.get(), 2, &best);
        EXPECT_EQ(best, c.best) << c.windows.size();
    }
    Hybrid_PdFailPosition(nullptr, 2, nullptr);
}

}  // namespace

}  // namespace af_hybrid_classify_test
