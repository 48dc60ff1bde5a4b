// Stands in for the SyncAF module until its own code comes, reporting it at sync phase 0.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_syncaf.h"

void SyncAF_RunFrame(af_SyncAF_Data*, const af_SyncAF_FrameIn*, af_SyncAF_FrameOut* out) {
    if (!out) return;
    out->phase = 0;
    out->target_pos = 0;
}

void SyncAF_SetManualSyncMode(af_SyncAF_Data*, uint32_t, int32_t*) {}

void SyncAF_GetSyncOutput(af_SyncAF_Data*, af_SyncRecord*, int32_t) {}

int32_t GetSyncIO(af_SyncAF_Data*, af_SyncRecord*, int32_t, int32_t) { return 65535; }

void SyncAF_SetSyncData(af_SyncAF_Data*, af_SyncRecord*) {}

void SyncAF_SetSyncInfo(af_SyncAF_Data*, af_SyncRecord*, int32_t) {}

void updateAFOTPInfo(af_SyncAF_Data*, const void*, int32_t) {}

int32_t syncAF(af_SyncAF_Data*, int32_t, af_SyncRecord*) { return -1; }
int32_t SyncAF_GetDebugValues(const af_SyncAF_Data*, af_SyncAF_DebugValues* out) {
    if (out) *out = {};
    return 0;
}
