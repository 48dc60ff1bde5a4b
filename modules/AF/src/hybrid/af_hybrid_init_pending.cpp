// Stands in for the Hybrid module's initialisation and tuning until its own code comes: nothing kept.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_hybrid.h"

void Hybrid_SetParam(af_Hybrid_Data*, int32_t, int32_t) {}

void Hybrid_Setup(af_Hybrid_Data*, const af_Hybrid_Setup*) {}

void Hybrid_ResetHistory(af_Hybrid_Data*) {}

void InitHB(af_Hybrid_Data*) {}
