// Stands in for the hybrid input stages until their own code comes: nothing received (target
// -1, confidence 0). Nothing may rely on these values; the input stages' issue replaces this file.
#include "af_hybrid.h"

void Hybrid_PdInput(af_Hybrid_Data* data) { data->frame_out.pd = {-1, 0, 0, 2}; }

void Hybrid_LdInput(af_Hybrid_Data* data, int32_t, int32_t) { data->frame_out.ld = {-1, 0, 0, 4}; }
