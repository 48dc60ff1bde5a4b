// The hardware threshold calibration frame by frame on a Stats buffer: the ISO rounding, the
// brightness bins and the curve score's edges, a scripted SGG scan over three ISO levels with its
// apply mode, a threshold scan over the six items on a modelled filter response with its apply
// mode, and the printed threshold block read back into a record.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "af_stats_fixture.h"
#include "af_stats_hw.h"
#include "log_capture.h"

using namespace af_stats_test;

namespace {

struct Rig {
    std::unique_ptr<af_Stats_Data> s = new_stats();
    af_hwthres_View rec{};
    af_HwConfig hw{};
    af_Stats_SlotValues v = kAfStatsSlotStart;
    af_Rect area{200, 150, 400, 300};
    int32_t frame = 0;

    Rig() {
        rec.iso_num = 8;
        for (int32_t i = 0; i < 8; ++i) {
            rec.iso[i] = 100 << i;
            for (int32_t k = 0; k < 7; ++k) rec.sgg[k][i] = 1000 + 10 * k + i;
            for (int32_t k = 0; k < 6; ++k) rec.th[k][i] = 500 + 10 * k + i;
        }
        af_HwConfig initial{};
        Stats_Init(s.get(), nullptr, &initial, &rec);
    }
    void run(int32_t iso = 100) {
        Stats_SetFrameNumber(s.get(), ++frame);
        Stats_RunHwCalib(s.get(), &v, &hw, iso, &area, nullptr);
    }
    // Mode and trigger as the camera-debug slots set them, then one frame.
    void step(int32_t mode, int32_t trigger, int32_t iso = 100) {
        v.hw_cali_param[0] = mode;
        v.hw_cali_trigger = trigger;
        run(iso);
    }
};

}  // namespace

// ISO above 100 rounds to the nearest ten; the level records the rounded ISO.
TEST(StatsCalib, IsoRounding) {
    const struct {
        int32_t in, out;
    } cases[] = {{104, 100}, {106, 110}, {95, 95}, {100, 100}, {1255, 1260}};
    for (const auto& c : cases) {
        Rig r;
        r.step(1, 0);
        r.step(2, 0);  // start
        r.step(2, 4, c.in);
        EXPECT_EQ(r.s->calib.iso[0], c.out) << c.in;
        EXPECT_EQ(r.s->calib.level, 1);
    }
}

// Brightness to bin: b / 4, negative to bin 0, 1,020 and above to bin 255; a second value in the
// bin takes the mean; the spot H0 is held to 2^30 - 1.
TEST(StatsCalib, BrightnessBins) {
    const struct {
        int32_t b, bin;
    } cases[] = {{1100, 255}, {1020, 255}, {-3, 0}, {0, 0}, {7, 1}, {1019, 254}};
    for (const auto& c : cases) {
        Rig r;
        r.v.hw_set_sgg = 1;
        r.step(1, 0);
        r.step(2, 0);
        r.step(2, 2);  // the change itself measures nothing
        EXPECT_EQ(r.s->calib.curve[c.bin], 0);
        r.s->scene[0].g = static_cast<uint32_t>(c.b);
        r.s->spot.fv[kFvH0] = 600;
        r.run();
        EXPECT_EQ(r.s->calib.curve[c.bin], 600) << c.b;
        r.s->spot.fv[kFvH0] = 901;
        r.run();
        EXPECT_EQ(r.s->calib.curve[c.bin], 750) << c.b;  // (600 + 901) / 2
    }
    Rig r;
    r.step(1, 0);
    r.step(2, 0);
    r.step(2, 2);
    r.s->scene[0].g = 40;
    r.s->spot.fv[kFvH0] = int64_t{1} << 40;
    r.run();
    EXPECT_EQ(r.s->calib.curve[10], 1073741823);
}

