// Stands in for the AISEG module until its own code comes, reporting it off.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_aiseg.h"

void AISEG_RunFrame(af_AISEG_Data*, const af_AISEG_FrameIn*, af_AISEG_FrameOut* out) {
    if (!out) return;
    out->enabled = 0;
    out->sky_ratio_pct = 0;
}
