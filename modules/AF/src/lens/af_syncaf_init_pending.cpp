// Stands in for the SyncAF module's initialisation and tuning until its own code comes: nothing kept, no manual OTP.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_syncaf.h"

void SyncAF_Init(af_SyncAF_Data*, const af_InitInput*, int32_t) {}

void SyncAF_SetParam(af_SyncAF_Data*, const af_SyncAF_Param*) {}

void SyncAF_GetManualOtp(const af_SyncAF_Data*, af_SyncAF_ManualOtp* out) {
    if (out) *out = {};
}

void SyncAF_SetOtp(af_SyncAF_Data*, int32_t, int32_t, int32_t, int32_t) {}

void SyncAF_SetDebugHook(af_SyncAF_Data*, af_DebugHook) {}