// The curve score: a flat curve scores 500 per bin of its span; interior gaps are interpolated;
// a single filled bin scores 0 wherever it is, bin 255 included (the bin past the end counts as
// empty); the score goes to the preset under test.
TEST(StatsCalib, CurveScore) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> bins;  // bin, value
        int32_t score;
    };
    std::vector<std::pair<int32_t, int32_t>> flat, all, gaps;
    for (int32_t k = 10; k <= 100; ++k) flat.push_back({k, 800});
    for (int32_t k = 0; k < 256; ++k) all.push_back({k, 5});
    for (int32_t k = 20; k <= 60; k += 10) gaps.push_back({k, 300});
    const Case cases[] = {
        {"flat 10..100", flat, 500 * 91},
        {"flat, all bins", all, 500 * 256},
        {"flat with gaps", gaps, 500 * 41},
        {"only bin 255", {{255, 7000}}, 0},
        {"only bin 40", {{40, 7000}}, 0},
        // Mean 1,500 over two bins: 1000/1500 + (2 - 2000/1500) = 4/3 -> 666.
        {"two bins", {{3, 1000}, {4, 2000}}, 666},
    };
    for (const Case& c : cases) {
        Rig r;
        r.v.hw_set_sgg = 5;
        r.step(1, 0);
        r.step(2, 0);
        for (const auto& b : c.bins) r.s->calib.curve[b.first] = b.second;
        r.step(2, 3);
        EXPECT_EQ(r.s->calib.scores[4], c.score) << c.name;
        EXPECT_EQ(r.s->calib.curve[c.bins.front().first], 0) << c.name;  // cleared
    }
}

namespace {

// The SGG scan's scene: the focus value over brightness is flat when SGG4 of the applied preset
// matches the level's target, and slopes with the difference otherwise.
void sgg_sweep(Rig& r, int32_t target, int32_t iso) {
    r.step(2, 2, iso);
    for (int32_t b = 0; b <= 1020; b += 20) {
        r.s->scene[0].g = static_cast<uint32_t>(b);
        r.s->spot.fv[kFvH0] = 5000 + static_cast<int64_t>(abs(r.hw.sgg[3] - target)) * 30 * b;
        r.run(iso);
    }
}

}  // namespace

// Three ISO levels, presets 1..4 each (SGG4 16, 17, 18, 18): each level keeps its flattest preset,
// the later on a tie; mode 3 writes those presets into the loaded record once, again after mode 4,
// with nothing but the scanned levels touched.
TEST(StatsCalib, SggScanChoosesAndApplies) {
    Rig r;
    const int32_t targets[3] = {16, 17, 18}, isos[3] = {100, 400, 1600}, best[3] = {1, 2, 4};
    r.step(1, 0);
    r.step(2, 0);
    for (int32_t level = 0; level < 3; ++level) {
        for (int32_t preset = 1; preset <= 4; ++preset) {
            r.v.hw_set_sgg = preset;
            r.step(2, 1, isos[level]);
            EXPECT_EQ(r.hw.sgg[3], kStatsSggPresets[preset - 1][3]);
            EXPECT_EQ(r.hw.th_h0, 0);  // thresholds held off while SGG is scanned
            EXPECT_EQ(Stats_GetFilterType(r.s.get()), 1);
            sgg_sweep(r, targets[level], isos[level]);
            r.step(2, 3, isos[level]);
        }
        r.step(2, 4, isos[level]);
        EXPECT_EQ(r.s->calib.chosen[level], best[level]) << level;
        EXPECT_EQ(r.s->calib.iso[level], isos[level]);
    }
    const af_hwthres_View before = r.rec;
    r.step(3, 4);
    for (int32_t i = 0; i < 8; ++i) {
        for (int32_t k = 0; k < 7; ++k) {
            const int32_t want = i < 3 ? kStatsSggPresets[best[i] - 1][k] : before.sgg[k][i];
            EXPECT_EQ(r.rec.sgg[k][i], want) << "SGG" << k + 1 << " level " << i;
        }
    }
    EXPECT_EQ(0, memcmp(r.rec.th, before.th, sizeof before.th));
    r.rec.sgg[0][0] = 99;
    r.step(3, 4);
    EXPECT_EQ(r.rec.sgg[0][0], 99);  // once
    r.step(4, 4);
    EXPECT_EQ(r.s->calib.thresholds_off, 0);
    r.step(3, 4);
    EXPECT_EQ(r.rec.sgg[0][0], kStatsSggPresets[best[0] - 1][0]);
}

