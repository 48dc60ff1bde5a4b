// Stands in for the Scene module's per-frame words until its own code comes: no request, no
// sky, no face. Nothing may rely on these values; the module's issue replaces this file.
#include "af_scene.h"

int32_t Scene_UpdateRefFlag(af_Scene_Data*, int32_t* fv_history_reset, int32_t* fv_history_clear) {
    if (fv_history_reset) *fv_history_reset = 0;
    if (fv_history_clear) *fv_history_clear = 0;
    return 0;
}

void Scene_GetFrameWords(const af_Scene_Data*, af_Scene_FrameWords* out) {
    if (out) *out = af_Scene_FrameWords{};
}

void scd_resetFaceRef(af_Scene_Data*) {}

void Scene_SetMTrig(af_Scene_Data*) {}
