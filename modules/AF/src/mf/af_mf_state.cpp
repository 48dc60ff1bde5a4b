// The MF module's state, initialisation, tuning and debug hook.
#include <stdint.h>

#include "af_log.h"
#include "af_mf.h"
#include "af_mf_internal.h"
#include "af_numeric.h"
#include "af_slot.h"

// Holds the state that the manual-focus run and both scans step through, and the per-device
// buffers it lives in. Each state write in these functions ends here and is logged, even when the
// value is unchanged; MF_SetState filters out repeats first. Debug entries leave through a hook
// stored in the buffer, so a device without one emits nothing.
void mf_setState(af_MF_Data& d, int32_t state) {
    AF_LOG("[MF] set state %d -> %d\n", d.m_i4State, state);
    d.m_i4State = state;
}

void mf_debug(const af_MF_Data& d, int32_t id, int32_t value, uint32_t flag) {
    if (d.debug_hook) d.debug_hook(d.device, static_cast<uint32_t>(id), static_cast<uint32_t>(value), flag & 1u);
}

void MF_InitState(af_MF_Data* data, int32_t initial_pos) {
    if (!data) return;
    af_MF_Data& d = *data;
    mf_setState(d, 0);
    d.m_i4LocalStart = d.m_i4LocalEnd = d.m_i4LocalWait = 0;
    d.m_i8LocalMaxFv = 0;
    d.m_i4LocalMaxPos = 0;
    // Must come before the local range below, which is a tenth of this value: 1023 gives 102.
    d.m_i4MaxDac = af_LargestDac(d.m_i4MaxDac);
    d.m_i4ScanCnt = 1;
    d.m_u4DumpIdx = 0;
    // The full scan dumps only at 1 or above, so -1 keeps dumping off.
    d.m_i4DumpFlag = -1;
    d.m_i4PreRunCnt = 0;
    d.m_i4ScanStep = 2;
    d.m_i4LocalRange = d.m_i4MaxDac / 10;
    d.m_i4TargetPos = initial_pos;
    d.scan_first = initial_pos;
    for (int64_t& fv : d.m_i8FvCurve) fv = 0;
    for (int32_t i = 0; i < 3; ++i) {
        d.m_i8PeakFv[i] = d.m_i8HistFv[i] = 0;
        d.m_i4PeakPos[i] = d.m_i4HistPos[i] = 0;
    }
}

void MF_SetMaxDac(af_MF_Data* data, int32_t max_dac) {
    // Stored as given; the local range is not recomputed until the next MF_InitState.
    if (data) data->m_i4MaxDac = max_dac;
}

void MF_SetDebugHook(af_MF_Data* data, af_DebugHook hook, uint32_t device) {
    if (!data) return;
    data->debug_hook = hook;
    data->device = device;
}

int32_t AF_DbgHook_MF(uint32_t device, int32_t id, int32_t value, uint32_t flag) {
    // Looks the buffer up by device, so callers need no data pointer; -1 means no buffer or no
    // hook.
    const af_MF_Data* data = AF_GetBuf_MF(device);
    if (!data || !data->debug_hook) return -1;
    return data->debug_hook(device, static_cast<uint32_t>(id), static_cast<uint32_t>(value), flag & 1u);
}

void MF_SetState(af_MF_Data* data, int32_t state) {
    if (data && data->m_i4State != state) mf_setState(*data, state);
}

int32_t MF_GetState(const af_MF_Data* data) { return data ? data->m_i4State : 0; }

int32_t MF_GetStepLevel(const af_MF_Data* data, int32_t a, int32_t b) {
    if (!data) return 0;
    // Widened to 64 bits so that distant positions cannot overflow the subtraction.
    const int64_t d = static_cast<int64_t>(a) - b;
    const int64_t dist = af_AbsI64(d);
    // Tests the largest level first and strictly: with steps 10, 20, 40, 80 for levels 1 to 4, a
    // distance of 50 gives 3 and 40 gives 2. Level 0 sends runMF straight to the target.
    for (int32_t level = 4; level >= 1; --level) {
        if (dist > data->m_i4SeekStep[level]) return level;
    }
    return 0;
}

void MF_SetTargetPos(af_MF_Data* data, int32_t target) {
    if (data) data->m_i4TargetPos = target;
}

// The MF module's device slots and texts.
namespace {

const af_SlotTexts kTexts = {
    "[AF_Create][MF] dev %d.",
    "fail! device id > %d\n",
    "fail! already created %d.\n",
    "fail! create buffer fail id %d state %d data %p\n",
    "OK! id %d state %d data %p size %d\n",
    "[AF_Delete][MF] dev %d.",
    "fail! device id > %d\n",
    "OK!\n",
    "fail! NOT created %d.\n",
};
const af_SlotKind kKind = {kAfSlotB, sizeof(af_MF_Data), &kTexts, nullptr, nullptr};
// One table backs create, delete, buffer and state lookups.
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_MF(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_MF(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_MF_Data* AF_GetBuf_MF(uint32_t device) { return static_cast<af_MF_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_MF(uint32_t device) { return af_slot_state(g_slots, device); }
