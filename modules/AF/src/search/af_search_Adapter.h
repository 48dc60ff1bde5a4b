// The contrast-search adapter: how the auto-focus core drives the search, one per device.
//
// The core does not call the search's interface frame by frame itself. The adapter holds the
// active search tuning block (with a debug override), turns the core's request of a frame into
// the search's parameters, decides when a search must be (re)initialised, holds the search while
// the lens is still moving, drives the lens to the start and end positions with a stepwise mover
// and answers the camera-debug commands of the auto-focus library: two itself, the other 35 by
// forwarding them to the core's callbacks.
//
// The core's order: AFSearch_Init at each initialisation; AFSearch_SetParams when the tuning is
// reloaded; per search AFSearch_Feed (the focus range and the search's configuration, the step
// counter back to 0); per search frame AFSearch_GetStepStart, then AFSearch_RunStep (the flow,
// the step counter advanced by one, the frame's answers in one record).
#pragma once

#include <cstddef>
#include <cstdint>

#include "af_process_items.h"
#include "af_search_Function.h"
#include "af_tuning_view.h"

enum : int32_t {
    AFSearch_kWordCount = 64,     // words of the search tuning block
    AFSearch_kHoldCountMax = 256,  // the hold counter stops here
};

// The adapter's own switches in the block's ModeFlag (the others are the search's own).
enum : int32_t {
    AFSearch_kModeReinit = 0x100,     // a PD search may ask to start again on a stale first frame
    AFSearch_kModeSmallMove = 0x200,  // a first step that hardly moved starts the search again
    AFSearch_kModeRangeEnd = 0x2000,  // no re-init or small-move rule; the start move goes to a range end
    AFSearch_kModeUpperEnd = 0x4000,  // that end is the upper one; the mover overshoots upwards
    AFSearch_kModeTableSpan = 0x8000,  // totalDistance is the focus table's span, not its search range
};

// Search types of a request.
enum : int32_t {
    AFSearch_kTypeContrast = 0,
    AFSearch_kTypePD = 1,  // phase-detection assisted: searches around the PD target
};

// inputFlag bit the adapter reads: the zoom effect is active in the search, so a reversing step
// is held back one frame.
enum : uint32_t { AFSearch_kInputZoomEffect = 0x4 };

// What the core asks of one frame.
struct AFSearch_Request {
    int32_t stepCount;      // the adapter's step counter; 0 starts a new search
    int32_t referencePos;   // where the lens was meant to be; 0 = unknown
    int32_t searchType;     // AFSearch_kType...
    int32_t iso;
    int32_t validMin;       // the ends of the focus table's range
    int32_t validMax;
    int32_t failPos;        // where a failed search parks the lens
    int32_t pdTarget;
    int32_t pdConfidence;
    int32_t holdOverride;   // non-zero: hold this many frames after a move, skip the adapter's own rules
    int32_t faceFlag;
    int32_t reinitRequest;
    int32_t stepLimit;      // largest lens move per frame, DAC; 0 = none
    int32_t moverOvershoot;  // DAC the mover goes past a target first; 0 = none
    int32_t zoomRatio100;   // zoom ratio x 100
};
static_assert(sizeof(AFSearch_Request) == 60, "AFSearch_Request is 15 words");

// The lens bounds of the current search's focus range; 0 reads as the DAC range's end.
struct AFSearch_Bounds {
    int32_t low;   // 0: 1
    int32_t high;  // 0: 1023
};

// The stepwise lens mover. A move goes to the target, first past it by the overshoot when one is
// asked (the lens then comes back to the target from one side).
struct AFSearch_MoverRequest {
    int32_t current;  // where the lens is
    int32_t target;
    int32_t step;     // largest move per call; 0 = straight to the aim
    int32_t overshoot;
    int32_t upwards;  // the overshoot leg ends above the target (else below it)
};
struct AFSearch_MoverOutput {
    int32_t position;  // where to send the lens
    int32_t arrived;   // the position is the target
    int32_t done;      // the lens was already there
};
struct AFSearch_MoverState {
    int32_t started;
    int32_t overshootDone;
    int32_t arrived;
};

