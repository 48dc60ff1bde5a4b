// Stands in for the Hybrid module's tracking queries of the state machine until its own code
// comes: thresholds 0, the tracking reset ignored. Nothing may rely on these values; the tracking
// issue replaces this file.
#include "af_hybrid.h"

void Hybrid_GetActiveThresholds(const af_Hybrid_Data*, int32_t* confidence_threshold, int32_t* wait_max) {
    if (confidence_threshold) *confidence_threshold = 0;
    if (wait_max) *wait_max = 0;
}

void Hybrid_ResetTracking(af_Hybrid_Data*, int32_t, int32_t) {}
