// The contrast search: a self-contained focus-search module with its own small interface.
//
// Its caller owns one search handle per device (a zeroed block of af_search_getHandleSize()
// bytes, or one from af_search_create). It configures the handle, initialises a search with lens
// limits and thresholds, then calls af_search_process once per frame with the lens position
// reached and the focus value (FV, a contrast measure) measured there; each call answers with the
// next lens position, the best one so far and whether the search has finished or failed.
//
// Every operation takes the handle first and returns a dbResult unless it says otherwise: 0
// Success, 2 InvalidParam (a null handle, silently; other arguments with an error line), 3
// FlowError (wrong status, with an error line), 6 InsufficientMemory. A failed call changes
// nothing in the handle. The handle layout is fixed for 64-bit hosts, the only ones the
// auto-focus library ships for; the debug information copies parts of it byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db_Types.h"

struct af_search_View;     // the device's search tuning block (64 int32 words)
struct cam_debug_channel;  // the device's camera-debug command channel
struct cam_debug_msg;      // a parsed debug command or its reply

// printf-style log function; returns the characters written.
typedef int (*af_search_LogFn)(const char* format, ...);

enum : uint32_t {
    af_search_kVersion = 12853,
    af_search_kHandleSize = 7376,
    af_search_kHandleSizeMax = 8192,  // what the caller may have reserved; reported, never checked
};

// Handle status: each operation says which it needs.
enum : uint32_t {
    af_search_kSCreated = 0,  // zeroed or created: configure it
    af_search_kSConfig = 1,   // configured: initialise a search
    af_search_kSInit = 2,     // a search is initialised: process frames
};

enum : int32_t {
    af_search_kMaxPoints = 64,     // points one search keeps
    af_search_kRanks = 3,          // ranks of the lowest-FV and highest-FV lists
    af_search_kWorkspaceSize = 704,  // doubles of fitting scratch space in the handle
};

// modeFlag: the search's switches.
enum : int32_t {
    af_search_kModeTrough = 0x1,              // every peak role taken by the FV minimum
    af_search_kModeOneShot = 0x2,             // the one-shot step instead of the search step
    af_search_kModeClusterLow = 0x4,          // the boundary-cluster rule may confirm the low side
    af_search_kModeClusterHigh = 0x8,         // ... the high side
    af_search_kModeSlopeLow = 0x10,           // the monotonic-slope rule may confirm the low side
    af_search_kModeSlopeHigh = 0x20,          // ... the high side
    af_search_kModeAcceptLowBoundary = 0x40,  // a peak in the low boundary zone is accepted
    af_search_kModeAcceptHighBoundary = 0x80,  // ... in the high boundary zone
    af_search_kModeNoOuterSteps = 0x800,      // never full steps in the search range's outer zone
    af_search_kModeInputEnds = 0x1000,        // inputFlag bit 0 ends the search at once, failed
    af_search_kModeEndBracketed = 0x2000,     // both sides confirmed: end without extending a side
};

// inputFlag: what the caller says of a frame.
enum : uint32_t {
    af_search_kInputForceHigh = 0x1,  // a confirmed low side confirms the high side too
    af_search_kInputDouble = 0x2,     // steps over visited ground may be doubled
};

// failFlag: why the search decided as it did.
enum : int32_t {
    af_search_kFailFlat = 0x2,             // the peak is too flat (or a one-shot run confirmed no side)
    af_search_kFailFull = 0x4,             // the point list is full
    af_search_kFailSlope = 0x8,            // the monotonic-slope rule fired
    af_search_kFailBeyondSpan = 0x10,      // the fitted peak at or beyond the fitted points' span
    af_search_kFailLowBoundary = 0x20,     // the fitted peak in the low boundary zone
    af_search_kFailHighBoundary = 0x40,    // ... in the high boundary zone
    af_search_kFailForced = 0x80,          // the high side was forced by the input
    af_search_kFailCluster = 0x100,        // the boundary-cluster rule fired
    af_search_kFailInput = 0x200,          // inputFlag bit 1 seen while not bracketed
    af_search_kFailReversal = 0x400,       // the next move reverses the lens
    af_search_kFailLoneBound = 0x800,      // after the peak: a single point on a valid bound
    af_search_kFailBestAtEnd = 0x1000,     // ... the best point at an end of the visited range
    af_search_kFailEqAnomaly = 0x2000,     // ... dacEq did not follow the last move
    af_search_kFailRunBestAtEnd = 0x4000,  // ... the run's best point at an end of the visited range
    af_search_kFailCoverage = 0x8000,      // ... the fitted peak lacks coverage on one side
    af_search_kFailInputEnd = 0x10000,     // ended at once by the input
};

