// Stands in for the window choice's pending-switch query until the choice's own code comes: never
// pending. Nothing may rely on this value; the window-choice issue replaces this file.
#include "af_hybrid.h"

int32_t Hybrid_IsDynamicSwitchPending(const af_Hybrid_Data*, int32_t) { return 0; }
