// The contrast-search adapter as the auto-focus core drives it: the search parameters it makes
// from the tuning and the request, the lens mover, the flow frame by frame with its hold and
// re-init rules, the records a search step and a search's start meet, and the camera-debug
// commands through a channel whose properties live in a map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "af_search_Adapter.h"
#include "cam_debug_channel.h"
#include "share_path.h"

namespace af_search_adapter_test {

namespace {

constexpr int32_t kAny = INT32_MIN;
constexpr int32_t kFail = 300;

// The channel's properties: what a tuning tool would set and read.
std::map<std::string, std::string> gProps;
const std::string kEnable = "vendor.debug.af.enable.0";
const std::string kInput = "vendor.debug.af.input.0";
const std::string kOutput = "vendor.debug.af.output.0";

int getProp(const char* name, char* value) {
    auto it = gProps.find(name);
    if (it != gProps.end()) std::snprintf(value, CAM_DEBUG_VALUE_SIZE, "%s", it->second.c_str());
    return 0;
}
int setProp(const char* name, const char* value) {
    gProps[name] = value;
    return 0;
}

// Search steps of 8 % of a 1,000-DAC travel: B = S = 80 at full speed.
af_search_Config config() { return {100, 8, 1000, 0xA80, 0, 0}; }

// One device as the core holds it: handle, channel, adapter and the run record kept from frame
// to frame, with the device's tuning block.
struct Bench {
    af_search_Handle handle = {};
    cam_debug_channel channel = {};
    AFSearch_Data adapter = {};
    AFSearch_Run run = {};
    af_search_View tuning = AFSearch_kDefaultParam;
    af_search_Interface iface = {};

    explicit Bench(const std::function<void(af_search_View&)>& tune = nullptr) {
        gProps.clear();
        gProps[kEnable] = "1";
        const cam_debug_init_info info = {getProp, setProp, cam_debug_module_af, 0};
        EXPECT_EQ(cam_debug_init(&channel, &info), Success);
        if (tune) tune(tuning);
        const af_search_Config c = config();
        af_search_setConfig(&handle, &c);
        iface.tuning = &tuning;
        iface.channel = &channel;
        iface.handle = &handle;
        iface.hostVersion = 6076;
        EXPECT_EQ(AFSearch_Init(&adapter, &iface), Success);
        run.handle = &handle;
        run.adapter = &adapter;
        run.request.validMin = 100;
        run.request.validMax = 900;
        run.request.failPos = kFail;
    }

    // The text "output" holds after the channel's poll of `text`.
    std::string command(const char* text) {
        gProps[kInput] = text;
        gProps[kOutput] = "";
        cam_debug_run(&channel);
        return gProps[kOutput];
    }

