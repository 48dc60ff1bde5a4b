// The adapter's flow of one search: the move to the start, the search frames with the rules that
// hold or restart it, the move to the best position; the stepwise lens mover; the results.
#include <cstdlib>

#include "af_numeric.h"
#include "af_search_Adapter.h"
#include "af_search_Move.h"

namespace {

// The run's block; a missing one means the defaults.
const af_search_View& tuningOf(const AFSearch_Run& run) { return run.tuning ? *run.tuning : AFSearch_kDefaultParam; }

int32_t modeFlag(const AFSearch_Run& run) { return tuningOf(run).ModeFlag; }

int32_t totalDistance(const AFSearch_Run& run) {
    const af_search_Config* config = af_search_getConfig(run.handle);
    return config ? config->totalDistance : 0;
}

void clearMover(AFSearch_Data& a) {
    a.moverRequest = {};
    a.moverOutput = {};
    a.moverState = {};
}

AFSearch_MoverOutput move(AFSearch_Data& a, const AFSearch_Run& run, int32_t target) {
    a.moverRequest = {run.input.dacCurr, target, run.request.stepLimit, run.request.moverOvershoot,
                      (modeFlag(run) & AFSearch_kModeUpperEnd) ? 1 : 0};
    a.moverOutput = AFSearch_Move(&a.moverState, a.moverRequest);
    return a.moverOutput;
}

// State 1: the lens goes to where the search starts: where it is, or a range end.
void moveToStart(AFSearch_Data& a, AFSearch_Run& run, int32_t entered) {
    if (entered) clearMover(a);
    const int32_t mode = modeFlag(run);
    int32_t target = run.input.dacCurr;
    if (mode & AFSearch_kModeRangeEnd) target = (mode & AFSearch_kModeUpperEnd) ? run.request.validMax : run.request.validMin;
    const AFSearch_MoverOutput out = move(a, run, target);
    if (out.done) {
        a.state = AFSearch_kStateSearch;
        a.repeat = 1;
        return;
    }
    a.dacNext = out.position;
}

// Frames to hold the search after a lens move of m DAC: by the move's size, the override first.
// A move downwards (m < 0) counts as small.
int32_t framesForMove(const AFSearch_Run& run, int64_t m) {
    if (run.request.holdOverride != 0) return run.request.holdOverride;
    const af_search_View& p = tuningOf(run);
    const int32_t total = totalDistance(run);
    if (m < af_search_percentOf(p.MovingDACDiffSM, total)) return p.MovingFrameMinS;
    if (m < af_search_percentOf(p.MovingDACDiffML, total)) return p.MovingFrameMinM;
    return p.MovingFrameMinL;
}

// A lens that reports itself within this many DAC of where it was sent has arrived: a lens that
// settles a code or two off its command would otherwise restart the hold on every frame and hold
// the search for good. A lens that reports its command exactly is not affected.
constexpr int64_t kArrivedDac = 2;

void updateHold(AFSearch_Data& a, const AFSearch_Run& run) {
    const int32_t curr = run.input.dacCurr, ref = run.request.referencePos;
    const int64_t m = (curr == 0 || ref == 0) ? 0 : static_cast<int64_t>(curr) - ref;
    AFSearch_Hold& h = a.hold;
    h.move = af_SatI32(m);
    if (std::llabs(m) <= kArrivedDac && a.initialised) {
        if (h.framesCounted < AFSearch_kHoldCountMax) ++h.framesCounted;
        h.active = h.framesCounted < h.framesRequired ? 1 : 0;
    } else {
        h.framesCounted = 1;
        h.framesRequired = framesForMove(run, m);
        h.active = 1 < h.framesRequired ? 1 : 0;
    }
}

// While the zoom effect is on, a step that reverses the lens is held back one frame: the lens
// stays, and the step's answer is sent on the next frame.
void updateOutputHold(AFSearch_Data& a, AFSearch_Run& run) {
    AFSearch_OutputHold& oh = a.outputHold;
    if (run.input.inputFlag & AFSearch_kInputZoomEffect) {
        if (run.output.failFlag & af_search_kFailReversal) {
            oh.saved = run.output;
            oh.countdown = 1;
            run.output = {};
        } else {
            if (oh.countdown == 1) run.output = oh.saved;
            if (oh.countdown > 0) --oh.countdown;
        }
    } else {
        oh.countdown = 0;
    }
    oh.active = oh.countdown > 0 ? 1 : 0;
}

// State 2: one search frame.
int32_t searchFrame(AFSearch_Data& a, AFSearch_Run& run) {
    const AFSearch_Request& rq = run.request;
    const int32_t mode = modeFlag(run);
    const bool ownRules = rq.holdOverride == 0 && (mode & AFSearch_kModeRangeEnd) == 0;

    // A first step whose dacEq hardly moved measured the scene before the lens did: start again.
    if (ownRules) {
        if (rq.stepCount == 0) a.dacEqRef = run.input.dacEq;
        if (rq.stepCount == 1 && (mode & AFSearch_kModeSmallMove)) {
            const int64_t moved = std::llabs(static_cast<int64_t>(run.input.dacEq) - a.dacEqRef);
            if (moved < 2 * static_cast<int64_t>(af_search_getStepSize(run.handle)) / 3) a.smallMove = 1;
        }
    }

    // Each request to start again is served once: the search then runs on from the new start.
    if (!a.initialised || a.smallMove || a.reinitRequest) {
        a.restarted = a.initialised;  // a search already running starts over
        AFSearch_MakeSearchParam(&a, &run);
        a.smallMove = 0;
        a.reinitRequest = 0;
        const int32_t r = af_search_init(run.handle, &run.searchParam);
        if (r != Success) {
            a.dacNext = run.input.dacCurr;
            return r;
        }
    }

    updateHold(a, run);
    a.paused = (a.hold.active || a.outputHold.active) ? 1 : 0;
    if (!a.paused) {
        const int32_t r = af_search_process(run.handle, &run.input, &run.output);
        if (r != Success) {
            a.dacNext = run.input.dacCurr;
            return r;
        }
    }

    if (rq.holdOverride == 0) updateOutputHold(a, run);

    if (ownRules && rq.stepCount == 0) {
        const int32_t s = af_search_getStepSize(run.handle);
        const bool stale = (mode & AFSearch_kModeReinit) && rq.searchType == AFSearch_kTypePD &&
                           (rq.referencePos == run.input.dacCurr ||
                            std::llabs(static_cast<int64_t>(run.input.dacCurr) - run.input.dacEq) > s / 2);
        a.reinitRequest = (rq.reinitRequest != 0 || stale) ? 1 : 0;
    }

    if (run.output.dacNext == 0) run.output.dacNext = run.input.dacCurr;
    if (run.output.dacBest == 0) run.output.dacBest = run.input.dacCurr;
    a.dacNext = run.output.dacNext;
    a.initialised = 1;
    if (run.output.isFinished) {
        a.state = AFSearch_kStateMoveToBest;
        a.repeat = 1;
    }
    return Success;
}

// State 3: the lens goes to the search's answer.
void moveToBest(AFSearch_Data& a, AFSearch_Run& run, int32_t entered) {
    if (entered) {
        a.finalOutput = run.output;
        clearMover(a);
    } else {
        run.output = a.finalOutput;
    }
    const AFSearch_MoverOutput out = move(a, run, a.finalOutput.dacNext);
    if (out.done || out.arrived) a.state = AFSearch_kStateFinished;
    a.dacNext = out.position;
}

}  // namespace