namespace {

// The statistics filter's response to the threshold under test: 100,000 - slope x threshold
// (not below 0), the slope by item; the item is told by the filter type and the threshold that
// is not 255.
constexpr int32_t kSlopes[6] = {4000, 2500, 5000, 10000, 8000, 3000};
// Largest step with a response above 100 x AFHwSetMinThr 50,000: k < 50,000 / slope.
constexpr int32_t kResults[6] = {12, 19, 9, 4, 6, 16};

int32_t item_of(const af_Stats_Data* s, const af_HwConfig& hw) {
    switch (Stats_GetFilterType(s)) {
    case 0:
        return hw.th_h1 != 255 ? 1 : 2;
    case 2:
        return 3;
    case 3:
        return 4;
    default:
        return hw.th_h0 != 255 ? 5 : 6;
    }
}

void render_response(Rig& r) {
    const int32_t item = item_of(r.s.get(), r.hw);
    const int32_t th = item == 1 || item == 4 ? r.hw.th_h1 : item == 3 ? r.hw.th_h2 : item == 5 ? r.hw.th_h0 : r.hw.th_v;
    const int64_t fv = 100000 - static_cast<int64_t>(kSlopes[item - 1]) * th;
    for (int32_t k = 0; k < kFvCount; ++k) r.s->spot.fv[k] = fv < 0 ? 0 : fv;
}

struct Measure {
    int32_t frame, step, fv, config_number;
};

// One ISO level's threshold scan to its end; the PLH1 measurements with the frame they came in.
std::vector<Measure> threshold_scan(Rig& r, int32_t trigger, int32_t iso, void (*render)(Rig&)) {
    std::vector<Measure> plh1;
    r.step(5, trigger, iso);
    for (int32_t guard = 0; guard < 2000 && r.s->calib.run_state != 0; ++guard) {
        render(r);
        cam3a_test::LoggerCapture::clear();
        r.run(iso);
        for (const std::string& line : cam3a_test::LoggerCapture::lines()) {
            int32_t i, b, step, fv;
            if (sscanf(line.c_str(), "[kAfHwHwThr][PLH1==]%d,%d,%d,%d", &i, &b, &step, &fv) == 4) {
                plh1.push_back({r.frame, step, fv, Stats_GetHwConfigNumber(r.s.get())});
            }
        }
    }
    EXPECT_EQ(r.s->calib.run_state, 0);
    return plh1;
}

}  // namespace

// A threshold scan of 30 steps with 2 settle frames: each item's result is the largest step whose
// response x 100 exceeds max(sum, 100 x AFHwSetMinThr); after three responses of 19 or less the
// remaining steps come one per frame on the configuration left in place; mode 6 writes the six
// tables once.
TEST(StatsCalib, ThresholdScanAndApply) {
    Rig r;
    r.v.hw_cali_param[1] = 2;
    r.v.hw_cali_param[2] = 30;
    r.v.hw_set_min_thr = 50000;
    r.step(4, 0);
    const std::vector<Measure> plh1 = threshold_scan(r, 1, 200, render_response);
    ASSERT_EQ(plh1.size(), 30u);
    for (int32_t k = 0; k < 30; ++k) EXPECT_EQ(plh1[k].step, k);
    // Item 1 responds 0 from threshold 25: steps 25, 26, 27 are the three low ones, then 28 and 29
    // follow frame by frame without a new configuration.
    for (int32_t k = 1; k <= 27; ++k) EXPECT_EQ(plh1[k].frame - plh1[k - 1].frame, 3) << k;  // settle 2 + 1
    for (int32_t k = 25; k < 30; ++k) EXPECT_EQ(plh1[k].fv, 0) << k;
    for (int32_t k = 28; k < 30; ++k) {
        EXPECT_EQ(plh1[k].frame - plh1[k - 1].frame, 1) << k;
        EXPECT_EQ(plh1[k].config_number, plh1[27].config_number) << k;
    }
    for (int32_t item = 1; item <= 6; ++item) EXPECT_EQ(r.s->calib.results[0][item], kResults[item - 1]) << item;
    EXPECT_EQ(r.s->calib.level, 1);
    EXPECT_TRUE(logged("[kAfHwHW_TH_cal]12, 19, 9, 4, 6, 16,"));

    const af_hwthres_View before = r.rec;
    r.step(6, 1);
    for (int32_t item = 1; item <= 6; ++item) {
        EXPECT_EQ(r.rec.th[item - 1][0], kResults[item - 1]) << item;
        for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(r.rec.th[item - 1][i], 0) << item;
    }
    EXPECT_EQ(0, memcmp(r.rec.sgg, before.sgg, sizeof before.sgg));
    r.rec.th[0][0] = 77;
    r.step(6, 1);
    EXPECT_EQ(r.rec.th[0][0], 77);  // once, until mode 1 or 4
}