    // One frame: the request's step count from the adapter, the counter advanced afterwards.
    int32_t frame(int32_t dacCurr, int32_t dacEq, float fv, uint32_t flags) {
        run.tuning = AFSearch_GetParams(&adapter);
        run.request.stepCount = AFSearch_GetStepCount(&adapter);
        run.input = {dacCurr, dacEq, fv, flags};
        EXPECT_EQ(AFSearch_RunFlow(&adapter, &run), Success);
        AFSearch_SetStepCount(&adapter, AFSearch_GetStepCount(&adapter) + 1);
        return AFSearch_GetDacNext(&adapter);
    }
};

// ---- search parameters ----

struct ParamCase {
    const char* what;
    std::function<void(af_search_View&)> tune;
    AFSearch_Bounds bounds;
    AFSearch_Request request;
    int32_t dacCurr;
    af_search_SearchParam want;
};

// The parameters of each (re)initialised search: the valid range inside the lens bounds (0 reads
// as 1 and 1,023), a PD search's ranges around its target on the lens's side, dacFail moving to
// a trusted PD target, and the speed slowing with the ISO (PD) or the zoom (contrast) between the
// tuning's limits. Rows mirror what goes wrong first: a side mixed up, an interpolation off by
// the rounding, a limit of 0 or equal limits taken as a range. Another type keeps the caller's
// speed and thresholds (7 and 1, 2, 3, 4.5, 5.5, 6.5 here).
TEST(SearchAdapterParams, MadeFromTuningAndRequest) {
    auto pd = [](int32_t range, int32_t conf, int32_t confFace) {
        return [=](af_search_View& p) {
            p.PDSearchRange = range;
            p.PDFailPosConfidence = conf;
            p.PDFailPosConfidenceFace = confFace;
        };
    };
    auto iso = [](int32_t lo, int32_t hi) {
        return [=](af_search_View& p) {
            p.PDSearchSpeed = 50;
            p.PDSearchSpeedLowLight = 20;
            p.ISOLowLightMin = lo;
            p.ISOLowLightMax = hi;
        };
    };
    auto zoom = [](af_search_View& p) {
        p.ContrastSearchSpeed = 100;
        p.ContrastSearchSpeedZoom = 40;
        p.ZoomRatioMin = 200;
        p.ZoomRatioMax = 400;
        p.ContrastFVDiffMinFlat = 7;
    };
    // request: stepCount, ref, type, iso, validMin, validMax, fail, pdTarget, pdConf, hold, face, reinit, stepLimit, overshoot, zoom
    const ParamCase cases[] = {
        {"contrast", nullptr, {0, 0}, {0, 0, 0, 0, 100, 900, kFail, 0, 0, 0, 0, 0, 25, 0, 0}, 500,
         {100, 900, 100, 900, 100, 900, kFail, 7, 100, 99, 88, 92, 0.0f, 0.0f, 0.0f, 25}},
        {"valid range clamped into the bounds", nullptr, {150, 800}, {0, 0, 0, 0, 100, 900, kFail, 0, 0, 0, 0, 0, 0, 0, 0}, 500,
         {150, 800, 150, 800, 150, 800, kFail, 7, 100, 99, 88, 92, 0.0f, 0.0f, 0.0f, 0}},
        {"bounds of 0 read as 1 and 1023", nullptr, {0, 0}, {0, 0, 0, 0, -40, 2000, kFail, 0, 0, 0, 0, 0, 0, 0, 0}, 500,
         {1, 1023, 1, 1023, 1, 1023, kFail, 7, 100, 99, 88, 92, 0.0f, 0.0f, 0.0f, 0}},
        {"PD, lens below the target", pd(20, 50, 70), {0, 0}, {0, 0, 1, 0, 100, 900, kFail, 600, 50, 0, 0, 0, 0, 0, 0}, 300,
         {100, 900, 300, 800, 400, 800, kFail, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"PD, lens above the target", pd(20, 50, 70), {0, 0}, {0, 0, 1, 0, 100, 900, kFail, 600, 51, 0, 0, 0, 0, 0, 0}, 850,
         {100, 900, 400, 850, 400, 800, 600, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"PD ranges clamped to the valid range", pd(20, 50, 70), {0, 0}, {0, 0, 1, 0, 100, 900, kFail, 850, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 900, 650, 900, kFail, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"PD target trusted with a face above the face confidence", pd(20, 50, 70), {0, 0},
         {0, 0, 1, 0, 100, 900, kFail, 600, 71, 0, 1, 0, 0, 0, 0}, 300,
         {100, 900, 300, 800, 400, 800, 600, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"PD target not trusted with a face below it", pd(20, 50, 70), {0, 0},
         {0, 0, 1, 0, 100, 900, kFail, 600, 60, 0, 1, 0, 0, 0, 0}, 300,
         {100, 900, 300, 800, 400, 800, kFail, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"ISO 600 between 400 and 800", iso(400, 800), {0, 0}, {0, 0, 1, 600, 100, 900, kFail, 500, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 500, 500, 500, kFail, 7, 35, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"ISO 700: 27.5 rounds to 28", iso(400, 800), {0, 0}, {0, 0, 1, 700, 100, 900, kFail, 500, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 500, 500, 500, kFail, 7, 28, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"ISO at the upper limit", iso(400, 800), {0, 0}, {0, 0, 1, 800, 100, 900, kFail, 500, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 500, 500, 500, kFail, 7, 20, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"ISO at the lower limit", iso(400, 800), {0, 0}, {0, 0, 1, 400, 100, 900, kFail, 500, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 500, 500, 500, kFail, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"ISO limit of 0", iso(0, 800), {0, 0}, {0, 0, 1, 600, 100, 900, kFail, 500, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 500, 500, 500, kFail, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"equal ISO limits, ISO on them", iso(500, 500), {0, 0}, {0, 0, 1, 500, 100, 900, kFail, 500, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 500, 500, 500, kFail, 7, 50, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"equal ISO limits, ISO above them", iso(500, 500), {0, 0}, {0, 0, 1, 501, 100, 900, kFail, 500, 0, 0, 0, 0, 0, 0, 0}, 500,
         {100, 900, 500, 500, 500, 500, kFail, 7, 20, 99, 99, 99, 0.0f, 0.0f, 0.0f, 0}},
        {"zoom between its limits", zoom, {0, 0}, {0, 0, 0, 0, 100, 900, kFail, 0, 0, 0, 0, 0, 0, 0, 250}, 500,
         {100, 900, 100, 900, 100, 900, kFail, 7, 85, 99, 88, 92, 7.0f, 0.0f, 0.0f, 0}},
        {"zoom beyond its upper limit", zoom, {0, 0}, {0, 0, 0, 0, 100, 900, kFail, 0, 0, 0, 0, 0, 0, 0, 1000}, 500,
         {100, 900, 100, 900, 100, 900, kFail, 7, 40, 99, 88, 92, 7.0f, 0.0f, 0.0f, 0}},
        {"zoom below its lower limit", zoom, {0, 0}, {0, 0, 0, 0, 100, 900, kFail, 0, 0, 0, 0, 0, 0, 0, 150}, 500,
         {100, 900, 100, 900, 100, 900, kFail, 7, 100, 99, 88, 92, 7.0f, 0.0f, 0.0f, 0}},
        {"another type keeps speed and thresholds", nullptr, {0, 0}, {0, 0, 2, 600, 100, 900, kFail, 500, 90, 0, 0, 0, 0, 0, 300}, 500,
         {100, 900, 100, 900, 100, 900, kFail, 7, 7, 1, 2, 3, 4.5f, 5.5f, 6.5f, 0}},
    };
    for (const ParamCase& c : cases) {
        Bench b(c.tune);
        AFSearch_SetInput(&b.adapter, &c.bounds);
        b.run.tuning = AFSearch_GetParams(&b.adapter);
        b.run.request = c.request;
        b.run.input = {c.dacCurr, c.dacCurr, 1.0f, 0};
        b.run.searchParam = {};
        b.run.searchParam.searchDir = 7;
        b.run.searchParam.searchSpeed = 7;
        b.run.searchParam.fvRatioFlat = 1;
        b.run.searchParam.fvRatioSharp = 2;
        b.run.searchParam.fvRatioSub = 3;
        b.run.searchParam.fvDiffMinFlat = 4.5f;
        b.run.searchParam.fvDiffMinSharp = 5.5f;
        b.run.searchParam.fvDiffMinSub = 6.5f;
        AFSearch_MakeSearchParam(&b.adapter, &b.run);
        const af_search_SearchParam& g = b.run.searchParam;
        const af_search_SearchParam& w = c.want;
        EXPECT_EQ(g.dacValidMin, w.dacValidMin) << c.what;
        EXPECT_EQ(g.dacValidMax, w.dacValidMax) << c.what;
        EXPECT_EQ(g.dacSearchMin, w.dacSearchMin) << c.what;
        EXPECT_EQ(g.dacSearchMax, w.dacSearchMax) << c.what;
        EXPECT_EQ(g.dacSearchInnerMin, w.dacSearchInnerMin) << c.what;
        EXPECT_EQ(g.dacSearchInnerMax, w.dacSearchInnerMax) << c.what;
        EXPECT_EQ(g.dacFail, w.dacFail) << c.what;
        EXPECT_EQ(g.searchDir, w.searchDir) << c.what;
        EXPECT_EQ(g.searchSpeed, w.searchSpeed) << c.what;
        EXPECT_EQ(g.fvRatioFlat, w.fvRatioFlat) << c.what;
        EXPECT_EQ(g.fvRatioSharp, w.fvRatioSharp) << c.what;
        EXPECT_EQ(g.fvRatioSub, w.fvRatioSub) << c.what;
        EXPECT_EQ(g.fvDiffMinFlat, w.fvDiffMinFlat) << c.what;
        EXPECT_EQ(g.fvDiffMinSharp, w.fvDiffMinSharp) << c.what;
        EXPECT_EQ(g.fvDiffMinSub, w.fvDiffMinSub) << c.what;
        EXPECT_EQ(g.dacStepSizeLimited, w.dacStepSizeLimited) << c.what;
    }
}

// ---- the lens mover ----

// The mover with the lens following each move: the fewest equal moves to the aim, the overshoot
// leg first (below the target, or above it with the upward flag), the target, then "done" on the
// next call; a lens already on the target is done at once; a step of 0 jumps.
TEST(SearchAdapterMover, StepsThroughTheOvershootToTheTarget) {
    struct Case {
        const char* what;
        AFSearch_MoverRequest request;  // current is the start
        std::vector<int32_t> positions;  // sent before arriving; the last one arrives
    } cases[] = {
        {"100 to 200, step 30, overshoot 20 below", {100, 200, 30, 20, 0}, {127, 154, 180, 200}},
        {"100 to 200, step 30, overshoot 20 above", {100, 200, 30, 20, 1}, {130, 160, 190, 220, 200}},
        {"200 to 100, step 30, no overshoot", {200, 100, 30, 0, 0}, {175, 150, 125, 100}},
        {"step 0 jumps to the aim", {100, 600, 0, 20, 1}, {620, 600}},
        {"step 1 crawls", {100, 103, 1, 0, 0}, {101, 102, 103}},
        {"already there", {400, 400, 30, 20, 1}, {}},
    };
    for (const Case& c : cases) {
        AFSearch_MoverState state = {};
        AFSearch_MoverRequest rq = c.request;
        for (size_t k = 0; k < c.positions.size(); ++k) {
            const AFSearch_MoverOutput out = AFSearch_Move(&state, rq);
            EXPECT_EQ(out.position, c.positions[k]) << c.what << " move " << k;
            EXPECT_EQ(out.arrived, k + 1 == c.positions.size() ? 1 : 0) << c.what << " move " << k;
            EXPECT_EQ(out.done, 0) << c.what << " move " << k;
            rq.current = out.position;
        }
        const AFSearch_MoverOutput last = AFSearch_Move(&state, rq);
        EXPECT_EQ(last.done, 1) << c.what;
        EXPECT_EQ(last.position, rq.current) << c.what;
    }
}

// ---- the flow, frame by frame ----

struct Frame {
    const char* command;  // polled before the frame (nullptr: a frame)
    const char* reply;    // the "output" it leaves
    int32_t dacCurr;
    int32_t dacEq;
    float fv;
    uint32_t flags;
    int32_t referencePos;
    int32_t holdOverride;
    int32_t sent;    // the lens position to send
    int32_t paused;
    int32_t points;  // the search's pointCount after the frame
};

Frame cmd(const char* text, const char* reply) { return {text, reply, 0, 0, 0.0f, 0, 0, 0, kAny, kAny, kAny}; }
Frame at(int32_t dac, float fv, int32_t sent, int32_t paused, int32_t points, uint32_t flags = 0, int32_t ref = 0,
         int32_t hold = 0, int32_t eq = kAny) {
    return {nullptr, nullptr, dac, eq == kAny ? dac : eq, fv, flags, ref, hold, sent, paused, points};
}

struct FlowCase {
    const char* what;
    std::function<void(af_search_View&)> tune;
    std::function<void(Bench&)> setup;
    std::vector<Frame> frames;
    std::function<void(Bench&)> after;
};

// The scripted curve is one the search turns on: from 500 it steps down to 420, finds the FV
// halved there and heads back up past 500 to 580. Each row is a rule of the flow: the debug
// override feeding the next search, indices outside the block, the hold after a lens move, the
// one-frame hold of a reversing step under the zoom effect, the start move with its overshoot,
// the silent reset, and the restarts of a search whose first step did not move the lens.
TEST(SearchAdapterFlow, FramesFollowTheRules) {
    const FlowCase cases[] = {
        {"the override written is used by the next search", nullptr, nullptr,
         {cmd("2 3 120", "AFSearchParams ContrastFVRatioFlat 120 "), at(500, 1000, 420, 0, 1)},
         [](Bench& b) {
             EXPECT_EQ(b.run.searchParam.fvRatioFlat, 120);
             EXPECT_EQ(af_search_getSearchParam(&b.handle)->fvRatioFlat, 120);
         }},
        {"an index beyond the block reads word 0 and writes nothing", nullptr, nullptr,
         {cmd("2 70 5", "AFSearchParams 70 1 "), at(500, 1000, 420, 0, 1)},
         [](Bench& b) {
             EXPECT_EQ(std::memcmp(&b.adapter.override, &b.adapter.own, sizeof b.adapter.own), 0);
             EXPECT_EQ(b.run.searchParam.fvRatioFlat, 99);
         }},
        {"a negative index reads word 0 and writes nothing", nullptr, nullptr,
         {cmd("2 -1 5", "AFSearchParams -1 1 "), cmd("2 -64", "AFSearchParams -64 1 ")},
         [](Bench& b) {
             EXPECT_EQ(std::memcmp(&b.adapter.override, &b.adapter.own, sizeof b.adapter.own), 0);
             EXPECT_EQ(b.adapter.overrideActive, 1);
         }},
        {"hold override 3: the move and the next frame are held", nullptr, nullptr,
         {at(500, 1000, 420, 0, 1), at(420, 500, 420, 1, 1, 0, 500, 3), at(420, 500, 420, 1, 1, 0, 420, 3),
          at(420, 500, 500, 0, 2, 0, 420, 3)},
         nullptr},
        {"holds by move size: 80 up is large (3 frames), 80 down counts as small (1)", [](af_search_View& p) {
             p.MovingFrameMinS = 1;
             p.MovingFrameMinM = 2;
             p.MovingFrameMinL = 3;
             p.MovingDACDiffSM = 5;
             p.MovingDACDiffML = 6;
         },
         nullptr,
         {at(500, 1000, 420, 0, 1), at(420, 500, 500, 0, 2, 0, 500), at(500, 1000, 500, 1, 2, 0, 420),
          at(500, 1000, 500, 1, 2, 0, 500), at(500, 1000, 580, 0, 3, 0, 500)},
         nullptr},
        {"a lens 2 DAC off its command has arrived; 3 off, the hold goes on", [](af_search_View& p) {
             p.MovingFrameMinS = 2;
             p.MovingFrameMinM = 2;
             p.MovingFrameMinL = 2;
         },
         nullptr,
         {at(500, 1000, kAny, 1, 0, 0, 500), at(500, 1000, 420, 0, 1, 0, 500), at(422, 500, kAny, 0, 2, 0, 420),
          at(425, 500, kAny, 1, 2, 0, 422), at(425, 500, kAny, 1, 2, 0, 422)},
         nullptr},
        {"a reversing step under the zoom effect waits one frame", nullptr, nullptr,
         {at(500, 1000, 420, 0, 1, 4), at(420, 500, 420, 0, 0, 4), at(420, 500, 500, 1, 2, 4), at(500, 1000, 580, 0, 3, 4)},
         nullptr},
        {"without the zoom effect the reversing step goes at once", nullptr, nullptr,
         {at(500, 1000, 420, 0, 1), at(420, 500, 500, 0, 2), at(500, 1000, 580, 0, 3)}, nullptr},
        {"the start move to the upper end overshoots, then the search starts there",
         [](af_search_View& p) { p.ModeFlag = 0x6A80; },
         [](Bench& b) {
             b.run.request.validMax = 200;
             b.run.request.stepLimit = 30;
             b.run.request.moverOvershoot = 20;
         },
         {at(100, 1, 130, 0, 0), at(130, 1, 160, 0, 0), at(160, 1, 190, 0, 0), at(190, 1, 220, 0, 0),
          at(220, 1, 200, 0, 0), at(200, 1, kAny, 0, 1)},
         nullptr},
        {"a reset with neither copy nor override answers nothing", nullptr, [](Bench& b) { b.adapter.ownValid = 0; },
         {cmd("1", ""), cmd("2 3", "")},
         [](Bench& b) {
             EXPECT_EQ(gProps[kInput], "2 3");  // not taken
             EXPECT_EQ(b.adapter.overrideActive, 0);
             EXPECT_EQ(AFSearch_GetParams(&b.adapter), &AFSearch_kDefaultParam);
         }},
        {"a first step that did not move the lens starts the search again, once", nullptr, nullptr,
         {at(500, 1000, 420, 0, 1), at(500, 1000, 420, 0, 1, 0, 0, 0, 505), at(420, 500, 500, 0, 2)}, nullptr},
        {"without the small-move switch the search goes on", [](af_search_View& p) { p.ModeFlag = 0x880; }, nullptr,
         {at(500, 1000, 420, 0, 1), at(500, 1000, kAny, 0, 2, 0, 0, 0, 505)}, nullptr},
        {"a PD search whose first frame sat on the reference starts again", [](af_search_View& p) { p.ModeFlag = 0xB80; },
         [](Bench& b) {
             b.run.request.searchType = AFSearch_kTypePD;
             b.run.request.pdTarget = 600;
         },
         {at(500, 1000, kAny, 0, 1, 0, 500), at(540, 1000, kAny, 0, 1, 0, 500), at(580, 1100, kAny, 0, 2, 0, 540)}, nullptr},
    };
    for (const FlowCase& c : cases) {
        Bench b(c.tune);
        if (c.setup) c.setup(b);
        for (size_t k = 0; k < c.frames.size(); ++k) {
            const Frame& f = c.frames[k];
            const std::string at = std::string(c.what) + ", step " + std::to_string(k);
            if (f.command) {
                EXPECT_EQ(b.command(f.command), f.reply) << at;
                continue;
            }
            b.run.request.referencePos = f.referencePos;
            b.run.request.holdOverride = f.holdOverride;
            const int32_t sent = b.frame(f.dacCurr, f.dacEq, f.fv, f.flags);
            if (f.sent != kAny) {
                EXPECT_EQ(sent, f.sent) << at;
            }
            EXPECT_EQ(AFSearch_IsPaused(&b.adapter), f.paused) << at;
            EXPECT_EQ(b.run.output.pointCount, f.points) << at;
        }
        if (c.after) c.after(b);
    }
}

// The restart word is 1 on the call that initialised a running search again, and only there: a
// first step that did not move, a PD search's stale first frame; a search first initialised after
// a start move of several frames has not started over.
TEST(SearchAdapterFlow, RestartWordMarksTheCallThatStartedOver) {
    struct Case {
        const char* what;
        int32_t modeFlag;
        int32_t searchType;
        int32_t stepLimit;
        std::vector<Frame> frames;
        std::vector<int32_t> restarted;
    };
    const Case cases[] = {
        {"small first move", 0xA80, AFSearch_kTypeContrast, 0,
         {at(500, 1000, 420, 0, 1), at(500, 1000, 420, 0, 1, 0, 0, 0, 505), at(420, 500, 500, 0, 2)}, {0, 1, 0}},
        {"stale PD first frame", 0xB80, AFSearch_kTypePD, 0,
         {at(500, 1000, kAny, 0, 1, 0, 500), at(540, 1000, kAny, 0, 1, 0, 500), at(580, 1100, kAny, 0, 2, 0, 540)},
         {0, 1, 0}},
        {"start move to the range end", 0x2A80, AFSearch_kTypeContrast, 100,
         {at(300, 1, kAny, 0, 0), at(200, 1, kAny, 0, 0), at(100, 1, kAny, 0, 1), at(180, 2, kAny, 0, 2)},
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Bench b([&c](af_search_View& p) { p.ModeFlag = c.modeFlag; });
        b.run.request.searchType = c.searchType;
        b.run.request.pdTarget = 600;
        b.run.request.stepLimit = c.stepLimit;
        for (size_t k = 0; k < c.frames.size(); ++k) {
            const Frame& f = c.frames[k];
            b.run.request.referencePos = f.referencePos;
            b.frame(f.dacCurr, f.dacEq, f.fv, f.flags);
            EXPECT_EQ(AFSearch_IsRestarted(&b.adapter), c.restarted[k]) << c.what << ", step " << k;
            EXPECT_EQ(b.run.output.pointCount, f.points) << c.what << ", step " << k;
        }
    }
}

// A focus run that ends outside the search leaves no search half done: an enabled search under
// way starts again with its own parameters; a disabled one, or one only configured, stays.
TEST(SearchAdapterFlow, ResetRunningStartsAHalfDoneSearchAgain) {
    for (int32_t enabled : {1, 0}) {
        Bench b([enabled](af_search_View& p) { p.IsAFSearchEnabled = enabled; });
        AFSearch_ResetRunning(&b.adapter, &b.handle);
        EXPECT_EQ(*af_search_getStatus(&b.handle), static_cast<uint32_t>(af_search_kSConfig)) << enabled;
        b.frame(500, 500, 1000.0f, 0);
        ASSERT_EQ(af_search_getStateRecord(&b.handle)->count, 1) << enabled;
        const af_search_SearchParam param = *af_search_getSearchParam(&b.handle);
        AFSearch_ResetRunning(&b.adapter, &b.handle);
        EXPECT_EQ(af_search_getStateRecord(&b.handle)->count, enabled ? 0 : 1);
        if (enabled) {
            EXPECT_EQ(*af_search_getStatus(&b.handle), static_cast<uint32_t>(af_search_kSInit));
        }
        EXPECT_EQ(std::memcmp(af_search_getSearchParam(&b.handle), &param, sizeof param), 0) << enabled;
    }
    AFSearch_ResetRunning(nullptr, nullptr);
}

// A search that ends goes to its answer and is finished; the result getters and the summary
// read the last step (the frame's part of the summary is the core's); a new search paused on its
// first frame does not take the old answer.
TEST(SearchAdapterFlow, FinishedSearchMovesToItsAnswerAndReports) {
    Bench b;
    b.run.request.stepLimit = 30;
    auto fv = [](int32_t p) { return 10000.0f - 0.05f * static_cast<float>((p - 520) * (p - 520)); };
    int32_t lens = 700;
    for (int32_t k = 0; k < 60 && !AFSearch_IsFinished(&b.adapter); ++k) lens = b.frame(lens, lens, fv(lens), 0);
    ASSERT_EQ(AFSearch_IsFinished(&b.adapter), 1);
    EXPECT_EQ(b.run.output.isFinished, 1);
    EXPECT_EQ(AFSearch_IsNotFailed(&b.run), 1);
    EXPECT_EQ(AFSearch_GetResultWord(&b.run), b.run.output.dacBest);
    EXPECT_EQ(lens, b.run.output.dacNext);
    EXPECT_NEAR(b.run.output.dacBest, 520, 20);

    af_AfInfoSummary summary;
    std::memset(&summary, 0x5A, sizeof summary);
    ASSERT_EQ(AFSearch_GetResult(&b.run, &summary), Success);
    EXPECT_EQ(summary.dac_valid_min, 100);
    EXPECT_EQ(summary.dac_valid_max, 900);
    EXPECT_EQ(summary.dac_search_min, 100);
    EXPECT_EQ(summary.dac_search_max, 900);
    EXPECT_EQ(summary.dac_fail, kFail);
    EXPECT_EQ(summary.step_limit, 30);
    EXPECT_EQ(summary.dac_curr, b.run.input.dacCurr);
    EXPECT_EQ(summary.dac_eq, b.run.input.dacEq);
    EXPECT_EQ(summary.fv, b.run.input.fv);
    EXPECT_EQ(summary.point_count, static_cast<uint8_t>(b.run.output.pointCount));
    EXPECT_EQ(summary.frame_word_25, 0x5A);
    EXPECT_EQ(summary.win_stat, 0x5A5A5A5A);

    AFSearch_SetStepCount(&b.adapter, 0);
    b.run.request.holdOverride = 2;
    EXPECT_EQ(b.frame(620, 620, 10, 0), 620);
    EXPECT_EQ(AFSearch_IsPaused(&b.adapter), 1);
    EXPECT_EQ(AFSearch_IsFinished(&b.adapter), 0);
}

// ---- the records a search step and a search's start meet ----

// The step records answer what the single getters answer at the same moment, on a run that
// restarts, pauses and finishes: the start record before the step, the answer record after it,
// the counter one further, the summary the same bytes. A new search held on its first frame is
// the paused case.
TEST(SearchAdapterFrame, StepRecordsAnswerWhatTheGettersAnswer) {
    Bench b;
    b.run.request.stepLimit = 30;
    auto fv = [](int32_t p) { return 10000.0f - 0.05f * static_cast<float>((p - 520) * (p - 520)); };
    int32_t seen_restarted = 0, seen_paused = 0, seen_finished = 0;
    auto step = [&](int32_t lens, int32_t eq) {
        const af_AFSearch_StepStart st = AFSearch_GetStepStart(&b.adapter);
        EXPECT_EQ(st.enabled, AFSearch_IsEnabled(&b.adapter));
        EXPECT_EQ(st.stepCount, AFSearch_GetStepCount(&b.adapter));
        EXPECT_EQ(st.tuning, AFSearch_GetParams(&b.adapter));
        b.run.tuning = st.tuning;
        b.run.request.stepCount = st.stepCount;
        b.run.input = {lens, eq, fv(lens), 0};
        af_AFSearch_StepOut out;
        std::memset(&out, 0x5A, sizeof out);
        af_AfInfoSummary want, got;
        std::memset(&want, 0x5A, sizeof want);
        std::memset(&got, 0x5A, sizeof got);
        EXPECT_EQ(AFSearch_RunStep(&b.adapter, &b.run, &out, &got), Success);
        EXPECT_EQ(AFSearch_GetStepCount(&b.adapter), st.stepCount + 1);
        EXPECT_EQ(out.dacNext, AFSearch_GetDacNext(&b.adapter));
        EXPECT_EQ(out.dacBest, AFSearch_GetResultWord(&b.run));
        EXPECT_EQ(out.finished, AFSearch_IsFinished(&b.adapter));
        EXPECT_EQ(out.notFailed, AFSearch_IsNotFailed(&b.run));
        EXPECT_EQ(out.paused, AFSearch_IsPaused(&b.adapter));
        EXPECT_EQ(out.restarted, AFSearch_IsRestarted(&b.adapter));
        EXPECT_EQ(AFSearch_GetResult(&b.run, &want), Success);
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "step " << st.stepCount;
        seen_restarted += out.restarted;
        seen_paused += out.paused;
        seen_finished += out.finished;
        return out;
    };
    af_AFSearch_StepOut out = step(700, 700);
    out = step(out.dacNext, 701);  // the first step hardly moved: the search starts over
    for (int32_t k = 0; k < 60 && !out.finished; ++k) out = step(out.dacNext, out.dacNext);
    const af_AFSearch_FeedIn in = {&b.handle, {100, 900}, 0, 1000};
    ASSERT_EQ(AFSearch_Feed(&b.adapter, &in), Success);
    b.run.request.holdOverride = 2;
    step(620, 620);
    EXPECT_EQ(seen_restarted, 1);
    EXPECT_EQ(seen_paused, 1);
    EXPECT_GE(seen_finished, 1);
}

// The counter advances after a step whose flow refused its run, as after any other; null
// arguments are refused with a zeroed answer, and a null adapter starts as the defaults.
TEST(SearchAdapterFrame, StepAdvancesOnAFailedFlowAndRefusesNulls) {
    Bench b;
    b.run.handle = nullptr;
    af_AFSearch_StepOut out;
    af_AfInfoSummary summary;
    EXPECT_EQ(AFSearch_RunStep(&b.adapter, &b.run, &out, &summary), InvalidParam);
    EXPECT_EQ(AFSearch_GetStepCount(&b.adapter), 1);
    std::memset(&out, 0x5A, sizeof out);
    std::memset(&summary, 0x5A, sizeof summary);
    af_AfInfoSummary untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(AFSearch_RunStep(nullptr, &b.run, &out, &summary), InvalidParam);
    EXPECT_EQ(out.dacNext | out.dacBest | out.finished | out.notFailed | out.paused | out.restarted, 0);
    EXPECT_EQ(std::memcmp(&summary, &untouched, sizeof summary), 0);
    EXPECT_EQ(AFSearch_RunStep(&b.adapter, &b.run, &out, nullptr), InvalidParam);
    EXPECT_EQ(AFSearch_RunStep(&b.adapter, nullptr, nullptr, &summary), InvalidParam);
    EXPECT_EQ(AFSearch_GetStepCount(&b.adapter), 1);
    EXPECT_EQ(AFSearch_Feed(nullptr, nullptr), InvalidParam);
    EXPECT_EQ(AFSearch_Feed(&b.adapter, nullptr), InvalidParam);
    const af_AFSearch_StepStart st = AFSearch_GetStepStart(nullptr);
    EXPECT_EQ(st.enabled, 1);
    EXPECT_EQ(st.stepCount, 0);
    EXPECT_EQ(st.tuning, &AFSearch_kDefaultParam);
}

// A search's start takes the bounds and sets the counter back to 0; an enabled block configures
// the search from its words, with the table's span as travel when its mode asks for it, else the
// search range; a disabled block leaves the configuration as it was.
TEST(SearchAdapterFrame, FeedConfiguresFromTheActiveBlock) {
    struct Case { const char* what; int32_t enabled, modeFlag, wantTotal; } cases[] = {
        {"search range", 1, 0xA80, 640},
        {"table span", 1, 0xA80 | AFSearch_kModeTableSpan, 870},
        {"disabled", 0, 0xA80 | AFSearch_kModeTableSpan, config().totalDistance},
    };
    for (const Case& c : cases) {
        Bench b([&c](af_search_View& p) {
            p.IsAFSearchEnabled = c.enabled;
            p.ModeFlag = c.modeFlag;
            p.StepSizeMaxStart = 40;
            p.StepSizeMaxSearch = 6;
            p.BoundaryMinExtension = 3;
            p.BoundaryMaxExtension = 4;
        });
        AFSearch_SetStepCount(&b.adapter, 5);
        const af_AFSearch_FeedIn in = {&b.handle, {120, 880}, 870, 640};
        ASSERT_EQ(AFSearch_Feed(&b.adapter, &in), Success) << c.what;
        EXPECT_EQ(AFSearch_GetStepCount(&b.adapter), 0) << c.what;
        EXPECT_EQ(b.adapter.bounds.low, 120) << c.what;
        EXPECT_EQ(b.adapter.bounds.high, 880) << c.what;
        const af_search_Config& got = *af_search_getConfig(&b.handle);
        const af_search_Config want = c.enabled ? af_search_Config{40, 6, c.wantTotal, c.modeFlag, 3, 4} : config();
        EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0) << c.what;
    }
}

// ---- start-up, settings and the debug commands ----

struct Call {
    void* context;
    cam_debug_msg input;
};
std::vector<Call> gCalls;

// Answers with its pair number: reply {id, pair[, 0]} as long as the command's reply must be.
int32_t recording(void* context, const cam_debug_msg* input, cam_debug_msg* reply) {
    gCalls.push_back({context, *input});
    const int32_t id = input->values[0];
    const cam_debug_cmd row = cam_debug_get_cmd(id);
    reply->count = row.minOut > 2 ? row.minOut : 2;
    reply->values[0] = id;
    reply->values[1] = static_cast<int32_t>(reinterpret_cast<intptr_t>(context));
    for (int32_t k = 2; k < reply->count; ++k) reply->values[k] = 0;
    return Success;
}
int32_t refusing(void*, const cam_debug_msg*, cam_debug_msg*) { return InvalidParam; }

// Init copies the interface (a mode other than 0 or 1 as 0), takes the block as own copy, hands
// the handle the adapter's and the host's versions without touching the first three words, and
// serves commands 1 .. 4 and 6 .. 38 with itself as context; 0 and 5 stay free.
TEST(SearchAdapterInit, RegistersHandlersAndVersions) {
    for (int32_t mode : {0, 1, 7, -1}) {
        Bench b([](af_search_View& p) { p.StepSizeMaxSearch = 12; });
        b.iface.mode = mode;
        ASSERT_EQ(AFSearch_Init(&b.adapter, &b.iface), Success);
        EXPECT_EQ(b.adapter.iface.mode, mode == 1 ? 1 : 0) << mode;
        EXPECT_EQ(b.adapter.channel, &b.channel);
        EXPECT_EQ(AFSearch_GetParams(&b.adapter)->StepSizeMaxSearch, 12);
        for (int32_t id = 0; id < CAM_DEBUG_CMD_COUNT; ++id) {
            const bool served = id != NotSet && id != AWBParams;
            EXPECT_EQ(b.channel.handlers[id].handler != nullptr, served) << id;
            EXPECT_EQ(b.channel.handlers[id].context, served ? &b.adapter : nullptr) << id;
        }
        const af_search_Info* info = af_search_getInfo(&b.handle);
        EXPECT_EQ(info->version, af_search_kVersion);
        EXPECT_EQ(info->handleSize, af_search_kHandleSize);
        EXPECT_EQ(info->handleSizeMax, af_search_kHandleSizeMax);
        EXPECT_EQ(info->adapterVersion, static_cast<uint32_t>(AFSearch_GetVersion()));
        EXPECT_EQ(info->hostVersion, 6076u);
    }
    // libcorvin's shared sources are at 13385: above both floors.
    EXPECT_EQ(share_getRevision(), 13385);
    EXPECT_EQ(AFSearch_GetVersion(), 13385);
    EXPECT_EQ(AFSearch_Init(nullptr, nullptr), InvalidParam);
}

// The active block: the defaults until a block is set, the own copy, then the override for
// good: neither a reload nor a new init takes it back, though they renew the own copy.
TEST(SearchAdapterInit, ActiveBlockOverrideOutlivesReloads) {
    AFSearch_Data a = {};
    EXPECT_EQ(AFSearch_GetParams(&a), &AFSearch_kDefaultParam);
    EXPECT_EQ(AFSearch_IsEnabled(&a), 1);
    af_search_View block = AFSearch_kDefaultParam;
    block.IsAFSearchEnabled = 0;
    ASSERT_EQ(AFSearch_SetParams(&a, &block), Success);
    EXPECT_EQ(AFSearch_IsEnabled(&a), 0);
    ASSERT_EQ(AFSearch_SetParams(&a, nullptr), Success);
    EXPECT_EQ(AFSearch_GetParams(&a)->ModeFlag, 0xA80);

    Bench b;
    EXPECT_EQ(b.command("2 0 0"), "AFSearchParams IsAFSearchEnabled 0 ");
    EXPECT_EQ(AFSearch_IsEnabled(&b.adapter), 0);
    AFSearch_SetParams(&b.adapter, &AFSearch_kDefaultParam);
    AFSearch_Init(&b.adapter, &b.iface);
    EXPECT_EQ(AFSearch_IsEnabled(&b.adapter), 0);
    EXPECT_EQ(b.adapter.own.IsAFSearchEnabled, 1);
}

// Through the channel: a word written and read back by name, the reset to the own block with
// its result by name, each forwarded command reaching its pair (context, input) and its reply
// written as numbers, and a refusing or missing callback answered with the error text.
TEST(SearchAdapterDebug, CommandsThroughTheChannel) {
    Bench b;
    EXPECT_EQ(b.command("2 27 4096"), "AFSearchParams ModeFlag 4096 ");
    EXPECT_EQ(gProps[kInput], "");
    EXPECT_EQ(b.command("2 27"), "AFSearchParams ModeFlag 4096 ");
    EXPECT_EQ(b.command("2 63 -9"), "AFSearchParams Reserved63 -9 ");
    EXPECT_EQ(AFSearch_GetParams(&b.adapter)->ModeFlag, 4096);
    EXPECT_EQ(b.command("1"), "AFSearchParamsReset Success ");
    EXPECT_EQ(gProps[kInput], "");
    EXPECT_EQ(b.command("2 27"), "AFSearchParams ModeFlag 2688 ");

    // Pair k serves the k-th forwarded command; its context tells which pair answered.
    for (int32_t k = 0; k < af_search_kCallbackCount; ++k) {
        b.adapter.iface.callbacks[k] = {recording, reinterpret_cast<void*>(static_cast<intptr_t>(k))};
    }
    int32_t pair = 0;
    for (int32_t id = DBParamReload; id < CAM_DEBUG_CMD_COUNT; ++id) {
        if (id == AWBParams) continue;
        const cam_debug_cmd row = cam_debug_get_cmd(id);
        std::string input = std::to_string(id), want = std::string(row.name) + " " + std::to_string(pair) + " ";
        for (int32_t v = 1; v < row.maxIn; ++v) input += " " + std::to_string(10 * v);
        for (int32_t v = 2; v < (row.minOut > 2 ? row.minOut : 2); ++v) want += "0 ";
        gCalls.clear();
        EXPECT_EQ(b.command(input.c_str()), want) << input;
        EXPECT_EQ(gProps[kInput], "") << input;
        ASSERT_EQ(gCalls.size(), 1u) << input;
        EXPECT_EQ(gCalls[0].context, reinterpret_cast<void*>(static_cast<intptr_t>(pair))) << input;
        EXPECT_EQ(gCalls[0].input.count, row.maxIn) << input;
        EXPECT_EQ(gCalls[0].input.values[row.maxIn - 1], row.maxIn > 1 ? 10 * (row.maxIn - 1) : id) << input;
        ++pair;
    }

    b.adapter.iface.callbacks[3] = {refusing, nullptr};
    EXPECT_EQ(b.command("7"), "[ERROR] InvalidParam 2 ");
    EXPECT_EQ(gProps[kInput], "");
    b.adapter.iface.callbacks[34] = {nullptr, nullptr};
    EXPECT_EQ(b.command("38 1"), "[ERROR] InvalidParam 2 ");
}

}  // namespace

}  // namespace af_search_adapter_test
