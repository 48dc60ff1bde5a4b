// The Hybrid module's device slots and texts.
#include "af_hybrid.h"
#include "af_slot.h"

namespace {

// Binds the Hybrid module's data to the shared slot code: the four functions at the end forward to
// it with this module's kind and slot table.
const af_SlotTexts kTexts = {
    "[AF_Create][Hybrid] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail state %d data %p\n",
    "OK! state %d data %p size %d\n",
    "[AF_Delete][Hybrid] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "NOT created or already release. %d.\n",
};
void stamp(void* buf, uint32_t device) { static_cast<af_Hybrid_Data*>(buf)->device = static_cast<int32_t>(device); }
// The size given here is that of the whole module state, and `stamp` writes the device number into
// the buffer as that state, so both must name the same type.
const af_SlotKind kKind = {kAfSlotB1, sizeof(af_Hybrid_Data), &kTexts, stamp, nullptr};
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_Hybrid(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Hybrid(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_Hybrid_Data* AF_GetBuf_Hybrid(uint32_t device) { return static_cast<af_Hybrid_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_Hybrid(uint32_t device) { return af_slot_state(g_slots, device); }
