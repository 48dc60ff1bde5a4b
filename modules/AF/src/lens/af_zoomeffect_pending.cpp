// Stands in for the ZoomEffect module until its own code comes, reporting it off.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_zoomeffect.h"

void ZoomEffect_RunFrame(af_ZoomEffect_Data*, const af_ZoomEffect_FrameIn*, af_ZoomEffect_FrameOut* out) {
    if (!out) return;
    out->enabled = 0;
    out->scale_x10000 = 10000;
}

void ZoomEffect_GetImageSize(const af_ZoomEffect_Data*, int32_t* width, int32_t* height) {
    if (width) *width = 0;
    if (height) *height = 0;
}
