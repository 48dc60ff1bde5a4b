// The camera-debug commands the contrast-search adapter forwards to the core, and the per-frame
// property reader. Both write the device's tuning slots; the per-frame steps read them.
//
// Every callback takes the device's Main buffer as its context (its first word is the device
// id), a parsed request {count; command id; values} and the reply to fill, and returns a
// dbResult: 0, 2 for a null argument, a context that is no device's Main buffer or more than 10
// request words, or the database's own result.
#pragma once

#include <stdint.h>
#include "af_device.h"

#include "af_search_Function.h"
#include "cam_debug_channel.h"

// A slot command: a count of 1 reads the slot's values (at most 9), a larger count writes
// min(value count, count - 1) values and answers them. A count below 1 is refused with 2.
int32_t afc_accessTuningSlot(void* context, const cam_debug_msg* request, cam_debug_msg* reply, int32_t slot);

// DBParamReload {3, id, a, b}: drops set b of the cache (a = 0), reloads the current row's set
// and re-applies the tuning; a request without both values is refused.
int32_t afc_reloadDBParam(void* context, const cam_debug_msg* request, cam_debug_msg* reply);
// DBIDAssign: a read answers the current set id (2 without a row); a write loads the set of the
// first value and re-applies the tuning; an empty request is refused.
int32_t afc_assignDBParamID(void* context, const cam_debug_msg* request, cam_debug_msg* reply);

int32_t afc_cbDBParamReload(void* context, const cam_debug_msg* request, cam_debug_msg* reply);
int32_t afc_cbDBIDAssign(void* context, const cam_debug_msg* request, cam_debug_msg* reply);
// AFDacAccess: a request with a value sets the manual zoom-track focus target; answers the output
// focus position.
int32_t afc_cbAFDacAccess(void* context, const cam_debug_msg* request, cam_debug_msg* reply);
// InfoGet: answers the library's revision.
int32_t afc_cbInfoGet(void* context, const cam_debug_msg* request, cam_debug_msg* reply);
// PropReset: a read clears the property cache and answers 0; anything else answers 2.
int32_t afc_cbPropReset(void* context, const cam_debug_msg* request, cam_debug_msg* reply);

// The slot commands, slots 5..34 in slot order.
#define AF_SLOT_CALLBACKS(X)                                                                              \
    X(AFAiSeg, 5) X(AFBackJumpParam, 6) X(AFBracketShift, 7) X(AFContiFsEn, 8) X(AFFullScanMode, 9)      \
    X(AFFullScanParam, 10) X(AFFullScanStep, 11) X(AFGlobalCtrl, 12) X(AFHwCaliParam, 13)                 \
    X(AFHwCaliTrigger, 14) X(AFHwSetFilter, 15) X(AFHwSetMinThr, 16) X(AFHwSetSgg, 17)                    \
    X(AFInfScnDataEn, 18) X(AFInterval10, 19) X(AFIntervalN, 20) X(AFLocalScanRange, 21) X(AFLockEn, 22) \
    X(AFLtcSetDistInfo, 23) X(AFLtcTuning, 24) X(AFMultiCamCtrl, 25) X(AFPlSceneCheck, 26)                \
    X(AFSetConvgPos, 27) X(AFSetState, 28) X(AFShowInfoMode, 29) X(AFSyncParam, 30) X(AFZecCali, 31)      \
    X(AFZoomTrackDacInfo, 32) X(AFZoomTrackInfo, 33) X(AFZoomTrackMode, 34)
#define AF_DECLARE_SLOT_CALLBACK(name, slot) \
    int32_t afc_cb##name(void* context, const cam_debug_msg* request, cam_debug_msg* reply);
AF_SLOT_CALLBACKS(AF_DECLARE_SLOT_CALLBACK)
#undef AF_DECLARE_SLOT_CALLBACK

// The 35 pairs of the search interface in their order, each with `context`.
void afc_fillSearchCallbacks(af_search_CallbackPair pairs[af_search_kCallbackCount], void* context);

// The per-frame property reader: takes "vendor.autotesttool.enable" into the Main buffer and,
// while "vendor.debug.af.enable" is non-zero, every slot property by name into its slot, so that
// a channel write holds only while it is 0. Nothing without a Main buffer.
void afc_readDebugProperties(const af_Device& dev);
