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
// side by their slope; 64 points end the search, and a 65th is not kept.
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
