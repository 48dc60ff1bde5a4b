// The IF module's device slots and texts.
#include <stdlib.h>

#include "af_core.h"
#include "af_if.h"
#include "af_slot.h"

namespace {

// The texts go by position, so the null entries must stay in place, and each text's conversions
// must match the arguments logged for its position.
const af_SlotTexts kTexts = {
    nullptr,
    "[AF_Create][IF] fail! device id > %d\n",
    "[AF_Create][IF] fail! already created %d.\n",
    "[AF_Create][IF] fail! create buffer fail id %d state %d data %p\n",
    "[AF_Create][IF] OK! id %d state %d data %p size %d\n",
    nullptr,
    "[AF_Delete][IF] fail! device id > %d\n",
    "[AF_Delete][IF] dev %d. OK!\n",
    "[AF_Delete][IF] fail! NOT created %d.\n",
};
void stamp(void* buf, uint32_t device) { static_cast<af_IF_Data*>(buf)->device = static_cast<int32_t>(device); }

void free_all(void** buffers, int count) {
    for (int i = 0; i < count; ++i) {
        // free takes null, so slots never filled need no test; clearing the pointer keeps a second
        // pass from freeing it again.
        free(buffers[i]);
        buffers[i] = nullptr;
    }
}

// The buffers the IF buffer owns go with it.
void release(void* buf) {
    af_IF_Data* data = static_cast<af_IF_Data*>(buf);
    free_all(data->local_items, kAfLocalItemSlots);
    free_all(data->adaptor, kAfAdaptorBuffers);
    free_all(data->customer, kAfCustomerBuffers);
    free_all(&data->win_stat_buf, 1);
    // The recorder is not a plain block like the buffers above, so it goes through its own destroy
    // function.
    if_dump_destroy(static_cast<af_DumpRecorder*>(data->dump));
    data->dump = nullptr;
}

// The allocation is kAfIfDataSize bytes, not the struct's size; the header's assert keeps the
// struct within it.
const af_SlotKind kKind = {kAfSlotA, kAfIfDataSize, &kTexts, stamp, release};
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_IF(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_IF(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_IF_Data* AF_GetBuf_IF(uint32_t device) { return static_cast<af_IF_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_IF(uint32_t device) { return af_slot_state(g_slots, device); }
