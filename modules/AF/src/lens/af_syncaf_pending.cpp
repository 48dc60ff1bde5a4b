// Stands in for the SyncAF module until its own code comes, reporting it at sync phase 0.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_syncaf.h"

void SyncAF_RunFrame(af_SyncAF_Data*, const af_SyncAF_FrameIn*, af_SyncAF_FrameOut* out) {
    if (!out) return;
    out->phase = 0;
    out->target_pos = 0;
}

int32_t SyncAF_GetDebugValues(const af_SyncAF_Data*, af_SyncAF_DebugValues* out) {
    if (out) *out = {};
    return 0;
}
