// Stands in for the Hybrid module until its own code comes, reporting it off.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_hybrid.h"

void Hybrid_RunFrame(af_Hybrid_Data*, const af_Hybrid_FrameIn*, af_Hybrid_FrameOut* out) {
    if (!out) return;
    out->enabled = 0;
    out->target_pos = 0;
    out->confidence = 0;
}

bool Hybrid_GetRoiDebug(const af_Hybrid_Data*, int32_t, af_Hybrid_RoiDebug* out) {
    if (out) *out = af_Hybrid_RoiDebug{};
    return false;
}
