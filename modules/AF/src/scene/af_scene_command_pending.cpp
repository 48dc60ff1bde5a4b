// Stands in for the scene module's command resets until its own code comes: nothing to reset.
// The module's issue replaces this file.
#include "af_scene.h"

void Scene_ResetOnCommand(af_Scene_Data*) {}

void scd_resetObjectRef(af_Scene_Data*) {}
