// Stands in for the PointLight module until its own code comes, reporting it off.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_pointlight.h"

void PointLight_RunFrame(af_PointLight_Data*, const af_PointLight_FrameIn*, af_PointLight_FrameOut* out) {
    if (!out) return;
    out->enabled = 0;
    out->detected = 0;
}

void PointLight_GetDebugValues(const af_PointLight_Data*, af_PointLight_DebugValues* out) {
    if (out) *out = af_PointLight_DebugValues{};
}

void PointLight_GetStepDebug(const af_PointLight_Data*, af_PointLight_StepDebug* out) {
    if (out) *out = af_PointLight_StepDebug{};
}
