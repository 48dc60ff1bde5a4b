// Stands in for the Hybrid module's per-frame words until its own code comes: no PD result.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_hybrid.h"

void Hybrid_GetSceneWords(const af_Hybrid_Data*, int32_t, int32_t, int32_t, af_Hybrid_SceneWords* out) {
    if (out) *out = af_Hybrid_SceneWords{};
}

void Hybrid_GetScanWords(const af_Hybrid_Data*, int32_t out[3]) {
    for (int32_t i = 0; i < 3; ++i) out[i] = 0;
}

int32_t Hybrid_GetWinPdWord(const af_Hybrid_Data*, int32_t) { return 0; }

void Hybrid_GetResultWords(const af_Hybrid_Data*, int32_t conf_limits[3], int32_t pd_words[2]) {
    for (int32_t i = 0; i < 3; ++i) conf_limits[i] = 0;
    pd_words[0] = pd_words[1] = 0;
}
