// The core's camera-debug commands and the per-frame reader of the slot properties.
#include "af_debug_callbacks.h"
#include "af_device.h"

#include "af_db_DBHandle.h"
#include "af_init.h"
#include "af_main.h"
#include "af_param_update.h"
#include "af_property.h"
#include "af_slot.h"

namespace {

// Words a request or reply may hold, the command id included.
constexpr int32_t kMaxRequestWords = CAM_DEBUG_MAX_VALUES;
// Values a read reply has room for after the command id.
constexpr int32_t kMaxReadValues = CAM_DEBUG_MAX_VALUES - 1;

// The device whose Main buffer `context` is; null for anything else.
af_Main_Data* main_of(void* context) {
    // The first word of a Main buffer is its device id, so that word is read before the context is
    // known to be one: the context must point at readable memory of at least that size. The id
    // alone proves nothing, so the last step also requires the context to be the very buffer
    // registered for that device.
    if (!context) return nullptr;
    const int32_t device = *static_cast<const int32_t*>(context);
    if (device < 0 || device >= static_cast<int32_t>(kAfDeviceCount)) return nullptr;
    af_Main_Data* main = AF_GetBuf_Main(static_cast<uint32_t>(device));
    return main == context ? main : nullptr;
}

// The checks every callback makes first.
af_Main_Data* checked(void* context, const cam_debug_msg* request, const cam_debug_msg* reply) {
    // Only the upper limit of the count is tested here. Callbacks that depend on the request's
    // values test the lower limit themselves.
    if (!request || !reply || request->count > kMaxRequestWords) return nullptr;
    return main_of(context);
}

// Clears the whole reply before it reads the command id, so request and reply must be separate
// records. All three values are written whatever the count is; the count, which includes the id,
// tells the reader how many of them belong to the answer.
void answer(cam_debug_msg* reply, const cam_debug_msg* request, int32_t count, int32_t v1, int32_t v2 = 0,
            int32_t v3 = 0) {
    *reply = {};
    reply->count = count;
    reply->values[0] = request->values[0];
    reply->values[1] = v1;
    reply->values[2] = v2;
    reply->values[3] = v3;
}

// The per-frame properties of slots 5..34, one per value, in slot order, with their defaults.
struct SlotProperty {
    int32_t slot;
    // The index within the slot's values, not the value of the property.
    int32_t value;
    const char* name;
    int32_t default_value;
};
// A slot that gains a value needs its row at the matching place in this table, or the build stops
// at the check below.
constexpr SlotProperty kSlotProperties[] = {
    {5, 0, "vendor.debug.af.aiseg", 0},
    {6, 0, "vendor.debug.af.BackJumpR0", 0},
    {6, 1, "vendor.debug.af.BackJumpX0", 0},
    {7, 0, "vendor.debug.af.lens.pushDac", 0},
    {7, 1, "vendor.debug.af.lens.pushTrig", 0},
    {8, 0, "vendor.debug.af.ContiFS", 0},
    {9, 0, "vendor.debug.af.localfullscan", 0},
    {10, 0, "vendor.debug.af.localfullscan.dual", 0},
    {10, 1, "vendor.debug.af.localfullscan.width", 3},
    {10, 2, "vendor.debug.af.localfullscan.height", 3},
    {10, 3, "vendor.debug.af.localfullscan.auto", 0},
    {11, 0, "vendor.debug.af.fullscan.step", -1},
    {12, 0, "vendor.debug.af.lens.disable", 0},
    {12, 1, "vendor.debug.af.lens.position", -1},
    {13, 0, "vendor.debug.afcalib.ScanMode", 0},
    {13, 1, "vendor.debug.afcalib.Interval", 4},
    {13, 2, "vendor.debug.afcalib.Range", 60},
    {14, 0, "vendor.debug.afcalib.trig", 0},
    {15, 0, "vendor.debug.af.setFilter", -1},
    {16, 0, "vendor.debug.afcalib.MinThr", 3000},
    {17, 0, "vendor.debug.af.setHwSGG", 0},
    {18, 0, "vendor.debug.isd.collect", 0},
    {19, 0, "vendor.debug.af.frame", 0},
    {20, 0, "vendor.debug.af.FrameInterval", 0},
    {21, 0, "vendor.debug.af.localfullscan.Range", 0},
    {22, 0, "vendor.debug.af.Lock", 0},
    {23, 0, "vendor.debug.af.LTCCaliDist", 0},
    {24, 0, "vendor.debug.af.LTCtuning1", 0},
    {24, 1, "vendor.debug.af.LTCtuning2", 0},
    {25, 0, "vendor.debug.af.lens.control", 0},
    {25, 1, "vendor.debug.af.lens.master", -1},
    {25, 2, "vendor.debug.af.lens.slave", -1},
    {26, 0, "vendor.debug.af.iscen.plscene", -1},
    {26, 1, "vendor.debug.af.isap.plscene", -1},
    {26, 2, "vendor.debug.af.is.plscene.enable", -1},
    {27, 0, "vendor.debug.af.setinf", 0},
    {27, 1, "vendor.debug.af.setAFTblPos", 0},
    {27, 2, "vendor.debug.af.setTargetPos", 0},
    {28, 0, "vendor.debug.af.AlgoState", 0},
    {29, 0, "vendor.debug.af.ShowItem", 0},
    {30, 0, "vendor.debug.afsync.mode", -1},
    {30, 1, "vendor.debug.afsync.OFF", -1},
    {31, 0, "vendor.debug.af.zeccalib", 0},
    {32, 0, "vendor.debug.af.zoom_manual", 0},
    {32, 1, "vendor.debug.af.zoom_manualaf", 0},
    {33, 0, "vendor.debug.af.zoom_target_factor", 0},
    {33, 1, "vendor.debug.af.zoom_smoothlevel", 0},
    {34, 0, "vendor.debug.af.zoomtrack.mode", -1},
};

// Walks the slots and their value counts with n running along the table: slot 5 takes row 0, the
// two values of slot 6 rows 1 and 2, and so on. A missing or misplaced row breaks the match, and
// surplus rows at the end show up as n being smaller than the table.
constexpr bool PropertiesCoverSlots() {
    int32_t n = 0;
    for (int32_t s = 5; s < kAfTuningSlotCount; ++s) {
        for (int32_t v = 0; v < kAfTuningSlotValueCount[s]; ++v, ++n) {
            if (kSlotProperties[n].slot != s || kSlotProperties[n].value != v) return false;
        }
    }
    return n == sizeof kSlotProperties / sizeof kSlotProperties[0];
}
static_assert(PropertiesCoverSlots(), "one property per value of slots 5..34, in slot order");

}  // namespace