// Version words. setConfig writes the first three; setInfo writes all five.
struct af_search_Info {
    uint32_t version;        // af_search_kVersion
    uint32_t handleSize;     // af_search_kHandleSize
    uint32_t handleSizeMax;  // af_search_kHandleSizeMax
    uint32_t adapterVersion;
    uint32_t hostVersion;
};
static_assert(sizeof(af_search_Info) == 20, "af_search_Info is 20 bytes");

// The search's configuration, all from the caller. Percentages refer to totalDistance.
struct af_search_Config {
    int32_t stepSizeMaxStart;      // % of totalDistance one move may cover outside the search range
    int32_t stepSizeMaxSearch;     // % of totalDistance that makes one search step
    int32_t totalDistance;         // lens travel the percentages refer to, DAC units
    int32_t modeFlag;              // algorithm switches; 0x2 selects the one-shot step
    int32_t boundaryMinExtension;  // % zone above dacValidMin where a peak lies on the boundary (0: stepSizeMaxSearch)
    int32_t boundaryMaxExtension;  // % zone below dacValidMax, likewise
};
static_assert(sizeof(af_search_Config) == 24, "af_search_Config is 24 bytes");

// One search's limits and thresholds. Stored with dacSearchMin raised to at least dacValidMin
// and dacSearchMax lowered to at most dacValidMax.
struct af_search_SearchParam {
    int32_t dacValidMin;        // lens range that may be driven
    int32_t dacValidMax;
    int32_t dacSearchMin;       // range to be searched
    int32_t dacSearchMax;
    int32_t dacSearchInnerMin;  // inner range; outside it (inside the search range) full steps; 0 = none
    int32_t dacSearchInnerMax;
    int32_t dacFail;            // where to drive when the search fails
    int32_t searchDir;          // 1 up, -1 down, 0 automatic
    int32_t searchSpeed;        // % applied to the search step
    int32_t fvRatioFlat;        // %
    int32_t fvRatioSharp;       // %
    int32_t fvRatioSub;         // %
    float fvDiffMinFlat;        // FV differences
    float fvDiffMinSharp;
    float fvDiffMinSub;
    int32_t dacStepSizeLimited;  // largest move per frame, DAC units; 0 = no limit
};
static_assert(sizeof(af_search_SearchParam) == 64, "af_search_SearchParam is 16 words");
static_assert(offsetof(af_search_SearchParam, fvDiffMinFlat) == 48, "fvDiffMinFlat at 48");

// One frame's measurement.
struct af_search_Input {
    int32_t dacCurr;     // lens position of the frame
    int32_t dacEq;       // equivalent lens position; the local curve is fitted over it
    float fv;
    uint32_t inputFlag;  // bit 0, 1, 2: see the search step
};
static_assert(sizeof(af_search_Input) == 16, "af_search_Input is 16 bytes");

// One frame's answer.
struct af_search_Output {
    int32_t pointCount;    // process calls since init
    int32_t dacNext;       // lens position for the next frame
    int32_t dacBest;       // best position known
    int32_t searchDir;     // sign of dacNext - dacCurr
    int32_t isFinished;
    int32_t failFlag;      // decision reasons
    int32_t dacReturnMin;  // where the FV drop below the peak was first confirmed; 0 = not yet
    int32_t dacReturnMax;  // likewise above the peak
    int32_t isFailed;      // ended without a usable peak; dacNext = dacBest = dacFail
};
static_assert(sizeof(af_search_Output) == 36, "af_search_Output is nine words");

// The curve values kept after each step and printed on the Process line.
struct af_search_CurveInfo {
    float fvSharpLeft;
    float fvSharpRight;
    float fvSharpTrough;
    float fvSharpPeak;
    float fvFlatLeft;
    float fvFlatRight;
    float fvFlatTrough;
    float fvFlatPeak;
    float determinationGlobal;
    float determinationLocal;
};
static_assert(sizeof(af_search_CurveInfo) == 40, "af_search_CurveInfo is ten floats");

// When a search was initialised: local time "YYYYMMDDhhmmss" (empty when the time could not be
// had) and the number of earlier inits within that second, modulo 100, counted process-wide.
struct af_search_TimeStamp {
    char tag[16];
    int32_t sequence;
};
static_assert(sizeof(af_search_TimeStamp) == 20, "af_search_TimeStamp is 20 bytes");

// ---- the step's working records, kept in the state ----

// A ranked point. A rank whose position is 0 is empty.
struct af_search_Rank {
    int32_t index;
    int32_t position;
    float fv;
};