AFSearch_MoverOutput AFSearch_Move(AFSearch_MoverState* state, const AFSearch_MoverRequest& request) {
    AFSearch_MoverOutput out = {request.current, 0, 0};
    const bool first = !state->started;
    state->started = 1;
    if ((first && request.current == request.target) || state->arrived) {
        out.done = 1;
        return out;
    }
    const bool overshootLeg = request.overshoot != 0 && !state->overshootDone;
    int64_t aim = request.target;
    if (overshootLeg) aim += request.upwards ? static_cast<int64_t>(request.overshoot) : -static_cast<int64_t>(request.overshoot);
    const int32_t aim32 = af_SatI32(aim);
    out.position = request.step == 0 ? aim32 : af_search_approachMove(request.current, aim32, request.step);
    if (out.position == aim32) {
        if (overshootLeg) {
            state->overshootDone = 1;
        } else {
            state->arrived = 1;
            out.arrived = 1;
        }
    }
    return out;
}

int32_t AFSearch_RunFlow(AFSearch_Data* adapter, AFSearch_Run* run) {
    if (!adapter || !run || !run->handle) return InvalidParam;
    AFSearch_Data& a = *adapter;
    a.paused = 0;
    a.restarted = 0;
    if (run->request.stepCount == 0) {
        // A new search: nothing of the last one's answer may steer it.
        a.initialised = 0;
        a.state = AFSearch_kStateMoveToStart;
        a.repeat = 1;
        run->output = {};
    }
    int32_t result = Success;
    while (a.state >= AFSearch_kStateMoveToStart && a.state <= AFSearch_kStateMoveToBest) {
        const int32_t entered = a.repeat;
        a.repeat = 0;
        switch (a.state) {
            case AFSearch_kStateMoveToStart:
                moveToStart(a, *run, entered);
                break;
            case AFSearch_kStateSearch:
                result = searchFrame(a, *run);
                break;
            default:
                moveToBest(a, *run, entered);
                break;
        }
        if (!a.repeat || result != Success) break;
    }
    return result;
}