// Holds the search for a number of frames after a lens move.
struct AFSearch_Hold {
    int32_t active;
    int32_t framesRequired;
    int32_t framesCounted;
    int32_t move;  // the request's lens move, DAC (signed)
};

// Holds back, for one frame, a step that reverses the lens while the zoom effect is on.
struct AFSearch_OutputHold {
    int32_t active;
    int32_t countdown;
    af_search_Output saved;
};

// Flow states.
enum : int32_t {
    AFSearch_kStateMoveToStart = 1,
    AFSearch_kStateSearch = 2,
    AFSearch_kStateMoveToBest = 3,
    AFSearch_kStateFinished = 4,
};

// The adapter, one per device in the core's Main buffer (zeroed at creation).
struct AFSearch_Data {
    af_search_Interface iface;     // the core's copy: tuning, channel, handle, callbacks
    AFSearch_Bounds bounds;        // from AFSearch_SetInput
    cam_debug_channel* channel;    // where replies go
    int32_t stepCount;
    int32_t ownValid;              // own holds a block
    int32_t overrideInitialised;   // override holds a block
    int32_t overrideActive;        // override is the active block (for the life of the buffer)
    af_search_View own;            // the device's block, or the defaults
    af_search_View override;       // what the debug commands write
    int32_t reinitRequest;         // initialise the search again on the next call
    int32_t smallMove;             // the first step hardly moved: initialise again
    int32_t dacEqRef;              // dacEq of the search's first frame
    AFSearch_Hold hold;
    AFSearch_OutputHold outputHold;
    int32_t paused;                // the search did not run in the last call
    int32_t state;                 // AFSearch_kState...; 0 before the first search
    int32_t repeat;                // the state was just entered: run it (again) in this call
    int32_t initialised;           // the search was initialised for this run
    AFSearch_MoverRequest moverRequest;
    AFSearch_MoverOutput moverOutput;
    AFSearch_MoverState moverState;
    int32_t dacNext;               // the lens position to send
    af_search_Output finalOutput;  // the search's last answer, kept for the move to best
    int32_t restarted;             // this call initialised the running search again
};

// One call of the flow. The core keeps the record from frame to frame: a paused call leaves the
// output as the last search step left it, so the lens keeps heading for that step's position.
struct AFSearch_Run {
    af_search_Handle* handle;
    const af_search_View* tuning;  // the active block (AFSearch_GetParams); null: the defaults
    AFSearch_Request request;
    af_search_Input input;
    af_search_SearchParam searchParam;  // made by the adapter at each (re)initialisation
    af_search_Output output;
    AFSearch_Data* adapter;
};

// ---- the frame: what the core's search steps hand over and take back ----

// A search's start: the focus range and what the search's configuration is made of. The adapter
// makes the configuration from its active block, so the core need not read the block for it.
struct af_AFSearch_FeedIn {
    af_search_Handle* handle;  // the search to configure
    AFSearch_Bounds bounds;
    int32_t tableSpan;         // the focus table's span, DAC (0 without a table)
    int32_t searchRange;       // the focus table's search range, DAC (0 without a table)
};

// What a search step needs of the adapter before it makes its request: whether to run at all,
// and the block and step counter the request carries.
struct af_AFSearch_StepStart {
    int32_t enabled;               // IsAFSearchEnabled of the active block (0: the step is skipped)
    int32_t stepCount;             // 0 starts a new search
    const af_search_View* tuning;  // the active block
};

// The answers of one search step, taken once right after the flow ran.
struct af_AFSearch_StepOut {
    int32_t dacNext;    // where to send the lens
    int32_t dacBest;    // the search's best position so far (its result word)
    int32_t finished;   // the lens has reached the search's answer
    int32_t notFailed;  // the search has not failed
    int32_t paused;     // the search did not run in this step (held after a move)
    int32_t restarted;  // this step initialised the running search again
};

// ---- tuning block ----

// The built-in block, used when the device has none.
extern const af_search_View AFSearch_kDefaultParam;
// The words' names, as the debug commands print them.
extern const char* const AFSearch_kParamNames[AFSearch_kWordCount];

