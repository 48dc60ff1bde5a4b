// Stands in for the PointLight module's initialisation and tuning until its own code comes: nothing kept, the default saturation threshold.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_pointlight.h"

namespace {

// SatHWTH when the tuning gives none.
constexpr int32_t kDefaultSatHwTh = 210;

}  // namespace

void PointLight_Init(af_PointLight_Data*, const af_pl_View*) {}

void PointLight_SetParam(af_PointLight_Data*, const af_pl_View*) {}

void PointLight_SetSceneCheckParam(af_PointLight_Data*, const af_pl_View*) {}

int32_t PointLight_GetSatHwTh(const af_PointLight_Data*) { return kDefaultSatHwTh; }

void PointLight_SetMaxDac(af_PointLight_Data*, int32_t) {}

void PointLight_SetDebugHook(af_PointLight_Data*, af_DebugHook) {}
