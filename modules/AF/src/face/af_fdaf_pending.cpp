// Stands in for the FDAF module until its own code comes, reporting it off.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_fdaf.h"

void FDAF_RunFrame(af_FDAF_Data*, const af_FDAF_FrameIn*, af_FDAF_FrameOut* out) {
    if (!out) return;
    out->enabled = 0;
    out->face_count = 0;
}
