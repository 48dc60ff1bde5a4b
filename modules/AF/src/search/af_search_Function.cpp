/*
 * Runs a focus search through one handle that holds its configuration, parameters, state and
 * scratch space. The status enforces the order: af_search_setConfig, af_search_init, then
 * af_search_process for each frame. Processing stores the input in the state, lets one step
 * function work on the handle alone, and copies the state's output to the caller. The helper fail
 * turns a refused check into its result code and, with a log function set, an error line. The
 * getters hand out read-only pointers into the same handle.
 */
#include "af_search_Function.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "af_search_Move.h"
#include "af_search_Step.h"
#include "af_search_Text.h"
#include "af_search_Time.h"

namespace {

// "[ERROR] <operation>()->(<result name>): (<condition>) in <source>(<line>)"
constexpr char kErrorLine[] = "[ERROR] %s()->(%s): (%s) in %s(%d)\n";
constexpr char kSourcePath[] = "modules/AF/src/search/af_search_Function";
constexpr char kLogFunctionLine[] = "[af_search] %p version %d size %d sizeMax %d\n";

// A failed check as its error line names it. The line numbers name the checks for the tools that
// read these lines; they stay when code moves.
struct Check {
    const char* operation;
    int32_t result;
    const char* condition;
    int line;
};
// The condition strings are printed, not evaluated: when a test below changes, its text here has
// to be changed by hand.
constexpr Check kSetInfoParam = {"af_search_setInfo", InvalidParam, "!param", 89};
constexpr Check kSetConfigParam = {"af_search_setConfig", InvalidParam, "!param", 96};
constexpr Check kInitParam = {"af_search_init", InvalidParam, "!param", 111};
constexpr Check kInitStatus = {"af_search_init", FlowError, "handle->status < af_search_kSConfig", 112};
constexpr Check kSetSearchStatus = {"af_search_setSearch", FlowError, "handle->status < af_search_kSInit", 125};
constexpr Check kProcessParam = {"af_search_process", InvalidParam, "!input || !output", 135};
constexpr Check kProcessStatus = {"af_search_process", FlowError, "handle->status < af_search_kSInit", 136};

// Logs the check's line when the handle has a log function; returns the check's result.
int32_t fail(const af_search_Handle* handle, const Check& check) {
    // Callers test the handle for null first, since it is dereferenced here.
    if (handle->log) {
        handle->log(kErrorLine, check.operation, db_resultName(check.result), check.condition, kSourcePath,
                    check.line);
    }
    return check.result;
}

// The parameters as a search keeps them: the search range inside the valid range.
af_search_SearchParam clamped(const af_search_SearchParam& param) {
    af_search_SearchParam p = param;
    // Only the search limits are tightened: valid 100..900 with search 50..1000 is kept as
    // 100..900. The inner range and dacFail pass through as given.
    p.dacSearchMin = std::max(p.dacSearchMin, p.dacValidMin);
    p.dacSearchMax = std::min(p.dacSearchMax, p.dacValidMax);
    return p;
}

}  // namespace

uint32_t af_search_getHandleSize() { return af_search_kHandleSize; }

uint32_t af_search_getVersion() { return af_search_kVersion; }

// The zeroing matters: status 0 is af_search_kSCreated and a null log means no output, so the new
// handle can go straight to af_search_setConfig.
int32_t af_search_create(af_search_Handle** handle) {
    if (!handle) return InvalidParam;
    *handle = static_cast<af_search_Handle*>(std::calloc(1, sizeof(af_search_Handle)));
    return *handle ? Success : InsufficientMemory;
}

// Only for handles from af_search_create, since the block goes to free. Nulling the pointer turns
// a second call through it into a no-op, as free accepts null.
int32_t af_search_destroy(af_search_Handle** handle) {
    if (!handle) return InvalidParam;
    std::free(*handle);
    *handle = nullptr;
    return Success;
}

int32_t af_search_setLogFunction(af_search_Handle* handle, af_search_LogFn log) {
    if (!handle) return InvalidParam;
    handle->log = log;
    if (log) {
        // The casts give the variadic call the pointer and int arguments that %p and %d expect.
        log(kLogFunctionLine, static_cast<void*>(handle), static_cast<int>(af_search_kVersion),
            static_cast<int>(af_search_kHandleSize), static_cast<int>(af_search_kHandleSizeMax));
    }
    return Success;
}

// Works in any status and replaces all five words; the first three last only until the next
// af_search_setConfig writes its own.
int32_t af_search_setInfo(af_search_Handle* handle, const af_search_Info* info) {
    if (!handle) return InvalidParam;
    if (!info) return fail(handle, kSetInfoParam);
    handle->info = *info;
    return Success;
}

