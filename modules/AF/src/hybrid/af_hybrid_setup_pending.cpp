// Stands in for the hybrid module's set-up words until their own code comes: no grid, no AP2
// window. Nothing may rely on these values; the module's issue replaces this file.
#include "af_hybrid.h"

void Hybrid_GetSetupWords(const af_Hybrid_Data*, af_Hybrid_SetupWords* out) { *out = af_Hybrid_SetupWords{}; }
