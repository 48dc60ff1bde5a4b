// The library's revision number ("$Rev: 6101 $" of merrow_GetModuleVersionString), written into
// the algorithm line, the init lines and the EXIF block.
#pragma once

#include <cstdint>

constexpr int32_t ae_kRevision = 6101;

// The revision as merrow_GetModuleVersionString gives it (the v6_s init lines print it).
constexpr const char ae_kRevisionText[] = "$Rev: 6101 $";