int32_t af_search_setConfig(af_search_Handle* handle, const af_search_Config* config) {
    if (!handle) return InvalidParam;
    if (!config) return fail(handle, kSetConfigParam);
    handle->info.version = af_search_kVersion;
    handle->info.handleSize = af_search_kHandleSize;
    handle->info.handleSizeMax = af_search_kHandleSizeMax;
    // Clears the whole field so that the bytes behind the terminator are zero, whatever an earlier
    // text left there.
    std::memset(handle->idText, 0, sizeof handle->idText);
    std::snprintf(handle->idText, sizeof handle->idText, "%p", static_cast<void*>(handle));
    handle->config = *config;
    // Also from kSInit: a new configuration needs a new init.
    handle->status = af_search_kSConfig;
    if (handle->log) af_search_printConfig(handle->log, handle->idText, &handle->config);
    return Success;
}

int32_t af_search_init(af_search_Handle* handle, const af_search_SearchParam* param) {
    if (!handle) return InvalidParam;
    if (!param) return fail(handle, kInitParam);
    // A less-than test, so a handle already in af_search_kSInit may be initialised again without a
    // new configuration.
    if (handle->status < af_search_kSConfig) return fail(handle, kInitStatus);
    // The caller may pass the handle's own parameters back (a re-init after a search): copy first.
    const af_search_SearchParam p = clamped(*param);
    std::memset(&handle->state, 0, sizeof handle->state);
    handle->state.searchParam = p;
    handle->status = af_search_kSInit;
    // Has to follow the memset, which would wipe the stamp, and precede the log line that prints
    // it.
    af_search_stampTime(&handle->state.stamp);
    if (handle->log) af_search_printInit(handle->log, handle->idText, &handle->state.stamp, &handle->state.searchParam);
    return Success;
}

int32_t af_search_setSearch(af_search_Handle* handle, const af_search_SearchParam* param) {
    if (!handle || !param) return InvalidParam;
    if (handle->status < af_search_kSInit) return fail(handle, kSetSearchStatus);
    handle->state.searchParam = clamped(*param);
    if (handle->log) {
        af_search_printSearch(handle->log, handle->idText, &handle->state.stamp, &handle->state.searchParam);
    }
    return Success;
}

int32_t af_search_process(af_search_Handle* handle, const af_search_Input* input, af_search_Output* output) {
    if (!handle) return InvalidParam;
    if (!input || !output) return fail(handle, kProcessParam);
    if (handle->status < af_search_kSInit) return fail(handle, kProcessStatus);
    af_search_State& state = handle->state;
    state.input = *input;
    // Step body: one step of the search algorithm (af_search_Step.h), the one-shot or the full search.
    if (handle->config.modeFlag & af_search_kModeOneShot) {
        // Only bit 0x2 is tested, so the other switches do not affect the choice: modeFlag 0x42
        // comes here, 0x40 takes the full search.
        af_search_stepOneShot(handle);
    } else {
        af_search_stepSearch(handle);
    }
    if (handle->log) {
        af_search_printProcess(handle->log, handle->idText, &state.stamp, &state.input, &state.output, &state.curve);
    }
    *output = state.output;
    // Success means that a step ran; whether the search has ended or failed is told by isFinished
    // and isFailed in the output.
    return Success;
}

const uint32_t* af_search_getStatus(const af_search_Handle* handle) { return handle ? &handle->status : nullptr; }

const char* af_search_getIdText(const af_search_Handle* handle) { return handle ? handle->idText : nullptr; }

const af_search_Info* af_search_getInfo(const af_search_Handle* handle) { return handle ? &handle->info : nullptr; }

const af_search_Config* af_search_getConfig(const af_search_Handle* handle) {
    return handle ? &handle->config : nullptr;
}

const af_search_State* af_search_getState(const af_search_Handle* handle) { return handle ? &handle->state : nullptr; }

// Gives the stored, clamped parameters, whose search limits may differ from those the caller
// passed in.
const af_search_SearchParam* af_search_getSearchParam(const af_search_Handle* handle) {
    return handle ? &handle->state.searchParam : nullptr;
}

const af_search_Input* af_search_getInput(const af_search_Handle* handle) {
    return handle ? &handle->state.input : nullptr;
}

const af_search_Output* af_search_getOutput(const af_search_Handle* handle) {
    return handle ? &handle->state.output : nullptr;
}

// Returns the point list, not the whole state; af_search_init empties it.
const af_search_PointList* af_search_getStateRecord(const af_search_Handle* handle) {
    return handle ? &handle->state.points : nullptr;
}

bool af_search_getDebugRecord(const af_search_Handle* handle, af_search_DebugRecord* out) {
    if (!out) return false;
    *out = {};
    // Tested after the clearing, so a null handle leaves every pointer in the record null.
    if (!handle) return false;
    *out = {&handle->state.points, &handle->config,           &handle->info,
            handle->idText,        &handle->state.searchParam, &handle->state.stamp};
    return true;
}

const af_search_CurveInfo* af_search_getCurveInfo(const af_search_Handle* handle) {
    return handle ? &handle->state.curve : nullptr;
}
