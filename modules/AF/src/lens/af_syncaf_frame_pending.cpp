// Stands in for the SyncAF module's per-frame words until its own code comes: no synchronisation.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_syncaf.h"

void SyncAF_GetFrameWords(const af_SyncAF_Data*, af_SyncAF_FrameWords* out) {
    if (out) *out = af_SyncAF_FrameWords{};
}

void SyncAF_SetSlaveCountdown(af_SyncAF_Data*, int32_t) {}

void SyncAF_ClearFirstLaunch(af_SyncAF_Data*) {}

void SyncAF_SetMasterFdStatus(af_SyncAF_Data*, int32_t) {}

int32_t SyncAF_TakeNewResult(af_SyncAF_Data*, int32_t*, int32_t*) { return 0; }

void SyncAF_SetFirstLaunch(af_SyncAF_Data*, int32_t) {}

void SyncAF_SetMasterWords(af_SyncAF_Data*, int32_t, const af_Rect*, int32_t, int32_t) {}

int32_t SyncAF_GetMasterSoftAeStable(const af_SyncAF_Data*) { return 0; }

void SyncAF_RefreshReferences(af_SyncAF_Data*, int32_t, int32_t) {}