int32_t AFSearch_SetInput(AFSearch_Data* adapter, const AFSearch_Bounds* bounds) {
    if (!adapter || !bounds) return InvalidParam;
    adapter->bounds = *bounds;
    return Success;
}

int32_t AFSearch_GetStepCount(const AFSearch_Data* adapter) { return adapter ? adapter->stepCount : 0; }

int32_t AFSearch_SetStepCount(AFSearch_Data* adapter, int32_t count) {
    if (!adapter) return InvalidParam;
    adapter->stepCount = count;
    return Success;
}

int32_t AFSearch_GetDacNext(const AFSearch_Data* adapter) { return adapter ? adapter->dacNext : 0; }
int32_t AFSearch_IsFinished(const AFSearch_Data* adapter) {
    return adapter && adapter->state == AFSearch_kStateFinished ? 1 : 0;
}
int32_t AFSearch_IsPaused(const AFSearch_Data* adapter) { return adapter ? adapter->paused : 0; }
int32_t AFSearch_IsRestarted(const AFSearch_Data* adapter) { return adapter ? adapter->restarted : 0; }
int32_t AFSearch_IsNotFailed(const AFSearch_Run* run) { return run && run->output.isFailed == 0 ? 1 : 0; }
int32_t AFSearch_GetResultWord(const AFSearch_Run* run) { return run ? run->output.dacBest : 0; }

int32_t AFSearch_GetResult(const AFSearch_Run* run, af_AfInfoSummary* summary) {
    if (!run || !summary) return InvalidParam;
    const af_search_SearchParam& sp = run->searchParam;
    summary->dac_valid_min = static_cast<int16_t>(sp.dacValidMin);
    summary->dac_valid_max = static_cast<int16_t>(sp.dacValidMax);
    summary->dac_search_min = static_cast<int16_t>(sp.dacSearchMin);
    summary->dac_search_max = static_cast<int16_t>(sp.dacSearchMax);
    summary->dac_fail = static_cast<int16_t>(sp.dacFail);
    summary->step_limit = static_cast<int16_t>(run->request.stepLimit);
    summary->dac_curr = static_cast<int16_t>(run->input.dacCurr);
    summary->dac_eq = static_cast<int16_t>(run->input.dacEq);
    summary->fv = run->input.fv;
    summary->input_flag = run->input.inputFlag;
    summary->point_count = static_cast<uint8_t>(run->output.pointCount & 0xFF);
    return Success;
}

int32_t AFSearch_Feed(AFSearch_Data* adapter, const af_AFSearch_FeedIn* in) {
    if (!adapter || !in) return InvalidParam;
    adapter->bounds = in->bounds;
    const af_search_View* p = AFSearch_GetParams(adapter);
    if (p->IsAFSearchEnabled) {
        af_search_Config cfg{};
        cfg.stepSizeMaxStart = p->StepSizeMaxStart;
        cfg.stepSizeMaxSearch = p->StepSizeMaxSearch;
        cfg.totalDistance = (p->ModeFlag & AFSearch_kModeTableSpan) != 0 ? in->tableSpan : in->searchRange;
        cfg.modeFlag = p->ModeFlag;
        cfg.boundaryMinExtension = p->BoundaryMinExtension;
        cfg.boundaryMaxExtension = p->BoundaryMaxExtension;
        af_search_setConfig(in->handle, &cfg);
    }
    adapter->stepCount = 0;
    return Success;
}

af_AFSearch_StepStart AFSearch_GetStepStart(const AFSearch_Data* adapter) {
    const af_search_View* p = AFSearch_GetParams(adapter);
    return {p->IsAFSearchEnabled, AFSearch_GetStepCount(adapter), p};
}

int32_t AFSearch_RunStep(AFSearch_Data* adapter, AFSearch_Run* run, af_AFSearch_StepOut* out,
                         af_AfInfoSummary* summary) {
    if (!adapter || !run || !out || !summary) {
        if (out) *out = {};
        return InvalidParam;
    }
    const int32_t result = AFSearch_RunFlow(adapter, run);
    ++adapter->stepCount;
    out->dacNext = adapter->dacNext;
    out->dacBest = run->output.dacBest;
    out->finished = AFSearch_IsFinished(adapter);
    out->notFailed = run->output.isFailed == 0 ? 1 : 0;
    out->paused = adapter->paused;
    out->restarted = adapter->restarted;
    AFSearch_GetResult(run, summary);
    return result;
}