// A request with the id alone reads the slot, and one with values writes it. The reply of a write
// holds only the values written, read back from the slot, and not the whole slot.
int32_t afc_accessTuningSlot(void* context, const cam_debug_msg* request, cam_debug_msg* reply, int32_t slot) {
    af_Main_Data* main = checked(context, request, reply);
    if (!main || request->count < 1) return InvalidParam;
    // The null test has to precede the lookup below, which uses the slot as an array index.
    int32_t* values = af_TuningSlotValues(&main->slots, slot);
    if (!values) return InvalidParam;
    const int32_t count = kAfTuningSlotValueCount[slot];
    int32_t n = 0;
    if (request->count == 1) {
        // Leaves room for the command id, so that the id and the values together fit the reply.
        n = count < kMaxReadValues ? count : kMaxReadValues;
    } else {
        // Surplus values are ignored and missing ones leave the slot's words as they are. For slot
        // 10 with its four values, a request count of 3 writes the first two and answers with a
        // count of 3; a count of 8 writes four and answers with 5.
        n = count < request->count - 1 ? count : request->count - 1;
        for (int32_t i = 0; i < n; ++i) values[i] = request->values[1 + i];
    }
    // Taken before the reply is cleared, after the request's values have been stored.
    const int32_t id = request->values[0];
    *reply = {};
    reply->values[0] = id;
    for (int32_t i = 0; i < n; ++i) reply->values[1 + i] = values[i];
    reply->count = n + 1;
    return Success;
}

// Drops the cached set named by the two values, loads the data again for the row the handle
// currently has, and has the device take the parameters over. A failing database step returns its
// own result at once, with the reply unwritten and the parameters not updated.
int32_t afc_reloadDBParam(void* context, const cam_debug_msg* request, cam_debug_msg* reply) {
    af_Main_Data* main = checked(context, request, reply);
    // Both values are needed: a shorter request would name a set it does not hold.
    if (!main || request->count < 3) return InvalidParam;
    const int32_t a = request->values[1];
    const int32_t b = request->values[2];
    int32_t result = af_db_clearCacheParam(main->db.handle, a, b);
    if (result != Success) return result;
    result = af_db_loadDataFromParamID(main->db.handle, af_db_getParamMapOrgPtr(main->db.handle), &main->db.group);
    if (result != Success) return result;
    // The row is fetched again after the load and before the update, so that Main does not go on
    // with the pointer from before the reload.
    main->db.row = af_db_getParamMapOrgPtr(main->db.handle);
    afc_updateParameter(af_Device(static_cast<uint32_t>(main->device)), nullptr);
    answer(reply, request, 3, a, b);
    return Success;
}

