// The SyncAF module's device slots and texts.
#include "af_syncaf.h"
#include "af_slot.h"

namespace {

// Binds the generic slot operations to this module's buffer type, texts and one table of slots.
// The texts are matched by position, creation's five before deletion's four, so keep their order
// and format specifiers.
const af_SlotTexts kTexts = {
    "[AF_Create][SyncAF] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][SyncAF] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_SyncAF_Data), &kTexts, nullptr, nullptr};
// Shared by the four functions below, so the getters look in the same table that create and delete
// work on.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_SyncAF(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_SyncAF(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
// The cast relies on kKind sizing the buffer from this same struct.
af_SyncAF_Data* AF_GetBuf_SyncAF(uint32_t device) { return static_cast<af_SyncAF_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_SyncAF(uint32_t device) { return af_slot_state(g_slots, device); }
