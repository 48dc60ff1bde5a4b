// Stands in for the SyncAF module's state and OTP words until its own code comes: nothing kept,
// no manual OTP middle. Nothing may rely on these values; the module's issue replaces this file.
#include "af_syncaf.h"

void SyncAF_SetAfState(af_SyncAF_Data*, int32_t) {}

int32_t SyncAF_GetManualOtpMid(const af_SyncAF_Data*) { return 0; }

void SyncAF_SetOtpMid(af_SyncAF_Data*, int32_t) {}

int32_t SyncAF_GetSyncMode(const af_SyncAF_Data*) { return 0; }

int32_t SyncAF_GetSyncPhase(const af_SyncAF_Data*) { return 0; }

int32_t SyncAF_GetFdWait(const af_SyncAF_Data*, int32_t* frame) {
    if (frame) *frame = 0;
    return 0;
}

void SyncAF_EndFdWait(af_SyncAF_Data*, int32_t) {}
