// Stands in for the MF module until its own code comes, reporting it empty: nothing running.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_mf.h"

void MF_RunFrame(af_MF_Data*, const af_MF_FrameIn*, af_MF_FrameOut* out) {
    if (!out) return;
    out->active = 0;
    out->target_pos = 0;
}

void MF_SetTargetPos(af_MF_Data*, int32_t) {}