namespace {

// Every filter responds 10^9 (item 3: a sum whose low 32 bits are negative).
void render_large(Rig& r) {
    for (int32_t k = 0; k < kFvCount; ++k) r.s->spot.fv[k] = 1000000000;
    r.s->spot.fv[kFvH2] = 0x1F0000000LL;
}

}  // namespace

// Sums of 80 large responses and response x 100 pass 32 bits: the choice still takes the last
// step; a response negative in 32 bits is stored as 2^31 - 1 and also takes it; a step count of 3
// scans 5 steps, one of 200 scans 80.
TEST(StatsCalib, LargeResponsesAndStepCounts) {
    const struct {
        int32_t slot, steps;
    } cases[] = {{3, 5}, {200, 80}, {80, 80}};
    for (const auto& c : cases) {
        Rig r;
        r.v.hw_cali_param[1] = 1;
        r.v.hw_cali_param[2] = c.slot;
        r.step(4, 0);
        const std::vector<Measure> plh1 = threshold_scan(r, 1, 100, render_large);
        EXPECT_EQ(static_cast<int32_t>(plh1.size()), c.steps) << c.slot;
        for (int32_t item = 1; item <= 6; ++item) EXPECT_EQ(r.s->calib.results[0][item], c.steps - 1) << item;
    }
}

// Mode 7 prints the record one line group per frame; the printed block read back is the record,
// with the recorded ISOs and "8" as the level count.
TEST(StatsCalib, PrintedBlockReproducesRecord) {
    Rig r;
    r.rec.iso_num = 5;
    for (int32_t i = 0; i < 8; ++i) r.s->calib.iso[i] = 50 * (i + 1);
    r.step(7, 3);
    for (int32_t f = 0; f < 16; ++f) r.step(7, 3);
    std::vector<std::vector<int32_t>> rows;
    int32_t count = -1;
    for (const std::string& line : cam3a_test::LoggerCapture::lines()) {
        const size_t brace = line.find('{');
        if (line.find("// i4ISONum") != std::string::npos) sscanf(line.c_str(), "[kAfHwHwThr] %d", &count);
        if (brace == std::string::npos || line.find("NVRAM_AF_THRES_T") != std::string::npos) continue;
        std::vector<int32_t> row;
        const char* p = line.c_str() + brace;
        while (*p && row.size() < 8) {
            while (*p && (*p == '{' || *p == ' ' || *p == ',')) ++p;
            char* end = nullptr;
            const long v = strtol(p, &end, 10);
            if (end == p) break;
            row.push_back(static_cast<int32_t>(v));
            p = end;
        }
        rows.push_back(row);
    }
    EXPECT_EQ(count, 8);
    ASSERT_EQ(rows.size(), 14u);  // ISOs, SGG1..7, six tables: printed once
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(rows[0][i], r.s->calib.iso[i]);
    for (int32_t k = 0; k < 7; ++k)
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(rows[1 + k][i], r.rec.sgg[k][i]) << k;
    for (int32_t k = 0; k < 6; ++k)
        for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(rows[8 + k][i], r.rec.th[k][i]) << k;
    EXPECT_TRUE(logged("[kAfHwHwThr]    }\n"));
    // A trigger change prints again from the start.
    cam3a_test::LoggerCapture::clear();
    r.step(7, 4);
    EXPECT_TRUE(logged("{//NVRAM_AF_THRES_T sAF_TH"));
}
