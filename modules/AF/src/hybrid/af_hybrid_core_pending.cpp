// Stands in for the Hybrid module's queries of the state machine until its own code comes:
// no source waited for. Nothing may rely on these values; the module's issue replaces this file.
#include "af_hybrid.h"

int32_t Hybrid_CheckTypeLimit(const af_Hybrid_Data*, int32_t, int32_t) { return 0; }

int32_t Hybrid_IsTypeLimitZero(const af_Hybrid_Data*, int32_t) { return 0; }

void Hybrid_GetActiveThresholds(const af_Hybrid_Data*, int32_t* confidence_threshold, int32_t* wait_max) {
    if (confidence_threshold) *confidence_threshold = 0;
    if (wait_max) *wait_max = 0;
}

void Hybrid_ResetTracking(af_Hybrid_Data*, int32_t, int32_t) {}
