// The scripted scan values of the point-light walk's tests.
#include "af_plf_double.h"

namespace af_plf_double {
af_PointLight_WalkValues g_values{};
}  // namespace af_plf_double

void PointLight_GetWalkValues(const af_PointLight_Data*, af_PointLight_WalkValues* out) {
    if (out) *out = af_plf_double::g_values;
}
