// Stands in for the Scene module until its own code comes, reporting it empty: no change seen.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_scene.h"

void Scene_RunFrame(af_Scene_Data*, const af_Scene_FrameIn*, af_Scene_FrameOut* out) {
    if (!out) return;
    out->scene_change = 0;
    out->scene_stable = 0;
}

void Scene_GetDebugWords(const af_Scene_Data*, af_Scene_DebugWords* out) {
    if (out) *out = af_Scene_DebugWords{};
}
