// The Stats module's device slots and texts.
#include "af_stats.h"
#include "af_slot.h"

namespace {

// The entries are positional and serve as printf formats, so keep their order and the number and
// type of conversions in step with the arguments the shared slot code passes.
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
// Writes the slot's number into its buffer, so code holding just the buffer can tell its device.
void stamp(void* buf, uint32_t device) { static_cast<af_Stats_Data*>(buf)->device = static_cast<int32_t>(device); }
const af_SlotKind kKind = {kAfSlotC, sizeof(af_Stats_Data), &kTexts, stamp, nullptr};
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_Stats(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_Stats(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
// The cast holds because this table is filled through kKind alone, which sizes buffers for
// af_Stats_Data.
af_Stats_Data* AF_GetBuf_Stats(uint32_t device) { return static_cast<af_Stats_Data*>(af_slot_buf(g_slots, device)); }
