// The Main module's device slots and texts.
#include "af_main.h"
#include "af_slot.h"

namespace {

// Entries are matched to the fields of af_SlotTexts by position, so the two null entries must keep
// their places or each later text moves to another field.
const af_SlotTexts kTexts = {
    nullptr,
    "[AF_Create][Main] fail! device id > %d\n",
    "[AF_Create][Main] fail! already created %d.\n",
    "[AF_Create][Main] fail! create buffer fail id %d state %d data %p\n",
    "[AF_Create][Main] OK! id %d state %d data %p size %d\n",
    nullptr,
    "[AF_Delete][Main] fail! device id > %d\n",
    "[AF_Delete][Main] dev %d. OK!\n",
    "[AF_Delete][Main] fail! NOT created %d.\n",
};
// Writes the device id into both fields of a Main buffer, so buf must be non-null and large enough
// for af_Main_Data.
void stamp(void* buf, uint32_t device) {
    af_Main_Data* main = static_cast<af_Main_Data*>(buf);
    main->device = static_cast<int32_t>(device);
    main->device_copy = static_cast<int32_t>(device);
}
const af_SlotKind kKind = {kAfSlotA, kAfMainDataSize, &kTexts, stamp, nullptr};
// Shared by the four functions below, so they all work on the same slots.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_Main(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Main(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_Main_Data* AF_GetBuf_Main(uint32_t device) { return static_cast<af_Main_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_Main(uint32_t device) { return af_slot_state(g_slots, device); }
