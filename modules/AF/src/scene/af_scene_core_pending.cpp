// Stands in for the Scene module's queries of the state machine until its own code comes: no
// scene seen. Nothing may rely on these values; the module's issue replaces this file.
#include "af_scene.h"

int32_t Scene_GetFilterFlag(const af_Scene_Data*) { return 0; }

void Scene_ClearMTrig(af_Scene_Data*) {}

uint32_t Scene_GetStatusBits(const af_Scene_Data*) { return 0; }

void Scene_UpdateFocusingRef(af_Scene_Data*) {}