// With the id alone it reports the parameter id of the current row, or InvalidParam when there is
// no handle or no row. With a value it loads the set of that id and updates the device's
// parameters; further values are ignored.
int32_t afc_assignDBParamID(void* context, const cam_debug_msg* request, cam_debug_msg* reply) {
    af_Main_Data* main = checked(context, request, reply);
    if (!main || request->count < 1) return InvalidParam;
    if (request->count == 1) {
        const config::af_ParamMap* row = main->db.handle ? af_db_getParamMapOrgPtr(main->db.handle) : nullptr;
        if (!row) return InvalidParam;
        answer(reply, request, 2, row->af_ParamID);
        return Success;
    }
    // All other members stay zero, so the parameter id is the only thing the request contributes
    // to the lookup.
    config::af_ParamMap row = {};
    row.af_ParamID = request->values[1];
    const int32_t result = af_db_loadDataFromParamID(main->db.handle, &row, &main->db.group);
    if (result != Success) return result;
    main->db.row = af_db_getParamMapOrgPtr(main->db.handle);
    afc_updateParameter(af_Device(static_cast<uint32_t>(main->device)), nullptr);
    answer(reply, request, 2, request->values[1]);
    return Success;
}

int32_t afc_cbDBParamReload(void* context, const cam_debug_msg* request, cam_debug_msg* reply) {
    return afc_reloadDBParam(context, request, reply);
}

int32_t afc_cbDBIDAssign(void* context, const cam_debug_msg* request, cam_debug_msg* reply) {
    return afc_assignDBParamID(context, request, reply);
}

// The answer is the focus position of the last results and not an echo of the value written, so a
// write cannot be confirmed from its reply.
int32_t afc_cbAFDacAccess(void* context, const cam_debug_msg* request, cam_debug_msg* reply) {
    af_Main_Data* main = checked(context, request, reply);
    if (!main) return InvalidParam;
    // A request that holds a value writes it; one without (count 0) writes nothing.
    if (request->count >= 2) main->slots.zoom_track_dac_info[1] = request->values[1];
    answer(reply, request, 2, main->results.output.focus_pos);
    return Success;
}

int32_t afc_cbInfoGet(void* context, const cam_debug_msg* request, cam_debug_msg* reply) {
    if (!checked(context, request, reply)) return InvalidParam;
    answer(reply, request, 2, kAfRevision);
    return Success;
}

// A request of the wrong length is reported inside the reply: the function still returns Success,
// and the first value after the id carries InvalidParam. Only requests that fail the common checks
// return an error.
int32_t afc_cbPropReset(void* context, const cam_debug_msg* request, cam_debug_msg* reply) {
    if (!checked(context, request, reply)) return InvalidParam;
    if (request->count == 1) {
        af_ResetPropertyCache();
        answer(reply, request, 2, Success);
    } else {
        answer(reply, request, 2, InvalidParam);
    }
    return Success;
}

// The callback signature has no place for a slot number, so each list entry gets a function of its
// own with the slot fixed in it.
#define AF_DEFINE_SLOT_CALLBACK(name, slot)                                                     \
    int32_t afc_cb##name(void* context, const cam_debug_msg* request, cam_debug_msg* reply) { \
        return afc_accessTuningSlot(context, request, reply, slot);                            \
    }
AF_SLOT_CALLBACKS(AF_DEFINE_SLOT_CALLBACK)
#undef AF_DEFINE_SLOT_CALLBACK

void afc_fillSearchCallbacks(af_search_CallbackPair pairs[af_search_kCallbackCount], void* context) {
// Expands the same list to function names only, which keeps the table in step with the functions
// defined above.
#define AF_SLOT_PAIR(name, slot) afc_cb##name,
    static const af_search_Callback kCallbacks[af_search_kCallbackCount] = {
        afc_cbDBParamReload, afc_cbDBIDAssign, afc_cbAFDacAccess, afc_cbInfoGet, afc_cbPropReset,
        AF_SLOT_CALLBACKS(AF_SLOT_PAIR)};
#undef AF_SLOT_PAIR
    // All pairs share one context. It has to be the device's Main buffer, since main_of refuses
    // anything else and every callback would then answer InvalidParam.
    for (int32_t i = 0; i < af_search_kCallbackCount; ++i) pairs[i] = {kCallbacks[i], context};
}

// The autotest word is refreshed on every call, ahead of the debug switch. With the switch off the
// slots keep their contents, including values written by a slot command; with it on, each call
// overwrites slots 5 to 34, so such a value lasts only until the next call.
void afc_readDebugProperties(const af_Device& dev) {
    af_Main_Data* main = dev.main;
    if (!main) return;
    main->locks.init.autotest = af_GetProperty(dev.id, AF_PROP_AUTOTESTTOOL_ENABLE, 0);
    if (af_GetProperty(dev.id, AF_PROP_DEBUG_ENABLE, 0) == 0) return;
    for (const SlotProperty& p : kSlotProperties) {
        // The slot and index need no test here because the table was checked against the slot
        // layout at compile time.
        af_TuningSlotValues(&main->slots, p.slot)[p.value] = af_GetPropertyByName(dev.id, p.name, p.default_value);
    }
}
