// Stands in for the hybrid module's set-up words and PD window requests until its own code
// comes: no grid, no windows. Nothing may rely on these values; the module's issue replaces
// this file.
#include "af_hybrid.h"

void Hybrid_GetSetupWords(const af_Hybrid_Data*, af_Hybrid_SetupWords* out) { *out = af_Hybrid_SetupWords{}; }

void getPdBlocks_HybridAP(af_Hybrid_Data*, const uint8_t[124], int32_t, int32_t, const af_PdWindow*, af_PdBlockAnswer*) {}

void getPdBlocks_HybridOT(af_Hybrid_Data*, const af_PdWindow*, af_PdBlockAnswer*) {}

void getPdBlocks_Hybrid(af_Hybrid_Data*, int32_t, const uint8_t[124], const af_PdWindow*, af_PdBlockAnswer*) {}
