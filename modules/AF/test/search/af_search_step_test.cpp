// The search and one-shot steps on short scripted curves: the frames a caller feeds, and what
// the search answers on the last one. Each row is a behaviour the search must keep: how it
// approaches and sets off, how far it may step, when it ends, and why it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "af_search_Function.h"
#include "af_search_Move.h"

namespace af_search_step_test {

namespace {

constexpr int32_t kFail = 333;
constexpr int32_t kAny = INT32_MIN;

// Step sizes of 5 % of a 1,000-DAC travel: B = S = U = 50, boundary zones of 25.
af_search_Config config(int32_t modeFlag = 0) { return {100, 5, 1000, modeFlag, 0, 0}; }

// The whole travel valid and searched; thresholds flat 99 %, sharp 88 %, sub 92 %.
af_search_SearchParam param() { return {0, 1000, 0, 1000, 0, 0, kFail, 0, 100, 99, 88, 92, 0.0f, 0.0f, 0.0f, 0}; }

struct Handle {
    af_search_Handle h = {};
    Handle(const af_search_Config& c, const af_search_SearchParam& p) {
        af_search_setConfig(&h, &c);
        af_search_init(&h, &p);
    }
    af_search_Output process(int32_t dac, float fv, uint32_t flags = 0) {
        const af_search_Input in = {dac, dac, fv, flags};
        af_search_Output out = {};
        EXPECT_EQ(af_search_process(&h, &in, &out), Success);
        return out;
    }
};

float parabola(int32_t p, int32_t top) { return 10000.0f - 0.05f * static_cast<float>((p - top) * (p - top)); }

struct Expect {
    int32_t next = kAny;
    int32_t best = kAny;
    int32_t finished = kAny;
    int32_t failed = kAny;
    int32_t flagsSet = 0;    // these failFlag bits set
    int32_t flagsClear = 0;  // these clear
    int32_t points = kAny;
};

void check(const char* what, const af_search_Output& out, const af_search_Handle& h, const Expect& e) {
    if (e.next != kAny) {
        EXPECT_EQ(out.dacNext, e.next) << what;
    }
    if (e.best != kAny) {
        EXPECT_EQ(out.dacBest, e.best) << what;
    }
    if (e.finished != kAny) {
        EXPECT_EQ(out.isFinished, e.finished) << what;
    }
    if (e.failed != kAny) {
        EXPECT_EQ(out.isFailed, e.failed) << what;
    }
    EXPECT_EQ(out.failFlag & e.flagsSet, e.flagsSet) << what << " failFlag 0x" << std::hex << out.failFlag;
    EXPECT_EQ(out.failFlag & e.flagsClear, 0) << what << " failFlag 0x" << std::hex << out.failFlag;
    if (e.points != kAny) {
        EXPECT_EQ(af_search_getStateRecord(&h)->count, e.points) << what;
    }
}

// Fixed frames: the answer to the last one. The approach from far below the search range moves
// in equal steps no larger than the start step and keeps no point; the first point sets off
// upwards only within one unit below dacValidMax (or as searchDir says); the per-frame limit cuts
// a step; inputFlag bit 0 with 0x1000 ends at once; five rising points with 0x10 confirm the low
// side by their slope, best points huddling far from the lowest with 0x4 by the boundary
// cluster; a peak whose best point is the highest visited extends upwards before it ends; the
// next position doubles over visited ground with inputFlag bit 1, steps back to the previous
// position after a short step onto a valid bound, and takes full steps in the outer zone unless
// 0x800 bars them; 64 points end the search, and a 65th is not kept.
TEST(SearchStep, ScriptedFramesGetTheirAnswer) {
    struct Frame {
        int32_t dac;
        float fv;
        uint32_t flags;
    };
    auto rising = [](int32_t from, int32_t n) {
        std::vector<Frame> f;
        for (int32_t i = 0; i < n; ++i) f.push_back({from + 50 * i, 1000.0f + 10.0f * static_cast<float>(i), 0});
        return f;
    };
    auto full = [](int32_t n) {
        std::vector<Frame> f;
        for (int32_t i = 0; i < n; ++i) f.push_back({300 + i % 2, 1000.0f, 0});
        return f;
    };
    af_search_SearchParam farRange = param();
    farRange.dacValidMax = 2000;
    farRange.dacSearchMin = 1100;
    farRange.dacSearchMax = 1900;
    af_search_SearchParam down = param();
    down.searchDir = -1;
    af_search_SearchParam up = param();
    up.searchDir = 1;
    af_search_SearchParam limited = up;
    limited.dacStepSizeLimited = 20;
    af_search_SearchParam inner = up;
    inner.dacSearchMin = 100;
    inner.dacSearchMax = 900;
    af_search_Config startStep = config();
    startStep.stepSizeMaxStart = 30;
    af_search_Config sixPercent = config();
    sixPercent.stepSizeMaxSearch = 6;
    af_search_Config wideWindow = config(0x10);  // unit 100, speed step 50: five points in the window
    wideWindow.stepSizeMaxSearch = 10;
    af_search_SearchParam halfSpeed = inner;
    halfSpeed.searchSpeed = 50;
    af_search_Config wideWindowNoSlope = wideWindow;
    wideWindowNoSlope.modeFlag = 0;
    af_search_SearchParam fromTwoHundred = up;
    fromTwoHundred.dacSearchMin = 200;
    af_search_SearchParam topTenth = param();
    topTenth.dacSearchMin = 900;
    af_search_SearchParam topHundredth = param();
    topHundredth.dacSearchMin = 990;
    af_search_SearchParam outerZone = up;  // outer zones 100..299 and 701..900; S = 25, B = 50
    outerZone.dacSearchMin = 100;
    outerZone.dacSearchMax = 900;
    outerZone.dacSearchInnerMin = 300;
    outerZone.dacSearchInnerMax = 700;
    outerZone.searchSpeed = 50;
    // Slowly rising FVs whose best three points huddle at 400..440, far above the lowest point.
    const std::vector<Frame> huddle = {{100, 1000.0f, 0}, {200, 1001.0f, 0}, {300, 1002.0f, 0},
                                       {400, 1050.0f, 0}, {420, 1051.0f, 0}, {440, 1052.0f, 0}};
    const int32_t postPeak = 0x1000 | 0x4000 | 0x8000;  // best at the end, run's best too, uncovered

    struct Case {
        const char* what;
        af_search_Config config;
        af_search_SearchParam param;
        std::vector<Frame> frames;
        Expect want;
    } cases[] = {
        {"approach from 1,000 below", startStep, farRange, {{100, 500.0f, 0}}, {350, 1100, 0, 0, 0, 0, 0}},
        {"one unit below the top sets off up", config(), param(), {{950, 500.0f, 0}}, {1000, 950, 0, 0}},
        {"just below the top sets off up", config(), param(), {{999, 500.0f, 0}}, {1000, 999, 0, 0}},
        {"further down sets off down", config(), param(), {{949, 500.0f, 0}}, {899, 949, 0, 0}},
        {"searchDir overrides", config(), down, {{999, 500.0f, 0}}, {949, 999, 0, 0}},
        {"per-frame limit", sixPercent, limited, {{200, 500.0f, 0}}, {220, 200, 0, 0}},
        {"input ends at once", config(0x1000), param(), {{500, 500.0f, 0x1}}, {kFail, kFail, 1, 1, 0x10000}},
        {"five rising points, slope rule", wideWindow, halfSpeed, rising(200, 5), {450, kAny, 0, 0, 0x8}},
        {"five rising points, no slope rule", wideWindowNoSlope, halfSpeed, rising(200, 5), {kAny, kAny, 0, 0, 0, 0x8}},
        {"forced high side, best at the top end: extends upwards", config(), fromTwoHundred,
         {{200, 5000.0f, 0}, {250, 9000.0f, 0x1}}, {300, 250, 0, 0, 0x80 | postPeak}},
        {"... and ends on the vertex once past it", config(), fromTwoHundred,
         {{200, 5000.0f, 0}, {250, 9000.0f, 0x1}, {300, 5000.0f, 0}}, {250, 250, 1, 0, 0x80, postPeak}},
        {"boundary cluster confirms the low side", config(0x4), up, huddle, {490, 440, 0, 0, 0x100}},
        {"no boundary-cluster rule", config(), up, huddle, {490, 440, 0, 0, 0, 0x100}},
        {"doubled step over visited ground", config(), up, {{300, 1000.0f, 0}, {500, 1000.0f, 0}, {350, 1000.0f, 0x2}},
         {450, 300, 0, 0, 0x200 | 0x400}},
        {"single step without the input bit", config(), up, {{300, 1000.0f, 0}, {500, 1000.0f, 0}, {350, 1000.0f, 0}},
         {400, 300, 0, 0, 0x400, 0x200}},
        {"short last step to the top: back to where it came from", config(), topTenth,
         {{980, 1000.0f, 0}, {1000, 1000.0f, 0}}, {980, 980, 0, 0}},
        {"lone point on the top: a full step back", config(), topHundredth, {{980, 1000.0f, 0}, {1000, 1000.0f, 0}},
         {950, 1000, 0, 0}},
        {"outer zone: full steps", config(), outerZone, {{150, 1000.0f, 0}}, {200, 150, 0, 0}},
        {"outer zone, full steps barred", config(0x800), outerZone, {{150, 1000.0f, 0}}, {175, 150, 0, 0}},
        {"inner range: speed steps", config(), outerZone, {{400, 1000.0f, 0}}, {425, 400, 0, 0}},
        {"64 points", config(), param(), full(64), {kFail, kFail, 1, 1, 0x4, 0, 64}},
        {"a 65th point", config(), param(), full(65), {kFail, kFail, 1, 1, 0x4, 0, 64}},
    };
    for (const Case& c : cases) {
        Handle h(c.config, c.param);
        af_search_Output out = {};
        for (const Frame& f : c.frames) out = h.process(f.dac, f.fv, f.flags);
        check(c.what, out, h.h, c.want);
    }
}

// The curve values a caller sees: before the peak the sharp curve (the flat one cleared); in the
// call that finds it both; after it only the flat curve, the fitted peak with its flanks lowered
// by the sharp curve's fall over the covered distance. Three points on a parabola, the high side
// forced by the input on the second.
TEST(SearchStep, CurveValuesAreSharpBeforeThePeakAndFlatAfter) {
    af_search_SearchParam p = param();
    p.dacSearchMin = 200;
    p.searchDir = 1;
    Handle h(config(), p);
    struct Call {
        int32_t dac;
        float fv;
        uint32_t flags;
        float want[8];  // sharp left, right, trough, peak; flat left, right, trough, peak
    } calls[] = {
        {200, 5000.0f, 0, {5000, 5000, 5000, 5000, 0, 0, 0, 0}},        // one point: a constant
        {250, 9000.0f, 0x1, {5000, 9000, 5000, 9000, 5000, 5000, 5000, 9000}},  // a line, peak at its end
        {300, 5000.0f, 0, {0, 0, 0, 0, 5000, 5000, 5000, 9000}},
    };
    for (const Call& c : calls) {
        h.process(c.dac, c.fv, c.flags);
        const af_search_CurveInfo& v = *af_search_getCurveInfo(&h.h);
        const float got[8] = {v.fvSharpLeft, v.fvSharpRight, v.fvSharpTrough, v.fvSharpPeak,
                              v.fvFlatLeft,  v.fvFlatRight,  v.fvFlatTrough,  v.fvFlatPeak};
        for (int k = 0; k < 8; ++k) EXPECT_NEAR(got[k], c.want[k], 0.05) << c.dac << " value " << k;
    }
}

// Whole searches on noise-free curves, the lens going where the search says: a peak is found and
// bracketed on both sides; a peak in the low boundary zone fails unless 0x40 accepts it; a flat
// curve fails as flat and parks the lens; trough mode finds a V's bottom; the one-shot step ends
// on a peak's vertex, and fails when it confirms no side.
TEST(SearchStep, ScriptedCurvesEndWhereTheyMust) {
    auto peakAt = [](int32_t top) { return [top](int32_t p) { return parabola(p, top); }; };
    auto flat = [](int32_t) { return 1000.0f; };
    auto vee = [](int32_t p) { return 100.0f + 10.0f * static_cast<float>(std::abs(p - 600)); };
    struct Case {
        const char* what;
        int32_t modeFlag;
        std::function<float(int32_t)> fv;
        int32_t start;
        Expect want;
        bool bracketed;      // both return positions recorded
        int32_t bestWithin;  // the want's best within this many DAC (0: exactly)
    } cases[] = {
        {"peak inside", 0, peakAt(430), 700, {kAny, 430, 1, 0, 0, 0x60}, true, 0},
        {"peak in the low boundary zone", 0, peakAt(15), 200, {kFail, kFail, 1, 1, 0x20}, false, 0},
        {"low boundary peak accepted", 0x40, peakAt(15), 200, {kAny, 15, 1, 0, 0x20}, false, 0},
        {"flat curve", 0, flat, 500, {kFail, kFail, 1, 1, 0x2}, false, 0},
        // A parabola fitted to a V: its vertex within a quarter step of the V's.
        {"V in trough mode", 0x1, vee, 300, {kAny, 600, 1, 0, 0, 0x2}, false, 12},
        {"one-shot on a peak", 0x2, peakAt(430), 700, {kAny, 430, 1, 0, 0, 0x2}, false, 0},
        // From 500 down to the bottom of the lens at 0, then up to the top.
        {"one-shot, no side", 0x2, flat, 500, {kFail, kFail, 1, 1, 0x2}, false, 0},
    };
    for (const Case& c : cases) {
        Handle h(config(c.modeFlag), param());
        af_search_Output out = {};
        int32_t dac = c.start;
        for (int32_t call = 0; call < 100 && !out.isFinished; ++call) {
            out = h.process(dac, c.fv(dac));
            dac = out.dacNext;
        }
        Expect want = c.want;
        if (c.bestWithin != 0) {
            EXPECT_LE(std::abs(out.dacBest - want.best), c.bestWithin) << c.what << " best " << out.dacBest;
            want.best = kAny;
        }
        check(c.what, out, h.h, want);
        if (c.bracketed) {
            EXPECT_NE(out.dacReturnMin, 0) << c.what;
            EXPECT_NE(out.dacReturnMax, 0) << c.what;
        }
    }
}

// The approach move, which the lens mover also uses: the target when in reach, else the distance
// in the fewest equal moves of at most the maximum, rounded; a maximum below 2 moves by 1; the
// ends of the int32 range do not overflow.
TEST(SearchApproachMove, SplitsTheDistanceIntoEqualMoves) {
    struct Case {
        int32_t from, target, maxMove;
        int32_t want;
    } cases[] = {
        {100, 1100, 300, 350},  // four moves of 250
        {100, 180, 30, 127},    // three moves of 27 (26.7 rounded)
        {127, 180, 30, 154},
        {154, 180, 30, 180},    // in reach
        {500, 200, 100, 400},   // downwards, exactly three moves
        {500, 490, 0, 499},     // no maximum: one DAC at a time
        {500, 500, 50, 500},
        {INT32_MIN, INT32_MAX, 1 << 30, -(1 << 30)},     // 2^32 - 1 in four moves of 2^30
        {INT32_MAX, INT32_MIN, INT32_MAX, 715827882},  // in three moves of 1,431,655,765
    };
    for (const Case& c : cases) {
        EXPECT_EQ(af_search_approachMove(c.from, c.target, c.maxMove), c.want)
            << c.from << " -> " << c.target << " by " << c.maxMove;
    }
}

}  // namespace

}  // namespace af_search_step_test
