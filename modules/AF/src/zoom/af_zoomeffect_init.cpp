// The ZoomEffect module's device slots and its tuning: the device's ze record, disabled in place
// without scale data.
#include "af_log.h"
#include "af_slot.h"
#include "af_zoomeffect.h"

// Keeps the pointer, not a copy, so the record must outlive its use here. A null one is stored
// too, and ZoomEffect_IsEnabled then answers 0.
void ZoomEffect_Init(af_ZoomEffect_Data* data, af_ze_View* ze) {
    if (!data) return;
    data->ze = ze;
    // A zero ratio makes the rescale's delta 0, so lens travel could not move the window. The
    // cleared enable is not set again by a later call.
    if (ze && ze->scale_ratio == 0) {
        ze->enable = 0;
        AF_LOG("[ZEC] No scale ratio data !!\n");
    }
}

// Replaces only the tuning pointer; positions and the prepare counter carry on.
void ZoomEffect_SetParam(af_ZoomEffect_Data* data, af_ze_View* ze) { ZoomEffect_Init(data, ze); }

// The ZoomEffect module's device slots and texts.
namespace {

// Matched to the struct's fields by position, so the order matters.
const af_SlotTexts kTexts = {
    "[AF_Create][ZoomEffect] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][ZoomEffect] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_ZoomEffect_Data), &kTexts, nullptr, nullptr};
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_ZoomEffect(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_ZoomEffect(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
// The cast holds because g_slots, private to this file, is filled only through kKind, sized for
// this type.
af_ZoomEffect_Data* AF_GetBuf_ZoomEffect(uint32_t device) { return static_cast<af_ZoomEffect_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_ZoomEffect(uint32_t device) { return af_slot_state(g_slots, device); }