// The points of one search, in arrival order, with the three lowest-FV and highest-FV points.
struct af_search_PointList {
    int32_t count;  // 0..af_search_kMaxPoints
    int32_t position[af_search_kMaxPoints];
    int32_t dacEq[af_search_kMaxPoints];
    float fv[af_search_kMaxPoints];
    uint32_t flags[af_search_kMaxPoints];      // each point's inputFlag
    af_search_Rank lowest[af_search_kRanks];   // ascending FV
    af_search_Rank highest[af_search_kRanks];  // descending FV
};
static_assert(sizeof(af_search_PointList) == 1100, "af_search_PointList is 1,100 bytes");

// The current run of points moving in one direction.
struct af_search_Run {
    int32_t length;
    af_search_Rank lowest;   // its lowest-FV point
    af_search_Rank highest;  // its highest-FV point
};

// Where the search stands.
struct af_search_Progress {
    int32_t callCount;  // the output's pointCount
    int32_t dacPrev;    // previous dacCurr; 0 = none
    int32_t started;    // a point inside the search range has been seen
    int32_t peakFound;
    int32_t direction;  // 1, -1, 0
    int32_t frontier;   // the current point widened the visited range
    int32_t lowConfirmed;
    int32_t highConfirmed;
    int32_t visitedMin;  // positions visited since the start
    int32_t visitedMax;
    int32_t visitedEqMin;  // dacEq visited since the start
    int32_t visitedEqMax;
    int32_t windowLow;  // positions whose points enter the local fit
    int32_t windowHigh;
    int32_t nextDown;
    int32_t nextUp;
    int32_t returnMin;  // where each side was first confirmed by an FV drop
    int32_t returnMax;
    int32_t highForced;    // markers
    int32_t clusterFired;
    int32_t slopeFired;
    int32_t inputSeen;
    int32_t reversal;
    uint32_t decision;  // the post-peak decision bits that leave in failFlag
};

// The fits of the last step: a local quadratic over dacEq near the current point or the peak,
// and a global line over the positions of all points.
struct af_search_FitResult {
    double local[3];  // c0 + c1 x + c2 x^2
    double determinationLocal;  // adjusted
    int32_t localEqMin;  // lowest and highest dacEq of the points the local fit used; 0 = none
    int32_t localEqMax;
    double global[2];  // c0 + c1 x
    double determinationGlobal;  // adjusted
};

// A curve evaluated at its ends, trough and peak.
struct af_search_Evaluation {
    int32_t left;
    int32_t right;
    int32_t trough;
    int32_t peak;
    double fvLeft;
    double fvRight;
    double fvTrough;
    double fvPeak;
};

// The one-shot step's record.
struct af_search_OneShot {
    int32_t direction;
    int32_t dacMin;  // lowest and highest dacCurr seen; 0 = unset
    int32_t dacMax;
    int32_t lowerIsLeft;
    int32_t lowerPosition;  // the two side minima
    int32_t otherPosition;
    float lowerRatio;  // their FVs over the peak FV
    float otherRatio;
    float lowerDiff;  // the peak FV less theirs
    float otherDiff;
    int32_t bothSides;
    int32_t oneSide;
    int32_t lowEndDone;
    int32_t highEndDone;
    int32_t proposed;
    int32_t reserved;
    double coefficients[3];  // the three-point fit
    double determination;
};

// Everything one search keeps; af_search_init clears it whole.
struct af_search_State {
    af_search_TimeStamp stamp;  // first: the debug information copies these 20 bytes
    af_search_SearchParam searchParam;
    af_search_Input input;  // the last frame's
    af_search_Output output;
    af_search_PointList points;
    af_search_Run run;
    af_search_Progress progress;
    af_search_FitResult fit;
    af_search_Evaluation sharp;
    af_search_Evaluation flat;
    af_search_CurveInfo curve;
    af_search_OneShot oneShot;
    uint8_t reserved[8];
};
static_assert(sizeof(af_search_State) == 1664, "af_search_State is 1,664 bytes");
static_assert(offsetof(af_search_State, fit) % 8 == 0, "the fit results are aligned");

// One search handle. The workspace is the curve fitting's scratch space: 64 x values, 64 y
// values, then three work matrices of 192 doubles each (64 points by 3 coefficients).
struct af_search_Handle {
    char idText[20];  // the handle's own address ("%p"); opens every parameter line
    af_search_LogFn log;  // null: no log output at all
    af_search_Info info;
    uint32_t status;  // af_search_kS...
    af_search_Config config;
    af_search_State state;
    double workspace[af_search_kWorkspaceSize];
};
static_assert(sizeof(void*) != 8 || sizeof(af_search_Handle) == af_search_kHandleSize, "handle is 7,376 bytes");
static_assert(sizeof(void*) != 8 || offsetof(af_search_Handle, log) == 24, "log at 24");
static_assert(sizeof(void*) != 8 || offsetof(af_search_Handle, info) == 32, "info at 32");
static_assert(sizeof(void*) != 8 || offsetof(af_search_Handle, status) == 52, "status at 52");
static_assert(sizeof(void*) != 8 || offsetof(af_search_Handle, config) == 56, "config at 56");
static_assert(sizeof(void*) != 8 || offsetof(af_search_Handle, state) == 80, "state at 80");
static_assert(sizeof(void*) != 8 || offsetof(af_search_Handle, workspace) == 1744, "workspace at 1,744");

