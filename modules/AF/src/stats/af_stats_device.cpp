// The Stats module's devices: the slot operations with their texts, and the getters by device id
// (the device's buffer looked up, 0 or nothing copied for a device without one).
#include "af_slot.h"
#include "af_stats.h"

// Gives callers that hold only a device id access to the statistics, and owns the slot table where
// each device's af_Stats_Data lives. Each getter looks the buffer up again on every call and
// passes it to the overload taking a buffer, or reads the field directly, so no pointer is kept
// between calls. A device's buffer has to be created before its values mean anything.
int64_t Stats_GetValue(uint32_t device, int32_t type, int32_t set, int32_t weight, int32_t index) {
    return Stats_GetValue(AF_GetBuf_Stats(device), type, set, weight, index);
}
int64_t Stats_GetValueOfSet(uint32_t device, int32_t type, int32_t set, int32_t index) {
    return Stats_GetValueOfSet(AF_GetBuf_Stats(device), type, set, index);
}
int64_t Stats_GetCurValue(uint32_t device, int32_t type, int32_t index) {
    return Stats_GetCurValue(AF_GetBuf_Stats(device), type, index);
}
int64_t Stats_GetCombinedValue(uint32_t device, int32_t win) { return Stats_GetCombinedValue(AF_GetBuf_Stats(device), win); }
uint64_t Stats_GetWinStat(uint32_t device, int32_t item, int32_t index) {
    return Stats_GetWinStat(AF_GetBuf_Stats(device), item, index);
}
void Stats_GetWinInfo(uint32_t device, char code, int32_t out[32]) { Stats_GetWinInfo(AF_GetBuf_Stats(device), code, out); }
// The buffer is checked here, so the overload is reached only with a real one; a device without a
// buffer reports width 0.
int32_t Stats_GetImageWidth(uint32_t device) {
    const af_Stats_Data* s = AF_GetBuf_Stats(device);
    return s ? Stats_GetImageWidth(s) : 0;
}
int32_t Stats_GetImageHeight(uint32_t device) {
    const af_Stats_Data* s = AF_GetBuf_Stats(device);
    return s ? Stats_GetImageHeight(s) : 0;
}
// Reads the count straight from the buffer, so it is the number of scene windows stored there at
// the moment of the call.
int32_t Stats_GetSceneWinNum(uint32_t device) {
    const af_Stats_Data* s = AF_GetBuf_Stats(device);
    return s ? s->scene_win_num : 0;
}

// The Stats module's device slots and texts.
namespace {

const af_SlotTexts kTexts = {
    nullptr,
    "[AF_Create][Stats] Created fail! device id > %d\n",
    "fail! already created %d.\n",
    "[AF_Create][Stats] fail! create buffer fail id %d state %d data %p\n",
    "[AF_Create][Stats] OK! id %d state %d data %p size %d\n",
    nullptr,
    "[AF_Delete][Stats] fail! device id > %d\n",
    "[AF_Delete][Stats] delete OK!\n",
    "fail! NOT created %d.\n",
};
// Writes the device id into the buffer, so code handed only the buffer can still tell which device
// it belongs to.
void stamp(void* buf, uint32_t device) { static_cast<af_Stats_Data*>(buf)->device = static_cast<int32_t>(device); }
// The size follows the struct, so a change to af_Stats_Data carries through to the slot without an
// edit here.
const af_SlotKind kKind = {kAfSlotC, sizeof(af_Stats_Data), &kTexts, stamp, nullptr};
// Creation, deletion and lookup all work on this one table, so they must keep using the same
// device ids.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_Stats(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Stats(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
// The result belongs to the slot table; fetch it again after a delete rather than keeping it.
af_Stats_Data* AF_GetBuf_Stats(uint32_t device) { return static_cast<af_Stats_Data*>(af_slot_buf(g_slots, device)); }
