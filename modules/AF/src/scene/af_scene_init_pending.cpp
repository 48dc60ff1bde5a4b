// Stands in for the Scene module's initialisation and tuning until its own code comes: nothing kept.
// Nothing may rely on these values; the module's issue replaces this file.
#include "af_scene.h"

void Scene_Init(af_Scene_Data*) {}

int32_t Scene_SetParam(af_Scene_Data*, const af_Scene_Tuning*) { return 0; }