// Word i of a block (0 <= i < 64).
int32_t AFSearch_ReadWord(const af_search_View& block, int32_t i);
void AFSearch_WriteWord(af_search_View& block, int32_t i, int32_t value);

// ---- lifecycle and settings; 2 for a null argument, else 0 ----

// Copies the interface, takes its block (or the defaults) as own copy, registers the debug
// handlers on its channel and gives the search handle the adapter's and the host's versions.
// The override is left as it is.
int32_t AFSearch_Init(AFSearch_Data* adapter, const af_search_Interface* iface);
// The adapter's version, from the shared sources' revision and the search's own version.
int32_t AFSearch_GetVersion();
// The own copy from block (null: the defaults); the override is left as it is.
int32_t AFSearch_SetParams(AFSearch_Data* adapter, const af_search_View* block);
// The override when active, else the own copy when valid, else the defaults.
const af_search_View* AFSearch_GetParams(const AFSearch_Data* adapter);
// IsAFSearchEnabled of the active block.
int32_t AFSearch_IsEnabled(const AFSearch_Data* adapter);
// A focus run that ends without the search (the hybrid's tracking stopped on its own) leaves no
// search half done: when the active block enables the search and the search at handle is past its
// start, the search is initialised again with its own parameters. Null arguments do nothing.
void AFSearch_ResetRunning(const AFSearch_Data* adapter, af_search_Handle* handle);
int32_t AFSearch_SetInput(AFSearch_Data* adapter, const AFSearch_Bounds* bounds);
int32_t AFSearch_GetStepCount(const AFSearch_Data* adapter);  // 0 for null
int32_t AFSearch_SetStepCount(AFSearch_Data* adapter, int32_t count);

// ---- per frame ----

// A search's start: bounds as AFSearch_SetInput; when the active block enables the search, the
// configuration made of the block (steps, mode, boundary extensions) and of the table's span or
// search range goes to in->handle; the step counter back to 0. 2 for a null argument.
int32_t AFSearch_Feed(AFSearch_Data* adapter, const af_AFSearch_FeedIn* in);
// Before a search step. A null adapter reads as the defaults with the counter at 0.
af_AFSearch_StepStart AFSearch_GetStepStart(const AFSearch_Data* adapter);
// One search step: AFSearch_RunFlow on run, the step counter advanced by one whatever the flow
// answered, the step's answers in *out and the search part of *summary written as
// AFSearch_GetResult writes it. Returns what AFSearch_RunFlow returned (2 for a null argument;
// *out is then zeroed when out is given, and *summary is left as it was).
int32_t AFSearch_RunStep(AFSearch_Data* adapter, AFSearch_Run* run, af_AFSearch_StepOut* out,
                         af_AfInfoSummary* summary);

// One frame of the flow: 0, 2 for a null argument or handle, or the search's own result when
// its initialisation or step failed (the lens is then kept where it is).
int32_t AFSearch_RunFlow(AFSearch_Data* adapter, AFSearch_Run* run);
// The search's parameters for the request of run, as made at each (re)initialisation.
void AFSearch_MakeSearchParam(const AFSearch_Data* adapter, AFSearch_Run* run);
// One call of the mover.
AFSearch_MoverOutput AFSearch_Move(AFSearch_MoverState* state, const AFSearch_MoverRequest& request);

// After a run. Null arguments read as 0.
int32_t AFSearch_GetDacNext(const AFSearch_Data* adapter);
int32_t AFSearch_IsFinished(const AFSearch_Data* adapter);
int32_t AFSearch_IsPaused(const AFSearch_Data* adapter);
// 1 when the call initialised a running search again (a small first move or a re-init request,
// not the start of a new search): the search's points start over from this call's sample.
int32_t AFSearch_IsRestarted(const AFSearch_Data* adapter);
int32_t AFSearch_IsNotFailed(const AFSearch_Run* run);
int32_t AFSearch_GetResultWord(const AFSearch_Run* run);  // dacBest
// The search part of the AF information summary; 2 for a null argument.
int32_t AFSearch_GetResult(const AFSearch_Run* run, af_AfInfoSummary* summary);
