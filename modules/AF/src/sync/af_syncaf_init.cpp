// The SyncAF module's initialisation and tuning: the start state from the init record, the
// dual-camera tuning, the own OTP and table range initialisation computes, the debug hook.
#include <string.h>

#include "af_numeric.h"
#include "af_slot.h"
#include "af_syncaf.h"

void SyncAF_Init(af_SyncAF_Data* data, const af_InitInput* in, int32_t max_dac) {
    if (!data || !in) return;
    data->i4MaxDac = af_LargestDac(max_dac);
    data->i4SyncMode = 0;
    data->i4SyncState = 3;
    data->i4SyncDac = 0;
    data->i4SyncNew = 0;
    // Mapped positions stay within the middle of the actuator's travel until a command gives
    // other limits.
    data->i4RngMax = data->i4MaxDac * 8 / 10;
    data->i4RngMin = data->i4MaxDac / 5;
    data->i4SlaveWait = 0;
    data->i4SyncPhase = 0;
    data->rCarry[1] = in->focus_area.x;
    data->rCarry[2] = in->focus_area.y;
    data->rCarry[3] = in->focus_area.w;
    data->rCarry[4] = in->focus_area.h;
    data->rCarry[5] = in->focus_area_type;
    data->i4Ae = 1;
    data->i4OtpInf = data->i4OtpInfBase = in->otp_inf_pos;
    data->i4OtpMac = data->i4OtpMacBase = in->otp_macro_pos;
    data->i4OtpMid = data->i4OtpMidBase = in->otp_middle_pos;
}

void SyncAF_SetParam(af_SyncAF_Data* data, const af_SyncAF_Param* param) {
    if (!data || !param) return;
    memcpy(data->i4DualWords, param->words, sizeof data->i4DualWords);
    data->i4DualVersion = param->version;
    data->i4ManualOtpInf = param->manual_otp[0];
    data->i4ManualOtpMac = param->manual_otp[1];
    data->i4ManualOtpMid = param->manual_otp[2];
    data->i4ManualOtpExtra = param->manual_otp[3];
    // Words 1 to 6: macro and infinity shifts, the tuning byte, Qty, the infinity and macro
    // references; a reference of 0 falls back to the calibration's own codes.
    af_SyncOtpInfo& own = data->rOwnInfo;
    const int32_t inf_ref = param->words[5] != 0 ? param->words[5] : own.cal4;
    const int32_t macro_ref = param->words[6] != 0 ? param->words[6] : own.cal5;
    const int32_t work[6] = {param->words[1], param->words[2], param->words[3], param->words[4], inf_ref, macro_ref};
    memcpy(data->i4DualWork, work, sizeof work);
    own.tuning_byte = static_cast<uint8_t>(param->words[3] & 0xff);
    own.qty = static_cast<uint8_t>(param->words[4] & 0xff);
    own.inf_ref = inf_ref;
    own.macro_ref = macro_ref;
    own.macro_shift = param->words[1];
    own.inf_shift = param->words[2];
}

void SyncAF_GetManualOtp(const af_SyncAF_Data* data, af_SyncAF_ManualOtp* out) {
    if (!out) return;
    *out = {};
    if (data) *out = {data->i4ManualOtpInf, data->i4ManualOtpMac, data->i4ManualOtpMid};
}

void SyncAF_SetOtp(af_SyncAF_Data* data, int32_t inf, int32_t macro, int32_t first, int32_t last) {
    if (!data) return;
    data->i4OtpInf = data->i4OtpInfBase = inf;
    data->i4OtpMac = data->i4OtpMacBase = macro;
    data->i4TableMin = data->i4TableMinBase = first;
    data->i4TableMax = data->i4TableMaxBase = last;
}

void SyncAF_SetDebugHook(af_SyncAF_Data* data, af_DebugHook hook) {
    if (data) data->debug_hook = hook;
}

int32_t AF_DbgHook_SyncAF(uint32_t device, int32_t id, int32_t value, uint32_t flag) {
    const af_SyncAF_Data* data = AF_GetBuf_SyncAF(device);
    if (!data || !data->debug_hook) return -1;
    return data->debug_hook(device, static_cast<uint32_t>(id), static_cast<uint32_t>(value), flag & 1u);
}

// The SyncAF module's device slots and texts.
namespace {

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
af_SlotTable g_slots;

}  // namespace

int32_t AF_Create_SyncAF(uint32_t device) { return af_slot_create(kKind, g_slots, device); }
int32_t AF_Delete_SyncAF(uint32_t device) { return af_slot_delete(kKind, g_slots, device); }
af_SyncAF_Data* AF_GetBuf_SyncAF(uint32_t device) { return static_cast<af_SyncAF_Data*>(af_slot_buf(g_slots, device)); }
int32_t AF_GetState_SyncAF(uint32_t device) { return af_slot_state(g_slots, device); }
