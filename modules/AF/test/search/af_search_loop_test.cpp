// The contrast search in a closed loop with a simulated lens: each frame the host reads where the
// lens was and the FV measured there, gives both to the search and commands the position the
// search asks for. The lens acts one or two frames late and may move slower than a search step;
// like the search adapter, the host then holds the search until the lens reports the commanded
// position (a search fed the stale positions of a late lens steps from where the lens no longer
// is). Every bound is written from the configuration (search step, lens travel, the lens's lag
// and speed), not from what a run happened to need.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "af_lens.h"
#include "af_search_Adapter.h"
#include "af_search_Function.h"

namespace af_search_loop_test {

namespace {

using namespace cam3a_camera::af_lens;

// A contrast search's configuration: start moves over the whole travel, search steps of 8 %,
// peaks in the high boundary zone accepted, no full steps in the outer zone.
constexpr af_search_Config kConfig = {100, 8, kDacMax, 0xA80, 0, 0};
constexpr int32_t kFail = 400;  // where a failed search parks the lens

// Valid and search range the whole lens; the contrast thresholds (flat 99 %, sharp 88 %, sub
// 92 %, no minimum differences); full speed; no per-frame limit.
af_search_SearchParam searchParam() {
    return {kDacMin, kDacMax, kDacMin, kDacMax, 0, 0, kFail, 0, 100, 99, 88, 92, 0.0f, 0.0f, 0.0f, 0};
}

struct Lag {
    int32_t frames;  // extra frames before the lens acts on a command
    int32_t speed;   // DAC per frame at most
};

struct LoopRun {
    af_search_Output out = {};
    int32_t frames = 0;     // frames until the search finished
    int32_t reversals = 0;  // turns of the lens, the move to the end included
    int32_t points = 0;     // points the search kept
};

// A lens at rest at `start`, as late and slow as `lag` says.
Lens lensAt(int32_t start, Lag lag) {
    Lens lens;
    lens.lag = lag.frames;
    lens.max_speed = lag.speed;
    lens.place(start);
    return lens;
}

// The lens's turns: moves against the direction of the last move.
struct Turns {
    int32_t last;
    int32_t lastDir = 0;
    int32_t count = 0;
    explicit Turns(int32_t start) : last(start) {}
    void follow(int32_t p) {
        const int32_t dir = p > last ? 1 : p < last ? -1 : 0;
        if (dir != 0 && lastDir != 0 && dir != lastDir) ++count;
        if (dir != 0) lastDir = dir;
        last = p;
    }
};

// One search from a lens at rest at `start`, until it finishes (or a cap far beyond any bound).
// With csvPath the run is written for tools/plot_af.sh.
LoopRun runSearch(const FvCurve& curve, const af_search_Config& config, int32_t start, Lag lag, uint64_t seed,
                  const char* csvPath = nullptr) {
    static af_search_Handle h;
    h = {};
    af_search_setConfig(&h, &config);
    const af_search_SearchParam param = searchParam();
    af_search_init(&h, &param);
    Lens lens = lensAt(start, lag);
    FvNoise noise(seed);
    LoopRun run;
    std::vector<SweepRow> rows;
    Turns turns(start);
    int32_t commanded = start;
    for (int32_t frame = 0; frame < 1000 && !run.out.isFinished; ++frame) {
        const int32_t p = lens.position();
        turns.follow(p);
        const double fv = measure(curve, noise, p);
        ++run.frames;
        if (p == commanded) {
            const af_search_Input in = {p, p, static_cast<float>(fv), 0};
            EXPECT_EQ(af_search_process(&h, &in, &run.out), Success);
            commanded = run.out.dacNext;
        }
        rows.push_back({frame, commanded, p, fv, run.out.dacBest});
        lens.command(commanded);
        lens.step();
    }
    turns.follow(run.out.dacNext);
    run.reversals = turns.count;
    run.points = af_search_getStateRecord(&h)->count;
    if (csvPath) {
        EXPECT_TRUE(write_sweep_csv(csvPath, rows)) << csvPath;
    }
    return run;
}

FocusScene sceneOf(Image image, double fvFloor = 0.0) {
    FocusScene s;
    s.image = std::move(image);
    s.fv_floor = fvFloor;
    return s;
}

// The search's base step B and speed step S under a configuration.
struct Steps {
    int32_t base;
    int32_t speed;
};
Steps stepsOf(const af_search_Config& config) {
    static af_search_Handle h;
    h = {};
    af_search_setConfig(&h, &config);
    const af_search_SearchParam param = searchParam();
    af_search_init(&h, &param);
    return {af_search_getBaseStepSize(&h), af_search_getStepSize(&h)};
}

// The frames a search may take: down and up the travel in speed steps with room for the start,
// the turns and the end, each step stretched by the lens's extra lag and, for a lens slower than
// a step, by the frames a step takes it.
int32_t frameBound(Lag lag) {
    const int32_t s = stepsOf(kConfig).speed;
    const int32_t framesPerStep = lag.speed >= s ? 1 : (s + lag.speed - 1) / lag.speed;
    return (1 + lag.frames) * framesPerStep * (2 * ((kDacMax + s - 1) / s) + 8);
}

struct LoopCase {
    int32_t start;
    Lag lag;
};

// Starts low, middle, high, just below the top (where a search sets off upwards) and on it; the
// lens prompt or one or two frames late, as fast as a search step or slower.
constexpr LoopCase kLoops[] = {
    {40, {0, 1023}},  {480, {0, 1023}}, {1010, {0, 1023}}, {1023, {0, 1023}}, {250, {1, 1023}},
    {980, {2, 1023}}, {600, {0, 30}},   {150, {1, 50}},    {900, {2, 45}},
};

// The sweep a README reader can plot: the photograph in the middle, a late and slow lens.
constexpr int32_t kPlottedSharpest = 520;
constexpr int32_t kPlottedCase = 7;

void expectFound(const FvCurve& curve, int32_t sharpest, const char* what) {
    const int32_t tolerance = std::max(4, stepsOf(kConfig).base / 4);
    uint64_t seed = 1;
    for (size_t k = 0; k < std::size(kLoops); ++k) {
        const LoopCase& c = kLoops[k];
        const char* csv = sharpest == kPlottedSharpest && k == kPlottedCase ? getenv(kSweepCsvEnv) : nullptr;
        const LoopRun run = runSearch(curve, kConfig, c.start, c.lag, seed++, csv);
        const std::string at = std::string(what) + " p* " + std::to_string(sharpest) + " start " +
                               std::to_string(c.start) + " lag " + std::to_string(c.lag.frames) + " speed " +
                               std::to_string(c.lag.speed);
        EXPECT_EQ(run.out.isFinished, 1) << at;
        EXPECT_EQ(run.out.isFailed, 0) << at << " failFlag 0x" << std::hex << run.out.failFlag;
        EXPECT_LE(std::abs(run.out.dacBest - sharpest), tolerance) << at << " best " << run.out.dacBest;
        EXPECT_LE(run.frames, frameBound(c.lag)) << at;
        EXPECT_LE(run.reversals, 3) << at;  // more is hunting
    }
}

// The photograph in focus near the low end, in the middle and near the high end (outside the
// boundary zones), and the texture at two depths: from every start and with every lens, the
// search ends unfailed within a quarter step of the sharpest position, within the frames the
// configuration allows, turning the lens at most three times. (Depths on the curve's grid: one
// table of FV by distance serves each scene at all of them.)
TEST(SearchClosedLoop, FindsThePeakFromEveryStartWithoutHunting) {
    const FocusScene photo = sceneOf(camera_photo());
    ASSERT_EQ(photo.image.width, 128);
    const FvByDistance photoTable = fv_by_distance(photo);
    for (int32_t sharpest : {88, kPlottedSharpest, 928}) {
        expectFound(fv_curve_at(photoTable, photo, sharpest), sharpest, "photo");
    }
    const FocusScene texture = sceneOf(texture_image(7));
    const FvByDistance textureTable = fv_by_distance(texture);
    for (int32_t sharpest : {264, 704}) expectFound(fv_curve_at(textureTable, texture, sharpest), sharpest, "texture");
}

// Runs that must fail, and one that may not: a featureless scene (sensor noise only) reads flat
// and parks the lens at the fail position; a scene sharpest on the lens's low end fails as a
// boundary peak unless such peaks are accepted; one-DAC-percent steps towards a far peak fill the
// point list before they get there.
TEST(SearchClosedLoop, FlatBoundaryAndEndlessSearchesEndAsTheyMust) {
    const FocusScene photo = sceneOf(camera_photo());
    ASSERT_EQ(photo.image.width, 128);
    const FvByDistance photoTable = fv_by_distance(photo);
    af_search_Config acceptLow = kConfig;
    acceptLow.modeFlag |= af_search_kModeAcceptLowBoundary;
    af_search_Config tinySteps = kConfig;
    tinySteps.stepSizeMaxSearch = 1;
    const FvCurve flat = fv_curve(sceneOf(uniform_image(128), 5000.0));
    const FvCurve atLowEnd = fv_curve_at(photoTable, photo, kDacMin);
    const FvCurve far = fv_curve_at(photoTable, photo, 904);
    struct Case {
        const char* what;
        const FvCurve& curve;
        const af_search_Config& config;
        int32_t start;
        int32_t wantFailed;
        int32_t wantFlags;  // these bits set
        int32_t wantPoints;  // 0: any
    } cases[] = {
        {"uniform image", flat, kConfig, 600, 1, af_search_kFailFlat, 0},
        {"peak on the low end", atLowEnd, kConfig, 300, 1, af_search_kFailLowBoundary, 0},
        {"peak on the low end, accepted", atLowEnd, acceptLow, 300, 0, af_search_kFailLowBoundary, 0},
        {"steps of 1 %, far peak", far, tinySteps, 100, 1, af_search_kFailFull, af_search_kMaxPoints},
    };
    for (const Case& c : cases) {
        const LoopRun run = runSearch(c.curve, c.config, c.start, {0, 1023}, 3);
        EXPECT_EQ(run.out.isFinished, 1) << c.what;
        EXPECT_EQ(run.out.isFailed, c.wantFailed) << c.what;
        EXPECT_EQ(run.out.failFlag & c.wantFlags, c.wantFlags) << c.what << " failFlag 0x" << std::hex << run.out.failFlag;
        if (c.wantFailed) {
            EXPECT_EQ(run.out.dacNext, kFail) << c.what;
            EXPECT_EQ(run.out.dacBest, kFail) << c.what;
        } else {
            EXPECT_LE(run.out.dacBest, std::max(4, stepsOf(c.config).base / 4)) << c.what;
        }
        if (c.wantPoints) {
            EXPECT_EQ(run.points, c.wantPoints) << c.what;
        }
    }
}


// The same loop through the adapter, as the auto-focus core runs it: every frame goes to
// AFSearch_RunFlow with the position last commanded as the request's reference, and the adapter's
// hold rule (two frames after any move) keeps the search from stepping on the stale positions of
// a late lens. Without the hold (frames of 0) the stale frames are fed in and the lens hunts.
LoopRun runAdapter(const FvCurve& curve, int32_t start, Lag lag, int32_t holdFrames, uint64_t seed) {
    static af_search_Handle h;
    static AFSearch_Data adapter;
    h = {};
    adapter = {};
    af_search_setConfig(&h, &kConfig);
    af_search_View tuning = AFSearch_kDefaultParam;
    tuning.MovingFrameMinS = tuning.MovingFrameMinM = tuning.MovingFrameMinL = holdFrames;
    AFSearch_SetParams(&adapter, &tuning);
    AFSearch_Run run = {};
    run.handle = &h;
    run.adapter = &adapter;
    run.tuning = AFSearch_GetParams(&adapter);
    run.request.validMin = kDacMin;
    run.request.validMax = kDacMax;
    run.request.failPos = kFail;
    Lens lens = lensAt(start, lag);
    FvNoise noise(seed);
    LoopRun out;
    Turns turns(start);
    int32_t commanded = start;
    for (int32_t frame = 0; frame < 1000 && !AFSearch_IsFinished(&adapter); ++frame) {
        const int32_t p = lens.position();
        turns.follow(p);
        ++out.frames;
        run.request.stepCount = AFSearch_GetStepCount(&adapter);
        run.request.referencePos = commanded;
        run.input = {p, p, static_cast<float>(measure(curve, noise, p)), 0};
        EXPECT_EQ(AFSearch_RunFlow(&adapter, &run), Success);
        AFSearch_SetStepCount(&adapter, AFSearch_GetStepCount(&adapter) + 1);
        commanded = AFSearch_GetDacNext(&adapter);
        lens.command(commanded);
        lens.step();
    }
    turns.follow(commanded);
    out.reversals = turns.count;
    if (AFSearch_IsFinished(&adapter)) {
        EXPECT_EQ(commanded, run.output.dacNext);  // the lens is sent to the answer
    }
    out.out = run.output;
    out.points = af_search_getStateRecord(&h)->count;
    return out;
}

// With the hold, from low, middle and high starts and with a prompt, a late and a late and slow
// lens: the adapter's search finishes unfailed near the peak, turning the lens at most three
// times. Without it, a lens two frames late makes it hunt.
TEST(SearchClosedLoop, AdapterHoldsTheSearchForALateLens) {
    const FocusScene photo = sceneOf(camera_photo());
    ASSERT_EQ(photo.image.width, 128);
    const int32_t sharpest = kPlottedSharpest;
    const FvCurve curve = fv_curve_at(fv_by_distance(photo), photo, sharpest);
    const int32_t tolerance = std::max(4, stepsOf(kConfig).base / 4);
    const LoopCase loops[] = {{40, {0, 1023}}, {480, {2, 1023}}, {980, {2, 1023}}, {150, {1, 50}}, {900, {2, 45}}};
    uint64_t seed = 11;
    for (const LoopCase& c : loops) {
        const LoopRun run = runAdapter(curve, c.start, c.lag, 2, seed++);
        const std::string at = "start " + std::to_string(c.start) + " lag " + std::to_string(c.lag.frames) + " speed " +
                               std::to_string(c.lag.speed);
        EXPECT_EQ(run.out.isFinished, 1) << at;
        EXPECT_EQ(run.out.isFailed, 0) << at << " failFlag 0x" << std::hex << run.out.failFlag;
        EXPECT_LE(std::abs(run.out.dacBest - sharpest), tolerance) << at << " best " << run.out.dacBest;
        EXPECT_LE(run.frames, frameBound(c.lag) + 2) << at;  // the start and the move to the answer
        EXPECT_LE(run.reversals, 3) << at;
    }
    const LoopRun unheld = runAdapter(curve, 980, {2, 1023}, 0, 11);
    EXPECT_GT(unheld.reversals, 3) << "best " << unheld.out.dacBest;
}

}  // namespace

}  // namespace af_search_loop_test
