// The PointLight module's own arithmetic shared by its files.
#pragma once

#include <stdint.h>

#include "af_numeric.h"

// Wide values (areas, sums, focus values) are kept within ±10^15 so that the module's
// per-mille and percent products stay inside 64 bits whatever the host sends.
inline constexpr int64_t kAfPlWideCap = 1000000000000000LL;
inline int64_t af_PlCap(int64_t v) { return af_ClampI64(v, -kAfPlWideCap, kAfPlWideCap); }

struct af_PointLight_State;
// The mean green of the window's unsaturated pixels: (GSum - SCnt x SatHWTH) / (GPixel + 1 - SCnt),
// 0 when every pixel is saturated.
int64_t af_PlNonSatMean(const af_PointLight_State& s);