// One debug-command callback of the auto-focus core: fills the reply (values[0] the command id)
// from the parsed command and returns a dbResult.
typedef int32_t (*af_search_Callback)(void* context, const cam_debug_msg* command, cam_debug_msg* reply);

struct af_search_CallbackPair {
    af_search_Callback function;
    void* context;  // the device's Main module slot
};

enum : int32_t { af_search_kCallbackCount = 35 };

// What the auto-focus core hands the search adapter at initialisation. The pairs serve, in this
// order, the debug commands DBParamReload (3), DBIDAssign (4), AFDacAccess (6), InfoGet (7),
// PropReset (8), then AFAiSeg (9) .. AFZoomTrackMode (38) one each in id order.
struct af_search_Interface {
    const af_search_View* tuning;  // null: the adapter's built-in defaults
    cam_debug_channel* channel;   // where the adapter registers its command handlers
    af_search_Handle* handle;
    int32_t mode;                 // 0 or 1 (anything else is stored as 0); nothing reads it
    int32_t hostVersion;          // the auto-focus library's revision
    af_search_CallbackPair callbacks[af_search_kCallbackCount];
};
static_assert(sizeof(void*) != 8 || sizeof(af_search_Interface) == 592, "af_search_Interface is 592 bytes");
static_assert(sizeof(void*) != 8 || offsetof(af_search_Interface, callbacks) == 32, "callbacks at 32");

// ---- lifecycle ----

uint32_t af_search_getHandleSize();
uint32_t af_search_getVersion();
// A zeroed handle from the heap; *handle is null when none could be had (6).
int32_t af_search_create(af_search_Handle** handle);
// Frees *handle and nulls it; a null *handle is fine (0).
int32_t af_search_destroy(af_search_Handle** handle);
// Null log: no output at all.
int32_t af_search_setLogFunction(af_search_Handle* handle, af_search_LogFn log);
int32_t af_search_setInfo(af_search_Handle* handle, const af_search_Info* info);
// From any status to af_search_kSConfig: a new configuration needs a new init.
int32_t af_search_setConfig(af_search_Handle* handle, const af_search_Config* config);
// Clears the state, stores the parameters, stamps the time: af_search_kSInit.
int32_t af_search_init(af_search_Handle* handle, const af_search_SearchParam* param);
// Replaces the parameters of the running search, keeping its state.
int32_t af_search_setSearch(af_search_Handle* handle, const af_search_SearchParam* param);
// One frame: the input is kept, one step runs, the state's output is copied to output.
int32_t af_search_process(af_search_Handle* handle, const af_search_Input* input, af_search_Output* output);

// ---- step sizes (DAC units, at least 1) ----

// speed % of the base step (percent % of distance, at least 1), rounded in single precision.
int32_t af_search_scaleStepSize(int32_t percent, int32_t distance, int32_t speed);
// The search step of the configured handle at the search's speed; 1 for a null handle.
int32_t af_search_getStepSize(const af_search_Handle* handle);
// The base step alone; 1 for a null handle.
int32_t af_search_getBaseStepSize(const af_search_Handle* handle);

// ---- accessors: null for a null handle ----

const uint32_t* af_search_getStatus(const af_search_Handle* handle);
const char* af_search_getIdText(const af_search_Handle* handle);
const af_search_Info* af_search_getInfo(const af_search_Handle* handle);
const af_search_Config* af_search_getConfig(const af_search_Handle* handle);
const af_search_State* af_search_getState(const af_search_Handle* handle);
const af_search_SearchParam* af_search_getSearchParam(const af_search_Handle* handle);
const af_search_Input* af_search_getInput(const af_search_Handle* handle);
const af_search_Output* af_search_getOutput(const af_search_Handle* handle);
const af_search_PointList* af_search_getStateRecord(const af_search_Handle* handle);
const af_search_CurveInfo* af_search_getCurveInfo(const af_search_Handle* handle);

// What the debug information copies of a search at the end of a frame, in one answer: views into
// the handle, valid until the search is next called.
struct af_search_DebugRecord {
    const af_search_PointList* points;
    const af_search_Config* config;
    const af_search_Info* info;
    const char* idText;
    const af_search_SearchParam* param;
    const af_search_TimeStamp* stamp;
};
// false (and the record cleared) for a null handle or record.
bool af_search_getDebugRecord(const af_search_Handle* handle, af_search_DebugRecord* out);
