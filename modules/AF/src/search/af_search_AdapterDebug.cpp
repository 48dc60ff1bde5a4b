// The adapter's start-up and the auto-focus library's camera-debug commands: the two on the
// search tuning answered here, the other 35 forwarded to the core's callbacks.
#include "af_search_Adapter.h"
#include "cam_debug_channel.h"
#include "share_path.h"

namespace {

// The adapter's version never reads below this, whatever the shared sources say.
constexpr int32_t kVersionFloor = 13134;

// Commands answered here; the rest of the library's commands go to the interface's pairs.
constexpr int32_t kFirstForwarded = DBParamReload;

// The interface pair serving a forwarded command: DBParamReload and DBIDAssign the first two,
// then AFDacAccess .. AFZoomTrackMode in id order (AWBParams has none); -1 for any other id.
int32_t pairOf(int32_t id) {
    if (id == DBParamReload || id == DBIDAssign) return id - DBParamReload;
    if (id >= AFDacAccess && id < CAM_DEBUG_CMD_COUNT) return id - AFDacAccess + 2;
    return -1;
}

// The override starts as a copy of the own block; false when there is neither.
bool ensureOverride(AFSearch_Data& a) {
    if (a.overrideInitialised) return true;
    if (!a.ownValid) return false;
    a.override = a.own;
    a.overrideInitialised = 1;
    return true;
}

// AFSearchParamsReset: the override becomes the own block again.
int32_t paramsReset(void* context, const cam_debug_msg* msg) {
    if (!context || !msg) return InvalidParam;
    AFSearch_Data& a = *static_cast<AFSearch_Data*>(context);
    if (a.ownValid) {
        a.override = a.own;
        a.overrideInitialised = 1;
    } else if (!a.overrideInitialised) {
        return Success;  // nothing to reset: no answer
    }
    cam_debug_clear_input(a.channel);
    const char* resultNames[LogicError + 1];
    for (int32_t r = Success; r <= LogicError; ++r) resultNames[r] = db_resultName(r);
    cam_debug_msg reply = {2, {AFSearchParamsReset, Success}};
    cam_debug_write_reply(a.channel, &reply, resultNames, LogicError + 1);
    return Success;
}

// AFSearchParams {index} reads, {index, value} writes a word of the override, which becomes the
// active block. An index outside the block reads word 0 and writes nothing.
int32_t params(void* context, const cam_debug_msg* msg) {
    if (!context || !msg) return InvalidParam;
    if (msg->count < 2) return InvalidParam;
    AFSearch_Data& a = *static_cast<AFSearch_Data*>(context);
    if (!ensureOverride(a)) return Success;  // no block to show: no answer
    a.overrideActive = 1;
    const int32_t i = msg->values[1];
    const bool inBlock = i >= 0 && i < AFSearch_kWordCount;
    if (inBlock && msg->count >= 3) AFSearch_WriteWord(a.override, i, msg->values[2]);
    const int32_t value = AFSearch_ReadWord(a.override, inBlock ? i : 0);
    cam_debug_clear_input(a.channel);
    cam_debug_msg reply = {3, {AFSearchParams, i, value}};
    cam_debug_write_reply(a.channel, &reply, AFSearch_kParamNames, AFSearch_kWordCount);
    return Success;
}

// Every other command: the core's callback fills the reply, written as numbers.
int32_t forward(void* context, const cam_debug_msg* msg) {
    if (!context || !msg || msg->count < 1) return InvalidParam;
    AFSearch_Data& a = *static_cast<AFSearch_Data*>(context);
    const int32_t pair = pairOf(msg->values[0]);
    if (pair < 0) return InvalidParam;
    const af_search_CallbackPair& cb = a.iface.callbacks[pair];
    if (!cb.function) return InvalidParam;
    cam_debug_msg reply = {};
    const int32_t result = cb.function(cb.context, msg, &reply);
    if (result != Success) return result;
    cam_debug_clear_input(a.channel);
    cam_debug_write_reply(a.channel, &reply, nullptr, 0);
    return Success;
}

}  // namespace

int32_t AFSearch_GetVersion() {
    int32_t r = share_getRevision();
    if (r < kVersionFloor + 1) r = kVersionFloor;
    const int32_t own = static_cast<int32_t>(af_search_getVersion());
    return r > own ? r : own;
}

int32_t AFSearch_Init(AFSearch_Data* adapter, const af_search_Interface* iface) {
    if (!adapter || !iface) return InvalidParam;
    AFSearch_Data& a = *adapter;
    a.iface = *iface;
    if (a.iface.mode != 0 && a.iface.mode != 1) a.iface.mode = 0;
    AFSearch_SetParams(&a, iface->tuning);
    a.channel = iface->channel;

    cam_debug_register(a.channel, AFSearchParamsReset, paramsReset, &a);
    cam_debug_register(a.channel, AFSearchParams, params, &a);
    for (int32_t id = kFirstForwarded; id < CAM_DEBUG_CMD_COUNT; ++id) {
        if (pairOf(id) >= 0) cam_debug_register(a.channel, id, forward, &a);
    }

    const af_search_Info* held = af_search_getInfo(a.iface.handle);
    if (held) {
        af_search_Info info = *held;
        info.adapterVersion = static_cast<uint32_t>(AFSearch_GetVersion());
        info.hostVersion = static_cast<uint32_t>(a.iface.hostVersion);
        af_search_setInfo(a.iface.handle, &info);
    }
    return Success;
}
